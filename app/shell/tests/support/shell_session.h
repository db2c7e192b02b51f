// What the shell's tests share: private settings, cache and data folders, the build's TWAIN
// manager and sources, a simulated t72 started by the test, prompts answered in the user's place
// and waits that keep the Qt loop running.
#ifndef QARN_APP_SHELL_TESTS_SHELL_SESSION_H
#define QARN_APP_SHELL_TESTS_SHELL_SESSION_H

#include <sys/types.h>

#include <QString>
#include <QStringList>
#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "prompts.h"

namespace qarn::app::test {

std::string envOrFail(const char* name);
// A new private folder, removed when the test program ends.
std::string makeTempFolder();

// The build's source of the t72.
inline constexpr char kT72Source[] = "Tervana RV41 Scanner";

// Fresh XDG config, cache, data and documents folders and LOCALAPPDATA for one test; the build's
// manager and sources through the registry stand-in.
void useFreshFolders();

// Names the t72's source as the chosen one in config.ini ([twain] source, kept by the bridge).
void chooseT72Source();

// A simulated t72 (or another model) named "t72" in the folder of $QARN_USBSIM_DIR (see
// useFreshFolders); it runs until its standard input closes and reads its commands there.
class Simulator {
public:
    explicit Simulator(const std::string& settings, const std::string& model = "t72");
    ~Simulator();
    bool plugged() const;
    void command(const std::string& line);

private:
    std::string dir_;
    std::string log_;
    pid_t pid_ = -1;
    int input_ = -1;
};

// One message box the shell would have shown.
struct PromptSeen {
    PromptKind kind;
    QString title;
    QString text;
    QStringList buttons;
};

// Records every box and answers by the rule given (default: the first button).
class ScriptedPrompts : public Prompts {
public:
    ScriptedPrompts();
    ~ScriptedPrompts() override;
    int show(QWidget* parent, PromptKind kind, const QString& title, const QString& text,
             const QStringList& buttons, int defaultButton, const QString& cancelText) override;
    bool saw(const QString& textPart) const;
    std::vector<PromptSeen> seen;
    std::function<int(const PromptSeen&)> answer;
};

// Closes every message box that code below the shell shows on the GUI thread (the TWAIN side's
// own boxes), keeping their texts, while it lives.
class ForeignBoxCloser {
public:
    ForeignBoxCloser();
    ~ForeignBoxCloser();
    QStringList texts() const;

private:
    struct State;
    State* state_;
};

// The program's table of a language ("chinese", "english", ...) installed while it lives, as the
// program's start installs it (the test program must hold the tables' resources).
class LanguageTable {
public:
    explicit LanguageTable(const char* language);
    ~LanguageTable();
    bool loaded() const { return loaded_; }

private:
    struct State;
    State* state_;
    bool loaded_ = false;
};

// Runs the Qt loop until done() holds; false after the time-out.
bool waitFor(const std::function<bool()>& done,
             std::chrono::milliseconds timeout = std::chrono::seconds(90));
void runEventsFor(std::chrono::milliseconds time);

// Files of a folder, sorted by name.
QStringList filesIn(const QString& folder);

}  // namespace qarn::app::test

#endif
