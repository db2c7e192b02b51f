/* The network client: file transfers to FTP, HTTP and SMB servers, the report manager and its
 * package lists, the partner's scanner login and the factory MES client.
 *
 * Every call returns a LumoUInt: 0 success, 1 failure (also a server reply that is not a success,
 * and a call whose server is not configured), 2 out of memory, 3 invalid argument, 4 the
 * download's local file cannot be created. Records handed out are freed only by their
 * LumoVersion_Release* call.
 *
 * Settings live in the registry stand-in ($QARN_REGISTRY, else /etc/qarn/registry.ini), section
 * [Software\TERVANAScan\Network]: ReportHost, ReportPort (50080), PartnerHost (host[:port]),
 * PartnerKey, MesHost, MesPort (70), StallSeconds (30: a request that moves no byte for that
 * long fails), CaFile (the CA certificates TLS peers are checked against; the system's when
 * empty) and SysfsRoot (/sys). The report, partner and MES hosts have no default. */
#ifndef QARNVERSION_H
#define QARNVERSION_H

#include <stdint.h>

#include "qarnbase/types.h"

#ifdef __cplusplus
#define LUMOVERSION_API extern "C" __attribute__((visibility("default")))
#else
#define LUMOVERSION_API __attribute__((visibility("default")))
#endif

/* Called while a transfer runs with the bytes to move (0 while unknown) and the bytes moved;
 * a non-zero return cancels the transfer, which then gives 1. */
typedef int (*LumoVersionProgressFunc)(int64_t total, int64_t done, void* userData);

/* File transfers. URLs carry their user and password percent-encoded. */
LUMOVERSION_API LumoUInt LumoVersion_FtpTest(const char* url);
LUMOVERSION_API LumoUInt LumoVersion_FtpUpload(const char* url, const char* localPath,
                                               LumoVersionProgressFunc progress, void* userData);
LUMOVERSION_API LumoUInt LumoVersion_HttpTest(const char* url);
LUMOVERSION_API LumoUInt LumoVersion_HttpUpload(const char* url, const char* localPath,
                                                LumoVersionProgressFunc progress, void* userData);
/* The local file is replaced only when the whole body arrived with a status below 400. */
LUMOVERSION_API LumoUInt LumoVersion_HttpDownload(const char* url, const char* localPath,
                                                  LumoVersionProgressFunc progress, void* userData);
/* smb://[domain;][user[:password]@]server[:port]/share/path; without a user: "Guest". */
LUMOVERSION_API LumoUInt LumoVersion_SambaUpload(const char* url, const char* localPath);

/* Report manager. */
typedef struct LumoVersionUpgradeMgrRecord* LumoVersionUpgradeMgr;
LUMOVERSION_API LumoUInt LumoVersion_CreateUpgradeMgr(LumoVersionUpgradeMgr* mgr);
/* Sends every report queued before it, then returns. */
LUMOVERSION_API LumoUInt LumoVersion_DestroyUpgradeMgr(LumoVersionUpgradeMgr mgr);

LUMOVERSION_API LumoUInt LumoVersion_PostDeviceOpenInfo(LumoVersionUpgradeMgr mgr, const char* name,
                                                        const char* sn, const char* type,
                                                        const char* fw);
LUMOVERSION_API LumoUInt LumoVersion_PostDeviceCloseInfo(LumoVersionUpgradeMgr mgr,
                                                         const char* name, const char* sn,
                                                         const char* type, const char* fw);
LUMOVERSION_API LumoUInt LumoVersion_PostDeviceScanCountInfo(LumoVersionUpgradeMgr mgr,
                                                             const char* name, const char* sn,
                                                             const char* type, const char* fw,
                                                             LumoInt count);
LUMOVERSION_API LumoUInt LumoVersion_PostDeviceClearRollerInfo(LumoVersionUpgradeMgr mgr,
                                                               const char* name, const char* sn,
                                                               const char* type, const char* fw);
LUMOVERSION_API LumoUInt LumoVersion_PostDeviceHistroyCountInfo(LumoVersionUpgradeMgr mgr,
                                                                const char* name, const char* sn,
                                                                const char* type, const char* fw,
                                                                LumoInt count);
LUMOVERSION_API LumoUInt LumoVersion_PostDeviceRollerCountInfo(LumoVersionUpgradeMgr mgr,
                                                               const char* name, const char* sn,
                                                               const char* type, const char* fw,
                                                               LumoInt count);
LUMOVERSION_API LumoUInt LumoVersion_PostDevicePaperJamInfo(LumoVersionUpgradeMgr mgr,
                                                            const char* name, const char* sn,
                                                            const char* type, const char* fw);
LUMOVERSION_API LumoUInt LumoVersion_PostUserOpenInfo(LumoVersionUpgradeMgr mgr);
LUMOVERSION_API LumoUInt LumoVersion_PostUserCloseInfo(LumoVersionUpgradeMgr mgr);
LUMOVERSION_API LumoUInt LumoVersion_PostUserLoginInfo(LumoVersionUpgradeMgr mgr);
LUMOVERSION_API LumoUInt LumoVersion_PostUserLogoutInfo(LumoVersionUpgradeMgr mgr);
LUMOVERSION_API LumoUInt LumoVersion_PostInstallInfo(LumoVersionUpgradeMgr mgr, const char* desc);
LUMOVERSION_API LumoUInt LumoVersion_PostUninstallInfo(LumoVersionUpgradeMgr mgr, const char* desc);
LUMOVERSION_API LumoUInt LumoVersion_PostUserFeedback(LumoVersionUpgradeMgr mgr, const char* desc,
                                                      const char* content, const char* contact);
LUMOVERSION_API LumoUInt LumoVersion_PostCrashInfo(LumoVersionUpgradeMgr mgr, const char* desc,
                                                   const char* dumpPath, const char* crashAddress);

/* Package lists. */
typedef struct LumoVersionPackage {
    char* version;
    char* desc;
    char* bug;
    char* url;
    uint64_t size;
    char* md5;
} LumoVersionPackage;

LUMOVERSION_API LumoUInt LumoVersion_GetAppPackageList(LumoVersionUpgradeMgr mgr,
                                                       LumoVersionPackage** list, LumoUInt* count);
LUMOVERSION_API LumoUInt LumoVersion_GetFWPackageList(LumoVersionUpgradeMgr mgr,
                                                      const char* devType,
                                                      LumoVersionPackage** list, LumoUInt* count);
LUMOVERSION_API LumoUInt LumoVersion_ReleasePackageList(LumoVersionPackage* list, LumoUInt count);

/* Partner scanner login. */
typedef struct LumoVersionRxRequest {
    const char* serialNo;
    const char* modelName;
    LumoInt encryption;
} LumoVersionRxRequest;

#pragma pack(push, 4)
typedef struct LumoVersionRxResponse {
    LumoInt encryption;
    LumoInt forceUpdate;
    LumoInt newVersion;
    char* updateText;
    char* url;
} LumoVersionRxResponse;
#pragma pack(pop)

LUMOVERSION_API LumoUInt LumoVersion_RxGetLoginInfo(const LumoVersionRxRequest* request,
                                                    LumoVersionRxResponse** response);
LUMOVERSION_API LumoUInt LumoVersion_RxReleaseResponseParam(LumoVersionRxResponse* response);

/* Factory MES client. */
typedef struct LumoVersionMESMgrRecord* LumoVersionMESMgr;
typedef struct LumoVersionMESUploadMgrRecord* LumoVersionMESUploadMgr;

/* The message outputs of the repair-station entry and the work report hold this many bytes;
 * a longer server message is cut at a character boundary and always ends with a zero byte. */
#define LUMOVERSION_MES_MESSAGE_SIZE 1024

typedef struct LumoVersionDefectiveDetails {
    char** names;
    LumoUInt count;
} LumoVersionDefectiveDetails;

typedef struct LumoVersionDeviceFWInfo {
    char* fwVersion; /* "FGJBB", null when absent */
    char* fcxlj;     /* "FCXLJ", null when absent */
} LumoVersionDeviceFWInfo;

#pragma pack(push, 4)
typedef struct LumoVersionTestItem {
    const char* testType;
    const char* const* filePaths;
    LumoUInt fileCount;
    double value;
    LumoInt passed;
} LumoVersionTestItem;
#pragma pack(pop)

LUMOVERSION_API LumoUInt LumoVersion_CreateMESMgr(LumoVersionMESMgr* mgr);
LUMOVERSION_API LumoUInt LumoVersion_DestroyMESMgr(LumoVersionMESMgr mgr);
LUMOVERSION_API LumoUInt LumoVersion_LoginMESServer(LumoVersionMESMgr mgr, const char* userName,
                                                    const char* workstation);
LUMOVERSION_API LumoUInt LumoVersion_GetDeviceFWInfo(LumoVersionMESMgr mgr, const char* serialNo,
                                                     LumoVersionDeviceFWInfo** info);
LUMOVERSION_API LumoUInt LumoVersion_ReleaseDeviceFWInfo(LumoVersionDeviceFWInfo* info);
LUMOVERSION_API LumoUInt LumoVersion_GetDefectiveDetails(LumoVersionMESMgr mgr,
                                                         const char* workstation,
                                                         LumoVersionDefectiveDetails** details);
LUMOVERSION_API LumoUInt LumoVersion_ReleaseDefectiveDetails(LumoVersionDefectiveDetails* details);
/* defects: names ended by a null pointer; message: null or LUMOVERSION_MES_MESSAGE_SIZE bytes. */
LUMOVERSION_API LumoUInt LumoVersion_EnterServingStation(LumoVersionMESMgr mgr,
                                                         const char* stationType,
                                                         const char* serialNo, const char* employee,
                                                         const char* const* defects, char* message);
LUMOVERSION_API LumoUInt LumoVersion_ReportForWork(LumoVersionMESMgr mgr, const char* stationType,
                                                   const char* serialNo, const char* employee,
                                                   const char* const* defects, const char* process,
                                                   double fzsc, double csys, int result,
                                                   const LumoVersionTestItem* items,
                                                   LumoUInt itemCount, char* message);

/* Picture uploads, sent one after another on the upload manager's own thread. */
LUMOVERSION_API LumoUInt LumoVersion_CreateMESUploadMgr(LumoVersionMESMgr mes,
                                                        LumoVersionMESUploadMgr* mgr);
LUMOVERSION_API LumoUInt LumoVersion_DestroyMESUploadMgr(LumoVersionMESUploadMgr mgr);
LUMOVERSION_API LumoUInt LumoVersion_MESUploadFile(LumoVersionMESUploadMgr mgr,
                                                   const char* serialNo, const char* process,
                                                   const char* testItem, const char* filePath);

#endif
