/* The TWAIN client bridge (libQarnTwainUser.so): drives TWAIN data sources through a TWAIN
 * manager for a program that does not speak TWAIN itself.
 *
 * A manager handle is bound to one owner window of the window-message layer, whose procedure the
 * bridge replaces while the handle lives: the sources' notifications reach the bridge as
 * messages of that window, on the window's thread. Every call runs on that thread, except
 * LumoTwain_DisableDS, which the image callback may call on the image thread. Pages arrive as
 * base-library images on one image thread per enabled source.
 *
 * Every export answers a LumoUInt: 0 success, 1 failure without a TWAIN answer, 3 invalid
 * argument (a null handle among them), or one of the LUMO_TWAIN_* codes below. Strings are 8-bit,
 * NUL-terminated, in the process's ANSI code page.
 *
 * The manager library is the one named by "ManagerLibrary" in section [TWAIN] of the registry
 * file ($QARN_REGISTRY, else /etc/qarn/registry.ini; an absolute path); without that setting the
 * system's libtwaindsm.so when one is installed, else libQarnTwainDsm.so beside this library. */
#ifndef QARN_TWAIN_USER_H
#define QARN_TWAIN_USER_H

#include <stdint.h>

#include "qarnbase/types.h"

#ifdef __cplusplus
#define LUMOTWAIN_API extern "C" __attribute__((visibility("default")))
#else
#define LUMOTWAIN_API __attribute__((visibility("default")))
#endif

/* A TWAIN request failed, or the handle is in the wrong state for the call. */
#define LUMO_TWAIN_REQUEST_FAILED 0x1001u
/* No source was chosen: the selection dialog was cancelled or failed. */
#define LUMO_TWAIN_NOT_CHOSEN 0x1002u
/* The device is offline (condition code 23 or 3 after a refused enable). */
#define LUMO_TWAIN_OFFLINE 0x1003u
/* The one-page enable cannot read or set CAP_XFERCOUNT (condition code 9 or 13). */
#define LUMO_TWAIN_NOT_SUPPORTED 0x1005u

/* Events of an enable. */
#define LUMO_TWAIN_EVENT_LOOP_STARTED 1u /* on the image thread, before the first transfer */
#define LUMO_TWAIN_EVENT_LOOP_ENDED 2u   /* on the image thread, after the last end of transfer */
#define LUMO_TWAIN_EVENT_CLOSE_REQUEST                         \
    3u /* on the window's thread: the source asks to be closed \
        */
/* On the image thread: a page the source handed over could not be read; the loop takes no
 * further page, and event 2 follows. */
#define LUMO_TWAIN_EVENT_PAGE_UNREADABLE 4u
/* On the image thread, before event 2: the scan ended on a fault (a jam, a double feed, the
 * device gone) that the source's own progress window did not show, because it had none
 * (ShowUI FALSE and CAP_INDICATORS FALSE). LumoTwain_GetDSEndCondition tells which. */
#define LUMO_TWAIN_EVENT_SCAN_FAULT 5u

/* A window of the window-message layer (qarn::winmsg::window_handle), where the calls of the
 * Windows form take an HWND. */
typedef void* LumoTwainHwnd;

typedef struct LumoTwainDSM LumoTwainDSM;
typedef struct LumoTwainDS LumoTwainDS;

typedef void (*LumoTwainEventFunc)(LumoTwainDS* ds, LumoUInt event, void* param);
/* The image belongs to the bridge and is destroyed when the call returns: clone it to keep it.
 * The result is ignored; reserved is always 0. */
typedef LumoUInt (*LumoTwainImageFunc)(LumoTwainDS* ds, LumoImage image, LumoUInt reserved,
                                       void* param);

/* Item type codes of LumoTwainCapValue. */
enum {
    LUMO_TWAIN_INT8 = 1,
    LUMO_TWAIN_UINT8 = 2,
    LUMO_TWAIN_INT16 = 3,
    LUMO_TWAIN_UINT16 = 4,
    LUMO_TWAIN_INT32 = 5,
    LUMO_TWAIN_UINT32 = 6,
    LUMO_TWAIN_BOOL = 7,
    LUMO_TWAIN_FIX32 = 8,
    LUMO_TWAIN_STR32 = 9,
    LUMO_TWAIN_STR64 = 10,
    LUMO_TWAIN_STR128 = 11,
    LUMO_TWAIN_STR255 = 12
};

/* One capability value: the type code, then the value in the member of that type. */
typedef struct LumoTwainCapValue {
    LumoUInt type;
    union {
        int8_t int8Value;
        uint8_t uint8Value;
        int16_t int16Value;
        uint16_t uint16Value;
        int32_t int32Value;
        uint32_t uint32Value;
        LumoBool boolValue;
        float floatValue;
        char stringValue[256];
    } value;
} LumoTwainCapValue;

/* The device information record; string fields hold at most their size less one byte. */
typedef struct LumoTwainDeviceCustomInfo {
    int32_t vid;
    int32_t pid;
    char serialNumber[32];
    char model[32];
    char firmwareVersion[32];
    char ip[32];
    char mac[32];
    char driverVersion[32];
    char company[128];
    char copyright[64];
    char url[128];
    char tel[32];
    char address[256];
    char gps[256];
    int32_t rollerCount;
    int32_t totalCount;
} LumoTwainDeviceCustomInfo;

/* Manager and source choice. */
LUMOTWAIN_API LumoUInt LumoTwain_CreateDSM(LumoTwainHwnd owner, LumoTwainDSM** dsm);
LUMOTWAIN_API LumoUInt LumoTwain_DestroyDSM(LumoTwainDSM* dsm);
LUMOTWAIN_API LumoUInt LumoTwain_GetDSCount(LumoTwainDSM* dsm, LumoUInt* count);
LUMOTWAIN_API LumoUInt LumoTwain_GetDSNameWithIndex(LumoTwainDSM* dsm, LumoUInt index, char* name,
                                                    LumoUInt size);
LUMOTWAIN_API LumoUInt LumoTwain_CreateDS(LumoTwainDSM* dsm, LumoUInt index, LumoTwainDS** ds);
LUMOTWAIN_API LumoUInt LumoTwain_CreateDefaultDS(LumoTwainDSM* dsm, LumoTwainDS** ds);
LUMOTWAIN_API LumoUInt LumoTwain_CreateSelectedDS(LumoTwainDSM* dsm, LumoTwainDS** ds);
LUMOTWAIN_API LumoUInt LumoTwain_CreateSelectedDSEx(LumoTwainDSM* dsm, LumoTwainDS** ds);
LUMOTWAIN_API LumoUInt LumoTwain_DestroyDS(LumoTwainDS* ds);
LUMOTWAIN_API LumoUInt LumoTwain_GetDSName(LumoTwainDS* ds, char* name, LumoUInt size);

/* Open, enable, disable. */
LUMOTWAIN_API LumoUInt LumoTwain_OpenDS(LumoTwainDS* ds);
LUMOTWAIN_API LumoUInt LumoTwain_CloseDS(LumoTwainDS* ds);
LUMOTWAIN_API LumoUInt LumoTwain_EnableDS(LumoTwainDS* ds, int showUI, LumoTwainHwnd parent,
                                          LumoTwainEventFunc eventFunc, void* eventParam,
                                          LumoTwainImageFunc imageFunc, void* imageParam);
LUMOTWAIN_API LumoUInt LumoTwain_EnableDSUIOnly(LumoTwainDS* ds, LumoTwainHwnd parent,
                                                LumoTwainEventFunc eventFunc, void* eventParam);
LUMOTWAIN_API LumoUInt LumoTwain_EnableDSWithSingleScan(LumoTwainDS* ds, LumoTwainHwnd parent,
                                                        LumoTwainEventFunc eventFunc,
                                                        void* eventParam,
                                                        LumoTwainImageFunc imageFunc,
                                                        void* imageParam);
/* On the image thread (inside a callback) it only asks the transfer loop to stop: the loop ends
 * the page in hand, drops the pending pages, disables the source and raises event 2. */
LUMOTWAIN_API LumoUInt LumoTwain_DisableDS(LumoTwainDS* ds);

/* Capabilities and the device's own operations. */
LUMOTWAIN_API LumoUInt LumoTwain_GetCapbility(LumoTwainDS* ds, LumoUInt cap,
                                              LumoTwainCapValue* value);
LUMOTWAIN_API LumoUInt LumoTwain_SetCapbility(LumoTwainDS* ds, LumoUInt cap,
                                              const LumoTwainCapValue* value, int reset);
LUMOTWAIN_API LumoUInt LumoTwain_LoginDS(LumoTwainDS* ds, const char* user, const char* password);
LUMOTWAIN_API LumoUInt LumoTwain_LogoutDS(LumoTwainDS* ds);
LUMOTWAIN_API LumoUInt LumoTwain_ClearDSRollerCount(LumoTwainDS* ds);
LUMOTWAIN_API LumoUInt LumoTwain_GetDSDeviceLog(LumoTwainDS* ds, const char* fileName);
LUMOTWAIN_API LumoUInt LumoTwain_GetDSDriverLog(LumoTwainDS* ds, const char* fileName);
LUMOTWAIN_API LumoUInt LumoTwain_ClearDSDeviceLog(LumoTwainDS* ds);
LUMOTWAIN_API LumoUInt LumoTwain_ClearDSDriverLog(LumoTwainDS* ds);
LUMOTWAIN_API LumoUInt LumoTwain_GetDSDeviceCustomInfo(LumoTwainDS* ds,
                                                       LumoTwainDeviceCustomInfo* info);
LUMOTWAIN_API LumoUInt LumoTwain_GetDSDeviceName(LumoTwainDS* ds, char* name, LumoUInt size);
/* The block is a base-library global memory block (LumoHGlobal); the caller keeps and frees it. */
LUMOTWAIN_API LumoUInt LumoTwain_SetCustomData(LumoTwainDS* ds, void* data);
/* The TWAIN condition code of the transfer that ended the last scan (TWCC_PAPERJAM,
 * TWCC_PAPERDOUBLEFEED, TWCC_CHECKDEVICEONLINE, ...), or of the source's refusal of the last
 * enable (TWCC_NOMEDIA for an empty feeder, ...) or of the last open (TWCC_NODS when its scanner
 * is not attached); 0 when it ended normally. A condition the
 * source tells as TWCC_OPERATIONERROR with another condition as its data is that condition. */
LUMOTWAIN_API LumoUInt LumoTwain_GetDSEndCondition(LumoTwainDS* ds, LumoUInt* condition);

#endif
