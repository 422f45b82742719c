/*
 * Turns 8-bit RTF text and whole plain-text files into QString. A font's charset number is first
 * mapped to a code page, which then selects the built-in Windows-1252 table, the Symbol mapping or
 * a Qt converter. Converters are kept in a map per decoder object, so decoding changes that
 * object's state. Windows-1252 is also the fallback, as it gives a character for each byte.
 */
#include "RtfCodePages.h"

#include <QStringDecoder>

namespace ombrel::rtf {

namespace {

// 0x80..0x9F of Windows-1252; the rest of the page is Latin-1.
constexpr char16_t WINDOWS_1252_HIGH[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

QString DecodeSymbol(QByteArrayView bytes)
{
    // Word writes list bullets as \'b7 in the Symbol font; the few other
    // glyphs documents use for lists are mapped too, the rest as Latin-1.
    QString text;
    text.reserve(bytes.size());
    for (const char raw : bytes) {
        // Where char is signed, 0xB7 would arrive as a negative number and match no case below.
        const auto b = static_cast<unsigned char>(raw);
        switch (b) {
        case 0xB7:
            text += QChar(0x2022);
            break;
        case 0xA8:
            text += QChar(0x2666);
            break;
        case 0xD8:
            text += QChar(0x00AC);
            break;
        default:
            text += QChar(b);
        }
    }
    return text;
}

// Pages without a case get the general form, so 1251 becomes "windows-1251"; the caller checks
// whether Qt knows the name.
QByteArray CodecName(int codePage)
{
    switch (codePage) {
    case 932:
        return "Shift_JIS";
    case 936:
        return "GBK";
    case 950:
        return "Big5";
    case 10000:
        return "macintosh";
    case 437:
    case 850:
    case 852:
    case 866:
        return "IBM" + QByteArray::number(codePage);
    default:
        return "windows-" + QByteArray::number(codePage);
    }
}

} // namespace

int CodePageOfCharset(int charset)
{
    switch (charset) {
    case 0:
        return CP_WINDOWS_1252;
    case 2:
        return CP_SYMBOL;
    case 77:
        return 10000;
    case 128:
        return 932;
    case 129:
        return 949;
    case 134:
        return 936;
    case 136:
        return 950;
    case 161:
        return 1253;
    case 162:
        return 1254;
    case 163:
        return 1258;
    case 177:
        return 1255;
    case 178:
        return 1256;
    case 186:
        return 1257;
    case 204:
        return 1251;
    case 222:
        return 874;
    case 238:
        return 1250;
    case 255:
        return 437;
    default:
        return 0;
    }
}

QString DecodeWindows1252(QByteArrayView bytes)
{
    // One byte gives exactly one UTF-16 unit, so the loop fills the whole uninitialized buffer.
    QString text(bytes.size(), Qt::Uninitialized);
    QChar* out = text.data();
    for (const char raw : bytes) {
        const auto b = static_cast<unsigned char>(raw);
        *out++ = (b >= 0x80 && b <= 0x9F) ? QChar(WINDOWS_1252_HIGH[b - 0x80]) : QChar(b);
    }
    return text;
}

// Defined here because the header only declares QStringDecoder, and unique_ptr needs the complete
// type to delete it.
CodePageDecoder::CodePageDecoder() = default;
CodePageDecoder::~CodePageDecoder() = default;

QString CodePageDecoder::decode(int codePage, QByteArrayView bytes)
{
    // Tested before the lookup, which would ask Qt for a "windows-42" converter.
    if (codePage == CP_SYMBOL)
        return DecodeSymbol(bytes);
    if (codePage == CP_WINDOWS_1252 || codePage <= 0)
        return DecodeWindows1252(bytes);
    auto found = m_decoders.find(codePage);
    if (found == m_decoders.end()) {
        auto decoder = std::make_unique<QStringDecoder>(CodecName(codePage).constData());
        if (!decoder->isValid())
            decoder.reset();
        // A null entry is stored too, so an unknown page is looked up only once.
        found = m_decoders.emplace(codePage, std::move(decoder)).first;
    }
    if (!found->second)
        return DecodeWindows1252(bytes);
    QStringDecoder& decoder = *found->second;
    // Without this, a lead byte left at the end of one run would join the first byte of the next.
    decoder.resetState();
    return decoder.decode(bytes);
}

bool DecodePlainText(const QByteArray& bytes, QString& text)
{
    std::optional<QStringConverter::Encoding> encoding;
    qsizetype markLength = 0;
    if (bytes.startsWith("\xEF\xBB\xBF")) {
        encoding = QStringConverter::Utf8;
        markLength = 3;
    } else if (bytes.startsWith("\xFF\xFE")) {
        encoding = QStringConverter::Utf16LE;
        markLength = 2;
    } else if (bytes.startsWith("\xFE\xFF")) {
        encoding = QStringConverter::Utf16BE;
        markLength = 2;
    }
    if (!encoding) {
        text = DecodeWindows1252(bytes);
        return true;
    }
    // Stateless makes a sequence cut off at the end an error, such as a final lone 0xC3 in UTF-8.
    // The text is set even when the result is false.
    QStringDecoder decoder(*encoding, QStringConverter::Flag::Stateless);
    text = decoder.decode(QByteArrayView(bytes).sliced(markLength));
    return !decoder.hasError();
}

} // namespace ombrel::rtf
