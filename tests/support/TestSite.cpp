/*
 * Runs the site script as a child process and drives it through a JSON config file in a fresh
 * temporary state folder. The constructor checks the certificate folder, creates the state folder
 * and writes a config with four empty sections. It then starts the script and reads the port from
 * its first output line. Each setter changes the in-memory config object and rewrites the whole
 * file with writeConfig, so a change reaches the site between requests. The requests the site
 * receives are read back from requests.jsonl in the same folder. The destructor stops the process
 * and deletes the folder.
 */
#include "tests/support/TestSite.h"

namespace
{
juce::String getEnvironment (const char* name)
{
    return juce::SystemStats::getEnvironmentVariable (name, {});
}

// A var that is not an object gives an empty array; every value is stored as its string form.
juce::StringPairArray toPairs (const juce::var& object)
{
    juce::StringPairArray pairs;

    if (auto* dynamic = object.getDynamicObject())
        for (const auto& property : dynamic->getProperties())
            pairs.set (property.name.toString(), property.value.toString());

    return pairs;
}
} // namespace

// A negative size leaves the download with no generated size; setDownload prefers a file, then a
// generated size, then the data bytes.
TestSite::Download TestSite::Download::generated (juce::int64 size)
{
    Download download;
    download.generatedSize = size;
    return download;
}

// The UTF-8 bytes are stored without a terminating zero.
TestSite::Download TestSite::Download::ofText (const juce::String& text, const juce::String& contentType)
{
    Download download;
    download.data.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    download.contentType = contentType;
    return download;
}

TestSite::Download TestSite::Download::ofFile (const juce::File& file)
{
    Download download;
    download.file = file;
    return download;
}

// When the variable is unset this returns an empty File, which fails the constructor's isDirectory
// check.
juce::File TestSite::getCertificateFolder()
{
    const auto folder = getEnvironment ("FERROWIN_TEST_CERTS");
    return folder.isNotEmpty() ? juce::File (folder) : juce::File();
}

// A source folder named in the environment overrides the script path built into the tests.
juce::File TestSite::getScript()
{
    const auto source = getEnvironment ("FERROWIN_SOURCE_DIR");

    if (source.isNotEmpty())
        return juce::File (source).getChildFile ("tests").getChildFile ("site").getChildFile ("site.py");

    return juce::File (FERROWIN_SITE_SCRIPT);
}

// After any failure startError is set and port stays 0, so isRunning is false.
TestSite::TestSite (Certificate certificate)
    : config (new juce::DynamicObject())
{
    const auto certs = getCertificateFolder();

    if (! certs.isDirectory())
    {
        startError = "FERROWIN_TEST_CERTS is not set: run the test with runtest --site";
        return;
    }

    // A new, unused name on every run, so sites started at the same time never share a state
    // folder.
    stateFolder = juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("ferrowin-site", {}, false);

    if (! stateFolder.createDirectory())
    {
        startError = "cannot create " + stateFolder.getFullPathName();
        return;
    }

    for (const auto* section : { "accounts", "login", "logout", "files" })
        config->setProperty (section, new juce::DynamicObject());

    // Written before the script starts, so the config file already exists when the script is
    // launched.
    writeConfig();

    juce::StringArray command { "python3", getScript().getFullPathName(), "--certs", certs.getFullPathName(), "--state", stateFolder.getFullPathName(), "--log", stateFolder.getChildFile ("site.log").getFullPathName() };

    if (certificate == Certificate::rogue)
        command.add ("--rogue");

    if (! process.start (command, juce::ChildProcess::wantStdOut))
    {
        startError = "cannot start " + command.joinIntoString (" ");
        return;
    }

    // The site prints its port, then its state folder.
    const auto output = readFirstLine (process);
    // A first line that is not a number gives 0, which counts as a failed start.
    port = output.trim().getIntValue();

    if (port <= 0)
    {
        startError = "the site did not start: " + output + getLog();
        // stop kills the process if it is still running and resets the port.
        stop();
    }
}

// Returns the first line including its newline, or whatever was read before the output ended. With
// output "8443\n/tmp/x\n" it returns "8443\n" and leaves the folder line unread.
juce::String TestSite::readFirstLine (juce::ChildProcess& child)
{
    juce::String output;

    // One byte at a time: a bigger read would wait for more than the process prints.
    while (! output.containsChar ('\n'))
    {
        char c = 0;

        if (child.readProcessOutput (&c, 1) != 1)
            break;

        // The cast through uint8 keeps bytes above 127 from turning into negative code points.
        output += juce::String::charToString ((juce::juce_wchar) (juce::uint8) c);
    }

    return output;
}

TestSite::~TestSite()
{
    stop();

    if (stateFolder.isDirectory())
        stateFolder.deleteRecursively();
}

void TestSite::stop()
{
    if (process.isRunning())
    {
        process.kill();
        // Waits up to 5 seconds for the killed process to end.
        process.waitForProcessToFinish (5000);
    }

    port = 0;
}

bool TestSite::isRunning() const
{
    return port > 0;
}

juce::String TestSite::getStartError() const
{
    return startError;
}

juce::String TestSite::getLog() const
{
    return stateFolder.getChildFile ("site.log").loadFileAsString();
}

juce::String TestSite::getRootUrl() const
{
    return "https://localhost:" + juce::String (port);
}

juce::String TestSite::getUrl (const juce::String& pathAndQuery) const
{
    return getRootUrl() + pathAndQuery;
}

juce::DynamicObject* TestSite::getSection (const juce::Identifier& key)
{
    return config->getProperty (key).getDynamicObject();
}

// content_type, size and fill are written only when given; a negative size means none. The other
// fields are always written.
juce::var TestSite::toVar (const Answer& answer)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("body", answer.body);
    object->setProperty ("encoding", answer.encoding);
    object->setProperty ("status", answer.status);
    object->setProperty ("delay", answer.delaySeconds);
    object->setProperty ("set_cookies", answer.setCookies);

    if (answer.contentType.isNotEmpty())
        object->setProperty ("content_type", answer.contentType);

    if (answer.size >= 0)
        object->setProperty ("size", answer.size);

    if (answer.fill.isNotEmpty())
        object->setProperty ("fill", answer.fill);

    object->setProperty ("chunked", answer.chunked);
    return juce::var (object);
}

void TestSite::addAccount (const juce::String& email, const juce::String& password)
{
    getSection ("accounts")->setProperty (email, password);
    writeConfig();
}

void TestSite::setLoginAnswer (const Answer& answer)
{
    setConfigValue ("login", toVar (answer));
}

void TestSite::setLoginRedirect (int status)
{
    // A status of 0 replaces the redirect with a void value; any other status is stored as
    // {"status": status}.
    if (status == 0)
    {
        setConfigValue ("redirect", juce::var());
        return;
    }

    auto* redirect = new juce::DynamicObject();
    redirect->setProperty ("status", status);
    setConfigValue ("redirect", juce::var (redirect));
}

void TestSite::setLogoutAnswer (const Answer& answer)
{
    setConfigValue ("logout", toVar (answer));
}

// Every other field of the Answer keeps its default value.
void TestSite::setFeed (const juce::String& xml)
{
    Answer answer;
    answer.body = xml;
    setFeed (answer);
}

void TestSite::setFeed (const Answer& answer)
{
    setConfigValue ("feed", toVar (answer));
}

void TestSite::removeFeed()
{
    setConfigValue ("feed", juce::var());
}

void TestSite::setDownload (const juce::String& fileName, const Download& download)
{
    // The source is chosen in this order: a non-empty file path, then a generated size of 0 or
    // more, then the stored bytes as base64.
    auto* object = new juce::DynamicObject();

    if (download.file != juce::File())
        object->setProperty ("path", download.file.getFullPathName());
    else if (download.generatedSize >= 0)
        object->setProperty ("size", download.generatedSize);
    else
        object->setProperty ("body_base64", juce::Base64::toBase64 (download.data.getData(), download.data.getSize()));

    object->setProperty ("content_type", download.contentType);
    object->setProperty ("status", download.status);
    object->setProperty ("ignore_range", download.ignoreRange);
    // An empty content range is written as a void value.
    object->setProperty ("content_range", download.contentRange.isNotEmpty() ? juce::var (download.contentRange) : juce::var());
    object->setProperty ("delay", download.delaySeconds);

    if (download.rangeLength >= 0)
        object->setProperty ("range_length", download.rangeLength);

    // cut_times is written only together with cut_after, and stall_seconds only together with
    // stall_after.
    if (download.cutAfter >= 0)
    {
        object->setProperty ("cut_after", download.cutAfter);
        object->setProperty ("cut_times", download.cutTimes);
    }

    if (download.stallAfter >= 0)
    {
        object->setProperty ("stall_after", download.stallAfter);
        object->setProperty ("stall_seconds", download.stallSeconds);
    }

    if (download.chunkSize > 0)
        object->setProperty ("chunk_size", download.chunkSize);

    object->setProperty ("chunk_delay", download.chunkDelay);

    getSection ("files")->setProperty (fileName, juce::var (object));
    writeConfig();
}

void TestSite::removeDownload (const juce::String& fileName)
{
    getSection ("files")->removeProperty (fileName);
    writeConfig();
}

// Every change to a top-level key rewrites the whole file.
void TestSite::setConfigValue (const juce::Identifier& key, const juce::var& value)
{
    config->setProperty (key, value);
    writeConfig();
}

void TestSite::writeConfig()
{
    // Written beside and renamed, so the site never reads half a file.
    const auto target = stateFolder.getChildFile ("config.json");
    const auto temporary = stateFolder.getChildFile ("config.json.new");

    // If writing the temporary file fails, the previous config stays in place and no move is
    // attempted.
    if (temporary.replaceWithText (juce::JSON::toString (juce::var (config.get()))))
        temporary.moveFileTo (target);
}

juce::Array<TestSite::Request> TestSite::getRequests (const juce::String& path) const
{
    juce::Array<Request> requests;
    // The site may be writing a line this moment: take complete lines only.
    const auto text = stateFolder.getChildFile ("requests.jsonl").loadFileAsString();
    juce::StringArray lines;
    lines.addLines (text.upToLastOccurrenceOf ("\n", false, false));

    for (const auto& line : lines)
    {
        if (line.isEmpty())
            continue;

        const auto entry = juce::JSON::parse (line);

        // An empty path keeps every request; otherwise only requests whose path matches exactly
        // are kept.
        if (path.isNotEmpty() && entry["path"].toString() != path)
            continue;

        Request request;
        request.scheme = entry["scheme"].toString();
        request.method = entry["method"].toString();
        request.path = entry["path"].toString();
        request.query = entry["query"].toString();
        request.body = entry["body"].toString();
        request.cookieHeader = entry["cookie"].toString();
        request.headers = toPairs (entry["headers"]);
        request.form = toPairs (entry["form"]);
        request.cookies = toPairs (entry["cookies"]);
        requests.add (request);
    }

    return requests;
}

void TestSite::clearRequests()
{
    // The site's next request starts a new log.
    stateFolder.getChildFile ("requests.jsonl").deleteFile();
}

// Byte i of the block is generatedByte (offset + i), so a block read from any offset can be
// compared with the same range of a generated download.
juce::MemoryBlock TestSite::generatedBytes (juce::int64 offset, size_t size)
{
    juce::MemoryBlock block (size);

    for (size_t i = 0; i < size; ++i)
        block[i] = (char) generatedByte (offset + (juce::int64) i);

    return block;
}
