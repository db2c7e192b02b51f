// The application's dialogs in every language it ships, on Qt's offscreen platform: every
// label, button, list item, tab and group title has the room its text needs and no widget lies
// outside its window.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTranslator>
#include <functional>
#include <memory>
#include <vector>

#include "admin_password.h"
#include "aquire_into.h"
#include "dialog_admin.h"
#include "dialog_clr_cache.h"
#include "dialog_feedback.h"
#include "dialog_log_manager.h"
#include "dialog_network_device_type.h"
#include "dialog_password_change.h"
#include "dialogs/dialog_input.h"
#include "dialogs/dialog_insert_index.h"
#include "dialogs/dialog_move_to.h"
#include "dialogs/dialog_open_image_index.h"
#include "editor/dialog_image_editor.h"
#include "export/dialog_export.h"
#include "fragment/dialog_fragment_layout.h"
#include "layout_check.h"
#include "ocr/waiting_ocr.h"
#include "rotate/dialog_multi_rotate.h"
#include "saveas/dialog_save_message_box.h"
#include "support/shell_session.h"
#include "upload/dialog_ftp_upload.h"
#include "upload/dialog_http_upload.h"
#include "upload/dialog_samba_upload.h"
#include "writesettings/write_settings.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

struct Opened {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
};

const std::vector<Opened>& dialogs() {
    static const std::vector<Opened> all = {
        {"Dialog_Admin",
         [] { return std::make_unique<Dialog_Admin>(hashAdminPassword("plovexan", 1000)); }},
        {"Dialog_PasswordChange",
         [] {
             return std::make_unique<Dialog_PasswordChange>(hashAdminPassword("plovexan", 1000));
         }},
        {"Dialog_ClrCache", [] { return std::make_unique<Dialog_ClrCache>(); }},
        {"Dialog_AquireInto", [] { return std::make_unique<Dialog_AquireInto>(1); }},
        {"Dialog_LogManager", [] { return std::make_unique<Dialog_LogManager>(); }},
        {"Dialog_Feedback", [] { return std::make_unique<Dialog_Feedback>(); }},
        {"DialogVostrelDeviceType", [] { return std::make_unique<DialogVostrelDeviceType>(); }},
        {"Dialog_Export",
         [] {
             return std::make_unique<Dialog_Export>(5, std::vector<int>{0, 2});
         }},
        {"Dialog_SaveMessageBox", [] { return std::make_unique<Dialog_SaveMessageBox>(); }},
        {"Dialog_FragmentLayout", [] { return std::make_unique<Dialog_FragmentLayout>(2, 3); }},
        {"Dialog_MoveTo", [] { return std::make_unique<Dialog_MoveTo>(5, 1); }},
        {"Dialog_OpenImageIndex", [] { return std::make_unique<Dialog_OpenImageIndex>(5, 1); }},
        {"Dialog_InsertIndex", [] { return std::make_unique<Dialog_InsertIndex>(); }},
        {"Dialog_MultiRotate", [] { return std::make_unique<Dialog_MultiRotate>(); }},
        {"Dialog_Input", [] { return std::make_unique<Dialog_Input>(); }},
        {"Dialog_ImageEditor", [] { return std::make_unique<Dialog_ImageEditor>(); }},
        {"Dialog_WaitingOcr", [] { return std::make_unique<Dialog_WaitingOcr>(); }},
        {"Dialog_ftpUpload",
         [] {
             return std::make_unique<Dialog_ftpUpload>(std::vector<LumoThumbItemInfo>{}, nullptr);
         }},
        {"Dialog_httpUpload",
         [] {
             return std::make_unique<Dialog_httpUpload>(std::vector<LumoThumbItemInfo>{}, nullptr);
         }},
        {"Dialog_sambaUpload",
         [] {
             return std::make_unique<Dialog_sambaUpload>(std::vector<LumoThumbItemInfo>{}, nullptr);
         }},
        {"Dialog_WriteSettings",
         [] { return std::make_unique<Dialog_WriteSettings>(QStringLiteral("JPG(*.jpg)")); }},
    };
    return all;
}

// Chinese and English pictures under $QARN_ARTIFACTS/dialogs when it is set.
void savePicture(QWidget* w, const QString& name) {
    const QByteArray folder = qgetenv("QARN_ARTIFACTS");
    if (folder.isEmpty() || !(name.endsWith("zh_CN") || name.endsWith("zh_EN"))) return;
    const QString dir = QString::fromLocal8Bit(folder) + "/dialogs";
    QDir().mkpath(dir);
    w->grab().save(dir + "/" + name + ".png");
}

}  // namespace

TEST(DialogLayouts, EveryTextHasItsRoomInEveryLanguage) {
    useFreshFolders();
    qarn::testing::useDesktopFont();
    for (const char* language : {"zh_CN", "zh_TW", "zh_VN", "zh_EN"}) {
        QTranslator table;
        ASSERT_TRUE(table.load(QString(":translation/Scanner_%1.qm").arg(language))) << language;
        QCoreApplication::installTranslator(&table);
        for (const Opened& d : dialogs()) {
            std::unique_ptr<QWidget> dialog = d.make();
            dialog->show();
            for (const std::string& fault : qarn::testing::layoutFaults(dialog.get()))
                ADD_FAILURE() << d.name << " (" << language << "): " << fault;
            savePicture(dialog.get(), QString("%1_%2").arg(d.name, language));
            dialog->hide();
        }
        QCoreApplication::removeTranslator(&table);
    }
}
