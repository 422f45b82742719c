/*
 * Defines the launch log category with warnings as its default threshold.
 */
#include "LaunchLog.h"

namespace ombrel {
Q_LOGGING_CATEGORY(lcLaunch, "ombrel.launch", QtWarningMsg)
}
