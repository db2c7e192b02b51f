/*
 * Lists the given records by name and turns the chosen row back into a record id. The rows are
 * added in record order, and setApartSameNames() relies on that to pair row i with record i. The
 * OK slot works from the row's text instead and undoes the serial suffix to find the name again.
 */
#include "dialogs/device_select_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QListWidget>
#include <QPushButton>
#include <QSpacerItem>
#include <QVBoxLayout>
#include <cstring>

namespace qarn::twainui {

namespace {

QString tr_(const char* text) { return QCoreApplication::translate("Dialog_device_select", text); }

// The name may fill its whole array without a terminating zero, so the length is bounded by the
// array's size.
QString name_of(const sane::device_choice_record& r) {
    return QString::fromUtf8(r.name, int(strnlen(r.name, sizeof(r.name))));
}
QString serial_of(const sane::device_choice_record& r) {
    return QString::fromUtf8(r.serial, int(strnlen(r.serial, sizeof(r.serial))));
}

}  // namespace

// For example "A - B - C" becomes "A - B" and then "A"; "A - B" becomes "A" in the first round,
// and "A" stays as it is.
QString device_entry_key(const QString& text) {
    QString key = text;
    for (int round = 0; round < 2; ++round) {
        const int at = key.lastIndexOf(QStringLiteral(" - "));
        if (at < 0) break;
        key = key.left(at);
    }
    return key;
}

Dialog_device_select::Dialog_device_select(const std::vector<sane::device_choice_record>& records,
                                           QWidget* parent)
    : QDialog(parent), records_(records) {
    setObjectName("Dialog_device_select");
    resize(342, 216);
    setWindowTitle(tr_("Dialog"));
    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName("verticalLayout");
    list_ = new QListWidget(this);
    list_->setObjectName("listWidget");
    vertical->addWidget(list_);
    auto* buttons = new QHBoxLayout();
    buttons->setObjectName("horizontalLayout");
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* ok = new QPushButton(tr_("Ok"), this);
    ok->setObjectName("pbtn_ok");
    auto* cancel = new QPushButton(tr_("Cancel"), this);
    cancel->setObjectName("pbtn_cancel");
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    vertical->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &Dialog_device_select::on_pbtn_ok_clicked);
    connect(cancel, &QPushButton::clicked, this, &Dialog_device_select::on_pbtn_cancel_clicked);
    connect(list_, &QListWidget::itemDoubleClicked, this,
            &Dialog_device_select::on_listWidget_itemDoubleClicked);

    setWindowFlags(Qt::WindowFlags(0x4001B));
    for (const sane::device_choice_record& r : records_) list_->addItem(name_of(r));
    if (list_->count() > 0) {
        list_->item(0)->setSelected(true);
        list_->setCurrentRow(0);
    }
    if (list_->count() >= 2) setApartSameNames();
}

// The keys are taken before any text changes, so an added serial number can't affect later
// comparisons. Two rows "X" with serials 12 and 34 become "X(12)" and "X(34)". With a third equal
// row the inner loop meets another match, but the contains() test stops a second suffix.
void Dialog_device_select::setApartSameNames() {
    const int n = list_->count();
    std::vector<QString> keys;
    for (int i = 0; i < n; ++i) keys.push_back(device_entry_key(list_->item(i)->text()));
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            if (i == j || keys[std::size_t(i)] != keys[std::size_t(j)]) continue;
            QListWidgetItem* item = list_->item(i);
            const QString serial = serial_of(records_[std::size_t(i)]);
            // An empty serial number counts as contained: that entry stays as it is.
            if (!item->text().contains(serial)) item->setText(item->text() + '(' + serial + ')');
        }
    }
}

void Dialog_device_select::on_pbtn_ok_clicked() {
    result_ = -1;
    if (QListWidgetItem* current = list_->currentItem()) {
        QString text = current->text();
        // With records "X" of serials 12 and 34 and the row "X(34)", the first record's serial
        // isn't in the text and "X(34)" differs from "X". The second one's is, so the text is cut
        // to "X", matches, and gives that record's id.
        for (const sane::device_choice_record& r : records_) {
            const QString serial = serial_of(r);
            if (!serial.isEmpty() && text.contains(serial)) {
                const int at = text.lastIndexOf('(');
                text = at < 0 ? QString() : text.left(at);
            }
            if (text.toUtf8() == QByteArray(r.name, int(strnlen(r.name, sizeof(r.name))))) {
                result_ = r.id;
                break;
            }
        }
    }
    // Also reached with no current row or no matching name; result_ is then still -1.
    accept();
}

void Dialog_device_select::on_pbtn_cancel_clicked() {
    result_ = -1;
    reject();
}

void Dialog_device_select::on_listWidget_itemDoubleClicked(QListWidgetItem*) {
    on_pbtn_ok_clicked();
}

}  // namespace qarn::twainui
