/*
 * Builds the feedback form in code and checks it when submit is clicked. The constructor creates
 * the widgets, names them and lets Qt tie the two buttons to the slots by those names. Submit
 * tests the comment before the contact field, reports the first empty one through prompts() and
 * leaves the form open; with both filled it closes the form just as cancel does.
 */
#include "dialog_feedback.h"

#include <QCoreApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpacerItem>
#include <QTextEdit>
#include <QVBoxLayout>

#include "prompts.h"

namespace qarn::app {

namespace {

QString trFeedback(const char* key) { return QCoreApplication::translate("Dialog_Feedback", key); }

}  // namespace

Dialog_Feedback::Dialog_Feedback(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowCloseButtonHint) {
    setObjectName("Dialog_Feedback");
    resize(488, 281);
    auto* layout = new QVBoxLayout(this);
    layout->setObjectName("verticalLayout");
    auto* feedback = new QLabel(trFeedback("feedback:"), this);
    feedback->setObjectName("label_feedback");
    layout->addWidget(feedback);
    m_comment = new QTextEdit(this);
    m_comment->setObjectName("textEdit");
    layout->addWidget(m_comment);
    auto* contactRow = new QHBoxLayout();
    contactRow->setObjectName("horizontalLayout");
    auto* contact = new QLabel(trFeedback("contact:"), this);
    contact->setObjectName("label_contact");
    m_contact = new QLineEdit(this);
    m_contact->setObjectName("lineEdit");
    contactRow->addWidget(contact);
    contactRow->addWidget(m_contact);
    layout->addLayout(contactRow);
    auto* buttons = new QHBoxLayout();
    buttons->setObjectName("horizontalLayout_2");
    buttons->addItem(new QSpacerItem(40, 20, QSizePolicy::Expanding, QSizePolicy::Minimum));
    auto* submit = new QPushButton(trFeedback("submit"), this);
    submit->setObjectName("pbtn_submit");
    auto* cancel = new QPushButton(trFeedback("cancel"), this);
    cancel->setObjectName("pbtn_cancel");
    buttons->addWidget(submit);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);

    setWindowTitle(trFeedback("feedback"));
    m_comment->setPlaceholderText(
        trFeedback("Please leave your valuable comments and suggestions (required field)."));
    m_contact->setPlaceholderText(
        trFeedback("Please leave your phone number, QQ or email address (required field)."));
    // Matches slots named on_<object name>_<signal> to the children, so it has to follow the
    // setObjectName calls; renaming "pbtn_submit" without its slot would cut the connection.
    QMetaObject::connectSlotsByName(this);
}

void Dialog_Feedback::on_pbtn_submit_clicked() {
    // Empty means no content at all: a single space already counts as a comment, and likewise in
    // the contact field.
    if (m_comment->document()->isEmpty()) {
        prompts().critical(this, trFeedback("error"),
                           trFeedback("Comments and suggestions cannot be empty."));
        return;
    }
    if (m_contact->text().isEmpty()) {
        prompts().critical(this, trFeedback("error"),
                           trFeedback("The contact information column cannot be empty."));
        return;
    }
    // close() sets no accepted result, so exec() returns QDialog::Rejected after a submit as well
    // as after a cancel.
    close();
}

void Dialog_Feedback::on_pbtn_cancel_clicked() { close(); }

}  // namespace qarn::app
