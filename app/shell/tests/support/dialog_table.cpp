/*
 * Holds one table that pairs a dialog's class name with a factory for it, so a test can walk the
 * dialogs without knowing their constructors. Nothing is built when the table is made: a dialog
 * comes into being when its factory is called, and the caller owns it through the unique_ptr.
 * Arguments are fixed samples, just enough for the dialog to open on its own. A new dialog joins
 * the walk by getting an entry here.
 */
#include "support/dialog_table.h"

#include "adjust/dialog_imgproc_autocrop.h"
#include "admin_password.h"
#include "aquire_into.h"
#include "dialog_admin.h"
#include "dialog_clr_cache.h"
#include "dialog_feedback.h"
#include "dialog_log_manager.h"
#include "dialog_network_device_type.h"
#include "dialog_password_change.h"
#include "dialogs/dialog_image_info.h"
#include "dialogs/dialog_input.h"
#include "dialogs/dialog_insert_index.h"
#include "dialogs/dialog_move_to.h"
#include "dialogs/dialog_open_image_index.h"
#include "editor/dialog_image_editor.h"
#include "export/dialog_export.h"
#include "fragment/dialog_fragment_layout.h"
#include "ocr/waiting_ocr.h"
#include "rotate/dialog_multi_rotate.h"
#include "saveas/dialog_save_as.h"
#include "saveas/dialog_save_message_box.h"
#include "upload/dialog_ftp_upload.h"
#include "upload/dialog_http_upload.h"
#include "upload/dialog_samba_upload.h"
#include "writesettings/write_settings.h"

namespace qarn::app::test {

const std::vector<Opened>& dialogs() {
    // Built on the first call and kept until the program ends, so the reference handed out stays
    // valid and entries can be kept by pointer. The table itself creates no widget and can be
    // fetched before a QApplication exists; calling a factory needs one.
    static const std::vector<Opened> all = {
        {"Dialog_Admin",
         [] { return std::make_unique<Dialog_Admin>(hashAdminPassword("plovexan", 1000)); }},
        {"Dialog_PasswordChange",
         [] {
             // The hash is computed inside the factory, on each call, so a test that opens other
             // dialogs does not spend time on it.
             return std::make_unique<Dialog_PasswordChange>(hashAdminPassword("plovexan", 1000));
         }},
        {"Dialog_ClrCache", [] { return std::make_unique<Dialog_ClrCache>(); }},
        {"Dialog_AquireInto", [] { return std::make_unique<Dialog_AquireInto>(1); }},
        {"Dialog_LogManager", [] { return std::make_unique<Dialog_LogManager>(); }},
        {"Dialog_Feedback", [] { return std::make_unique<Dialog_Feedback>(); }},
        {"DialogVostrelDeviceType", [] { return std::make_unique<DialogVostrelDeviceType>(); }},
        {"Dialog_Export",
         [] {
             // The vector's type is spelled out because make_unique forwards its arguments and
             // cannot deduce a type from a bare braced list.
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
             // An empty record list and a null pointer: the dialog is opened for its looks, with
             // no page to upload. The same holds for the two uploads below.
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
        {"Dialog_SaveAs", [] { return std::make_unique<Dialog_SaveAs>(true); }},
        {"Dialog_ImgProc_AutoCrop", [] { return std::make_unique<Dialog_ImgProc_AutoCrop>(); }},
        {"Dialog_ImageInfo",
         [] {
             // Captions and values come as parallel lists, two pairs of them, so a list and its
             // partner must have the same length: "Width" goes with "2480", "Height" with "3508".
             return std::make_unique<Dialog_ImageInfo>(
                 QStringList{"Name", "Size"}, QStringList{"QARNScan001.jpg", "1.2 MB"},
                 QStringList{"Width", "Height"}, QStringList{"2480", "3508"});
         }},
        {"Dialog_WriteSettings",
         [] { return std::make_unique<Dialog_WriteSettings>(QStringLiteral("JPG(*.jpg)")); }},
    };
    return all;
}

}  // namespace qarn::app::test
