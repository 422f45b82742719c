/*
 * Turns the OMBREL_FILE_VERSION macro, which must be a string literal, into a QString.
 */
#include "FileVersion.h"

QString FileVersion()
{
    return QStringLiteral(OMBREL_FILE_VERSION);
}
