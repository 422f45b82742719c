#pragma once
// The capture folder as the user typed it in the settings, with references
// to the environment expanded. The text is read here and nowhere else: no
// shell ever sees it, so nothing in it can run.
//
// What is expanded:
// - a leading "~", alone or before "/", is the home folder;
// - $NAME, ${NAME} and %NAME% (NAME: a letter or "_", then letters, digits
//   and "_") are the variable's value.
// A variable that is not set, or set to nothing, stays as written: an empty
// HOME must not turn "$HOME/captures" into "/captures", a folder of the
// system's; the name shown in the failure then says what went wrong.
// "~user", a lone "$" or "%" and anything else are copied as they stand.
// A result that is no absolute path is taken under the home folder (the
// program may be started from any folder); separators are cleaned, a
// trailing one dropped. Spaces around the text are dropped (a name pasted
// from elsewhere), and a text of nothing else stays empty: the designed
// folder.

#include <QString>

#include <functional>
#include <optional>

namespace ombrel {

// The value of an environment variable; nothing when it is not set.
using EnvironmentLookup = std::function<std::optional<QString>(const QString& name)>;

QString ExpandFolderReferences(const QString& typed, const EnvironmentLookup& lookup,
                               const QString& homeFolder);
// With this process's environment and the user's home folder.
QString ExpandFolderReferences(const QString& typed);

} // namespace ombrel
