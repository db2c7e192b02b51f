/*
 * Wraps the TWAIN bridge for the application. DeviceUserMgr holds the manager handle, picks a
 * source and hands its handle to a new DeviceUser, which closes and destroys it at the end. A scan
 * start passes the object itself as the callback parameter, so the bridge's static callbacks find
 * their way back to it and emit signals or update the scan report. The report is kept in atomics
 * because the callbacks may write it on another thread than the one that reads it.
 */
#include "device_user.h"

#include <QCoreApplication>
#include <QWidget>
#include <algorithm>
#include <cstdint>
#include <vector>

#include "QarnScannerQd.h"
#include "app_config.h"
#include "file_chooser.h"
#include "prompts.h"
#include "qarn_twain/twain.h"
#include "shell_paths.h"
#include "twain_source_models.h"

namespace qarn::app {

// Takes over ds, which the destructor closes and destroys. The parent widget is used only for the
// file chooser and is not passed to QObject, so whoever receives the object must delete it.
DeviceUser::DeviceUser(QWidget* parent, LumoTwainHwnd owner, LumoTwainDS* ds,
                       const QString& password)
    : m_parent(parent), m_owner(owner), m_ds(ds), m_password(password) {}

DeviceUser::~DeviceUser() {
    LumoTwain_CloseDS(m_ds);
    LumoTwain_DestroyDS(m_ds);
    m_ds = nullptr;
}

LumoUInt DeviceUser::open() { return LumoTwain_OpenDS(m_ds); }

void DeviceUser::clearScanReport() {
    m_unreadablePages = 0;
    m_faultCondition = 0;
}

LumoUInt DeviceUser::startScan() {
    // The report is cleared before the enable, not after it: events may already arrive while the
    // call is running, and a later clear would wipe what they recorded.
    clearScanReport();
    return LumoTwain_EnableDS(m_ds, 0, m_owner, &DeviceUser::eventCallback, this,
                              &DeviceUser::imageCallback, this);
}

LumoUInt DeviceUser::startSingleScan() {
    clearScanReport();
    return LumoTwain_EnableDSWithSingleScan(m_ds, m_owner, &DeviceUser::eventCallback, this,
                                            &DeviceUser::imageCallback, this);
}

LumoUInt DeviceUser::refusalCondition() {
    LumoUInt condition = 0;
    return LumoTwain_GetDSEndCondition(m_ds, &condition) == 0 ? condition : 0;
}

bool DeviceUser::isOnline() {
    LumoTwainCapValue value{};
    // A source that does not answer the query counts as online, and so does one that answers with
    // a type other than a boolean; only an explicit false gives offline.
    if (LumoTwain_GetCapbility(m_ds, CAP_DEVICEONLINE, &value) != 0) return true;
    return value.type != LUMO_TWAIN_BOOL || value.value.boolValue != 0;
}

LumoUInt DeviceUser::showSettingsUI() {
    // No image callback is passed, and the report of the last scan is left as it was.
    return LumoTwain_EnableDSUIOnly(m_ds, m_owner, &DeviceUser::eventCallback, this);
}

LumoUInt DeviceUser::stopScan() { return LumoTwain_DisableDS(m_ds); }

LumoUInt DeviceUser::login() {
    // The converted bytes need a named variable, because the bridge gets a bare pointer into them
    // that must stay valid during the call.
    const QByteArray password = utf8ToAnsi(m_password.toUtf8());
    return LumoTwain_LoginDS(m_ds, "user", password.constData());
}

LumoUInt DeviceUser::logout() { return LumoTwain_LogoutDS(m_ds); }

LumoUInt DeviceUser::clearRollerCount() { return LumoTwain_ClearDSRollerCount(m_ds); }

LumoUInt DeviceUser::getDeviceCustomInfo(LumoTwainDeviceCustomInfo* info) {
    return LumoTwain_GetDSDeviceCustomInfo(m_ds, info);
}

QString DeviceUser::getDeviceName() {
    char name[256] = {};
    // The buffer starts zeroed and the bridge is told of 255 of its 256 bytes, so the last one
    // stays a terminator. If the call fails with the buffer untouched, the name comes out empty.
    LumoTwain_GetDSDeviceName(m_ds, name, sizeof name - 1);
    return QString::fromUtf8(ansiToUtf8(name));
}

QString DeviceUser::saveDeviceLog() { return saveLog(&LumoTwain_GetDSDeviceLog); }

QString DeviceUser::saveDriverLog() { return saveLog(&LumoTwain_GetDSDriverLog); }

// Shared by both log calls, which differ only in the bridge function passed as write. The bridge
// gets the standardised path in the ANSI code page, while the caller gets back the path as it was
// chosen.
QString DeviceUser::saveLog(LumoUInt (*write)(LumoTwainDS*, const char*)) {
    const QString file = fileChooser().saveFileName(
        m_parent, QCoreApplication::translate("DeviceUser", "Select log file path"), ".",
        "text(*.txt)");
    if (file.isEmpty()) return "NULL";
    const QByteArray name = utf8ToAnsi(standardisePath(file).toUtf8());
    return write(m_ds, name.constData()) != 0 ? QString("Fail") : file;
}

void DeviceUser::eventCallback(LumoTwainDS*, LumoUInt event, void* param) {
    static_cast<DeviceUser*>(param)->handleBridgeEvent(event);
}

// Loop and close events become signals, while lost pages and faults are only recorded, to be read
// once the scan's end is signalled. Unknown events are ignored.
void DeviceUser::handleBridgeEvent(LumoUInt event) {
    switch (event) {
        case LUMO_TWAIN_EVENT_LOOP_STARTED:
            emit scanWorkingEvent();
            break;
        case LUMO_TWAIN_EVENT_LOOP_ENDED:
            emit scanFinishEvent();
            break;
        case LUMO_TWAIN_EVENT_CLOSE_REQUEST:
            emit clearRes();
            break;
        case LUMO_TWAIN_EVENT_PAGE_UNREADABLE:
            ++m_unreadablePages;
            break;
        case LUMO_TWAIN_EVENT_SCAN_FAULT: {
            LumoUInt condition = 0;
            // If the condition cannot be read, the value from the clear at the start stays, so the
            // fault reads as 0.
            if (LumoTwain_GetDSEndCondition(m_ds, &condition) == 0) m_faultCondition = condition;
            break;
        }
        default:
            break;
    }
}

// Passes the image handle on as it came, without copying or freeing it, and answers 0 to the
// bridge for each page.
LumoUInt DeviceUser::imageCallback(LumoTwainDS*, LumoImage image, LumoUInt, void* param) {
    emit static_cast<DeviceUser*>(param)->newImage(image);
    return 0;
}

DeviceUserMgr::DeviceUserMgr(const QString& password, QWidget* parent, LumoTwainHwnd owner)
    : m_password(password), m_parent(parent), m_owner(owner) {
    // On failure the handle stays null and every later bridge call answers 3.
    if (LumoTwain_CreateDSM(owner, &m_dsm) != 0) m_dsm = nullptr;
}

DeviceUserMgr::~DeviceUserMgr() {
    LumoTwain_DestroyDSM(m_dsm);
    m_dsm = nullptr;
}

namespace {

// Both markers are negative so that they cannot be mistaken for a source index, which starts at 0;
// createDefaultDevice relies on this with its test for chosen >= 0.
constexpr int kBridgeDefault = -1;
constexpr int kNoneAttached = -2;

// The scanner a source of the build opens; 0 for a source the build does not know.
std::uint32_t sourceModel(const QString& productName) {
    for (const TwainSourceModel& row : kTwainSourceModels)
        if (productName == QString::fromUtf8(row.productName)) return row.model;
    return 0;
}

// The index of the source a start opens (see createDefaultDevice), kBridgeDefault when the
// bridge's own choice stands, kNoneAttached when no listed source's scanner is attached.
int chooseStartSource(LumoTwainDSM* dsm) {
    unsigned count = 0;
    // The first call only asks for the number of models. An error is accepted here as long as it
    // still delivered a count.
    if (lumo_scanner_attached_models(nullptr, &count) != 0 && count == 0) return kBridgeDefault;
    // The spare element leaves room for a scanner plugged in between the two calls and keeps the
    // buffer from being empty when the count is 0. The second call then sets the real count, to
    // which the list is cut.
    std::vector<std::uint32_t> attached(count + 1);
    count = unsigned(attached.size());
    if (lumo_scanner_attached_models(attached.data(), &count) != 0) return kBridgeDefault;
    attached.resize(count);
    LumoUInt sources = 0;
    if (LumoTwain_GetDSCount(dsm, &sources) != 0 || sources == 0) return kBridgeDefault;
    const QString remembered = getCfgValueString("twain", "source", "");
    // Example: sources 0 and 1 are both known, only the scanner of 1 is attached and 0 is
    // remembered. Source 0 matches the name but is not attached, so the loop goes on, first
    // becomes 1 and 1 is returned. With neither attached, first stays kNoneAttached.
    int first = kNoneAttached;
    bool known = false;
    for (LumoUInt i = 0; i < sources; ++i) {
        char name[256] = {};
        // A source whose name cannot be read is passed over, but the indices of the others do not
        // shift.
        if (LumoTwain_GetDSNameWithIndex(dsm, i, name, sizeof name) != 0) continue;
        const QString productName = QString::fromUtf8(name);
        const std::uint32_t model = sourceModel(productName);
        known = known || model != 0;
        const bool isAttached =
            model != 0 && std::find(attached.begin(), attached.end(), model) != attached.end();
        if (productName == remembered) {
            if (model == 0) return kBridgeDefault;  // a source of another build: its own choice
            if (isAttached) return int(i);
        }
        if (isAttached && first == kNoneAttached) first = int(i);
    }
    // Sources of another build alone: nothing here tells which scanner they open.
    return known ? first : kBridgeDefault;
}

}  // namespace

DeviceUser* DeviceUserMgr::createDefaultDevice(bool* noScanner) {
    if (noScanner) *noScanner = false;
    LumoTwainDS* ds = nullptr;
    // Without a manager handle the choice is skipped; the create call below then fails and the
    // user gets the usual message.
    const int chosen = m_dsm ? chooseStartSource(m_dsm) : kBridgeDefault;
    // No prompt is shown in this case: the caller learns the reason from noScanner and can word
    // its own message.
    if (chosen == kNoneAttached) {
        if (noScanner) *noScanner = true;
        return nullptr;
    }
    const LumoUInt result = chosen >= 0 ? LumoTwain_CreateDS(m_dsm, LumoUInt(chosen), &ds)
                                        : LumoTwain_CreateDefaultDS(m_dsm, &ds);
    if (result != 0 || !ds) {
        prompts().information(
            m_parent, QCoreApplication::translate("DeviceUserMgr", "Prompt"),
            QCoreApplication::translate("DeviceUserMgr", "Device source not found!"));
        return nullptr;
    }
    return new DeviceUser(m_parent, m_owner, ds, m_password);
}

DeviceUser* DeviceUserMgr::createSelectedDevice() {
    LumoTwainDS* ds = nullptr;
    const LumoUInt result = LumoTwain_CreateSelectedDSEx(m_dsm, &ds);
    if (result != 0 || !ds) {
        // A cancelled choice is not an error, so it returns null without a message.
        if (result != LUMO_TWAIN_NOT_CHOSEN)
            prompts().information(
                m_parent, QCoreApplication::translate("DeviceUserMgr", "Prompt"),
                QCoreApplication::translate("DeviceUserMgr", "Device source not found!"));
        return nullptr;
    }
    return new DeviceUser(m_parent, m_owner, ds, m_password);
}

}  // namespace qarn::app
