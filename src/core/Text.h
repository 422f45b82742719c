#pragma once
// Small text helpers whose exact rules other parts of the program rely on.

#include <QString>
#include <QStringView>

namespace ombrel {

// Removes leading and trailing characters at or below the space (U+0020):
// blanks and control characters, not other Unicode white space.
QString TrimSpaces(QStringView s);

// True for a dotted-quad IPv4 address: after TrimSpaces, exactly four pieces
// separated by ".", each 1 to 3 decimal digits with a value of at most 255.
bool IPTest(QStringView s);

} // namespace ombrel
