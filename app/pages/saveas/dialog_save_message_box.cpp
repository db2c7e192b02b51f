/*
 * Builds the question box in code and turns the pressed button into a stored choice plus a dialog
 * result. The constructor pairs each button with a slot in a small table; the slot sets choice_
 * first and then ends the dialog. A caller gets the QDialog result from exec() and the finer
 * answer from getChoice().
 */
#include "saveas/dialog_save_message_box.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The context must equal the one in the QT_TRANSLATE_NOOP marks below, or the translated button
// texts are not found.
QString trBox(const char* key) { return QCoreApplication::translate("Dialog_SaveMessageBox", key); }

}  // namespace

Dialog_SaveMessageBox::Dialog_SaveMessageBox(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint) {
    setObjectName("Dialog_SaveMessageBox");
    resize(387, 104);
    setWindowTitle(trBox("Dialog"));
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    auto* textRow = new QHBoxLayout;
    textRow->setObjectName("horizontalLayout_2");
    auto* label = new QLabel(trBox("modified, save it?"), this);
    label->setObjectName("label");
    textRow->addStretch(1);
    textRow->addWidget(label);
    textRow->addStretch(1);
    layout->addLayout(textRow);
    auto* buttons = new QHBoxLayout;
    buttons->setObjectName("horizontalLayout");
    const struct {
        const char* name;
        const char* text;
        void (Dialog_SaveMessageBox::*slot)();
    } rows[] = {
        {"pbtn_yes", QT_TRANSLATE_NOOP("Dialog_SaveMessageBox", "Yes"),
         &Dialog_SaveMessageBox::on_pbtn_yes_clicked},
        {"pbtn_yesToAll", QT_TRANSLATE_NOOP("Dialog_SaveMessageBox", "save, do not remind again"),
         &Dialog_SaveMessageBox::on_pbtn_yesToAll_clicked},
        {"pbtn_No", QT_TRANSLATE_NOOP("Dialog_SaveMessageBox", "No"),
         &Dialog_SaveMessageBox::on_pbtn_No_clicked},
    };
    buttons->addStretch(1);
    // The slots are connected by hand although their names fit Qt's auto-connect pattern; a
    // connectSlotsByName() call on top would run them twice per click.
    for (const auto& r : rows) {
        auto* button = new QPushButton(trBox(r.text), this);
        button->setObjectName(r.name);
        connect(button, &QPushButton::clicked, this, r.slot);
        buttons->addWidget(button);
    }
    buttons->addStretch(1);
    layout->addLayout(buttons);
}

void Dialog_SaveMessageBox::on_pbtn_yes_clicked() {
    choice_ = Yes;
    accept();
}

void Dialog_SaveMessageBox::on_pbtn_yesToAll_clicked() {
    choice_ = YesToAll;
    accept();
}

// Ends in reject(), so exec() returns the same Rejected as when the window is closed.
void Dialog_SaveMessageBox::on_pbtn_No_clicked() {
    choice_ = No;
    reject();
}
