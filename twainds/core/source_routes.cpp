// The routing of veyra_ds: which operation answers which triplet in which TWAIN state, and the
// state each success leads to. One table; the dispatcher checks the message first, then the
// state (for the rows marked so, the state first), then calls the operation.
#include <cstring>
#include <iterator>

#include "entry.h"
#include "loader.h"
#include "names.h"
#include "source.h"
#include "triple_log.h"

namespace qarn::twain {

namespace {

// One bit per state, so a row's allowed states fit in one mask: st(4) is 0x10, st(5) is 0x20. The
// dispatcher tests a mask against st(current state).
constexpr unsigned st(int state) { return 1u << state; }
// States 3 to 7 together: 0x08 + 0x10 + 0x20 + 0x40 + 0x80 = 0xF8.
constexpr unsigned k_any = st(3) | st(4) | st(5) | st(6) | st(7);

// Bits for route::flags. The first two widen the row's state mask in dispatch, flag_enable adds a
// condition to it, and flag_state_first changes what find returns for a message the row does not
// list.
enum route_flags : unsigned {
    // Also allowed in state 5 once the scan ended or a close was asked (ui_mode 3).
    flag_ended_in_5 = 1,
    // Allowed in every state with debug.cfg "disable-whenever".
    flag_whenever = 2,
    // MSG_ENABLEDS: ui_mode becomes 1 even when refused, and no other instance may be enabled.
    flag_enable = 4,
    // The state is tested before the message.
    flag_state_first = 8,
};

// The common answer for an unknown group, a triplet without a row, a message the found row does
// not list, and a row without a handler.
Result not_supported() { return Result::failure(ConditionCode::BadProtocol); }

}  // namespace

using route_handler = Result (*)(veyra_ds&, pTW_IDENTITY, TW_UINT16, TW_MEMREF);
using route_after = void (*)(veyra_ds&, TW_UINT16, TW_MEMREF, const Result&);

// One row of the table. find selects it by dg, dat and msgs; dispatch then applies states and
// flags, runs handler, and hands its result to after. The type is private to veyra_ds, which is
// why route_table is a friend.
struct veyra_ds::route {
    TW_UINT32 dg;
    TW_UINT16 dat;
    // Shorter lists are filled with zeros by the initializer. A row may use all eight places,
    // since the loops over it also stop at the end of the array.
    TW_UINT16 msgs[8];  // ends at the first 0
    unsigned states;
    unsigned flags;
    // A row without a handler is still worth having: in a state outside its mask the triplet is
    // answered with SeqError, and with BadProtocol inside it. Without the row it would be
    // BadProtocol everywhere.
    route_handler handler;  // null: unsupported
    // Called for failures too, so each function named here has to look at the return code before
    // it moves the state.
    route_after after;      // the state change after the operation, or null
};

// Friend of veyra_ds: the operations and state changes the table names.
struct route_table {
    using ds = veyra_ds;
    using route = veyra_ds::route;
    // An unchecked cast. It relies on the row: the data argument type in the row must be the one
    // whose structure its handler names. Null has been refused by route_triplet, except for file
    // transfers.
    template <class T>
    static T* as(TW_MEMREF data) {
        return static_cast<T*>(data);
    }

    // The message is passed on because one row serves GET, GETCURRENT and GETDEFAULT; the
    // operation has to tell them apart.
    static Result cap_get(ds& s, pTW_IDENTITY, TW_UINT16 msg, TW_MEMREF d) {
        return s.capabilityGet(msg, as<TW_CAPABILITY>(d));
    }
    static Result cap_query(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.capabilityQuerySupport(as<TW_CAPABILITY>(d));
    }
    static Result cap_set(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        // A set without a container has no value to read, so it is refused before the operation
        // sees it.
        if (!as<TW_CAPABILITY>(d)->hContainer) return Result::failure(ConditionCode::BadValue);
        return s.capabilitySet(as<TW_CAPABILITY>(d));
    }
    // Constraints are not supported, but a missing container is reported first: a null hContainer
    // gives BadValue, any other BadProtocol.
    static Result cap_set_constraint(ds&, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        if (!as<TW_CAPABILITY>(d)->hContainer) return Result::failure(ConditionCode::BadValue);
        return not_supported();
    }
    static Result cap_reset(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.capabilityReset(as<TW_CAPABILITY>(d));
    }
    static Result cap_reset_all(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.capabilityResetAll(as<TW_CAPABILITY>(d));
    }
    static Result process_event(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.eventProcessEvent(as<TW_EVENT>(d));
    }
    // Answers from the copy open_ds stored. The row allows state 3 as well, where the identity is
    // still all zeros if no open has been tried on this instance.
    static Result identity_get(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        *as<TW_IDENTITY>(d) = s.source_identity();
        return Result::success();
    }
    static Result open(ds& s, pTW_IDENTITY origin, TW_UINT16, TW_MEMREF d) {
        return s.open_ds(origin, d);
    }
    static Result close(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF) { return s.close_ds(); }
    static Result pending_get(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.pendingXfersGet(as<TW_PENDINGXFERS>(d));
    }
    static Result pending_end(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.pendingXfersEnd(as<TW_PENDINGXFERS>(d));
    }
    static Result pending_reset(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.pendingXfersReset(as<TW_PENDINGXFERS>(d));
    }
    static Result pending_stop(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.pendingXfersStopFeeder(as<TW_PENDINGXFERS>(d));
    }
    static Result setup_mem(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.setupMemXferGet(as<TW_SETUPMEMXFER>(d));
    }
    static Result setup_file_get(ds& s, pTW_IDENTITY, TW_UINT16 msg, TW_MEMREF d) {
        return s.setupFileXferGet(msg, as<TW_SETUPFILEXFER>(d));
    }
    static Result setup_file_set(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.setupFileXferSet(as<TW_SETUPFILEXFER>(d));
    }
    static Result setup_file_reset(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.setupFileXferReset(as<TW_SETUPFILEXFER>(d));
    }
    // Reading the status does not clear it here. Before any status has been set, the answer is the
    // initial Bummer.
    static Result status_get(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        *as<TW_STATUS>(d) = s.last_status().toTw();
        return Result::success();
    }
    // The words of the condition asked, when the source has some of its own beyond the
    // condition; otherwise it has nothing to add.
    static Result status_utf8(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        // The structure is input and output: the application fills in Status with the condition it
        // asks about, and gets Size and UTF8string back.
        auto* status = as<TW_STATUSUTF8>(d);
        // A copy taken under the instance's mutex, so a failure noted meanwhile on another thread
        // cannot change the text between measuring and copying it.
        const std::string words = s.failure_words_of(status->Status.ConditionCode);
        if (words.empty()) return not_supported();
        MemoryOps& memory = ds_memory();
        // One byte more than the text, for the terminating zero: "disk full" has 9 characters and
        // takes 10 bytes.
        TW_HANDLE text = memory.allocate(static_cast<TW_UINT32>(words.size() + 1));
        if (!text) return Result::failure(ConditionCode::LowMemory);
        auto* bytes = static_cast<char*>(memory.lock(text));
        if (!bytes) {
            // The handle has not been given to the application yet, so it must be freed here or it
            // would leak.
            memory.free(text);
            return Result::failure(ConditionCode::LowMemory);
        }
        std::memcpy(bytes, words.c_str(), words.size() + 1);
        memory.unlock(text);
        // Size counts the terminating zero. Both fields are written last, so a failure above
        // leaves the application's structure as it was.
        status->Size = static_cast<TW_UINT32>(words.size() + 1);
        // Ownership passes to the application, which frees the handle as the TWAIN standard lays
        // down.
        status->UTF8string = text;
        return Result::success();
    }
    static Result disable(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        // Cleared before the operation runs, so the mode is 0 afterwards even when the disable
        // fails.
        s.set_ui_mode(0);
        return s.userInterfaceDisable(as<TW_USERINTERFACE>(d));
    }
    // Sets no ui_mode itself: dispatch has already made it 1 through flag_enable.
    static Result enable(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.userInterfaceEnable(as<TW_USERINTERFACE>(d));
    }
    static Result enable_ui_only(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        // Unlike the mode of MSG_ENABLEDS, this one is set after the state check has passed, so a
        // refused call leaves ui_mode alone. It stays 2 if the operation fails.
        s.set_ui_mode(2);
        return s.userInterfaceEnableUiOnly(as<TW_USERINTERFACE>(d));
    }
    static Result xfer_group_get(ds&, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        *as<TW_UINT32>(d) = DG_IMAGE;
        return Result::success();
    }
    static Result custom_get(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.customDataGet(as<TW_CUSTOMDSDATA>(d));
    }
    static Result custom_set(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.customDataSet(as<TW_CUSTOMDSDATA>(d));
    }
    static Result device_event(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.deviceEventGet(as<TW_DEVICEEVENT>(d));
    }
    static Result image_info(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.imageInfoGet(as<TW_IMAGEINFO>(d));
    }
    static Result layout_get(ds& s, pTW_IDENTITY, TW_UINT16 msg, TW_MEMREF d) {
        return s.imageLayoutGet(msg, as<TW_IMAGELAYOUT>(d));
    }
    static Result layout_set(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.imageLayoutSet(as<TW_IMAGELAYOUT>(d));
    }
    static Result layout_reset(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.imageLayoutReset(as<TW_IMAGELAYOUT>(d));
    }
    static Result ext_image_info(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.extImageInfoGet(as<TW_EXTIMAGEINFO>(d));
    }
    static Result native_xfer(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.imageNativeXferGet(as<TW_HANDLE>(d));
    }
    static Result mem_xfer(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF d) {
        return s.imageMemXferGet(as<TW_IMAGEMEMXFER>(d));
    }
    // The data pointer is ignored; it may be null, because a file transfer takes its target from
    // the file setup.
    static Result file_xfer(ds& s, pTW_IDENTITY, TW_UINT16, TW_MEMREF) {
        return s.imageFileXferGet();
    }

    // ---- State changes after an operation ----
    static void to(ds& s, TW_UINT16 state) { s.set_state(state); }
    // The state becomes 4 after the whole open has succeeded; a failed open leaves it untouched,
    // so MSG_OPENDS can be sent again.
    static void opened(ds& s, TW_UINT16, TW_MEMREF, const Result& r) {
        if (r.returnCode() == ReturnCode::Success) to(s, 4);
    }
    static void closed(ds& s, TW_UINT16, TW_MEMREF, const Result& r) {
        if (r.returnCode() == ReturnCode::Success) to(s, 3);
    }
    // Reads the Count that the operation has just written, so it must run after it, and the
    // structure must be the same one. Count 0 leads to state 5, Count 3 to state 6; 65535, TWAIN's
    // "number unknown", also counts as more.
    static void ended(ds& s, TW_UINT16, TW_MEMREF d, const Result& r) {
        if (r.returnCode() != ReturnCode::Success) return;
        bool more = as<TW_PENDINGXFERS>(d)->Count != 0;
        // The condition groups as (audio || more) ? 6 : 5.
        to(s, s.transfer_group() == DG_AUDIO || more ? 6 : 5);
    }
    static void reset(ds& s, TW_UINT16, TW_MEMREF, const Result& r) {
        if (r.returnCode() == ReturnCode::Success && s.transfer_group() != DG_AUDIO) to(s, 5);
    }
    // With "disable-whenever" the disable may come in state 6 or 7, and then leads straight to 4.
    static void disabled(ds& s, TW_UINT16, TW_MEMREF, const Result& r) {
        if (r.returnCode() == ReturnCode::Success) to(s, 4);
    }
    // CheckStatus counts as enabled too. The test for state 4 keeps a later state: if the state
    // has already moved on while the operation ran, writing 5 would set it back.
    static void enabled(ds& s, TW_UINT16, TW_MEMREF, const Result& r) {
        if ((r.returnCode() == ReturnCode::Success || r.returnCode() == ReturnCode::CheckStatus) &&
            s.state() == 4)
            to(s, 5);
    }
    static void enabled_ui_only(ds& s, TW_UINT16, TW_MEMREF, const Result& r) {
        if (r.returnCode() == ReturnCode::Success) to(s, 5);
    }
    // A finished transfer is XferDone, not Success. After a cancel or a failure the state is left
    // as the operation set it.
    static void transferred(ds& s, TW_UINT16, TW_MEMREF, const Result& r) {
        if (r.returnCode() == ReturnCode::XferDone) to(s, 7);
    }
    // Success means a strip was delivered and more follow, XferDone that it was the last. Both
    // lead to 7, and the row allows 6 and 7 so that the following strips can be fetched.
    static void mem_transferred(ds& s, TW_UINT16, TW_MEMREF, const Result& r) {
        if (r.returnCode() == ReturnCode::Success || r.returnCode() == ReturnCode::XferDone)
            to(s, 7);
    }

    static const route routes[];
    // Returns a pointer into the static table, or null when no row fits.
    static const route* find(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, bool* dat_known);
};

namespace {
using rt = route_table;
// The masks of the table: 0x70 here, then 0xE0 and 0xC0.
constexpr unsigned s4_6 = st(4) | st(5) | st(6);
constexpr unsigned s5_7 = st(5) | st(6) | st(7);
constexpr unsigned s6_7 = st(6) | st(7);
}  // namespace

// clang-format off
const veyra_ds::route route_table::routes[] = {
    // DG_CONTROL
    {DG_CONTROL, DAT_CAPABILITY, {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT}, k_any, 0, rt::cap_get, nullptr},
    {DG_CONTROL, DAT_CAPABILITY, {MSG_QUERYSUPPORT}, k_any, 0, rt::cap_query, nullptr},
    {DG_CONTROL, DAT_CAPABILITY, {MSG_SET}, st(4), 0, rt::cap_set, nullptr},
    {DG_CONTROL, DAT_CAPABILITY, {MSG_SETCONSTRAINT}, st(4), 0, rt::cap_set_constraint, nullptr},
    {DG_CONTROL, DAT_CAPABILITY, {MSG_RESET}, st(4), 0, rt::cap_reset, nullptr},
    {DG_CONTROL, DAT_CAPABILITY, {MSG_RESETALL}, st(4), 0, rt::cap_reset_all, nullptr},
    {DG_CONTROL, DAT_CAPABILITY, {MSG_GETHELP, MSG_GETLABEL, MSG_GETLABELENUM}, st(4), 0, nullptr, nullptr},
    {DG_CONTROL, DAT_EVENT, {MSG_PROCESSEVENT}, s5_7, 0, rt::process_event, nullptr},
    {DG_CONTROL, DAT_IDENTITY, {MSG_GET}, k_any, 0, rt::identity_get, nullptr},
    {DG_CONTROL, DAT_IDENTITY, {MSG_OPENDS}, st(3), 0, rt::open, rt::opened},
    {DG_CONTROL, DAT_IDENTITY, {MSG_CLOSEDS}, st(4), flag_ended_in_5, rt::close, rt::closed},
    {DG_CONTROL, DAT_PENDINGXFERS, {MSG_GET}, st(4) | s5_7, 0, rt::pending_get, nullptr},
    {DG_CONTROL, DAT_PENDINGXFERS, {MSG_ENDXFER}, s6_7, flag_ended_in_5, rt::pending_end, rt::ended},
    {DG_CONTROL, DAT_PENDINGXFERS, {MSG_RESET}, st(6), flag_ended_in_5, rt::pending_reset, rt::reset},
    {DG_CONTROL, DAT_PENDINGXFERS, {MSG_STOPFEEDER}, st(6), flag_ended_in_5, rt::pending_stop, nullptr},
    {DG_CONTROL, DAT_SETUPMEMXFER, {MSG_GET}, s4_6, 0, rt::setup_mem, nullptr},
    {DG_CONTROL, DAT_SETUPFILEXFER, {MSG_GET, MSG_GETDEFAULT}, s4_6, 0, rt::setup_file_get, nullptr},
    {DG_CONTROL, DAT_SETUPFILEXFER, {MSG_SET}, s4_6, 0, rt::setup_file_set, nullptr},
    {DG_CONTROL, DAT_SETUPFILEXFER, {MSG_RESET}, st(4), 0, rt::setup_file_reset, nullptr},
    {DG_CONTROL, DAT_STATUS, {MSG_GET}, k_any, 0, rt::status_get, nullptr},
    {DG_CONTROL, DAT_STATUSUTF8, {MSG_GET}, k_any, 0, rt::status_utf8, nullptr},
    {DG_CONTROL, DAT_USERINTERFACE, {MSG_DISABLEDS}, st(5), flag_whenever, rt::disable, rt::disabled},
    {DG_CONTROL, DAT_USERINTERFACE, {MSG_ENABLEDS}, st(4), flag_enable, rt::enable, rt::enabled},
    {DG_CONTROL, DAT_USERINTERFACE, {MSG_ENABLEDSUIONLY}, st(4), 0, rt::enable_ui_only, rt::enabled_ui_only},
    {DG_CONTROL, DAT_XFERGROUP, {MSG_GET}, s4_6, 0, rt::xfer_group_get, nullptr},
    {DG_CONTROL, DAT_XFERGROUP, {MSG_SET}, st(6), 0, nullptr, nullptr},
    {DG_CONTROL, DAT_CUSTOMDSDATA, {MSG_GET}, st(4), flag_state_first, rt::custom_get, nullptr},
    {DG_CONTROL, DAT_CUSTOMDSDATA, {MSG_SET}, st(4), flag_state_first, rt::custom_set, nullptr},
    {DG_CONTROL, DAT_DEVICEEVENT, {MSG_GET}, k_any, 0, rt::device_event, nullptr},
    {DG_CONTROL, DAT_FILESYSTEM, {MSG_CHANGEDIRECTORY, MSG_CREATEDIRECTORY, MSG_DELETE, MSG_FORMATMEDIA,
                                  MSG_RENAME, MSG_COPY, MSG_AUTOMATICCAPTUREDIRECTORY}, st(4), 0, nullptr, nullptr},
    {DG_CONTROL, DAT_FILESYSTEM, {MSG_GETCLOSE, MSG_GETFIRSTFILE, MSG_GETNEXTFILE}, s4_6, 0, nullptr, nullptr},
    {DG_CONTROL, DAT_FILESYSTEM, {MSG_GETINFO}, k_any, 0, nullptr, nullptr},
    {DG_CONTROL, DAT_PASSTHRU, {MSG_PASSTHRU}, k_any, 0, nullptr, nullptr},
    // DG_IMAGE
    {DG_IMAGE, DAT_IMAGEINFO, {MSG_GET}, s6_7, 0, rt::image_info, nullptr},
    {DG_IMAGE, DAT_IMAGELAYOUT, {MSG_GET, MSG_GETDEFAULT}, s4_6, 0, rt::layout_get, nullptr},
    {DG_IMAGE, DAT_IMAGELAYOUT, {MSG_SET}, st(4), 0, rt::layout_set, nullptr},
    {DG_IMAGE, DAT_IMAGELAYOUT, {MSG_RESET}, st(4), 0, rt::layout_reset, nullptr},
    {DG_IMAGE, DAT_EXTIMAGEINFO, {MSG_GET}, st(7), 0, rt::ext_image_info, nullptr},
    {DG_IMAGE, DAT_IMAGENATIVEXFER, {MSG_GET}, st(6), 0, rt::native_xfer, rt::transferred},
    {DG_IMAGE, DAT_IMAGEMEMXFER, {MSG_GET}, s6_7, 0, rt::mem_xfer, rt::mem_transferred},
    {DG_IMAGE, DAT_IMAGEFILEXFER, {MSG_GET}, st(6), 0, rt::file_xfer, rt::transferred},
    {DG_IMAGE, DAT_IMAGEMEMFILEXFER, {MSG_GET}, st(6), 0, nullptr, nullptr},
    {DG_IMAGE, DAT_GRAYRESPONSE, {MSG_SET, MSG_RESET}, st(4), flag_state_first, nullptr, nullptr},
    {DG_IMAGE, DAT_RGBRESPONSE, {MSG_SET, MSG_RESET}, st(4), flag_state_first, nullptr, nullptr},
    {DG_IMAGE, DAT_JPEGCOMPRESSION, {MSG_GET, MSG_GETDEFAULT}, s4_6, 0, nullptr, nullptr},
    {DG_IMAGE, DAT_JPEGCOMPRESSION, {MSG_SET, MSG_RESET}, st(4), 0, nullptr, nullptr},
    {DG_IMAGE, DAT_PALETTE8, {MSG_GET, MSG_GETDEFAULT}, s4_6, 0, nullptr, nullptr},
    {DG_IMAGE, DAT_PALETTE8, {MSG_SET, MSG_RESET}, st(4), 0, nullptr, nullptr},
    {DG_IMAGE, DAT_ICCPROFILE, {MSG_GET}, s6_7, 0, nullptr, nullptr},
    // DG_AUDIO
    {DG_AUDIO, DAT_AUDIOFILEXFER, {MSG_GET}, st(6), 0, nullptr, nullptr},
    {DG_AUDIO, DAT_AUDIONATIVEXFER, {MSG_GET}, st(6), 0, nullptr, nullptr},
    {DG_AUDIO, DAT_AUDIOINFO, {MSG_GET}, s6_7, 0, nullptr, nullptr},
};
// clang-format on

// The row of the triplet; *dat_known tells whether any row has its group and data argument
// type. A row marked flag_state_first is returned for its data argument type whatever the message.
const veyra_ds::route* route_table::find(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                                         bool* dat_known) {
    *dat_known = false;
    // The fallback for messages no row lists. DAT_CUSTOMDSDATA with MSG_RESET gets the row of
    // MSG_GET: dispatch answers SeqError outside state 4 and BadProtocol in it.
    const route* state_row = nullptr;
    for (const route& r : routes) {
        if (r.dg != dg || r.dat != dat) continue;
        *dat_known = true;
        if ((r.flags & flag_state_first) && !state_row) state_row = &r;
        for (TW_UINT16 m : r.msgs) {
            // Without this stop, message 0 would match the zeros that fill up the list.
            if (m == 0) break;
            // An exact match wins over the fallback, even when the marked row comes earlier in the
            // table.
            if (m == msg) return &r;
        }
    }
    return state_row;
}

// The order of the checks decides which condition the application sees: the group, then null data,
// then the row, and the state last. Null data in a wrong state is therefore BadValue, not
// SeqError.
Result veyra_ds::route_triplet(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                               TW_MEMREF data) {
    // Compares whole values, so a combination of groups such as DG_CONTROL | DG_IMAGE is refused.
    if (dg != DG_CONTROL && dg != DG_IMAGE && dg != DG_AUDIO) return not_supported();
    bool file_xfer = dat == DAT_IMAGEFILEXFER || dat == DAT_AUDIOFILEXFER;
    // File transfers carry no data, so null is accepted for them, but not when their argument type
    // comes with DG_CONTROL.
    if (!data && !(dg != DG_CONTROL && file_xfer)) return Result::failure(ConditionCode::BadValue);
    bool dat_known = false;
    const route* r = route_table::find(dg, dat, msg, &dat_known);
    if (!r) return not_supported();
    return dispatch(*r, origin, msg, data);
}

Result veyra_ds::dispatch(const route& r, pTW_IDENTITY origin, TW_UINT16 msg, TW_MEMREF data) {
    // Read once, so the tests below judge the same state even if another thread changes it
    // meanwhile.
    TW_UINT16 now = state();
    if (r.flags & flag_enable) set_ui_mode(1);
    // For example, MSG_SET of a capability has the mask 0x10; in state 5 the bit is 0x20, the
    // result 0, and the call is refused.
    bool allowed = (r.states & st(now)) != 0;
    if ((r.flags & flag_ended_in_5) && now == 5 && ui_mode() == 3) allowed = true;
    if ((r.flags & flag_whenever) && disable_whenever.load()) allowed = true;
    if (allowed && (r.flags & flag_enable)) {
        // Reached when this instance is in state 4, so it does not count itself as enabled.
        for_each_instance([&](veyra_ds& other) {
            TW_UINT16 s = other.state();
            if (s >= 5 && s <= 7) allowed = false;
        });
    }
    if (!allowed) return Result::failure(ConditionCode::SeqError);
    bool listed = false;
    for (TW_UINT16 m : r.msgs) {
        if (m == 0) break;
        listed = listed || m == msg;
    }
    if (!listed) return not_supported();  // a flag_state_first row for another message
    if (!r.handler) return not_supported();
    // Runs without the instance's mutex, as the operations lock it themselves and may wait.
    Result result = r.handler(*this, origin, msg, data);
    if (r.after) r.after(*this, msg, data, result);
    return result;
}

// Asks through the table like an application would, so the state rules of DAT_XFERGROUP apply here
// too.
TW_UINT32 veyra_ds::transfer_group() {
    TW_UINT32 group = DG_IMAGE;
    bool dat_known = false;
    const route* r = route_table::find(DG_CONTROL, DAT_XFERGROUP, MSG_GET, &dat_known);
    // The row is used without a null check: DAT_XFERGROUP/MSG_GET must stay in the table. The null
    // origin is fine because its handler does not use it.
    Result result = dispatch(*r, nullptr, MSG_GET, &group);
    // In state 7 the row's mask 0x70 refuses the question with SeqError, and the image group is
    // assumed. That is the usual case for an ENDXFER after a transfer.
    return result.returnCode() == ReturnCode::Success ? group : DG_IMAGE;
}

Result veyra_ds::call(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                      TW_MEMREF data) {
    if ((dg == DG_IMAGE || (dg == DG_CONTROL && dat == DAT_SETUPFILEXFER)) &&
        last_hit_message.load() == MSG_XFERREADY) {
        // Done before routing, so a triplet that is then refused clears the flag as well.
        last_hit_message.store(0);
        ds_log("Clear last hit 'XferReady' flag in %s.", dat_name(dat).c_str());
    }
    try {
        // An operation that throws skips the row's state change, so the state stays as the
        // operation left it. Other exception types pass through to the caller.
        return route_triplet(origin, dg, dat, msg, data);
    } catch (const CapabilityException&) {
        return Result::failure(ConditionCode::BadValue);
    }
}

Result veyra_ds::open_ds(pTW_IDENTITY origin, TW_MEMREF data) {
    {
        // The lock ends with this block, before the open: identityOpenDs takes the same
        // non-recursive mutex, for example in set_invoker, and would deadlock.
        std::lock_guard<std::mutex> lock(mutex);
        source_identity_ = *static_cast<pTW_IDENTITY>(data);
        app_identity_ = *origin;
    }
    return identityOpenDs(origin);
}

Result veyra_ds::close_ds() {
    // State 5 gets here through flag_ended_in_5, that is with ui_mode 3. The source has to be
    // disabled before the scanner is released.
    if (state() == 5) automatic_disable();
    return identityCloseDs();
}

// Calls the operation directly, not through dispatch, so no row changes the state; after a
// successful close, closed takes it from 5 to 3.
void veyra_ds::automatic_disable() {
    triple_log_hook(0, 0, MSG_CLOSEDS, nullptr, 5, nullptr,
                    "CloseDs without DisableDs after UiOnly, we mannually DisableDs here");
    // The same step as in route_table::disable, which this path bypasses.
    set_ui_mode(0);
    // MSG_CLOSEDS brings no user-interface structure, so a zeroed one stands in for it. The result
    // is dropped: the close goes on even if the disable fails.
    TW_USERINTERFACE ui{};
    userInterfaceDisable(&ui);
}

}  // namespace qarn::twain
