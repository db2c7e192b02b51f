// Asks for an SMB server, a share with an optional folder path, a user and a password, and
// starts the upload run of the selected pages. The password is never stored.
#ifndef QARN_PAGES_DIALOG_SAMBA_UPLOAD_H
#define QARN_PAGES_DIALOG_SAMBA_UPLOAD_H

#include <QByteArray>
#include <QDialog>
#include <vector>

#include "host/lumo_page_host.h"
#include "pagelist/lumo_thumb_item_info.h"

class QLineEdit;

class Dialog_sambaUpload : public QDialog {
    Q_OBJECT
public:
    Dialog_sambaUpload(const std::vector<LumoThumbItemInfo>& records, LumoPageHost* host,
                       QWidget* parent = nullptr);

    QByteArray getUploadUrl() const;

public slots:
    void on_pushButton_upload_clicked();
    void on_pushButton_cancel_clicked();

private:
    std::vector<LumoThumbItemInfo> records_;
    LumoPageHost* host_;
    QLineEdit* host_field_;
    QLineEdit* directory_;
    QLineEdit* user_;
    QLineEdit* password_;
};

#endif
