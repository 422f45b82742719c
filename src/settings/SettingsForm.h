#pragma once
// TfrmSettings: the small modal dialog in which the user edits the
// start-up defaults: the K4's address, the integration period, and which
// radio is read (the K4, or a rig through Hamlib, which the dialog grows to
// choose). It owns nothing but its controls, lives for one Execute, and
// refuses to close with Save until the K4's address is a dotted-quad IPv4
// address or the Hamlib rig has its model and port. Storing the values and
// applying them to the main window is the caller's business.

#include "RadioChoice.h"

#include <QDialog>
#include <QString>

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class WholeNumberSpinBox;

namespace ombrel {
class HamlibRigPicker;
}

class TfrmSettings : public QDialog
{
public:
    // Shows the dialog over AOwner with AHost and AInterval; true when the
    // user saved, and only then are AHost (trimmed) and AInterval changed.
    static bool Execute(QWidget* AOwner, QString& AHost, qint32& AInterval);
    // The same, with the radio to read; ARadio too changes only on save.
    static bool Execute(QWidget* AOwner, QString& AHost, qint32& AInterval,
                        ombrel::RadioChoice& ARadio);

    explicit TfrmSettings(QWidget* AOwner);

    void Save_btnClick();
    void setRadioChoice(const ombrel::RadioChoice& choice);
    ombrel::RadioChoice radioChoice() const;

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

private:
    // Shows the rig's part of the dialog when a rig through Hamlib is chosen.
    void Radio_cmbChange();

    double m_scale = 1.0;
};
