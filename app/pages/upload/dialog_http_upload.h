// Asks for an HTTP server, port and path, tests the server and starts the upload run of the
// selected pages, every file posted to the same URL.
#ifndef QARN_PAGES_DIALOG_HTTP_UPLOAD_H
#define QARN_PAGES_DIALOG_HTTP_UPLOAD_H

#include <QByteArray>
#include <QDialog>
#include <vector>

#include "host/lumo_page_host.h"
#include "pagelist/lumo_thumb_item_info.h"

class QLineEdit;
class QPushButton;

class Dialog_httpUpload : public QDialog {
    Q_OBJECT
public:
    Dialog_httpUpload(const std::vector<LumoThumbItemInfo>& records, LumoPageHost* host,
                      QWidget* parent = nullptr);

    QByteArray getUploadUrl() const;

public slots:
    void on_pushButton_upload_clicked();
    void on_pushButton_cancel_clicked();
    void on_pushButton_test_clicked();

private:
    std::vector<LumoThumbItemInfo> records_;
    LumoPageHost* host_;
    QLineEdit* host_field_;
    QLineEdit* port_;
    QLineEdit* path_;
    QPushButton* test_;
};

#endif
