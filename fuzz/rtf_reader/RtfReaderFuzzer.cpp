// The RTF reader over any bytes. It must end on every input without a
// fault, say "RTF" exactly when the bytes begin as RTF does, leave the
// document alone otherwise, and keep the document within its character
// bound.
//
// Input: byte 0 chooses small limits (odd) or the defaults; the rest is the
// document.

#include "FuzzRequire.h"
#include "RtfReader.h"

#include <QByteArray>
#include <QGuiApplication>
#include <QTextDocument>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <memory>

using namespace ombrel;

using ombrel::fuzz::Require;

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    // Text documents measure fonts, which wants a GUI application; the
    // offscreen platform needs no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    static std::unique_ptr<QGuiApplication> app = std::make_unique<QGuiApplication>(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    RtfLimits limits;
    if (data[0] & 1) {
        limits.maxDepth = 4;
        limits.maxCharacters = 16;
        limits.maxParagraphs = 3;
        limits.maxRuns = 4;
    }
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));

    QTextDocument document;
    document.setPlainText(QStringLiteral("before"));
    const RtfResult result = ReadRtfDocument(bytes, document, limits);
    const bool rtf = result != RtfResult::NotRtf;
    Require(rtf == LooksLikeRtf(bytes), "read as RTF exactly when it looks like RTF");
    const QString text = document.toPlainText();
    if (!rtf) {
        Require(text == QLatin1String("before"), "a document that is not RTF leaves it alone");
        return 0;
    }
    // Every character and paragraph end put in counts against the bound;
    // the document adds one paragraph end of its own.
    Require(document.characterCount() <= limits.maxCharacters + 1,
            "the document keeps within its character bound");
    Require(result == RtfResult::TooLong || document.blockCount() <= limits.maxParagraphs,
            "a document read whole keeps within its paragraph bound");
    return 0;
}
