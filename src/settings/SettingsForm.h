#pragma once
// TfrmSettings: the small modal dialog in which the user edits the two
// start-up defaults, the radio's address and the integration period. It
// owns nothing but its controls, lives for one Execute, and refuses to close
// with Save until the address is a dotted-quad IPv4 address. Storing the
// values and applying them to the main window is the caller's business.

#include <QDialog>
#include <QString>

class QLabel;
class QLineEdit;
class QPushButton;
class QWidget;
class WholeNumberSpinBox;

class TfrmSettings : public QDialog
{
public:
    // Shows the dialog over AOwner with AHost and AInterval; true when the
    // user saved, and only then are AHost (trimmed) and AInterval changed.
    static bool Execute(QWidget* AOwner, QString& AHost, qint32& AInterval);

    explicit TfrmSettings(QWidget* AOwner);

    void Save_btnClick();

    QLabel* Host_lbl = nullptr;
    QLabel* Interval_lbl = nullptr;
    QLineEdit* Host_edt = nullptr;
    WholeNumberSpinBox* Interval_sed = nullptr;
    QWidget* Buttons_pnl = nullptr;
    QPushButton* Cancel_btn = nullptr;
    QPushButton* Save_btn = nullptr;
};
