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
    // What a document may hold. Past any of these it is refused rather than
    // cut; within them the viewer lays it out in a second or so. Paragraph
    // ends count as characters.
    qsizetype maxCharacters = 512 * 1024;
    qsizetype maxParagraphs = 100'000;
    // Runs of text in one character format (the layout shapes each alone).
    qsizetype maxRuns = 50'000;
};

enum class RtfResult
{
    NotRtf,  // not RTF; the document is untouched
    Read,    // read whole
    TooLong, // RTF past a bound: the document holds its beginning only
};

// Reads data into document (which is cleared first) when data is RTF: it
// begins with "{\rtf", after a UTF-8 byte-order mark if it has one. The
// document is built in one edit, without undo and without laying anything
// out, so its cost follows the size of the document.
//
// A HYPERLINK field becomes an anchor whose href is the text a rich-text
// control reports for a click on it: the field instruction, a space and the
// shown text, for example HYPERLINK "https://example.org" Example.
RtfResult ReadRtfDocument(const QByteArray& data, QTextDocument& document,
                          const RtfLimits& limits = {});

// ReadRtfDocument for a caller that takes a document cut at the bound: true
// when data is RTF and was read into document.
bool ReadRtf(const QByteArray& data, QTextDocument& document, const RtfLimits& limits = {});

// True when data begins as RTF does, after a UTF-8 byte-order mark if any.
bool LooksLikeRtf(const QByteArray& data);

} // namespace ombrel
