// DS_Entry: the one export of the data source module.
#include "entry.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "loader.h"
#include "product.h"
#include "source.h"
#include "triple_log.h"

// The C++ runtime's registration of an exit call for a module (what atexit in a shared library
// does), and this module's handle.
extern "C" int __cxa_atexit(void (*)(void*), void*, void*);
extern "C" void* __dso_handle;

namespace qarn::twain {

namespace {

// The process-wide state of the module. Triplets may come from several of the application's
// threads at once (its GUI thread and its image thread), so the list is locked for lookups and
// changes; calls into an instance run outside the lock, the instance kept alive by its pointer.
struct entry_state {
    std::mutex mutex;
    std::vector<std::shared_ptr<veyra_ds>> instances;
    TW_ENTRYPOINT entry_points{};
    bool notify_enabled = false;
    Status static_status{ConditionCode::Bummer};
    test::instance_factory factory;
};

entry_state& entry() {
    static entry_state state;
    return state;
}

// The triplet's handle of this thread, saved and restored around every call, so that a call
// that re-enters DS_Entry (through a message pump) gets its own back afterwards.
thread_local TW_HANDLE t_protected_handle = nullptr;

class protected_handle_scope {
public:
    explicit protected_handle_scope(TW_HANDLE handle) : saved_(t_protected_handle) {
        t_protected_handle = handle;
    }
    ~protected_handle_scope() { t_protected_handle = saved_; }
    protected_handle_scope(const protected_handle_scope&) = delete;
    protected_handle_scope& operator=(const protected_handle_scope&) = delete;

private:
    TW_HANDLE saved_;
};

// The manager's memory, or the process's handle table when the manager gave none (before
// DAT_ENTRYPOINT, or with one of its four calls missing: a handle must be freed by the calls
// that made it, so the four are taken or left together).
class source_memory final : public MemoryOps {
public:
    TW_HANDLE allocate(TW_UINT32 size) override { return points().DSM_MemAllocate(size); }
    void free(TW_HANDLE handle) override {
        if (!handle || handle == t_protected_handle) return;
        points().DSM_MemFree(handle);
    }
    TW_MEMREF lock(TW_HANDLE handle) override { return points().DSM_MemLock(handle); }
    void unlock(TW_HANDLE handle) override { points().DSM_MemUnlock(handle); }
    std::optional<std::size_t> size(TW_HANDLE handle) const override {
        TW_ENTRYPOINT p = points();
        if (p.DSM_MemAllocate == &QarnTwain_MemAllocate) return processHandles().size(handle);
        return std::nullopt;
    }

private:
    static TW_ENTRYPOINT points() {
        TW_ENTRYPOINT p;
        {
            std::lock_guard<std::mutex> lock(entry().mutex);
            p = entry().entry_points;
        }
        if (!p.DSM_MemAllocate || !p.DSM_MemFree || !p.DSM_MemLock || !p.DSM_MemUnlock) {
            p.DSM_MemAllocate = &QarnTwain_MemAllocate;
            p.DSM_MemFree = &QarnTwain_MemFree;
            p.DSM_MemLock = &QarnTwain_MemLock;
            p.DSM_MemUnlock = &QarnTwain_MemUnlock;
        }
        return p;
    }
};

std::shared_ptr<veyra_ds> find(const pTW_IDENTITY origin) {
    if (!origin) return nullptr;
    std::lock_guard<std::mutex> lock(entry().mutex);
    for (const auto& instance : entry().instances)
        if (instance->app_id() == origin->Id) return instance;
    return nullptr;
}

std::shared_ptr<veyra_ds> make_instance() {
    test::instance_factory factory;
    {
        std::lock_guard<std::mutex> lock(entry().mutex);
        factory = entry().factory;
    }
    return factory ? factory() : std::make_shared<veyra_ds>();
}

void drop(const std::shared_ptr<veyra_ds>& instance) {
    std::lock_guard<std::mutex> lock(entry().mutex);
    auto& list = entry().instances;
    list.erase(std::remove(list.begin(), list.end(), instance), list.end());
    if (list.empty()) entry().entry_points.DSM_Entry = nullptr;
}

Result call_root(veyra_ds& instance, pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat,
                 TW_UINT16 msg, TW_MEMREF data) {
    if (!origin) return Result::failure(ConditionCode::BadProtocol);
    TW_HANDLE handle = nullptr;
    if (data && dat == DAT_CAPABILITY) handle = static_cast<pTW_CAPABILITY>(data)->hContainer;
    if (data && dat == DAT_IMAGENATIVEXFER) handle = *static_cast<TW_HANDLE*>(data);
    protected_handle_scope scope(handle);
    try {
        return instance.call(origin, dg, dat, msg, data);
    } catch (const std::bad_alloc&) {
        return Result::failure(ConditionCode::LowMemory);
    } catch (...) {
        return Result::failure(ConditionCode::Bummer);
    }
}

// One triplet of one instance. `created` tells whether this very MSG_OPENDS made the instance:
// only then does a failed open drop it (an open instance that gets a second MSG_OPENDS keeps
// its user-interface thread and its scanner, and stays).
Result call_instance(const std::shared_ptr<veyra_ds>& instance, bool created, pTW_IDENTITY origin,
                     TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    Result result;
    if (!dsm_entry()) {
        result = Result::failure(ConditionCode::Bummer);
    } else {
        result = call_root(*instance, origin, dg, dat, msg, data);
        instance->set_last_status(folded_status(result));
    }
    bool identity = dg == DG_CONTROL && dat == DAT_IDENTITY;
    if ((identity && msg == MSG_CLOSEDS && result.returnCode() == ReturnCode::Success) ||
        (identity && msg == MSG_OPENDS && created && result.returnCode() != ReturnCode::Success))
        drop(instance);
    return result;
}

Result no_instance(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                   TW_MEMREF data) {
    if (dg != DG_CONTROL) return Result::failure(ConditionCode::SeqError);
    if (dat == DAT_IDENTITY && msg == MSG_GET) {
        if (!data) return Result::failure(ConditionCode::BadValue);
        auto* out = static_cast<pTW_IDENTITY>(data);
        TW_IDENTITY identity = ds_static_identity();
        identity.Id = out->Id;
        *out = identity;
        return Result::success();
    }
    if (dat == DAT_IDENTITY && msg == MSG_OPENDS) {
        std::shared_ptr<veyra_ds> instance = make_instance();
        {
            std::lock_guard<std::mutex> lock(entry().mutex);
            entry().instances.push_back(instance);
        }
        return call_instance(instance, true, origin, dg, dat, msg, data);
    }
    if (dat == DAT_IDENTITY && msg == MSG_CLOSEDS) return Result::success();
    if (dat == DAT_STATUS && msg == MSG_GET) {
        if (!data) return Result::failure(ConditionCode::BadValue);
        std::lock_guard<std::mutex> lock(entry().mutex);
        *static_cast<pTW_STATUS>(data) = entry().static_status.toTw();
        return Result::success();
    }
    if (dat == DAT_ENTRYPOINT && msg == MSG_SET) {
        if (!data) return Result::failure(ConditionCode::BadValue);
        const auto* points = static_cast<const TW_ENTRYPOINT*>(data);
        std::lock_guard<std::mutex> lock(entry().mutex);
        entry().entry_points = *points;
        entry().notify_enabled = points->DSM_Entry != nullptr;
        return Result::success();
    }
    return Result::failure(ConditionCode::BadProtocol);
}

void set_static_status(Status status) {
    std::lock_guard<std::mutex> lock(entry().mutex);
    entry().static_status = status;
}

TW_UINT16 dispatch(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                   TW_MEMREF data) {
    std::shared_ptr<veyra_ds> instance = find(origin);
    TW_UINT16 state_before = instance ? instance->state() : 0;
    try {
        Result result = instance ? call_instance(instance, false, origin, dg, dat, msg, data)
                                 : no_instance(origin, dg, dat, msg, data);
        // Folded as an instance's status is: an application without instance (one whose open
        // just failed, for one) reads no condition code beyond TWAIN's own.
        set_static_status(folded_status(result));
        triple_log_hook(dg, dat, msg, data, state_before, &result, "Entry");
        return static_cast<TW_UINT16>(result.returnCode());
    } catch (const std::bad_alloc&) {
        set_static_status(Status(ConditionCode::LowMemory));
    } catch (...) {
        set_static_status(Status(ConditionCode::Bummer));
    }
    try {
        triple_log_hook(dg, dat, msg, data, instance ? instance->state() : 0, nullptr, "Exception");
    } catch (...) {
    }
    return TWRC_FAILURE;
}

// Drops every instance an application left open, then the access layer they held.
void end_open_sources() {
    std::vector<std::shared_ptr<veyra_ds>> dropped;
    {
        std::lock_guard<std::mutex> lock(entry().mutex);
        dropped.swap(entry().instances);
        entry().entry_points = TW_ENTRYPOINT{};
        entry().notify_enabled = false;
        entry().static_status = Status(ConditionCode::Bummer);
    }
    dropped.clear();
    // Sources an application left open held the access layer: it goes with them.
    load_sane_util_unload();
}

// The module's lifetime: the triplet log opens when the module loads; at unload it closes and
// the instances an application left open are destroyed.
struct module_lifetime {
    module_lifetime() {
        // Made first, so that they outlive the unload work below.
        entry();
        ds_memory();
        load_sane_util_is_loaded();
        triple_log_setup();
    }
    ~module_lifetime() {
        triple_log_exit();
        end_open_sources();
    }
};
module_lifetime g_module;

}  // namespace

TW_IDENTITY ds_static_identity() {
    TW_IDENTITY id{};
    id.Version.MajorNum = 4;
    id.Version.MinorNum = 61;
    id.Version.Language = TWLG_ENGLISH;
    id.Version.Country = TWCY_CHINA;
    std::strncpy(id.Version.Info, "v4.61.20100.26140", sizeof id.Version.Info - 1);
    // Linux managers refuse 2.x sources below 2.4 (the old layout with 64-bit TW_UINT32).
    id.ProtocolMajor = 2;
    id.ProtocolMinor = 4;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;
    std::strncpy(id.Manufacturer, "TERVANA", sizeof id.Manufacturer - 1);
    std::strncpy(id.ProductFamily, ds_product.family, sizeof id.ProductFamily - 1);
    std::strncpy(id.ProductName, ds_product.name, sizeof id.ProductName - 1);
    return id;
}

DSMENTRYPROC dsm_entry() {
    std::lock_guard<std::mutex> lock(entry().mutex);
    return entry().entry_points.DSM_Entry;
}

bool dsm_notify_enabled() {
    std::lock_guard<std::mutex> lock(entry().mutex);
    return entry().notify_enabled;
}

MemoryOps& ds_memory() {
    static source_memory memory;
    return memory;
}

TW_HANDLE dsm_protected_handle() { return t_protected_handle; }

Status folded_status(const Result& result) {
    TW_UINT16 code = static_cast<TW_UINT16>(result.conditionCode());
    if (code <= TWCC_CHECKDEVICEONLINE) return result.status();
    TW_UINT16 data =
        code >= 0x8000 && code <= 0xDAFF ? static_cast<TW_UINT16>(code - 0x8000) : code;
    return Status(ConditionCode::OperationError, data);
}

void for_each_instance(const std::function<void(veyra_ds&)>& visit) {
    std::vector<std::shared_ptr<veyra_ds>> copy;
    {
        std::lock_guard<std::mutex> lock(entry().mutex);
        copy = entry().instances;
    }
    for (const auto& instance : copy) visit(*instance);
}

namespace test {

void set_instance_factory(instance_factory factory) {
    std::lock_guard<std::mutex> lock(entry().mutex);
    entry().factory = std::move(factory);
}

std::shared_ptr<veyra_ds> find_instance(TW_UINT32 app_id) {
    TW_IDENTITY origin{};
    origin.Id = app_id;
    return find(&origin);
}

void reset_entry() { end_open_sources(); }

}  // namespace test

namespace {

void end_open_sources_of_module(void*) { end_open_sources(); }

}  // namespace

void end_open_sources_at_exit() {
    // Registered for this module (its DSO handle, which a plain atexit loses under some
    // runtimes, ThreadSanitizer's among them): the call also runs when the module is unloaded
    // before exit, and then finds nothing left to end, and never points into an unloaded module.
    // Each registration stays until then: a few suffice for the loads of a session, the access
    // layer keeping its objects once loaded.
    static std::atomic<int> registered{0};
    if (registered.fetch_add(1) >= 64) return;
    if (__cxa_atexit(&end_open_sources_of_module, nullptr, &__dso_handle) != 0)
        ds_log_info("end_open_sources_at_exit: not registered; exit may find sources open");
}

}  // namespace qarn::twain

extern "C" TW_UINT16 DS_Entry(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                              TW_MEMREF pData) {
    return qarn::twain::dispatch(pOrigin, DG, DAT, MSG, pData);
}
