// Load and unload: the log handle and libcurl's one global initialisation.
#include "library.h"

#include <curl/curl.h>

namespace qarn::netclient {
namespace {

LumoLogHandle g_log = nullptr;

__attribute__((constructor)) void library_load() {
    g_log = EnableLog(nullptr, "TervanaScan", "app");
    curl_global_init(CURL_GLOBAL_ALL);
}

__attribute__((destructor)) void library_unload() {
    curl_global_cleanup();
    if (g_log) DisableLog(g_log);
    g_log = nullptr;
}

}  // namespace

LumoLogHandle log_handle() { return g_log; }

}  // namespace qarn::netclient
