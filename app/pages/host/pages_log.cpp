/*
 * Keeps one log handle for the process in an atomic.
 */
#include "host/pages_log.h"

#include <atomic>

namespace {
std::atomic<LumoLogHandle> g_handle{nullptr};
}

void setPagesLogHandle(LumoLogHandle handle) { g_handle.store(handle); }

LumoLogHandle pagesLogHandle() { return g_handle.load(); }
