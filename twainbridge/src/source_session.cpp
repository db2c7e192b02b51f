// Open, close, the three enables and disable, the manager's callback turned into messages of the
// owner window, and the window hook that hands those messages to the enabled sources.
#include <algorithm>
#include <cstring>
#include <map>
#include <mutex>

#include "bridge.h"

namespace qarn::twainbridge {
namespace {

namespace wm = qarn::winmsg;

constexpr char kNoEventProperty[] = "NO-DS-EVENT-FROM-PROCESS-EVENT";

// The owner window's message that carries a source's notification: wparam the handle's key,
// lparam the TWAIN message.
wm::message_id notice_message() {
    static const wm::message_id id = wm::register_window_message("QarnTwainUser.SourceNotice");
    return id;
}

// Key -> owner window of the sources whose callback is registered. The manager calls back on
// the source's threads, which never see a handle.
std::mutex g_notice_mutex;
std::uint32_t g_next_key = 1;
std::map<std::uint32_t, wm::window_handle>& notice_windows() {
    static auto* map = new std::map<std::uint32_t, wm::window_handle>;
    return *map;
}

TW_UINT16 on_notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF refcon) {
    if ((dg & DG_MASK) != DG_CONTROL || dat != DAT_NULL) return TWRC_FAILURE;
    const auto key = static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(refcon));
    wm::window_handle window = nullptr;
    {
        std::lock_guard<std::mutex> lock(g_notice_mutex);
        auto it = notice_windows().find(key);
        if (it == notice_windows().end()) return TWRC_FAILURE;
        window = it->second;
    }
    return wm::post_message(window, notice_message(), key, msg) ? TWRC_SUCCESS : TWRC_FAILURE;
}

bool is_offline(TW_UINT16 cc) { return cc == TWCC_CHECKDEVICEONLINE || cc == TWCC_NODS; }

LumoUInt refused_enable(LumoTwainDS& ds) {
    const TW_UINT16 cc = condition_code(*ds.dsm, &ds.identity);
    clear_enable_fields(ds);
    // Kept for the caller, who tells its user why the scan did not start.
    ds.endCondition = cc;
    return is_offline(cc) ? LUMO_TWAIN_OFFLINE : LUMO_TWAIN_REQUEST_FAILED;
}

void store_enable(LumoTwainDS& ds, TW_UINT16 showUI, wm::window_handle window,
                  LumoTwainEventFunc eventFunc, void* eventParam, LumoTwainImageFunc imageFunc,
                  void* imageParam) {
    {
        std::lock_guard<std::mutex> lock(ds.mutex);
        ds.eventFunc = eventFunc;
        ds.eventParam = eventParam;
        ds.imageFunc = imageFunc;
        ds.imageParam = imageParam;
    }
    ds.showUI = showUI;
    ds.window = window;
    // Asked before the enable: the capability is not negotiated once the source is enabled.
    ds.sourceShowsProgress = showUI || read_indicators(ds);
    ds.endCondition = TWCC_SUCCESS;
    ds.stopRequested = false;
    ds.stopAfterPage = false;
    ds.enabled = true;
    if (window) wm::set_property(window, kNoEventProperty, 1);
}

TW_UINT16 send_enable(LumoTwainDS& ds, TW_UINT16 msg) {
    TW_USERINTERFACE ui{};
    ui.ShowUI = ds.showUI;
    ui.ModalUI = FALSE;
    ui.hParent = ds.window;
    return ds.dsm->call(&ds.identity, DG_CONTROL, DAT_USERINTERFACE, msg, &ui);
}

LumoUInt enable(LumoTwainDS& ds, TW_UINT16 showUI, wm::window_handle window, TW_UINT16 msg,
                LumoTwainEventFunc eventFunc, void* eventParam, LumoTwainImageFunc imageFunc,
                void* imageParam) {
    if (ds.enabled) return LUMO_TWAIN_REQUEST_FAILED;
    // The thread of a batch that ended by its own disable.
    release_image_thread(ds);
    store_enable(ds, showUI, window, eventFunc, eventParam, imageFunc, imageParam);
    if (send_enable(ds, msg) == TWRC_SUCCESS) return LUMO_OK;
    return refused_enable(ds);
}

// The one-page enable's refusals of CAP_XFERCOUNT: the device's state first, then the
// capability's support, else the step's own result.
LumoUInt xfer_count_failure(LumoTwainDS& ds, LumoUInt candidate) {
    const TW_UINT16 cc = condition_code(*ds.dsm, &ds.identity);
    if (is_offline(cc)) return LUMO_TWAIN_OFFLINE;
    if (cc == TWCC_BADPROTOCOL || cc == TWCC_CAPUNSUPPORTED) return LUMO_TWAIN_NOT_SUPPORTED;
    return candidate;
}

void handle_source_message(LumoTwainDS& ds, TW_UINT16 msg) {
    switch (msg) {
        case MSG_XFERREADY:
            log_debug("Recive MSG_XFERREADY");
            start_image_thread(ds);
            log_debug("Run get image thread");
            break;
        case MSG_CLOSEDSREQ:
        case MSG_CLOSEDSOK: {
            LumoTwainEventFunc func;
            void* param;
            {
                std::lock_guard<std::mutex> lock(ds.mutex);
                func = ds.eventFunc;
                param = ds.eventParam;
            }
            if (func) func(&ds, LUMO_TWAIN_EVENT_CLOSE_REQUEST, param);
            break;
        }
        default:
            break;
    }
}

bool still_listed(LumoTwainDSM& dsm, LumoTwainDS* ds) {
    return std::find(dsm.handles.begin(), dsm.handles.end(), ds) != dsm.handles.end();
}

}  // namespace

void clear_enable_fields(LumoTwainDS& ds) {
    {
        std::lock_guard<std::mutex> lock(ds.mutex);
        ds.eventFunc = nullptr;
        ds.eventParam = nullptr;
        ds.imageFunc = nullptr;
        ds.imageParam = nullptr;
    }
    ds.singleScan = false;
    ds.savedXferCount = -1;
    ds.showUI = 0;
    ds.window = nullptr;
    ds.enabled = false;
}

bool on_image_thread(LumoTwainDS& ds) {
    std::lock_guard<std::mutex> lock(ds.mutex);
    // The thread notes itself before its first callback, possibly before its record is stored.
    return ds.imageThreadId == std::this_thread::get_id();
}

void release_image_thread(LumoTwainDS& ds) {
    if (!ds.imageThread || on_image_thread(ds)) return;
    LumoBase_CloseThread(ds.imageThread);
    std::lock_guard<std::mutex> lock(ds.mutex);
    ds.imageThread = nullptr;
    ds.imageThreadId = std::thread::id();
}

// The second half of the disable steps, on whichever thread ends the enable.
void finish_disable(LumoTwainDS& ds) {
    if (send_enable(ds, MSG_DISABLEDS) != TWRC_SUCCESS) {
        // A source that answered no page was left yet stayed in its transfer state refuses the
        // disable; left open, it would outlive the manager and its threads run into unloaded
        // code. Its transfers are reset, then the disable is asked again.
        log_debug("MSG_DISABLEDS refused: resetting the source's pending transfers");
        TW_PENDINGXFERS reset{};
        ds.dsm->call(&ds.identity, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &reset);
        send_enable(ds, MSG_DISABLEDS);
    }
    if (ds.singleScan) write_xfer_count(ds, static_cast<std::int16_t>(ds.savedXferCount & 0xFFFF));
    clear_enable_fields(ds);
}

void disable_source(LumoTwainDS& ds) {
    ds.stopAfterPage = true;
    if (on_image_thread(ds)) {
        // The source is in the middle of a transfer and refuses a disable now: the loop ends
        // the page, drops the pending ones and disables after it.
        ds.stopRequested = true;
        return;
    }
    release_image_thread(ds);
    if (ds.enabled) finish_disable(ds);
}

void register_notices(LumoTwainDS& ds) {
    std::uint32_t key;
    {
        std::lock_guard<std::mutex> lock(g_notice_mutex);
        key = g_next_key++;
        if (g_next_key == 0) g_next_key = 1;
        notice_windows()[key] = ds.dsm->ownerWindow;
    }
    TW_CALLBACK2 callback2{};
    callback2.CallBackProc = reinterpret_cast<TW_MEMREF>(&on_notice);
    callback2.RefCon = key;
    if (ds.dsm->call(&ds.identity, DG_CONTROL, DAT_CALLBACK2, MSG_REGISTER_CALLBACK, &callback2) ==
        TWRC_SUCCESS) {
        ds.noticeKey = key;
        return;
    }
    TW_CALLBACK callback{};
    callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&on_notice);
    callback.RefCon = key;
    if (ds.dsm->call(&ds.identity, DG_CONTROL, DAT_CALLBACK, MSG_REGISTER_CALLBACK, &callback) ==
        TWRC_SUCCESS) {
        ds.noticeKey = key;
        return;
    }
    // Without a callback the source's notifications wait for MSG_PROCESSEVENT, which the hook
    // sends with every message of the window.
    log_debug("The manager takes no callback for source %s", ds.identity.ProductName);
    std::lock_guard<std::mutex> lock(g_notice_mutex);
    notice_windows().erase(key);
}

void forget_notices(LumoTwainDS& ds) {
    if (ds.noticeKey == 0) return;
    std::lock_guard<std::mutex> lock(g_notice_mutex);
    notice_windows().erase(ds.noticeKey);
    ds.noticeKey = 0;
}

std::intptr_t hook_window_proc(wm::window_handle window, wm::message_id id, std::uintptr_t wparam,
                               std::intptr_t lparam) {
    LumoTwainDSM* dsm = find_window(window);
    if (!dsm) return wm::default_window_proc(window, id, wparam, lparam);
    const wm::window_proc previous = dsm->prevWndProc;
    wm::message record{window, id, wparam, lparam, 0, {0, 0}};
    const bool notice = id == notice_message();
    // A callback may disable, close or destroy handles: each is looked up again before use.
    const std::vector<LumoTwainDS*> handles = dsm->handles;
    for (LumoTwainDS* ds : handles) {
        if (find_window(window) != dsm || !still_listed(*dsm, ds) || !ds->enabled) continue;
        if (notice && ds->noticeKey != 0 && wparam == ds->noticeKey) {
            handle_source_message(*ds, static_cast<TW_UINT16>(lparam));
            if (find_window(window) != dsm || !still_listed(*dsm, ds) || !ds->enabled) continue;
        }
        TW_EVENT event{};
        event.pEvent = &record;
        event.TWMessage = MSG_NULL;
        if (dsm->call(&ds->identity, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) ==
            TWRC_DSEVENT)
            handle_source_message(*ds, event.TWMessage);
    }
    return wm::call_window_proc(previous, window, id, wparam, lparam);
}

}  // namespace qarn::twainbridge

using namespace qarn::twainbridge;

LUMOTWAIN_API LumoUInt LumoTwain_OpenDS(LumoTwainDS* ds) {
    if (!ds) return LUMO_ERR_INVALID_ARG;
    if (ds->opened) return LUMO_TWAIN_REQUEST_FAILED;
    TW_IDENTITY identity = ds->identity;
    if (ds->dsm->call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity) != TWRC_SUCCESS) {
        // The manager's status holds the source's reason once the source has gone.
        TW_STATUS status{};
        ds->endCondition =
            ds->dsm->call(nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status) == TWRC_SUCCESS &&
                    status.ConditionCode != TWCC_SUCCESS
                ? status.ConditionCode
                : TW_UINT16(TWCC_BUMMER);
        return LUMO_TWAIN_REQUEST_FAILED;
    }
    identity.ProductName[sizeof identity.ProductName - 1] = '\0';
    ds->identity = identity;
    ds->opened = true;
    register_notices(*ds);
    return LUMO_OK;
}

LUMOTWAIN_API LumoUInt LumoTwain_CloseDS(LumoTwainDS* ds) {
    if (!ds) return LUMO_ERR_INVALID_ARG;
    if (!ds->opened) return LUMO_TWAIN_REQUEST_FAILED;
    if (ds->enabled) disable_source(*ds);
    release_image_thread(*ds);
    TW_IDENTITY identity = ds->identity;
    ds->dsm->call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &identity);
    forget_notices(*ds);
    ds->opened = false;
    return LUMO_OK;
}

LUMOTWAIN_API LumoUInt LumoTwain_EnableDS(LumoTwainDS* ds, int showUI, LumoTwainHwnd parent,
                                          LumoTwainEventFunc eventFunc, void* eventParam,
                                          LumoTwainImageFunc imageFunc, void* imageParam) {
    if (!ds) return LUMO_ERR_INVALID_ARG;
    return enable(*ds, showUI ? TRUE : FALSE, static_cast<qarn::winmsg::window_handle>(parent),
                  MSG_ENABLEDS, eventFunc, eventParam, imageFunc, imageParam);
}

LUMOTWAIN_API LumoUInt LumoTwain_EnableDSUIOnly(LumoTwainDS* ds, LumoTwainHwnd parent,
                                                LumoTwainEventFunc eventFunc, void* eventParam) {
    if (!ds) return LUMO_ERR_INVALID_ARG;
    return enable(*ds, TRUE, static_cast<qarn::winmsg::window_handle>(parent), MSG_ENABLEDSUIONLY,
                  eventFunc, eventParam, nullptr, nullptr);
}

LUMOTWAIN_API LumoUInt LumoTwain_EnableDSWithSingleScan(LumoTwainDS* ds, LumoTwainHwnd parent,
                                                        LumoTwainEventFunc eventFunc,
                                                        void* eventParam,
                                                        LumoTwainImageFunc imageFunc,
                                                        void* imageParam) {
    if (!ds) return LUMO_ERR_INVALID_ARG;
    if (ds->enabled) return LUMO_TWAIN_REQUEST_FAILED;
    std::int16_t saved = 0;
    LumoUInt rc = read_xfer_count(*ds, &saved);
    if (rc == LUMO_OK) rc = write_xfer_count(*ds, 1);
    if (rc != LUMO_OK) return xfer_count_failure(*ds, rc);
    release_image_thread(*ds);
    store_enable(*ds, FALSE, static_cast<qarn::winmsg::window_handle>(parent), eventFunc,
                 eventParam, imageFunc, imageParam);
    ds->singleScan = true;
    ds->savedXferCount = saved;
    if (send_enable(*ds, MSG_ENABLEDS) == TWRC_SUCCESS) return LUMO_OK;
    // The refusal's reason is asked before the count is put back, whose answer would replace it.
    const TW_UINT16 cc = condition_code(*ds->dsm, &ds->identity);
    clear_enable_fields(*ds);
    write_xfer_count(*ds, saved);
    ds->endCondition = cc;
    return is_offline(cc) ? LUMO_TWAIN_OFFLINE : LUMO_TWAIN_REQUEST_FAILED;
}

LUMOTWAIN_API LumoUInt LumoTwain_GetDSEndCondition(LumoTwainDS* ds, LumoUInt* condition) {
    if (!ds || !condition) return LUMO_ERR_INVALID_ARG;
    *condition = ds->endCondition;
    return LUMO_OK;
}

LUMOTWAIN_API LumoUInt LumoTwain_DisableDS(LumoTwainDS* ds) {
    if (!ds) return LUMO_ERR_INVALID_ARG;
    if (!ds->enabled) return LUMO_TWAIN_REQUEST_FAILED;
    disable_source(*ds);
    return LUMO_OK;
}
