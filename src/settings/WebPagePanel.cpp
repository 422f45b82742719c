/*
 * Shows and edits who may open the live web page, on which port and with which key. The mode
 * buttons, the port box and the key are the state; ModeChanged derives everything else from them:
 * the address, the note, the QR code and which controls are shown. Each change of mode, port or
 * key ends in ModeChanged, so the address shown matches the values webPageChoice would return. A
 * new key stays in the panel until its owner reads it back.
 */
#include "WebPagePanel.h"

#include "AccessibleRole.h"
#include "Dialogs.h"
#include "QrCodeView.h"
#include "WebPageAddress.h"

#include <QButtonGroup>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTextOption>

#include <cmath>

namespace ombrel {

WebPagePanel::WebPagePanel(QWidget* parent, double scale) : QWidget(parent)
{
    auto px = [scale](int length) { return static_cast<int>(std::lround(length * scale)); };
    auto place = [&px](QWidget* control, int l, int t, int w, int h) {
        control->setGeometry(px(l), px(t), px(w), px(h));
    };
    resize(px(DESIGN_WIDTH), px(DESIGN_HEIGHT));

    Mode_grp = new QGroupBox(QStringLiteral("Live web page"), this);
    place(Mode_grp, 16, 6, 345, 96);
    Off_rad = new QRadioButton(QStringLiteral("&Off"), Mode_grp);
    place(Off_rad, 12, 22, 325, 22);
    Local_rad = new QRadioButton(QStringLiteral("&This computer only (127.0.0.1)"), Mode_grp);
    place(Local_rad, 12, 44, 325, 22);
    Network_rad =
        new QRadioButton(QStringLiteral("Other devices on my &network (every address)"), Mode_grp);
    place(Network_rad, 12, 66, 325, 22);
    m_modes = new QButtonGroup(this);
    // The button ids are the mode values themselves, which lets mode() and setWebPageChoice
    // translate between the two directly.
    m_modes->addButton(Off_rad, static_cast<int>(WebPageMode::Off));
    m_modes->addButton(Local_rad, static_cast<int>(WebPageMode::ThisComputer));
    m_modes->addButton(Network_rad, static_cast<int>(WebPageMode::Network));
    Off_rad->setChecked(true);

    Port_sed = new QSpinBox(this);
    place(Port_sed, 200, 110, 161, 24);
    Port_sed->setRange(LOWEST_PORT, 65535);
    Port_sed->setValue(WEB_PAGE_DEFAULT_PORT);
    Port_sed->setToolTip(QStringLiteral("The port the page is served on (1024 to 65535)."));
    Port_lbl = new QLabel(QStringLiteral("&Port"), this);
    Port_lbl->move(px(16), px(114));
    Port_lbl->setBuddy(Port_sed);

    Address_txt = new QPlainTextEdit(this);
    place(Address_txt, 16, 214, 200, 84);
    Address_txt->setReadOnly(true);
    // Must follow setReadOnly, which sets interaction flags of its own. Selection by keyboard lets
    // the address be copied without a mouse.
    Address_txt->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    // An address has no spaces to break at.
    Address_txt->setWordWrapMode(QTextOption::WrapAnywhere);
    // Tab moves on to the next control rather than being taken by the text box.
    Address_txt->setTabChangesFocus(true);
    Address_lbl = new QLabel(QStringLiteral("&Address to open"), this);
    Address_lbl->move(px(16), px(196));
    Address_lbl->setBuddy(Address_txt);

    Code_img = new QrCodeView(this);
    place(Code_img, 224, 196, 137, 137);
    SetAccessibleRole(Code_img, QAccessible::Graphic);
    Code_img->setToolTip(QStringLiteral("Scan it with a phone's camera to open the page."));

    NewKey_btn = new QPushButton(QStringLiteral("New &Key"), this);
    place(NewKey_btn, 16, 304, 100, 28);
    NewKey_btn->setToolTip(QStringLiteral("Make a new access key; pages opened with the old "
                                          "address stop working."));

    Note_lbl = new QLabel(this);
    place(Note_lbl, 16, 142, 345, 50);
    Note_lbl->setWordWrap(true);
    Note_lbl->setAlignment(Qt::AlignLeft | Qt::AlignTop);

    setTabOrder(Off_rad, Local_rad);
    setTabOrder(Local_rad, Network_rad);
    setTabOrder(Network_rad, Port_sed);
    setTabOrder(Port_sed, Address_txt);
    setTabOrder(Address_txt, NewKey_btn);

    // Switching modes toggles two buttons, the old one off and the new one on. Acting only on the
    // one turned on updates the panel once.
    connect(m_modes, &QButtonGroup::idToggled, this, [this](int, bool checked) {
        if (checked)
            ModeChanged();
    });
    connect(Port_sed, &QSpinBox::valueChanged, this, &WebPagePanel::ModeChanged);
    connect(NewKey_btn, &QPushButton::clicked, this, &WebPagePanel::NewKey_btnClick);
    // The starting values were set before the signals were connected, so the first update has to
    // be made by hand.
    ModeChanged();
}

// No checked button gives the id -1, which reads as Off like any other unknown id.
WebPageMode WebPagePanel::mode() const
{
    switch (m_modes->checkedId()) {
    case static_cast<int>(WebPageMode::ThisComputer):
        return WebPageMode::ThisComputer;
    case static_cast<int>(WebPageMode::Network):
        return WebPageMode::Network;
    default:
        return WebPageMode::Off;
    }
}

void WebPagePanel::setWebPageChoice(const WebPageChoice& choice)
{
    // The key goes in first: selecting Network below runs ModeChanged, which would make a new key
    // if it found none and so waste the stored one.
    m_key = choice.key;
    Port_sed->setValue(choice.port);
    m_modes->button(static_cast<int>(choice.mode))->setChecked(true);
    // Neither control signals when its value stays the same, so a choice that differs only in its
    // key would otherwise leave the old address on show.
    ModeChanged();
}

WebPageChoice WebPagePanel::webPageChoice() const
{
    // The key stays when the page is turned off, so that the address the
    // phones know works again when it is turned back on.
    return WebPageChoice{mode(), static_cast<quint16>(Port_sed->value()), m_key};
}

// Brings the whole panel in line with the mode, port and key. It can be called at any time, and
// repeating it changes nothing.
void WebPagePanel::ModeChanged()
{
    const WebPageMode chosen = mode();
    const bool network = chosen == WebPageMode::Network;
    // A key is made the first time Network is chosen without one. Later switches find it in place,
    // so the address stays the same.
    if (network && m_key.isEmpty())
        m_key = MakeWebPageKey();
    Port_sed->setEnabled(chosen != WebPageMode::Off);

    QString address;
    QString note;
    // Set only in Network mode with an address found, so it also decides whether there is anything
    // to put in the QR code.
    std::optional<QString> host;
    if (chosen == WebPageMode::ThisComputer) {
        address = WebPageAddress(QStringLiteral("127.0.0.1"), Port_sed->value());
        note = QStringLiteral("Open the address in a browser on this computer. No other device "
                              "can reach the page.");
    } else if (network) {
        host = NetworkAddressOfThisComputer();
        if (host) {
            address = WebPageAddress(*host, Port_sed->value(), m_key);
            note = QStringLiteral("Type the address on a phone or tablet on the same network, or "
                                  "scan the code. Anyone with the address can watch the page.");
        } else {
            address = QStringLiteral("This computer has no network address in use.");
            note = QStringLiteral("Connect this computer to the network, then open the settings "
                                  "again to see the address.");
        }
    } else {
        note = QStringLiteral("The page is not served.");
    }
    // Setting the text again would clear the user's selection, so unchanged text is left alone.
    if (Address_txt->toPlainText() != address)
        Address_txt->setPlainText(address);
    Address_lbl->setVisible(chosen != WebPageMode::Off);
    Address_txt->setVisible(chosen != WebPageMode::Off);
    // The code and the key only where other devices are let in: nowhere
    // else is the key shown.
    Code_img->setText(host ? address.toUtf8() : QByteArray());
    // Without a host the address box holds a sentence instead of an address, so the code is hidden
    // even in Network mode.
    Code_img->setVisible(network && host.has_value());
    NewKey_btn->setVisible(network);
    Note_lbl->setText(note);
}

void WebPagePanel::NewKey_btnClick()
{
    // Asked first because devices using the old address will need the new one; declining leaves
    // the key as it is.
    if (!CurrentDialogs().confirm(
            QStringLiteral("Make a new access key?\rPages opened with the old address stop "
                           "working once the settings are saved; open the new address on each "
                           "device.")))
        return;
    m_key = MakeWebPageKey();
    ModeChanged();
}

} // namespace ombrel
