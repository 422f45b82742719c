#include "Ack_U.h"

#include "DesignFont.h"
#include "ScreenFit.h"

#include <QFile>
#include <QFont>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QPushButton>

#include <cmath>
#include <stdexcept>

namespace {

constexpr int CLIENT_WIDTH = 600;
constexpr int CLIENT_HEIGHT = 420;
constexpr int FONT_PIXELS = 12;

struct LicenceSection
{
    const char* heading;
    const char* resource;
};

// In the order of the notices; the GPL comes once, after the texts that
// build on it or add to it.
constexpr LicenceSection LICENCE_SECTIONS[] = {
    {"Qt 6 - GNU Lesser General Public License, version 3", "LGPL-3.txt"},
    {"PCRE2 - BSD licence (3-clause) with the exemption for binary library-like packages",
     "PCRE2-BSD-3-clause.txt"},
    {"PCRE2 JIT compiler (sljit) - BSD licence (2-clause)", "PCRE2-sljit-BSD-2-clause.txt"},
    {"libtelnet - public domain dedication", "libtelnet-public-domain.txt"},
    {"Hamlib and libqrencode - GNU Lesser General Public License, version 2.1", "LGPL-2.1.txt"},
    {"Qt 6 and the GCC C++ run-time library - GNU General Public License, version 3", "GPL-3.txt"},
    {"GCC C++ run-time library - GCC Runtime Library Exception, version 3.1",
     "GCC-Runtime-Library-Exception-3.1.txt"},
};

// The texts are compiled in; a missing one is a broken build, not a
// condition the user can do anything about.
QString ResourceText(const QString& name)
{
    QFile file(QStringLiteral(":/acknowledgements/") + name);
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("Resource " + name.toStdString() + " not found");
    QString text = QString::fromUtf8(file.readAll());
    while (text.endsWith(u'\n'))
        text.chop(1);
    return text;
}

} // namespace

QString ombrel::AcknowledgementText()
{
    const QString heavy(ACK_SEPARATOR_LENGTH, u'=');
    const QString light(ACK_SEPARATOR_LENGTH, u'-');
    const QChar newline(u'\n');
    QString text = ResourceText(QStringLiteral("Acknowledgements.txt"));
    text += QStringLiteral("\n\n") + heavy + QStringLiteral("\nLICENCE TEXTS\n") + heavy + newline;
    bool first = true;
    for (const LicenceSection& section : LICENCE_SECTIONS) {
        if (!first)
            text += newline + light + newline;
        first = false;
        text += newline + QString::fromLatin1(section.heading) + QStringLiteral("\n\n") +
                ResourceText(QString::fromLatin1(section.resource)) + newline;
    }
    return text;
}

Tfrm_Ack::Tfrm_Ack(QWidget* AOwner)
    : QDialog(AOwner, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frm_Ack"));
    setWindowTitle(QStringLiteral("Ombrel - Acknowledgments"));
    const double scale = logicalDpiX() / 96.0;
    const auto scaled = [scale](int length) {
        return static_cast<int>(std::lround(length * scale));
    };

    // Segoe UI where it exists; elsewhere a face narrow enough that the
    // separator lines still fit the text field on one line each.
    setFont(DesignFont({u"Segoe UI", u"DejaVu Sans Condensed", u"Liberation Sans"},
                       scaled(FONT_PIXELS)));
    setFixedSize(scaled(CLIENT_WIDTH), scaled(CLIENT_HEIGHT));

    Text_mmo = new QPlainTextEdit(this);
    Text_mmo->setObjectName(QStringLiteral("Text_mmo"));
    Text_mmo->setAccessibleName(QStringLiteral("Acknowledgements"));
    Text_mmo->setGeometry(scaled(12), scaled(12), scaled(576), scaled(360));
    Text_mmo->setReadOnly(true);
    // Read-only alone would leave no keyboard caret to select with.
    Text_mmo->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Text_mmo->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Text_mmo->setTabChangesFocus(true);
    Text_mmo->setPlainText(ombrel::AcknowledgementText());

    Close_btn = new QPushButton(QStringLiteral("Close"), this);
    Close_btn->setObjectName(QStringLiteral("Close_btn"));
    Close_btn->setGeometry(scaled(508), scaled(382), scaled(80), scaled(27));
    Close_btn->setDefault(true);
    connect(Close_btn, &QPushButton::clicked, this, &QDialog::accept);

    setTabOrder(Text_mmo, Close_btn);
    Text_mmo->setFocus();
    ombrel::FitFixedWindow(this);
}

void Tfrm_Ack::keyPressEvent(QKeyEvent* event)
{
    // Escape presses Close like Enter does, so the dialog ends with OK.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        Close_btn->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void Tfrm_Ack::ShowAck(QWidget* AOwner)
{
    // On the stack, so the dialog goes when this returns or an error passes.
    Tfrm_Ack dialog(AOwner);
    dialog.exec();
}
