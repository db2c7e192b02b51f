// The application's only road to its scanner: DeviceUserMgr owns the TWAIN bridge's manager
// handle and makes DeviceUser objects; a DeviceUser owns one source handle, forwards the device
// operations to the bridge and turns the bridge's callbacks into Qt signals (emitted on the
// thread of the callback: newImage and the scan events on the bridge's image thread).
#ifndef QARN_APP_SHELL_DEVICE_USER_H
#define QARN_APP_SHELL_DEVICE_USER_H

#include <QObject>
#include <QString>
#include <atomic>

#include "QarnTwainUser.h"

class QWidget;

namespace qarn::app {

class DeviceUser : public QObject {
    Q_OBJECT
public:
    // owner: the window of the message layer that the bridge's manager is bound to.
    DeviceUser(QWidget* parent, LumoTwainHwnd owner, LumoTwainDS* ds, const QString& password);
    ~DeviceUser() override;

    LumoUInt open();
    LumoUInt startScan();
    LumoUInt startSingleScan();
    LumoUInt showSettingsUI();
    LumoUInt stopScan();
    LumoUInt login();
    LumoUInt logout();
    LumoUInt clearRollerCount();
    LumoUInt getDeviceCustomInfo(LumoTwainDeviceCustomInfo* info);
    QString getDeviceName();
    // Ask for a text file and have the source write its device or driver log into it: "NULL"
    // when no file was chosen, "Fail" when the source could not, else the chosen file.
    QString saveDeviceLog();
    QString saveDriverLog();
    // The bridge's handle of the source, for calls the wrapper does not forward.
    LumoTwainDS* sourceHandle() const { return m_ds; }
    // What the last scan lost: pages the bridge could not read, and the TWAIN condition of a
    // fault that ended it which the source's own window did not show (0: none). Set on the
    // image thread before the scan's end event; cleared by the next start.
    int unreadablePages() const { return m_unreadablePages; }
    LumoUInt faultCondition() const { return m_faultCondition; }
    // The TWAIN condition code of the source's refusal of the last open or start; 0 when unknown.
    LumoUInt refusalCondition();
    // Whether the source says its scanner is attached (true when it cannot say).
    bool isOnline();
    // One event of the bridge's enable (LUMO_TWAIN_EVENT_*), on the thread the bridge raises it.
    void handleBridgeEvent(LumoUInt event);

signals:
    void newImage(void* image);
    void scanFinishEvent();
    void scanWorkingEvent();
    void clearRes();

private:
    static void eventCallback(LumoTwainDS* ds, LumoUInt event, void* param);
    static LumoUInt imageCallback(LumoTwainDS* ds, LumoImage image, LumoUInt reserved, void* param);
    QString saveLog(LumoUInt (*write)(LumoTwainDS*, const char*));

    void clearScanReport();

    QWidget* m_parent;
    LumoTwainHwnd m_owner;
    LumoTwainDS* m_ds;
    QString m_password;
    std::atomic<int> m_unreadablePages{0};
    std::atomic<LumoUInt> m_faultCondition{0};
};

class DeviceUserMgr : public QObject {
    Q_OBJECT
public:
    DeviceUserMgr(const QString& password, QWidget* parent, LumoTwainHwnd owner);
    ~DeviceUserMgr() override;

    // The source named in config.ini while its scanner is attached, else the first source whose
    // scanner is attached; the named source (else the brand's first) when the build does not
    // know which scanner a source opens. Null (after telling the user) when there is no source;
    // null with *noScanner set when no scanner of the build's sources is attached.
    DeviceUser* createDefaultDevice(bool* noScanner = nullptr);
    // The source the user picks; null when cancelled (silently) or when there is none.
    DeviceUser* createSelectedDevice();

private:
    QString m_password;
    QWidget* m_parent;
    LumoTwainHwnd m_owner;
    LumoTwainDSM* m_dsm = nullptr;
};

}  // namespace qarn::app

#endif
