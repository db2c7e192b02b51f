/*
 * Lets the user edit one name and closes with OK only when there is text. Length and white space
 * are dealt with by the line edit while typing, emptiness by the OK slot. A caller fills the field
 * with setText, runs the dialog and reads getText after acceptance.
 */
#include "dialogs/dialog_input.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QVBoxLayout>

namespace {
constexpr int kMaxLength = 20;
}

Dialog_Input::Dialog_Input(QWidget* parent) : QDialog(parent) {
    setObjectName("Dialog_Input");
    resize(282, 82);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    auto* label = new QLabel(QString::fromUtf8("输入："), this);
    label->setObjectName("label");
    edit_ = new QLineEdit(this);
    edit_->setObjectName("lineEdit");
    row->addWidget(label);
    row->addWidget(edit_);
    layout->addLayout(row);
    layout->addStretch();
    auto* buttons = new QHBoxLayout;
    auto* ok = new QPushButton(tr("Ok"), this);
    ok->setObjectName("pushButton");
    auto* cancel = new QPushButton(tr("Cancel"), this);
    cancel->setObjectName("pushButton_2");
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
    connect(ok, &QPushButton::clicked, this, &Dialog_Input::on_pushButton_clicked);
    connect(cancel, &QPushButton::clicked, this, &Dialog_Input::on_pushButton_2_clicked);
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);

    setWindowTitle(tr("configuration scheme name change"));
    // Applies to setText as well as to typing: a name of 25 characters is cut to its first 20.
    edit_->setMaxLength(kMaxLength);
    // A typed space is refused on the spot. An empty field has to remain possible while editing,
    // which is why the OK slot checks for it separately.
    edit_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("^\\S+$")), this));
}

void Dialog_Input::setText(const QString& text) {
    edit_->setText(text);
    // With the old name selected, the first key typed replaces it.
    edit_->selectAll();
}

QString Dialog_Input::getText() const { return edit_->text(); }

void Dialog_Input::on_pushButton_clicked() {
    if (edit_->text().isEmpty()) {
        showEmptyNote();
        // The dialog stays open after the note, so the user can go on typing.
        return;
    }
    accept();
}

void Dialog_Input::on_pushButton_2_clicked() { reject(); }

void Dialog_Input::showEmptyNote() {
    QMessageBox::information(this, tr("tips"), tr("The content can not be empty"), QMessageBox::Ok);
}
