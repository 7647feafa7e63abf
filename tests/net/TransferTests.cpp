/*
 * Runs real transfers against a local TestSite, with cURLWrapper working on its own thread and
 * RecordingListener noting what it is told. The suite starts one site for all tests and clears its
 * request log before each one. makeWrapper points a wrapper at a path and registers a listener;
 * run resets the listener's end event, performs, waits for transferFinished and then for the
 * thread to leave. The tests cover callback order and thread, several listeners, cancelling
 * through each callback, deleting a wrapper mid-transfer, resuming after a cut, lastError,
 * cookies, uploads, getInfo and a certificate that fails verification.
 */
#include "tests/net/RecordingListener.h"
#include "tests/support/TestSite.h"

#include <gtest/gtest.h>

#include <csignal>

namespace
{
// The curl_easy_strerror texts for CURLE_ABORTED_BY_CALLBACK and CURLE_WRITE_ERROR; which one a
// cancel yields depends on which callback sees the abort flag.
const juce::String abortedText = "Operation was aborted by an application callback";
const juce::String writeErrorText = "Failed writing received data to disk/application";

// An output stream whose every write fails, to make the write callback refuse the body.
class RefusingStream : public juce::OutputStream
{
public:
    void flush() override {}
    bool setPosition (juce::int64) override { return false; }
    juce::int64 getPosition() override { return 0; }
    bool write (const void*, size_t) override { return false; }
};

// Spins until the condition holds; false after the time-out.
template <typename Condition>
bool waitUntil (Condition condition, int milliseconds = 20000)
{
    // Polls every 5 ms; on time-out it returns false without checking the condition again.
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;

    while (! condition())
    {
        if (juce::Time::getMillisecondCounter() > end)
            return false;

        juce::Thread::sleep (5);
    }

    return true;
}
} // namespace

class Transfer : public ::testing::Test
{
protected:
    // One site for the whole suite, so it starts once; SetUp stops a test early if it didn't come
    // up and clears the request log, so getRequests sees only that test's requests.
    static void SetUpTestSuite() { site = std::make_unique<TestSite>(); }
    static void TearDownTestSuite() { site.reset(); }

    void SetUp() override
    {
        ASSERT_TRUE (site->isRunning()) << site->getStartError().toStdString();
        site->clearRequests();
    }

    // A wrapper ready to fetch pathAndQuery from the site, with the listener registered.
    std::unique_ptr<cURLWrapper> makeWrapper (const juce::String& pathAndQuery, RecordingListener* listener)
    {
        auto wrapper = std::make_unique<cURLWrapper>();
        // EXPECT, not ASSERT: googletest's ASSERT can't be used in a function that returns a
        // value, so a failure is recorded and the wrapper is still returned.
        EXPECT_TRUE (wrapper->init()) << wrapper->lastError;
        EXPECT_TRUE (wrapper->setOpt (CURLOPT_URL, site->getUrl (pathAndQuery)));

        if (listener != nullptr)
        {
            wrapper->addListener (listener);
            // Lets transferFinished read this wrapper's lastError and response code at the end.
            listener->watched = wrapper.get();
        }

        return wrapper;
    }

    static void run (cURLWrapper& wrapper, RecordingListener& listener)
    {
        // Reset before perform: after it, a fast transfer could signal before the reset and
        // waitForEnd would then time out.
        listener.expectTransfer();
        wrapper.perform();
        ASSERT_TRUE (listener.waitForEnd());
        // waitForEnd returns as soon as transferFinished signals, while the thread may still be
        // running; this second wait keeps the wrapper and streams alive until it has left.
        ASSERT_TRUE (wrapper.waitForThreadToExit (10000));
    }

    static std::unique_ptr<TestSite> site;
};

std::unique_ptr<TestSite> Transfer::site;

TEST_F (Transfer, TellsTheListenerInOrderOnTheTransferThread)
{
    site->setDownload ("small.zip", TestSite::Download::generated (100000));
    RecordingListener listener;
    auto wrapper = makeWrapper ("/get_update.php?f=small.zip", &listener);
    juce::MemoryOutputStream body;
    wrapper->outputStream = &body;

    run (*wrapper, listener);

    // Folded, because progress and write repeat any number of times; the checks need only the
    // order of the kinds.
    const auto events = listener.getFoldedEvents();
    EXPECT_EQ (events[0], "starting");
    EXPECT_EQ (events[events.size() - 1], "finished");
    EXPECT_LT (events.indexOf ("header"), events.indexOf ("write"));
    // An index of 1 or more puts at least one progress call after "starting".
    EXPECT_GE (events.indexOf ("progress"), 1);
    EXPECT_EQ (listener.count ("starting"), 1);
    EXPECT_EQ (listener.count ("finished"), 1);
    EXPECT_EQ (listener.getThreadNames(), juce::StringArray ("cURL thread"));
    EXPECT_TRUE (listener.getHeaders().contains ("Content-Type: application/download"));

    EXPECT_EQ (body.getDataSize(), 100000u);
    // generatedBytes gives the bytes the site sends for a generated download, so the body is
    // compared byte for byte.
    EXPECT_TRUE (body.getMemoryBlock() == TestSite::generatedBytes (0, 100000));
    EXPECT_DOUBLE_EQ (listener.progress.load(), 1.0);
    EXPECT_EQ (wrapper->lastError, "");
    EXPECT_EQ (listener.responseCodeAtEnd.load(), 200);
}

TEST_F (Transfer, BothListenersHearStartAndEndOnlyTheFirstHearsTheData)
{
    site->setDownload ("small.zip", TestSite::Download::generated (20000));
    // Two listeners on one wrapper; onEvent puts both listeners' starts and ends into one shared
    // list, under its own lock, to catch the order across them.
    RecordingListener first ("first"), second ("second");
    juce::CriticalSection lock;
    juce::StringArray order;

    for (auto* listener : { &first, &second })
        listener->onEvent = [&, listener] (const juce::String& event, cURLWrapper*)
        {
            if (event == "starting" || event == "finished")
            {
                const juce::ScopedLock sl (lock);
                order.add ((listener == &first ? "first " : "second ") + event);
            }
        };

    auto wrapper = makeWrapper ("/get_update.php?f=small.zip", &first);
    wrapper->addListener (&second);
    // second isn't passed to run, so its end event is reset here by hand.
    second.expectTransfer();
    run (*wrapper, first);
    ASSERT_TRUE (second.waitForEnd());

    // Start and end reach the listeners in the order they were added.
    EXPECT_EQ (order, juce::StringArray ({ "first starting", "second starting", "first finished", "second finished" }));
    // The data callbacks go only to the first listener; the second hears start and end and nothing
    // else.
    EXPECT_EQ (second.getEvents(), juce::StringArray ({ "starting", "finished" }));
    EXPECT_GT (first.count ("write"), 0);
    EXPECT_GT (first.count ("header"), 0);
    EXPECT_GT (first.count ("progress"), 0);
}

TEST_F (Transfer, AddingTwiceAndRemovingAnAbsentListenerChangeNothing)
{
    site->setDownload ("small.zip", TestSite::Download::generated (1000));
    RecordingListener listener, neverAdded, later;
    auto wrapper = makeWrapper ("/get_update.php?f=small.zip", &listener);
    // Adding the same listener again must not double its events, and removing one never added must
    // change nothing.
    wrapper->addListener (&listener);
    wrapper->removeListener (&neverAdded);

    run (*wrapper, listener);
    EXPECT_EQ (listener.count ("starting"), 1);
    EXPECT_EQ (listener.count ("finished"), 1);

    // Removing twice is harmless; afterwards the removed listener hears nothing of the next run.
    wrapper->removeListener (&listener);
    wrapper->removeListener (&listener);
    wrapper->addListener (&later);
    const auto eventsBefore = listener.getEvents().size();
    run (*wrapper, later);

    EXPECT_EQ (listener.getEvents().size(), eventsBefore);
    EXPECT_EQ (later.count ("finished"), 1);
    EXPECT_EQ (neverAdded.getEvents().size(), 0);
}

// With no listener nothing accepts the data, so the transfer fails at whichever callback libcurl
// calls first, hence either text.
TEST_F (Transfer, WithoutAListenerFailsAtTheFirstCallback)
{
    site->setDownload ("small.zip", TestSite::Download::generated (1000));
    auto wrapper = makeWrapper ("/get_update.php?f=small.zip", nullptr);

    wrapper->perform();
    ASSERT_TRUE (wrapper->waitForThreadToExit (20000));

    EXPECT_TRUE (wrapper->lastError == abortedText || wrapper->lastError == writeErrorText) << wrapper->lastError;
}

// Which operation sees the abort flag decides libcurl's text.
struct CancelCase
{
    const char* name;
    const char* setFlagOn; // the listener operation that sets the flag, once body bytes have arrived
    const char* expectedError;
};

class Cancel : public Transfer, public ::testing::WithParamInterface<CancelCase>
{
};

// A 4 MiB body sent 16 KiB at a time with 20 ms between chunks takes about 256 × 0.02 = 5 s, long
// enough for the flag to land mid-body.
TEST_P (Cancel, EndsTheTransferWithLibcurlsText)
{
    TestSite::Download slow = TestSite::Download::generated (4 * 1024 * 1024);
    slow.chunkSize = 16384;
    slow.chunkDelay = 0.02;
    site->setDownload ("slow.zip", slow);

    RecordingListener listener;
    const juce::String trigger = GetParam().setFlagOn;
    // Set only once body bytes have arrived, so the abort falls in the body and not in the
    // headers.
    listener.onEvent = [&] (const juce::String& event, cURLWrapper*)
    {
        if (event == trigger && listener.bytesWritten > 0)
            listener.abortTransfer = true;
    };

    auto wrapper = makeWrapper ("/get_update.php?f=slow.zip", &listener);
    juce::MemoryOutputStream body;
    wrapper->outputStream = &body;

    // For "owner" the test thread sets the flag itself and can't use run; which callback notices
    // first is a race, so its empty expectedError accepts either text.
    if (trigger == "owner")
    {
        listener.expectTransfer();
        wrapper->perform();
        ASSERT_TRUE (waitUntil ([&]
                                { return listener.bytesWritten > 0; }));
        listener.abortTransfer = true;
        ASSERT_TRUE (listener.waitForEnd());
        ASSERT_TRUE (wrapper->waitForThreadToExit (10000));
    }
    else
    {
        run (*wrapper, listener);
    }

    EXPECT_EQ (listener.getEvents()[listener.getEvents().size() - 1], "failed");
    // Fewer bytes than the full size shows the transfer stopped early.
    EXPECT_LT (body.getDataSize(), (size_t) slow.generatedSize);

    const juce::String expected = GetParam().expectedError;

    if (expected.isEmpty())
        EXPECT_TRUE (wrapper->lastError == abortedText || wrapper->lastError == writeErrorText) << wrapper->lastError;
    else
        EXPECT_EQ (wrapper->lastError, expected);
}

INSTANTIATE_TEST_SUITE_P (Transfer,
                          Cancel,
                          ::testing::Values (CancelCase { "ByTheOwnerWhileTheBodyArrives", "owner", "" },
                                             CancelCase { "SeenByWriteData", "write", "Failed writing received data to disk/application" },
                                             CancelCase { "SeenByTransferProgress", "progress", "Operation was aborted by an application callback" }),
                          [] (const auto& info)
                          { return std::string (info.param.name); });

// The first header sets the flag, and the header body then accepts 0 bytes, which libcurl reports
// as a write error: exactly one header and no body write.
TEST_F (Transfer, AFlagSetBeforeTheHeadersEndsItInHeaderReceived)
{
    site->setDownload ("small.zip", TestSite::Download::generated (1000));
    RecordingListener listener;
    listener.onEvent = [&] (const juce::String& event, cURLWrapper*)
    {
        if (event == "header")
            listener.abortTransfer = true;
    };
    auto wrapper = makeWrapper ("/get_update.php?f=small.zip", &listener);

    run (*wrapper, listener);

    EXPECT_EQ (wrapper->lastError, writeErrorText);
    EXPECT_EQ (listener.count ("header"), 1);
    EXPECT_EQ (listener.count ("write"), 0);
}

TEST_F (Transfer, DeletingTheWrapperMidTransferAbortsItBeforeTheHandleGoes)
{
    // The site sends 50000 bytes and then stalls for 60 s, so only an abort from the destructor
    // can end the transfer inside the 10 s allowed.
    TestSite::Download stalling = TestSite::Download::generated (1000000);
    stalling.stallAfter = 50000;
    stalling.stallSeconds = 60;
    site->setDownload ("stall.zip", stalling);

    RecordingListener listener;
    auto wrapper = makeWrapper ("/get_update.php?f=stall.zip", &listener);
    juce::MemoryOutputStream body;
    wrapper->outputStream = &body;

    listener.expectTransfer();
    wrapper->perform();
    ASSERT_TRUE (waitUntil ([&]
                            { return listener.bytesWritten >= 50000; }));

    const auto start = juce::Time::getMillisecondCounter();
    // Deleting the wrapper must end the transfer, wait for its thread and report the end, all
    // before the handle is freed.
    wrapper.reset();

    EXPECT_LT (juce::Time::getMillisecondCounter() - start, 10000u);
    EXPECT_EQ (listener.getEvents()[listener.getEvents().size() - 1], "failed");
    // The destructor's abort shows as libcurl's callback-abort text.
    EXPECT_EQ (listener.getErrorAtEnd(), abortedText);
    // The handle still answered when the end was reported.
    EXPECT_EQ (listener.responseCodeAtEnd.load(), 200);
}

// The site cuts the first answer at 120000 bytes, once; the second perform resumes from the file's
// size and must get 206 and the remaining 180000 bytes.
TEST_F (Transfer, ASecondPerformAfterAFailureWaitsForTheEarlierRun)
{
    const juce::int64 size = 300000;
    TestSite::Download flaky = TestSite::Download::generated (size);
    flaky.cutAfter = 120000;
    flaky.cutTimes = 1;
    site->setDownload ("flaky.zip", flaky);

    juce::TemporaryFile archive;
    RecordingListener listener;
    std::atomic<bool> firstRunReturning { false };
    std::atomic<int> startsSeenBeforeFirstReturned { 0 };

    // On failure the first run lingers 300 ms inside transferFinished, so a second perform started
    // then would overlap it unless perform waits for the earlier thread.
    listener.onFinished = [&] (bool failed)
    {
        if (failed)
        {
            juce::Thread::sleep (300);
            firstRunReturning = true;
        }
    };
    // Counts any start of the second run seen while the first is still inside transferFinished;
    // the test expects none.
    listener.onEvent = [&] (const juce::String& event, cURLWrapper*)
    {
        if (event == "starting" && listener.count ("failed") > 0 && ! firstRunReturning)
            ++startsSeenBeforeFirstReturned;
    };

    auto wrapper = makeWrapper ("/get_update.php?f=flaky.zip", &listener);
    auto stream = std::make_unique<juce::FileOutputStream> (archive.getFile(), 32768);
    wrapper->outputStream = stream.get();
    wrapper->perform();

    // Right after the failure is reported, while its thread is still inside transferFinished.
    ASSERT_TRUE (waitUntil ([&]
                            { return listener.count ("failed") == 1; }));
    // Closing the stream flushes its 32 KiB buffer, so the file size is exactly the 120000 bytes
    // received.
    stream.reset();
    EXPECT_EQ (archive.getFile().getSize(), 120000);

    stream = std::make_unique<juce::FileOutputStream> (archive.getFile(), 32768);
    wrapper->outputStream = stream.get();
    ASSERT_TRUE (wrapper->setOpt (CURLOPT_RESUME_FROM_LARGE, archive.getFile().getSize()));
    listener.expectTransfer();
    wrapper->perform();
    ASSERT_TRUE (waitUntil ([&]
                            { return listener.count ("finished") == 1; }));
    ASSERT_TRUE (wrapper->waitForThreadToExit (10000));
    stream.reset();

    EXPECT_EQ (startsSeenBeforeFirstReturned.load(), 0);
    EXPECT_EQ (listener.count ("starting"), 2);
    EXPECT_EQ (listener.responseCodeAtEnd.load(), 206);

    juce::MemoryBlock written;
    ASSERT_TRUE (archive.getFile().loadFileAsData (written));
    // The whole file equals the full generated body, so the resumed part was joined at the right
    // offset.
    EXPECT_TRUE (written == TestSite::generatedBytes (0, (size_t) size));
}

// A success does not clear lastError: after a failed run and a good one, the earlier failure's
// text is still there.
TEST_F (Transfer, LastErrorKeepsAnEarlierFailureAfterALaterSuccess)
{
    TestSite::Download broken = TestSite::Download::generated (100000);
    broken.cutAfter = 1000;
    broken.cutTimes = -1;
    site->setDownload ("broken.zip", broken);
    site->setDownload ("small.zip", TestSite::Download::generated (1000));

    RecordingListener listener;
    auto wrapper = makeWrapper ("/get_update.php?f=broken.zip", &listener);
    EXPECT_EQ (wrapper->lastError, "");

    run (*wrapper, listener);
    const auto failure = wrapper->lastError;
    EXPECT_EQ (listener.getEvents()[listener.getEvents().size() - 1], "failed");
    EXPECT_NE (failure, "");

    ASSERT_TRUE (wrapper->setOpt (CURLOPT_URL, site->getUrl ("/get_update.php?f=small.zip")));
    run (*wrapper, listener);
    EXPECT_EQ (listener.getEvents()[listener.getEvents().size() - 1], "finished");
    EXPECT_EQ (wrapper->lastError, failure);
}

TEST_F (Transfer, TheCookieJarIsWrittenWhenTheWrapperIsDeleted)
{
    // The email and password hold +, @, &, a space and parentheses, so the form carries them
    // percent-encoded: %2B, %40, %26, %20.
    site->addAccount ("a+b@example.com", "p&w (x)");
    juce::TemporaryFile jar;
    const juce::String form = "email_address=a%2Bb%40example.com&password=p%26w%20(x)";

    RecordingListener listener;
    auto wrapper = makeWrapper ("/wordpress/quorvel_login.php", &listener);
    juce::MemoryOutputStream answer;
    wrapper->outputStream = &answer;
    EXPECT_TRUE (wrapper->setOpt (CURLOPT_POST, 1));
    EXPECT_TRUE (wrapper->setOpt (CURLOPT_POSTFIELDS, form.toRawUTF8()));
    // COOKIESESSION starts without earlier session cookies; COOKIEJAR names the file libcurl
    // writes its cookies to.
    EXPECT_TRUE (wrapper->setOpt (CURLOPT_COOKIESESSION, 1));
    EXPECT_TRUE (wrapper->setOpt (CURLOPT_COOKIEJAR, jar.getFile().getFullPathName()));
    EXPECT_TRUE (wrapper->setOpt (CURLOPT_FOLLOWLOCATION, 1));

    run (*wrapper, listener);
    EXPECT_EQ (answer.toString(), "Login_ok");
    // libcurl writes the jar when the handle is cleaned up, not when a transfer ends, so the file
    // appears only once the wrapper is deleted.
    EXPECT_FALSE (jar.getFile().existsAsFile());

    wrapper.reset();
    ASSERT_TRUE (jar.getFile().existsAsFile());
    const auto cookies = jar.getFile().loadFileAsString();
    EXPECT_TRUE (cookies.contains ("wordpress_logged_in_ferrowin"));
    EXPECT_TRUE (cookies.contains ("wordpress_sec_ferrowin"));

    const auto logins = site->getRequests ("/wordpress/quorvel_login.php");
    ASSERT_EQ (logins.size(), 1);
    EXPECT_EQ (logins[0].method, "POST");
    // The site saw the form exactly as sent, encoding included.
    EXPECT_EQ (logins[0].body, form);

    // The next request sends them back, the one without an expiry date too.
    RecordingListener logoutListener;
    auto logout = makeWrapper ("/wordpress/quorvel_logout.php", &logoutListener);
    juce::MemoryOutputStream logoutAnswer;
    logout->outputStream = &logoutAnswer;
    // COOKIEFILE reads the jar back in, and HTTPGET turns the request back into a GET.
    EXPECT_TRUE (logout->setOpt (CURLOPT_COOKIEFILE, jar.getFile().getFullPathName()));
    EXPECT_TRUE (logout->setOpt (CURLOPT_HTTPGET, 1));
    run (*logout, logoutListener);

    EXPECT_EQ (logoutAnswer.toString(), "You have been logged off your account.");
    const auto logouts = site->getRequests ("/wordpress/quorvel_logout.php");
    ASSERT_EQ (logouts.size(), 1);
    EXPECT_TRUE (logouts[0].cookies.containsKey ("wordpress_logged_in_ferrowin"));
    EXPECT_TRUE (logouts[0].cookies.containsKey ("wordpress_sec_ferrowin"));
}

TEST_F (Transfer, AWriteRefusedByTheStreamFailsAndNoStreamDropsTheBody)
{
    site->setDownload ("small.zip", TestSite::Download::generated (50000));

    {
        RecordingListener listener;
        auto wrapper = makeWrapper ("/get_update.php?f=small.zip", &listener);
        // The refused write fails the transfer with the write-error text.
        RefusingStream refusing;
        wrapper->outputStream = &refusing;
        run (*wrapper, listener);
        EXPECT_EQ (listener.getEvents()[listener.getEvents().size() - 1], "failed");
        EXPECT_EQ (wrapper->lastError, writeErrorText);
    }

    {
        // With no output stream the body is still accepted and counted (all 50000 bytes) but kept
        // nowhere, and the transfer finishes.
        RecordingListener listener;
        auto wrapper = makeWrapper ("/get_update.php?f=small.zip", &listener);
        run (*wrapper, listener);
        EXPECT_EQ (listener.getEvents()[listener.getEvents().size() - 1], "finished");
        EXPECT_EQ (listener.bytesWritten.load(), 50000);
        EXPECT_EQ (wrapper->lastError, "");
    }
}

// The form goes through readData from an upload stream rather than POSTFIELDS, with
// POSTFIELDSIZE_LARGE giving its length. In the second block the flag set at the first read makes
// the read body return CURL_READFUNC_ABORT, which gives the callback-abort text.
TEST_F (Transfer, UploadsThroughReadDataAndCancelsThere)
{
    site->addAccount ("x@example.com", "y");
    const juce::String form = "email_address=x%40example.com&password=y";

    {
        RecordingListener listener;
        auto wrapper = makeWrapper ("/wordpress/quorvel_login.php", &listener);
        juce::MemoryInputStream upload (form.toRawUTF8(), form.getNumBytesAsUTF8(), false);
        juce::MemoryOutputStream answer;
        wrapper->uploadStream = &upload;
        wrapper->outputStream = &answer;
        EXPECT_TRUE (wrapper->setOpt (CURLOPT_POST, 1));
        EXPECT_TRUE (wrapper->setOpt (CURLOPT_POSTFIELDSIZE_LARGE, (juce::int64) form.getNumBytesAsUTF8()));

        run (*wrapper, listener);
        EXPECT_EQ (answer.toString(), "Login_ok");
        EXPECT_GT (listener.count ("read"), 0);
        const auto logins = site->getRequests ("/wordpress/quorvel_login.php");
        ASSERT_EQ (logins.size(), 1);
        EXPECT_EQ (logins[0].body, form);
    }

    {
        RecordingListener listener;
        listener.onEvent = [&] (const juce::String& event, cURLWrapper*)
        {
            if (event == "read")
                listener.abortTransfer = true;
        };
        auto wrapper = makeWrapper ("/wordpress/quorvel_login.php", &listener);
        juce::MemoryInputStream upload (form.toRawUTF8(), form.getNumBytesAsUTF8(), false);
        wrapper->uploadStream = &upload;
        EXPECT_TRUE (wrapper->setOpt (CURLOPT_POST, 1));
        EXPECT_TRUE (wrapper->setOpt (CURLOPT_POSTFIELDSIZE_LARGE, (juce::int64) form.getNumBytesAsUTF8()));

        run (*wrapper, listener);
        EXPECT_EQ (wrapper->lastError, abortedText);
    }
}

// What getInfo reports for the download script's answers.
struct AnswerCase
{
    const char* name;
    TestSite::Download download;
    long expectedCode;
    const char* expectedType;
};

class Answers : public Transfer, public ::testing::WithParamInterface<AnswerCase>
{
};

TEST_P (Answers, AreReadWithGetInfo)
{
    site->setDownload ("Ferrowin.zip", GetParam().download);
    RecordingListener listener;
    auto wrapper = makeWrapper ("/get_update.php?f=Ferrowin.zip", &listener);
    juce::MemoryOutputStream body;
    wrapper->outputStream = &body;

    run (*wrapper, listener);

    // An HTTP error status is not a failed transfer.
    EXPECT_EQ (listener.getEvents()[listener.getEvents().size() - 1], "finished");
    long code = 0;
    // Starts as "unchanged", so the NoContentType row proves getInfo writes an empty string when
    // the answer has no type.
    juce::String type = "unchanged";
    EXPECT_TRUE (wrapper->getInfo (CURLINFO_RESPONSE_CODE, code));
    EXPECT_TRUE (wrapper->getInfo (CURLINFO_CONTENT_TYPE, type));
    EXPECT_EQ (code, GetParam().expectedCode);
    EXPECT_EQ (type, GetParam().expectedType);
}

namespace
{
TestSite::Download withType (const char* contentType)
{
    auto download = TestSite::Download::generated (100);
    download.contentType = contentType;
    return download;
}

// A text answer with the given error status; the test expects the transfer to finish, with the
// status read back through getInfo.
TestSite::Download withStatus (int status)
{
    auto download = TestSite::Download::ofText ("Not here", "text/html");
    download.status = status;
    return download;
}
} // namespace

INSTANTIATE_TEST_SUITE_P (Transfer,
                          Answers,
                          ::testing::Values (AnswerCase { "Download", withType ("application/download"), 200, "application/download" },
                                             AnswerCase { "OtherCase", withType ("Application/Download"), 200, "Application/Download" },
                                             AnswerCase { "WithParameters", withType ("application/download; name=x"), 200, "application/download; name=x" },
                                             AnswerCase { "HtmlError", TestSite::Download::ofText ("Error: no such file\n<html></html>", "text/html"), 200, "text/html" },
                                             AnswerCase { "NoContentType", withType (""), 200, "" },
                                             AnswerCase { "NotFound", withStatus (404), 404, "text/html" }),
                          [] (const auto& info)
                          { return std::string (info.param.name); });

TEST_F (Transfer, AContentTypeOutsideAsciiIsReadSafely)
{
    // The site sends header text as Latin-1, so these arrive as bytes that are not UTF-8.
    auto download = TestSite::Download::generated (100);
    // Per the comment above, the site sends these non-ASCII characters as Latin-1 bytes; only the
    // ASCII prefix is checked, since how those bytes come out is left open.
    download.contentType = juce::String (juce::CharPointer_UTF8 ("application/download; name=caf\xc3\xa9 \xc3\xa9"));
    site->setDownload ("Ferrowin.zip", download);
    RecordingListener listener;
    auto wrapper = makeWrapper ("/get_update.php?f=Ferrowin.zip", &listener);
    run (*wrapper, listener);

    juce::String type;
    EXPECT_TRUE (wrapper->getInfo (CURLINFO_CONTENT_TYPE, type));
    EXPECT_TRUE (type.startsWith ("application/download; name=caf")) << type;
}

// A site whose certificate fails verification: the transfer ends before any body with libcurl's
// text for CURLE_PEER_FAILED_VERIFICATION, and nothing is written.
TEST (TransferWithUntrustedCertificate, FailsWithLibcurlsOwnText)
{
    TestSite rogue (TestSite::Certificate::rogue);
    ASSERT_TRUE (rogue.isRunning()) << rogue.getStartError().toStdString();
    rogue.setDownload ("small.zip", TestSite::Download::generated (100));

    cURLWrapper wrapper;
    RecordingListener listener;
    ASSERT_TRUE (wrapper.init());
    wrapper.addListener (&listener);
    ASSERT_TRUE (wrapper.setOpt (CURLOPT_URL, rogue.getUrl ("/get_update.php?f=small.zip")));

    listener.expectTransfer();
    wrapper.perform();
    ASSERT_TRUE (listener.waitForEnd());
    ASSERT_TRUE (wrapper.waitForThreadToExit (10000));

    EXPECT_EQ (listener.getFoldedEvents()[0], "starting");
    EXPECT_EQ (listener.getEvents()[listener.getEvents().size() - 1], "failed");
    EXPECT_EQ (wrapper.lastError, juce::String (curl_easy_strerror (CURLE_PEER_FAILED_VERIFICATION)));
    EXPECT_EQ (listener.count ("write"), 0);
}

TEST (TransferObject, ReportsRefusedOptionsAndAMissingHandle)
{
    {
        cURLWrapper wrapper;
        RecordingListener listener;
        // Before init, setOpt fails and sets lastError to "CURL not initialized".
        EXPECT_FALSE (wrapper.setOpt (CURLOPT_URL, juce::String ("https://localhost/")));
        EXPECT_EQ (wrapper.lastError, "CURL not initialized");

        // Performed without init: the listeners hear of the failure, nothing starts.
        wrapper.lastError.clear();
        wrapper.addListener (&listener);
        listener.expectTransfer();
        wrapper.perform();
        ASSERT_TRUE (listener.waitForEnd());
        ASSERT_TRUE (wrapper.waitForThreadToExit (10000));
        // Only "failed": with no handle the listener is told of the end but never of a start.
        EXPECT_EQ (listener.getEvents(), juce::StringArray ("failed"));
        EXPECT_EQ (wrapper.lastError, "CURL not initialized");
    }

    {
        cURLWrapper wrapper;
        ASSERT_TRUE (wrapper.init());
        EXPECT_EQ (wrapper.lastError, "");

        // libcurl runs without signals, so a peer that hangs up must not end the process.
        EXPECT_EQ (std::signal (SIGPIPE, SIG_IGN), SIG_IGN);

        // An option number libcurl rejects as unknown; the refusal's text lands in lastError.
        EXPECT_FALSE (wrapper.setOpt ((CURLoption) 9999, 1L));
        EXPECT_EQ (wrapper.lastError, juce::String (curl_easy_strerror (CURLE_UNKNOWN_OPTION)));

        // Still usable.
        EXPECT_TRUE (wrapper.setOpt (CURLOPT_URL, juce::String ("https://localhost/")));
        // 5000000000 is above 2^32 = 4294967296, so only a 64-bit value carries it whole.
        EXPECT_TRUE (wrapper.setOpt (CURLOPT_RESUME_FROM_LARGE, (juce::int64) 5000000000));

        juce::String type = "unchanged";
        // With no transfer yet, getInfo still succeeds and the content type comes back empty.
        EXPECT_TRUE (wrapper.getInfo (CURLINFO_CONTENT_TYPE, type));
        EXPECT_EQ (type, "");
    }
}
