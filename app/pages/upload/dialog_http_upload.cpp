/*
 * Builds the HTTP form, fills it from the httpupload settings and starts either a server test or
 * an upload run. The test uses host and port only, while the run gets the URL built from host,
 * port and path. As the slots are found by object name, the names given to the buttons are part of
 * the wiring. Upload closes the form before the modal progress dialog opens.
 */
#include "upload/dialog_http_upload.h"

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

// Copies the records, so the run does not depend on the caller's list. A null host is allowed and
// skips both loading and saving of settings.
Dialog_httpUpload::Dialog_httpUpload(const std::vector<LumoThumbItemInfo>& records,
                                     LumoPageHost* host, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint), records_(records), host_(host) {
    setObjectName("Dialog_httpUpload");
    setWindowTitle(tr("Http upload"));
    resize(493, 196);
    auto* layout = new QVBoxLayout(this);
    auto* first = new QHBoxLayout;
    host_field_ = addFixedField(this, first, "label", tr("Host:"), "lineEdit_ip", 0);
    host_field_->setMinimumWidth(300);
    port_ = addFixedField(this, first, "label_2", tr("Port:"), "lineEdit_port", 71);
    first->addItem(new QSpacerItem(13, 61, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(first);
    auto* second = new QHBoxLayout;
    path_ = addFixedField(this, second, "label_3", tr("Path:"), "lineEdit_path", 0);
    path_->setMinimumWidth(300);
    second->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(second);
    auto* buttons = new QHBoxLayout;
    test_ = addButton(this, buttons, "pushButton_test", tr("Network testing"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    addButton(this, buttons, "pushButton_upload", tr("Upload"));
    addButton(this, buttons, "pushButton_cancel", tr("Cancel"));
    layout->addLayout(buttons);

    if (host_) {
        host_field_->setText(host_->getCfgValueString("httpupload", "host", ""));
        port_->setText(host_->getCfgValueString("httpupload", "port", ""));
        // The same default path stands in both branches, for a missing setting and for a missing
        // host; change the two together.
        path_->setText(host_->getCfgValueString("httpupload", "path", "/upload.php"));
    } else {
        path_->setText("/upload.php");
    }
    // Must stay after the addButton calls: it looks for existing children whose names match the
    // on_..._clicked slots.
    QMetaObject::connectSlotsByName(this);
}

QByteArray Dialog_httpUpload::getUploadUrl() const {
    return httpUploadUrl(host_field_->text(), port_->text(), path_->text());
}

void Dialog_httpUpload::on_pushButton_cancel_clicked() { reject(); }

void Dialog_httpUpload::on_pushButton_test_clicked() {
    // The path is left out, so a successful test says nothing about the upload path itself.
    const std::string url = httpTestUrl(host_field_->text(), port_->text()).toStdString();
    test_->setEnabled(false);
    // The lambda owns its copy of the URL because the worker can outlast this call when the limit
    // passes first.
    const unsigned code =
        runConnectionTest([url] { return unsigned(LumoVersion_HttpTest(url.c_str())); },
                          connectionTestLimitMs(host_, "httpupload"));
    test_->setEnabled(true);
    if (code != 0)
        qarn::pages::pagePrompts().warning(this, tr("Prompt"), tr("Host inaccessible!"));
    else
        qarn::pages::pagePrompts().information(this, tr("Prompt"), tr("Host access successful!"));
}

void Dialog_httpUpload::on_pushButton_upload_clicked() {
    // Checked before accept(), so the form stays open and the address can be corrected.
    if (host_field_->text().isEmpty()) {
        qarn::pages::pagePrompts().warning(this, tr("Prompt"),
                                           tr("The target upload address cannot be empty."));
        return;
    }
    accept();
    if (host_) {
        host_->saveCfgValueString("httpupload", "host", host_field_->text());
        host_->saveCfgValueString("httpupload", "port", port_->text());
    }
    // The URL is fixed here, before the run starts; exec() then blocks this slot until the
    // progress dialog is closed.
    Dialog_httpUploadProgress progress(records_, getUploadUrl(), host_);
    progress.exec();
}
