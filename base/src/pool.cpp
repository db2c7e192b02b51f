// The thread pool: a fixed set of workers taking tasks from one FIFO; every task carries its own
// completion event. Built from the base library's threads, events and lock.
#include <atomic>
#include <list>
#include <memory>
#include <new>
#include <vector>

#include "qarnbase/pump.h"
#include "qarnbase/thread.h"

struct LumoThreadPoolTaskRecord {
    LumoEvent done = nullptr;  // manual-reset; signalled once the function has returned
    LumoThreadPool pool = nullptr;
    void* usrData = nullptr;
    LumoThreadPoolFunc func = nullptr;
    void* param = nullptr;
    bool queued = false;  // guarded by the pool lock while the pool lives
    std::list<LumoThreadPoolTask>::iterator link;
};

namespace {

struct Worker {
    LumoEvent wake = nullptr;  // manual-reset; each worker resets its own when it finds no task
    // Whether the wake event is set; a task's creator sets only the events of workers that may
    // be waiting, so it seldom takes an event lock a worker holds.
    std::atomic<bool> awake{false};
    std::atomic<bool> stop{false};
    LumoThread thread = nullptr;
};

}  // namespace

struct LumoThreadPoolRecord {
    std::vector<std::unique_ptr<Worker>> workers;
    LumoEvent start = nullptr;  // lets the workers look up their records once all are recorded
    LumoLock lock = nullptr;
    std::list<LumoThreadPoolTask> queue;
};

namespace {

Worker* find_worker(LumoThreadPool pool, LumoThread self) {
    for (auto& worker : pool->workers)
        if (worker->thread == self) return worker.get();
    return nullptr;
}

LumoThreadPoolTask take_task(LumoThreadPool pool, Worker* worker) {
    LumoThreadPoolTask task = nullptr;
    LumoBase_EnterLock(pool->lock);
    if (!pool->queue.empty()) {
        task = pool->queue.front();
        pool->queue.pop_front();
        task->queued = false;
    }
    // The event is reset before the flag says so: a creator that finds the flag cleared sets the
    // event after the reset. Cleared first, a creator could set the flag and the event between
    // the two, and the reset would leave the flag set over a reset event, which every later
    // creator takes for a worker already woken.
    if (pool->queue.empty()) {
        LumoBase_ResetEvent(worker->wake);
        worker->awake.store(false);
    }
    LumoBase_LeaveLock(pool->lock);
    return task;
}

void ThreadPoolWorker(LumoThread self, void* param) {
    auto* pool = static_cast<LumoThreadPool>(param);
    LumoBase_WaitEvent(pool->start);
    LumoBase_EnterLock(pool->lock);
    Worker* worker = find_worker(pool, self);
    LumoBase_LeaveLock(pool->lock);
    if (!worker) return;
    // The stop flag is tested only before each wait: a worker woken by its stop still runs one
    // queued task, if there is one.
    while (!worker->stop.load()) {
        LumoBase_WaitEvent(worker->wake);
        LumoThreadPoolTask task = take_task(pool, worker);
        if (!task) continue;
        task->func(pool, task, task->param);
        LumoBase_SetEvent(task->done);
    }
}

void destroy_pool_record(LumoThreadPool pool) {
    for (auto& worker : pool->workers) LumoBase_DestroyEvent(worker->wake);
    LumoBase_DestroyLock(pool->lock);
    LumoBase_DestroyEvent(pool->start);
    delete pool;
}

}  // namespace

LumoUInt LumoBase_CreateThreadPool(LumoUInt workerCount, LumoThreadPool* pool) {
    if (workerCount == 0 || !pool) return LUMO_ERR_INVALID_ARG;
    auto* record = new (std::nothrow) LumoThreadPoolRecord;
    if (!record) return LUMO_ERR_NO_MEMORY;
    LumoBase_CreateEvent(1, 0, &record->start);
    LumoBase_CreateLock(&record->lock);
    if (!record->start || !record->lock) {
        destroy_pool_record(record);
        return LUMO_ERR_NO_MEMORY;
    }
    try {
        for (LumoUInt i = 0; i < workerCount; ++i)
            record->workers.push_back(std::make_unique<Worker>());
    } catch (const std::bad_alloc&) {
        destroy_pool_record(record);
        return LUMO_ERR_NO_MEMORY;
    }
    // Each worker's record is complete under the lock before the start event lets it look it up.
    // A worker that cannot be started is left without a thread; the others serve the queue.
    LumoBase_EnterLock(record->lock);
    for (auto& worker : record->workers) {
        LumoBase_CreateEvent(1, 0, &worker->wake);
        if (worker->wake) LumoBase_OpenThread(ThreadPoolWorker, record, &worker->thread);
    }
    LumoBase_LeaveLock(record->lock);
    LumoBase_SetEvent(record->start);
    *pool = record;
    return LUMO_OK;
}

LumoUInt LumoBase_CreateThreadPoolTask(LumoThreadPool pool, void* usrData, LumoThreadPoolFunc func,
                                       void* param, LumoThreadPoolTask* task) {
    if (!pool || !func || !task) return LUMO_ERR_INVALID_ARG;
    auto* record = new (std::nothrow) LumoThreadPoolTaskRecord;
    if (!record) return LUMO_ERR_NO_MEMORY;
    LumoBase_CreateEvent(1, 0, &record->done);
    if (!record->done) {
        delete record;
        return LUMO_ERR_NO_MEMORY;
    }
    record->pool = pool;
    record->usrData = usrData;
    record->func = func;
    record->param = param;
    LumoBase_EnterLock(pool->lock);
    record->link = pool->queue.insert(pool->queue.end(), record);
    record->queued = true;
    LumoBase_LeaveLock(pool->lock);
    // The workers are woken outside the lock, so that a woken worker never waits for it while the
    // caller still sets the others' events. A worker whose event is still set looks at the queue
    // again before it waits; one that took the task meanwhile and reset its event is only woken
    // once more for nothing.
    for (auto& worker : pool->workers)
        if (!worker->awake.exchange(true)) LumoBase_SetEvent(worker->wake);
    *task = record;
    return LUMO_OK;
}

LumoUInt LumoBase_GetThreadPoolTaskUsrData(LumoThreadPoolTask task, void** usrData) {
    if (!task || !usrData) return LUMO_ERR_INVALID_ARG;
    *usrData = task->usrData;
    return LUMO_OK;
}

LumoUInt LumoBase_RemoveThreadPoolTask(LumoThreadPoolTask task) {
    if (!task) return LUMO_ERR_INVALID_ARG;
    LumoThreadPool pool = task->pool;
    if (!pool) return LUMO_ERR_FAIL;  // dropped by the destruction of its pool
    LumoUInt result = LUMO_ERR_FAIL;
    LumoBase_EnterLock(pool->lock);
    if (task->queued) {
        pool->queue.erase(task->link);
        task->queued = false;
        result = LUMO_OK;
    }
    LumoBase_LeaveLock(pool->lock);
    return result;
}

LumoUInt LumoBase_WaitThreadPoolTask(LumoThreadPoolTask task) {
    if (!task) return LUMO_ERR_INVALID_ARG;
    LumoBase_WaitEvent(task->done);
    return LUMO_OK;
}

LumoUInt LumoBase_DestroyThreadPoolTask(LumoThreadPoolTask task) {
    if (!task) return LUMO_ERR_INVALID_ARG;
    LumoBase_DestroyEvent(task->done);
    delete task;
    return LUMO_OK;
}

LumoUInt LumoBase_DestroyThreadPool(LumoThreadPool pool) {
    if (!pool) return LUMO_ERR_INVALID_ARG;
    // No task is being queued or taken past this point.
    LumoBase_EnterLock(pool->lock);
    LumoBase_LeaveLock(pool->lock);
    // Workers not yet stopped keep taking tasks while the earlier ones are joined.
    for (auto& worker : pool->workers) {
        worker->stop.store(true);
        LumoBase_SetEvent(worker->wake);
        if (worker->thread) LumoBase_CloseThread(worker->thread);
        // A later worker may still be looking up its own record, under the lock.
        LumoBase_EnterLock(pool->lock);
        worker->thread = nullptr;
        LumoBase_LeaveLock(pool->lock);
    }
    // Tasks still queued are dropped unrun and unsignalled; their owners destroy them.
    for (LumoThreadPoolTask task : pool->queue) {
        task->queued = false;
        task->pool = nullptr;
    }
    pool->queue.clear();
    destroy_pool_record(pool);
    return LUMO_OK;
}
