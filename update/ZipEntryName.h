#pragma once

#include <string>
#include <vector>

// The name of an entry of a release archive, checked before it goes anywhere near a file: a
// relative path of plain parts with "/" or "\" between them, a final separator marking a folder.
class ZipEntryName
{
public:
    static constexpr size_t maxBytes = 1024;
    static constexpr size_t maxParts = 32;

    // False when the name is empty, longer than maxBytes, not valid UTF-8, holds a control
    // character, is absolute (also when it starts with "~"), has more than maxParts parts, or has an empty, "." or ".." part.
    // Takes time in proportion to the name's length.
    bool parse (const char* bytes, size_t numBytes);

    std::vector<std::string> parts; // UTF-8
    bool isFolder = false;
};
