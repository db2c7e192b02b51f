// A source object whose operations answer what the test says, made through the entry's
// instance factory, and an application that talks to the source through DS_Entry.
#ifndef QARN_TWAINDS_TESTS_SCRIPTED_SOURCE_H
#define QARN_TWAINDS_TESTS_SCRIPTED_SOURCE_H

#include <qarn_twain/twain.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "entry.h"
#include "source.h"

namespace qarn::twain::test {

class scripted_ds : public veyra_ds {
public:
    // Answer of every operation but the transfers (which answer XferDone) and open and close
    // (which succeed without loading anything).
    Result answer = Result::success();
    // Answer of the three image transfers.
    Result transfer_answer = Result(ReturnCode::XferDone, ConditionCode::Success);
    // Pending transfers that MSG_ENDXFER reports.
    TW_UINT16 pending = 0;
    // Runs inside every operation (to throw, for example).
    std::function<void(const std::string&)> during;
    // Operations called, in order (recorded under calls_mutex: several threads call).
    std::vector<std::string> calls;
    std::mutex calls_mutex;

    using veyra_ds::set_invoker;

protected:
    Result op(const std::string& name, Result result);
    Result op(const std::string& name) { return op(name, answer); }

    Result identityOpenDs(pTW_IDENTITY) override { return op("open", Result::success()); }
    Result identityCloseDs() override { return op("close", Result::success()); }
    Result capabilityGet(TW_UINT16, pTW_CAPABILITY) override { return op("capabilityGet"); }
    Result capabilityQuerySupport(pTW_CAPABILITY) override { return op("capabilityQuerySupport"); }
    Result capabilitySet(pTW_CAPABILITY) override { return op("capabilitySet"); }
    Result capabilityReset(pTW_CAPABILITY) override { return op("capabilityReset"); }
    Result capabilityResetAll(pTW_CAPABILITY) override { return op("capabilityResetAll"); }
    Result customDataGet(pTW_CUSTOMDSDATA) override { return op("customDataGet"); }
    Result customDataSet(pTW_CUSTOMDSDATA) override { return op("customDataSet"); }
    Result deviceEventGet(pTW_DEVICEEVENT) override { return op("deviceEventGet"); }
    Result eventProcessEvent(pTW_EVENT) override { return op("eventProcessEvent"); }
    Result pendingXfersGet(pTW_PENDINGXFERS) override { return op("pendingXfersGet"); }
    Result pendingXfersEnd(pTW_PENDINGXFERS data) override {
        data->Count = pending;
        return op("pendingXfersEnd");
    }
    Result pendingXfersReset(pTW_PENDINGXFERS) override { return op("pendingXfersReset"); }
    Result pendingXfersStopFeeder(pTW_PENDINGXFERS) override {
        return op("pendingXfersStopFeeder");
    }
    Result setupMemXferGet(pTW_SETUPMEMXFER) override { return op("setupMemXferGet"); }
    Result setupFileXferGet(TW_UINT16, pTW_SETUPFILEXFER) override {
        return op("setupFileXferGet");
    }
    Result setupFileXferSet(pTW_SETUPFILEXFER) override { return op("setupFileXferSet"); }
    Result setupFileXferReset(pTW_SETUPFILEXFER) override { return op("setupFileXferReset"); }
    Result userInterfaceDisable(pTW_USERINTERFACE) override { return op("userInterfaceDisable"); }
    Result userInterfaceEnable(pTW_USERINTERFACE) override { return op("userInterfaceEnable"); }
    Result userInterfaceEnableUiOnly(pTW_USERINTERFACE) override {
        return op("userInterfaceEnableUiOnly");
    }
    Result imageInfoGet(pTW_IMAGEINFO) override { return op("imageInfoGet"); }
    Result imageLayoutGet(TW_UINT16, pTW_IMAGELAYOUT) override { return op("imageLayoutGet"); }
    Result imageLayoutSet(pTW_IMAGELAYOUT) override { return op("imageLayoutSet"); }
    Result imageLayoutReset(pTW_IMAGELAYOUT) override { return op("imageLayoutReset"); }
    Result extImageInfoGet(pTW_EXTIMAGEINFO) override { return op("extImageInfoGet"); }
    Result imageNativeXferGet(TW_HANDLE*) override {
        return op("imageNativeXferGet", transfer_answer);
    }
    Result imageMemXferGet(pTW_IMAGEMEMXFER) override {
        return op("imageMemXferGet", transfer_answer);
    }
    Result imageFileXferGet() override { return op("imageFileXferGet", transfer_answer); }
};

// Makes every new instance a scripted_ds and remembers the last one; restores the real source
// object when it goes.
class scripted_instances {
public:
    scripted_instances();
    ~scripted_instances();
    std::shared_ptr<scripted_ds> last() const { return *last_; }

private:
    std::shared_ptr<std::shared_ptr<scripted_ds>> last_;
};

// One application as the manager passes it to the source.
class ds_app {
public:
    explicit ds_app(TW_UINT32 id);
    TW_UINT16 call(TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data);
    TW_STATUS status();
    TW_UINT16 open();
    TW_UINT16 close();
    TW_IDENTITY identity{};
    TW_IDENTITY source{};
};

// DAT_ENTRYPOINT/MSG_SET as a manager sends it before MSG_OPENDS (memory calls of the
// process's handle table).
TW_UINT16 give_entry_points();
// The manager's DSM_Entry handed over by give_entry_points: counts the calls.
int manager_calls();

}  // namespace qarn::twain::test

#endif
