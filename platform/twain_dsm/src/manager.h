// The manager's state: the applications that opened it, each with its source listing and the
// sources it opened, and the routing of every triplet between them.
//
// One lock guards the tables and is never held while a source or an application callback runs:
// a source may send its notifications from any thread while the application's thread is inside
// the same source. Opening, closing and listing are serialised by a second, re-entrant lock.
#ifndef QARN_TWAIN_DSM_MANAGER_H
#define QARN_TWAIN_DSM_MANAGER_H

#include <qarn_twain/twain.h>

#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "identity.h"
#include "source_library.h"

namespace qarn::twain {

class Manager {
public:
    static Manager& instance();

    TW_UINT16 entry(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat,
                    TW_UINT16 msg, TW_MEMREF data);

    // Notifications a source may hold for an application without a callback, at most.
    static constexpr size_t kMaxHeld = 64;

private:
    struct Reply {
        TW_UINT16 rc;
        TW_UINT16 cc;
    };
    struct Callback {
        TW_MEMREF proc = nullptr;
        TW_UINTPTR refcon = 0;
    };
    struct OpenSource {
        TW_IDENTITY identity{};  // with the Id this manager gave it
        std::shared_ptr<SourceLibrary> library;
        Callback callback;
        std::deque<TW_UINT16> held;  // notifications waiting for MSG_PROCESSEVENT
    };
    struct App {
        TW_IDENTITY identity{};
        TW_STATUS status{};  // of the manager's own answers
        std::vector<ListedSource> listing;
        size_t cursor = 0;
        std::map<TW_UINT32, OpenSource> sources;
    };

    Manager() = default;
    ~Manager();

    TW_UINT16 dispatch(pTW_IDENTITY origin, pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat,
                       TW_UINT16 msg, TW_MEMREF data);
    Reply manager_triplet(TW_IDENTITY& origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                          TW_MEMREF data);
    TW_UINT16 route(TW_IDENTITY& origin, TW_IDENTITY& dest, TW_UINT32 dg, TW_UINT16 dat,
                    TW_UINT16 msg, TW_MEMREF data);
    TW_UINT16 notification(const TW_IDENTITY& source, const TW_IDENTITY& app, TW_UINT16 msg);

    Reply open_dsm(TW_IDENTITY& origin);
    Reply close_dsm(TW_IDENTITY& origin);
    Reply enumerate(TW_IDENTITY& origin, TW_UINT16 msg, TW_IDENTITY* out);
    Reply open_ds(TW_IDENTITY& origin, TW_IDENTITY* ds);
    Reply close_ds(TW_IDENTITY& origin, TW_IDENTITY* ds);
    Reply status(TW_IDENTITY& origin, TW_STATUS* out);
    Reply status_utf8(TW_STATUSUTF8* out);
    Reply entry_points(TW_ENTRYPOINT* out);
    Reply register_callback(App& app, OpenSource& source, TW_UINT16 dat, TW_MEMREF data);

    std::vector<ListedSource> scan(const TW_IDENTITY& app);
    App* find_app(TW_UINT32 id);  // with mutex_ held
    void set_status(TW_UINT32 app, TW_UINT16 cc);

    std::recursive_mutex control_;  // opening, closing and listing, one at a time
    std::mutex mutex_;              // the tables below
    std::map<TW_UINT32, App> apps_;
    TW_UINT32 next_id_ = 1;
    TW_STATUS orphan_status_{};  // status for callers that have not opened the manager
};

}  // namespace qarn::twain

#endif
