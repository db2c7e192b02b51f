/*
 * Replaces the source object's operations with scripted answers and supplies the application that
 * calls them through DS_Entry. The instance factory makes a scripted object and remembers it, so a
 * test can set its answers and read the recorded calls. Entry points go to the source before it is
 * opened, and their manager only counts how often it is called.
 */
#include "scripted_source.h"

#include <qarn_twain/memory.h>

#include <atomic>
#include <cstring>

namespace qarn::twain::test {

namespace {
// Runs on for the whole process and is not reset here, so compare values before and after a step.
std::atomic<int> g_manager_calls{0};
TW_UINT16 fake_manager(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32, TW_UINT16, TW_UINT16, TW_MEMREF) {
    ++g_manager_calls;
    return TWRC_SUCCESS;
}
}  // namespace

Result scripted_ds::op(const std::string& name, Result result) {
    {
        std::lock_guard<std::mutex> lock(calls_mutex);
        calls.push_back(name);
    }
    // Called outside the lock, so it may read calls or start another operation. If it throws, the
    // name is already recorded.
    if (during) during(name);
    return result;
}

scripted_instances::scripted_instances() : last_(std::make_shared<std::shared_ptr<scripted_ds>>()) {
    auto last = last_;
    set_instance_factory([last]() {
        auto made = std::make_shared<scripted_ds>();
        *last = made;
        return std::shared_ptr<veyra_ds>(made);
    });
}

// Dropping the factory first means instances made after the reset are no longer scripted.
scripted_instances::~scripted_instances() {
    set_instance_factory(nullptr);
    reset_entry();
}

ds_app::ds_app(TW_UINT32 id) {
    identity.Id = id;
    identity.ProtocolMajor = 2;
    identity.ProtocolMinor = 4;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strcpy(identity.ProductName, "test application");
    // Keeps the source's id apart from the application's: application 1 gets source 101.
    source.Id = 100 + id;
    std::strcpy(source.ProductName, "Tervana RV41 Scanner");
}

TW_UINT16 ds_app::call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    return DS_Entry(&identity, dg, dat, msg, data);
}

TW_STATUS ds_app::status() {
    TW_STATUS status{};
    call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status;
}

TW_UINT16 ds_app::open() {
    give_entry_points();
    return call(DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source);
}

TW_UINT16 ds_app::close() { return call(DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source); }

TW_UINT16 give_entry_points() {
    TW_ENTRYPOINT points{};
    points.Size = sizeof points;
    points.DSM_Entry = &fake_manager;
    points.DSM_MemAllocate = &QarnTwain_MemAllocate;
    points.DSM_MemFree = &QarnTwain_MemFree;
    points.DSM_MemLock = &QarnTwain_MemLock;
    points.DSM_MemUnlock = &QarnTwain_MemUnlock;
    TW_IDENTITY manager{};
    return DS_Entry(&manager, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &points);
}

int manager_calls() { return g_manager_calls.load(); }

}  // namespace qarn::twain::test
