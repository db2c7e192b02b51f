// Asks for an FTP server, port, directory, user and password, tests the connection and starts
// the upload run of the selected pages. The password is never stored.
#ifndef QARN_PAGES_DIALOG_FTP_UPLOAD_H
#define QARN_PAGES_DIALOG_FTP_UPLOAD_H

#include <QByteArray>
#include <QDialog>
#include <vector>

#include "host/lumo_page_host.h"
#include "pagelist/lumo_thumb_item_info.h"
#include "upload/upload_urls.h"

class QLineEdit;
class QPushButton;

class Dialog_ftpUpload : public QDialog {
    Q_OBJECT
public:
    Dialog_ftpUpload(const std::vector<LumoThumbItemInfo>& records, LumoPageHost* host,
                     QWidget* parent = nullptr);

    // The base URL of the run from the fields as they are now.
    QByteArray getUploadUrl() const;

public slots:
    void on_pushButton_upload_clicked();
    void on_pushButton_cancel_clicked();
    void on_pushButton_test_clicked();

private:
    FtpUploadFields fields() const;

    std::vector<LumoThumbItemInfo> records_;
    LumoPageHost* host_;
    QLineEdit* host_field_;
    QLineEdit* port_;
    QLineEdit* directory_;
    QLineEdit* user_;
    QLineEdit* password_;
    QPushButton* test_;
};

#endif
