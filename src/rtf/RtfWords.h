#pragma once
// The RTF control words the reader acts on, looked up once per word.

#include <QByteArrayView>

namespace ombrel::rtf {

enum class Word
{
    Unknown,
    // Document.
    Rtf,
    Ansi,
    Mac,
    Pc,
    Pca,
    AnsiCpg,
    Deff,
    Uc,
    U,
    // Destinations read.
    FontTable,
    ColorTable,
    StyleSheet,
    Field,
    FieldInst,
    FieldResult,
    ListText,
    // Destinations skipped whole.
    SkipDestination,
    // Font and colour table entries.
    FontCharset,
    FontCodePage,
    FontRoman,
    FontSwiss,
    FontModern,
    FontScript,
    FontDecor,
    FontTech,
    Red,
    Green,
    Blue,
    // Character formatting.
    Plain,
    Bold,
    Italic,
    Underline,
    UnderlineNone,
    Strike,
    Hidden,
    FontSize,
    Font,
    ColorFore,
    ColorBack,
    Highlight,
    Super,
    Sub,
    NoSuperSub,
    Up,
    Down,
    // Paragraph formatting.
    Pard,
    AlignLeft,
    AlignRight,
    AlignCenter,
    AlignJustify,
    LeftIndent,
    RightIndent,
    FirstIndent,
    SpaceBefore,
    SpaceAfter,
    TabStop,
    Style,
    // Text.
    Par,
    Line,
    Tab,
    Cell,
    EmDash,
    EnDash,
    EmSpace,
    EnSpace,
    Bullet,
    LQuote,
    RQuote,
    LDblQuote,
    RDblQuote,
};

Word LookUpWord(QByteArrayView name);

} // namespace ombrel::rtf
