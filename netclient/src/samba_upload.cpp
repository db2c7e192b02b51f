// Upload of one local file to an SMB share, through the SMB plug-in beside this library.
#include <sys/stat.h>

#include <cstdio>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "QarnBase.h"
#include "QarnVersion.h"
#include "library.h"
#include "qarn_smb/smb_plugin.h"
#include "settings.h"
#include "smb_url.h"

using namespace qarn::netclient;

namespace {

// The plug-in's calls, loaded for one upload from this library's own folder.
class SmbPlugin {
public:
    SmbPlugin() {
        const std::string path = own_folder() + QARN_SMB_PLUGIN_FILE;
        // The base library judges the plug-in by the trust rule, and logs a refusal, before
        // anything of it runs.
        if (LumoBase_CreateDll(path.c_str(), &library_) != LUMO_OK) {
            library_ = nullptr;
            problem_ = "plug-in " + path + " does not load";
            return;
        }
        loaded_ = find("QarnSmbConnect", &connect) && find("QarnSmbOpenForWrite", &open) &&
                  find("QarnSmbWrite", &write) && find("QarnSmbCloseFile", &close_file) &&
                  find("QarnSmbError", &error) && find("QarnSmbDisconnect", &disconnect);
        if (!loaded_) problem_ = "plug-in " + path + " lacks its calls";
    }
    ~SmbPlugin() {
        if (library_) LumoBase_DestroyDll(library_);
    }
    SmbPlugin(const SmbPlugin&) = delete;
    SmbPlugin& operator=(const SmbPlugin&) = delete;
    bool loaded() const { return loaded_; }
    // Why the plug-in is not loaded.
    const std::string& problem() const { return problem_; }

    QarnSmbConnectFunc connect = nullptr;
    QarnSmbOpenForWriteFunc open = nullptr;
    QarnSmbWriteFunc write = nullptr;
    QarnSmbCloseFileFunc close_file = nullptr;
    QarnSmbErrorFunc error = nullptr;
    QarnSmbDisconnectFunc disconnect = nullptr;

private:
    static std::string own_folder() {
        static const int anchor = 0;
        char module[4096] = {};
        char folder[4096] = {};
        if (LumoBase_GetModuleName(&anchor, module, sizeof module) != LUMO_OK ||
            LumoBase_GetFilePath(module, folder, sizeof folder) != LUMO_OK)
            return std::string();
        return folder;
    }
    template <typename F>
    bool find(const char* name, F* out) {
        void* proc = nullptr;
        if (LumoBase_GetDllProcAddress(library_, name, &proc) != LUMO_OK || !proc) return false;
        *out = reinterpret_cast<F>(proc);
        return true;
    }

    LumoDll library_ = nullptr;
    bool loaded_ = false;
    std::string problem_;
};

// Ends the session (and with it closes what is open) when the upload returns.
struct Session {
    const SmbPlugin& plugin;
    QarnSmbSession* session;
    ~Session() {
        if (session) plugin.disconnect(session);
    }
};

void log_client_message(void* /*user*/, int level, const char* text) {
    if (level <= 0)
        ErrorLog(log_handle(), "smb: %s", text);
    else
        DebugLog(log_handle(), "smb: %s", text);
}

struct File {
    FILE* f = nullptr;
    explicit File(FILE* file) : f(file) {}
    ~File() {
        if (f) std::fclose(f);
    }
};

}  // namespace

LumoUInt LumoVersion_SambaUpload(const char* url, const char* localPath) {
    if (!url || !localPath) return 3;
    SmbUrl target;
    if (!parse_smb_url(url, &target)) {
        ErrorLog(log_handle(), "SambaUpload: not an smb:// URL of a file");
        return 1;
    }
    File file(std::fopen(localPath, "rb"));
    if (!file.f) {
        ErrorLog(log_handle(), "SambaUpload: cannot open %s", localPath);
        return 1;
    }
    struct stat st {};
    if (fstat(fileno(file.f), &st) != 0) return 1;
    // An empty file is refused before the remote file is created or truncated.
    if (st.st_size <= 0) {
        ErrorLog(log_handle(), "SambaUpload: %s is empty", localPath);
        return 1;
    }
    std::vector<char> content;
    try {
        content.resize(size_t(st.st_size));
    } catch (const std::bad_alloc&) {
        return 2;
    }
    if (std::fread(content.data(), 1, content.size(), file.f) != content.size()) {
        ErrorLog(log_handle(), "SambaUpload: cannot read %s", localPath);
        return 1;
    }

    SmbPlugin plugin;
    if (!plugin.loaded()) {
        ErrorLog(log_handle(), "SambaUpload: SMB not available (%s)", plugin.problem().c_str());
        return 1;
    }
    const bool guest = !target.has_user;
    Session s{plugin,
              plugin.connect(target.domain.c_str(), guest ? "Guest" : target.user.c_str(),
                             guest ? "" : target.password.c_str(), guest ? 1 : 0, target.port,
                             load_settings().stall_seconds * 1000, log_client_message, nullptr)};
    if (!s.session) return 1;
    if (plugin.open(s.session, target.server.c_str(), target.share.c_str(), target.path.c_str()) !=
        0) {
        ErrorLog(log_handle(), "SambaUpload: %s", plugin.error(s.session));
        return 1;
    }
    size_t done = 0;
    while (done < content.size()) {
        const long long n = plugin.write(s.session, content.data() + done, content.size() - done);
        if (n <= 0) {
            ErrorLog(log_handle(), "SambaUpload: write stopped after %zu of %zu bytes: %s", done,
                     content.size(), n < 0 ? plugin.error(s.session) : "nothing written");
            return 1;
        }
        done += size_t(n);
    }
    if (plugin.close_file(s.session) != 0) {
        ErrorLog(log_handle(), "SambaUpload: %s", plugin.error(s.session));
        return 1;
    }
    return 0;
}
