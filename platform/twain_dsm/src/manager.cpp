/*
 * Answers TWAIN triplets from applications and sources. A call comes in through entry, which turns
 * exceptions into a status, and dispatch sends it one of three ways: to notification, to the
 * manager's own handlers or to an open source through route. Code that calls into a source first
 * looks up its record under mutex_, copies out what it needs and releases the lock. An application
 * opens the manager before its sources and has to close those sources before it can close the
 * manager.
 */
#include "manager.h"

#include <qarn_twain/memory.h>

#include <cstring>
#include <new>

#include "dsm_log.h"
#include "memory_entry.h"
#include "qarn_twain_dsm/twain_dsm.h"
#include "source_folders.h"
#include "status_text.h"

namespace qarn::twain {
namespace {

using CallbackProc = TW_UINT16 (*)(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg,
                                   TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data);

bool is_notification(TW_UINT16 msg) {
    return msg == MSG_XFERREADY || msg == MSG_CLOSEDSREQ || msg == MSG_CLOSEDSOK ||
           msg == MSG_DEVICEEVENT;
}

// The mask removes flag bits above the data groups, so DG_CONTROL combined with such a flag still
// counts as control.
bool is_control(TW_UINT32 dg) { return (dg & DG_MASK) == DG_CONTROL; }

}  // namespace

Manager& Manager::instance() {
    // Lives until the library unloads (an application may unload the manager and load it again).
    static Manager manager;
    return manager;
}

Manager::~Manager() {
    // Sources an application left open keep running until the process ends (a source's user
    // interface thread, say): their files stay loaded.
    std::lock_guard<std::mutex> lock(mutex_);
    // This has to happen before the members are destroyed, because destroying apps_ drops the
    // table's references to the libraries.
    for (auto& [app_id, app] : apps_)
        for (auto& [source_id, source] : app.sources) source.library->keep_loaded();
}

// The pointer leads into apps_ and holds good just while mutex_ stays locked; after unlocking,
// look the application up again by its Id.
Manager::App* Manager::find_app(TW_UINT32 id) {
    auto it = apps_.find(id);
    return it == apps_.end() ? nullptr : &it->second;
}

// Takes mutex_ itself, and that mutex is not recursive, so code that already holds it, such as
// route, writes the status directly. Ids are handed out from 1, so Id 0 ends up in orphan_status_.
void Manager::set_status(TW_UINT32 app, TW_UINT16 cc) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (App* a = find_app(app)) {
        a->status.ConditionCode = cc;
        a->status.Data = 0;
    } else {
        orphan_status_.ConditionCode = cc;
        orphan_status_.Data = 0;
    }
}

// No exception from dispatch gets past this point into the caller, which may be C code. The return
// code is then plain TWRC_FAILURE and the reason is left in the status. Unwinding has released the
// locks by the time a handler runs, so set_status can take mutex_.
TW_UINT16 Manager::entry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat,
                         TW_UINT16 msg, TW_MEMREF data) {
    try {
        return dispatch(origin, dest, dg, dat, msg, data);
    } catch (const std::bad_alloc&) {
        set_status(origin ? origin->Id : 0, TWCC_LOWMEMORY);
    } catch (...) {
        set_status(origin ? origin->Id : 0, TWCC_BUMMER);
    }
    return TWRC_FAILURE;
}

TW_UINT16 Manager::dispatch(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat,
                            TW_UINT16 msg, TW_MEMREF data) {
    // A source's notification: the source is the origin, its application the destination.
    if (is_control(dg) && dat == DAT_NULL) {
        if (!origin || !dest) return TWRC_FAILURE;
        return notification(*origin, *dest, msg);
    }
    // Without an origin there is no record to hold the reason, so it goes to the status for
    // unknown callers.
    if (!origin) {
        set_status(0, TWCC_BADPROTOCOL);
        return TWRC_FAILURE;
    }
    // Opening, closing, listing and the entry points are the manager's whatever the
    // destination says; every other triplet with a destination goes to that source, an open
    // source's own identity (MSG_GET) among them.
    const bool managers_own =
        is_control(dg) &&
        (dat == DAT_PARENT || (dat == DAT_IDENTITY && msg != MSG_GET) || dat == DAT_ENTRYPOINT);
    // MSG_OPENDS with a destination, for example, stays with the manager, while DAT_IDENTITY /
    // MSG_GET with one goes to the source. route records the manager's status itself, hence the
    // direct return.
    if (dest && !managers_own) return route(*origin, *dest, dg, dat, msg, data);
    // open_dsm writes the new Id into the origin, so the status set below lands in the new record.
    // After close_dsm the record is gone and the status goes to orphan_status_.
    Reply reply = manager_triplet(*origin, dg, dat, msg, data);
    // DAT_STATUS reads the status; every other answer of the manager's own replaces it.
    if (!(is_control(dg) && dat == DAT_STATUS)) set_status(origin->Id, reply.cc);
    return reply.rc;
}

Manager::Reply Manager::manager_triplet(TW_IDENTITY& origin, TW_UINT32 dg, TW_UINT16 dat,
                                        TW_UINT16 msg, TW_MEMREF data) {
    if (!is_control(dg)) return {TWRC_FAILURE, TWCC_BADPROTOCOL};
    // Opening and reading the status come before the check for an open application, since both
    // must work for a caller that has no record yet.
    if (dat == DAT_PARENT && msg == MSG_OPENDSM) return open_dsm(origin);
    if (dat == DAT_STATUS && msg == MSG_GET) return status(origin, static_cast<TW_STATUS*>(data));
    {
        // The lock ends with this block because the handlers below lock mutex_ themselves. Those
        // that use the application's record look it up again, as it may have been closed in
        // between.
        std::lock_guard<std::mutex> lock(mutex_);
        if (!find_app(origin.Id)) return {TWRC_FAILURE, TWCC_SEQERROR};
    }
    switch (dat) {
        case DAT_PARENT:
            if (msg == MSG_CLOSEDSM) return close_dsm(origin);
            break;
        case DAT_IDENTITY:
            switch (msg) {
                case MSG_GETFIRST:
                case MSG_GETNEXT:
                case MSG_GETDEFAULT:
                case MSG_USERSELECT:
                    return enumerate(origin, msg, static_cast<TW_IDENTITY*>(data));
                case MSG_OPENDS:
                    return open_ds(origin, static_cast<TW_IDENTITY*>(data));
                case MSG_CLOSEDS:
                    return close_ds(origin, static_cast<TW_IDENTITY*>(data));
                default:
                    break;
            }
            break;
        case DAT_STATUSUTF8:
            if (msg == MSG_GET) return status_utf8(static_cast<TW_STATUSUTF8*>(data));
            break;
        case DAT_ENTRYPOINT:
            if (msg == MSG_GET) return entry_points(static_cast<TW_ENTRYPOINT*>(data));
            break;
        default:
            break;
    }
    return {TWRC_FAILURE, TWCC_BADPROTOCOL};
}

Manager::Reply Manager::open_dsm(TW_IDENTITY& origin) {
    std::lock_guard<std::recursive_mutex> control(control_);
    // The product name is logged with "%s" further down, and the record is passed on to sources.
    if (!identity_texts_bounded(origin)) return {TWRC_FAILURE, TWCC_BADVALUE};
    TW_UINT32 id;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // An Id that is still open is refused; an unknown one left in the record is simply
        // overwritten.
        if (origin.Id != 0 && find_app(origin.Id)) return {TWRC_FAILURE, TWCC_SEQERROR};
        // Applications and sources draw from the same counter: if the first application gets 1 and
        // then opens a source, that source gets 2.
        id = next_id_++;
        origin.Id = id;
        // Set before the record is stored and before the scan, so both the application and the
        // sources asked for their identity see the flag.
        origin.SupportedGroups |= DF_DSM2;
        App& app = apps_[id];
        app.identity = origin;
    }
    // The scan runs source code, so mutex_ is free here: a source that calls the manager from
    // inside it would otherwise deadlock.
    std::vector<ListedSource> listing = scan(origin);
    std::lock_guard<std::mutex> lock(mutex_);
    if (App* app = find_app(id)) app->listing = std::move(listing);
    dsm_log_info("application %u '%s' opened the manager", id, origin.ProductName);
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

Manager::Reply Manager::close_dsm(TW_IDENTITY& origin) {
    std::lock_guard<std::recursive_mutex> control(control_);
    std::lock_guard<std::mutex> lock(mutex_);
    App* app = find_app(origin.Id);
    if (!app) return {TWRC_FAILURE, TWCC_SEQERROR};
    // Sources have to be closed first; erasing the record would drop their libraries without a
    // MSG_CLOSEDS.
    if (!app->sources.empty()) return {TWRC_FAILURE, TWCC_SEQERROR};
    dsm_log_info("application %u closed the manager", origin.Id);
    apps_.erase(origin.Id);
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

// Loads and calls source libraries, so call it with control_ held and mutex_ released.
std::vector<ListedSource> Manager::scan(const TW_IDENTITY& app) {
    return list_sources(find_source_files(source_folders()), app);
}

// MSG_GETFIRST searches the folders anew and rewinds the cursor; the other messages work on the
// listing already stored, which open_dsm filled.
Manager::Reply Manager::enumerate(TW_IDENTITY& origin, TW_UINT16 msg, TW_IDENTITY* out) {
    std::lock_guard<std::recursive_mutex> control(control_);
    if (!out) return {TWRC_FAILURE, TWCC_BADVALUE};
    if (msg == MSG_GETFIRST) {
        TW_IDENTITY app_identity;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            App* app = find_app(origin.Id);
            if (!app) return {TWRC_FAILURE, TWCC_SEQERROR};
            // The search uses the identity stored at opening, not the record the caller passes
            // now.
            app_identity = app->identity;
        }
        std::vector<ListedSource> listing = scan(app_identity);
        std::lock_guard<std::mutex> lock(mutex_);
        App* app = find_app(origin.Id);
        if (!app) return {TWRC_FAILURE, TWCC_SEQERROR};
        app->listing = std::move(listing);
        app->cursor = 0;
    }
    std::lock_guard<std::mutex> lock(mutex_);
    App* app = find_app(origin.Id);
    if (!app) return {TWRC_FAILURE, TWCC_SEQERROR};
    if (msg == MSG_GETFIRST || msg == MSG_GETNEXT) {
        // With two sources, MSG_GETFIRST returns entry 0 and MSG_GETNEXT entry 1, and the next
        // MSG_GETNEXT gets TWRC_ENDOFLIST. An empty listing gives that code at once, whereas
        // asking for the default fails with TWCC_NODS.
        if (app->cursor >= app->listing.size()) return {TWRC_ENDOFLIST, TWCC_SUCCESS};
        *out = app->listing[app->cursor++].identity;
        return {TWRC_SUCCESS, TWCC_SUCCESS};
    }
    // The default source is the first one listed; choosing without a dialog picks it.
    if (app->listing.empty()) return {TWRC_FAILURE, TWCC_NODS};
    *out = app->listing.front().identity;
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

// Picks a source from the stored listing, loads it, and enters it in the table once it has
// accepted MSG_OPENDS. On an earlier failure the local library reference is dropped on return and
// the table stays as it was.
Manager::Reply Manager::open_ds(TW_IDENTITY& origin, TW_IDENTITY* ds) {
    std::lock_guard<std::recursive_mutex> control(control_);
    if (!ds || !text_bounded(ds->ProductName, sizeof ds->ProductName))
        return {TWRC_FAILURE, TWCC_BADVALUE};
    ListedSource chosen;
    TW_UINT32 id;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        App* app = find_app(origin.Id);
        if (!app) return {TWRC_FAILURE, TWCC_SEQERROR};
        const ListedSource* found = nullptr;
        for (const ListedSource& listed : app->listing) {
            // An empty product name matches the first entry, the same one that MSG_GETDEFAULT
            // reports. Where two sources share a name, the earlier in the listing wins.
            if (ds->ProductName[0] == '\0' ||
                std::strcmp(listed.identity.ProductName, ds->ProductName) == 0) {
                found = &listed;
                break;
            }
        }
        if (!found) return {TWRC_FAILURE, TWCC_NODS};
        // The file path decides whether a source is open already, and just within this
        // application; another application may open the same file.
        for (const auto& [open_id, open] : app->sources)
            if (open.library->path() == found->path) return {TWRC_FAILURE, TWCC_SEQERROR};
        // Copied because found points into the listing, which may be replaced once the lock is
        // released.
        chosen = *found;
        // The number is used up even when the open fails later, so gaps between Ids are normal.
        id = next_id_++;
    }
    std::shared_ptr<SourceLibrary> library = SourceLibrary::load(chosen.path);
    if (!library) return {TWRC_FAILURE, TWCC_NODS};

    // A source forgets the entry points after its last close, so every open sends them again.
    if (chosen.identity.SupportedGroups & DF_DS2) {
        TW_ENTRYPOINT points{};
        fill_entry_points(points);
        // This goes before MSG_OPENDS so that the source has the memory functions at hand while it
        // opens.
        if (library->call(&origin, DG_CONTROL, DAT_ENTRYPOINT, MSG_SET, &points) != TWRC_SUCCESS) {
            dsm_log_warn("source '%s' refused the entry points", chosen.path.c_str());
            return {TWRC_FAILURE, TWCC_BUMMER};
        }
    }
    TW_IDENTITY identity = chosen.identity;
    identity.Id = id;
    TW_UINT16 rc = library->call(&origin, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &identity);
    if (rc != TWRC_SUCCESS) {
        // The source's reason is kept as the manager's status, since the source goes away.
        TW_STATUS why{};
        TW_UINT16 cc = TWCC_BUMMER;
        if (library->call(&origin, DG_CONTROL, DAT_STATUS, MSG_GET, &why) == TWRC_SUCCESS)
            cc = why.ConditionCode;
        dsm_log_warn("source '%s' refused to open (return code %u, condition %u)",
                     chosen.path.c_str(), rc, cc);
        return {rc, cc};
    }
    // Rebuilt from the listing, so changes the source made to the record during the call reach
    // neither the table nor the application.
    identity = chosen.identity;
    identity.Id = id;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // The lock was released during the calls into the source, so the earlier app pointer must
        // not be used again.
        App* app = find_app(origin.Id);
        if (!app) return {TWRC_FAILURE, TWCC_SEQERROR};
        OpenSource& open = app->sources[id];
        open.identity = identity;
        open.library = std::move(library);
    }
    *ds = identity;
    dsm_log_info("application %u opened source %u '%s'", origin.Id, id, identity.ProductName);
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

// Takes just the Id from the caller's record; the source is closed with the identity stored when
// it was opened.
Manager::Reply Manager::close_ds(TW_IDENTITY& origin, TW_IDENTITY* ds) {
    std::lock_guard<std::recursive_mutex> control(control_);
    if (!ds) return {TWRC_FAILURE, TWCC_BADVALUE};
    std::shared_ptr<SourceLibrary> library;
    TW_IDENTITY identity;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        App* app = find_app(origin.Id);
        if (!app) return {TWRC_FAILURE, TWCC_SEQERROR};
        auto it = app->sources.find(ds->Id);
        if (it == app->sources.end()) return {TWRC_FAILURE, TWCC_BADVALUE};
        // This reference keeps the code loaded through the calls below and past the erase from the
        // table.
        library = it->second.library;
        identity = it->second.identity;
    }
    TW_UINT16 rc = library->call(&origin, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &identity);
    // A source that refuses to close stays in the table and can still be used or closed again. Its
    // reason is fetched at once and becomes the manager's status.
    if (rc != TWRC_SUCCESS) {
        TW_STATUS why{};
        TW_UINT16 cc = TWCC_BUMMER;
        if (library->call(&origin, DG_CONTROL, DAT_STATUS, MSG_GET, &why) == TWRC_SUCCESS)
            cc = why.ConditionCode;
        return {rc, cc};
    }
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Erasing the entry also discards its callback and any notifications still held for it.
        if (App* app = find_app(origin.Id)) app->sources.erase(identity.Id);
    }
    // The library unloads here, or when the last call still inside it returns.
    library.reset();
    dsm_log_info("application %u closed source %u", origin.Id, identity.Id);
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

// Reports the manager's own last status and leaves it in place, so reading it twice gives the same
// answer. A source's status is asked for with a destination and goes through route.
Manager::Reply Manager::status(TW_IDENTITY& origin, TW_STATUS* out) {
    if (!out) return {TWRC_FAILURE, TWCC_BADVALUE};
    std::lock_guard<std::mutex> lock(mutex_);
    const App* app = find_app(origin.Id);
    *out = app ? app->status : orphan_status_;
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

Manager::Reply Manager::status_utf8(TW_STATUSUTF8* out) {
    if (!out) return {TWRC_FAILURE, TWCC_BADVALUE};
    // The code to translate comes from the record the application passes in, not from the status
    // the manager keeps.
    const char* text = condition_text(out->Status.ConditionCode);
    // The size counts the NUL, so a text of 10 bytes takes 11.
    const TW_UINT32 size = static_cast<TW_UINT32>(std::strlen(text) + 1);
    // A new handle for the text; whatever handle the application left in the record stays its.
    TW_HANDLE handle = QarnTwain_MemAllocate(size);
    if (!handle) return {TWRC_FAILURE, TWCC_LOWMEMORY};
    void* memory = QarnTwain_MemLock(handle);
    if (!memory) {
        // Nothing has been handed out yet, so the handle must be freed here or it would leak.
        QarnTwain_MemFree(handle);
        return {TWRC_FAILURE, TWCC_LOWMEMORY};
    }
    std::memcpy(memory, text, size);
    QarnTwain_MemUnlock(handle);
    // The record is filled in after the last step that can fail, so a failed call leaves it
    // untouched.
    out->Size = size;
    out->UTF8string = handle;
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

Manager::Reply Manager::entry_points(TW_ENTRYPOINT* out) {
    // The caller must set Size beforehand. A record of another size is refused before anything is
    // written, as filling it could run past its end.
    if (!out || out->Size != sizeof(TW_ENTRYPOINT)) return {TWRC_FAILURE, TWCC_BADVALUE};
    fill_entry_points(*out);
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

// Finds the source under the lock, deals with callbacks and held notifications itself, and passes
// the rest on after unlocking. The source's return code goes back unchanged.
TW_UINT16 Manager::route(TW_IDENTITY& origin, TW_IDENTITY& dest, TW_UINT32 dg, TW_UINT16 dat,
                         TW_UINT16 msg, TW_MEMREF data) {
    // A reference of its own keeps the library loaded during the call, even if close_ds removes
    // the source on another thread meanwhile.
    std::shared_ptr<SourceLibrary> library;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        App* app = find_app(origin.Id);
        if (!app) {
            orphan_status_ = {TWCC_SEQERROR, 0};
            return TWRC_FAILURE;
        }
        auto it = app->sources.find(dest.Id);
        if (it == app->sources.end()) {
            app->status = {TWCC_BADDEST, 0};
            return TWRC_FAILURE;
        }
        OpenSource& source = it->second;
        // Reaching an open source counts as success for the manager; whatever the source then
        // reports is kept by the source.
        app->status = {TWCC_SUCCESS, 0};
        // Callback registration is answered here and not forwarded, since it is the manager that
        // delivers notifications.
        if (is_control(dg) && (dat == DAT_CALLBACK || dat == DAT_CALLBACK2)) {
            Reply reply = msg == MSG_REGISTER_CALLBACK ? register_callback(*app, source, dat, data)
                                                       : Reply{TWRC_FAILURE, TWCC_BADPROTOCOL};
            app->status = {reply.cc, 0};
            return reply.rc;
        }
        if (is_control(dg) && dat == DAT_EVENT && msg == MSG_PROCESSEVENT) {
            auto* event = static_cast<TW_EVENT*>(data);
            if (!event) {
                app->status = {TWCC_BADVALUE, 0};
                return TWRC_FAILURE;
            }
            // Held notifications come out oldest first, one per call, without asking the source.
            // With MSG_XFERREADY and MSG_CLOSEDSREQ waiting, two calls return them in that order
            // and a third goes to the source.
            if (!source.held.empty()) {
                event->TWMessage = source.held.front();
                source.held.pop_front();
                return TWRC_DSEVENT;
            }
        }
        library = source.library;
    }
    return library->call(&origin, dg, dat, msg, data);
}

// Runs with mutex_ held by route, as it changes the table entry directly. A null CallBackProc
// removes the callback, after which new notifications are held again; those already waiting stay
// queued for MSG_PROCESSEVENT.
Manager::Reply Manager::register_callback(App& app, OpenSource& source, TW_UINT16 dat,
                                          TW_MEMREF data) {
    if (!data) return {TWRC_FAILURE, TWCC_BADVALUE};
    if (dat == DAT_CALLBACK) {
        const auto* callback = static_cast<const TW_CALLBACK*>(data);
        source.callback = {callback->CallBackProc, callback->RefCon};
    } else {
        const auto* callback = static_cast<const TW_CALLBACK2*>(data);
        source.callback = {callback->CallBackProc, callback->RefCon};
    }
    dsm_log_debug("application %u %s a callback for source %u", app.identity.Id,
                  source.callback.proc ? "registered" : "removed", source.identity.Id);
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

// Either queues the message for MSG_PROCESSEVENT or calls the application's callback at once,
// depending on whether one is registered.
TW_UINT16 Manager::notification(const TW_IDENTITY& source_id, const TW_IDENTITY& app_id,
                                TW_UINT16 msg) {
    // Copies are needed because the table entries may vanish once the lock is released, and the
    // callback gets pointers to these records.
    TW_IDENTITY source_copy, app_copy;
    Callback callback;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        App* app = find_app(app_id.Id);
        if (!app) return TWRC_FAILURE;
        auto it = app->sources.find(source_id.Id);
        if (it == app->sources.end()) {
            app->status = {TWCC_BADDEST, 0};
            return TWRC_FAILURE;
        }
        OpenSource& source = it->second;
        // Checked after the lookup so that the reason can be stored in the application's status.
        if (!is_notification(msg)) {
            app->status = {TWCC_BADPROTOCOL, 0};
            return TWRC_FAILURE;
        }
        if (!source.callback.proc) {
            // With 64 waiting, the next one is dropped and the source gets TWRC_FAILURE; the older
            // ones keep their places.
            if (source.held.size() >= kMaxHeld) {
                dsm_log_warn("source %u: %zu notifications wait already; 0x%x dropped",
                             source.identity.Id, source.held.size(), msg);
                return TWRC_FAILURE;
            }
            source.held.push_back(msg);
            return TWRC_SUCCESS;
        }
        callback = source.callback;
        source_copy = source.identity;
        app_copy = app->identity;
    }
    // On the source's thread, with no lock held: the callback may call the manager again.
    auto proc = reinterpret_cast<CallbackProc>(callback.proc);
    // The callback's return value is ignored: the source is told of success once the message has
    // been delivered.
    proc(&source_copy, &app_copy, DG_CONTROL, DAT_NULL, msg,
         reinterpret_cast<TW_MEMREF>(callback.refcon));
    return TWRC_SUCCESS;
}

}  // namespace qarn::twain
