// The MES picture upload manager: uploads queued by the caller, sent in order on its thread.
#include <new>
#include <string>

#include "QarnBase.h"
#include "QarnVersion.h"
#include "mes_client.h"

using namespace qarn::netclient;

struct LumoVersionMESUploadMgrRecord {
    LumoMsgPump pump = nullptr;
    LumoThread thread = nullptr;
};

namespace {

constexpr LumoUInt kUpload = 1;

struct Upload {
    std::string sn, process, test_item, path;
};

void handle_upload(LumoMsgPump, LumoMsg* msg, void*) {
    if (msg->id != kUpload) return;
    auto* upload = reinterpret_cast<Upload*>(msg->data);
    mes_upload_picture(upload->sn, upload->process, upload->test_item, upload->path);
    delete upload;
}

void upload_thread(LumoThread, void* param) {
    LumoBase_RunMsgPump(static_cast<LumoVersionMESUploadMgrRecord*>(param)->pump, handle_upload,
                        param);
}

}  // namespace

LumoUInt LumoVersion_CreateMESUploadMgr(LumoVersionMESMgr mes, LumoVersionMESUploadMgr* out) {
    if (!mes || !out) return 3;
    auto* mgr = new (std::nothrow) LumoVersionMESUploadMgrRecord;
    if (!mgr) return 1;
    if (LumoBase_CreateMsgPump(&mgr->pump) != 0) {
        delete mgr;
        return 1;
    }
    if (LumoBase_OpenThread(upload_thread, mgr, &mgr->thread) != 0) {
        LumoBase_DestroyMsgPump(mgr->pump);
        delete mgr;
        return 1;
    }
    *out = mgr;
    return 0;
}

LumoUInt LumoVersion_DestroyMESUploadMgr(LumoVersionMESUploadMgr mgr) {
    if (!mgr) return 3;
    LumoBase_ExitMsgPump(mgr->pump);
    LumoBase_CloseThread(mgr->thread);
    LumoBase_DestroyMsgPump(mgr->pump);
    delete mgr;
    return 0;
}

LumoUInt LumoVersion_MESUploadFile(LumoVersionMESUploadMgr mgr, const char* serialNo,
                                   const char* process, const char* testItem,
                                   const char* filePath) {
    if (!mgr || !serialNo || !process || !testItem || !filePath) return 3;
    auto* upload = new (std::nothrow) Upload{serialNo, process, testItem, filePath};
    if (!upload) return 2;
    const LumoMsg msg{kUpload, reinterpret_cast<uint64_t>(upload)};
    const LumoUInt posted = LumoBase_PostPumpMessage(mgr->pump, &msg);
    if (posted != 0) delete upload;
    return posted;
}
