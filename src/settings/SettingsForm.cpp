/*
 * Builds the tabbed settings dialog, runs it once per call and hands the edited values back. The
 * widest Execute fills the controls from the caller's variables, runs the dialog modally and
 * copies the controls back after an accepted close; the two shorter ones pass it local choices for
 * the rest. Save_btnClick stands between the Save button and that close and stops at the first
 * entry it cannot keep. Switching the radio shows or hides the rig panel, and FitPages then works
 * out the size of the pages, the dialog and the button strip again. The controls themselves hold
 * the state, apart from the scale factor.
 */
#include "SettingsForm.h"

#include "CaptureFolder.h"
#include "Dialogs.h"
#include "HamlibRigPicker.h"
#include "RunChoicePanel.h"
#include "ScreenFit.h"
#include "Text.h"
#include "WebPagePanel.h"
#include "WholeNumberSpinBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QSpinBox>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

constexpr int CLIENT_WIDTH = 380;
constexpr int CLIENT_HEIGHT = 180;
// Height of the strip under the pages that holds Cancel and Save; taking it from 180 leaves 136
// for the radio page.
constexpr int BUTTONS_HEIGHT = 44;
constexpr int FONT_PIXELS = 12;
// The radio page holds what the dialog held before it had pages, at the
// same places.
constexpr int RADIO_PAGE_HEIGHT = CLIENT_HEIGHT - BUTTONS_HEIGHT;

// Wraps content in a frameless scroll area and adds that as a tab. Ownership passes along: the
// scroll area takes content and the tab widget takes the scroll area, so callers create content
// without a parent. The scroll area is not told to resize its widget, so content keeps the size
// FitPages gives it and scrolls when the view is smaller.
QScrollArea* AddPage(QTabWidget* tabs, QWidget* content, const QString& title)
{
    auto* scroll = new QScrollArea;
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidget(content);
    tabs->addTab(scroll, title);
    return scroll;
}

} // namespace

TfrmSettings::TfrmSettings(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Ombrel - Settings"));
    // Lengths are designed at 96 dpi: at 144 dpi the scale is 1.5, and a 23 pixel high edit
    // becomes lround(34.5) = 35.
    const double scale = logicalDpiX() / 96.0;
    m_scale = scale;
    auto px = [scale](int length) { return static_cast<int>(std::lround(length * scale)); };
    auto place = [&px](QWidget* control, int l, int t, int w, int h) {
        control->setGeometry(px(l), px(t), px(w), px(h));
    };

    QFont face = font();
    face.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Liberation Sans")});
    // The font is set in pixels through the same scale as the controls, so text and boxes grow
    // together: 12 becomes 18 at a scale of 1.5.
    face.setPixelSize(px(FONT_PIXELS));
    setFont(face);

    Pages_tab = new QTabWidget(this);
    Pages_tab->setDocumentMode(true);
    auto* radioPage = new QWidget;
    radioPage->resize(px(CLIENT_WIDTH), px(RADIO_PAGE_HEIGHT));
    RadioPage_scr = AddPage(Pages_tab, radioPage, QStringLiteral("&Radio"));
    Run_pnl = new ombrel::RunChoicePanel(
        nullptr, scale,
        ombrel::ChooseCaptureFolder(ombrel::CapturePlacesFor(ombrel::ExecutableFolder())));
    RunPage_scr = AddPage(Pages_tab, Run_pnl, QStringLiteral("R&unning"));
    Web_pnl = new ombrel::WebPagePanel(nullptr, scale);
    WebPage_scr = AddPage(Pages_tab, Web_pnl, QStringLiteral("Web pa&ge"));

    Host_edt = new QLineEdit(radioPage);
    place(Host_edt, 240, 20, 121, 23);
    Host_edt->setToolTip(QStringLiteral("IP address of the K4 (MENU > IP Address on the radio)."));
    Host_lbl = new QLabel(QStringLiteral("K4 IP address"), radioPage);
    Host_lbl->move(px(16), px(24));
    Host_lbl->setBuddy(Host_edt);

    Interval_sed = new WholeNumberSpinBox(radioPage);
    place(Interval_sed, 240, 64, 121, 24);
    Interval_sed->setRange(2, 3600);
    Interval_sed->setSingleStep(1);
    Interval_sed->setValue(15);
    Interval_sed->setToolTip(
        QStringLiteral("Seconds averaged into each CSV row and graph point (2 to 3600)."));
    Interval_lbl = new QLabel(QStringLiteral("Default integration time (seconds)"), radioPage);
    Interval_lbl->move(px(16), px(68));
    Interval_lbl->setBuddy(Interval_sed);

    Radio_cmb = new QComboBox(radioPage);
    place(Radio_cmb, 200, 100, 161, 24);
    Radio_cmb->addItem(QStringLiteral("K4 over the network"),
                       static_cast<int>(ombrel::RadioKind::K4));
    Radio_cmb->addItem(QStringLiteral("A rig through Hamlib"),
                       static_cast<int>(ombrel::RadioKind::Hamlib));
    Radio_cmb->setToolTip(QStringLiteral("The Elecraft K4 over its network port, or any rig "
                                         "Hamlib drives: serial, USB or a rigctld."));
    Radio_lbl = new QLabel(QStringLiteral("Radio"), radioPage);
    Radio_lbl->move(px(16), px(104));
    Radio_lbl->setBuddy(Radio_cmb);

    Rig_pnl = new ombrel::HamlibRigPicker(radioPage, scale);
    // Sits directly below the designed radio page, so it comes into view only when FitPages makes
    // the page taller.
    Rig_pnl->move(0, px(RADIO_PAGE_HEIGHT));
    Rig_pnl->hide();

    Buttons_pnl = new QWidget(this);
    Cancel_btn = new QPushButton(QStringLiteral("&Cancel"), Buttons_pnl);
    Cancel_btn->resize(px(90), px(28));
    Save_btn = new QPushButton(QStringLiteral("&Save Settings"), Buttons_pnl);
    Save_btn->resize(px(100), px(28));
    Save_btn->setDefault(true);

    // Through each page in turn, then the buttons, then the page tabs; the
    // controls of the pages not shown are passed over.
    const QList<QWidget*> order = {Host_edt,
                                   Interval_sed,
                                   Radio_cmb,
                                   Rig_pnl->Search_edt,
                                   Rig_pnl->Model_lst,
                                   Rig_pnl->Port_edt,
                                   Rig_pnl->Baud_cmb,
                                   Run_pnl->Poll_chk,
                                   Run_pnl->Capture_chk,
                                   Run_pnl->Daily_chk,
                                   Run_pnl->Folder_edt,
                                   Run_pnl->Folder_btn,
                                   Web_pnl->Off_rad,
                                   Web_pnl->Local_rad,
                                   Web_pnl->Network_rad,
                                   Web_pnl->Port_sed,
                                   Web_pnl->Address_txt,
                                   Web_pnl->NewKey_btn,
                                   Cancel_btn,
                                   Save_btn,
                                   Pages_tab->tabBar()};
    // setTabOrder links one pair at a time, so the chain is built from each control to the one
    // before it, starting at the second entry.
    for (qsizetype i = 1; i < order.size(); ++i)
        setTabOrder(order[i - 1], order[i]);
    Host_edt->setFocus();

    connect(Cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Save_btn, &QPushButton::clicked, this, &TfrmSettings::Save_btnClick);
    // Connected after the items are added: the first addItem already changes the current index,
    // and Radio_cmbChange needs Rig_pnl, which did not exist then.
    connect(Radio_cmb, &QComboBox::currentIndexChanged, this, &TfrmSettings::Radio_cmbChange);
    FitPages();
}

// Brings the radio page in line with the selected kind. FitPages comes last because it reads
// whether the rig panel is hidden.
void TfrmSettings::Radio_cmbChange()
{
    const bool hamlib = radioChoice().kind == ombrel::RadioKind::Hamlib;
    Rig_pnl->setVisible(hamlib);
    // The K4's address is kept for when the K4 is chosen again, but a rig
    // through Hamlib does not use it.
    Host_edt->setEnabled(!hamlib);
    FitPages();
}

// Runs at construction and after each change of radio. It sizes the page contents first, then the
// dialog, then places the tabs and buttons within the size that was granted.
void TfrmSettings::FitPages()
{
    auto px = [this](int length) { return static_cast<int>(std::lround(length * m_scale)); };
    // isHidden() tells whether the panel itself was hidden. isVisible() would also be false while
    // the dialog is not yet on screen, which is when the first calls come.
    const bool hamlib = !Rig_pnl->isHidden();
    const int radioHeight =
        RADIO_PAGE_HEIGHT + (hamlib ? ombrel::HamlibRigPicker::DESIGN_HEIGHT : 0);
    // Every page as tall as the tallest, so that turning pages does not
    // resize the dialog.
    const QSize page(px(CLIENT_WIDTH),
                     px(std::max({radioHeight, ombrel::RunChoicePanel::DESIGN_HEIGHT,
                                  ombrel::WebPagePanel::DESIGN_HEIGHT})));
    for (QScrollArea* scroll : {RadioPage_scr, RunPage_scr, WebPage_scr})
        scroll->widget()->resize(page);
    const int buttons = px(BUTTONS_HEIGHT);
    // Tab bar, page and button strip together: the height at which nothing has to scroll up and
    // down.
    const int designedHeight = Pages_tab->tabBar()->sizeHint().height() + page.height() + buttons;
    // A screen too small for the designed size scrolls the page shown; the
    // buttons stay in sight.
    auto fit = [&](int width) {
        return ombrel::FitClientSize(width, designedHeight, QSize(px(200), 2 * buttons),
                                     ombrel::WorkAreaOf(this), ombrel::FrameMarginsOf(this));
    };
    // The first try uses the plain page width. A height below the designed one means the page will
    // scroll, so the second try asks for the scroll bar's width as well.
    QSize fitted = fit(page.width());
    // A page that scrolls up and down needs room beside it for its scroll
    // bar, or it would scroll sideways too.
    if (fitted.height() < designedHeight)
        fitted = fit(page.width() + style()->pixelMetric(QStyle::PM_ScrollBarExtent));
    // A fixed size keeps the user from resizing the dialog; a later call simply fixes a new one.
    setFixedSize(fitted);
    Pages_tab->setGeometry(0, 0, fitted.width(), fitted.height() - buttons);
    Buttons_pnl->setGeometry(0, fitted.height() - buttons, fitted.width(), buttons);
    // Anchored to the right, as designed.
    Cancel_btn->move(fitted.width() - px(CLIENT_WIDTH - 166), px(8));
    // In the 380 wide design Save starts at 266, that is 114 from the right edge, and is 100 wide,
    // which leaves a margin of 14. Measuring from the right keeps that margin when the dialog is
    // widened for a scroll bar.
    Save_btn->move(fitted.width() - px(CLIENT_WIDTH - 266), px(8));
}

void TfrmSettings::setRadioChoice(const ombrel::RadioChoice& choice)
{
    Rig_pnl->setRig(choice.rig);
    Radio_cmb->setCurrentIndex(Radio_cmb->findData(static_cast<int>(choice.kind)));
    // The combo box signals only a real change of index. Choosing the K4 while it is already
    // selected would signal nothing, so the page is brought up to date here in any case.
    Radio_cmbChange();
}

// Reads the choice from the controls; anything but the Hamlib entry counts as the K4. The rig is
// filled in for either kind, so its details are not lost while the K4 is selected.
ombrel::RadioChoice TfrmSettings::radioChoice() const
{
    ombrel::RadioChoice choice;
    choice.kind = Radio_cmb->currentData().toInt() == static_cast<int>(ombrel::RadioKind::Hamlib)
                      ? ombrel::RadioKind::Hamlib
                      : ombrel::RadioKind::K4;
    choice.rig = Rig_pnl->rig();
    return choice;
}

// The radio, running and web pages are still shown, with default choices; what the user sets there
// is dropped when this returns.
bool TfrmSettings::Execute(QWidget* AOwner, QString& AHost, qint32& AInterval)
{
    ombrel::RadioChoice radio;
    return Execute(AOwner, AHost, AInterval, radio);
}

bool TfrmSettings::Execute(QWidget* AOwner, QString& AHost, qint32& AInterval,
                           ombrel::RadioChoice& ARadio)
{
    ombrel::RunChoice run;
    ombrel::WebPageChoice web;
    return Execute(AOwner, AHost, AInterval, ARadio, run, web);
}

bool TfrmSettings::Execute(QWidget* AOwner, QString& AHost, qint32& AInterval,
                           ombrel::RadioChoice& ARadio, ombrel::RunChoice& ARun,
                           ombrel::WebPageChoice& AWeb)
{
    // The dialog lives until this function returns, so its controls can still be read after exec()
    // has closed it.
    const auto dialog = std::make_unique<TfrmSettings>(AOwner);
    dialog->Host_edt->setText(AHost);
    dialog->Interval_sed->setValue(AInterval);
    dialog->setRadioChoice(ARadio);
    dialog->Run_pnl->setRunChoice(ARun);
    dialog->Web_pnl->setWebPageChoice(AWeb);
    // Leaving here on any other result keeps all the caller's variables as they were, since
    // nothing has been written to them yet.
    if (dialog->exec() != QDialog::Accepted)
        return false;
    // Trimmed the same way as in Save_btnClick, so the K4 address that passed the check is the one
    // returned. With a Hamlib rig the address was not checked.
    AHost = ombrel::TrimSpaces(dialog->Host_edt->text());
    AInterval = dialog->Interval_sed->confirmedValue();
    ARadio = dialog->radioChoice();
    ARun = dialog->Run_pnl->runChoice();
    AWeb = dialog->Web_pnl->webPageChoice();
    return true;
}

// Turns to the page first, as a control on a page that is not shown cannot take the keyboard. A
// disabled control still gets its page shown, but not the focus.
void TfrmSettings::focusOnPage(QWidget* control)
{
    for (int i = 0; i < Pages_tab->count(); ++i)
        if (Pages_tab->widget(i)->isAncestorOf(control))
            Pages_tab->setCurrentIndex(i);
    if (control->isEnabled())
        control->setFocus();
}

void TfrmSettings::Save_btnClick()
{
    // Only the selected radio is checked: a rig through Hamlib can be saved with an unusable K4
    // address, and the K4 with an incomplete rig.
    if (radioChoice().kind == ombrel::RadioKind::Hamlib) {
        const QString missing = Rig_pnl->missingText();
        if (!missing.isEmpty()) {
            ombrel::CurrentDialogs().warning(missing);
            focusOnPage(Rig_pnl->Search_edt);
            return;
        }
    } else if (!ombrel::IPTest(ombrel::TrimSpaces(Host_edt->text()))) {
        ombrel::CurrentDialogs().warning(
            QStringLiteral("Please enter a valid IP address for the K4, e.g. 192.168.1.76.\r"
                           "Tap MENU on the K4 and scroll to \"IP Address\" to find it."));
        focusOnPage(Host_edt);
        return;
    }
    // Checked whichever radio is selected, and only once the radio's own entries have passed, so
    // the user gets one warning at a time.
    const QString folderProblem = Run_pnl->folderProblem();
    if (!folderProblem.isEmpty()) {
        ombrel::CurrentDialogs().warning(folderProblem);
        focusOnPage(Run_pnl->Folder_edt);
        return;
    }
    // Makes exec() return Accepted, on which Execute copies the values out.
    accept();
}
