#include "QrCode.h"

#include <qrencode.h>

#include <memory>

namespace ombrel {

std::optional<QrMatrix> EncodeQr(const QByteArray& text)
{
    if (text.isEmpty())
        return std::nullopt;
    // Version 0: the library picks the smallest that holds the text.
    const std::unique_ptr<QRcode, decltype(&QRcode_free)> code(
        QRcode_encodeData(static_cast<int>(text.size()),
                          reinterpret_cast<const unsigned char*>(text.constData()), 0,
                          QR_ECLEVEL_M),
        &QRcode_free);
    if (!code || code->width <= 0)
        return std::nullopt;
    QrMatrix matrix;
    matrix.size = code->width;
    const std::size_t count = static_cast<std::size_t>(code->width) * code->width;
    matrix.modules.resize(count);
    // Each byte describes one module; its lowest bit is set for a dark one.
    for (std::size_t i = 0; i < count; ++i)
        matrix.modules[i] = (code->data[i] & 1) != 0;
    return matrix;
}

} // namespace ombrel
