#pragma once
// TfrmSettings: the small modal dialog in which the user edits the
// start-up defaults. Three pages: "Radio" with the K4's address, the
// integration period, and which radio is read (the K4, or a rig through
// Hamlib, which the page grows to choose); "Running" with what the logger
// does on its own; "Web page" with the live web page. It owns nothing but
// its controls, lives for one Execute, and refuses to close with Save until
// the K4's address is a dotted-quad IPv4 address or the Hamlib rig has its
// model and port, and the capture folder is one that can be kept. Storing
// the values and applying them is the caller's business.

#include "RadioChoice.h"
#include "RunChoice.h"
#include "WebPageChoice.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QScrollArea;
class QTabWidget;
class QWidget;
class WholeNumberSpinBox;

namespace ombrel {
class HamlibRigPicker;
class RunChoicePanel;
class WebPagePanel;
} // namespace ombrel

class TfrmSettings : public QDialog
{
public:
    // Shows the dialog over AOwner with AHost and AInterval; true when the
    // user saved, and only then are AHost (trimmed) and AInterval changed.
    static bool Execute(QWidget* AOwner, QString& AHost, qint32& AInterval);
    // The same, with the radio to read; ARadio too changes only on save.
    static bool Execute(QWidget* AOwner, QString& AHost, qint32& AInterval,
                        ombrel::RadioChoice& ARadio);
    // The same, with how the logger runs on its own and the live web page.
    static bool Execute(QWidget* AOwner, QString& AHost, qint32& AInterval,
                        ombrel::RadioChoice& ARadio, ombrel::RunChoice& ARun,
                        ombrel::WebPageChoice& AWeb);

    explicit TfrmSettings(QWidget* AOwner);

    void Save_btnClick();
    void setRadioChoice(const ombrel::RadioChoice& choice);
    ombrel::RadioChoice radioChoice() const;
    // Shows the page that holds control and gives control the focus.
    void focusOnPage(QWidget* control);

    QLabel* Host_lbl = nullptr;
    QLabel* Interval_lbl = nullptr;
    QLineEdit* Host_edt = nullptr;
    WholeNumberSpinBox* Interval_sed = nullptr;
    QWidget* Buttons_pnl = nullptr;
    QPushButton* Cancel_btn = nullptr;
    QPushButton* Save_btn = nullptr;
    QLabel* Radio_lbl = nullptr;
    QComboBox* Radio_cmb = nullptr;
    ombrel::HamlibRigPicker* Rig_pnl = nullptr;
    QTabWidget* Pages_tab = nullptr;
    // Each page scrolls when the screen is too small for the dialog.
    QScrollArea* RadioPage_scr = nullptr;
    QScrollArea* RunPage_scr = nullptr;
    QScrollArea* WebPage_scr = nullptr;
    ombrel::RunChoicePanel* Run_pnl = nullptr;
    ombrel::WebPagePanel* Web_pnl = nullptr;

private:
    // Shows the rig's part of the dialog when a rig through Hamlib is chosen.
    void Radio_cmbChange();
    // Sizes the dialog for its tallest page, within the screen.
    void FitPages();

    double m_scale = 1.0;
};
