// Stands in for the page widgets' message boxes: records each one and answers from a queue
// (an empty queue answers the box's default button, or -1 without one).
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

#include "prompt/page_prompts.h"

namespace pages_test {

struct ShownPrompt {
    qarn::pages::PageAsk kind;
    QString title;
    QString text;
    QStringList buttons;
};

class RecordedPrompts : public qarn::pages::PagePrompts {
public:
    RecordedPrompts() { qarn::pages::replacePagePrompts(this); }
    ~RecordedPrompts() override { qarn::pages::replacePagePrompts(nullptr); }

    int show(QWidget* parent, qarn::pages::PageAsk kind, const QString& title, const QString& text,
             const QStringList& buttons, int defaultButton) override;

    QVector<ShownPrompt> shown;
    QVector<int> answers;
};

}  // namespace pages_test
