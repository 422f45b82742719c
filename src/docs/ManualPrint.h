#pragma once
// Prints a text document onto a printer page after page over each page's
// whole printable area, with no margins of its own. The document is laid
// out again for the page width on a copy; the shown one is left alone.

class QPrinter;
class QTextDocument;

namespace ombrel {

// False when the printer could not be started.
bool PrintDocument(const QTextDocument& document, QPrinter& printer);

} // namespace ombrel
