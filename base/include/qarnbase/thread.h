/* Threads, events, recursive locks, the high-resolution tick counter and the local time. */
#ifndef QARNBASE_THREAD_H
#define QARNBASE_THREAD_H

#include "types.h"

typedef struct LumoThreadRecord* LumoThread;
typedef struct LumoEventRecord* LumoEvent;
typedef struct LumoLockRecord* LumoLock;

/* Runs on the new thread with the thread's own handle and the caller's parameter. */
typedef void (*LumoThreadFunc)(LumoThread thread, void* param);

typedef struct LumoTimeInfo {
    uint16_t year;
    uint16_t month;     /* 1-12 */
    uint16_t day;       /* 1-31 */
    uint16_t dayOfWeek; /* 0 = Sunday */
    uint16_t hour;      /* 0-23 */
    uint16_t minute;
    uint16_t second;
    uint16_t millisecond;
} LumoTimeInfo;

/* Wait without a time limit. */
#define LUMO_WAIT_INFINITE 0xFFFFFFFFu

LUMOBASE_API LumoUInt LumoBase_OpenThread(LumoThreadFunc func, void* param, LumoThread* thread);
/* Joins: the owner makes the thread function return first. */
LUMOBASE_API LumoUInt LumoBase_CloseThread(LumoThread thread);

LUMOBASE_API LumoUInt LumoBase_CreateEvent(int manualReset, int initialState, LumoEvent* event);
LUMOBASE_API LumoUInt LumoBase_DestroyEvent(LumoEvent event);
LUMOBASE_API LumoUInt LumoBase_SetEvent(LumoEvent event);
LUMOBASE_API LumoUInt LumoBase_ResetEvent(LumoEvent event);
LUMOBASE_API LumoUInt LumoBase_WaitEvent(LumoEvent event);
/* 0 signalled, 8 time-out; 0 ms tests the state, LUMO_WAIT_INFINITE waits without a limit. */
LUMOBASE_API LumoUInt LumoBase_WaitEventTimeout(LumoEvent event, LumoUInt milliseconds);

LUMOBASE_API LumoUInt LumoBase_CreateLock(LumoLock* lock);
LUMOBASE_API LumoUInt LumoBase_DestroyLock(LumoLock lock);
LUMOBASE_API LumoUInt LumoBase_EnterLock(LumoLock lock);
LUMOBASE_API LumoUInt LumoBase_LeaveLock(LumoLock lock);

/* Tick values are counter units; turn two of them into seconds with LumoBase_GetIntervalSeconds. */
LUMOBASE_API LumoUInt LumoBase_GetTickCount(uint64_t* tick);
LUMOBASE_API LumoUInt LumoBase_GetIntervalSeconds(uint64_t begin, uint64_t end, double* seconds);
LUMOBASE_API LumoUInt LumoBase_GetLocalTime(LumoTimeInfo* time);

#endif
