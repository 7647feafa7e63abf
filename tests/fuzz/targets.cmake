# The fuzz targets, read by the test build (to register their replay tests) and by the fuzz
# project (to build them). Each target <name> is built from the first file of
# ferrowinFuzz_<name>, here in tests/fuzz/, and the program's own sources after it; it links
# ferrowinFuzz_<name>_libs. Its corpus is corpus/<name>/, its dictionary dictionaries/<name>.dict.
set (ferrowinFuzzTargets feed archive answer form manifest settings range)

set (ferrowinFuzz_feed FeedFuzzer.cpp platform/TextFromBytes.cpp update/UpdateFeed.cpp update/UpdateOffer.cpp platform/StrictXml.cpp)
set (ferrowinFuzz_feed_libs PkgConfig::EXPAT)
set (ferrowinFuzz_archive ArchiveFuzzer.cpp update/UpdateArchive.cpp update/ZipDirectory.cpp update/ZipEntryName.cpp platform/TextFromBytes.cpp
    platform/DiskSpace.cpp platform/FileDescriptor.cpp platform/NewPrivateFile.cpp platform/PrivateTempFolder.cpp)
set (ferrowinFuzz_answer AnswerFuzzer.cpp account/AccountForm.cpp platform/TextFromBytes.cpp)
set (ferrowinFuzz_form FormFuzzer.cpp account/FormChecks.cpp account/AccountForm.cpp platform/TextFromBytes.cpp)
set (ferrowinFuzz_manifest ManifestFuzzer.cpp update/ReleaseManifest.cpp platform/TextFromBytes.cpp platform/CodeSignature.cpp)
set (ferrowinFuzz_manifest_libs PkgConfig::SODIUM)
set (ferrowinFuzz_settings SettingsFuzzer.cpp app/SettingsFormat.cpp app/SettingsReader.cpp app/SettingsMarkup.cpp platform/StrictXml.cpp platform/TextFromBytes.cpp)
set (ferrowinFuzz_settings_libs PkgConfig::EXPAT)
set (ferrowinFuzz_range RangeFuzzer.cpp update/RangeAnswerCheck.cpp)
