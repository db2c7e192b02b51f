// The message pump: a FIFO of message copies drained by one thread, built from the base
// library's own lock and manual-reset event.
#include "qarnbase/pump.h"

#include <list>
#include <new>

#include "qarnbase/thread.h"

struct LumoMsgPumpRecord {
    std::list<LumoMsg> queue;
    LumoLock lock = nullptr;
    LumoEvent pending = nullptr;  // signalled while messages are queued
    bool accepting = true;        // cleared by the exit call
};

namespace {

// Appends a message and wakes the running thread; called with the pump's lock held.
void enqueue(LumoMsgPump pump, const LumoMsg& msg) {
    pump->queue.push_back(msg);
    LumoBase_SetEvent(pump->pending);
}

// Takes the oldest message out, if any; resets the event once the queue is empty.
bool dequeue(LumoMsgPump pump, LumoMsg* msg) {
    LumoBase_EnterLock(pump->lock);
    bool taken = !pump->queue.empty();
    if (taken) {
        *msg = pump->queue.front();
        pump->queue.pop_front();
    }
    if (pump->queue.empty()) LumoBase_ResetEvent(pump->pending);
    LumoBase_LeaveLock(pump->lock);
    return taken;
}

}  // namespace

LumoUInt LumoBase_CreateMsgPump(LumoMsgPump* pump) {
    if (!pump) return LUMO_ERR_INVALID_ARG;
    auto* record = new (std::nothrow) LumoMsgPumpRecord;
    if (!record) return LUMO_ERR_NO_MEMORY;
    LumoBase_CreateLock(&record->lock);
    LumoBase_CreateEvent(1, 0, &record->pending);
    if (!record->lock || !record->pending) {
        LumoBase_DestroyLock(record->lock);
        LumoBase_DestroyEvent(record->pending);
        delete record;
        return LUMO_ERR_NO_MEMORY;
    }
    *pump = record;
    return LUMO_OK;
}

LumoUInt LumoBase_PostPumpMessage(LumoMsgPump pump, const LumoMsg* msg) {
    if (!pump || !msg || msg->id == 0) return LUMO_ERR_INVALID_ARG;
    LumoUInt result = LUMO_ERR_FAIL;
    LumoBase_EnterLock(pump->lock);
    if (pump->accepting) {
        enqueue(pump, *msg);
        result = LUMO_OK;
    }
    LumoBase_LeaveLock(pump->lock);
    return result;
}

LumoUInt LumoBase_ExitMsgPump(LumoMsgPump pump) {
    if (!pump) return LUMO_ERR_INVALID_ARG;
    LumoUInt result = LUMO_ERR_FAIL;
    LumoBase_EnterLock(pump->lock);
    if (pump->accepting) {
        LumoMsg stop;
        stop.id = 0;
        stop.data = 0;
        enqueue(pump, stop);
        pump->accepting = false;
        result = LUMO_OK;
    }
    LumoBase_LeaveLock(pump->lock);
    return result;
}

LumoUInt LumoBase_RunMsgPump(LumoMsgPump pump, LumoMsgPumpFunc func, void* param) {
    if (!pump || !func) return LUMO_ERR_INVALID_ARG;
    for (;;) {
        LumoBase_WaitEvent(pump->pending);
        LumoMsg msg;
        if (!dequeue(pump, &msg)) continue;
        if (msg.id == 0) return LUMO_OK;
        // Outside the lock, so that the handler may post to its own pump.
        func(pump, &msg, param);
    }
}

LumoUInt LumoBase_DestroyMsgPump(LumoMsgPump pump) {
    if (!pump) return LUMO_ERR_INVALID_ARG;
    LumoBase_DestroyLock(pump->lock);
    LumoBase_DestroyEvent(pump->pending);
    delete pump;  // queued copies go without reaching the handler
    return LUMO_OK;
}
