#pragma once
// The program's file version as shown in the main window's caption.

#include <QString>

QString FileVersion();
