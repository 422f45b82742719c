#pragma once
// WebPagePanel: the settings dialog's page for the live web page: whether
// it is served and to whom, the port, and for other devices the address to
// type, its QR code to scan and a button that makes a new access key. It
// holds no settings of its own: it shows a WebPageChoice and gives back
// what the user made of it. The key is made once, when other devices are
// first chosen and none exists.

#include "WebPageChoice.h"

#include <QByteArray>
#include <QWidget>

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace ombrel {

class QrCodeView;

class WebPagePanel : public QWidget
{
public:
    // Designed size, in pixels at 96 dpi.
    static constexpr int DESIGN_WIDTH = 380;
    static constexpr int DESIGN_HEIGHT = 340;
    // Ports below this one are the system's.
    static constexpr int LOWEST_PORT = 1024;

    WebPagePanel(QWidget* parent, double scale);

    void setWebPageChoice(const WebPageChoice& choice);
    WebPageChoice webPageChoice() const;
    WebPageMode mode() const;

    QGroupBox* Mode_grp = nullptr;
    QRadioButton* Off_rad = nullptr;
    QRadioButton* Local_rad = nullptr;
    QRadioButton* Network_rad = nullptr;
    QLabel* Port_lbl = nullptr;
    QSpinBox* Port_sed = nullptr;
    QLabel* Address_lbl = nullptr;
    QPlainTextEdit* Address_txt = nullptr;
    QrCodeView* Code_img = nullptr;
    QPushButton* NewKey_btn = nullptr;
    QLabel* Note_lbl = nullptr;

private:
    // Shows what the mode chosen needs, and the address for it.
    void ModeChanged();
    void NewKey_btnClick();

    QButtonGroup* m_modes = nullptr;
    QByteArray m_key;
};

} // namespace ombrel
