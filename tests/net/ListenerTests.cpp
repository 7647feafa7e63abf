/*
 * Tests the listener's shared bodies without a network: progressFraction's choice between the
 * download and upload fractions, and the abort, write, read and header bodies reached through
 * RecordingListener's using-declarations. Each body is driven with a cURLWrapper whose streams the
 * test sets itself, so every return value can be checked against libcurl's conventions.
 */
#include "tests/net/RecordingListener.h"

#include <gtest/gtest.h>

#include <cmath>

// One row per case: the four progress numbers as libcurl passes them, and the fraction expected
// back.
struct FractionCase
{
    const char* name;
    double dlTotal, dlNow, ulTotal, ulNow;
    double expected; // NaN: nothing to show yet
};

class ProgressFraction : public ::testing::TestWithParam<FractionCase>
{
};

// From the cases: the fraction follows whichever announced total is larger, and the upload wins a
// tie (400 against 400 gives 100/400 = 0.25). With no total announced the result is NaN even when
// bytes have arrived (0 total, 5000 now).
TEST_P (ProgressFraction, FollowsTheLargerAnnouncedTotal)
{
    const auto& c = GetParam();
    // A null wrapper, so the fraction comes from the four numbers alone.
    const auto fraction = cURLListener::progressFraction (nullptr, c.dlTotal, c.dlNow, c.ulTotal, c.ulNow);

    // NaN never equals itself, so those rows are checked with isnan instead of EXPECT_DOUBLE_EQ.
    if (std::isnan (c.expected))
        EXPECT_TRUE (std::isnan (fraction)) << fraction;
    else
        EXPECT_DOUBLE_EQ (fraction, c.expected);
}

// The lambda makes each row's name the test name, so a failing row shows as
// Listener/ProgressFraction.UnknownAnswerLength and the like.
INSTANTIATE_TEST_SUITE_P (Listener,
                          ProgressFraction,
                          ::testing::Values (FractionCase { "Download", 1000, 250, 0, 0, 0.25 },
                                             FractionCase { "UploadLarger", 100, 0, 400, 400, 1.0 },
                                             FractionCase { "EqualTotalsShowTheUpload", 400, 400, 400, 100, 0.25 },
                                             FractionCase { "NothingAnnounced", 0, 0, 0, 0, std::nan ("") },
                                             FractionCase { "UnknownAnswerLength", 0, 5000, 0, 0, std::nan ("") }),
                          [] (const auto& info)
                          { return std::string (info.param.name); });

// With an upload stream set, the expected values show the stream's position over its length used
// as the upload fraction: 250 of 1000 gives 0.25 although ulNow is 0. A larger download total (30
// against 20) switches to the download's 15/30 = 0.5.
TEST (ListenerBodies, TheUploadStreamGivesTheUploadFraction)
{
    cURLWrapper wrapper;
    juce::MemoryBlock data (1000, true);
    juce::MemoryInputStream upload (data, false);
    upload.setPosition (250);
    wrapper.uploadStream = &upload;

    EXPECT_DOUBLE_EQ (cURLListener::progressFraction (&wrapper, 10, 5, 20, 0), 0.25);
    EXPECT_DOUBLE_EQ (cURLListener::progressFraction (&wrapper, 30, 15, 20, 0), 0.5);
}

// With the flag set, each body refuses in libcurl's terms: -1 from progress, 0 from write and
// header (fewer bytes than offered), CURL_READFUNC_ABORT from read. Neither the progress value nor
// the output stream changes.
TEST (ListenerBodies, ReturnTheirAbortValuesWhenTheFlagIsSet)
{
    RecordingListener listener;
    cURLWrapper wrapper;
    juce::MemoryOutputStream out;
    wrapper.outputStream = &out;
    char bytes[16] = {};

    // Progress starts at 0.5, so a body that wrongly updated it on abort would show.
    listener.progress = 0.5;
    listener.abortTransfer = true;
    EXPECT_EQ (RecordingListener::reportProgress (listener.abortTransfer, listener.progress, &wrapper, 100, 100, 0, 0), -1);
    EXPECT_EQ (listener.progress.load(), 0.5);
    EXPECT_EQ (RecordingListener::writeToOutput (listener.abortTransfer, bytes, 1, 16, &wrapper), 0);
    EXPECT_EQ (RecordingListener::readFromUpload (listener.abortTransfer, bytes, 1, 16, &wrapper), CURL_READFUNC_ABORT);
    EXPECT_EQ (RecordingListener::acceptHeader (listener.abortTransfer, 1, 16), 0);
    EXPECT_EQ (out.getDataSize(), 0u);

    // With the flag cleared the values pass through: progress becomes 100/100 = 1.0, a write of 2
    // × 8 stores and returns 16 bytes, a zero-size write returns 0, and the header body accepts
    // all 16 bytes.
    listener.abortTransfer = false;
    EXPECT_EQ (RecordingListener::reportProgress (listener.abortTransfer, listener.progress, &wrapper, 100, 100, 0, 0), 0);
    EXPECT_EQ (listener.progress.load(), 1.0);
    EXPECT_EQ (RecordingListener::writeToOutput (listener.abortTransfer, bytes, 2, 8, &wrapper), 16);
    EXPECT_EQ (RecordingListener::writeToOutput (listener.abortTransfer, bytes, 0, 8, &wrapper), 0);
    EXPECT_EQ (RecordingListener::acceptHeader (listener.abortTransfer, 1, 16), 16);
    EXPECT_EQ (out.getDataSize(), 16u);
}

// readFromUpload returns 0, which libcurl takes as the end of the upload, when no stream is set,
// when the stream is empty, or when the item size is 0. Otherwise it gives at most size × count
// bytes: ten bytes come back as 8, then 2, then 0.
TEST (ListenerBodies, ReadDataStopsAtTheEndOfTheUploadStream)
{
    std::atomic<bool> abort { false };
    cURLWrapper wrapper;
    char buffer[8] = {};

    EXPECT_EQ (RecordingListener::readFromUpload (abort, buffer, 1, 8, &wrapper), 0); // no stream

    juce::MemoryInputStream empty (nullptr, 0, false);
    wrapper.uploadStream = &empty;
    EXPECT_EQ (RecordingListener::readFromUpload (abort, buffer, 1, 8, &wrapper), 0);

    const char text[] = "0123456789";
    juce::MemoryInputStream upload (text, 10, false);
    wrapper.uploadStream = &upload;
    // A size of 0 asks for no bytes, so 0 comes back although data is left; the next read still
    // starts at "0".
    EXPECT_EQ (RecordingListener::readFromUpload (abort, buffer, 0, 8, &wrapper), 0);
    EXPECT_EQ (RecordingListener::readFromUpload (abort, buffer, 1, 8, &wrapper), 8);
    EXPECT_EQ (std::string (buffer, 8), "01234567");
    EXPECT_EQ (RecordingListener::readFromUpload (abort, buffer, 1, 8, &wrapper), 2);
    EXPECT_EQ (RecordingListener::readFromUpload (abort, buffer, 1, 8, &wrapper), 0);
}
