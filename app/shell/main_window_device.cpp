// The main window's device and user menus: choosing a device, the source's settings dialog,
// the roller counter, the device and driver logs, the administrator's sign-in, sign-out and
// password, the cache and log dialogs, the MQTT report of the open device, the language
// choice, About, Help and the feedback form.
#include <QAction>
#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "admin_password.h"
#include "app_config.h"
#include "app_log.h"
#include "desktop_opener.h"
#include "device_user.h"
#include "dialog_abnormal_image.h"
#include "dialog_admin.h"
#include "dialog_clr_cache.h"
#include "dialog_feedback.h"
#include "dialog_log_manager.h"
#include "dialog_password_change.h"
#include "main_window.h"
#include "mqtt_report.h"
#include "prompts.h"
#include "qarn_twain/twain.h"

namespace qarn::app {

namespace {

constexpr char kSelectDeviceText[] = "Please go to 'Menu Bar ->Scan' to select a device";
constexpr char kFlatbedModel[] = "MORVANE ADF+FLAT";
// setWindowFlags replaces the whole set, so these flags leave a plain dialog with a close button
// and no other title bar hints.
constexpr Qt::WindowFlags kSmallDialogFlags = Qt::Dialog | Qt::WindowCloseButtonHint;

QString trMain(const char* key) { return QCoreApplication::translate("MainWindow", key); }

// Turns a fixed-size character field into text. The length is capped at the array size, so a field
// filled to its last byte without a terminator is still read within bounds: four characters in a
// char[4] give a four-character string.
template <std::size_t N>
QString fieldText(const char (&field)[N]) {
    return QString::fromUtf8(field, int(qstrnlen(field, N)));
}

// The language actions, their values and their handlers.
struct LanguageAction {
    const char* action;
    const char* value;
};
// The first column must match the names the window's action() lookup knows, and the second the
// strings the language handlers pass to switchLanguage, which are also what config.ini stores.
constexpr LanguageAction kLanguageActions[] = {{"act_simpCN", "chinese"},
                                               {"act_traCN", "chinese-trad"},
                                               {"act_English", "english"},
                                               {"act_Vietnam", "vietnam"}};

// Edition data of the About box: the vendor as shown in Simplified Chinese, and in Traditional
// Chinese and English for the other languages.
struct VendorRecord {
    const char* company;
    const char* address;
    const char* telephone;
    const char* website;
    const char* copyright;
    const char* mapLink;
};
constexpr VendorRecord kVendorSimplified = {"Tervana Imaging",
                                            "1 Example Road, Example District",
                                            "+00 000 0000 0000",
                                            "https://www.example.com/",
                                            "Copyright (C) Tervana Imaging",
                                            "https://maps.example.com/tervana"};
// This record and the English one copy the Simplified Chinese record, so a change there reaches
// each language's About box until they get data of their own.
constexpr VendorRecord kVendorTraditional = kVendorSimplified;
constexpr VendorRecord kVendorEnglish = kVendorSimplified;
constexpr char kManualBaseName[] = "TervanaScan_Manual";
constexpr int kDriverVersion[] = {4, 61, 20100, 26140};

}  // namespace

// ---- The open device ------------------------------------------------------------------------

void MainWindow::connectDeviceMenus() {
    // Beyond wiring the language actions, this sets up the MQTT library behind the device reports.
    // The Traditional Chinese action and its slot are spelled differently (traCN, tradCN), so Qt's
    // matching by name would not pair them and the connection is made by hand.
    mqttLibInit();
    connect(action("act_simpCN"), &QAction::triggered, this, &MainWindow::on_act_simpCN_triggered);
    connect(action("act_traCN"), &QAction::triggered, this, &MainWindow::on_act_tradCN_triggered);
    connect(action("act_English"), &QAction::triggered, this,
            &MainWindow::on_act_English_triggered);
    connect(action("act_Vietnam"), &QAction::triggered, this,
            &MainWindow::on_act_Vietnam_triggered);
}

void MainWindow::reportDeviceOpened() {
    // Zeroed first, so a field the device does not fill reads as empty text. m_devUser must be set
    // before this is called.
    LumoTwainDeviceCustomInfo info{};
    m_devUser->getDeviceCustomInfo(&info);
    const QString serial = fieldText(info.serialNumber);
    reportDeviceOnline(serial);
    reportDeviceProperties(serial, fieldText(info.ip), fieldText(info.driverVersion),
                           fieldText(info.model));
}

// Asks the device itself for its serial number, so it has to run while m_devUser still exists,
// before logout and delete.
void MainWindow::reportDeviceClosing() {
    LumoTwainDeviceCustomInfo info{};
    m_devUser->getDeviceCustomInfo(&info);
    reportDeviceOffline(fieldText(info.serialNumber));
}

void MainWindow::on_act_selectDevice_triggered() {
    // The current device is given up before a new one is chosen, so cancelling the choice leaves
    // the window with no device. The order matters: the report needs the live object, and the
    // window is disconnected from it before it is deleted.
    if (m_devUser) {
        reportDeviceClosing();
        disconnectDevice();
        m_devUser->logout();
        delete m_devUser;
        m_devUser = nullptr;
        // The flag belonged to the old device; left set, it would block the settings dialog of the
        // next one.
        m_settingsShown = false;
        showStatus(trMain(kSelectDeviceText), false);
        updateActionStatus();
    }
    // Blocks input and closing while the source is chosen and opened. Nothing below returns early,
    // so both are restored whether the choice is cancelled, refused or successful.
    setEnabled(false);
    m_closeAllowed = false;
    // A null result means nothing was chosen. Otherwise this function owns the object until it is
    // stored in m_devUser or deleted.
    if (DeviceUser* chosen = m_devUserMgr->createSelectedDevice()) {
        if (chosen->open() != 0) {
            // Read before the delete, because the condition is held by the object and decides
            // below whether a box is shown. The status line gets the text in either case.
            const LumoUInt condition = chosen->refusalCondition();
            delete chosen;
            // Opening it did nothing: say so, and the likely reason. A source that found no
            // scanner has told it in a box of its own already: a second one would only repeat it.
            const QString text = trMain(
                "The chosen source could not be opened: its scanner may not be attached or "
                "switched on.");
            if (condition != TWCC_NODS) prompts().warning(this, trMain("tips"), text);
            showStatus(text, true);
        } else {
            m_devUser = chosen;
            LumoTwainDeviceCustomInfo info{};
            m_devUser->getDeviceCustomInfo(&info);
            // The comparison is bounded by the field's size, so a model name without a terminator
            // is not read past its end.
            m_flatbedModel = qstrncmp(info.model, kFlatbedModel, sizeof info.model) == 0;
            reportDeviceOpened();
            // An administrator who signed in before this device was opened is logged in to it now;
            // on_act_signIn_triggered covers the opposite order.
            if (m_signedIn) m_devUser->login();
            showStatus(trMain("Device %1 is open").arg(m_devUser->getDeviceName()), false);
            connectDevice();
            updateActionStatus();
        }
    }
    setEnabled(true);
    m_closeAllowed = true;
}

void MainWindow::on_act_scannerSettings_triggered() {
    if (m_settingsShown || !m_devUser) return;
    // Set before the call, so a second trigger while the dialog is coming up is ignored. A result
    // of 0 leaves it set; a non-zero result clears it so that the action works again.
    m_settingsShown = true;
    DebugLog(g_logHandle, "m_devUser->ShowSettingDlg()");
    const LumoUInt result = m_devUser->showSettingsUI();
    if (result == 0) return;
    m_settingsShown = false;
    // Only these two results are told to the user and close the device. Other non-zero codes just
    // clear the flag.
    if (result == LUMO_TWAIN_OFFLINE || result == LUMO_TWAIN_REQUEST_FAILED) {
        prompts().information(
            this, trMain("Prompt"),
            result == LUMO_TWAIN_OFFLINE ? trMain("Device is offline") : trMain("Open failed"));
        closeDevice();
    }
}

void MainWindow::on_act_clearRoller_triggered() {
    if (!m_signedIn) return;
    if (!prompts().askYesNo(this, PromptKind::Question, trMain("confirm operation"),
                            trMain("are you sure to clear the roller count?"), false))
        return;
    // Checked after the question rather than before it, since the modal box runs its own event
    // loop; the pointer is tested right before use.
    if (!m_devUser) return;
    if (m_devUser->clearRollerCount() != 0)
        prompts().information(this, trMain("tips"), trMain("Roller scanned count reset failed."));
    else
        prompts().information(this, trMain("tips"),
                              trMain("Roller scanned count has been set to 0."));
}

// Reads the string answer of the device's save calls. Empty text or NULL ends quietly, Fail means
// the device cannot do it, and anything else is taken as the path of the saved file and opened.
void MainWindow::openSavedLog(const QString& answer) {
    if (answer.isEmpty() || answer == "NULL") return;
    if (answer == "Fail") {
        prompts().information(this, trMain("tips"),
                              trMain("The device does not support this operation"));
        return;
    }
    openLocalFile(answer);
}

void MainWindow::on_act_device_log_triggered() {
    if (m_devUser) openSavedLog(m_devUser->saveDeviceLog());
}

void MainWindow::on_act_driver_log_triggered() {
    if (m_devUser) openSavedLog(m_devUser->saveDriverLog());
}

// ---- The administrator ----------------------------------------------------------------------

void MainWindow::on_act_signIn_triggered() {
    if (m_signedIn) return;
    Dialog_Admin dialog(m_adminPasswordRecord, this);
    // Any way of leaving the dialog other than accepting it leaves the administrator signed out.
    // The actions are updated in both cases.
    m_signedIn = dialog.exec() == QDialog::Accepted;
    updateActionStatus();
    if (m_signedIn && m_devUser) m_devUser->login();
}

void MainWindow::on_act_signOut_triggered() {
    if (!m_signedIn) return;
    // The device stays logged in unless the administrator really signs out.
    if (!prompts().askYesNo(nullptr, PromptKind::Question, trMain("Question"),
                            trMain("Sure to sign out administrator account?"), false))
        return;
    // Logs out on the open device too, so that its login state follows the window's.
    if (m_devUser) m_devUser->logout();
    m_signedIn = false;
    updateActionStatus();
}

void MainWindow::on_act_passwordChange_triggered() {
    if (!m_signedIn) return;
    Dialog_PasswordChange dialog(m_adminPasswordRecord, this);
    if (dialog.exec() != QDialog::Accepted) return;
    const std::string record = hashAdminPassword(dialog.getNewPassword().toStdString());
    // The empty check comes first, so a failed hash is never written to config.ini in place of the
    // stored record.
    if (record.empty() ||
        !saveCfgValueString("login", "password", QString::fromStdString(record))) {
        WarnLog(g_logHandle, "the new administrator password could not be stored");
        prompts().warning(this, trMain("Warning"),
                          trMain("The new password could not be saved; the old one stays."));
        return;
    }
    // Changed only once the save has succeeded, so the record that sign-in checks against stays
    // the same as the stored one. After a failure the old password still works.
    m_adminPasswordRecord = record;
}

void MainWindow::on_act_clrCache_triggered() {
    if (!m_signedIn) return;
    Dialog_ClrCache dialog(this);
    // Set before the dialog is shown, because changing the flags of a visible window hides it.
    dialog.setWindowFlags(kSmallDialogFlags);
    const auto connection =
        connect(&dialog, &Dialog_ClrCache::clearCache, this, &MainWindow::on_clearCache);
    dialog.exec();
    disconnect(connection);
}

// Runs while the cache dialog is still open, on its signal. It takes out of the list the items the
// thumbnail view counts as cached, and does nothing when there are none.
void MainWindow::on_clearCache() {
    std::vector<int> cached;
    m_thumbnail->getCacheItemIndexs(cached);
    if (!cached.empty()) m_thumbnail->removeItems(cached, false);
}

void MainWindow::on_act_log_triggered() {
    if (!m_signedIn) return;
    Dialog_LogManager dialog(this);
    dialog.setWindowFlags(kSmallDialogFlags);
    dialog.exec();
}

void MainWindow::on_act_feedback_triggered() {
    Dialog_Feedback dialog(this);
    dialog.exec();
}

// The image arrives as an untyped pointer and must really be a LumoImage. The call blocks until
// the user decides, then writes the decision through result, which may be null when the caller
// does not need it.
void MainWindow::on_abnormalImage(void* image, LumoUInt* result) {
    Dialog_AbnormalImage dialog(static_cast<LumoImage>(image), this);
    dialog.exec();
    if (result) *result = dialog.getResult();
}

// ---- Language, About and Help ---------------------------------------------------------------

void MainWindow::switchLanguage(const char* value) {
    // Done before the early return on purpose: clicking a checkable action toggles it, so choosing
    // the current language again would otherwise leave its entry unchecked. Just the entry whose
    // value matches ends up checked.
    for (const LanguageAction& l : kLanguageActions)
        action(l.action)->setChecked(qstrcmp(l.value, value) == 0);
    if (m_language == QLatin1String(value)) return;
    // The interface texts wait for the next start, but m_language changes at once, so Help already
    // looks for the manual of the new language.
    m_language = QString::fromLatin1(value);
    saveCfgValueString("global", "language", m_language);
    prompts().information(this, trMain("tips"),
                          trMain("The language switch is successful and takes effect the next "
                                 "time the software is started!"));
}

void MainWindow::on_act_simpCN_triggered() { switchLanguage("chinese"); }
void MainWindow::on_act_tradCN_triggered() { switchLanguage("chinese-trad"); }
void MainWindow::on_act_English_triggered() { switchLanguage("english"); }
void MainWindow::on_act_Vietnam_triggered() { switchLanguage("vietnam"); }

void MainWindow::on_act_about_triggered() {
    // The four parts are joined with dots, giving 4.61.20100.26140.
    const QString version = QString::asprintf("%d.%d.%d.%d", kDriverVersion[0], kDriverVersion[1],
                                              kDriverVersion[2], kDriverVersion[3]);
    const QString title = trMain("about %1").arg(windowTitle());
    QString body = trMain("<p>DriverVer: %1</p>").arg(version);
    // Appends one translated line to the body. The key is a variable here, so the callers wrap
    // their literals in QT_TRANSLATE_NOOP to let the translation tools find them. In the website
    // line %1 stands twice, and a single arg call fills both places.
    const auto row = [&](const char* key, const char* value) {
        body += trMain(key).arg(QString::fromUtf8(value));
    };
    const auto location = [&](const VendorRecord& v) {
        // The two-argument form fills both places in one pass, so a percent sequence inside the
        // link is not mistaken for a place marker, as it could be with chained calls.
        body += trMain("<p>Company GPS: <a href=\"%1\">%2</a></p>")
                    .arg(QString::fromUtf8(v.mapLink), trMain("Baidu map access"));
    };
    const auto firstRows = [&](const VendorRecord& v) {
        row(QT_TRANSLATE_NOOP("MainWindow", "<p>Vendor: %1</p>"), v.company);
        row(QT_TRANSLATE_NOOP("MainWindow", "<p>Company address: %1</p>"), v.address);
        row(QT_TRANSLATE_NOOP("MainWindow", "<p>Company telephone: %1</p>"), v.telephone);
        row(QT_TRANSLATE_NOOP("MainWindow", "<p>Company website: <a href=\"%1\">%1</a></p>"),
            v.website);
    };
    const QString stored = getCfgValueString("global", "language", "chinese");
    if (stored == "chinese" || stored == "english" || stored == "vietnam") {
        const VendorRecord& v = stored == "chinese" ? kVendorSimplified : kVendorEnglish;
        firstRows(v);
        row(QT_TRANSLATE_NOOP("MainWindow", "<p>Copyright: %1</p>"), v.copyright);
        location(v);
    } else if (stored == "chinese-trad") {
        firstRows(kVendorTraditional);
        location(kVendorTraditional);
        row(QT_TRANSLATE_NOOP("MainWindow", "<p>Copyright: %1</p>"), kVendorTraditional.copyright);
    } else {
        // A stored value outside the four known languages gets the version line and the map link
        // only.
        location(kVendorSimplified);
    }
    prompts().show(this, PromptKind::Information, title, body, {kButtonOk}, 0, QString());
}

void MainWindow::on_act_help_triggered() {
    QString name = kManualBaseName;
    // Simplified Chinese and any unknown value keep the bare base name; english, for example,
    // gives the base name followed by _EN.pdf.
    if (m_language == "english")
        name += "_EN";
    else if (m_language == "chinese-trad")
        name += "_TRADCN";
    else if (m_language == "vietnam")
        name += "_VN";
    const QString folder = QCoreApplication::applicationDirPath();
    const QString path = folder + "/" + name + ".pdf";
    // Installed, the manuals are in the data folder, named from the program's folder.
    const QString installed =
        QDir::cleanPath(folder + "/" QARN_MANUAL_FROM_PROGRAM "/" + name + ".pdf");
    // The copy beside the program wins over the installed one. isFile also turns down a folder of
    // that name, and the first match ends the search.
    for (const QString& manual : {path, installed}) {
        if (QFileInfo(manual).isFile()) {
            openLocalFile(manual);
            return;
        }
    }
    // The file it looked for, so that the user knows what to put back.
    prompts().warning(this, trMain("Error"),
                      trMain("Document missing! It would be deleted or renamed.") + "\n" +
                          QDir::toNativeSeparators(path));
}

}  // namespace qarn::app
