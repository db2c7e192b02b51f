/*
 * Builds the SMB form, fills it from the sambaupload settings and starts an upload run; it offers
 * no connection test. The upload slot refuses an empty host and then a directory without a share
 * name, each time leaving the form open. Only after both checks does it close the form, save the
 * settings and run the modal progress dialog on its own copy of the records.
 */
#include "upload/dialog_samba_upload.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

#include "prompt/page_prompts.h"
#include "upload/upload_dialog_form.h"
#include "upload/upload_progress_dialog.h"
#include "upload/upload_urls.h"

using namespace upload_form;

// Works without a host too: the fields then start empty. The password field starts empty in either
// case, as no setting is read for it.
Dialog_sambaUpload::Dialog_sambaUpload(const std::vector<LumoThumbItemInfo>& records,
                                       LumoPageHost* host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), records_(records), host_(host) {
    setObjectName("Dialog_sambaUpload");
    setWindowTitle(tr("Samba upload"));
    resize(543, 194);
    auto* layout = new QVBoxLayout(this);
    host_field_ = addFieldRow(this, layout, "label", tr("Host:"), "lineEdit_ip", 250);
    directory_ = addFieldRow(this, layout, "label_4", tr("Directory:"), "lineEdit_directory", 250);
    user_ = addFieldRow(this, layout, "label_2", tr("User:"), "lineEdit_user", 250);
    password_ = addFieldRow(this, layout, "label_3", tr("Password:"), "lineEdit_password", 250);
    auto* buttons = new QHBoxLayout;
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    addButton(this, buttons, "pushButton_upload", tr("Upload"));
    addButton(this, buttons, "pushButton_cancel", tr("Cancel"));
    layout->addLayout(buttons);

    if (host_) {
        host_field_->setText(host_->getCfgValueString("sambaupload", "host", ""));
        directory_->setText(host_->getCfgValueString("sambaupload", "directory", ""));
        user_->setText(host_->getCfgValueString("sambaupload", "user", ""));
    }
    host_field_->setPlaceholderText(tr("For example: 1.1.1.1"));
    directory_->setPlaceholderText(tr("For example: samba or share/images"));
    password_->setEchoMode(QLineEdit::Password);
    // Relies on the object names set above; a button added after this call would not be connected.
    QMetaObject::connectSlotsByName(this);
}

QByteArray Dialog_sambaUpload::getUploadUrl() const {
    return sambaUploadUrl(
        {host_field_->text(), directory_->text(), user_->text(), password_->text()});
}

void Dialog_sambaUpload::on_pushButton_cancel_clicked() { reject(); }

void Dialog_sambaUpload::on_pushButton_upload_clicked() {
    if (host_field_->text().isEmpty()) {
        qarn::pages::pagePrompts().warning(this, tr("Prompt"),
                                           tr("The target upload address cannot be empty."));
        return;
    }
    // Without a share the file name would take the share's place: refused before any transfer.
    if (sambaShareName(directory_->text()).isEmpty()) {
        // A directory of slashes only, such as "//", holds no names and ends up here as well.
        qarn::pages::pagePrompts().warning(this, tr("Prompt"),
                                           tr("The shared directory cannot be empty."));
        return;
    }
    accept();
    if (host_) {
        // The directory is saved as typed, not in the split form used for the URL, so the user
        // sees the same text next time.
        host_->saveCfgValueString("sambaupload", "host", host_field_->text());
        host_->saveCfgValueString("sambaupload", "directory", directory_->text());
        host_->saveCfgValueString("sambaupload", "user", user_->text());
    }
    Dialog_sambaUploadProgress progress(records_, getUploadUrl(), host_);
    progress.exec();
}
