/*
 * Asks for a page in a spin box that counts from 1, while the constructor's current and getIndex
 * count from 0. With 12 pages and current 4 the box starts at 5, and confirming it unchanged gives
 * 4 again.
 */
#include "dialogs/dialog_open_image_index.h"

#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

Dialog_OpenImageIndex::Dialog_OpenImageIndex(int count, int current, QWidget* parent)
    : QDialog(parent) {
    setObjectName("Dialog_OpenImageIndex");
    resize(255, 84);
    setWindowTitle(tr("Open Page"));
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(tr("pageIndex:"), this);
    label->setObjectName("label");
    spin_ = new QSpinBox(this);
    spin_->setObjectName("spinBox");
    spin_->setMinimumWidth(121);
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
    connect(spin_, QOverload<int>::of(&QSpinBox::valueChanged), this,
            &Dialog_OpenImageIndex::on_spinBox_valueChanged);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    spin_->setMinimum(1);
    // The limits are set before the value, which would otherwise be cut to the default maximum of
    // 99. With count 0 the maximum pulls the minimum down to 0, so the box holds 0 and getIndex
    // gives -1.
    spin_->setMaximum(count);
    spin_->setValue(current + 1);
    buttons->button(QDialogButtonBox::Ok)->setText(tr("ok"));
    buttons->button(QDialogButtonBox::Cancel)->setText(tr("cancel"));
}

// Cancelling does not reset the box, so the number is meaningful only after the dialog was
// accepted.
int Dialog_OpenImageIndex::getIndex() const { return spin_->value() - 1; }

void Dialog_OpenImageIndex::on_spinBox_valueChanged(int) {}
