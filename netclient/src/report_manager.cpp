// The report manager: a worker thread that fetches the server's report switches once, then
// sends the queued device and user reports one after another; records go out at once.
#include <mutex>
#include <new>
#include <string>

#include "QarnBase.h"
#include "QarnVersion.h"
#include "library.h"
#include "report_api.h"

using namespace qarn::netclient;

struct LumoVersionUpgradeMgrRecord {
    std::mutex lock;  // guards the three switches
    ReportSwitches switches;
    LumoMsgPump pump = nullptr;
    LumoThread worker = nullptr;
};

namespace {

enum ReportId : LumoUInt {
    kDeviceOpen = 1,
    kDeviceClose,
    kDeviceScanCount,
    kDeviceClearRoller,
    kDeviceHistoryCount,
    kDeviceRollerCount,
    kDevicePaperJam,
    kUserOpen,
    kUserClose,
    kUserLogin,
    kUserLogout,
};

struct DeviceMessage {
    std::string name, sn, type, fw;
    int count = 0;
};

DeviceBehaviour behaviour_of(LumoUInt id, const DeviceMessage& m) {
    DeviceBehaviour b{m.name, m.sn, m.type, m.fw};
    switch (id) {
        case kDeviceOpen:
            b.start = 1;
            break;
        case kDeviceClose:
            b.close = 1;
            break;
        case kDeviceScanCount:
            b.scan = m.count;
            break;
        case kDeviceClearRoller:
            b.clean = 1;
            break;
        case kDeviceHistoryCount:
            b.pages = m.count;
            break;
        case kDeviceRollerCount:
            b.count = m.count;
            break;
        case kDevicePaperJam:
            b.stuck = 1;
            break;
        default:
            break;
    }
    return b;
}

UserBehaviour user_behaviour_of(LumoUInt id) {
    UserBehaviour b;
    b.power_on = id == kUserOpen;
    b.power_off = id == kUserClose;
    b.login = id == kUserLogin;
    b.logout = id == kUserLogout;
    return b;
}

void handle_report(LumoMsgPump, LumoMsg* msg, void*) {
    if (msg->id >= kDeviceOpen && msg->id <= kDevicePaperJam) {
        auto* device = reinterpret_cast<DeviceMessage*>(msg->data);
        send_device_behaviour(behaviour_of(msg->id, *device));
        delete device;
    } else if (msg->id >= kUserOpen && msg->id <= kUserLogout) {
        send_user_behaviour(user_behaviour_of(msg->id));
    }
}

void report_worker(LumoThread, void* param) {
    auto* mgr = static_cast<LumoVersionUpgradeMgrRecord*>(param);
    ReportSwitches switches;
    fetch_switches(&switches);
    {
        std::lock_guard<std::mutex> hold(mgr->lock);
        mgr->switches = switches;
    }
    LumoBase_RunMsgPump(mgr->pump, handle_report, mgr);
}

int switch_of(LumoVersionUpgradeMgr mgr, int ReportSwitches::*which) {
    std::lock_guard<std::mutex> hold(mgr->lock);
    return mgr->switches.*which;
}

LumoUInt queue_device(LumoVersionUpgradeMgr mgr, LumoUInt id, const char* name, const char* sn,
                      const char* type, const char* fw, int count) {
    if (!mgr || !name || !type || !fw) return 3;
    if (!switch_of(mgr, &ReportSwitches::device_info) || !sn || !*sn) return 1;
    auto* message = new (std::nothrow) DeviceMessage{name, sn, type, fw, count};
    if (!message) return 2;
    const LumoMsg msg{id, reinterpret_cast<uint64_t>(message)};
    const LumoUInt posted = LumoBase_PostPumpMessage(mgr->pump, &msg);
    if (posted != 0) delete message;
    return posted;
}

LumoUInt queue_user(LumoVersionUpgradeMgr mgr, LumoUInt id) {
    if (!mgr) return 3;
    if (!switch_of(mgr, &ReportSwitches::report)) return 1;
    const LumoMsg msg{id, 0};
    return LumoBase_PostPumpMessage(mgr->pump, &msg);
}

}  // namespace

LumoUInt LumoVersion_CreateUpgradeMgr(LumoVersionUpgradeMgr* out) {
    if (!out) return 3;
    auto* mgr = new (std::nothrow) LumoVersionUpgradeMgrRecord;
    if (!mgr) return 2;
    if (LumoBase_CreateMsgPump(&mgr->pump) != 0) {
        delete mgr;
        return 2;
    }
    // Without a worker the manager still works: its switches stay off, records go out.
    if (LumoBase_OpenThread(report_worker, mgr, &mgr->worker) != 0) {
        ErrorLog(log_handle(), "report manager: the worker thread cannot be started");
        mgr->worker = nullptr;
    }
    *out = mgr;
    return 0;
}

LumoUInt LumoVersion_DestroyUpgradeMgr(LumoVersionUpgradeMgr mgr) {
    if (!mgr) return 3;
    LumoBase_ExitMsgPump(mgr->pump);
    if (mgr->worker) LumoBase_CloseThread(mgr->worker);
    // Messages that no worker took still own their device records.
    if (!mgr->worker)
        LumoBase_RunMsgPump(
            mgr->pump,
            [](LumoMsgPump, LumoMsg* msg, void*) {
                if (msg->id >= kDeviceOpen && msg->id <= kDevicePaperJam)
                    delete reinterpret_cast<DeviceMessage*>(msg->data);
            },
            nullptr);
    LumoBase_DestroyMsgPump(mgr->pump);
    delete mgr;
    return 0;
}

LumoUInt LumoVersion_PostDeviceOpenInfo(LumoVersionUpgradeMgr mgr, const char* name, const char* sn,
                                        const char* type, const char* fw) {
    return queue_device(mgr, kDeviceOpen, name, sn, type, fw, 0);
}

LumoUInt LumoVersion_PostDeviceCloseInfo(LumoVersionUpgradeMgr mgr, const char* name,
                                         const char* sn, const char* type, const char* fw) {
    return queue_device(mgr, kDeviceClose, name, sn, type, fw, 0);
}

LumoUInt LumoVersion_PostDeviceScanCountInfo(LumoVersionUpgradeMgr mgr, const char* name,
                                             const char* sn, const char* type, const char* fw,
                                             LumoInt count) {
    return queue_device(mgr, kDeviceScanCount, name, sn, type, fw, count);
}

LumoUInt LumoVersion_PostDeviceClearRollerInfo(LumoVersionUpgradeMgr mgr, const char* name,
                                               const char* sn, const char* type, const char* fw) {
    return queue_device(mgr, kDeviceClearRoller, name, sn, type, fw, 0);
}

LumoUInt LumoVersion_PostDeviceHistroyCountInfo(LumoVersionUpgradeMgr mgr, const char* name,
                                                const char* sn, const char* type, const char* fw,
                                                LumoInt count) {
    return queue_device(mgr, kDeviceHistoryCount, name, sn, type, fw, count);
}

LumoUInt LumoVersion_PostDeviceRollerCountInfo(LumoVersionUpgradeMgr mgr, const char* name,
                                               const char* sn, const char* type, const char* fw,
                                               LumoInt count) {
    return queue_device(mgr, kDeviceRollerCount, name, sn, type, fw, count);
}

LumoUInt LumoVersion_PostDevicePaperJamInfo(LumoVersionUpgradeMgr mgr, const char* name,
                                            const char* sn, const char* type, const char* fw) {
    return queue_device(mgr, kDevicePaperJam, name, sn, type, fw, 0);
}

LumoUInt LumoVersion_PostUserOpenInfo(LumoVersionUpgradeMgr mgr) {
    return queue_user(mgr, kUserOpen);
}

LumoUInt LumoVersion_PostUserCloseInfo(LumoVersionUpgradeMgr mgr) {
    return queue_user(mgr, kUserClose);
}

LumoUInt LumoVersion_PostUserLoginInfo(LumoVersionUpgradeMgr mgr) {
    return queue_user(mgr, kUserLogin);
}

LumoUInt LumoVersion_PostUserLogoutInfo(LumoVersionUpgradeMgr mgr) {
    return queue_user(mgr, kUserLogout);
}

LumoUInt LumoVersion_PostInstallInfo(LumoVersionUpgradeMgr mgr, const char* desc) {
    if (!mgr || !desc) return 3;
    Record record;
    record.type = 1;
    record.desc = desc;
    return send_record(record);
}

LumoUInt LumoVersion_PostUninstallInfo(LumoVersionUpgradeMgr mgr, const char* desc) {
    if (!mgr || !desc) return 3;
    Record record;
    record.type = 2;
    record.desc = desc;
    return send_record(record);
}

LumoUInt LumoVersion_PostUserFeedback(LumoVersionUpgradeMgr mgr, const char* desc,
                                      const char* content, const char* contact) {
    if (!mgr || !desc || !content || !contact) return 3;
    Record record;
    record.type = 4;
    record.desc = desc;
    record.content = content;
    record.contact = contact;
    return send_record(record);
}

LumoUInt LumoVersion_PostCrashInfo(LumoVersionUpgradeMgr mgr, const char* desc,
                                   const char* dumpPath, const char* crashAddress) {
    if (!mgr || !desc || !dumpPath || !crashAddress) return 3;
    if (!switch_of(mgr, &ReportSwitches::collapse)) return 1;
    Record record;
    record.type = 3;
    record.desc = desc;
    record.crash_address = crashAddress;
    if (upload_crash_file(dumpPath, &record.crash_data) != 0) return 1;
    return send_record(record);
}
