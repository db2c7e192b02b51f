// What the bridge's tests share: the manager named by the registry stand-in, an owner window
// with the headless pump of the message layer, and the record of what one enable delivered.
#ifndef QARN_TWAINBRIDGE_TESTS_BRIDGE_SESSION_H
#define QARN_TWAINBRIDGE_TESTS_BRIDGE_SESSION_H

#include <qarn_winmsg/winmsg.h>

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "QarnTwainUser.h"
#include "temp_folders.h"

namespace qarn::twainbridge::test {

std::string env_or_fail(const char* name);
using qarn::test::make_program_temp_folder;
// Points QARN_REGISTRY at a new registry file naming this build's manager (or, with an empty
// path, holding no manager setting) and QARN_TWAIN_DS_PATH at the sources folder.
void use_manager(const std::string& managerLibrary, const std::string& sourcesFolder);
std::string our_manager();
// The manager the session tests run under: ours, or the library $QARN_TEST_TWAIN_DSM names (the
// reference manager, with its sources folder built in). Empty when that library is missing.
std::string session_manager();
// True when the session runs under our manager, whose memory handles can be counted.
bool under_our_manager();
// Why a session under a missing manager skips.
inline constexpr char kNoReferenceManager[] =
    "the reference TWAIN manager is not built: ../shared/peers is not beside the source tree";

// What one enable delivered, filled by the callbacks below from any thread.
struct ScanLog {
    std::mutex mutex;
    std::vector<LumoUInt> events;
    std::vector<LumoImage> images;  // clones, destroyed with the log
    std::vector<bool> eventsOnImageThread;
    // Called inside the image callback with the page's index (from 0).
    std::function<void(LumoTwainDS*, std::size_t)> inside;
    qarn::winmsg::thread_id gui = qarn::winmsg::current_thread_id();
    ~ScanLog();
    bool has_event(LumoUInt event);
    std::size_t image_count();
};

void on_event(LumoTwainDS* ds, LumoUInt event, void* log);
LumoUInt on_image(LumoTwainDS* ds, LumoImage image, LumoUInt reserved, void* log);

// Runs the calling thread's messages until the log holds the event; false after the time-out.
bool pump_until_event(ScanLog& log, LumoUInt event,
                      std::chrono::milliseconds timeout = std::chrono::seconds(60));
// Runs the calling thread's messages for a while.
void pump_for(std::chrono::milliseconds time);

}  // namespace qarn::twainbridge::test

#endif
