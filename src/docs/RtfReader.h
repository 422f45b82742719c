#pragma once
// ReadRtf: the program's own RTF reader. It turns RTF bytes into a
// QTextDocument: text, character and paragraph formatting, simple lists and
// HYPERLINK fields as anchors. It reads documents that come from outside,
// so it is bounded everywhere (nesting depth, parameters, table sizes,
// document length) and ends in one forward pass on any input. It needs no
// window; the viewer decides what to do with text that is not RTF.

#include <QByteArray>
#include <QString>

class QTextDocument;

namespace ombrel {

struct RtfLimits
{
    // Groups nested deeper than this are read past, their content dropped.
    int maxDepth = 256;
    // Characters put into the document; the rest of a longer one is dropped.
    qsizetype maxCharacters = 8 * 1024 * 1024;
};

// True when data is RTF (it begins with "{\rtf") and was read into document
// (which is cleared first); false, with document untouched, otherwise.
//
// A HYPERLINK field becomes an anchor whose href is the text a rich-text
// control reports for a click on it: the field instruction, a space and the
// shown text, for example HYPERLINK "https://example.org" Example.
bool ReadRtf(const QByteArray& data, QTextDocument& document, const RtfLimits& limits = {});

// True when data begins as RTF does.
bool LooksLikeRtf(const QByteArray& data);

} // namespace ombrel
