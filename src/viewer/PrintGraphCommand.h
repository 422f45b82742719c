#pragma once
// The print command both graph windows share: the print dialog, then one
// page holding the graph's print bitmap stretched onto the page's middle
// band. The window only says what to draw, once the user has confirmed.
// Failures of the printer or the platform leave here as std::runtime_error
// for the application's standard error box; the command shows no message
// of its own.

#include "GraphPrint.h"

#include <QImage>
#include <functional>

class QPrinter;
class QWidget;

namespace ombrel {

// What a window hands to the command after the dialog was confirmed: it
// builds its title and footer (and, for a viewer, takes its window) and
// returns the drawing procedure for the bitmap.
using TPreparePrint = std::function<TPrintDraw()>;

// Shows the print dialog for printer; on OK prints one page. Returns false
// when the user cancelled.
bool PrintGraph(QWidget* parent, QPrinter& printer, const TPreparePrint& prepare);

// The page itself: measures the printable page, renders the bitmap, sets
// the document title, begins the document, stretch-draws the bitmap onto
// PageR and ends the document, also when drawing fails. Returns the bitmap
// that was sent. A PDF file that cannot be written whole raises "The
// printer could not finish the document." with the system's reason, and
// no part of it is left under the file's name.
QImage PrintGraphPage(QPrinter& printer, const TPrintDraw& draw);

} // namespace ombrel
