// Opening and closing the source: the access layer loaded on first use, the build's scanner
// opened (retrying while it is not found yet), the source's switches read from debug.cfg, the
// user-interface thread started; the close undoes all of it.
#include <link.h>
#include <strings.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "conditions.h"
#include "debug_cfg.h"
#include "entry.h"
#include "loader.h"
#include "product.h"
#include "source.h"
#include "tables.h"

namespace qarn::twain {

namespace {

constexpr const char* k_section = "twain-app";
constexpr std::int32_t k_page_option = 0x8816;
// How long the open waits for its scanner while the driver has not found it yet, in steps of
// 5 ms ("wait-ds-times" in debug.cfg, a time in those steps). The driver meets the devices on
// threads of its own after the layer starts; on a loaded machine a present device (even one
// another program holds, which must be answered as in use) is found well over a second later.
constexpr std::int32_t k_wait_step_ms = 5;
constexpr std::int32_t k_default_wait_steps = 600;

// Host programs whose defaults differ: the first reads the double-feed capability as a switch
// of the ultrasonic detection, the second cannot negotiate the bit depth.
constexpr const char* k_hosts[] = {"TervanaScan", "twacker"};

bool host_is(const char* name) {
    std::string host = host_name();
    std::size_t dot = host.rfind('.');
    if (dot != std::string::npos && dot != 0) host.resize(dot);
    return strcasecmp(host.c_str(), name) == 0;
}

// Whether a DTWAIN library is loaded: it takes notifications only from MSG_PROCESSEVENT.
bool dtwain_loaded() {
    bool found = false;
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void* out) {
            const char* path = info->dlpi_name;
            if (!path) return 0;
            const char* base = std::strrchr(path, '/');
            base = base ? base + 1 : path;
            if (strncasecmp(base, "libdtwain", 9) == 0 || strncasecmp(base, "dtwain", 6) == 0)
                *static_cast<bool*>(out) = true;
            return 0;
        },
        &found);
    return found;
}

// get_value hands texts over as std::string objects.
bool collect_text(void* value, std::int32_t, std::int32_t, void* user) {
    if (value)
        static_cast<std::vector<std::string>*>(user)->push_back(*static_cast<std::string*>(value));
    return true;
}

void invoker_event_callback(std::int32_t code, void* user) {
    static_cast<veyra_ds*>(user)->scanner_event(code);
}

}  // namespace

Result veyra_ds::identityOpenDs(pTW_IDENTITY origin) {
    if (!load_sane_util_is_loaded() && load_sane_util_initialize()) end_open_sources_at_exit();
    if (!load_sane_util_is_loaded()) {
        ds_log_info("veyra_ds::identityOpenDs: %s", "load_sane_util::initialize failed");
        if (!load_sane_util_held()) load_sane_util_unload();
        return Result::failure(ConditionCode::Bummer);
    }
    unsigned short product = ds_product.product_id & 0xFFFF;
    ds_log_info("veyra_ds::identityOpenDs(%04X) ...", product);
    ds_log("%s DSM version: %d.%d; Group: 0x%x", host_name().c_str(), origin->ProtocolMajor,
           origin->ProtocolMinor, origin->SupportedGroups);
    set_invoker(nullptr);

    // A time, not a number of tries: on a loaded machine each try takes longer and the driver
    // longer still to find the device.
    const std::int32_t steps = debug_cfg_int(k_section, "wait-ds-times", k_default_wait_steps);
    const auto budget =
        std::chrono::milliseconds(std::int64_t(std::max(steps, 0)) * k_wait_step_ms);
    const auto start = std::chrono::steady_clock::now();
    std::int32_t error = 0;
    set_invoker(sane_open_scanner(ds_product.product_id, &error, false));
    std::int32_t tries = 0;
    while (error == scanner_err_device_not_found && budget.count() > 0) {
        ++tries;
        if (tries == 1) ds_log_info("Driver is not ready, we wait ... ");
        std::this_thread::sleep_for(std::chrono::milliseconds(k_wait_step_ms));
        // The try after the time is up is the last; it shows the no-scanner notice.
        const bool last = std::chrono::steady_clock::now() - start >= budget;
        set_invoker(sane_open_scanner(ds_product.product_id, &error, last));
        if (last) break;
    }
    if (tries > 1)
        ds_log_info("OpenDS: wait and try %d times in %lld ms.", tries,
                    static_cast<long long>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                               std::chrono::steady_clock::now() - start)
                                               .count()));

    sane::ISaneInvoker* invoker = invoker_ref();
    if (!invoker) {
        ds_log_info("OpenDS(%04x) error: %d", product, error);
        if (!load_sane_util_held()) load_sane_util_unload();
        // An access layer that answers 0 without a scanner has failed all the same.
        TW_UINT16 condition = error == 0 ? TWCC_BUMMER : scanner_error_to_condition(error);
        return Result::failure(static_cast<ConditionCode>(condition));
    }

    open_scanner_events();
    invoker->set_event_callback(&invoker_event_callback, this);
    {
        std::lock_guard<std::mutex> lock(mutex);
        flow.reset(debug_cfg_int(k_section, "flow", 0) == 1 ? new flow_record() : nullptr);
    }
    no_last_hit.store(debug_cfg_int(k_section, "no-last-hit", 0) == 1);
    std::int32_t double_check = debug_cfg_int(k_section, "double-check", 0);
    if (double_check == 0) double_check = host_is(k_hosts[0]) ? 2 : 1;
    double_check_mode.store(static_cast<std::uint32_t>(double_check));
    disable_whenever.store(debug_cfg_int(k_section, "disable-whenever", 0) == 1);
    xferf_err.store(debug_cfg_int(k_section, "xferf-err", 0));
    std::int32_t bitdepth = debug_cfg_int(k_section, "no-bitdepth", -1);
    if (bitdepth == -1) bitdepth = host_is(k_hosts[1]) ? 1 : 0;
    no_bitdepth.store(bitdepth == 1);
    ds_log_info("Double check mode = %d", double_check);
    ds_log_info("BitDepth protocol disabled = %d", bitdepth);

    std::vector<std::string> pages;
    invoker->get_value(k_page_option, &collect_text, &pages);
    const std::vector<camera_side_row> sides = camera_side_table();
    auto offers = [&](const std::string& text) {
        return std::find(pages.begin(), pages.end(), text) != pages.end();
    };
    both_camera_sides.store(offers(sides[0].text) && offers(sides[1].text));

    process_event_only.store(dtwain_loaded());
    if (process_event_only.load())
        ds_log("notifyXXX should returned in eventProcess for 'dtwain32u.dll' is exsiting.");
    compression.store(TWCP_NONE);
    init_caps();
    file_xfer_format.store(TWFF_BMP);
    ds_log_info("DisableDs whenever = %s, no-last-hit = %d",
                disable_whenever.load() ? "true" : "false", no_last_hit.load() ? 1 : 0);
    close_queued.store(false);
    last_hit_message.store(0);
    running.store(true);
    ui_event.reset();
    release(invoker);
    load_sane_util_hold();
    int started = threads.start_thread(&veyra_ds::run_ui_thread, 0);
    if (started != 0)
        ds_log_info("veyra_ds::identityOpenDs: no user-interface thread: %d", started);
    return Result::success();
}

Result veyra_ds::identityCloseDs() {
    ds_log_info("identityCloseDs");
    // No scanner event may start a notification once the threads are being stopped: the
    // callback goes first, and the calls already in it are waited for.
    sane::ISaneInvoker* invoker = invoker_ref();
    if (invoker) invoker->set_event_callback(nullptr, nullptr);
    stop_scanner_events();
    running.store(false);
    ui_event.set();
    // An application thread waiting in MSG_PROCESSEVENT for a notification hears the close too.
    queue_event_.set();
    while (threads.running() != 0) std::this_thread::sleep_for(std::chrono::milliseconds(3));
    std::uint32_t offset = 0;
    if (sane::IScanImg* image = take_current_image(&offset)) image->release();
    if (invoker) {
        invoker->ui_hide();
        release(invoker);
        set_invoker(nullptr);
    }
    load_sane_util_let_go();
    return Result::success();
}

}  // namespace qarn::twain
