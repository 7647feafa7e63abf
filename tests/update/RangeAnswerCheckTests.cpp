/*
 * Tests RangeAnswerCheck, which reads a download's response headers one line at a time and decides
 * whether the final response answers the byte range that starts at a given offset. The first test
 * checks acceptance case by case, then checks that a refusal stays in force when good headers
 * follow. The second test parses status lines on their own. The third reads the size of the whole
 * file that the final response names.
 */
#include <gtest/gtest.h>

#include "update/RangeAnswerCheck.h"

namespace
{
// Feeds the header lines, each with its CRLF, as libcurl hands them over; the result of the last.
bool takeAll (RangeAnswerCheck& check, std::initializer_list<std::string> lines)
{
    // taken starts true, so an empty list counts as taken. Each case ends with the blank line that
    // closes a header block, so the result of that line is the verdict.
    auto taken = true;

    for (const auto& line : lines)
    {
        const auto withEnd = line + "\r\n";
        taken = check.takeLine (withEnd.data(), withEnd.size());
    }

    return taken;
}
} // namespace

TEST (RangeAnswerCheck, AcceptsOnlyTheRangeAskedFor)
{
    struct Case
    {
        const char* name;
        juce::int64 offset;
        std::initializer_list<std::string> lines;
        bool accepted;
    };

    // Each case gives the offset already on disk. With 0, a whole-file 200 is fine. With 300000,
    // the response must be a 206 with a single Content-Range in bytes that starts at exactly
    // 300000, ends before a known numeric total and belongs to the final response, not to a
    // redirect. Error statuses pass through for the caller to handle.
    const Case cases[] = {
        { "206 from the offset", 300000, { "HTTP/1.1 206 Partial Content", "Content-Range: bytes 300000-999999/1000000", "" }, true },
        { "HTTP/2, lower case", 300000, { "HTTP/2 206 ", "content-range: BYTES  300000-300000/300001", "" }, true },
        { "after a redirect", 300000, { "HTTP/1.1 302 Found", "Location: /x", "", "HTTP/1.1 206 Partial Content", "Content-Range: bytes 300000-999999/1000000", "" }, true },
        { "200 on a first attempt", 0, { "HTTP/1.1 200 OK", "Content-Length: 5", "" }, true },
        { "206 from 0", 0, { "HTTP/1.1 206 Partial Content", "Content-Range: bytes 0-4/5", "" }, true },
        { "an error status is left to the caller", 300000, { "HTTP/1.1 404 Not Found", "" }, true },
        { "200 on a resumed attempt", 300000, { "HTTP/1.1 200 OK", "Content-Length: 1000000", "" }, false },
        { "only the size", 300000, { "HTTP/1.1 206 Partial Content", "Content-Range: bytes */1000000", "" }, false },
        { "only the size of a 200", 300000, { "HTTP/1.1 200 OK", "Content-Range: bytes */1000000", "" }, false },
        { "another start", 300000, { "HTTP/1.1 206 Partial Content", "Content-Range: bytes 0-999999/1000000", "" }, false },
        { "a longer number", 300000, { "HTTP/1.1 206 Partial Content", "Content-Range: bytes 3000000-9999999/10000000", "" }, false },
        { "no Content-Range", 300000, { "HTTP/1.1 206 Partial Content", "Content-Length: 700000", "" }, false },
        { "two Content-Ranges", 300000, { "HTTP/1.1 206 Partial Content", "Content-Range: bytes 300000-999999/1000000", "Content-Range: bytes 300000-999999/1000000", "" }, false },
        { "the range of the redirect only", 300000, { "HTTP/1.1 302 Found", "Content-Range: bytes 300000-999999/1000000", "", "HTTP/1.1 206 Partial Content", "" }, false },
        { "last before the start", 300000, { "HTTP/1.1 206 Partial Content", "Content-Range: bytes 300000-299999/1000000", "" }, false },
        { "last at the size", 300000, { "HTTP/1.1 206 Partial Content", "Content-Range: bytes 300000-1000000/1000000", "" }, false },
        { "unknown size", 300000, { "HTTP/1.1 206 Partial Content", "Content-Range: bytes 300000-999999/*", "" }, false },
        { "another unit", 300000, { "HTTP/1.1 206 Partial Content", "Content-Range: items 300000-999999/1000000", "" }, false },
        { "text after the size", 300000, { "HTTP/1.1 206 Partial Content", "Content-Range: bytes 300000-999999/1000000x", "" }, false },
        { "a number too long", 300000, { "HTTP/1.1 206 Partial Content", "Content-Range: bytes 300000-999999/" + std::string (40, '9'), "" }, false },
    };

    for (const auto& c : cases)
    {
        RangeAnswerCheck check (c.offset);
        EXPECT_EQ (takeAll (check, c.lines), c.accepted) << c.name;
        // wasRefused must agree with the last result, so the verdict is kept and not only
        // returned.
        EXPECT_EQ (check.wasRefused(), ! c.accepted) << c.name;

        // A refusal holds for the rest of the attempt.
        if (! c.accepted)
            EXPECT_FALSE (takeAll (check, { "HTTP/1.1 206 Partial Content", "Content-Range: bytes 300000-999999/1000000", "" })) << c.name;
    }
}

TEST (RangeAnswerCheck, StatusLines)
{
    // The protocol word may be in any case and must be followed by exactly three digits. A fourth
    // digit, two digits, no digits or a header line all give -1.
    const std::pair<std::string, int> cases[] = {
        { "HTTP/1.1 206 Partial Content", 206 },
        { "http/1.0 200 OK", 200 },
        { "HTTP/2 302", 302 },
        { "HTTP/1.1 2060 x", -1 },
        { "HTTP/1.1 20", -1 },
        { "HTTP/1.1", -1 },
        { "HTTP/1.1 abc", -1 },
        { "Content-Range: bytes 1-2/3", -1 },
        { "", -1 },
    };

    for (const auto& [line, status] : cases)
        EXPECT_EQ (RangeAnswerCheck::parseStatusLine (line.data(), line.size()), status) << line;
}

TEST (RangeAnswerCheck, SizeOfTheWholeFile)
{
    struct Case
    {
        const char* name;
        juce::int64 offset;
        std::initializer_list<std::string> lines;
        juce::int64 named;
    };

    // For a 206 the size is the total after the slash in Content-Range, 1000000 here, not
    // Content-Length's 100000. For a 200 it is Content-Length with the blanks trimmed. The headers
    // of a redirect are dropped when the next status line arrives, and -1 stands for no size.
    const Case cases[] = {
        { "206: the total of its range", 300000, { "HTTP/1.1 206 Partial Content", "Content-Range: bytes 300000-399999/1000000", "Content-Length: 100000", "" }, 1000000 },
        { "200: its length", 0, { "HTTP/1.1 200 OK", "content-length:  5000 ", "" }, 5000 },
        { "200 without a length", 0, { "HTTP/1.1 200 OK", "Transfer-Encoding: chunked", "" }, -1 },
        { "200 with a length that is no number", 0, { "HTTP/1.1 200 OK", "Content-Length: 5k", "" }, -1 },
        { "the last response's, not the redirect's", 0, { "HTTP/1.1 302 Found", "Content-Length: 12", "", "HTTP/1.1 200 OK", "" }, -1 },
        { "the redirect's own length is not kept", 0, { "HTTP/1.1 302 Found", "Content-Length: 12", "", "HTTP/1.1 200 OK", "Content-Length: 7", "" }, 7 },
        { "an error status names none", 0, { "HTTP/1.1 404 Not Found", "Content-Length: 15", "" }, -1 },
    };

    for (const auto& c : cases)
    {
        RangeAnswerCheck check (c.offset);
        // Every case here is accepted, so the size is checked only on answers that the check lets
        // through.
        EXPECT_TRUE (takeAll (check, c.lines)) << c.name;
        EXPECT_EQ (check.getNamedSize(), c.named) << c.name;
    }
}
