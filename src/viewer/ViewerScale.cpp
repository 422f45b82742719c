/*
 * Stores four scale options in the registry and lets the user edit them in a small group of
 * controls. Show puts a set of options into the controls, and an edit by the user runs through
 * Changed, which hands the complete new set to onChanged. The controls do not save anything
 * themselves; whoever sets onChanged decides what happens to the values.
 */
#include "ViewerScale.h"

#include "Registry.h"
#include "SettingsKey.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QLabel>
#include <QSpinBox>

namespace {

QString KeyPath()
{
    return QString::fromUtf16(ombrel::REG_KEY_PATH);
}

} // namespace

TViewerScale LoadViewerScale()
{
    TViewerScale scale;
    ombrel::TRegistry reg;
    if (!reg.OpenKeyReadOnly(KeyPath()))
        return scale;
    // The target is assigned only after a successful read, so a missing value or an exception
    // leaves the default in place. Catching it per value lets the remaining ones still load.
    auto readBool = [&reg](const char* name, bool& into) {
        try {
            if (reg.ValueExists(QString::fromLatin1(name)))
                into = reg.ReadBool(QString::fromLatin1(name));
        } catch (const ombrel::ERegistryException&) {
        }
    };
    auto readInt = [&reg](const char* name, int& into) {
        try {
            if (reg.ValueExists(QString::fromLatin1(name)))
                into = reg.ReadInteger(QString::fromLatin1(name));
        } catch (const ombrel::ERegistryException&) {
        }
    };
    readBool("ViewerScaleFixed", scale.Fixed);
    readInt("ViewerScaleLow", scale.Low);
    readInt("ViewerScaleHigh", scale.High);
    readBool("ViewerFill", scale.Fill);
    reg.CloseKey();
    return scale;
}

void SaveViewerScale(const TViewerScale& scale)
{
    // The first write that throws ends the run; values written before it stay stored.
    try {
        ombrel::TRegistry reg;
        if (!reg.OpenKey(KeyPath(), true))
            return;
        reg.WriteBool(QStringLiteral("ViewerScaleFixed"), scale.Fixed);
        reg.WriteInteger(QStringLiteral("ViewerScaleLow"), scale.Low);
        reg.WriteInteger(QStringLiteral("ViewerScaleHigh"), scale.High);
        reg.WriteBool(QStringLiteral("ViewerFill"), scale.Fill);
        reg.CloseKey();
    } catch (const ombrel::ERegistryException&) {
    }
}

ViewerScaleControls::ViewerScaleControls(QWidget* parent) : QWidget(parent)
{
    auto* grid = new QGridLayout(this);
    grid->setContentsMargins(0, 0, 0, 0);
    Fixed_chk = new QCheckBox(QStringLiteral("Fixed scale"), this);
    Fixed_chk->setToolTip(QStringLiteral("Keeps the value axis between the limits below."));
    auto spin = [this](const QString& name) {
        auto* s = new QSpinBox(this);
        s->setAccessibleName(name);
        // The spin boxes clamp what Show sets, so a stored 400 appears as 50.
        s->setRange(-200, 50);
        s->setSuffix(QStringLiteral(" dBm"));
        return s;
    };
    Low_edt = spin(QStringLiteral("Scale low"));
    High_edt = spin(QStringLiteral("Scale high"));
    Fill_chk = new QCheckBox(QStringLiteral("Fill under the line"), this);
    grid->addWidget(Fixed_chk, 0, 0, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Low"), this), 1, 0);
    grid->addWidget(Low_edt, 1, 1);
    grid->addWidget(new QLabel(QStringLiteral("High"), this), 2, 0);
    grid->addWidget(High_edt, 2, 1);
    grid->addWidget(Fill_chk, 3, 0, 1, 2);
    connect(Fixed_chk, &QCheckBox::toggled, this, &ViewerScaleControls::Changed);
    connect(Fill_chk, &QCheckBox::toggled, this, &ViewerScaleControls::Changed);
    connect(Low_edt, &QSpinBox::valueChanged, this, &ViewerScaleControls::Changed);
    connect(High_edt, &QSpinBox::valueChanged, this, &ViewerScaleControls::Changed);
}

// The setters emit their signals at once, so Changed runs in the middle of this. m_showing keeps
// it from reporting a half-filled set, such as a new low limit with the old high one.
void ViewerScaleControls::Show(const TViewerScale& scale)
{
    m_showing = true;
    Fixed_chk->setChecked(scale.Fixed);
    Low_edt->setValue(scale.Low);
    High_edt->setValue(scale.High);
    Fill_chk->setChecked(scale.Fill);
    // Set directly because toggled fires only on a change: showing Fixed as false on a box that is
    // already unticked sends no signal, and the limits would stay enabled.
    Low_edt->setEnabled(scale.Fixed);
    High_edt->setEnabled(scale.Fixed);
    m_showing = false;
}

// The order must follow the fields of TViewerScale; swapping the two limits would still compile.
TViewerScale ViewerScaleControls::Value() const
{
    return {Fixed_chk->isChecked(), Low_edt->value(), High_edt->value(), Fill_chk->isChecked()};
}

// The limits follow the check box even while Show is running; only the callback is held back.
void ViewerScaleControls::Changed()
{
    Low_edt->setEnabled(Fixed_chk->isChecked());
    High_edt->setEnabled(Fixed_chk->isChecked());
    if (!m_showing && onChanged)
        onChanged(Value());
}
