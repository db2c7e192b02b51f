/*
 * Sets up the environment a bridge session runs in and collects what its callbacks deliver. The
 * registry file and the sources folder are passed on through environment variables, so use_manager
 * has to run before a manager is created. During a scan on_event and on_image fill a ScanLog under
 * its mutex, from whichever thread calls them. on_event then wakes the window's thread, where
 * pump_until_event runs messages until the log holds the awaited event.
 */
#include "support/bridge_session.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "qarnbase/image.h"

namespace qarn::twainbridge::test {

namespace wm = qarn::winmsg;

std::string env_or_fail(const char* name) {
    const char* value = std::getenv(name);
    // A missing variable fails the test, but the empty text returned lets the caller run on.
    if (!value || !*value) ADD_FAILURE() << name << " is not set";
    return value ? value : "";
}

std::string our_manager() { return env_or_fail("QARN_TWAIN_LIB") + "/libQarnTwainDsm.so"; }

bool under_our_manager() {
    const char* other = std::getenv("QARN_TEST_TWAIN_DSM");
    return !other || !*other;
}

std::string session_manager() {
    if (under_our_manager()) return our_manager();
    const std::string other = std::getenv("QARN_TEST_TWAIN_DSM");
    struct stat st {};
    return stat(other.c_str(), &st) == 0 && S_ISREG(st.st_mode) ? other : std::string();
}

void use_manager(const std::string& managerLibrary, const std::string& sourcesFolder) {
    const std::string registry = make_program_temp_folder("bridge") + "/registry.ini";
    {
        std::ofstream out(registry);
        out << "[TWAIN]\n";
        if (!managerLibrary.empty()) out << "ManagerLibrary=" << managerLibrary << "\n";
    }
    // A registry file that others may write does not count for the bridge, so the mode is set
    // outright and not left to the umask.
    chmod(registry.c_str(), 0600);
    setenv("QARN_REGISTRY", registry.c_str(), 1);
    setenv("QARN_TWAIN_DS_PATH", sourcesFolder.c_str(), 1);
}

ScanLog::~ScanLog() {
    for (LumoImage image : images) LumoBase_DestroyImage(image);
}

bool ScanLog::has_event(LumoUInt event) {
    std::lock_guard<std::mutex> lock(mutex);
    for (LumoUInt e : events)
        if (e == event) return true;
    return false;
}

std::size_t ScanLog::image_count() {
    std::lock_guard<std::mutex> lock(mutex);
    return images.size();
}

void on_event(LumoTwainDS*, LumoUInt event, void* param) {
    auto& log = *static_cast<ScanLog*>(param);
    wm::thread_id gui;
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        log.events.push_back(event);
        log.eventsOnImageThread.push_back(wm::current_thread_id() != log.gui);
        gui = log.gui;
    }
    // The waiting thread may end the log as soon as the lock is given up.
    wm::wake_thread(gui);
}

LumoUInt on_image(LumoTwainDS* ds, LumoImage image, LumoUInt reserved, void* param) {
    auto& log = *static_cast<ScanLog*>(param);
    EXPECT_EQ(reserved, 0u);
    // The log keeps the page beyond the callback, so it takes a clone of its own.
    LumoImage copy = nullptr;
    EXPECT_EQ(LumoBase_CloneImage(image, 0, 0, &copy), 0u);
    std::size_t index;
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        index = log.images.size();
        log.images.push_back(copy);
    }
    // Called after the mutex is released, so that inside() may query the log or call back into the
    // bridge.
    if (log.inside) log.inside(ds, index);
    // A non-zero answer changes nothing.
    return 7;
}

bool pump_until_event(ScanLog& log, LumoUInt event, std::chrono::milliseconds timeout) {
    return wm::pump_until([&] { return log.has_event(event); }, timeout) == wm::pump_result::done;
}

void pump_for(std::chrono::milliseconds time) {
    const auto end = std::chrono::steady_clock::now() + time;
    wm::pump_until([&] { return std::chrono::steady_clock::now() >= end; }, time);
}

}  // namespace qarn::twainbridge::test
