#include "invoker/device_match.h"

#include <cstring>

#include "QarnBase.h"
#include "common/layer_log.h"
#include "invoker/access_folders.h"
#include "invoker/io_control_string.h"
#include "invoker/ui_binding.h"
#include "qarn_products/product_ids.h"
#include "sane/driver_calls.h"
#include "sane/middleware.h"

namespace qarn::sane {

namespace {

// ---------------------------------------------------------------------------------------------
// The matching table.

// A request for `requested_pid` that a record of the vendor answers with any of `pids`, whatever
// vendor id the request was made under: the product ids of one model code.
struct product_group {
    uint16_t requested_pid;
    std::vector<uint16_t> pids;
};

// The products sold under a reseller's vendor id with one product id of its own. Its records
// answer requests made under our vendor id for the model that debug.cfg [devs_name] "name"
// names: no name (or an unknown one) the first of `alias_pids`, a family code its entry.
constexpr uint16_t reseller_vendor_id = 0x3f9a;
constexpr uint16_t reseller_product_id = 0x0001;
constexpr uint16_t reseller_alias_pids[] = {PID_T74_A, PID_T72_A, PID_T81_A, PID_EXTRA};
constexpr struct {
    const char* family;
    size_t alias;
} reseller_families[] = {{"T72", 1}, {"T81", 2}, {"T91", 3}};

struct vendor_entry {
    uint16_t vid;
    std::vector<product_group> groups;
    uint16_t alias_vid = 0;  // requests under this vendor id are answered by the debug.cfg rule
};

void add_to_group(std::vector<product_group>& groups, uint16_t requested, uint16_t pid) {
    for (product_group& g : groups) {
        if (g.requested_pid != requested) continue;
        for (uint16_t p : g.pids)
            if (p == pid) return;
        g.pids.push_back(pid);
        return;
    }
    groups.push_back({requested, {pid}});
}

// Our vendor: a request for a model code is answered by every product id of that code, from the
// device table and the product id lists.
std::vector<product_group> our_groups() {
    std::vector<product_group> groups;
    for (const devices::supported_device& d : devices::device_table)
        add_to_group(groups, uint16_t(d.code), d.product_id);
    for (const devices::product_id_list& list : devices::product_id_lists)
        for (size_t i = 0; i < list.count; ++i)
            add_to_group(groups, uint16_t(list.code), list.ids[i]);
    return groups;
}

const std::vector<vendor_entry>& matching_table() {
    static const std::vector<vendor_entry> table = {
        {devices::vendor_id, our_groups(), 0},
        {reseller_vendor_id, {}, devices::vendor_id},
    };
    return table;
}

const vendor_entry* entry_of(uint16_t vid) {
    for (const vendor_entry& e : matching_table())
        if (e.vid == vid) return &e;
    return nullptr;
}

// The product id the reseller's record stands for, by debug.cfg [devs_name] "name".
uint16_t reseller_alias_pid() {
    char name[256] = {};
    LumoBase_GetProfileString(access_debug_cfg_path().c_str(), "devs_name", "name", "", name,
                              sizeof(name));
    for (const auto& f : reseller_families)
        if (std::strcmp(name, f.family) == 0) return reseller_alias_pids[f.alias];
    return reseller_alias_pids[0];
}

// ---------------------------------------------------------------------------------------------
// Enumeration.

constexpr unsigned first_capacity = 20;
// More devices than this on one machine is no answer a driver gives; it is not believed.
constexpr unsigned most_devices = 4096;

std::string record_name(const driver_enum_record& r) {
    return std::string(r.name, strnlen(r.name, sizeof(r.name)));
}

}  // namespace

bool device_matches(std::uint16_t record_vid, std::uint16_t record_pid, std::uint32_t device_id) {
    const uint16_t rv = uint16_t(device_id >> 16), rp = uint16_t(device_id & 0xFFFF);
    const vendor_entry* e = entry_of(record_vid);
    if (!e) return true;
    if (rv == record_vid && rp == record_pid) return true;
    for (const product_group& g : e->groups) {
        if (g.requested_pid != rp) continue;
        for (uint16_t p : g.pids)
            if (p == record_pid) return true;
    }
    if (e->alias_vid && rv == e->alias_vid && record_pid == reseller_product_id)
        return rp == reseller_alias_pid();
    return false;
}

std::vector<std::string> enumerate_matching_devices(std::uint32_t device_id, int* status) {
    std::vector<driver_enum_record> records(first_capacity);
    unsigned count = first_capacity;
    int ret = driver().enumerate(records.data(), &count, true);
    if (ret == drv_insufficient_memory) {
        if (count < most_devices) {
            // The driver said how many it needs; one more leaves room for a device arriving.
            records.assign(size_t(count) + 1, driver_enum_record{});
            count = unsigned(records.size());
            ret = driver().enumerate(records.data(), &count, true);
        } else {
            QS_LOG(ErrorLog, "the driver asks room for %u devices: not believed", count);
        }
    }
    if (status) *status = ret;
    std::vector<std::string> names;
    if (ret != drv_ok) {
        QS_LOG(WarnLog, "lumo_scanner_enum = %d", ret);
        return names;
    }
    if (count > records.size()) count = unsigned(records.size());
    for (unsigned i = 0; i < count; ++i) {
        const driver_enum_record& r = records[i];
        if (device_matches(r.vid, r.pid, device_id)) names.push_back(record_name(r));
    }
    QS_LOG(InfoLog, "%u device(s) of 0x%08x among %u attached", unsigned(names.size()), device_id,
           count);
    return names;
}

std::string choose_device(const std::vector<std::string>& names) {
    if (names.size() <= 1) return names.empty() ? std::string() : names.front();
    // The records offered to the user and the full name behind each (a record holds at most 63
    // bytes of it).
    std::vector<device_choice_record> records;
    std::vector<const std::string*> behind;
    const middleware_call mw;
    for (const std::string& name : names) {
        uint64_t handle = 0;
        if (!mw || mw->open_device(name.c_str(), &handle) != 0) continue;
        std::string serial;
        int ret = io_control_string(handle, 0x0C0DE155, serial);
        mw->close_device(handle);
        if (ret != 0 || serial.empty()) continue;
        device_choice_record r{};
        r.id = int32_t(records.size() + 1);
        std::strncpy(r.name, name.c_str(), sizeof(r.name) - 1);
        std::strncpy(r.serial, serial.c_str(), sizeof(r.serial) - 1);
        records.push_back(r);
        behind.push_back(&name);
    }
    if (records.empty()) return names.front();
    if (records.size() == 1) return *behind.front();
    ui_exports::choose_scanner choose = ui_lib().choose_scanner;
    if (!choose) {
        QS_LOG(WarnLog, "%u scanners to choose from, and no settings library to ask",
               unsigned(records.size()));
        return std::string();
    }
    int32_t id = choose(records.data(), int32_t(records.size()));
    QS_LOG(InfoLog, "choose_scanner of %u = %d", unsigned(records.size()), id);
    for (size_t i = 0; i < records.size(); ++i)
        if (records[i].id == id) return *behind[i];
    return std::string();
}

}  // namespace qarn::sane
