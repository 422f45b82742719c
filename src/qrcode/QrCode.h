#pragma once
// A QR code's modules for a text, made by libqrencode: the square of dark
// and light modules, without the quiet zone around it, which whoever draws
// the code adds.

#include <QByteArray>

#include <optional>
#include <vector>

namespace ombrel {

struct QrMatrix
{
    // Modules per side: 21 for version 1, four more for each version above.
    int size = 0;
    // Row by row, true for a dark module.
    std::vector<bool> modules;

    bool dark(int x, int y) const { return modules[static_cast<std::size_t>(y * size + x)]; }
    bool operator==(const QrMatrix&) const = default;
};

// The smallest code that holds text as bytes at error correction level M
// (a phone still reads it with some of it smudged or in glare); nothing
// when the text is too long for any version or the library fails.
std::optional<QrMatrix> EncodeQr(const QByteArray& text);

} // namespace ombrel
