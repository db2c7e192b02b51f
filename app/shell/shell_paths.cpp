/*
 * Brings folder and file paths into the form the shell uses and checks typed folders by their text
 * alone, without touching the disk.
 */
#include "shell_paths.h"

#include <limits.h>

#include <QDir>
#include <vector>

#include "qarnbase/path.h"

namespace qarn::app {

QString standardisePath(const QString& path) {
    const QByteArray bytes = path.toUtf8();
    std::vector<char> out(size_t(bytes.size()) + 2);
    // When the library reports a failure, the path is returned unchanged.
    if (LumoBase_StandardiseFileName(bytes.constData(), out.data(), LumoUInt(out.size())) != 0)
        return path;
    return QString::fromUtf8(out.data());
}

QString joinPath(const QString& folder, const QString& name) {
    return standardisePath(folder + "/" + name);
}

QString typedFolder(const QString& typed) {
    const QString folder = typed.trimmed();
    if (folder == QLatin1String("~")) return QDir::homePath();
    // mid(1) keeps the slash: with home "/home/u", "~/scans" becomes "/home/u/scans". "~name" is
    // not expanded and later counts as NotFullPath.
    if (folder.startsWith(QLatin1String("~/"))) return QDir::homePath() + folder.mid(1);
    return folder;
}

FolderProblem typedFolderProblem(const QString& folder) {
    if (folder.isEmpty()) return FolderProblem::NotSet;
    // A relative folder would be taken from wherever the program was started.
    if (!folder.startsWith('/')) return FolderProblem::NotFullPath;
    return FolderProblem::None;
}

}  // namespace qarn::app
