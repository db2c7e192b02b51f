#include "prompt/page_prompts.h"

#include <QAbstractButton>
#include <QMessageBox>
#include <QPushButton>
#include <QVector>

namespace qarn::pages {

namespace {

PagePrompts g_default;
PagePrompts* g_current = &g_default;

QMessageBox::Icon iconOf(PageAsk kind) {
    switch (kind) {
        case PageAsk::Information:
            return QMessageBox::Information;
        case PageAsk::Warning:
            return QMessageBox::Warning;
        case PageAsk::Critical:
            return QMessageBox::Critical;
        case PageAsk::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::NoIcon;
}

QAbstractButton* addButton(QMessageBox& box, const QString& text) {
    if (text == kPageOk) return box.addButton(QMessageBox::Ok);
    if (text == kPageYes) return box.addButton(QMessageBox::Yes);
    if (text == kPageNo) return box.addButton(QMessageBox::No);
    if (text == kPageCancel) return box.addButton(QMessageBox::Cancel);
    return box.addButton(text, QMessageBox::ActionRole);
}

}  // namespace

int PagePrompts::show(QWidget* parent, PageAsk kind, const QString& title, const QString& text,
                      const QStringList& buttons, int defaultButton) {
    QMessageBox box(iconOf(kind), title, text, QMessageBox::NoButton, parent);
    QVector<QAbstractButton*> made;
    for (const QString& b : buttons) made.push_back(addButton(box, b));
    if (defaultButton >= 0 && defaultButton < made.size())
        box.setDefaultButton(qobject_cast<QPushButton*>(made[defaultButton]));
    box.exec();
    return made.indexOf(box.clickedButton());
}

void PagePrompts::information(QWidget* parent, const QString& title, const QString& text) {
    show(parent, PageAsk::Information, title, text, {kPageOk}, 0);
}

void PagePrompts::warning(QWidget* parent, const QString& title, const QString& text) {
    show(parent, PageAsk::Warning, title, text, {kPageOk}, 0);
}

bool PagePrompts::askYesNo(QWidget* parent, const QString& title, const QString& text,
                           bool yesIsDefault) {
    return show(parent, PageAsk::Question, title, text, {kPageYes, kPageNo},
                yesIsDefault ? 0 : 1) == 0;
}

PagePrompts& pagePrompts() { return *g_current; }

void replacePagePrompts(PagePrompts* replacement) {
    g_current = replacement ? replacement : &g_default;
}

}  // namespace qarn::pages
