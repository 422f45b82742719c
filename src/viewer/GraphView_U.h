#pragma once
// Tfrm_GraphView: a window that charts one saved capture file with the
// graph renderer and its own visible window (span and step buttons), and
// prints that graph. It reads the file once, when it opens, and never
// writes it; it knows nothing of the main window or of a running capture.
// The dark and average-line options are shared by every viewer and set by
// the main window through SetViewOptions.

#include "EventMark.h"
#include "GraphMarks.h"
#include "GraphPrint.h"
#include "GraphSpan.h"
#include "GraphStatistics.h"
#include "GraphZoom.h"
#include "ViewerScale.h"
#include "Timestamp.h"

#include <QByteArray>
#include <QString>
#include <QWidget>

#include <memory>
#include <optional>
#include <vector>

class QAbstractButton;
class QButtonGroup;
class QPainter;
class QPrinter;
class QAction;
class QPushButton;
class QRectF;
class TGraphBox;
class ViewerPlot;
class ViewerStatisticsPanel;
struct TViewerOverlay;

namespace ombrel {
struct TGraphFrame;
struct TGraphInput;
class WindowPlacer;
}

class Tfrm_GraphView : public QWidget
{
    Q_OBJECT

public:
    // Shows AFileName in a viewer, reusing the one already open for the same
    // file (the same file reached by any path). Returns the viewer shown, or
    // null when the file could not be loaded (the reader told the user why).
    static Tfrm_GraphView* OpenFile(const QString& AFileName, int ASpanMin);
    // The same for a file named by the system's own bytes (a name from the
    // command line), which need not be valid text; the window shows the name
    // decoded as well as it can be.
    static Tfrm_GraphView* OpenNativeFile(const QByteArray& ANativeName, int ASpanMin);
    // Sets the class-wide options and redraws every open viewer.
    static void SetViewOptions(bool ADark, bool AAverageLine);
    static bool Dark() { return FDark; }
    static bool AverageLine() { return FAverageLine; }
    // The viewers open now, in no particular order.
    static std::vector<Tfrm_GraphView*> OpenViewers();

    ~Tfrm_GraphView() override;

    // The reader: fills the series from the file; false after telling the
    // user why it could not.
    bool LoadCsv(const QString& AFileName);
    QString GraphTitle() const;
    void Graph_pbxDraw(QPainter& ACanvas, const QRectF& ADest, float AScale);
    void UpdateSpanButtons();
    void SpanBtnClick(QAbstractButton* Sender);
    void Back_btnClick();
    void Fwd_btnClick();
    void Newest_btnClick();
    void Close_btnClick();
    void Print_btnClick();
    // What Print_btnClick prints once the dialog is confirmed: the title,
    // the footer and the window as shown now, drawn in light colours.
    ombrel::TPrintDraw PreparePrint() const;

    const QString& FileName() const { return FFileName; }
    const ombrel::TGraphSpan& Span() const { return FSpan; }
    int Count() const { return FCount; }
    const ombrel::Timestamp* Times() const { return FTimes.data(); }
    const double* Values() const { return FValues.data(); }
    // The marks of the events file beside the capture, in time order.
    const ombrel::EventMarks& Marks() const { return FMarks; }
    // The printer settings this viewer keeps between its prints.
    QPrinter& PrintDialogPrinter();

    // --- Reading the capture: pointer, zoom, statistics, level. ---
    // The points shown: the zoomed range while zoomed, else FSpan's window.
    void VisibleWindow(int& first, int& last) const;
    // The picture of the points shown (Graph_pbxDraw's), and where its
    // plot went.
    void DrawPicture(QPainter& ACanvas, const QRectF& ADest, float AScale,
                     ombrel::TGraphFrame* AFrame);
    // Zooms into from..to; false (and nothing changes) for a range with
    // fewer than two points.
    bool ZoomTo(ombrel::Timestamp from, ombrel::Timestamp to);
    // The wheel: factor < 1 zooms in about at, factor > 1 goes back a step.
    void ZoomAbout(ombrel::Timestamp at, double factor);
    void ZoomOut_btnClick();
    void Statistics_btnClick(bool on);
    const ombrel::TGraphZoom& Zoom() const { return FZoom; }
    std::optional<double> Level() const;
    void SetLevel(double dbm);
    // The statistics of the points shown, with the level when one is set.
    ombrel::TRangeStatistics VisibleStatistics() const;
    ViewerPlot& Plot() const { return *m_plot; }
    // "Export Image...": the picture as printed, to a PNG or SVG file.
    void ExportImage_click();
    // "Export Visible Rows...": the rows shown, to a capture file.
    void ExportRows_click();
    // The work of both, without the dialog; false after telling the user.
    bool ExportImageTo(const QString& path);
    bool ExportRowsTo(const QString& path);
    // "Overlay Capture...": a second capture over the graph.
    void OverlayCapture_click();
    bool LoadOverlay(const QString& path);
    void SetOverlayAlignByStart(bool byStart);
    void RemoveOverlay();
    const TViewerOverlay* Overlay() const { return FOverlay.get(); }
    int OverlayGeneration() const { return m_overlayGeneration; }
    // The overlay's statistics over the time range shown, when there is one.
    std::optional<ombrel::TRangeStatistics> OverlayStatistics() const;
    // The daily profile in place of the curve.
    void Profile_btnClick(bool on);
    bool ProfileShown() const { return FProfile; }
    // Changes whenever an option of the picture (scale, fill) changes.
    static int PictureOptionsGeneration() { return FPictureOptions; }
    // The value scale and fill of every viewer (stored per user).
    static const TViewerScale& Scale();
    static void SetScale(const TViewerScale& scale);

    // --- Controls, owned through their Qt parents. ---
    TGraphBox* Graph_pbx = nullptr;
    QWidget* Buttons_pnl = nullptr;
    QPushButton* SpanAll_btn = nullptr;
    QPushButton* Span10_btn = nullptr;
    QPushButton* Span30_btn = nullptr;
    QPushButton* Span60_btn = nullptr;
    QPushButton* Span240_btn = nullptr;
    QPushButton* Back_btn = nullptr;
    QPushButton* Fwd_btn = nullptr;
    QPushButton* Newest_btn = nullptr;
    QPushButton* Print_btn = nullptr;
    QPushButton* Close_btn = nullptr;
    QPushButton* ZoomOut_btn = nullptr;
    QPushButton* Statistics_btn = nullptr;
    QPushButton* Export_btn = nullptr;
    // Tools > Align Overlay by Start: the viewer's choice, kept across
    // overlays loaded, removed and loaded again.
    QAction* AlignOverlay_act = nullptr;
    QPushButton* Profile_btn = nullptr;
    ViewerStatisticsPanel* Statistics_pnl = nullptr;
    ViewerScaleControls* Scale_ctl = nullptr;
    // The five span buttons; each button's id is its span in minutes.
    QButtonGroup* SpanGroup = nullptr;

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    // Esc closes the window, as the Close button does.
    void keyPressEvent(QKeyEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    Tfrm_GraphView();
    // AFileName is the name shown, ANativeName the same name as the system
    // has it.
    static Tfrm_GraphView* OpenFileNamed(const QString& AFileName, const QByteArray& ANativeName,
                                         int ASpanMin);
    bool LoadNamedCsv(const QString& AFileName, const QByteArray& ANativeName);
    void LoadEventMarks(const QByteArray& ANativeName);
    void BuildControls();
    void ConnectHandlers();
    void LayOut();
    int ScaledLength(int length) const;
    // The step buttons, then a repaint.
    void GraphChanged();
    // Draws the visible window, with the given texts and colours.
    void DrawWindow(QPainter& canvas, const QRectF& dest, float scale, const QString& title,
                    float titleSize, const QString& foot, bool dark, int first, int last,
                    ombrel::TGraphFrame* frame = nullptr) const;
    void BuildAnalysis();
    void DrawProfile(QPainter& canvas, const QRectF& dest, float scale, const QString& title,
                     float titleSize, const QString& foot, bool dark,
                     ombrel::TGraphFrame* frame) const;
    void LayOutAnalysis();
    void UpdateStatistics();

    static inline bool FDark = false;
    static inline bool FAverageLine = false;

    QString FFileName;
    // The file as the file system names it, to find the viewer of the same
    // file whatever path reaches it.
    QByteArray m_canonicalPath;
    std::vector<ombrel::Timestamp> FTimes;
    std::vector<double> FValues;
    int FCount = 0;
    ombrel::EventMarks FMarks;
    ombrel::TGraphMarks m_graphMarks;
    ombrel::TGraphSpan FSpan;
    ombrel::TGraphZoom FZoom;
    ViewerPlot* m_plot = nullptr;
    // Drawing for a vector file: the data as shapes, not an image.
    bool m_shapesOnly = false;
    bool FProfile = false;
    std::unique_ptr<TViewerOverlay> FOverlay;
    int m_overlayGeneration = 0;
    // What the overlay adds to a picture: its line and a legend of both files.
    // A value axis that holds the overlay's points of the time range too.
    void FitAxisToOverlay(ombrel::TGraphInput& in) const;
    void DrawExtras(QPainter& canvas, const QRectF& dest, float scale, bool dark,
                    const ombrel::TGraphFrame& frame) const;
    static inline int FPictureOptions = 0;
    static inline std::optional<TViewerScale> FScale;
    // The capture's usual row spacing, found once when first needed.
    mutable std::optional<double> m_usualPeriod;
    std::unique_ptr<QPrinter> Print_dlg;
    double m_scale = 1.0;
    bool m_placed = false;
    ombrel::WindowPlacer* m_placer = nullptr;
    // Closed and waiting to be destroyed: no longer one of the open viewers.
    bool m_closed = false;
};
