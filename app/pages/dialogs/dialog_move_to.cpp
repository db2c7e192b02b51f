/*
 * Shows positions as page numbers from 1 and converts the choice back to a position from 0.
 */
#include "dialogs/dialog_move_to.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

Dialog_MoveTo::Dialog_MoveTo(int count, int current, QWidget* parent) : QDialog(parent) {
    setObjectName("Dialog_MoveTo");
    resize(265, 83);
    setWindowTitle(tr("move to"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("target index: "), this);
    label->setObjectName("label");
    spin_ = new QSpinBox(this);
    spin_->setObjectName("spinBox");
    spin_->setFixedWidth(100);
    row->addWidget(label);
    row->addWidget(spin_);
    row->addStretch();
    layout->addLayout(row);
    layout->addStretch();
    auto* buttons =
        new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this);
    buttons->setObjectName("buttonBox");
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    // The limits precede the value: under the default maximum of 99, page 121 of 150 would be
    // shown as 99. With count 0, setMinimum raises the maximum to 1, so the box shows 1 and
    // getIndex gives 0.
    spin_->setMaximum(count);
    spin_->setMinimum(1);
    spin_->setValue(current + 1);
}

// Gives the box's value whether the dialog was accepted or cancelled, so the caller has to check
// the result first.
int Dialog_MoveTo::getIndex() const { return spin_->value() - 1; }
