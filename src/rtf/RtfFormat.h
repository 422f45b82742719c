#pragma once
// The character and paragraph properties of one RTF group, and their Qt
// text formats. Every value that reaches Qt is clamped, so a document cannot
// ask for a font size or an indent that would cost the layout without
// bound.

#include <QColor>
#include <QFont>
#include <QList>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <map>
#include <vector>

namespace ombrel::rtf {

struct CharProps
{
    bool bold = false;
    bool italic = false;
    bool underline = false;
    bool strike = false;
    bool hidden = false;
    int halfPoints = 0; // 0: the view's own size
    int font = -1;      // -1: the document's default font
    int foreground = 0; // colour table index, 0: automatic
    int background = 0;
    int vertical = 0; // 1 superscript, -1 subscript
    bool operator==(const CharProps&) const = default;
};

struct ParaProps
{
    Qt::Alignment alignment = Qt::AlignLeft;
    int leftTwips = 0;
    int rightTwips = 0;
    int firstTwips = 0;
    int beforeTwips = 0;
    int afterTwips = 0;
    QList<int> tabTwips;
};

struct FontEntry
{
    QString name;
    int codePage = 0; // 0: the document's code page
    QFont::StyleHint hint = QFont::AnyStyle;
};

// Bounds of what a document may set.
inline constexpr int MAX_HALF_POINTS = 400;
inline constexpr int MAX_INDENT_TWIPS = 20000;
inline constexpr int MAX_TAB_STOPS = 64;
inline constexpr int MAX_TABLE_ENTRIES = 4096;

int ClampHalfPoints(int value);
int ClampTwips(int value, int low);

struct DocumentTables
{
    std::map<int, FontEntry> fonts;
    std::vector<QColor> colors; // index 0 is automatic
    int defaultFont = -1;
};

QTextCharFormat ToCharFormat(const CharProps& props, const DocumentTables& tables);
QTextBlockFormat ToBlockFormat(const ParaProps& props);

} // namespace ombrel::rtf
