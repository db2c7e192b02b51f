// The manager handle: loading and opening the TWAIN manager, the kept sources, the four ways of
// choosing one, and the source handles' birth and end.
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <new>
#include <string>

#include "bridge.h"

namespace qarn::twainbridge {
namespace {

namespace wm = qarn::winmsg;

// The system's own sources: the brand's products of the fourth driver generation.
constexpr char kBrandPrefix[] = "Tervana";
constexpr TW_UINT16 kBrandMajorVersion = 4;

// Where the settings library lives (beside this one) and its list of sources.
constexpr char kSettingsLibrary[] = "libQarnTwainUI.so";
constexpr char kSourceListCall[] = "show_twain_srclist_ui";
using SourceListCall = std::int32_t (*)(const TW_IDENTITY* sources, std::int32_t count,
                                        const char* remembered, void* owner, TW_IDENTITY* chosen);

std::mutex g_windows_mutex;
std::map<wm::window_handle, LumoTwainDSM*>& windows() {
    static auto* map = new std::map<wm::window_handle, LumoTwainDSM*>;
    return *map;
}

void fill_app_identity(TW_IDENTITY& id) {
    std::memset(&id, 0, sizeof id);
    id.Id = 0;
    id.Version.MajorNum = 3;
    id.Version.MinorNum = 8;
    id.Version.Language = TWLG_USA;
    id.Version.Country = TWCY_USA;
    std::strcpy(id.Version.Info, "3.8");
    // A TWAIN 2 application: a Linux manager hands its memory entry points only to one, and
    // notifications reach it through the callback it registers.
    id.ProtocolMajor = 2;
    id.ProtocolMinor = 4;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strcpy(id.Manufacturer, "DAPLE");
    std::strcpy(id.ProductFamily, "Generic");
    std::strcpy(id.ProductName, "RaDadov");
}

// Texts of a record that came from outside always end within their fields.
void terminate_texts(TW_IDENTITY& id) {
    id.Version.Info[sizeof id.Version.Info - 1] = '\0';
    id.Manufacturer[sizeof id.Manufacturer - 1] = '\0';
    id.ProductFamily[sizeof id.ProductFamily - 1] = '\0';
    id.ProductName[sizeof id.ProductName - 1] = '\0';
}

bool kept(const TW_IDENTITY& id) {
    return std::strncmp(id.ProductName, kBrandPrefix, sizeof kBrandPrefix - 1) == 0 &&
           id.Version.MajorNum == kBrandMajorVersion;
}

LumoUInt copy_name(const char* name, char* buffer, LumoUInt size) {
    if (!buffer || size == 0) return LUMO_ERR_INVALID_ARG;
    const std::size_t length = std::strlen(name);
    if (size < length + 1) return LUMO_ERR_FAIL;
    std::memcpy(buffer, name, length + 1);
    return LUMO_OK;
}

void unload(LumoTwainDSM& dsm) {
    dsm.dsmEntry = nullptr;
    if (dsm.dll) LumoBase_DestroyDll(dsm.dll);
    dsm.dll = nullptr;
}

// A manager that hands out no memory entry points gives plain heap blocks as handles, as every
// Linux manager does: the handle is the block's address.
TW_HANDLE plain_allocate(TW_UINT32 size) { return std::calloc(size == 0 ? 1 : size, 1); }
void plain_free(TW_HANDLE handle) { std::free(handle); }
TW_MEMREF plain_lock(TW_HANDLE handle) { return handle; }
void plain_unlock(TW_HANDLE) {}

// The manager's memory entry points; plain heap blocks when it hands none out.
void bind_memory(LumoTwainDSM& dsm) {
    TW_ENTRYPOINT points{};
    points.Size = sizeof points;
    if (dsm.call(nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &points) != TWRC_SUCCESS ||
        !points.DSM_MemAllocate || !points.DSM_MemFree || !points.DSM_MemLock ||
        !points.DSM_MemUnlock) {
        log_debug("The manager hands out no memory entry points: handles are heap blocks");
        points.DSM_MemAllocate = plain_allocate;
        points.DSM_MemFree = plain_free;
        points.DSM_MemLock = plain_lock;
        points.DSM_MemUnlock = plain_unlock;
    }
    dsm.memory = std::make_unique<qarn::twain::EntryPointMemory>(points);
}

void list_sources(LumoTwainDSM& dsm) {
    TW_IDENTITY id{};
    for (TW_UINT16 rc = dsm.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id);
         rc == TWRC_SUCCESS; rc = dsm.call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id)) {
        terminate_texts(id);
        if (kept(id)) dsm.sources.push_back(id);
        std::memset(&id, 0, sizeof id);
    }
}

LumoUInt open_manager(LumoTwainDSM& dsm, wm::window_handle owner) {
    if (!owner) return LUMO_ERR_INVALID_ARG;
    const std::string path = manager_library_path();
    if (path.empty() || LumoBase_CreateDll(path.c_str(), &dsm.dll) != LUMO_OK) {
        dsm.dll = nullptr;
        return LUMO_ERR_FAIL;
    }
    void* entry = nullptr;
    if (LumoBase_GetDllProcAddress(dsm.dll, "DSM_Entry", &entry) != LUMO_OK || !entry) {
        unload(dsm);
        return LUMO_ERR_FAIL;
    }
    dsm.dsmEntry = reinterpret_cast<DSMENTRYPROC>(entry);
    wm::window_handle parent = owner;
    if (dsm.call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) != TWRC_SUCCESS) {
        unload(dsm);
        return LUMO_TWAIN_REQUEST_FAILED;
    }
    bind_memory(dsm);
    dsm.ownerWindow = owner;
    map_window(owner, &dsm);
    dsm.prevWndProc = wm::set_window_proc(owner, hook_window_proc);
    list_sources(dsm);
    return LUMO_OK;
}

void close_manager(LumoTwainDSM& dsm) {
    dsm.sources.clear();
    wm::window_handle parent = dsm.ownerWindow;
    dsm.call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
    // A window that is already gone has no procedure to put back.
    if (wm::is_window(dsm.ownerWindow)) wm::set_window_proc(dsm.ownerWindow, dsm.prevWndProc);
    dsm.prevWndProc = nullptr;
    unmap_window(dsm.ownerWindow);
    dsm.ownerWindow = nullptr;
    dsm.memory.reset();
    unload(dsm);
}

// The settings library's list of sources, when it offers one. The library stays loaded once
// loaded: its user-interface thread outlives the call.
SourceListCall source_list_call() {
    static std::mutex mutex;
    static LumoDll library = nullptr;
    std::lock_guard<std::mutex> lock(mutex);
    if (!library) {
        Dl_info info{};
        if (!dladdr(reinterpret_cast<void*>(&source_list_call), &info) || !info.dli_fname)
            return nullptr;
        const std::string self = info.dli_fname;
        const std::string path = self.substr(0, self.find_last_of('/') + 1) + kSettingsLibrary;
        if (LumoBase_CreateDll(path.c_str(), &library) != LUMO_OK) {
            library = nullptr;
            return nullptr;
        }
    }
    void* call = nullptr;
    if (LumoBase_GetDllProcAddress(library, kSourceListCall, &call) != LUMO_OK) return nullptr;
    return reinterpret_cast<SourceListCall>(call);
}

}  // namespace

void map_window(wm::window_handle window, LumoTwainDSM* dsm) {
    std::lock_guard<std::mutex> lock(g_windows_mutex);
    windows()[window] = dsm;
}

void unmap_window(wm::window_handle window) {
    std::lock_guard<std::mutex> lock(g_windows_mutex);
    windows().erase(window);
}

LumoTwainDSM* find_window(wm::window_handle window) {
    std::lock_guard<std::mutex> lock(g_windows_mutex);
    auto it = windows().find(window);
    return it == windows().end() ? nullptr : it->second;
}

// A source tells a condition past the first standard ones (up to TWCC_CHECKDEVICEONLINE) as an
// operation error carrying the condition as its data: custom ones up to 0xDAFF less
// TWCC_CUSTOMBASE, the others as they are. Its caller wants the condition itself (an empty
// feeder is TWCC_NOMEDIA, not an operation error).
TW_UINT16 unfolded_condition(const TW_STATUS& status) {
    const TW_UINT16 data = status.Data;
    if (status.ConditionCode != TWCC_OPERATIONERROR || data == 0) return status.ConditionCode;
    if (data > TWCC_CHECKDEVICEONLINE && data <= TWCC_NOMEDIA) return data;
    if (data > 0xDAFF - TWCC_CUSTOMBASE) return data;
    return static_cast<TW_UINT16>(data + TWCC_CUSTOMBASE);
}

TW_UINT16 condition_code(LumoTwainDSM& dsm, pTW_IDENTITY source) {
    TW_STATUS status{};
    if (dsm.call(source, DG_CONTROL, DAT_STATUS, MSG_GET, &status) != TWRC_SUCCESS)
        return TWCC_BUMMER;
    return unfolded_condition(status);
}

LumoUInt make_source_handle(LumoTwainDSM& dsm, const TW_IDENTITY& identity, LumoTwainDS** out) {
    auto* ds = new (std::nothrow) LumoTwainDS;
    if (!ds) return LUMO_ERR_FAIL;
    ds->dsm = &dsm;
    ds->identity = identity;
    terminate_texts(ds->identity);
    write_remembered_source(ds->identity.ProductName);
    dsm.handles.push_back(ds);
    *out = ds;
    return LUMO_OK;
}

}  // namespace qarn::twainbridge

using namespace qarn::twainbridge;

LUMOTWAIN_API LumoUInt LumoTwain_CreateDSM(LumoTwainHwnd owner, LumoTwainDSM** out) {
    if (!out) return LUMO_ERR_INVALID_ARG;
    auto* dsm = new (std::nothrow) LumoTwainDSM;
    if (!dsm) return LUMO_ERR_FAIL;
    fill_app_identity(dsm->appIdentity);
    const LumoUInt rc = open_manager(*dsm, static_cast<qarn::winmsg::window_handle>(owner));
    if (rc != LUMO_OK) {
        delete dsm;
        return rc;
    }
    *out = dsm;
    return LUMO_OK;
}

LUMOTWAIN_API LumoUInt LumoTwain_DestroyDSM(LumoTwainDSM* dsm) {
    if (!dsm) return LUMO_ERR_INVALID_ARG;
    if (!dsm->handles.empty()) return LUMO_ERR_FAIL;
    close_manager(*dsm);
    delete dsm;
    return LUMO_OK;
}

LUMOTWAIN_API LumoUInt LumoTwain_GetDSCount(LumoTwainDSM* dsm, LumoUInt* count) {
    if (!dsm || !count) return LUMO_ERR_INVALID_ARG;
    *count = static_cast<LumoUInt>(dsm->sources.size());
    return LUMO_OK;
}

LUMOTWAIN_API LumoUInt LumoTwain_GetDSNameWithIndex(LumoTwainDSM* dsm, LumoUInt index, char* name,
                                                    LumoUInt size) {
    if (!dsm || !name || size == 0 || index >= dsm->sources.size()) return LUMO_ERR_INVALID_ARG;
    return copy_name(dsm->sources[index].ProductName, name, size);
}

LUMOTWAIN_API LumoUInt LumoTwain_CreateDS(LumoTwainDSM* dsm, LumoUInt index, LumoTwainDS** ds) {
    if (!dsm || !ds || index >= dsm->sources.size()) return LUMO_ERR_INVALID_ARG;
    return make_source_handle(*dsm, dsm->sources[index], ds);
}

LUMOTWAIN_API LumoUInt LumoTwain_CreateDefaultDS(LumoTwainDSM* dsm, LumoTwainDS** ds) {
    if (!dsm || !ds) return LUMO_ERR_INVALID_ARG;
    if (dsm->sources.empty()) return LUMO_ERR_FAIL;
    const std::string remembered = read_remembered_source();
    auto match = std::find_if(dsm->sources.begin(), dsm->sources.end(),
                              [&](const TW_IDENTITY& id) { return remembered == id.ProductName; });
    return make_source_handle(*dsm, match != dsm->sources.end() ? *match : dsm->sources.front(),
                              ds);
}

LUMOTWAIN_API LumoUInt LumoTwain_CreateSelectedDS(LumoTwainDSM* dsm, LumoTwainDS** ds) {
    if (!dsm || !ds) return LUMO_ERR_INVALID_ARG;
    TW_IDENTITY chosen{};
    if (dsm->call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_USERSELECT, &chosen) != TWRC_SUCCESS)
        return LUMO_TWAIN_NOT_CHOSEN;
    return make_source_handle(*dsm, chosen, ds);
}

LUMOTWAIN_API LumoUInt LumoTwain_CreateSelectedDSEx(LumoTwainDSM* dsm, LumoTwainDS** ds) {
    if (!dsm || !ds) return LUMO_ERR_INVALID_ARG;
    if (dsm->sources.empty()) return LUMO_ERR_FAIL;
    const std::string remembered = read_remembered_source();
    TW_IDENTITY chosen{};
    // Without the settings library's list the choice fails as a cancelled dialog does.
    if (SourceListCall call = source_list_call())
        call(dsm->sources.data(), static_cast<std::int32_t>(dsm->sources.size()),
             remembered.c_str(), dsm->ownerWindow, &chosen);
    // The manager gives a source its Id only when it opens it, so the listed identities may all
    // carry Id 0: a choice is known by its product name. The list hands back a zeroed identity
    // when cancelled.
    if (chosen.Id == 0 && chosen.ProductName[0] == '\0') return LUMO_TWAIN_NOT_CHOSEN;
    return make_source_handle(*dsm, chosen, ds);
}

LUMOTWAIN_API LumoUInt LumoTwain_DestroyDS(LumoTwainDS* ds) {
    if (!ds) return LUMO_ERR_INVALID_ARG;
    if (ds->opened) LumoTwain_CloseDS(ds);
    // A batch that ended by its own disable still holds its thread record.
    release_image_thread(*ds);
    auto& handles = ds->dsm->handles;
    handles.erase(std::remove(handles.begin(), handles.end(), ds), handles.end());
    delete ds;
    return LUMO_OK;
}

LUMOTWAIN_API LumoUInt LumoTwain_GetDSName(LumoTwainDS* ds, char* name, LumoUInt size) {
    if (!ds) return LUMO_ERR_INVALID_ARG;
    return copy_name(ds->identity.ProductName, name, size);
}
