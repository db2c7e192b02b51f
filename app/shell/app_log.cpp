/*
 * Installs a process-wide Qt message handler that writes Qt's messages to the program's log, each
 * at the level matching its severity.
 */
#include "app_log.h"

#include <QString>
#include <QtGlobal>

namespace qarn::app {

LumoLogHandle g_logHandle = nullptr;

namespace {

void toLog(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Named so the bytes outlive the log call; passing them through "%s" keeps percent signs in a
    // message literal.
    const QByteArray line = text.toUtf8();
    switch (type) {
        case QtDebugMsg:
            DebugLog(g_logHandle, "%s", line.constData());
            break;
        case QtInfoMsg:
            InfoLog(g_logHandle, "%s", line.constData());
            break;
        case QtWarningMsg:
            WarnLog(g_logHandle, "%s", line.constData());
            break;
        case QtCriticalMsg:
        case QtFatalMsg:
            ErrorLog(g_logHandle, "%s", line.constData());
            break;
    }
}

}  // namespace

void routeQtMessagesToLog() { qInstallMessageHandler(toLog); }

}  // namespace qarn::app
