/*
 * Takes the first listed family that is installed; if none is, the application's default font is
 * used, still at the given pixel size.
 */
#include "DesignFont.h"

#include <QFontDatabase>
#include <QString>
#include <QStringList>

QFont DesignFont(std::initializer_list<const char16_t*> families, int pixels)
{
    QFont font;
    const QStringList installed = QFontDatabase::families();
    for (const char16_t* family : families) {
        if (installed.contains(QString::fromUtf16(family))) {
            font.setFamily(QString::fromUtf16(family));
            break;
        }
    }
    font.setPixelSize(pixels);
    return font;
}
