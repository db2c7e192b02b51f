// The log files the system's libraries write for the application: open a module's files,
// export one module into a file, delete them all. Every call goes through the log service's
// file-management calls under the application name "TervanaScan".
#ifndef QARN_APP_SHELL_DIALOG_LOG_MANAGER_H
#define QARN_APP_SHELL_DIALOG_LOG_MANAGER_H

#include <QDialog>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace qarn::app {

class Dialog_LogManager : public QDialog {
    Q_OBJECT
public:
    explicit Dialog_LogManager(QWidget* parent = nullptr);

public slots:
    void on_btn_export_clicked();
    void on_btn_cancel_clicked();
    void on_btn_clear_clicked();
    void on_listWidget_itemDoubleClicked(QListWidgetItem* item);

private:
    QListWidget* m_list;
    QPushButton* m_export;
};

}  // namespace qarn::app

#endif
