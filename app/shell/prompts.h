// Every message box of the shell goes through one Prompts object, so that a test can read what
// the user would have been told and answer in the user's place. The default one runs modal
// QMessageBox dialogs.
#ifndef QARN_APP_SHELL_PROMPTS_H
#define QARN_APP_SHELL_PROMPTS_H

#include <QString>
#include <QStringList>

class QWidget;

namespace qarn::app {

enum class PromptKind { Information, Warning, Critical, Question };

// Standard buttons are named by these texts; other texts are buttons of the action role.
inline constexpr char kButtonOk[] = "Ok";
inline constexpr char kButtonYes[] = "Yes";
inline constexpr char kButtonNo[] = "No";
inline constexpr char kButtonCancel[] = "Cancel";

class Prompts {
public:
    virtual ~Prompts() = default;
    // Shows the box and answers the index of the button chosen, -1 when it was closed otherwise
    // (Escape, the window's close button). cancelText relabels the Cancel button when given.
    virtual int show(QWidget* parent, PromptKind kind, const QString& title, const QString& text,
                     const QStringList& buttons, int defaultButton, const QString& cancelText);

    void information(QWidget* parent, const QString& title, const QString& text);
    void warning(QWidget* parent, const QString& title, const QString& text);
    void critical(QWidget* parent, const QString& title, const QString& text);
    // True for Yes.
    bool askYesNo(QWidget* parent, PromptKind kind, const QString& title, const QString& text,
                  bool yesIsDefault);
};

// The prompts in use; replacePrompts(nullptr) puts the default back. The caller keeps ownership.
Prompts& prompts();
void replacePrompts(Prompts* replacement);

}  // namespace qarn::app

#endif
