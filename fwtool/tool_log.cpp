/*
 * Guards one process-wide log handle with a mutex; a null handle means closed, so opening twice
 * keeps the first handle and closing twice does nothing.
 */
#include "tool_log.h"

#include <mutex>

#include "QarnCommonLog.h"

namespace qarn::fwtool {

namespace {
std::mutex g_mutex;
LumoLogHandle g_log = nullptr;
}  // namespace

void openToolLog() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (!g_log) g_log = EnableLog(nullptr, "TervanaScan", "app");
}

void closeToolLog() {
    std::lock_guard<std::mutex> lock(g_mutex);
    if (g_log) DisableLog(g_log);
    g_log = nullptr;
}

void toolLog(const QString& line) {
    std::lock_guard<std::mutex> lock(g_mutex);
    // The fixed "%s" keeps percent signs in the line from being read as format codes.
    if (g_log) ErrorLog(g_log, "%s", line.toUtf8().constData());
}

}  // namespace qarn::fwtool
