/*
 * Moves settings between the per-user key and plain structs for the main window and the settings
 * dialog. Reading fills only the values that exist and writing skips those that are unset, so an
 * absent value stays distinct from a stored zero or empty text. The dialog's path reads its
 * defaults, lets the user edit them and writes them back only after OK.
 */
#include "MainWindowSettings.h"

#include "SettingsForm.h"
#include "SettingsKey.h"

namespace ombrel {

namespace {

QString Key()
{
    return QString::fromUtf16(REG_KEY_PATH);
}

// The reader is passed as a pointer to a TRegistry method, so one template serves every type. A
// missing name leaves the target as it was, which is what lets a second read override a first.
template <typename T, typename Read>
void ReadIfStored(const TRegistry& reg, const QString& name, std::optional<T>& into, Read read)
{
    if (reg.ValueExists(name))
        into = (reg.*read)(name);
}

void ReadStored(TRegistry& reg, MainWindowSettings& s)
{
    // These must come before the defaults, as the last value found stays. With a SampleInterval of
    // 500 and a default of 1000 the interval is 1000; without the default it remains 500.
    ReadIfStored(reg, QStringLiteral("HostAddress"), s.host, &TRegistry::ReadString);
    ReadIfStored(reg, QStringLiteral("PortAddress"), s.port, &TRegistry::ReadString);
    ReadIfStored(reg, QStringLiteral("SampleInterval"), s.interval, &TRegistry::ReadInteger);
    // The dialog's defaults win over the values last used.
    ReadIfStored(reg, QString::fromUtf16(REG_DEFAULT_HOST), s.host, &TRegistry::ReadString);
    ReadIfStored(reg, QString::fromUtf16(REG_DEFAULT_INTERVAL), s.interval,
                 &TRegistry::ReadInteger);
    // A place needs both corners; a lone one would be forgotten at the show,
    // which centres the window.
    s.placeStored =
        reg.ValueExists(QStringLiteral("FormTop")) && reg.ValueExists(QStringLiteral("FormLeft"));
    // A corner stored alone is still read into its field, so placeStored is what tells whether the
    // pair can be used.
    ReadIfStored(reg, QStringLiteral("FormTop"), s.top, &TRegistry::ReadInteger);
    ReadIfStored(reg, QStringLiteral("FormLeft"), s.left, &TRegistry::ReadInteger);
    ReadIfStored(reg, QStringLiteral("FormWidth"), s.width, &TRegistry::ReadInteger);
    ReadIfStored(reg, QStringLiteral("FormHeight"), s.height, &TRegistry::ReadInteger);
    ReadIfStored(reg, QStringLiteral("FormMaximized"), s.maximized, &TRegistry::ReadBool);
    ReadIfStored(reg, QStringLiteral("GraphAverageLine"), s.averageLine, &TRegistry::ReadBool);
    ReadIfStored(reg, QStringLiteral("GraphDark"), s.dark, &TRegistry::ReadBool);
    ReadIfStored(reg, QStringLiteral("GraphSpanMinutes"), s.spanMinutes, &TRegistry::ReadInteger);
}

// An unset value is skipped, not deleted, so what the key already holds under that name survives.
template <typename T, typename Write>
void WriteIfSet(TRegistry& reg, const QString& name, const std::optional<T>& value, Write write)
{
    if (value)
        (reg.*write)(name, *value);
}

} // namespace

MainWindowSettings ReadMainWindowSettings(std::optional<ERegistryException>& error)
{
    // Declared outside the try block so that values read before an exception are still returned.
    // The caller's error is assigned only when one is caught.
    MainWindowSettings settings;
    try {
        TRegistry reg;
        if (!reg.OpenKeyReadOnly(Key()))
            return settings;
        ReadStored(reg, settings);
        reg.CloseKey();
    } catch (const ERegistryException& raised) {
        error = raised;
    }
    return settings;
}

void WriteMainWindowSettings(const MainWindowSettings& s)
{
    TRegistry reg;
    if (!reg.OpenKey(Key(), true))
        return;
    WriteIfSet(reg, QStringLiteral("HostAddress"), s.host, &TRegistry::WriteString);
    WriteIfSet(reg, QStringLiteral("PortAddress"), s.port, &TRegistry::WriteString);
    WriteIfSet(reg, QStringLiteral("SampleInterval"), s.interval, &TRegistry::WriteInteger);
    // When the bounds are unset, as for a maximized window, the normal bounds saved earlier stay
    // in the key beside the new FormMaximized.
    WriteIfSet(reg, QStringLiteral("FormTop"), s.top, &TRegistry::WriteInteger);
    WriteIfSet(reg, QStringLiteral("FormLeft"), s.left, &TRegistry::WriteInteger);
    WriteIfSet(reg, QStringLiteral("FormWidth"), s.width, &TRegistry::WriteInteger);
    WriteIfSet(reg, QStringLiteral("FormHeight"), s.height, &TRegistry::WriteInteger);
    WriteIfSet(reg, QStringLiteral("FormMaximized"), s.maximized, &TRegistry::WriteBool);
    WriteIfSet(reg, QStringLiteral("GraphAverageLine"), s.averageLine, &TRegistry::WriteBool);
    WriteIfSet(reg, QStringLiteral("GraphDark"), s.dark, &TRegistry::WriteBool);
    WriteIfSet(reg, QStringLiteral("GraphSpanMinutes"), s.spanMinutes, &TRegistry::WriteInteger);
    reg.CloseKey();
}

std::optional<EditedDefaults> EditSettingsDefaults(QWidget* parent, const QString& host,
                                                   qint32 period)
{
    // The initializers follow the member order of EditedDefaults, in which the empty storeError
    // sits between the radio and the run choice.
    EditedDefaults edited{host, period, RadioChoice{}, std::nullopt, RunChoice{}, WebPageChoice{}};
    const QString defaultHost = QString::fromUtf16(REG_DEFAULT_HOST);
    const QString defaultInterval = QString::fromUtf16(REG_DEFAULT_INTERVAL);
    {
        // The inner block ends this registry object before the modal dialog opens. An exception
        // here passes to the caller and no dialog appears, whereas one from the later writing is
        // returned in storeError.
        TRegistry reg;
        if (reg.OpenKeyReadOnly(Key())) {
            if (reg.ValueExists(defaultHost))
                edited.host = reg.ReadString(defaultHost);
            if (reg.ValueExists(defaultInterval))
                edited.period = reg.ReadInteger(defaultInterval);
            ReadRadioChoice(reg, edited.radio);
            ReadRunChoice(reg, edited.run);
            ReadWebPageChoice(reg, edited.web);
            reg.CloseKey();
        }
    }

    // Leaving without OK returns before any write, so the stored defaults stay as they were.
    if (!TfrmSettings::Execute(parent, edited.host, edited.period, edited.radio, edited.run,
                               edited.web))
        return std::nullopt;

    try {
        TRegistry reg;
        if (reg.OpenKey(Key(), true)) {
            reg.WriteString(defaultHost, edited.host);
            reg.WriteInteger(defaultInterval, edited.period);
            WriteRadioChoice(reg, edited.radio);
            WriteRunChoice(reg, edited.run);
            WriteWebPageChoice(reg, edited.web);
            reg.CloseKey();
        }
    } catch (const ERegistryException& error) {
        // Values written before the exception remain stored and the later ones do not, yet the
        // caller receives the full set the user confirmed.
        edited.storeError = error;
    }
    return edited;
}

} // namespace ombrel
