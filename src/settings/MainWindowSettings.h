#pragma once
// The main window's values in the per-user settings key: what it reads once
// at creation, what it writes at each save point, and the settings
// dialog's defaults that Edit > Settings reads and stores. Plain values; the
// window applies them to its controls and shows what the store raises.

#include "RadioChoice.h"
#include "Registry.h"
#include "RunChoice.h"
#include "WebPageChoice.h"

#include <QString>
#include <QtGlobal>

#include <optional>

class QWidget;

namespace ombrel {

struct MainWindowSettings
{
    std::optional<QString> host;
    std::optional<QString> port;
    std::optional<qint32> interval;
    // The normal bounds; written only while the window is in its normal
    // state.
    std::optional<qint32> top;
    std::optional<qint32> left;
    std::optional<qint32> width;
    std::optional<qint32> height;
    // Both corners were stored: the window has a place of its own.
    bool placeStored = false;
    std::optional<bool> maximized;
    std::optional<bool> averageLine;
    std::optional<bool> dark;
    std::optional<qint32> spanMinutes;
};

// The stored values, the dialog's defaults put over the host and interval
// last used; nothing for a value that is not stored. A store error ends
// the reading: what was read before it is returned with the error.
MainWindowSettings ReadMainWindowSettings(std::optional<ERegistryException>& error);

// Writes every value that is set. Throws ERegistryException.
void WriteMainWindowSettings(const MainWindowSettings& settings);

// Edit > Settings: the dialog over the stored defaults (host and period
// given when none are stored), the radio chosen, how the logger runs on its
// own and the live web page; on OK the new values, which are stored. Those
// who act on the running and web page values read them from the store.
struct EditedDefaults
{
    QString host;
    qint32 period = 0;
    RadioChoice radio;
    // The values hold even when they could not be stored.
    std::optional<ERegistryException> storeError;
    RunChoice run;
    WebPageChoice web;
};
std::optional<EditedDefaults> EditSettingsDefaults(QWidget* parent, const QString& host,
                                                   qint32 period);

} // namespace ombrel
