// Devices arriving and leaving: the manager's list, the names of new devices, re-attaching an
// open scanner to its returning device, and events 4 and 5.
#include <cinttypes>
#include <cstdio>
#include <cstring>

#include "api/manager/lumo_scanner_mgr.h"
#include "api/manager/scanner_calls.h"
#include "api/usb/usb_io.h"
#include "api/usb/usb_manager.h"
#include "api/util/clock.h"
#include "api/util/driver_log.h"
#include "scanner/lumo_scanner.h"

namespace qarn {

using qarn::usb::libusb_device;
using qarn::usb::usb_io;

void lumo_scanner_mgr::on_usb_hotplug(int event, libusb_device* device, int vid, int pid, int, int,
                                      bool*, void* user) {
    static_cast<lumo_scanner_mgr*>(user)->on_lumoscanner_pnp(event, device, vid, pid);
}

int lumo_scanner_mgr::find_row(uint16_t vid, uint16_t pid) const {
    int found = -1;
    for (size_t i = 0; i < devices::device_table_size; ++i) {
        const devices::supported_device& r = devices::device_table[i];
        if (r.vendor_id != vid || r.product_id != pid) continue;
        // Rows with equal ids: the debug.cfg preference picks one by model, else the last.
        if (vid != devices::vendor_id || devs_name_.empty()) return int(i);
        found = int(i);
        if (devs_name_ == r.model) return int(i);
    }
    return found;
}

// The entry an arriving device belongs to. A device that is listed and has no scanner waiting
// for it keeps its entry. Otherwise the device goes back to an open scanner of its row that lost
// its device: the one with the same serial number; else the one at the same port (the entry
// still holding this device object sits there too); else, only when the device's serial number
// cannot be read, the first. A scanner whose serial number is known and differs never gets the
// device: another unit of the model must not take over its handle.
lumo_scanner_mgr::device_entry* lumo_scanner_mgr::reusable_entry(libusb_device* device, int row) {
    for (auto& e : list_)
        if (e->device == device && !(e->scanner && !e->scanner->is_online())) return e.get();
    const qarn::usb::usb_device_identity id = usb_manager_identity(device);
    device_entry* by_port = nullptr;
    device_entry* first = nullptr;
    for (auto& e : list_) {
        if (e->row != row || !e->scanner || e->scanner->is_online()) continue;
        if (!id.serial.empty() && !e->identity.serial.empty()) {
            if (e->identity.serial == id.serial) return e.get();
            continue;
        }
        const bool same_port =
            e->device == device || (!id.port.empty() && e->identity.port == id.port);
        if (!by_port && same_port) by_port = e.get();
        if (!first) first = e.get();
    }
    if (by_port) return by_port;
    return id.serial.empty() ? first : nullptr;
}

// `entry` holds `device` from now on, and no other entry does: one that still held it (an open
// scanner whose own unit has not come back) keeps waiting without it.
void lumo_scanner_mgr::hand_device_to(device_entry* entry, libusb_device* device) {
    for (auto& e : list_) {
        if (e.get() == entry || e->device != device) continue;
        qarn::usb::libusb_unref_device(e->device);
        e->device = nullptr;
    }
    if (entry->device == device) return;
    if (entry->device) qarn::usb::libusb_unref_device(entry->device);
    entry->device = qarn::usb::libusb_ref_device(device);
}

// The row's name; followed by " - N" from the name counter when an entry of the row is listed
// already. Never a name that a listed entry holds.
std::string lumo_scanner_mgr::new_entry_name(int row) {
    const std::string plain = devices::device_table[row].name;
    bool row_listed = false;
    for (auto& e : list_) row_listed |= e->row == row;
    auto taken = [&](const std::string& name) {
        for (auto& e : list_)
            if (e->name == name) return true;
        return false;
    };
    std::string name = plain;
    while (row_listed || taken(name)) {
        name = plain + " - " + std::to_string(name_counter_++);
        row_listed = false;
    }
    return name;
}

qarn::usb::usb_device_identity lumo_scanner_mgr::usb_manager_identity(libusb_device* device) {
    return qarn::usb::usb_manager::device_identity(device);
}

void lumo_scanner_mgr::on_lumoscanner_pnp(int event, libusb_device* device, int vid, int pid) {
    if (event != qarn::usb::USB_EVENT_DEVICE_ARRIVED && event != qarn::usb::USB_EVENT_DEVICE_LEFT)
        return;
    const uint16_t v = uint16_t(vid), p = uint16_t(pid);
    lumo_scanner* handle = nullptr;
    std::string name, model, arbitration_name;
    unsigned length = 44;  // the record's size as callers have always been told
    int reconnected = 0;
    int code = 0;

    if (event == qarn::usb::USB_EVENT_DEVICE_ARRIVED) {
        const int row = find_row(v, p);
        if (row < 0) return;
        const devices::supported_device& r = devices::device_table[row];
        model = r.model;
        code = LUMO_EVENT_DEVICE_ARRIVED;
        const qarn::usb::usb_device_identity id = usb_manager_identity(device);
        bool monitor = false;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            if (!run_) return;
            device_entry* entry = reusable_entry(device, row);
            if (devices::supports_yield(v, p)) {
                arbitration_name = std::to_string(qarn::usb::make_device_key(
                    v, p, qarn::usb::libusb_get_device_location(device)));
                monitor = service_mode_;
            }
            if (entry && !(entry->scanner && !entry->scanner->is_online())) {
                // The device is known and no scanner waits for it.
                entry->row = row;
                entry->arb.online = true;
                entry->arbitration_name = arbitration_name;
                name = entry->name;
            } else if (entry) {
                // An open scanner gets its device back. It keeps the name it was opened under,
                // which no other entry holds.
                hand_device_to(entry, device);
                entry->row = row;
                entry->arbitration_name = arbitration_name;
                entry->identity.port = id.port;
                if (!id.serial.empty()) entry->identity.serial = id.serial;  // keep a known one
                entry->arb.online = true;
                name = entry->name;
                if (!service_mode_) {
                    handle = entry->scanner;
                    for (uint16_t slow : devices::slow_starting_products)
                        if (slow == p) {
                            qarn::current_clock().sleep_ms(1000);
                            break;
                        }
                    usb_io* io = nullptr;
                    const int status =
                        open_io(device, &io, entry->name, v, p, arbitration_name, nullptr);
                    length = unsigned(status);
                    driver_log(log_level::info, "[%04x:%04x]%s re-connected as name '%s'.", p, v,
                               entry->name.c_str(), r.name);
                    entry->arb.yield_requested = false;
                    if (status == 0 && io) {
                        entry->scanner->set_io(io);
                        reconnected = 1;
                    }
                    if (io) io->release();
                }
            } else {
                auto e = std::make_unique<device_entry>();
                hand_device_to(e.get(), device);
                e->row = row;
                e->name = new_entry_name(row);
                e->arbitration_name = arbitration_name;
                e->identity = id;
                e->arb.online = true;
                name = e->name;
                list_.push_back(std::move(e));
                driver_log(log_level::info, "[Device %s is connected.]", name.c_str());
            }
        }
        if (monitor) start_yield_monitor(arbitration_name);
    } else {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            device_entry* entry = nullptr;
            for (auto& e : list_)
                if (e->device == device) entry = e.get();
            if (!entry) return;
            entry->arb.online = false;
            arbitration_name = entry->arbitration_name;
            name = entry->name;
            model = devices::device_table[entry->row].model;
            handle = entry->scanner;
            code = LUMO_EVENT_DEVICE_LEFT;
            driver_log(log_level::info, "[Device %s is disconnected.]", name.c_str());
            if (!entry->scanner)
                erase_entry(entry);
            else
                entry->scanner->release_device();
        }
        if (service_mode_ && !arbitration_name.empty()) qarn::usb::notify_yield(arbitration_name);
    }
    raise_pnp_event(handle, code, name, v, p, model, reconnected, length);
}

void lumo_scanner_mgr::raise_pnp_event(scanner_handle handle, int code, const std::string& name,
                                       uint16_t vid, uint16_t pid, const std::string& model,
                                       int reconnected, unsigned length) {
    driver_log(log_level::debug, "on_lumoscanner_pnp device: name=%s", name.c_str());
    char vid_text[8], pid_text[8];
    std::snprintf(vid_text, sizeof vid_text, "%x", vid);
    std::snprintf(pid_text, sizeof pid_text, "%x", pid);
    scanner_pnp_record record{name.c_str(), vid_text, pid_text, model.c_str(), reconnected};
    forward_event(handle, unsigned(code), &record, &length, nullptr);
}

void lumo_scanner_mgr::on_language_changed() {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& e : list_)
        if (e->scanner) refresh_option_texts(*e->scanner);
}

}  // namespace qarn
