#include "EulaForm.h"

#include "Dialogs.h"
#include "Registry.h"
#include "RtfReader.h"
#include "ScreenFit.h"
#include "SettingsKey.h"

#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QTextDocument>
#include <QTextEdit>

#include <algorithm>
#include <cmath>

namespace {

constexpr int CLIENT_WIDTH = 760;
constexpr int CLIENT_HEIGHT = 560;
constexpr int BUTTONS_HEIGHT = 44;
constexpr int MARGIN = 12;
constexpr int TITLE_HEIGHT = 25;
constexpr int TITLE_GAP = 8;
constexpr int TEXT_GAP = 3;
constexpr int MIN_TEXT_HEIGHT = 100;
constexpr int FONT_PIXELS = 12;
constexpr int TITLE_FONT_PIXELS = 19;

QString KeyPath()
{
    return QString::fromUtf16(ombrel::REG_KEY_PATH);
}

QString EulaValue()
{
    return QString::fromUtf16(ombrel::REG_EULA_VALUE);
}

} // namespace

bool TfrmEula::Accepted()
{
    TfrmEula dialog;
    return dialog.exec() == QDialog::Accepted;
}

TfrmEula::TfrmEula()
    : QDialog(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                           Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmEula"));
    setWindowTitle(QStringLiteral("Ombrel - End User License Agreement"));
    const double scale = logicalDpiX() / 96.0;
    auto px = [scale](int length) { return static_cast<int>(std::lround(length * scale)); };
    auto place = [&px](QWidget* control, int l, int t, int w, int h) {
        control->setGeometry(px(l), px(t), px(w), px(h));
    };
    auto face = [this, &px](int pixels, bool bold) {
        QFont f = font();
        f.setFamilies({QStringLiteral("Segoe UI"), QStringLiteral("DejaVu Sans"),
                       QStringLiteral("Liberation Sans")});
        f.setPixelSize(px(pixels));
        f.setBold(bold);
        return f;
    };

    setFont(face(FONT_PIXELS, false));
    setFixedSize(px(CLIENT_WIDTH), px(CLIENT_HEIGHT));

    Title_lbl = new QLabel(QStringLiteral("END USER LICENSE AGREEMENT"), this);
    Title_lbl->setFont(face(TITLE_FONT_PIXELS, true));
    Title_lbl->setAlignment(Qt::AlignCenter);
    place(Title_lbl, MARGIN, MARGIN, CLIENT_WIDTH - 2 * MARGIN, TITLE_HEIGHT);

    const int textTop = MARGIN + TITLE_HEIGHT + TITLE_GAP;
    Eula_red = new QTextEdit(this);
    Eula_red->setReadOnly(true);
    // Keyboard users can move through and select the text; Tab leaves it.
    Eula_red->setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    Eula_red->setTabChangesFocus(true);
    Eula_red->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    Eula_red->setAccessibleName(QStringLiteral("End user license agreement"));
    Eula_red->document()->setDefaultFont(face(FONT_PIXELS, false));
    place(Eula_red, MARGIN, textTop, CLIENT_WIDTH - 2 * MARGIN,
          CLIENT_HEIGHT - BUTTONS_HEIGHT - TEXT_GAP - textTop);

    Buttons_pnl = new QWidget(this);
    place(Buttons_pnl, 0, CLIENT_HEIGHT - BUTTONS_HEIGHT, CLIENT_WIDTH, BUTTONS_HEIGHT);
    Agree_btn = new QPushButton(QStringLiteral("I &Agree"), Buttons_pnl);
    place(Agree_btn, 554, 8, 90, 28);
    Agree_btn->setToolTip(
        QStringLiteral("By pressing this button you agree to the legal agreement above."));
    Disagree_btn = new QPushButton(QStringLiteral("I &Disagree"), Buttons_pnl);
    place(Disagree_btn, 658, 8, 90, 28);
    Disagree_btn->setToolTip(
        QStringLiteral("I do not agree to the legal agreement: Ombrel closes."));
    // Neither is a default button, and neither may become one when it takes
    // the focus: a stray Enter in the text must not agree. keyPressEvent
    // gives Enter to the focused button instead.
    for (QPushButton* button : {Agree_btn, Disagree_btn}) {
        button->setAutoDefault(false);
        button->setDefault(false);
    }
    connect(Agree_btn, &QPushButton::clicked, this, &QDialog::accept);
    // Escape and the close box reject the dialog as this button does.
    connect(Disagree_btn, &QPushButton::clicked, this, &QDialog::reject);

    setTabOrder(Eula_red, Agree_btn);
    setTabOrder(Agree_btn, Disagree_btn);

    FitToScreen();

    FormCreate();
    Eula_red->setFocus();
}

void TfrmEula::FormCreate()
{
    QFile resource(QString::fromLatin1(EULA_RESOURCE));
    if (!resource.open(QIODevice::ReadOnly)) {
        // The dialog still opens, with an empty text, and both buttons work.
        ombrel::CurrentDialogs().plain(
            QStringLiteral("Resource %1 not found").arg(QLatin1String(EULA_RESOURCE_NAME)));
        return;
    }
    ombrel::ReadRtf(resource.readAll(), *Eula_red->document());
    Eula_red->moveCursor(QTextCursor::Start);
}

void TfrmEula::FitToScreen()
{
    // On a screen lower than the dialog the text gives up height first (it
    // scrolls anyway) and the buttons move up with the bottom edge; only
    // what is still missing then makes the whole dialog scroll.
    const double scale = logicalDpiX() / 96.0;
    const QSize designed = size();
    const QSize room =
        ombrel::FitClientSize(designed.width(), designed.height(), designed,
                              ombrel::WorkAreaOf(this), ombrel::FrameMarginsOf(this));
    const int lowestText = static_cast<int>(std::lround(MIN_TEXT_HEIGHT * scale));
    const int cut =
        std::clamp(designed.height() - room.height(), 0, Eula_red->height() - lowestText);
    if (cut > 0) {
        Eula_red->resize(Eula_red->width(), Eula_red->height() - cut);
        Buttons_pnl->move(Buttons_pnl->x(), Buttons_pnl->y() - cut);
        setFixedSize(designed.width(), designed.height() - cut);
    }
    ombrel::FitFixedWindow(this);
    ombrel::FitAndCentre(this);
}

void TfrmEula::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
        if (auto* button = qobject_cast<QPushButton*>(focusWidget()))
            button->click();
        event->accept();
        return;
    }
    QDialog::keyPressEvent(event);
}

bool IsEulaAccepted()
{
    ombrel::TRegistry reg;
    if (!reg.OpenKeyReadOnly(KeyPath()))
        return false;
    try {
        return reg.ValueExists(EulaValue()) && reg.ReadBool(EulaValue());
    } catch (const ombrel::ERegistryException& error) {
        // A flag of the wrong kind must not end the program: the user is
        // asked again, and agreeing stores a proper one.
        ombrel::CurrentDialogs().plain(QString::fromUtf8(error.what()));
        return false;
    }
}

void SaveEulaAccepted(bool AValue)
{
    try {
        ombrel::TRegistry reg;
        if (!reg.OpenKey(KeyPath(), true))
            return;
        reg.WriteBool(EulaValue(), AValue);
        reg.CloseKey();
    } catch (const ombrel::ERegistryException&) {
        // A store that cannot be written keeps the answer for this run only.
    }
}

bool PassAgreementGate()
{
    if (IsEulaAccepted())
        return true;
    if (!TfrmEula::Accepted())
        return false;
    SaveEulaAccepted(true);
    return true;
}
