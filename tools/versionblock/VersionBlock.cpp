/*
 * Builds a version block as a tree of nodes in one byte vector, and parses the dotted version
 * numbers that go into it. For each node, begin() writes the header and key and returns the node's
 * offset, a value or child nodes follow, and end() fills in the length, so the calls must nest
 * like the tree. Errors do not stop the writing; they clear a flag that is tested once at the end.
 */
#include "VersionBlock.h"

#include <charconv>
#include <limits>

namespace ombrel::versionblock {

namespace {

constexpr std::uint16_t TYPE_BINARY = 0;
constexpr std::uint16_t TYPE_TEXT = 1;
constexpr std::uint32_t FIXED_SIGNATURE = 0xFEEF04BD;
constexpr std::uint32_t FIXED_STRUCT_VERSION = 0x00010000;
constexpr std::uint32_t FIXED_FLAGS_MASK = 0x3F;
constexpr std::uint32_t OS_NT_WINDOWS32 = 0x00040004;
constexpr std::uint32_t FILE_TYPE_APP = 1;

// Appends nodes depth first; each node's length is patched in when it ends,
// so a length never counts the padding that aligns whatever follows it.
class Writer
{
public:
    // Returns an offset rather than a pointer, since the vector may move as it grows. For the key
    // "FileVersion" the header takes 6 bytes and the text with its zero 24; padding from 30 to 32
    // puts the value on a 32-bit boundary.
    std::size_t begin(std::string_view key, std::uint16_t type)
    {
        align();
        const std::size_t start = bytes.size();
        put16(0); // wLength, patched by end()
        put16(0); // wValueLength, patched by value()
        put16(type);
        if (!putText(key))
            ok = false;
        align();
        return start;
    }

    // Unlike textValue(), this counts the value in bytes. The offset node + 2 is the second 16-bit
    // header field.
    void binaryValue(std::size_t node, const std::vector<std::uint8_t>& value)
    {
        bytes.insert(bytes.end(), value.begin(), value.end());
        patch(node + 2, value.size());
    }

    // Text values count their length in 16-bit characters, the zero included.
    void textValue(std::size_t node, std::string_view value)
    {
        if (!putText(value))
            ok = false;
        patch(node + 2, value.size() + 1);
    }

    // Call it after the node's value and children are written but before anything else is, since
    // it takes the current end of the vector as the node's end.
    void end(std::size_t node) { patch(node, bytes.size() - node); }

    void align()
    {
        while (bytes.size() % 4 != 0)
            bytes.push_back(0);
    }

    std::vector<std::uint8_t> bytes;
    bool ok = true;

private:
    void put16(std::uint16_t v)
    {
        bytes.push_back(static_cast<std::uint8_t>(v & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(v >> 8));
    }

    bool putText(std::string_view text)
    {
        bool ascii = true;
        for (const char c : text) {
            // Where char is signed, a byte from 0x80 up would be negative and pass the ASCII test
            // without this cast.
            const auto unit = static_cast<unsigned char>(c);
            ascii = ascii && unit < 0x80;
            put16(unit);
        }
        put16(0);
        return ascii;
    }

    void patch(std::size_t at, std::size_t value)
    {
        // A longer value would lose its upper bits in the 16-bit field, so the whole block is
        // given up instead.
        if (value > std::numeric_limits<std::uint16_t>::max()) {
            ok = false;
            return;
        }
        bytes[at] = static_cast<std::uint8_t>(value & 0xFF);
        bytes[at + 1] = static_cast<std::uint8_t>(value >> 8);
    }
};

void Append32(std::vector<std::uint8_t>& out, std::uint32_t v)
{
    // Lowest byte first, whatever the byte order of the machine running this.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back(static_cast<std::uint8_t>((v >> shift) & 0xFF));
}

std::uint32_t High(const VersionNumber& v)
{
    return (std::uint32_t{v[0]} << 16) | v[1];
}

std::uint32_t Low(const VersionNumber& v)
{
    return (std::uint32_t{v[2]} << 16) | v[3];
}

// Thirteen 32-bit fields, 52 bytes in all; their order is the layout.
std::vector<std::uint8_t> FixedFileInfo(const Contents& contents)
{
    std::vector<std::uint8_t> fixed;
    for (const std::uint32_t field :
         {FIXED_SIGNATURE, FIXED_STRUCT_VERSION, High(contents.fileVersion),
          Low(contents.fileVersion), High(contents.productVersion), Low(contents.productVersion),
          FIXED_FLAGS_MASK, std::uint32_t{0} /* flags */, OS_NT_WINDOWS32, FILE_TYPE_APP,
          std::uint32_t{0} /* subtype */, std::uint32_t{0}, std::uint32_t{0} /* date */})
        Append32(fixed, field);
    return fixed;
}

} // namespace

std::optional<VersionNumber> ParseVersionNumber(std::string_view text)
{
    VersionNumber number{};
    const char* at = text.data();
    const char* const last = text.data() + text.size();
    for (std::size_t part = 0; part < number.size(); ++part) {
        if (part > 0) {
            // The end is tested first because a string_view need not be followed by a zero. "1.2"
            // stops here, at the third part.
            if (at == last || *at != '.')
                return std::nullopt;
            ++at;
        }
        unsigned value = 0;
        const auto [next, error] = std::from_chars(at, last, value);
        // from_chars takes neither a sign nor leading spaces for an unsigned value, and an empty
        // part such as in "1..2.3" is an error. 70000 parses but exceeds 16 bits.
        if (error != std::errc() || next == at || value > std::numeric_limits<std::uint16_t>::max())
            return std::nullopt;
        number[part] = static_cast<std::uint16_t>(value);
        at = next;
    }
    if (at != last)
        return std::nullopt;
    return number;
}

std::optional<std::vector<std::uint8_t>> BuildVersionBlock(const Contents& contents)
{
    Writer w;
    const std::size_t root = w.begin("VS_VERSION_INFO", TYPE_BINARY);
    w.binaryValue(root, FixedFileInfo(contents));

    if (!contents.stringTables.empty()) {
        const std::size_t fileInfo = w.begin("StringFileInfo", TYPE_TEXT);
        for (const StringTable& table : contents.stringTables) {
            const std::size_t tableNode = w.begin(table.key, TYPE_TEXT);
            for (const auto& [name, value] : table.strings) {
                const std::size_t entry = w.begin(name, TYPE_TEXT);
                w.textValue(entry, value);
                w.end(entry);
            }
            w.end(tableNode);
        }
        w.end(fileInfo);
    }

    if (!contents.translations.empty()) {
        const std::size_t varInfo = w.begin("VarFileInfo", TYPE_TEXT);
        const std::size_t var = w.begin("Translation", TYPE_BINARY);
        std::vector<std::uint8_t> list;
        // With the low half written first, the language precedes the code page: 0x0409 and 0x04E4
        // become 09 04 E4 04.
        for (const Translation& t : contents.translations)
            Append32(list, (std::uint32_t{t.codePage} << 16) | t.language);
        w.binaryValue(var, list);
        w.end(var);
        w.end(varInfo);
    }

    w.end(root);
    // Covers every node above: one bad string or oversized length discards the block.
    if (!w.ok)
        return std::nullopt;
    return std::move(w.bytes);
}

} // namespace ombrel::versionblock
