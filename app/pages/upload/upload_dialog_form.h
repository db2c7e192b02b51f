// The shared pieces of the three upload dialogs' forms: field rows centred between spacers and
// the button row.
#ifndef QARN_PAGES_UPLOAD_DIALOG_FORM_H
#define QARN_PAGES_UPLOAD_DIALOG_FORM_H

#include <QString>

class QBoxLayout;
class QLineEdit;
class QPushButton;
class QWidget;

namespace upload_form {

// A row "label field" centred between two expanding spacers; the field at least minWidth wide.
QLineEdit* addFieldRow(QWidget* dialog, QBoxLayout* layout, const char* labelName,
                       const QString& label, const char* fieldName, int minWidth);
// A field added to an existing row: its label and the field of a fixed width.
QLineEdit* addFixedField(QWidget* dialog, QBoxLayout* row, const char* labelName,
                         const QString& label, const char* fieldName, int width);
QPushButton* addButton(QWidget* dialog, QBoxLayout* row, const char* name, const QString& text);

}  // namespace upload_form

// The overall limit of a dialog's connection test in milliseconds: the section's testSeconds,
// 10 s when missing or not positive.
class LumoPageHost;
int connectionTestLimitMs(LumoPageHost* host, const char* section);

#endif
