// The saved-capture viewer: opening a file in its own window, the reader's
// messages, the span and step buttons over the viewer's own window, drawing
// and printing.

#include "GraphView_U.h"
#include "AccessibleRole.h"
#include "DesignFont.h"
#include "ScreenFit.h"

#include "CaptureFileReader.h"
#include "Dialogs.h"
#include "GraphDraw.h"
#include "PrintGraphCommand.h"
#include "TGraphBox.h"
#include "ViewerOverlay.h"
#include "ViewerPlot.h"
#include "ViewerStatistics.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QPrinter>
#include <QPushButton>
#include <QRectF>

#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

// Lengths at 96 dpi, which ScaledLength converts. CLIENT_WIDTH is also the width from which LayOut
// measures the right-hand buttons' distance to the edge.
constexpr int CLIENT_WIDTH = 900;
constexpr int CLIENT_HEIGHT = 520;
constexpr int MIN_WIDTH = 620;
constexpr int MIN_HEIGHT = 320;
constexpr int BUTTON_BAR_HEIGHT = 44;
constexpr int FONT_PIXELS = 11; // Tahoma 8 pt at 96 dpi
constexpr float GRAPH_TITLE_SIZE = 13.0f;
const char16_t* const EMPTY_TEXT = u"No readings in this file";

// The file's own path, links and "." or ".." resolved, in the system's
// bytes; empty when it does not exist.
QByteArray CanonicalNativePath(const QByteArray& nativeName)
{
    std::error_code error;
    // With an error code passed in, a missing file is reported through it and not thrown.
    const std::filesystem::path canonical =
        std::filesystem::canonical(std::filesystem::path(nativeName.toStdString()), error);
    return error ? QByteArray() : QByteArray::fromStdString(canonical.native());
}

} // namespace

Tfrm_GraphView::Tfrm_GraphView() : QWidget(nullptr, Qt::Window)
{
    // No parent: each viewer is a top-level window of its own, with its own
    // taskbar entry, never minimised or hidden with the main window.
    setAttribute(Qt::WA_DeleteOnClose);
    // Announced as the window it is, not as a plain area of some window.
    ombrel::SetAccessibleRole(this, QAccessible::Window);
    // This order is needed: connecting takes the control pointers that BuildControls fills in.
    BuildControls();
    ConnectHandlers();
    // Viewers belong to the application: they go when its loop ends.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QObject::deleteLater);
}

// Defaulted here and not in the class, because a unique_ptr needs the full type to delete what it
// holds, and this file includes the overlay's and the printer's.
Tfrm_GraphView::~Tfrm_GraphView() = default;

// Rounds to the nearest pixel: at 120 dpi m_scale is 1.25, so 8 becomes 10 and 210 becomes 263.
int Tfrm_GraphView::ScaledLength(int length) const
{
    return static_cast<int>(std::lround(length * m_scale));
}

void Tfrm_GraphView::BuildControls()
{
    // Set first, since ScaledLength uses it for the font and for the controls below.
    m_scale = logicalDpiX() / 96.0;

    setFont(DesignFont({u"Tahoma", u"DejaVu Sans Condensed", u"Liberation Sans"},
                       ScaledLength(FONT_PIXELS)));

    Graph_pbx = new TGraphBox(this);
    Graph_pbx->setAccessibleName(QStringLiteral("Graph"));
    m_plot = new ViewerPlot(*this, *Graph_pbx);
    Graph_pbx->setOnDraw([this](QPainter& canvas, const QRectF& dest, float scale) {
        m_plot->Paint(canvas, dest, scale);
    });

    Buttons_pnl = new QWidget(this);
    auto button = [this](int left, int width, const QString& caption, const QString& hint) {
        auto* b = new QPushButton(caption, Buttons_pnl);
        b->setGeometry(ScaledLength(left), ScaledLength(8), ScaledLength(width), ScaledLength(28));
        if (!hint.isEmpty())
            b->setToolTip(hint);
        return b;
    };

    SpanGroup = new QButtonGroup(this);
    SpanGroup->setExclusive(true);
    struct SpanButton
    {
        // A reference to the member pointer, so the loop below stores the new button in the viewer
        // itself.
        QPushButton*& control;
        const char16_t* caption;
        // Minutes, with 0 for the whole file. It becomes the button's id in the group, which
        // SpanBtnClick hands to SetSpan and OpenFileNamed uses to find a button.
        int tag;
        int left;
        const char16_t* hint;
    };
    const SpanButton spans[] = {
        {SpanAll_btn, u"Whole", 0, 8, u"Shows the whole file."},
        {Span10_btn, u"10 min", 10, 66, u"Shows 10 minutes."},
        {Span30_btn, u"30 min", 30, 124, u"Shows 30 minutes."},
        {Span60_btn, u"1 hr", 60, 182, u"Shows 1 hour."},
        {Span240_btn, u"4 hr", 240, 240, u"Shows 4 hours."},
    };
    for (const SpanButton& s : spans) {
        s.control = button(s.left, 56, QString::fromUtf16(s.caption), QString::fromUtf16(s.hint));
        s.control->setCheckable(true);
        SpanGroup->addButton(s.control, s.tag);
    }
    SpanAll_btn->setChecked(true);
    Back_btn = button(306, 34, QStringLiteral("<"),
                      QStringLiteral("Steps back (older) by half the span."));
    Back_btn->setAccessibleName(QStringLiteral("Step back"));
    Fwd_btn = button(342, 34, QStringLiteral(">"),
                     QStringLiteral("Steps forward (newer) by half the span."));
    Fwd_btn->setAccessibleName(QStringLiteral("Step forward"));
    Newest_btn =
        button(378, 34, QStringLiteral(">|"), QStringLiteral("Jumps to the end of the file."));
    Newest_btn->setAccessibleName(QStringLiteral("Newest"));
    Print_btn =
        button(704, 90, QStringLiteral("&Print..."), QStringLiteral("Prints the graph as shown."));
    Close_btn = button(802, 90, QStringLiteral("Close"), QString());
    // These buttons fill the gap between ">|", which ends at 412, and Print, which starts at 704.
    // They have to exist before LayOut, which hides those that no longer fit.
    BuildAnalysis();

    resize(ScaledLength(CLIENT_WIDTH), ScaledLength(CLIENT_HEIGHT));
    // Centred on its screen when first shown, at the designed size where
    // that fits the work area, else smaller.
    m_placer = new ombrel::WindowPlacer(this);
    m_placer->setLayoutMinimum(QSize(ScaledLength(MIN_WIDTH), ScaledLength(MIN_HEIGHT)));
    LayOut();
}

// The span group answers clicks and not setChecked, so OpenFileNamed can press a button and set
// the span itself. Statistics listens to toggled instead, so that SetLevel opens the panel by
// checking the button.
void Tfrm_GraphView::ConnectHandlers()
{
    connect(SpanGroup, &QButtonGroup::buttonClicked, this, &Tfrm_GraphView::SpanBtnClick);
    connect(Back_btn, &QPushButton::clicked, this, &Tfrm_GraphView::Back_btnClick);
    connect(Fwd_btn, &QPushButton::clicked, this, &Tfrm_GraphView::Fwd_btnClick);
    connect(Newest_btn, &QPushButton::clicked, this, &Tfrm_GraphView::Newest_btnClick);
    connect(Print_btn, &QPushButton::clicked, this, &Tfrm_GraphView::Print_btnClick);
    connect(Close_btn, &QPushButton::clicked, this, &Tfrm_GraphView::Close_btnClick);
    connect(ZoomOut_btn, &QPushButton::clicked, this, &Tfrm_GraphView::ZoomOut_btnClick);
    connect(Statistics_btn, &QPushButton::toggled, this, &Tfrm_GraphView::Statistics_btnClick);
}

// Works out the places from the window's size alone, so it can be run again after a resize, when
// the panel opens or closes, and when an overlay comes or goes.
void Tfrm_GraphView::LayOut()
{
    const int bar = ScaledLength(BUTTON_BAR_HEIGHT);
    Buttons_pnl->setGeometry(0, height() - bar, width(), bar);
    const int margin = ScaledLength(8);
    Graph_pbx->setGeometry(margin, margin, width() - 2 * margin,
                           height() - bar - margin - ScaledLength(3));
    // Print and Close keep their designed distance from the right edge.
    for (QPushButton* right : {Print_btn, Close_btn}) {
        const int designedLeft = right == Print_btn ? 704 : 802;
        // At 96 dpi and 1000 wide, Print goes to 1000 - (900 - 704) = 804 and Close to 902, which
        // again leaves 8 at the right.
        right->move(width() - ScaledLength(CLIENT_WIDTH - designedLeft), right->y());
    }
    // Last, because it takes the panel's width from the graph box and compares the tool buttons
    // with Print's new place.
    LayOutAnalysis();
}

void Tfrm_GraphView::resizeEvent(QResizeEvent* event)
{
    QWidget::resizeEvent(event);
    LayOut();
}

void Tfrm_GraphView::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    if (m_placed)
        return;
    // Placed on the first showing only; a window shown again later stays where the user left it.
    m_placed = true;
    m_placer->place();
}

// Esc with a modifier, like other keys, goes on to QWidget.
void Tfrm_GraphView::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        // While zoomed, Esc goes back a step first.
        if (FZoom.Active()) {
            ZoomOut_btnClick();
            return;
        }
        Close_btnClick();
        return;
    }
    QWidget::keyPressEvent(event);
}

void Tfrm_GraphView::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    // A closed viewer is deleted later, from the event loop, and until then Qt still lists it
    // among the top-level windows. The flag lets OpenViewers pass over it, so that OpenFileNamed
    // does not bring back a window about to go.
    if (event->isAccepted())
        m_closed = true;
}

// Qt's own list of windows serves as the register, so there is no second list to keep in step as
// viewers come and go.
std::vector<Tfrm_GraphView*> Tfrm_GraphView::OpenViewers()
{
    std::vector<Tfrm_GraphView*> viewers;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        auto* viewer = qobject_cast<Tfrm_GraphView*>(window);
        if (viewer && !viewer->m_closed)
            viewers.push_back(viewer);
    }
    return viewers;
}

Tfrm_GraphView* Tfrm_GraphView::OpenFile(const QString& AFileName, int ASpanMin)
{
    return OpenFileNamed(AFileName, QFile::encodeName(AFileName), ASpanMin);
}

Tfrm_GraphView* Tfrm_GraphView::OpenNativeFile(const QByteArray& ANativeName, int ASpanMin)
{
    // Kept as bytes to the end: a name that is not valid text would come
    // back from a QString as some other name. A relative name counts from
    // the working folder, as the shell that gave it meant.
    std::error_code error;
    std::filesystem::path path(ANativeName.toStdString());
    const std::filesystem::path absolute = std::filesystem::absolute(path, error);
    // Tidies "." and ".." by text alone and follows no links, so the title keeps the name that was
    // given. If the working folder cannot be had, the name is used as it came.
    if (!error)
        path = absolute.lexically_normal();
    const QByteArray name = QByteArray::fromStdString(path.native());
    // The decoded text is for titles and messages; the file is read by its bytes.
    return OpenFileNamed(QFile::decodeName(name), name, ASpanMin);
}

// Brings forward the viewer that already shows this file, or loads the file into a new one.
// Returns null when loading failed, after the user has been told. The window deletes itself on
// closing, so the caller must not.
Tfrm_GraphView* Tfrm_GraphView::OpenFileNamed(const QString& AFileName,
                                              const QByteArray& ANativeName, int ASpanMin)
{
    // Names that differ only in letter case are different files here; the
    // canonical path finds the same file through "./", ".." or a link.
    const QByteArray canonical = CanonicalNativePath(ANativeName);
    // A file that cannot be resolved matches no viewer. It goes on to the load, which reports the
    // trouble.
    if (!canonical.isEmpty()) {
        for (Tfrm_GraphView* open : OpenViewers()) {
            // The viewer found keeps its own span and zoom; ASpanMin is not applied and the file
            // is not read again.
            if (open->m_canonicalPath == canonical) {
                if (open->isMinimized())
                    open->showNormal();
                open->show();
                open->raise();
                open->activateWindow();
                return open;
            }
        }
    }

    // Held here until it is shown, so a failed load destroys a window nobody has seen. After
    // release() the delete-on-close attribute takes over.
    std::unique_ptr<Tfrm_GraphView> viewer(new Tfrm_GraphView());
    if (!viewer->LoadNamedCsv(AFileName, ANativeName))
        return nullptr;
    viewer->setWindowTitle(QStringLiteral("Ombrel - ") + QFileInfo(AFileName).fileName());
    // Null for a length that has no button: 30 presses "30 min", while 45 leaves "Whole" pressed.
    QAbstractButton* pressed = viewer->SpanGroup->button(ASpanMin);
    (pressed && ASpanMin != 0 ? pressed : viewer->SpanAll_btn)->setChecked(true);
    // Comes after the load, because the span is set against the readings.
    viewer->FSpan.SetSpan(ASpanMin, viewer->FTimes.data(), viewer->FCount);
    viewer->UpdateSpanButtons();
    viewer->show();
    return viewer.release();
}

// The two options are shared by the viewers. Open ones are repainted here; later ones read them
// when they draw.
void Tfrm_GraphView::SetViewOptions(bool ADark, bool AAverageLine)
{
    FDark = ADark;
    FAverageLine = AAverageLine;
    for (Tfrm_GraphView* viewer : OpenViewers())
        viewer->Graph_pbx->update();
}

bool Tfrm_GraphView::LoadCsv(const QString& AFileName)
{
    return LoadNamedCsv(AFileName, QFile::encodeName(AFileName));
}

bool Tfrm_GraphView::LoadNamedCsv(const QString& AFileName, const QByteArray& ANativeName)
{
    FFileName = AFileName;
    // Zero first, so that a failed read leaves a viewer that counts no readings.
    FCount = 0;
    ombrel::CaptureReadResult read = ombrel::ReadCaptureFile(ANativeName);
    switch (read.status) {
    case ombrel::CaptureReadStatus::CannotRead:
        ombrel::CurrentDialogs().warning(QStringLiteral("The capture file could not be read:\r\n") +
                                         AFileName + QStringLiteral("\r\n") + read.error);
        return false;
    case ombrel::CaptureReadStatus::NoReadings:
        ombrel::CurrentDialogs().information(
            QStringLiteral("No readings were found in this file:\r\n") + AFileName);
        return false;
    case ombrel::CaptureReadStatus::Ok:
        break;
    }
    FTimes = std::move(read.points.times);
    FValues = std::move(read.points.values);
    FCount = static_cast<int>(FTimes.size());
    // Set after a successful read, so a viewer without readings cannot be matched by
    // OpenFileNamed.
    m_canonicalPath = CanonicalNativePath(ANativeName);
    LoadEventMarks(ANativeName);
    return true;
}

QString Tfrm_GraphView::GraphTitle() const
{
    return QStringLiteral("RFI level in dBm - ") + QFileInfo(FFileName).completeBaseName();
}

// Shared by the screen, the print and the image export, which differ in title, foot, colours and
// scale. The input borrows pointers to the viewer's readings and marks, so these must not change
// while the graph is drawn.
void Tfrm_GraphView::DrawWindow(QPainter& canvas, const QRectF& dest, float scale,
                                const QString& title, float titleSize, const QString& foot,
                                bool dark, int first, int last, ombrel::TGraphFrame* frame) const
{
    ombrel::TGraphInput in;
    in.Dest = dest;
    in.Scale = scale;
    in.Title = title;
    in.TitleSize = titleSize;
    in.Foot = foot;
    in.AverageLine = FAverageLine;
    in.Times = FTimes.data();
    in.Values = FValues.data();
    in.First = first;
    in.Last = last;
    in.EmptyText = QString::fromUtf16(EMPTY_TEXT);
    const TViewerScale& valueScale = Scale();
    // A fixed scale wins over the overlay. With an automatic one, FitAxisToOverlay may replace
    // these three values, so it has to come after them and after the range and times are set.
    in.FixedValueAxis = valueScale.Fixed;
    in.ValueLow = valueScale.Low;
    in.ValueHigh = valueScale.High;
    in.Fill = valueScale.Fill;
    if (FOverlay && !valueScale.Fixed)
        FitAxisToOverlay(in);
    in.ShapesOnly = m_shapesOnly;
    in.Marks = &m_graphMarks;
    ombrel::DrawRfiGraph(canvas, in, dark, frame);
}

void Tfrm_GraphView::Graph_pbxDraw(QPainter& ACanvas, const QRectF& ADest, float AScale)
{
    DrawPicture(ACanvas, ADest, AScale, nullptr);
}

void Tfrm_GraphView::DrawPicture(QPainter& ACanvas, const QRectF& ADest, float AScale,
                                 ombrel::TGraphFrame* AFrame)
{
    if (FProfile) {
        DrawProfile(ACanvas, ADest, AScale, GraphTitle(), GRAPH_TITLE_SIZE, QString(), FDark,
                    AFrame);
        return;
    }
    int first = 0;
    int last = -1;
    VisibleWindow(first, last);
    // Kept locally because DrawExtras needs the frame even when the caller asks for none.
    ombrel::TGraphFrame drawn;
    DrawWindow(ACanvas, ADest, AScale, GraphTitle(), GRAPH_TITLE_SIZE, QString(), FDark, first,
               last, &drawn);
    DrawExtras(ACanvas, ADest, AScale, FDark, drawn);
    if (AFrame)
        *AFrame = drawn;
}

void Tfrm_GraphView::UpdateSpanButtons()
{
    ZoomOut_btn->setEnabled(FZoom.Active());
    if (FZoom.Active()) {
        // The step buttons move the zoomed range; ">|" leaves it.
        Back_btn->setEnabled(FZoom.CanStep(-1, FTimes.data(), FCount));
        Fwd_btn->setEnabled(FZoom.CanStep(1, FTimes.data(), FCount));
        Newest_btn->setEnabled(true);
        return;
    }
    Back_btn->setEnabled(FSpan.CanBack(FTimes.data(), FCount));
    // One test serves both buttons, as each moves towards the end of the file.
    const bool forward = FSpan.CanForward();
    Fwd_btn->setEnabled(forward);
    Newest_btn->setEnabled(forward);
}

// The common last step after the range or the picture changes. update() merely asks for a repaint,
// so several changes in a row can share one.
void Tfrm_GraphView::GraphChanged()
{
    UpdateSpanButtons();
    Graph_pbx->update();
    UpdateStatistics();
}

// Clicking the span that is already pressed comes here too, and so also ends a zoom.
void Tfrm_GraphView::SpanBtnClick(QAbstractButton* Sender)
{
    if (FZoom.Active()) {
        // A span chosen while zoomed ends at the zoomed range's last point.
        int first = 0, last = -1;
        FZoom.Window(FTimes.data(), FCount, first, last);
        // Read before Clear() drops the zoom. A zoom that holds no readings gives its own end time
        // instead.
        const ombrel::Timestamp end = last >= 0 ? FTimes[last] : FZoom.Current().To;
        FZoom.Clear();
        // Zero stands for the end of the file. If the file ends at 14:00 and the zoom's last
        // reading is at 11:30, ViewEnd becomes 11:30; if the zoom reaches the last reading, it
        // becomes 0.
        FSpan.ViewEnd = FCount > 0 && end < FTimes[FCount - 1] ? end : 0;
    }
    FSpan.SetSpan(SpanGroup->id(Sender), FTimes.data(), FCount);
    GraphChanged();
}

void Tfrm_GraphView::Back_btnClick()
{
    if (FZoom.Active())
        FZoom.Step(-1, FTimes.data(), FCount);
    else
        FSpan.StepBack(FTimes.data(), FCount);
    GraphChanged();
}

void Tfrm_GraphView::Fwd_btnClick()
{
    if (FZoom.Active())
        FZoom.Step(1, FTimes.data(), FCount);
    else
        FSpan.StepForward(FTimes.data(), FCount);
    GraphChanged();
}

void Tfrm_GraphView::Newest_btnClick()
{
    // Both are reset, or the zoom would still cover the span that has moved to the end.
    FZoom.Clear();
    FSpan.ToNewest();
    GraphChanged();
}

void Tfrm_GraphView::Close_btnClick()
{
    close();
}

// Returns a function that draws later. Title, footer, range and level are fixed now, but the
// readings, overlay and scale are read through this viewer, which must still exist then. The
// colours are the light ones, whatever the screen uses.
ombrel::TPrintDraw Tfrm_GraphView::PreparePrint() const
{
    const QString title = ombrel::ViewerPrintTitle(FFileName);
    const QString foot = ombrel::ViewerPrintFooter(FFileName);
    int first = 0;
    int last = -1;
    VisibleWindow(first, last);
    // The level line is part of what is shown, so it prints too.
    const std::optional<double> level = Level();
    // The range is not captured here, since DrawProfile asks VisibleWindow itself when it draws.
    if (FProfile)
        return [this, title, foot, level](QPainter& canvas, const QRectF& dest, float scale) {
            ombrel::TGraphFrame frame;
            DrawProfile(canvas, dest, scale, title, ombrel::PRINT_TITLE_SIZE, foot, false, &frame);
            ViewerPlot::DrawLevel(canvas, frame, level, scale);
        };
    // Both cases need the frame, to draw over the graph. DrawExtras does nothing without an
    // overlay, so a level alone can share this branch.
    if (level || FOverlay)
        return [this, title, foot, first, last, level](QPainter& canvas, const QRectF& dest,
                                                       float scale) {
            ombrel::TGraphFrame frame;
            DrawWindow(canvas, dest, scale, title, ombrel::PRINT_TITLE_SIZE, foot, false, first,
                       last, &frame);
            DrawExtras(canvas, dest, scale, false, frame);
            ViewerPlot::DrawLevel(canvas, frame, level, scale);
        };
    return [this, title, foot, first, last](QPainter& canvas, const QRectF& dest, float scale) {
        DrawWindow(canvas, dest, scale, title, ombrel::PRINT_TITLE_SIZE, foot, false, first, last);
    };
}

void Tfrm_GraphView::Print_btnClick()
{
    // Passed as a function, so the range and level are taken when PrintGraph calls it, not at the
    // click.
    ombrel::PrintGraph(this, PrintDialogPrinter(), [this] { return PreparePrint(); });
}

// An image export makes the printer too, as it takes the page size from it. Later prints and
// exports use the same one.
QPrinter& Tfrm_GraphView::PrintDialogPrinter()
{
    // Made on the first print, not with the window: asking the print system
    // for its default printer can take a while, and most viewers never print.
    if (!Print_dlg)
        Print_dlg = std::make_unique<QPrinter>(QPrinter::HighResolution);
    return *Print_dlg;
}
