/*
 * Builds a small form with two spin boxes and two buttons, which only end the dialog with accept
 * or reject. The getters read the boxes directly, so the numbers stay readable after the dialog
 * closes, for as long as the object lives; after Cancel they still give the edited values.
 */
#include "fragment/dialog_fragment_layout.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QSpinBox* addSpinRow(QWidget* dialog, QVBoxLayout* layout, const QString& label, const char* name) {
    auto* row = new QHBoxLayout;
    auto* spin = new QSpinBox(dialog);
    spin->setObjectName(name);
    spin->setFixedSize(121, 21);
    // The range must be in place before the constructor sets the values: setValue clamps to it, so
    // 9 becomes 6 and 0 becomes 1.
    spin->setRange(1, 6);
    row->addStretch();
    row->addWidget(new QLabel(label, dialog));
    row->addWidget(spin);
    row->addStretch();
    layout->addLayout(row);
    return spin;
}

}  // namespace

Dialog_FragmentLayout::Dialog_FragmentLayout(int rows, int cols, QWidget* parent)
    : QDialog(parent) {
    setObjectName("Dialog_FragmentLayout");
    setWindowTitle(tr("Layout"));
    resize(288, 175);
    auto* layout = new QVBoxLayout(this);
    layout->addSpacing(28);
    rows_ = addSpinRow(this, layout, tr("Row:"), "spinBox_Row");
    cols_ = addSpinRow(this, layout, tr("Col:"), "spinBox_Col");
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(tr("OK"), this);
    ok->setObjectName("pushButton_OK");
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName("pushButton_Cancel");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    // The slots are connected by hand. Their names also fit connectSlotsByName, so adding that
    // call would run each of them twice per click.
    connect(ok, &QPushButton::clicked, this, &Dialog_FragmentLayout::on_pushButton_OK_clicked);
    connect(cancel, &QPushButton::clicked, this,
            &Dialog_FragmentLayout::on_pushButton_Cancel_clicked);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    rows_->setValue(rows);
    cols_->setValue(cols);
}

int Dialog_FragmentLayout::getRows() const { return rows_->value(); }
int Dialog_FragmentLayout::getCols() const { return cols_->value(); }

void Dialog_FragmentLayout::on_pushButton_OK_clicked() { accept(); }
void Dialog_FragmentLayout::on_pushButton_Cancel_clicked() { reject(); }
