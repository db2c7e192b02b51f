/*
 * Sends URLs and local files through one replaceable opener, which is the QDesktopServices one
 * until another is set.
 */
#include "desktop_opener.h"

#include <QDesktopServices>

namespace qarn::app {

namespace {

DesktopOpener g_defaultOpener;
DesktopOpener* g_currentOpener = &g_defaultOpener;

}  // namespace

bool DesktopOpener::openUrl(const QUrl& url) { return QDesktopServices::openUrl(url); }

DesktopOpener& desktopOpener() { return *g_currentOpener; }

void replaceDesktopOpener(DesktopOpener* replacement) {
    // The replacement must outlive its use here, or be reset before it is destroyed.
    g_currentOpener = replacement ? replacement : &g_defaultOpener;
}

bool openLocalFile(const QString& path) {
    return desktopOpener().openUrl(QUrl::fromLocalFile(path));
}

}  // namespace qarn::app
