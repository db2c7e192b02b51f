// The shell's one road to the desktop's programs: files and links are handed to the desktop's
// default handler for their type. Tests replace the opener to see what would have been opened.
#ifndef QARN_APP_SHELL_DESKTOP_OPENER_H
#define QARN_APP_SHELL_DESKTOP_OPENER_H

#include <QUrl>

namespace qarn::app {

class DesktopOpener {
public:
    virtual ~DesktopOpener() = default;
    // True when the desktop took the request.
    virtual bool openUrl(const QUrl& url);
};

// The opener in use; replaceDesktopOpener(nullptr) puts the default back. The caller keeps
// ownership.
DesktopOpener& desktopOpener();
void replaceDesktopOpener(DesktopOpener* replacement);

// Opens a local file with its type's default program.
bool openLocalFile(const QString& path);

}  // namespace qarn::app

#endif
