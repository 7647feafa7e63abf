// The header lines of a resumed download's answers: the first line is the resume offset in
// decimal, every further line one header line as libcurl hands it over. Checks that a refusal
// holds for the rest of the attempt and that a named size is a size or none.
#include "update/RangeAnswerCheck.h"

#include <algorithm>
#include <cstdlib>
#include <memory>

extern "C" int LLVMFuzzerTestOneInput (const juce::uint8* data, size_t size)
{
    const auto* text = reinterpret_cast<const char*> (data);
    size_t pos = 0;
    juce::int64 offset = 0;

    for (; pos < size && text[pos] != '\n'; ++pos)
        if (text[pos] >= '0' && text[pos] <= '9' && offset < 1000000000000LL)
            offset = offset * 10 + (text[pos] - '0');

    RangeAnswerCheck check (offset);
    auto refused = false;

    while (pos < size)
    {
        const auto start = ++pos;

        while (pos < size && text[pos] != '\n')
            ++pos;

        // An exact-size copy (no byte to spare, not even for an empty line), so that a read past
        // the line is found.
        const auto length = juce::jmin (pos + 1, size) - start;
        const auto line = std::make_unique<char[]> (length);
        std::copy (text + start, text + start + length, line.get());

        RangeAnswerCheck::parseStatusLine (line.get(), length);
        juce::int64 total = -1;

        if (RangeAnswerCheck::rangeStartsAt (line.get(), length, offset, &total) && total <= offset)
            std::abort();

        if (RangeAnswerCheck::parseLength (line.get(), length) < -1)
            std::abort();

        const auto taken = check.takeLine (line.get(), length);

        if (refused && taken)
            std::abort();

        refused = refused || ! taken;

        if (refused != check.wasRefused() || check.getNamedSize() < -1)
            std::abort();
    }

    return 0;
}
