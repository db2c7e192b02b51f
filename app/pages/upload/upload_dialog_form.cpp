/*
 * Creates the labelled fields and buttons of the upload dialogs and works out the time limit of
 * their connection test. The widgets are children of the dialog, which owns them, and their object
 * names let the dialogs connect slots by name.
 */
#include "upload/upload_dialog_form.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>

#include "host/lumo_page_host.h"
#include "upload/connection_test.h"

namespace upload_form {

// A width of 0 leaves the field free to stretch; callers then set a minimum width on the returned
// field.
QLineEdit* addFixedField(QWidget* dialog, QBoxLayout* row, const char* labelName,
                         const QString& label, const char* fieldName, int width) {
    auto* l = new QLabel(label, dialog);
    l->setObjectName(labelName);
    auto* field = new QLineEdit(dialog);
    field->setObjectName(fieldName);
    field->setMinimumHeight(20);
    if (width > 0) field->setFixedWidth(width);
    row->addWidget(l);
    row->addWidget(field);
    return field;
}

QLineEdit* addFieldRow(QWidget* dialog, QBoxLayout* layout, const char* labelName,
                       const QString& label, const char* fieldName, int minWidth) {
    auto* row = new QHBoxLayout;
    // This spacer and the one after the field expand alike, which keeps the pair in the middle.
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    QLineEdit* field = addFixedField(dialog, row, labelName, label, fieldName, 0);
    field->setMinimumWidth(minWidth);
    row->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    layout->addLayout(row);
    return field;
}

QPushButton* addButton(QWidget* dialog, QBoxLayout* row, const char* name, const QString& text) {
    auto* b = new QPushButton(text, dialog);
    b->setObjectName(name);
    // Buttons in a QDialog are auto-default otherwise, and Enter in a field could then press one.
    b->setAutoDefault(false);
    row->addWidget(b);
    return b;
}

}  // namespace upload_form

int connectionTestLimitMs(LumoPageHost* host, const char* section) {
    int seconds = host ? host->getCfgValueInt(section, "testSeconds", kDefaultConnectionTestSeconds)
                       : kDefaultConnectionTestSeconds;
    // A testSeconds of 0 or -5 thus gives 10 * 1000 = 10000 ms rather than a limit that has
    // already passed.
    if (seconds <= 0) seconds = kDefaultConnectionTestSeconds;
    return seconds * 1000;
}
