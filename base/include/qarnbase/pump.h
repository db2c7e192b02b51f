/* The message pump (one thread drains a FIFO of small messages) and the thread pool. */
#ifndef QARNBASE_PUMP_H
#define QARNBASE_PUMP_H

#include "types.h"

/* One pump message: id 0 is the stop message and cannot be posted. Packed on 4 bytes so that the
   data follows the id directly; every library that posts fills it this way. */
#pragma pack(push, 4)
typedef struct LumoMsg {
    LumoUInt id;
    uint64_t data;
} LumoMsg;
#pragma pack(pop)

#ifdef __cplusplus
static_assert(sizeof(LumoMsg) == 12, "LumoMsg is an id followed directly by 64-bit data");
#else
_Static_assert(sizeof(LumoMsg) == 12, "LumoMsg is an id followed directly by 64-bit data");
#endif

typedef struct LumoMsgPumpRecord* LumoMsgPump;
typedef struct LumoThreadPoolRecord* LumoThreadPool;
typedef struct LumoThreadPoolTaskRecord* LumoThreadPoolTask;

/* The message is valid only during the call. */
typedef void (*LumoMsgPumpFunc)(LumoMsgPump pump, LumoMsg* msg, void* param);
typedef void (*LumoThreadPoolFunc)(LumoThreadPool pool, LumoThreadPoolTask task, void* param);

LUMOBASE_API LumoUInt LumoBase_CreateMsgPump(LumoMsgPump* pump);
LUMOBASE_API LumoUInt LumoBase_PostPumpMessage(LumoMsgPump pump, const LumoMsg* msg);
LUMOBASE_API LumoUInt LumoBase_ExitMsgPump(LumoMsgPump pump);
LUMOBASE_API LumoUInt LumoBase_RunMsgPump(LumoMsgPump pump, LumoMsgPumpFunc func, void* param);
LUMOBASE_API LumoUInt LumoBase_DestroyMsgPump(LumoMsgPump pump);

LUMOBASE_API LumoUInt LumoBase_CreateThreadPool(LumoUInt workerCount, LumoThreadPool* pool);
LUMOBASE_API LumoUInt LumoBase_CreateThreadPoolTask(LumoThreadPool pool, void* usrData,
                                                    LumoThreadPoolFunc func, void* param,
                                                    LumoThreadPoolTask* task);
LUMOBASE_API LumoUInt LumoBase_GetThreadPoolTaskUsrData(LumoThreadPoolTask task, void** usrData);
/* 0: the task was still queued and will never run; 1: a worker has taken it (wait for it). */
LUMOBASE_API LumoUInt LumoBase_RemoveThreadPoolTask(LumoThreadPoolTask task);
LUMOBASE_API LumoUInt LumoBase_WaitThreadPoolTask(LumoThreadPoolTask task);
LUMOBASE_API LumoUInt LumoBase_DestroyThreadPoolTask(LumoThreadPoolTask task);
LUMOBASE_API LumoUInt LumoBase_DestroyThreadPool(LumoThreadPool pool);

#endif
