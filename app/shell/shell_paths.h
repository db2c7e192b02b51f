// Path helpers of the shell: the base library's standard form of a path as a QString.
#ifndef QARN_APP_SHELL_SHELL_PATHS_H
#define QARN_APP_SHELL_SHELL_PATHS_H

#include <QString>

namespace qarn::app {

// "\" becomes "/", runs of separators collapse (a leading run is kept).
QString standardisePath(const QString& path);

// A name inside a folder, whether or not the folder was typed with its trailing "/".
QString joinPath(const QString& folder, const QString& name);

// A folder as the user typed or pasted it, in the form the program writes into: the spaces around
// it trimmed, and a leading "~" (alone or before "/") the user's home folder.
QString typedFolder(const QString& typed);

// What keeps a typed folder, in that form, from being used before any access is tried.
enum class FolderProblem { None, NotSet, NotFullPath };
FolderProblem typedFolderProblem(const QString& folder);

}  // namespace qarn::app

#endif
