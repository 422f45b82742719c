// versionblock OUTPUT VERSION [Name=Value ...]
// Writes the program's version block: VERSION (four parts) becomes the fixed
// file and product version and the FileVersion and ProductVersion strings;
// every Name=Value adds a string to the U.S. English / Windows Latin-1 table.
// The file is rewritten only when its bytes change, so nothing downstream
// rebuilds for an unchanged version.

#include "VersionBlock.h"

#include <fstream>
#include <iostream>
#include <iterator>
#include <string>

using namespace ombrel::versionblock;

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::cerr << "usage: versionblock OUTPUT VERSION [Name=Value ...]\n";
        return 2;
    }
    const std::string output = argv[1];
    const std::string versionText = argv[2];
    const auto version = ParseVersionNumber(versionText);
    if (!version) {
        std::cerr << "versionblock: the version must have four parts, e.g. 1.0.0.0, not \""
                  << versionText << "\"\n";
        return 1;
    }

    constexpr Translation usEnglishLatin1{0x0409, 0x04E4};
    Contents contents;
    contents.fileVersion = *version;
    contents.productVersion = *version;
    contents.translations = {usEnglishLatin1};
    StringTable table{"040904E4", {}};
    for (int i = 3; i < argc; ++i) {
        const std::string pair = argv[i];
        const auto equals = pair.find('=');
        if (equals == std::string::npos || equals == 0) {
            std::cerr << "versionblock: expected Name=Value, got \"" << pair << "\"\n";
            return 2;
        }
        table.strings.emplace_back(pair.substr(0, equals), pair.substr(equals + 1));
    }
    table.strings.emplace_back("FileVersion", versionText);
    table.strings.emplace_back("ProductVersion", versionText);
    contents.stringTables = {table};

    const auto block = BuildVersionBlock(contents);
    if (!block) {
        std::cerr << "versionblock: the strings must be plain ASCII and the block under 64 KiB\n";
        return 1;
    }

    {
        std::ifstream existing(output, std::ios::binary);
        if (existing.is_open()) {
            const std::vector<std::uint8_t> old((std::istreambuf_iterator<char>(existing)),
                                                std::istreambuf_iterator<char>());
            if (old == *block)
                return 0;
        }
    }
    std::ofstream out(output, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(block->data()),
              static_cast<std::streamsize>(block->size()));
    out.close();
    if (!out) {
        std::cerr << "versionblock: cannot write " << output << "\n";
        return 1;
    }
    return 0;
}
