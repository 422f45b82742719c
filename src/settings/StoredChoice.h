#pragma once
// The one way a plain choice is loaded from the per-user settings key:
// the designed value, with whatever the key holds read over it. The store's
// errors reach the caller.

#include "Registry.h"
#include "SettingsKey.h"

#include <QString>

namespace ombrel {

template <typename Choice>
Choice LoadStoredChoice(void (*read)(const TRegistry&, Choice&))
{
    Choice choice;
    TRegistry reg;
    if (reg.OpenKeyReadOnly(QString::fromUtf16(REG_KEY_PATH))) {
        read(reg, choice);
        reg.CloseKey();
    }
    return choice;
}

} // namespace ombrel
