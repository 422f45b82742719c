#pragma once
// The log of starting and handing over ("ombrel.launch"): quiet unless
// asked for, e.g. QT_LOGGING_RULES="ombrel.launch.info=true" on the
// command line to see where a start went and which files it opened.

#include <QLoggingCategory>

namespace ombrel {
Q_DECLARE_LOGGING_CATEGORY(lcLaunch)
}
