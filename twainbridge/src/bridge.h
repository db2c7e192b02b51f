// The bridge's two handle records and what its files share about them.
#ifndef QARN_TWAINBRIDGE_BRIDGE_H
#define QARN_TWAINBRIDGE_BRIDGE_H

#include <qarn_twain/memory.h>
#include <qarn_twain/twain.h>
#include <qarn_winmsg/winmsg.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "QarnTwainUser.h"
#include "qarnbase/path.h"
#include "qarnbase/thread.h"

struct LumoTwainDSM {
    LumoDll dll = nullptr;
    DSMENTRYPROC dsmEntry = nullptr;
    TW_IDENTITY appIdentity{};
    qarn::winmsg::window_handle ownerWindow = nullptr;
    qarn::winmsg::window_proc prevWndProc = nullptr;
    std::vector<TW_IDENTITY> sources;
    std::vector<LumoTwainDS*> handles;
    // The manager's memory entry points (DAT_ENTRYPOINT), or plain heap blocks when the manager
    // hands none out: containers and transferred images live there.
    std::unique_ptr<qarn::twain::EntryPointMemory> memory;

    TW_UINT16 call(pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return dsmEntry(&appIdentity, dest, dg, dat, msg, data);
    }
};

struct LumoTwainDS {
    LumoTwainDSM* dsm = nullptr;
    TW_IDENTITY identity{};
    bool opened = false;
    // Read by the window's thread and the image thread, changed by either.
    std::atomic<bool> enabled{false};
    bool singleScan = false;
    std::int32_t savedXferCount = -1;
    TW_UINT16 showUI = 0;
    qarn::winmsg::window_handle window = nullptr;
    // Guards the callbacks and the image thread's identity against the two threads.
    std::mutex mutex;
    LumoTwainEventFunc eventFunc = nullptr;
    void* eventParam = nullptr;
    LumoTwainImageFunc imageFunc = nullptr;
    void* imageParam = nullptr;
    LumoThread imageThread = nullptr;
    std::thread::id imageThreadId;
    // Set by a disable made on the image thread: the loop ends after the page in hand and
    // finishes the disable itself.
    std::atomic<bool> stopRequested{false};
    // Set by a disable on any thread: the loop takes no further page.
    std::atomic<bool> stopAfterPage{false};
    // The key the manager's callback carries for this handle; 0 when none is registered.
    std::uint32_t noticeKey = 0;
    // Whether the source shows its own progress window for this enable (its user interface or
    // CAP_INDICATORS), where it tells the user why a scan stopped.
    bool sourceShowsProgress = true;
    // The condition of the transfer that ended the last scan: TWCC_SUCCESS for a normal end.
    std::atomic<TW_UINT16> endCondition{TWCC_SUCCESS};
};

namespace qarn::twainbridge {

// The library's log handle (debug lines of the transfer path); null before load.
void log_debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
// A warning the default log shows (a refused setting the bridge goes on without).
void log_warn(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Section "twain", key "source" of config.ini in the program's configuration folder.
std::string read_remembered_source();
void write_remembered_source(const char* productName);

// The manager library to load: the setting, else the system's manager, else ours beside this
// library. Empty when none can be named.
std::string manager_library_path();

// The condition code of the source's (or, for a null source, the manager's) last answer, an
// operation error that carries another condition read as that condition.
TW_UINT16 unfolded_condition(const TW_STATUS& status);
TW_UINT16 condition_code(LumoTwainDSM& dsm, pTW_IDENTITY source);

// Makes a source handle from an identity and remembers its name (every create call ends here).
LumoUInt make_source_handle(LumoTwainDSM& dsm, const TW_IDENTITY& identity, LumoTwainDS** out);

// The disable steps; on the image thread only the stop is asked for.
void disable_source(LumoTwainDS& ds);
// The second half of the disable steps: MSG_DISABLEDS, the transfer count put back, the
// fields cleared.
void finish_disable(LumoTwainDS& ds);
// Waits for the source's image thread and releases it (nothing when called on that thread).
void release_image_thread(LumoTwainDS& ds);
// Clears the fields of an enable and sets savedXferCount back to -1.
void clear_enable_fields(LumoTwainDS& ds);

// Registers the manager's callback for an opened source, and forgets it when it closes.
void register_notices(LumoTwainDS& ds);
void forget_notices(LumoTwainDS& ds);

// The window procedure the bridge puts on an owner window.
std::intptr_t hook_window_proc(qarn::winmsg::window_handle window, qarn::winmsg::message_id id,
                               std::uintptr_t wparam, std::intptr_t lparam);

// Starts the image thread of one batch (the previous one released first).
void start_image_thread(LumoTwainDS& ds);

// Reads and writes CAP_XFERCOUNT for the one-page enable: the result codes of a get/set.
LumoUInt read_xfer_count(LumoTwainDS& ds, std::int16_t* count);
// CAP_INDICATORS' current value; true when the source does not answer it (its default).
bool read_indicators(LumoTwainDS& ds);
LumoUInt write_xfer_count(LumoTwainDS& ds, std::int16_t count);

// The window map: owner window -> manager handle.
void map_window(qarn::winmsg::window_handle window, LumoTwainDSM* dsm);
void unmap_window(qarn::winmsg::window_handle window);
LumoTwainDSM* find_window(qarn::winmsg::window_handle window);

// True on the source's image thread.
bool on_image_thread(LumoTwainDS& ds);

}  // namespace qarn::twainbridge

#endif
