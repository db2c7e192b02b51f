#include "shell_paths.h"

#include <limits.h>

#include <vector>

#include "qarnbase/path.h"

namespace qarn::app {

QString standardisePath(const QString& path) {
    const QByteArray bytes = path.toUtf8();
    std::vector<char> out(size_t(bytes.size()) + 2);
    if (LumoBase_StandardiseFileName(bytes.constData(), out.data(), LumoUInt(out.size())) != 0)
        return path;
    return QString::fromUtf8(out.data());
}

QString joinPath(const QString& folder, const QString& name) {
    return standardisePath(folder + "/" + name);
}

}  // namespace qarn::app
