// Every message box of the page widgets goes through one PagePrompts object, so that a test can
// read what the user would have been told and answer in the user's place, and so that the shell
// can route them through its own prompts. The default one runs modal QMessageBox dialogs.
#ifndef QARN_APP_PAGES_PAGE_PROMPTS_H
#define QARN_APP_PAGES_PAGE_PROMPTS_H

#include <QString>
#include <QStringList>

class QWidget;

namespace qarn::pages {

enum class PageAsk { Information, Warning, Critical, Question };

// Standard buttons are named by these texts; other texts are buttons of the action role.
inline constexpr char kPageOk[] = "Ok";
inline constexpr char kPageYes[] = "Yes";
inline constexpr char kPageNo[] = "No";
inline constexpr char kPageCancel[] = "Cancel";

class PagePrompts {
public:
    virtual ~PagePrompts() = default;
    // Shows the box and answers the index of the button chosen, -1 when it was closed otherwise.
    virtual int show(QWidget* parent, PageAsk kind, const QString& title, const QString& text,
                     const QStringList& buttons, int defaultButton);

    void information(QWidget* parent, const QString& title, const QString& text);
    void warning(QWidget* parent, const QString& title, const QString& text);
    // True for Yes.
    bool askYesNo(QWidget* parent, const QString& title, const QString& text, bool yesIsDefault);
};

// The prompts in use; replacePagePrompts(nullptr) puts the default back. The caller keeps
// ownership.
PagePrompts& pagePrompts();
void replacePagePrompts(PagePrompts* replacement);

}  // namespace qarn::pages

#endif
