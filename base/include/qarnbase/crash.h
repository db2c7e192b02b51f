/* Crash records: a process registers one crash function, which the base library calls on the
 * crashing thread when a fatal signal (a fault, an abort, an unhandled C++ exception) would end
 * the process; inside it LumoBase_MakeCrashFile writes a dump of the crash. The process then
 * ends as the signal would have ended it. */
#ifndef QARNBASE_CRASH_H
#define QARNBASE_CRASH_H

#include "types.h"

/* The address at which the crash happened and the parameter given at registration. */
typedef void (*LumoCrashFunc)(void* address, void* param);

/* 3 for a null function (an earlier registration stays); else replaces any earlier one and
 * installs the crash hook; 0. */
LUMOBASE_API LumoUInt LumoBase_RegisterCrashFunc(LumoCrashFunc func, void* param);
/* Only inside the crash function (else 1, and no file): writes the dump (process and thread
 * ids, the signal and its address, the registers, the crashing thread's stack and the mapped
 * modules) into the file, replacing it; 4 when it cannot be created; 0. */
LUMOBASE_API LumoUInt LumoBase_MakeCrashFile(const char* path);

#endif
