/*
 * Checks the HTTP reply headers of a resumed download, which are fed to takeLine one line at a
 * time. A status line clears the per-response fields. Content-Range and Content-Length lines fill
 * those fields through the parsing helpers. A blank line judges the finished block and sets
 * namedSize. Once refused is set, every later line is rejected.
 */
#include "update/RangeAnswerCheck.h"

namespace
{
// More digits could overflow a 64-bit offset; no file of ours is that large.
constexpr int maxDigits = 18;

bool isBlank (char c) noexcept
{
    return c == ' ' || c == '\t';
}

bool isDigit (char c) noexcept
{
    return c >= '0' && c <= '9';
}

char lower (char c) noexcept
{
    return c >= 'A' && c <= 'Z' ? (char) (c - 'A' + 'a') : c;
}

// Whether the text at `pos` starts with the lower-case word, compared ignoring case; moves past it.
bool skipWord (const char* text, size_t size, size_t& pos, const char* word) noexcept
{
    // Works on a copy, so a partial match leaves pos unchanged.
    auto at = pos;

    for (; *word != 0; ++word, ++at)
        if (at >= size || lower (text[at]) != *word)
            return false;

    pos = at;
    return true;
}

// A decimal number of 1 to maxDigits digits at `pos`; moves past it.
bool readNumber (const char* text, size_t size, size_t& pos, juce::int64& number) noexcept
{
    number = 0;
    int digits = 0;

    while (pos < size && isDigit (text[pos]))
    {
        // Checked before accumulating, so a 19th digit fails instead of overflowing; eighteen
        // nines stay below the int64 limit.
        if (++digits > maxDigits)
            return false;

        number = number * 10 + (text[pos++] - '0');
    }

    return digits > 0;
}

bool onlyBlanksAndLineEndFrom (const char* text, size_t size, size_t pos) noexcept
{
    for (; pos < size; ++pos)
        if (! isBlank (text[pos]) && text[pos] != '\r' && text[pos] != '\n')
            return false;

    return true;
}
} // namespace

int RangeAnswerCheck::parseStatusLine (const char* line, size_t size) noexcept
{
    size_t pos = 0;

    // Compared ignoring case, so "HTTP/1.1 206 Partial Content" matches; the version text up to
    // the first blank is skipped.
    if (! skipWord (line, size, pos, "http/"))
        return -1;

    while (pos < size && ! isBlank (line[pos]))
        ++pos;

    if (pos >= size)
        return -1;

    ++pos;

    // Exactly three digits are needed; a fourth digit straight after them, as in "2060", rejects
    // the line.
    if (pos + 3 > size || ! isDigit (line[pos]) || ! isDigit (line[pos + 1]) || ! isDigit (line[pos + 2]))
        return -1;

    if (pos + 3 < size && isDigit (line[pos + 3]))
        return -1;

    return (line[pos] - '0') * 100 + (line[pos + 1] - '0') * 10 + (line[pos + 2] - '0');
}

bool RangeAnswerCheck::rangeStartsAt (const char* value, size_t size, juce::int64 offset, juce::int64* total) noexcept
{
    size_t pos = 0;

    while (pos < size && isBlank (value[pos]))
        ++pos;

    if (! skipWord (value, size, pos, "bytes") || pos >= size || ! isBlank (value[pos]))
        return false;

    while (pos < size && isBlank (value[pos]))
        ++pos;

    juce::int64 first = 0, last = 0, whole = 0;

    if (! readNumber (value, size, pos, first) || pos >= size || value[pos++] != '-')
        return false;

    if (! readNumber (value, size, pos, last) || pos >= size || value[pos++] != '/')
        return false;

    if (! readNumber (value, size, pos, whole) || ! onlyBlanksAndLineEndFrom (value, size, pos))
        return false;

    // With offset 100, "bytes 100-199/500" passes and stores 500 in total; "bytes 0-99/500" or a
    // "*" total fails.
    if (first != offset || last < first || whole <= last)
        return false;

    if (total != nullptr)
        *total = whole;

    return true;
}

juce::int64 RangeAnswerCheck::parseLength (const char* value, size_t size) noexcept
{
    size_t pos = 0;

    while (pos < size && isBlank (value[pos]))
        ++pos;

    juce::int64 length = 0;

    // Leading blanks are allowed; any trailing text other than blanks or line endings gives -1.
    if (! readNumber (value, size, pos, length) || ! onlyBlanksAndLineEndFrom (value, size, pos))
        return -1;

    return length;
}

bool RangeAnswerCheck::takeLine (const char* line, size_t size) noexcept
{
    if (refused)
        return false;

    // A line of only blanks or CR/LF also ends the block.
    if (onlyBlanksAndLineEndFrom (line, size, 0))
    {
        // The end of a response's headers: its body comes next.
        if (status == 206)
            refused = rangeHeaders != 1 || ! rangeMatches;
        else if (status == 200)
            refused = resumeOffset > 0;

        namedSize = status == 206 ? rangeTotal : (status == 200 ? contentLength : -1);
        status = -1;
        // A 206 must carry exactly one matching Content-Range, and a 200 is refused when
        // resumeOffset is positive; other codes never set refused.
        return ! refused;
    }

    if (const auto code = parseStatusLine (line, size); code >= 0)
    {
        // Every status line, including those of redirects or interim replies, starts a fresh
        // block, so earlier values are cleared.
        status = code;
        rangeHeaders = 0;
        rangeMatches = false;
        rangeTotal = -1;
        contentLength = -1;
        return true;
    }

    size_t pos = 0;

    // Header names match ignoring case; a second Content-Range makes rangeHeaders 2, and the block
    // is then refused.
    if (skipWord (line, size, pos, "content-range:"))
    {
        ++rangeHeaders;
        rangeMatches = rangeStartsAt (line + pos, size - pos, resumeOffset, &rangeTotal);
    }
    else if (skipWord (line, size, pos, "content-length:"))
    {
        contentLength = parseLength (line + pos, size - pos);
    }

    return true;
}
