#pragma once

#include <juce_core/juce_core.h>

// The local stand-in for the maker's web site (tests/site/site.py), for C++ tests that run under
// `runtest --site` (ferrowin_add_test ... SITE). Construction starts the site on a free loopback
// port with the certificates in $FERROWIN_TEST_CERTS; destruction stops it and removes its state.
//
//     TestSite site;
//     ASSERT_TRUE (site.isRunning()) << site.getStartError();
//     site.addAccount ("user@example.com", "secret");
//     site.setDownload ("Ferrowin_2_3.zip", TestSite::Download::generated (100000));
//     ... requests to site.getUrl ("/get_update.php?f=Ferrowin_2_3.zip") ...
//     auto requests = site.getRequests ("/wordpress/quorvel_login.php");
//
// Every setter rewrites the site's configuration at once; the site reads it at each request.
class TestSite
{
public:
    enum class Certificate
    {
        trusted, // signed by the test CA that runtest --site trusts
        rogue // signed by a CA that nobody trusts
    };

    // An answer of the login, logout or feed script.
    struct Answer
    {
        juce::String body;
        juce::String encoding = "utf-8"; // "utf-8-bom", "utf-16le-bom", "utf-16be-bom", "latin-1"
        int status = 200;
        juce::String contentType; // empty: the script's usual type
        double delaySeconds = 0.0; // wait before answering
        bool setCookies = false; // login only: send the session cookies with this answer
        juce::int64 size = -1; // login and logout: the body, then fill up to this many bytes in all
        juce::String fill; // empty: "."
        bool chunked = false; // login and logout: without a Content-Length
    };

    // A file of the download script, and how the script misbehaves when asked for it.
    struct Download
    {
        static Download generated (juce::int64 size); // byte i is generatedByte (i)
        static Download ofText (const juce::String& text, const juce::String& contentType);
        static Download ofFile (const juce::File& file);

        juce::MemoryBlock data;
        juce::File file;
        juce::int64 generatedSize = -1;

        juce::String contentType = "application/download"; // empty: no Content-Type header
        int status = 200; // with 200, "Range: bytes=N-" is answered with 206
        bool ignoreRange = false; // answer a range request with the whole file and 200
        // A 206's Content-Range, with {start}, {last} and {size} replaced; empty: none.
        juce::String contentRange = "bytes {start}-{last}/{size}";
        juce::int64 rangeLength = -1; // answer a range with at most this many bytes
        juce::int64 cutAfter = -1; // drop the connection after this many body bytes...
        int cutTimes = 1; // ...in this many answers (-1: in every one)
        juce::int64 stallAfter = -1; // send nothing more after this many body bytes...
        double stallSeconds = 3600; // ...for this long, or until the client hangs up
        int chunkSize = 0; // with chunkDelay: send slowly, chunkSize bytes at a time
        double chunkDelay = 0.0;
        double delaySeconds = 0.0; // wait before answering
    };

    // One request as the site received it.
    struct Request
    {
        juce::String scheme; // "https", or "http" for the plain server that redirects may lead to
        juce::String method, path, query, body, cookieHeader;
        juce::StringPairArray headers; // names in lower case
        juce::StringPairArray form; // the decoded form fields of the body
        juce::StringPairArray cookies; // the Cookie header, parsed
    };

    explicit TestSite (Certificate certificate = Certificate::trusted);
    ~TestSite();

    bool isRunning() const;
    juce::String getStartError() const;
    juce::String getLog() const; // what the site wrote to its error output

    int getPort() const { return port; }
    juce::String getRootUrl() const; // "https://localhost:PORT"
    juce::String getUrl (const juce::String& pathAndQuery) const;
    juce::File getStateFolder() const { return stateFolder; }
    static juce::File getCertificateFolder(); // $FERROWIN_TEST_CERTS
    static juce::File getScript();

    // Login: a known account gets "Login_ok" and two session cookies (host-only, Path=/, one of
    // them without expiry); any other form gets a plain error text.
    void addAccount (const juce::String& email, const juce::String& password);
    // Answers every login with this instead, whatever the account.
    void setLoginAnswer (const Answer& answer);
    // 302 or 307 to "/wordpress/quorvel_login_moved.php", which then answers as the login does;
    // 0 ends the redirect.
    void setLoginRedirect (int status);
    void setLogoutAnswer (const Answer& answer);
    void setFeed (const juce::String& xml);
    void setFeed (const Answer& answer);
    void removeFeed(); // the feed answers 404
    void setDownload (const juce::String& fileName, const Download& download);
    void removeDownload (const juce::String& fileName);

    // Any key of config.json (tests/site/README.md), for what the setters above do not cover.
    void setConfigValue (const juce::Identifier& key, const juce::var& value);

    // Oldest first; with a path, only the requests of that path (without the query).
    juce::Array<Request> getRequests (const juce::String& path = {}) const;
    void clearRequests();

    static juce::uint8 generatedByte (juce::int64 offset) { return (juce::uint8) (offset % 251); }
    static juce::MemoryBlock generatedBytes (juce::int64 offset, size_t size);

    void stop();

    // What a child process prints up to its first line end, read as it comes.
    static juce::String readFirstLine (juce::ChildProcess& child);

private:
    void writeConfig();
    juce::DynamicObject* getSection (const juce::Identifier& key);
    static juce::var toVar (const Answer& answer);

    juce::ChildProcess process;
    juce::File stateFolder;
    juce::String startError;
    int port = 0;
    juce::DynamicObject::Ptr config;

    JUCE_DECLARE_NON_COPYABLE (TestSite)
};
