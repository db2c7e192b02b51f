/*
 * Builds the shell's message boxes from button texts and reports the user's choice as an index
 * into those texts. The convenience calls all go through the virtual show(), so a replacement that
 * overrides only show() receives them too. prompts() hands out whichever object replacePrompts()
 * last put in place.
 */
#include "prompts.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QVector>

namespace qarn::app {

namespace {

Prompts g_default;
// Never null, because replacePrompts() turns null into g_default; prompts() relies on that when it
// dereferences.
Prompts* g_current = &g_default;

QMessageBox::Icon iconOf(PromptKind kind) {
    switch (kind) {
        case PromptKind::Information:
            return QMessageBox::Information;
        case PromptKind::Warning:
            return QMessageBox::Warning;
        case PromptKind::Critical:
            return QMessageBox::Critical;
        case PromptKind::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QAbstractButton* addButton(QMessageBox& box, const QString& text) {
    if (text == kButtonOk) return box.addButton(QMessageBox::Ok);
    if (text == kButtonYes) return box.addButton(QMessageBox::Yes);
    if (text == kButtonNo) return box.addButton(QMessageBox::No);
    if (text == kButtonCancel) return box.addButton(QMessageBox::Cancel);
    return box.addButton(text, QMessageBox::ActionRole);
}

}  // namespace

int Prompts::show(QWidget* parent, PromptKind kind, const QString& title, const QString& text,
                  const QStringList& buttons, int defaultButton, const QString& cancelText) {
    QMessageBox box(iconOf(kind), title, text, QMessageBox::NoButton, parent);
    QVector<QAbstractButton*> made;
    for (const QString& b : buttons) {
        QAbstractButton* button = addButton(box, b);
        // Relabelled only after addButton() has matched the text, so the button keeps its standard
        // Cancel role under the new label.
        if (b == kButtonCancel && !cancelText.isEmpty()) button->setText(cancelText);
        made.push_back(button);
    }
    // An index outside the list, such as -1, names no default button here.
    if (defaultButton >= 0 && defaultButton < made.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(made[defaultButton]));
    box.exec();
    // Each text adds exactly one entry to made, so positions in both lists agree; a clicked button
    // that is not in made, or none, gives -1.
    return made.indexOf(box.clickedButton());
}

void Prompts::information(QWidget* parent, const QString& title, const QString& text) {
    show(parent, PromptKind::Information, title, text, {kButtonOk}, 0, QString());
}

void Prompts::warning(QWidget* parent, const QString& title, const QString& text) {
    show(parent, PromptKind::Warning, title, text, {kButtonOk}, 0, QString());
}

void Prompts::critical(QWidget* parent, const QString& title, const QString& text) {
    show(parent, PromptKind::Critical, title, text, {kButtonOk}, 0, QString());
}

bool Prompts::askYesNo(QWidget* parent, PromptKind kind, const QString& title, const QString& text,
                       bool yesIsDefault) {
    // Yes is index 0, so No (1) and a box closed without a choice (-1) both count as false.
    return show(parent, kind, title, text, {kButtonYes, kButtonNo}, yesIsDefault ? 0 : -1,
                QString()) == 0;
}

Prompts& prompts() { return *g_current; }

void replacePrompts(Prompts* replacement) { g_current = replacement ? replacement : &g_default; }

}  // namespace qarn::app
