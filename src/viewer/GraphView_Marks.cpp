// The viewer's event marks: read from the events file beside the capture
// when there is one, drawn on every picture of the capture (and so on its
// print) and told to screen readers in the graph's description.

#include "GraphView_U.h"

#include "EventGraphMarks.h"
#include "EventsFile.h"
#include "TGraphBox.h"

void Tfrm_GraphView::LoadEventMarks(const QByteArray& ANativeName)
{
    // A capture without marks has no events file; one that cannot be read
    // costs the marks, never the capture.
    ombrel::EventsReadResult read =
        ombrel::ReadEventsFile(ombrel::EventsFileNativePathFor(ANativeName));
    FMarks = std::move(read.marks);
    m_graphMarks = ombrel::GraphMarksOf(FMarks);
    QString description = ombrel::EventMarksDescription(FMarks, true);
    if (!read.error.isEmpty())
        description += QStringLiteral(" The event marks could not be read: ") + read.error;
    Graph_pbx->setAccessibleDescription(description);
}
