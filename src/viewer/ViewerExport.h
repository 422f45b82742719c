#pragma once
// Writing what a viewer shows to files: the printed picture as a PNG
// bitmap or an SVG drawing, and the rows of the range shown as a capture
// file in the writer's own format, which the viewer reads back. No dialogs
// and no messages: false with the system's reason on failure.

#include "GraphPrint.h"
#include "Timestamp.h"

#include <QString>

namespace ombrel {

// The print bitmap of geometry, drawn by draw, as a PNG file.
bool SaveGraphPng(const QString& path, const TPrintGeometry& geometry, const TPrintDraw& draw,
                  QString& error);
// The same picture as an SVG drawing of the bitmap's size.
bool SaveGraphSvg(const QString& path, const TPrintGeometry& geometry, const TPrintDraw& draw,
                  QString& error);
// The byte-order mark, the header and one row per point first..last, as
// the capture writer words them. The viewer keeps no raw readings, so that
// field is left empty. The file is replaced whole or not at all.
bool SaveCaptureRows(const QString& path, const Timestamp* times, const double* values, int first,
                     int last, QString& error);

} // namespace ombrel
