/*
 * Builds the FTP form, fills it from the ftpupload settings and turns its fields into a test URL
 * or the base URL of an upload run. Both URLs are made from the fields at the moment of the click,
 * through fields(). The test slot waits in runConnectionTest and reports the code; the upload slot
 * closes this dialog first and then runs a modal progress dialog over the records copied at
 * construction.
 */
#include "upload/dialog_ftp_upload.h"

#include <QBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

#include "QarnVersion.h"
#include "prompt/page_prompts.h"
#include "upload/connection_test.h"
#include "upload/upload_dialog_form.h"
#include "upload/upload_progress_dialog.h"
#include "upload/upload_urls.h"

using namespace upload_form;

// The host may be null: the fields then start empty and nothing is saved on upload.
Dialog_ftpUpload::Dialog_ftpUpload(const std::vector<LumoThumbItemInfo>& records,
                                   LumoPageHost* host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), records_(records), host_(host) {
    setObjectName("Dialog_ftpUpload");
    setWindowTitle(tr("Ftp upload"));
    resize(447, 229);
    auto* layout = new QVBoxLayout(this);
    auto* first = new QHBoxLayout;
    first->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    host_field_ = addFixedField(this, first, "label", tr("Host:"), "lineEdit_ip", 0);
    host_field_->setMinimumWidth(191);
    port_ = addFixedField(this, first, "label_2", tr("Port:"), "lineEdit_port", 71);
    first->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(first);
    directory_ = addFieldRow(this, layout, "label_4", tr("Directory:"), "lineEdit_directory", 250);
    user_ = addFieldRow(this, layout, "label_5", tr("User:"), "lineEdit_user", 250);
    password_ = addFieldRow(this, layout, "label_3", tr("Password:"), "lineEdit_password", 250);
    auto* buttons = new QHBoxLayout;
    test_ = addButton(this, buttons, "pushButton_test", tr("Network testing"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    addButton(this, buttons, "pushButton_upload", tr("Upload"));
    addButton(this, buttons, "pushButton_cancel", tr("Cancel"));
    layout->addLayout(buttons);

    if (host_) {
        host_field_->setText(host_->getCfgValueString("ftpupload", "host", ""));
        port_->setText(host_->getCfgValueString("ftpupload", "port", ""));
        directory_->setText(host_->getCfgValueString("ftpupload", "directory", ""));
        user_->setText(host_->getCfgValueString("ftpupload", "user", ""));
    }
    host_field_->setPlaceholderText(tr("For example: 1.1.1.1"));
    directory_->setPlaceholderText(tr("(optional)For example: share"));
    password_->setEchoMode(QLineEdit::Password);
    // Connects the on_<object name>_clicked slots by matching child names, so it must come after
    // the buttons exist. Renaming pushButton_test without its slot would leave that button without
    // effect.
    QMetaObject::connectSlotsByName(this);
}

// Filled by position, and the values are all strings, so a swapped pair would still compile.
FtpUploadFields Dialog_ftpUpload::fields() const {
    return {host_field_->text(), port_->text(), directory_->text(), user_->text(),
            password_->text()};
}

QByteArray Dialog_ftpUpload::getUploadUrl() const { return ftpUploadUrl(fields()); }

void Dialog_ftpUpload::on_pushButton_cancel_clicked() { reject(); }

void Dialog_ftpUpload::on_pushButton_test_clicked() {
    // Captured by value below, since the worker may still read the URL after the time limit has
    // passed and this slot has returned.
    const std::string url = ftpTestUrl(fields()).toStdString();
    test_->setEnabled(false);
    const unsigned code =
        runConnectionTest([url] { return unsigned(LumoVersion_FtpTest(url.c_str())); },
                          connectionTestLimitMs(host_, "ftpupload"));
    test_->setEnabled(true);
    // A passed time limit also comes back as non-zero (1), so a silent server gets the same
    // message as a failed test.
    if (code != 0)
        qarn::pages::pagePrompts().warning(this, tr("Prompt"), tr("Host inaccessible!"));
    else
        qarn::pages::pagePrompts().information(this, tr("Prompt"), tr("Host access successful!"));
}

void Dialog_ftpUpload::on_pushButton_upload_clicked() {
    if (host_field_->text().isEmpty()) {
        qarn::pages::pagePrompts().warning(this, tr("Prompt"),
                                           tr("The target upload address cannot be empty."));
        return;
    }
    // accept() hides the dialog and returns, so the fields can still be read below for saving and
    // for the URL.
    accept();
    if (host_) {
        host_->saveCfgValueString("ftpupload", "host", host_field_->text());
        host_->saveCfgValueString("ftpupload", "port", port_->text());
    }
    // Lives on the stack: exec() returns once the progress dialog has closed, and its destructor
    // then ends the worker.
    Dialog_ftpUploadProgress progress(records_, getUploadUrl(), host_);
    progress.exec();
}
