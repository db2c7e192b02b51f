/*
 * Asks the user for a scheme name and can work out a free one to offer first. The caller typically
 * passes the result of proposal() to set_text(), runs the dialog and reads result_text() after it
 * was accepted. The length limit is shared by proposal() and the input field, so a proposal is not
 * cut when it is put into the field.
 */
#include "schemes/input_dialog.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QRegExp>
#include <QRegExpValidator>
#include <QSpacerItem>
#include <QVBoxLayout>

namespace qarn::twainui {

namespace {
QString tr_(const char* text) { return QCoreApplication::translate("Dialog_Input", text); }
}  // namespace

// With "My long scheme name" the suffix "_1" leaves room for 18 characters. "My_long_scheme" has
// 14 and fits, adding "name" would make 19, so the result is "My_long_scheme_1". An empty name
// gives "_1". The loop ends because every number yields a different candidate and `taken` is
// finite.
QString Dialog_Input::proposal(const QString& name, const QStringList& taken) {
    const QStringList words = name.split(QRegExp(QStringLiteral("\\s+")), Qt::SkipEmptyParts);
    for (int number = 1;; ++number) {
        const QString suffix = QStringLiteral("_") + QString::number(number);
        // Worked out anew for each number: from "_10" on the room is 17, so the stem may lose a
        // word.
        const int room = max_name_length - suffix.size();
        QString stem;
        for (const QString& word : words) {
            const QString longer = stem.isEmpty() ? word : stem + QStringLiteral("_") + word;
            // Stops at the first word that does not fit; a shorter one after it is not tried,
            // which keeps the words consecutive.
            if (longer.size() > room) break;
            stem = longer;
        }
        // A first word longer than the room on its own is the only one cut.
        if (stem.isEmpty() && !words.isEmpty()) stem = words.first().left(room);
        const QString candidate = stem + suffix;
        if (!taken.contains(candidate)) return candidate;
    }
}

Dialog_Input::Dialog_Input(QWidget* parent) : QDialog(parent) {
    setupUi();
    setWindowFlags(Qt::Dialog | Qt::WindowCloseButtonHint);
    line_edit_->setMaxLength(max_name_length);
    // Keeps white space from being typed. An empty field counts as unfinished input and not as
    // invalid, so OK has to check for it.
    line_edit_->setValidator(
        new QRegExpValidator(QRegExp(QStringLiteral("[^\\s]+$"), Qt::CaseSensitive), this));
}

void Dialog_Input::setupUi() {
    if (objectName().isEmpty()) setObjectName(QStringLiteral("Dialog_Input"));
    resize(282, 82);
    auto* vertical = new QVBoxLayout(this);
    vertical->setObjectName(QStringLiteral("verticalLayout"));
    auto* row = new QHBoxLayout();
    row->setObjectName(QStringLiteral("horizontalLayout"));
    label_ = new QLabel(this);
    label_->setObjectName(QStringLiteral("label"));
    line_edit_ = new QLineEdit(this);
    line_edit_->setObjectName(QStringLiteral("lineEdit"));
    row->addWidget(label_);
    row->addWidget(line_edit_);
    vertical->addLayout(row);
    vertical->addItem(new QSpacerItem(20, 40, QSizePolicy::Minimum, QSizePolicy::Expanding));
    auto* buttons = new QHBoxLayout();
    buttons->setObjectName(QStringLiteral("horizontalLayout_2"));
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    ok_ = new QPushButton(this);
    ok_->setObjectName(QStringLiteral("pushButton"));
    cancel_ = new QPushButton(this);
    cancel_->setObjectName(QStringLiteral("pushButton_2"));
    buttons->addWidget(ok_);
    buttons->addWidget(cancel_);
    vertical->addLayout(buttons);
    // Needs the label and both buttons to exist, since it sets their texts.
    retranslateUi();
    // Connected by hand. The slot names also fit Qt's connect-by-name pattern, so adding
    // connectSlotsByName would run each slot twice per click.
    connect(ok_, &QPushButton::clicked, this, &Dialog_Input::on_pushButton_clicked);
    connect(cancel_, &QPushButton::clicked, this, &Dialog_Input::on_pushButton_2_clicked);
}

void Dialog_Input::retranslateUi() {
    setWindowTitle(tr_("Dialog"));
    label_->setText(tr_("输入："));
    ok_->setText(tr_("Ok"));
    cancel_->setText(tr_("Cancel"));
}

void Dialog_Input::set_text(const QString& text) {
    line_edit_->setText(text);
    // Has to follow setText(), which drops any selection.
    line_edit_->selectAll();
}

QString Dialog_Input::get_text() const {
    const QString text = line_edit_->text();
    const int zero = text.indexOf(QChar(0));
    return zero < 0 ? text : text.left(zero);
}

void Dialog_Input::on_pushButton_clicked() {
    QString text = line_edit_->text();
    text.remove(QRegExp(QStringLiteral("\\s")));
    QByteArray utf8 = text.toUtf8();
    int lead = 0;
    while (lead < utf8.size() && utf8[lead] == ' ') ++lead;
    utf8.remove(0, lead);
    if (!line_edit_->text().isEmpty()) {
        // Stored before accept(), which ends a running exec(), so the caller finds the name at
        // once. With an empty field the message below appears instead and the dialog stays open.
        result_ = QString::fromUtf8(utf8);
        accept();
        return;
    }
    QMessageBox box(QMessageBox::Information, tr_("tips"), tr_("The content can not be empty"),
                    QMessageBox::Ok, this, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint);
    box.setObjectName(QStringLiteral("emptyNameBox"));
    box.exec();
}

void Dialog_Input::on_pushButton_2_clicked() { reject(); }

}  // namespace qarn::twainui
