// The main window's settings: its controls copied to the per-user key at
// the save points and back once at creation, the placement of a restored
// window on a monitor, and Edit > Settings.

#include "Tarnwick_U.h"

#include "DesignedPlaces.h"
#include "FolderReferences.h"
#include "RadioSelector.h"
#include "RunChoice.h"
#include "ScreenFit.h"
#include "Text.h"

#include <QAbstractButton>
#include <QAction>
#include <QButtonGroup>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>
#include <optional>

void Tfrm_framework::LoadSettingsFromRegistry()
{
    std::optional<ombrel::ERegistryException> error;
    const ombrel::MainWindowSettings s = ombrel::ReadMainWindowSettings(error);
    // The values read before an error stay, the rest keep their designed
    // values.
    if (s.host)
        HostAddress->setText(*s.host);
    if (s.port)
        PortAddress->setText(*s.port);
    if (s.interval)
        seHowLong->setValue(*s.interval);
    LoadWindowBounds(s);
    if (s.maximized.value_or(false))
        setWindowState(windowState() | Qt::WindowMaximized);
    if (s.averageLine)
        MenuViewAverageLine->setChecked(*s.averageLine);
    if (s.dark)
        MenuViewDarkGraph->setChecked(*s.dark);
    if (s.spanMinutes) {
        QAbstractButton* span = SpanGroup->button(*s.spanMinutes);
        (span && *s.spanMinutes > 0 ? span : SpanAll_btn)->setChecked(true);
    }
    m_spanButtons->span().SpanMin = std::max(0, SpanGroup->checkedId());
    if (error)
        throw *error;
    ApplyRadioChoice(ombrel::LoadRadioChoice());
    ApplyCaptureFolder(false);
}

void Tfrm_framework::ApplyCaptureFolder(bool onlyWhenChanged)
{
    const QString typed = ombrel::LoadRunChoice().captureFolder;
    if (onlyWhenChanged && typed == m_captureFolderChoice)
        return;
    m_captureFolderChoice = typed;
    // Empty keeps the designed folder.
    m_station->setCaptureFolder(QFile::encodeName(ombrel::ExpandFolderReferences(typed)));
}

void Tfrm_framework::ApplyRadioChoice(const ombrel::RadioChoice& choice)
{
    m_radioChoice = choice;
    const bool hamlib = choice.kind == ombrel::RadioKind::Hamlib;
    if (hamlib)
        m_radio->chooseHamlib(choice.rig);
    else
        m_radio->chooseK4();
    HostAddress->setVisible(!hamlib);
    PortAddress->setVisible(!hamlib);
    Portlabel->setVisible(!hamlib);
    RigName->setText(ombrel::HamlibRigDescription(choice.rig));
    RigName->setToolTip(RigName->text());
    RigName->setVisible(hamlib);
    HostLabel->setText(hamlib ? QStringLiteral("Radio:") : QStringLiteral("Host:"));
    HostLabel->adjustSize();
    HostLabel->move(RigName->x() - m_places->length(4) - HostLabel->width(), HostLabel->y());
    Label3->setText(hamlib ? QStringLiteral("Rig:") : QStringLiteral("IP Address:"));
    Label3->adjustSize();
}

void Tfrm_framework::LoadWindowBounds(const ombrel::MainWindowSettings& stored)
{
    // A place needs both corners; a lone one would be forgotten at the show,
    // which centres the window. Stored values may be anything a 32-bit
    // integer holds: the placer brings them onto a monitor at once (so that
    // the window never holds a size larger than the screen) and again when
    // shown, once its frame is known. What was read before a value that
    // could not be read still applies.
    const ombrel::RequestedBounds bounds{stored.left.value_or(x()), stored.top.value_or(y()),
                                         stored.width.value_or(width()),
                                         stored.height.value_or(height())};
    if (stored.placeStored) {
        m_placer->askBounds(bounds);
        m_placer->place();
    } else if (stored.width || stored.height) {
        // Centred at the show; until then no larger than the screen.
        resize(ombrel::FitClientSize(bounds.width, bounds.height, minimumSize(),
                                     ombrel::WorkAreaOf(this), QMargins()));
    }
}

void Tfrm_framework::SaveSettingsToRegistry()
{
    ombrel::MainWindowSettings s;
    s.host = HostAddress->text();
    s.port = PortAddress->text();
    s.interval = seHowLong->typedValue();
    // Only a window in its normal state has bounds worth keeping; a maximized
    // one keeps the normal bounds stored before.
    const Qt::WindowStates state = windowState();
    if (!(state & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen))) {
        s.top = y();
        s.left = x();
        s.width = width();
        s.height = height();
    }
    s.maximized = (state & Qt::WindowMaximized) && !(state & Qt::WindowMinimized);
    s.averageLine = MenuViewAverageLine->isChecked();
    s.dark = MenuViewDarkGraph->isChecked();
    s.spanMinutes = GraphSpanMinutes();
    ombrel::WriteMainWindowSettings(s);
}

// An error of the store is shown where it happens: no exception may leave a
// handler that Qt called, and a failed save must not stop what the user
// asked for (a poller that started, a capture that began, the close). At
// creation the values read before the error stay, the rest keep their
// designed values, and the window is still made.
void Tfrm_framework::ShowingStoreErrors(void (Tfrm_framework::*step)())
{
    try {
        (this->*step)();
    } catch (const ombrel::ERegistryException& error) {
        ombrel::CurrentDialogs().plain(QString::fromUtf8(error.what()));
    }
}

void Tfrm_framework::SaveSettingsAtSavePoint()
{
    ShowingStoreErrors(&Tfrm_framework::SaveSettingsToRegistry);
}

void Tfrm_framework::MenuEditSettingsClick()
{
    ShowingStoreErrors(&Tfrm_framework::EditSettings);
}

void Tfrm_framework::EditSettings()
{
    const QString oldHost = ombrel::TrimSpaces(HostAddress->text());
    const std::optional<ombrel::EditedDefaults> edited =
        ombrel::EditSettingsDefaults(this, oldHost, seHowLong->typedValue());
    if (!edited)
        return;
    // The main window takes the new values even when they could not be
    // stored; the failure is reported once they are applied.
    HostAddress->setText(edited->host);
    // A running capture keeps its period; the new default waits for the next.
    if (!m_station->state().capturing)
        seHowLong->setValue(edited->period);
    const bool radioChanged = edited->radio != m_radioChoice;
    if (radioChanged)
        ApplyRadioChoice(edited->radio);
    const bool hostChanged =
        ombrel::TrimSpaces(edited->host).compare(oldHost, Qt::CaseInsensitive) != 0;
    // A link that is wanted moves to the radio now chosen.
    if (radioChanged || (hostChanged && m_radioChoice.kind == ombrel::RadioKind::K4))
        m_station->HostChanged();
    // The dialog stores the capture folder itself; the next capture goes
    // there (a running one keeps its folder).
    ApplyCaptureFolder(true);
    // The page is served as now stored (Off, this computer, other devices).
    ApplyWebPageChoice();
    if (edited->storeError)
        throw *edited->storeError;
}
