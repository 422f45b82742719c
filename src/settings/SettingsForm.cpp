#include "SettingsForm.h"

#include "Dialogs.h"
#include "HamlibRigPicker.h"
#include "ScreenFit.h"
#include "Text.h"
#include "WholeNumberSpinBox.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <cmath>
#include <memory>

namespace {

constexpr int CLIENT_WIDTH = 380;
constexpr int CLIENT_HEIGHT = 180;
constexpr int BUTTONS_HEIGHT = 44;
constexpr int FONT_PIXELS = 12;

} // namespace

TfrmSettings::TfrmSettings(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                          Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSettings"));
    setWindowTitle(QStringLiteral("Ombrel - Settings"));
    const double scale = logicalDpiX() / 96.0;
    m_scale = scale;
    auto px = [scale](int length) { return static_cast<int>(std::lround(length * scale)); };
    auto place = [&px](QWidget* control, int l, int t, int w, int h) {
        control->setGeometry(px(l), px(t), px(w), px(h));
    };

    QFont face = font();
    face.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"),
                      QStringLiteral("Liberation Sans")});
    face.setPixelSize(px(FONT_PIXELS));
    setFont(face);
    setFixedSize(px(CLIENT_WIDTH), px(CLIENT_HEIGHT));

    Host_edt = new QLineEdit(this);
    place(Host_edt, 240, 20, 121, 23);
    Host_edt->setToolTip(QStringLiteral("IP address of the K4 (MENU > IP Address on the radio)."));
    Host_lbl = new QLabel(QStringLiteral("K4 IP address"), this);
    Host_lbl->move(px(16), px(24));
    Host_lbl->setBuddy(Host_edt);

    Interval_sed = new WholeNumberSpinBox(this);
    place(Interval_sed, 240, 64, 121, 24);
    Interval_sed->setRange(2, 3600);
    Interval_sed->setSingleStep(1);
    Interval_sed->setValue(15);
    Interval_sed->setToolTip(
        QStringLiteral("Seconds averaged into each CSV row and graph point (2 to 3600)."));
    Interval_lbl = new QLabel(QStringLiteral("Default integration time (seconds)"), this);
    Interval_lbl->move(px(16), px(68));
    Interval_lbl->setBuddy(Interval_sed);

    Radio_cmb = new QComboBox(this);
    place(Radio_cmb, 200, 100, 161, 24);
    Radio_cmb->addItem(QStringLiteral("K4 over the network"),
                       static_cast<int>(ombrel::RadioKind::K4));
    Radio_cmb->addItem(QStringLiteral("A rig through Hamlib"),
                       static_cast<int>(ombrel::RadioKind::Hamlib));
    Radio_cmb->setToolTip(QStringLiteral("The Elecraft K4 over its network port, or any rig "
                                         "Hamlib drives: serial, USB or a rigctld."));
    Radio_lbl = new QLabel(QStringLiteral("Radio"), this);
    Radio_lbl->move(px(16), px(104));
    Radio_lbl->setBuddy(Radio_cmb);

    Rig_pnl = new ombrel::HamlibRigPicker(this, scale);
    Rig_pnl->move(0, px(CLIENT_HEIGHT - BUTTONS_HEIGHT));
    Rig_pnl->hide();

    Buttons_pnl = new QWidget(this);
    place(Buttons_pnl, 0, CLIENT_HEIGHT - BUTTONS_HEIGHT, CLIENT_WIDTH, BUTTONS_HEIGHT);
    Cancel_btn = new QPushButton(QStringLiteral("&Cancel"), Buttons_pnl);
    place(Cancel_btn, 166, 8, 90, 28);
    Save_btn = new QPushButton(QStringLiteral("&Save Settings"), Buttons_pnl);
    place(Save_btn, 266, 8, 100, 28);
    Save_btn->setDefault(true);

    setTabOrder(Host_edt, Interval_sed);
    setTabOrder(Interval_sed, Radio_cmb);
    setTabOrder(Radio_cmb, Rig_pnl->Search_edt);
    setTabOrder(Rig_pnl->Baud_cmb, Cancel_btn);
    setTabOrder(Cancel_btn, Save_btn);
    Host_edt->setFocus();

    connect(Cancel_btn, &QPushButton::clicked, this, &QDialog::reject);
    connect(Save_btn, &QPushButton::clicked, this, &TfrmSettings::Save_btnClick);
    connect(Radio_cmb, &QComboBox::currentIndexChanged, this, &TfrmSettings::Radio_cmbChange);
    // A screen too small for the designed size scrolls the dialog.
    ombrel::FitFixedWindow(this);
}

void TfrmSettings::Radio_cmbChange()
{
    const bool hamlib = radioChoice().kind == ombrel::RadioKind::Hamlib;
    auto px = [this](int length) { return static_cast<int>(std::lround(length * m_scale)); };
    const int height = CLIENT_HEIGHT + (hamlib ? ombrel::HamlibRigPicker::DESIGN_HEIGHT : 0);
    setFixedSize(px(CLIENT_WIDTH), px(height));
    Buttons_pnl->move(0, px(height - BUTTONS_HEIGHT));
    Rig_pnl->setVisible(hamlib);
    // The K4's address is kept for when the K4 is chosen again, but a rig
    // through Hamlib does not use it.
    Host_edt->setEnabled(!hamlib);
}

void TfrmSettings::setRadioChoice(const ombrel::RadioChoice& choice)
{
    Rig_pnl->setRig(choice.rig);
    Radio_cmb->setCurrentIndex(Radio_cmb->findData(static_cast<int>(choice.kind)));
    Radio_cmbChange();
}

ombrel::RadioChoice TfrmSettings::radioChoice() const
{
    ombrel::RadioChoice choice;
    choice.kind = Radio_cmb->currentData().toInt() == static_cast<int>(ombrel::RadioKind::Hamlib)
                      ? ombrel::RadioKind::Hamlib
                      : ombrel::RadioKind::K4;
    choice.rig = Rig_pnl->rig();
    return choice;
}

bool TfrmSettings::Execute(QWidget* AOwner, QString& AHost, qint32& AInterval)
{
    ombrel::RadioChoice radio;
    return Execute(AOwner, AHost, AInterval, radio);
}

bool TfrmSettings::Execute(QWidget* AOwner, QString& AHost, qint32& AInterval,
                           ombrel::RadioChoice& ARadio)
{
    const auto dialog = std::make_unique<TfrmSettings>(AOwner);
    dialog->Host_edt->setText(AHost);
    dialog->Interval_sed->setValue(AInterval);
    dialog->setRadioChoice(ARadio);
    if (dialog->exec() != QDialog::Accepted)
        return false;
    AHost = ombrel::TrimSpaces(dialog->Host_edt->text());
    AInterval = dialog->Interval_sed->confirmedValue();
    ARadio = dialog->radioChoice();
    return true;
}

void TfrmSettings::Save_btnClick()
{
    if (radioChoice().kind == ombrel::RadioKind::Hamlib) {
        const QString missing = Rig_pnl->missingText();
        if (missing.isEmpty()) {
            accept();
            return;
        }
        ombrel::CurrentDialogs().warning(missing);
        Rig_pnl->Search_edt->setFocus();
        return;
    }
    if (ombrel::IPTest(ombrel::TrimSpaces(Host_edt->text()))) {
        accept();
        return;
    }
    ombrel::CurrentDialogs().warning(
        QStringLiteral("Please enter a valid IP address for the K4, e.g. 192.168.1.76.\r"
                       "Tap MENU on the K4 and scroll to \"IP Address\" to find it."));
    if (Host_edt->isEnabled() && Host_edt->isVisible())
        Host_edt->setFocus();
}
