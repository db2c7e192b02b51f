// Dialog_device_select: the choice among several connected scanners. Entries of the same name
// are set apart by their serial numbers; the answer is the chosen record's id, -1 for none.
#pragma once

#include <QDialog>
#include <QString>
#include <vector>

#include "QarnSaneInvoker.h"

class QListWidget;
class QListWidgetItem;

namespace qarn::twainui {

class Dialog_device_select : public QDialog {
    Q_OBJECT
public:
    Dialog_device_select(const std::vector<sane::device_choice_record>& records, QWidget* parent);
    int result_value() const { return result_; }
    QListWidget* list() const { return list_; }

private slots:
    void on_pbtn_ok_clicked();
    void on_pbtn_cancel_clicked();
    void on_listWidget_itemDoubleClicked(QListWidgetItem* item);

private:
    void setApartSameNames();
    std::vector<sane::device_choice_record> records_;
    int result_ = -1;
    QListWidget* list_ = nullptr;
};

// The key by which entries are compared: the text cut at its last " - ", twice at most.
QString device_entry_key(const QString& text);

}  // namespace qarn::twainui
