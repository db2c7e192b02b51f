/*
 * Logs a prompt before answering it and consumes answers oldest first, so tests queue them in the
 * order prompts appear.
 */
#include "support/recorded_prompts.h"

namespace pages_test {

int RecordedPrompts::show(QWidget*, qarn::pages::PageAsk kind, const QString& title,
                          const QString& text, const QStringList& buttons, int defaultButton) {
    shown.push_back({kind, title, text, buttons});
    if (!answers.isEmpty()) return answers.takeFirst();
    return defaultButton;
}

}  // namespace pages_test
