// Threads, events, recursive locks and the clocks of the base library, over the C++ thread
// library and the monotonic clock.
#include "qarnbase/thread.h"

#include <chrono>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <new>
#include <system_error>
#include <thread>

#include "qarnbase_core/library_thread.h"

struct LumoThreadRecord {
    LumoThreadFunc func = nullptr;
    void* param = nullptr;
    std::thread thread;
};

struct LumoEventRecord {
    std::mutex mutex;
    std::condition_variable cond;
    bool manualReset = false;
    bool signalled = false;
};

struct LumoLockRecord {
    std::recursive_mutex mutex;
};

namespace {

// Tick values are nanoseconds of the monotonic clock.
constexpr double kTicksPerSecond = 1e9;

// Consumes the signal of an automatic-reset event; called with the event's mutex held.
void take_signal(LumoEventRecord* event) {
    if (!event->manualReset) event->signalled = false;
}

}  // namespace

LumoUInt LumoBase_OpenThread(LumoThreadFunc func, void* param, LumoThread* thread) {
    if (!func || !thread) return LUMO_ERR_INVALID_ARG;
    auto* record = new (std::nothrow) LumoThreadRecord;
    if (!record) return LUMO_ERR_FAIL;
    record->func = func;
    record->param = param;
    try {
        // The thread takes its handle from its argument: it may run before the caller's variable is
        // set.
        record->thread =
            qarn::base::library_thread([record] { record->func(record, record->param); });
    } catch (const std::system_error&) {
        delete record;
        return LUMO_ERR_FAIL;
    }
    *thread = record;
    return LUMO_OK;
}

LumoUInt LumoBase_CloseThread(LumoThread thread) {
    if (!thread) return LUMO_ERR_INVALID_ARG;
    // A thread closing its own handle would wait for itself forever.
    if (thread->thread.get_id() == std::this_thread::get_id()) return LUMO_ERR_FAIL;
    if (thread->thread.joinable()) thread->thread.join();
    delete thread;
    return LUMO_OK;
}

LumoUInt LumoBase_CreateEvent(int manualReset, int initialState, LumoEvent* event) {
    if (!event) return LUMO_ERR_INVALID_ARG;
    auto* record = new (std::nothrow) LumoEventRecord;
    if (record) {
        record->manualReset = manualReset != 0;
        record->signalled = initialState != 0;
    }
    // A refused event is handed out as null; every later call with it returns 3.
    *event = record;
    return LUMO_OK;
}

LumoUInt LumoBase_DestroyEvent(LumoEvent event) {
    if (!event) return LUMO_ERR_INVALID_ARG;
    delete event;
    return LUMO_OK;
}

LumoUInt LumoBase_SetEvent(LumoEvent event) {
    if (!event) return LUMO_ERR_INVALID_ARG;
    std::lock_guard<std::mutex> hold(event->mutex);
    event->signalled = true;
    if (event->manualReset)
        event->cond.notify_all();
    else
        event->cond.notify_one();
    return LUMO_OK;
}

LumoUInt LumoBase_ResetEvent(LumoEvent event) {
    if (!event) return LUMO_ERR_INVALID_ARG;
    std::lock_guard<std::mutex> hold(event->mutex);
    event->signalled = false;
    return LUMO_OK;
}

LumoUInt LumoBase_WaitEvent(LumoEvent event) {
    return LumoBase_WaitEventTimeout(event, LUMO_WAIT_INFINITE);
}

LumoUInt LumoBase_WaitEventTimeout(LumoEvent event, LumoUInt milliseconds) {
    if (!event) return LUMO_ERR_INVALID_ARG;
    std::unique_lock<std::mutex> hold(event->mutex);
    if (milliseconds == LUMO_WAIT_INFINITE) {
        event->cond.wait(hold, [event] { return event->signalled; });
    } else {
        auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(milliseconds);
        if (!event->cond.wait_until(hold, deadline, [event] { return event->signalled; }))
            return LUMO_ERR_TIMEOUT;
    }
    take_signal(event);
    return LUMO_OK;
}

LumoUInt LumoBase_CreateLock(LumoLock* lock) {
    if (!lock) return LUMO_ERR_INVALID_ARG;
    auto* record = new (std::nothrow) LumoLockRecord;
    if (!record) return LUMO_ERR_NO_MEMORY;
    *lock = record;
    return LUMO_OK;
}

LumoUInt LumoBase_DestroyLock(LumoLock lock) {
    if (!lock) return LUMO_ERR_INVALID_ARG;
    delete lock;
    return LUMO_OK;
}

LumoUInt LumoBase_EnterLock(LumoLock lock) {
    if (!lock) return LUMO_ERR_INVALID_ARG;
    lock->mutex.lock();
    return LUMO_OK;
}

LumoUInt LumoBase_LeaveLock(LumoLock lock) {
    if (!lock) return LUMO_ERR_INVALID_ARG;
    lock->mutex.unlock();
    return LUMO_OK;
}

LumoUInt LumoBase_GetTickCount(uint64_t* tick) {
    if (!tick) return LUMO_ERR_INVALID_ARG;
    struct timespec now;
    if (clock_gettime(CLOCK_MONOTONIC, &now) != 0) return LUMO_ERR_FAIL;
    *tick = static_cast<uint64_t>(now.tv_sec) * 1000000000u + static_cast<uint64_t>(now.tv_nsec);
    return LUMO_OK;
}

LumoUInt LumoBase_GetIntervalSeconds(uint64_t begin, uint64_t end, double* seconds) {
    if (!seconds || end < begin) return LUMO_ERR_INVALID_ARG;
    *seconds = static_cast<double>(end - begin) / kTicksPerSecond;
    return LUMO_OK;
}

LumoUInt LumoBase_GetLocalTime(LumoTimeInfo* time) {
    if (!time) return LUMO_ERR_INVALID_ARG;
    struct timespec now;
    struct tm local;
    if (clock_gettime(CLOCK_REALTIME, &now) != 0 || !localtime_r(&now.tv_sec, &local))
        return LUMO_ERR_FAIL;
    time->year = static_cast<uint16_t>(local.tm_year + 1900);
    time->month = static_cast<uint16_t>(local.tm_mon + 1);
    time->day = static_cast<uint16_t>(local.tm_mday);
    time->dayOfWeek = static_cast<uint16_t>(local.tm_wday);
    time->hour = static_cast<uint16_t>(local.tm_hour);
    time->minute = static_cast<uint16_t>(local.tm_min);
    time->second = static_cast<uint16_t>(local.tm_sec > 59 ? 59 : local.tm_sec);
    time->millisecond = static_cast<uint16_t>(now.tv_nsec / 1000000);
    return LUMO_OK;
}
