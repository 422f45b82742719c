// The main window's controls and menu at their designed places. Places are
// in pixels at 96 dpi and scaled with the screen; a few controls follow the
// window's edges as it is resized.

#include "DesignFont.h"
#include "DesignedPlaces.h"
#include "Tarnwick_U.h"

#include "TGraphBox.h"
#include "WholeNumberSpinBox.h"

#include <QAction>
#include <QButtonGroup>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QScrollArea>

#include <algorithm>
#include <utility>

namespace {

// Builds the whole fixed part of the main window from numbers in 96 dpi pixels: BuildControls puts
// each group of controls in its panel through DesignedPlaces, which scales the places, and then
// calls BuildMenu. Some places are corrected afterwards from measured text, so the font has to be
// set before the first label is made. Nothing is connected to a handler here except the graph's
// drawing callback; ConnectHandlers and FormCreate run next in the constructor and use the
// pointers stored here. Texts and check states set here are starting values that settings or
// FormCreate may replace.
constexpr int CLIENT_WIDTH = 1113;
constexpr int CLIENT_HEIGHT = 662;
// 8 pt is 8 * 96 / 72 = 10.67 pixels, rounded to 11. The size goes through the same scaling as the
// places, so text and boxes grow together.
constexpr int FONT_PIXELS = 11; // Tahoma 8 pt at 96 dpi

// Takes its own copy of the font, so the window's font, which the other controls inherit, stays
// regular.
QFont BoldOf(QFont font)
{
    font.setBold(true);
    return font;
}

} // namespace

// Must run first in the constructor: ConnectHandlers and FormCreate use these controls without
// testing for null. The order inside matters too, because later steps measure labels, reuse a
// tooltip and take the menu bar's height.
void Tfrm_framework::BuildControls()
{
    m_client = new QWidget;
    // The factor is the screen's logical dpi over 96: at 144 dpi it is 1.5, so a designed length
    // of 80 becomes 120. Lengths compared with real widget geometry below must go through p.length
    // for the same reason.
    m_places = new ombrel::DesignedPlaces(m_client, logicalDpiX() / 96.0,
                                          QSize(CLIENT_WIDTH, CLIENT_HEIGHT));
    ombrel::DesignedPlaces& p = *m_places;
    using ombrel::LampRole;
    using ombrel::StationLamp;
    // Tahoma where it exists; elsewhere a face of similar width.
    setFont(DesignFont({u"Tahoma", u"DejaVu Sans Condensed", u"Liberation Sans"},
                       p.length(FONT_PIXELS)));

    // The controls keep their designed places; on a screen smaller than
    // the layout the window shrinks and the client area scrolls, so that
    // every control can still be reached.
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    // The client area grows with the window but is not squeezed below its minimum size; that
    // minimum is what makes scrolling possible on a small screen.
    m_scroll->setWidgetResizable(true);
    // Both bars start off. The callback FormCreate gives the window placer turns them on as needed
    // when the layout does not fit.
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // A first minimum equal to the full design. FormCreate lowers its height so that the graph can
    // shrink to MIN_GRAPH_HEIGHT.
    m_client->setMinimumSize(p.client());
    // The scroll area takes ownership of the client area, and the window takes ownership of the
    // scroll area in the next step, so neither is deleted by hand.
    m_scroll->setWidget(m_client);
    setCentralWidget(m_scroll);

    // S-meter display.
    Panel1 = p.panel(7, 8, 608, 81);
    lSMeter = p.label(Panel1, 9, 26, QStringLiteral("S-Meter:"));
    SMeterBar = new QProgressBar(Panel1);
    SMeterBar->setGeometry(p.rect(57, 24, 416, 17));
    SMeterBar->setRange(0, 42);
    SMeterBar->setValue(0);
    SMeterBar->setTextVisible(false);
    Label7 =
        p.label(Panel1, 57, 47,
                QStringLiteral("1           3            5          7           9       +10      "
                               "+20       +30       +40       +50         +60"));
    Label8 = p.label(Panel1, 479, 26, QStringLiteral("Signal:"));
    SMeterBarCount = p.label(Panel1, 516, 26, QStringLiteral("-"), 88);

    // Polling and network control.
    Panel2 = p.panel(8, 95, 489, 130);
    Label1 = p.label(Panel2, 177, 9, QStringLiteral("Polling and Network  Control"));
    Label1->setFont(BoldOf(font()));
    // Bold text is wider than the regular text the label was made with, so it is measured again or
    // its end could be cut off.
    Label1->adjustSize();
    Label22 = p.label(Panel2, 362, 9, QStringLiteral("UTC: "));
    Label6 = p.label(Panel2, 389, 9, QStringLiteral("00:00:00"), 60);
    bStartPoller = p.button(Panel2, 8, 35, 75, 25, QStringLiteral("Start Poller"));
    bStopPoller = p.button(Panel2, 89, 35, 75, 25, QStringLiteral("Stop Poller"));
    OnLineLED = p.place(new StationLamp(LampRole::Network, Panel2), 170, 38, 17, 16);
    StatusLabel = p.label(Panel2, 193, 38, QStringLiteral("Network Status"));
    PollerLED = p.place(new StationLamp(LampRole::Poller, Panel2), 170, 65, 16, 16);
    Label13 = p.label(Panel2, 193, 66, QStringLiteral("Poller activity"));
    DataLED = p.place(new StationLamp(LampRole::Data, Panel2), 170, 92, 16, 16);
    DataActivity = p.label(Panel2, 193, 93, QStringLiteral("Data"));
    HostLabel = p.label(Panel2, 332, 38, QStringLiteral("Host:"));
    HostAddress = p.edit(Panel2, 360, 35, 121, 21, QStringLiteral("192.168.1.76"));
    Portlabel = p.label(Panel2, 334, 66, QStringLiteral("Port:"));
    PortAddress = p.edit(Panel2, 360, 62, 121, 21, QStringLiteral("9200"));
    // Stays disabled for the life of the window; FormShow counts on that when it picks the first
    // focus. The text still reaches the station, since ConnectHandlers passes it on.
    PortAddress->setEnabled(false);
    Label5 = p.label(Panel2, 256, 93, QStringLiteral("Raw data from radio:"));
    lReturnedData = p.edit(Panel2, 360, 89, 121, 21, QString());
    // The link status texts are often wider than the room left of the
    // lamps, so the status may take two lines and the address and port rows
    // sit one line lower than a single-line status would need.
    Label2 = p.label(Panel2, 8, 66, QStringLiteral("Network status:"));
    LastNetRequestLabel = p.label(Panel2, 87, 66, QStringLiteral("Unknown"), 80);
    LastNetRequestLabel->setWordWrap(true);
    LastNetRequestLabel->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    // Height for two lines of text: 26 pixels from y 66 ends at 92, just above the address row at
    // 93.
    LastNetRequestLabel->resize(p.length(80), p.length(26));
    Label3 = p.label(Panel2, 8, 93, QStringLiteral("IP Address:"));
    LastIP = p.label(Panel2, 87, 93, QStringLiteral("Unknown"), 80);
    Label4 = p.label(Panel2, 8, 109, QStringLiteral("Port:"));
    LastPortlabel = p.label(Panel2, 87, 109, QStringLiteral("Unknown"), 80);
    // Shares the place of the host and port boxes: from y 38 its 45 pixels reach 83, the bottom of
    // the port box (62 + 21). It therefore starts hidden, and showing it together with those boxes
    // would make them overlap.
    RigName = p.label(Panel2, 360, 38, QString(), 121);
    RigName->setWordWrap(true);
    RigName->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    RigName->resize(p.length(121), p.length(45));
    RigName->hide();

    // Fonts other than Tahoma run wider; captions then make room for the
    // control they name instead of running into it.
    const int gap = p.length(4);
    // A caption that would come too close is moved left until it ends one gap before its control;
    // one that fits stays put. At 96 dpi a Host caption 30 wide at x 332 has its right edge at
    // 361, and 361 + 4 is past the box at 360, so it moves to 360 - 4 - 30 = 326.
    for (auto [caption, control] : {std::pair<QLabel*, QWidget*>{HostLabel, HostAddress},
                                    {Portlabel, PortAddress},
                                    {Label5, lReturnedData}}) {
        if (caption->geometry().right() + gap > control->x())
            caption->move(control->x() - gap - caption->width(), caption->y());
    }
    // The three values share one left edge, set by the widest caption but not left of the designed
    // 87. If "Network status:" were 90 wide, its right edge would be 97 and the values would start
    // at 101.
    const int valuesLeft =
        std::max({LastNetRequestLabel->x(), Label2->geometry().right() + gap,
                  Label3->geometry().right() + gap, Label4->geometry().right() + gap});
    // The lamps do not move, so wider captions narrow the values: with the lamp at 170 the limit
    // is 166, leaving 79 pixels from x 87 but 65 from x 101.
    const int valuesRight = OnLineLED->x() - gap;
    for (QLabel* value : {LastNetRequestLabel, LastIP, LastPortlabel})
        value->setGeometry(valuesLeft, value->y(), valuesRight - valuesLeft, value->height());

    // Capture buttons.
    Panel3 = p.panel(503, 95, 112, 130);
    Label9 = p.label(Panel3, 34, 9, QStringLiteral("File Save"));
    bBeginCapture = p.button(Panel3, 16, 28, 75, 25, QStringLiteral("Begin Capture"));
    bEndCapture = p.button(Panel3, 16, 59, 75, 25, QStringLiteral("End Capture"));
    Print_Button = p.button(Panel3, 16, 90, 75, 25, QStringLiteral("Print Chart"));

    // Collection status.
    Panel4 = p.panel(652, 8, 221, 217);
    Label14 = p.label(Panel4, 59, 7, QStringLiteral("Collection Status"));
    Label14->setFont(BoldOf(font()));
    Label14->adjustSize();
    Label11 = p.label(Panel4, 33, 40, QStringLiteral("Integration period (seconds)"));
    seHowLong = new WholeNumberSpinBox(Panel4);
    seHowLong->setGeometry(p.rect(46, 59, 121, 22));
    // Set before the value, because a spin box clamps its value to the range it has at that
    // moment. The top of 3600 seconds is 3,600,000 ms, which fits the int that the period timer
    // takes.
    seHowLong->setRange(2, 3600);
    seHowLong->setValue(15);
    Label12 = p.label(Panel4, 15, 110, QStringLiteral("Average in dBm:"));
    // The text is a placeholder, as in the other labels that show their own member name;
    // FormCreate clears them before the window is shown.
    lAverage = new QLabel(QStringLiteral("lAverage"), Panel4);
    lAverage->setGeometry(p.rect(112, 110, 95, 13));
    Label17 = p.label(Panel4, 16, 129, QStringLiteral("Running Average:"));
    lRunningAverage = p.label(Panel4, 112, 129, QStringLiteral("lRunningAverage"), 100);
    Label18 = p.label(Panel4, 16, 148, QStringLiteral("Sample Count:"));
    lAverageCount = p.label(Panel4, 112, 148, QStringLiteral("lAverageCount"), 100);
    Label19 = p.label(Panel4, 16, 167, QStringLiteral("Accumulator Total:"));
    lAccumulatorTotal = p.label(Panel4, 112, 167, QStringLiteral("lAccumulatorTotal"), 100);
    Label20 = p.label(Panel4, 16, 186, QStringLiteral("Time to next reset:"));
    lNextReset = p.label(Panel4, 112, 186, QStringLiteral("lNextReset"), 100);

    // File information, kept at the right edge.
    Panel5 = p.panel(904, 8, 201, 218);
    Label21 = p.label(Panel5, 55, 8, QStringLiteral("File Information"));
    Label21->setFont(BoldOf(font()));
    Label21->adjustSize();
    Label15 = p.label(Panel5, 72, 36, QStringLiteral("File name"));
    lFileName = new QLabel(QStringLiteral("lFileName"), Panel5);
    lFileName->setGeometry(p.rect(19, 55, 163, 28));
    lFileName->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label16 = p.label(Panel5, 62, 99, QStringLiteral("Written data"));
    lWrittenData = new QLabel(QStringLiteral("lWrittenData"), Panel5);
    lWrittenData->setGeometry(p.rect(19, 118, 163, 28));
    lWrittenData->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    lWrittenData->setWordWrap(true);
    // A row has no place to break and a long file name breaks only at its
    // blanks and hyphens, so with a font wider than Tahoma both take the
    // panel's full inner width, and the name may take its second line.
    const int rowWidth = lWrittenData->fontMetrics().horizontalAdvance(
        QStringLiteral("2025-01-31,12:34:56,-130,-130.0"));
    // Measured with a sample row, since the label holds only its placeholder yet. When the row is
    // wider than 163 pixels, both labels start at x 8 and get 201 - 16 = 185 pixels.
    if (rowWidth > lWrittenData->width()) {
        const int margin = p.length(8);
        for (QLabel* value : {lFileName, lWrittenData})
            value->setGeometry(margin, value->y(), Panel5->width() - 2 * margin, value->height());
    }
    lFileName->setWordWrap(true);
    Label10 = p.label(Panel5, 46, 162, QStringLiteral("Additional naming data"));
    Additionaldata = p.edit(Panel5, 8, 181, 185, 21, QString());
    Additionaldata->setAlignment(Qt::AlignHCenter);
    Additionaldata->setPlaceholderText(QStringLiteral("Additional naming data"));

    // The live graph; every paint of the box draws the whole picture.
    Graph_pbx = new TGraphBox(m_client);
    Graph_pbx->setGeometry(p.rect(8, 229, 1095, 389));
    // The drawing reads the span buttons object and the View menu items, which do not exist yet.
    // That works because painting waits until the window is shown, after the constructor has made
    // them.
    Graph_pbx->setOnDraw([this](QPainter& canvas, const QRectF& dest, float scale) {
        Graph_pbxDraw(canvas, dest, scale);
    });

    // Span buttons: one exclusive group, "Whole" down at start.
    SpanGroup = new QButtonGroup(this);
    SpanGroup->setExclusive(true);
    struct SpanButton
    {
        // A reference to the window's own pointer, so the loop below fills in the member itself
        // and not a copy.
        QPushButton*& control;
        const char16_t* caption;
        // Span in minutes, with 0 for the whole capture. It becomes the button's id in the group.
        int tag;
        int left;
        const char16_t* hint;
    };
    const SpanButton spans[] = {
        {SpanAll_btn, u"Whole", 0, 8, u"Graph shows the whole capture."},
        {Span10_btn, u"10 min", 10, 66, u"Graph shows 10 minutes."},
        {Span30_btn, u"30 min", 30, 124, u"Graph shows 30 minutes."},
        {Span60_btn, u"1 hr", 60, 182, u"Graph shows 1 hour."},
        {Span240_btn, u"4 hr", 240, 240, u"Graph shows 4 hours."},
    };
    for (const SpanButton& s : spans) {
        s.control = p.button(m_client, s.left, 626, 56, 28, QString::fromUtf16(s.caption));
        // Needed before the setChecked below, which does nothing on a button that is not
        // checkable.
        s.control->setCheckable(true);
        s.control->setToolTip(QString::fromUtf16(s.hint));
        SpanGroup->addButton(s.control, s.tag);
    }
    SpanAll_btn->setChecked(true);
    Back_btn = p.button(m_client, 306, 626, 34, 28, QStringLiteral("<"));
    Back_btn->setToolTip(QStringLiteral("Steps back (older) by half the span."));
    Fwd_btn = p.button(m_client, 342, 626, 34, 28, QStringLiteral(">"));
    Fwd_btn->setToolTip(QStringLiteral("Steps forward (newer) by half the span."));
    Newest_btn = p.button(m_client, 378, 626, 34, 28, QStringLiteral(">|"));
    Newest_btn->setToolTip(QStringLiteral("Back to the newest data."));

    // Beside the graph it marks, after the buttons that move over it.
    MarkEvent_btn = p.button(m_client, 430, 626, 90, 28, QStringLiteral("&Mark Event"));
    MarkEvent_btn->setToolTip(
        QStringLiteral("Notes what happened now (Ctrl+M): a line on the graph and a row in the "
                       "events file beside the capture. Only while a capture runs."));

    Clear_btn = p.button(m_client, 915, 626, 90, 28, QStringLiteral("C&lear"));
    Clear_btn->setToolTip(
        QStringLiteral("Clears the additional naming data and the graph (not during a capture)."));
    Quit_btn = p.button(m_client, 1013, 626, 90, 28, QStringLiteral("&Quit"));
    Quit_btn->setToolTip(QStringLiteral("Closes Ombrel (asks first)."));

    using Anchor = ombrel::DesignedPlaces::Anchor;
    // Controls without an anchor keep their designed place. The graph ends at y 618 and the button
    // row starts at 626; as the graph stretches and the row follows the bottom edge, that 8 pixel
    // gap stays when the window grows taller.
    p.anchor(Panel5, Anchor::Right);
    p.anchor(Graph_pbx, Anchor::Stretch);
    for (QPushButton* b : {Clear_btn, Quit_btn})
        p.anchor(b, Anchor::BottomRight);
    for (QPushButton* b : {SpanAll_btn, Span10_btn, Span30_btn, Span60_btn, Span240_btn, Back_btn,
                           Fwd_btn, Newest_btn, MarkEvent_btn})
        p.anchor(b, Anchor::BottomLeft);

    // Comes after the buttons, because the menu copies the Mark Event tooltip, and before the
    // resize, because an empty menu bar would not report its real height.
    BuildMenu();
    NameForAccessibility();
    // The client area has its designed size; the menu bar comes on top.
    resize(p.client().width(), p.client().height() + menuBar()->sizeHint().height());
}

// Creates the actions without handlers; ConnectHandlers ties them to their methods, some of them
// shared with a button. Needs MarkEvent_btn to exist.
void Tfrm_framework::BuildMenu()
{
    MenuFile = menuBar()->addMenu(QStringLiteral("&File"));
    MenuFileOpen = MenuFile->addAction(QStringLiteral("&Open Capture..."));
    MenuFileOpen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_O));
    MenuFileOpen->setStatusTip(QStringLiteral("Shows a saved capture file in its own window."));
    MenuFileOpen->setToolTip(MenuFileOpen->statusTip());
    MenuFileSep1 = MenuFile->addSeparator();
    // Ends in the same handler as the Quit button, which closes the window, so the exit question
    // is asked either way.
    MenuFileQuit = MenuFile->addAction(QStringLiteral("&Quit"));

    MenuEdit = menuBar()->addMenu(QStringLiteral("&Edit"));
    MenuEditSettings = MenuEdit->addAction(QStringLiteral("&Settings..."));
    MenuEditMarkEvent = MenuEdit->addAction(QStringLiteral("&Mark Event..."));
    // The shortcut belongs to the action, so it is dead while the action is disabled, as
    // FormCreate leaves it at the start.
    MenuEditMarkEvent->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_M));
    MenuEditMarkEvent->setStatusTip(MarkEvent_btn->toolTip());

    MenuView = menuBar()->addMenu(QStringLiteral("&View"));
    MenuViewAverageLine = MenuView->addAction(QStringLiteral("Show &Average Line"));
    MenuViewAverageLine->setCheckable(true);
    // The check marks are the stored state of the View options: DrawGraph reads this one directly
    // at each drawing. Setting it here runs no handler, so FormCreate hands both options to the
    // viewers after loading the settings.
    MenuViewAverageLine->setChecked(true);
    MenuViewDarkGraph = MenuView->addAction(QStringLiteral("&Dark Graph"));
    MenuViewDarkGraph->setCheckable(true);
    MenuViewDarkGraph->setChecked(false);

    MenuHelp = menuBar()->addMenu(QStringLiteral("&Help"));
    MenuHelpDocs = MenuHelp->addAction(QStringLiteral("&S-Meter Help"));
    MenuHelpQuickstart = MenuHelp->addAction(QStringLiteral("&Quickstart"));
    MenuHelpAck = MenuHelp->addAction(QStringLiteral("&Acknowledgments"));
    MenuHelpEula = MenuHelp->addAction(QStringLiteral("&End User License Agreement"));
}
