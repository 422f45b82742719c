#pragma once
// Writes a version block in the standard version-resource layout: the
// VS_VERSIONINFO root with its fixed file info, then StringFileInfo with one
// table per language/code page and VarFileInfo with the Translation list.
// Keys and strings are UTF-16LE, every node starts on a 32-bit boundary.
// Plain C++ without Qt, so that the build can run it before anything else.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ombrel::versionblock {

using VersionNumber = std::array<std::uint16_t, 4>;

struct StringTable
{
    std::string key; // eight hexadecimal digits, e.g. "040904E4"
    std::vector<std::pair<std::string, std::string>> strings; // name, value (ASCII)
};

struct Translation
{
    std::uint16_t language;
    std::uint16_t codePage;
};

struct Contents
{
    VersionNumber fileVersion{};
    VersionNumber productVersion{};
    std::vector<StringTable> stringTables; // none: no StringFileInfo node
    std::vector<Translation> translations; // none: no VarFileInfo node
};

// "1.2.3.4" (exactly four parts, each 0 to 65535), nothing otherwise.
std::optional<VersionNumber> ParseVersionNumber(std::string_view text);

// The block, or nothing when a key or string is not plain ASCII or a node
// outgrows the 16-bit length field.
std::optional<std::vector<std::uint8_t>> BuildVersionBlock(const Contents& contents);

} // namespace ombrel::versionblock
