#pragma once

#include <juce_core/juce_core.h>

// Follows the header lines of one download attempt (every response, redirects included) and
// decides at the end of each response's headers whether its body may be appended to a partial
// archive of `offset` bytes: a 206 must carry exactly one "Content-Range: bytes <offset>-<last>/
// <total>", and a 200 is refused once a range was asked for (offset above 0). The lines come from
// the site, so they are only scanned, within their given size.
class RangeAnswerCheck
{
public:
    explicit RangeAnswerCheck (juce::int64 offset = 0) noexcept : resumeOffset (offset) {}

    // One header line as libcurl hands it, line end included; false when it ends the headers of
    // a response whose body must not be written.
    bool takeLine (const char* line, size_t size) noexcept;

    bool wasRefused() const noexcept { return refused; }

    // The status code of an HTTP status line ("HTTP/1.1 206 Partial Content"), or -1.
    static int parseStatusLine (const char* line, size_t size) noexcept;

    // True when a Content-Range value is "bytes <offset>-<last>/<total>" with last < total.
    static bool rangeStartsAt (const char* value, size_t size, juce::int64 offset) noexcept;

private:
    juce::int64 resumeOffset;
    int status = -1;
    int rangeHeaders = 0;
    bool rangeMatches = false;
    bool refused = false;
};
