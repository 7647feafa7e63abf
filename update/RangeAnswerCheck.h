#pragma once

#include <juce_core/juce_core.h>

// Follows the header lines of one download attempt (every response, redirects included) and
// decides at the end of each response's headers whether its body may be appended to a partial
// archive of `offset` bytes: a 206 must carry exactly one "Content-Range: bytes <offset>-<last>/
// <total>", and a 200 is refused once a range was asked for (offset above 0). It also keeps the
// size of the whole file that the last response names, so that a body that ends short of it is
// not taken for a complete file. The lines come from the site, so they are only scanned, within
// their given size.
class RangeAnswerCheck
{
public:
    explicit RangeAnswerCheck (juce::int64 offset = 0) noexcept : resumeOffset (offset) {}

    // One header line as libcurl hands it, line end included; false when it ends the headers of
    // a response whose body must not be written.
    bool takeLine (const char* line, size_t size) noexcept;

    bool wasRefused() const noexcept { return refused; }

    // The size of the whole file as the last response's headers name it: the total of a 206's
    // Content-Range, or a 200's Content-Length; -1 when it names none.
    juce::int64 getNamedSize() const noexcept { return namedSize; }

    // The status code of an HTTP status line ("HTTP/1.1 206 Partial Content"), or -1.
    static int parseStatusLine (const char* line, size_t size) noexcept;

    // True when a Content-Range value is "bytes <offset>-<last>/<total>" with last < total; the
    // total is then stored in `total` when given.
    static bool rangeStartsAt (const char* value, size_t size, juce::int64 offset, juce::int64* total = nullptr) noexcept;

    // A Content-Length value: the decimal number, or -1.
    static juce::int64 parseLength (const char* value, size_t size) noexcept;

private:
    juce::int64 resumeOffset;
    int status = -1;
    int rangeHeaders = 0;
    bool rangeMatches = false;
    juce::int64 rangeTotal = -1;
    juce::int64 contentLength = -1;
    juce::int64 namedSize = -1;
    bool refused = false;
};
