// The main window's settings store: its controls copied to the per-user key
// at the save points and back once at creation, the placement of a restored
// window on a monitor, and the Edit > Settings dialog's defaults.

#include "Tarnwick_U.h"

#include "Dialogs.h"
#include "Registry.h"
#include "ScreenFit.h"
#include "SettingsForm.h"
#include "SettingsKey.h"
#include "Text.h"

#include <QAction>
#include <QButtonGroup>
#include <QLineEdit>
#include <QPushButton>

#include <optional>

namespace {

QString Key()
{
    return QString::fromUtf16(ombrel::REG_KEY_PATH);
}

} // namespace

void Tfrm_framework::LoadSettingsFromRegistry()
{
    ombrel::TRegistry reg;
    if (!reg.OpenKeyReadOnly(Key()))
        return;

    const QString host = QStringLiteral("HostAddress");
    const QString port = QStringLiteral("PortAddress");
    const QString interval = QStringLiteral("SampleInterval");
    if (reg.ValueExists(host))
        HostAddress->setText(reg.ReadString(host));
    if (reg.ValueExists(port))
        PortAddress->setText(reg.ReadString(port));
    if (reg.ValueExists(interval))
        seHowLong->setValue(reg.ReadInteger(interval));

    // The dialog's defaults win over the values last used.
    const QString defaultHost = QString::fromUtf16(ombrel::REG_DEFAULT_HOST);
    const QString defaultInterval = QString::fromUtf16(ombrel::REG_DEFAULT_INTERVAL);
    if (reg.ValueExists(defaultHost))
        HostAddress->setText(reg.ReadString(defaultHost));
    if (reg.ValueExists(defaultInterval))
        seHowLong->setValue(reg.ReadInteger(defaultInterval));

    LoadWindowBounds(reg);

    const QString maximized = QStringLiteral("FormMaximized");
    if (reg.ValueExists(maximized) && reg.ReadBool(maximized))
        setWindowState(windowState() | Qt::WindowMaximized);

    const QString averageLine = QStringLiteral("GraphAverageLine");
    const QString dark = QStringLiteral("GraphDark");
    if (reg.ValueExists(averageLine))
        MenuViewAverageLine->setChecked(reg.ReadBool(averageLine));
    if (reg.ValueExists(dark))
        MenuViewDarkGraph->setChecked(reg.ReadBool(dark));

    const QString span = QStringLiteral("GraphSpanMinutes");
    if (reg.ValueExists(span)) {
        switch (reg.ReadInteger(span)) {
        case 10:
            Span10_btn->setChecked(true);
            break;
        case 30:
            Span30_btn->setChecked(true);
            break;
        case 60:
            Span60_btn->setChecked(true);
            break;
        case 240:
            Span240_btn->setChecked(true);
            break;
        default:
            SpanAll_btn->setChecked(true);
            break;
        }
    }
    FSpan.SpanMin = 0;
    for (QPushButton* button : {Span10_btn, Span30_btn, Span60_btn, Span240_btn}) {
        if (button->isChecked()) {
            FSpan.SpanMin = SpanGroup->id(button);
            break;
        }
    }
    reg.CloseKey();
}

void Tfrm_framework::LoadWindowBounds(ombrel::TRegistry& reg)
{
    // A place needs both corners; a lone one would be forgotten at the show,
    // which centres the window. Stored values may be anything a 32-bit
    // integer holds: the placer brings them onto a monitor at once (so that
    // the window never holds a size larger than the screen) and again when
    // shown, once its frame is known.
    const QString top = QStringLiteral("FormTop");
    const QString left = QStringLiteral("FormLeft");
    const QString width = QStringLiteral("FormWidth");
    const QString height = QStringLiteral("FormHeight");
    ombrel::RequestedBounds bounds{x(), y(), this->width(), this->height()};
    const bool corner = reg.ValueExists(top) && reg.ValueExists(left);
    bool sized = false;
    // What was read before a value that cannot be read still applies.
    const auto apply = [&] {
        if (corner) {
            m_placer->askBounds(bounds);
            m_placer->place();
        } else if (sized) {
            // Centred at the show; until then no larger than the screen.
            resize(ombrel::FitClientSize(bounds.width, bounds.height, minimumSize(),
                                         ombrel::WorkAreaOf(this), QMargins()));
        }
    };
    try {
        if (reg.ValueExists(top))
            bounds.top = reg.ReadInteger(top);
        if (reg.ValueExists(left))
            bounds.left = reg.ReadInteger(left);
        if (reg.ValueExists(width)) {
            bounds.width = reg.ReadInteger(width);
            sized = true;
        }
        if (reg.ValueExists(height)) {
            bounds.height = reg.ReadInteger(height);
            sized = true;
        }
    } catch (...) {
        apply();
        throw;
    }
    apply();
}

void Tfrm_framework::SaveSettingsToRegistry()
{
    ombrel::TRegistry reg;
    if (!reg.OpenKey(Key(), true))
        return;
    reg.WriteString(QStringLiteral("HostAddress"), HostAddress->text());
    reg.WriteString(QStringLiteral("PortAddress"), PortAddress->text());
    reg.WriteInteger(QStringLiteral("SampleInterval"), seHowLong->typedValue());

    // Only a window in its normal state has bounds worth keeping; a maximized
    // one keeps the normal bounds stored before.
    const Qt::WindowStates state = windowState();
    if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        reg.WriteInteger(QStringLiteral("FormTop"), y());
        reg.WriteInteger(QStringLiteral("FormLeft"), x());
        reg.WriteInteger(QStringLiteral("FormWidth"), width());
        reg.WriteInteger(QStringLiteral("FormHeight"), height());
    }
    reg.WriteBool(QStringLiteral("FormMaximized"),
                  (state & Qt::WindowMaximized) && !(state & Qt::WindowMinimized));

    reg.WriteBool(QStringLiteral("GraphAverageLine"), MenuViewAverageLine->isChecked());
    reg.WriteBool(QStringLiteral("GraphDark"), MenuViewDarkGraph->isChecked());
    reg.WriteInteger(QStringLiteral("GraphSpanMinutes"), GraphSpanMinutes());
    reg.CloseKey();
}

// An error of the store is shown where it happens: no exception may leave a
// handler that Qt called, and a failed save must not stop what the user
// asked for (a poller that started, a capture that began, the close).
void Tfrm_framework::ReportStoreError(const ombrel::ERegistryException& error)
{
    ombrel::CurrentDialogs().plain(QString::fromUtf8(error.what()));
}

void Tfrm_framework::LoadSettingsAtCreation()
{
    // The values read before the error stay, the rest keep their designed
    // values, and the window is still made.
    try {
        LoadSettingsFromRegistry();
    } catch (const ombrel::ERegistryException& error) {
        ReportStoreError(error);
    }
}

void Tfrm_framework::SaveSettingsAtSavePoint()
{
    try {
        SaveSettingsToRegistry();
    } catch (const ombrel::ERegistryException& error) {
        ReportStoreError(error);
    }
}

void Tfrm_framework::MenuEditSettingsClick()
{
    try {
        EditSettings();
    } catch (const ombrel::ERegistryException& error) {
        ReportStoreError(error);
    }
}

void Tfrm_framework::EditSettings()
{
    const QString oldHost = ombrel::TrimSpaces(HostAddress->text());
    QString host = oldHost;
    qint32 period = seHowLong->typedValue();
    const QString defaultHost = QString::fromUtf16(ombrel::REG_DEFAULT_HOST);
    const QString defaultInterval = QString::fromUtf16(ombrel::REG_DEFAULT_INTERVAL);
    {
        ombrel::TRegistry reg;
        if (reg.OpenKeyReadOnly(Key())) {
            if (reg.ValueExists(defaultHost))
                host = reg.ReadString(defaultHost);
            if (reg.ValueExists(defaultInterval))
                period = reg.ReadInteger(defaultInterval);
            reg.CloseKey();
        }
    }

    if (!TfrmSettings::Execute(this, host, period))
        return;

    // The main window takes the new values even when they could not be
    // stored; the failure is reported once they are applied.
    std::optional<ombrel::ERegistryException> storeError;
    try {
        ombrel::TRegistry reg;
        if (reg.OpenKey(Key(), true)) {
            reg.WriteString(defaultHost, host);
            reg.WriteInteger(defaultInterval, period);
            reg.CloseKey();
        }
    } catch (const ombrel::ERegistryException& error) {
        storeError = error;
    }

    HostAddress->setText(host);
    // A running capture keeps its period; the new default waits for the next.
    if (!FFileWrite)
        seHowLong->setValue(period);
    if (ombrel::TrimSpaces(host).compare(oldHost, Qt::CaseInsensitive) != 0 && FbCommandedStatus &&
        !FbCloseRequest)
        SwitchToNewHost();
    if (storeError)
        throw *storeError;
}
