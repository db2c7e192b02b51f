// What stands in front of the source objects: the process's list of instances (one per
// application), the triplets answered without an instance, the manager's entry points with the
// memory they hand out, the handle of the triplet being handled and the source's identity.
#ifndef QARN_TWAINDS_ENTRY_H
#define QARN_TWAINDS_ENTRY_H

#include <qarn_twain/kit.h>
#include <qarn_twain/memory.h>
#include <qarn_twain/twain.h>

#include <functional>
#include <memory>

namespace qarn::twain {

class veyra_ds;

// The built-in identity; a copy handed out carries the caller's own Id.
TW_IDENTITY ds_static_identity();

// The manager's DSM_Entry from DAT_ENTRYPOINT; null before it and after the last instance
// closed.
DSMENTRYPROC dsm_entry();
// Whether the manager's last DAT_ENTRYPOINT gave a DSM_Entry (new instances copy it).
bool dsm_notify_enabled();

// The memory every handle handed to an application comes from: the manager's four entry
// points, or the process's handle table before DAT_ENTRYPOINT (and when the manager gave
// none). Its free never frees the handle that came with the triplet being handled.
MemoryOps& ds_memory();
// The handle that arrived with the triplet this thread is handling (a request's container or
// native-transfer handle), null between calls.
TW_HANDLE dsm_protected_handle();

// Folds an instance result for the application's DAT_STATUS: a condition code above 23 becomes
// OperationError with the code (less 0x8000 when in 0x8000-0xDAFF) as its data.
Status folded_status(const Result& result);

// The instances, for the source objects that look at their neighbours (MSG_ENABLEDS refuses
// while another application's instance is enabled). Calls visit outside the list's lock.
void for_each_instance(const std::function<void(veyra_ds&)>& visit);

// Makes exit() end the instances an application left open, and the access layer they hold,
// before the access layer's own objects are destroyed: exit() destroys the objects of every
// library newest first, and those of the access layer are newer than this module's. Called
// each time the access layer has been loaded (registered for the first 64 loads).
void end_open_sources_at_exit();

namespace test {
// Tests make their instances through this instead of the real source object (null: the real
// one again).
using instance_factory = std::function<std::shared_ptr<veyra_ds>()>;
void set_instance_factory(instance_factory factory);
// The instance of an application Id, or null.
std::shared_ptr<veyra_ds> find_instance(TW_UINT32 app_id);
// Drops every instance as the module's unload does (the access layer unloaded with them), and
// forgets the manager's entry points.
void reset_entry();
}  // namespace test

}  // namespace qarn::twain

#endif
