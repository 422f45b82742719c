// What a screen reader says for the main window's controls whose captions
// say nothing by themselves: the fields beside their labels, the S-meter
// bar and the step buttons drawn as arrows. The lamps name themselves.

#include "Tarnwick_U.h"

#include "TGraphBox.h"

#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

void Tfrm_framework::NameForAccessibility()
{
    HostAddress->setAccessibleName(QStringLiteral("Host"));
    PortAddress->setAccessibleName(QStringLiteral("Port"));
    lReturnedData->setAccessibleName(QStringLiteral("Raw data from radio"));
    seHowLong->setAccessibleName(QStringLiteral("Integration period (seconds)"));
    SMeterBar->setAccessibleName(QStringLiteral("S-Meter"));
    Additionaldata->setAccessibleName(QStringLiteral("Additional naming data"));
    // A line on a picture says nothing to a screen reader: the graph's
    // description lists the event marks (kept up to date as they come).
    Graph_pbx->setAccessibleName(QStringLiteral("Graph"));
    Graph_pbx->setAccessibleDescription(QStringLiteral("No event marks."));

    // The same words as the viewer's buttons of the same use.
    Back_btn->setAccessibleName(QStringLiteral("Step back"));
    Fwd_btn->setAccessibleName(QStringLiteral("Step forward"));
    Newest_btn->setAccessibleName(QStringLiteral("Newest"));
}
