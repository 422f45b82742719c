#pragma once
// Code pages for RTF's 8-bit text: which code page a font's \fcharset
// names, and turning bytes of a code page into text. Windows-1252 is built
// in; other pages come from Qt's converters, and a page they do not know
// reads as Windows-1252. Also the plain-text decoding of whole files.

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <map>
#include <memory>

class QStringDecoder;

namespace ombrel::rtf {

inline constexpr int CP_WINDOWS_1252 = 1252;
// Not a code page: the Symbol font's own encoding.
inline constexpr int CP_SYMBOL = 42;

// The code page of a \fcharset value; 0 when the charset names none (the
// document's code page applies).
int CodePageOfCharset(int charset);

// Windows-1252 bytes to text (the five unassigned bytes map to the same
// code points, as Windows does).
QString DecodeWindows1252(QByteArrayView bytes);

// Decoders for the code pages of one document, made once each.
class CodePageDecoder
{
public:
    CodePageDecoder();
    ~CodePageDecoder();
    QString decode(int codePage, QByteArrayView bytes);

private:
    std::map<int, std::unique_ptr<QStringDecoder>> m_decoders;
};

// A text file's content: decoded by its byte-order mark (UTF-16 LE, UTF-16
// BE, UTF-8), as Windows-1252 without one. False when bytes after a mark do
// not decode.
bool DecodePlainText(const QByteArray& bytes, QString& text);

} // namespace ombrel::rtf
