/*
 * Builds the surroundings a shell test runs in and takes them down again. useFreshFolders points
 * the environment at new folders and must come before anything that reads settings or starts a
 * Simulator, which takes its device folder from there. The Simulator is a child process driven
 * over a pipe, its answers read back from a log file. The prompt, message box and translation
 * helpers act from construction to destruction, and the wait functions keep Qt events flowing
 * meanwhile.
 */
#include "support/shell_session.h"

#include <fcntl.h>
#include <glob.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>
#include <QTranslator>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

#include "app_config.h"
#include "startup.h"

extern char** environ;

namespace qarn::app::test {

namespace {

// Collects the folders handed out by makeTempFolder; its destructor runs with the other statics at
// program exit, so a folder outlives the test that asked for it.
struct TempFolders {
    std::vector<std::string> made;
    ~TempFolders() {
        std::error_code ec;
        // The error_code form reports failure without throwing; an exception leaving a destructor
        // would end the program.
        for (const std::string& folder : made) std::filesystem::remove_all(folder, ec);
    }
};
TempFolders g_temp_folders;

}  // namespace

std::string envOrFail(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) ADD_FAILURE() << name << " is not set";
    // A variable set to the empty string counts as a failure too. ADD_FAILURE does not stop the
    // test, so the caller goes on with an empty string and never sees a null.
    return value ? value : "";
}

std::string makeTempFolder() {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/shell.XXXXXX";
    // mkdtemp replaces the six X in place, so it needs the string's own writable buffer, and
    // pattern holds the real path afterwards.
    if (!mkdtemp(pattern.data())) ADD_FAILURE() << "mkdtemp failed";
    g_temp_folders.made.push_back(pattern);
    return pattern;
}

// May be called more than once in a test: every call makes a new home and overwrites the
// variables, which leaves the settings written before out of sight.
void useFreshFolders() {
    const std::string home = makeTempFolder();
    for (const char* sub : {"config", "cache", "data", "docs", "local"})
        std::filesystem::create_directories(home + "/" + sub);
    setenv("XDG_CONFIG_HOME", (home + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (home + "/cache").c_str(), 1);
    setenv("XDG_DATA_HOME", (home + "/data").c_str(), 1);
    setenv("XDG_DOCUMENTS_DIR", (home + "/docs").c_str(), 1);
    setenv("LOCALAPPDATA", (home + "/local").c_str(), 1);
    const std::string registry = home + "/registry.ini";
    {
        // The inner block closes the stream, so the text is on file before the path is handed on.
        std::ofstream out(registry);
        out << "[TWAIN]\nManagerLibrary=" << envOrFail("QARN_TWAIN_LIB") << "/libQarnTwainDsm.so\n";
    }
    chmod(registry.c_str(), 0600);
    setenv("QARN_REGISTRY", registry.c_str(), 1);
    setenv("QARN_TWAIN_DS_PATH", (envOrFail("QARN_TWAIN_LIB") + "/twain").c_str(), 1);
    // No simulator unless a test starts one. The driver keeps watching the folder it first saw
    // for as long as the process lives, so every test of the program shares one.
    static const std::string usb = makeTempFolder();
    setenv("QARN_USBSIM_DIR", usb.c_str(), 1);
}

// ASSERT_TRUE returns from this function alone; a caller that must stop has to check for the
// failure itself.
void chooseT72Source() { ASSERT_TRUE(saveCfgValueString("twain", "source", kT72Source)); }

// Blocks until a device file shows up or the time is over; plugged() tells afterwards which of the
// two it was.
Simulator::Simulator(const std::string& settings, const std::string& model)
    : dir_(envOrFail("QARN_USBSIM_DIR")) {
    int pipe_fds[2];
    if (pipe(pipe_fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipe_fds[0], 0);
    // The child must not keep the pipe's write end: it would hold its own standard input open,
    // never see the end of it, and the destructor would wait for ever.
    posix_spawn_file_actions_addclose(&actions, pipe_fds[1]);
    log_ = makeTempFolder() + "/usbsim.log";
    posix_spawn_file_actions_addopen(&actions, 1, log_.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    // Has to follow the open above: descriptor 2 becomes a copy of descriptor 1, which is the log
    // by then, so errors land there as well.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const std::string program = envOrFail("QARN_USBSIM");
    // With the default model and settings S the argument reads "t72:t72,S": the model, then the
    // device's name, then the settings.
    const std::string device = model + ":t72," + settings;
    char* argv[] = {const_cast<char*>(program.c_str()), const_cast<char*>("--dir"),
                    const_cast<char*>(dir_.c_str()), const_cast<char*>(device.c_str()), nullptr};
    // posix_spawn returns an error number and leaves the pid unspecified on failure; -1 makes the
    // destructor skip waitpid.
    if (posix_spawn(&pid_, program.c_str(), &actions, nullptr, argv, environ) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    close(pipe_fds[0]);
    input_ = pipe_fds[1];
    // A bound that only guards a simulator that never starts: a loaded machine is slow.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!plugged() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
}

Simulator::~Simulator() {
    // Closing the pipe is what ends the child, so it comes before the wait; the other way round
    // waitpid would not return.
    if (input_ >= 0) close(input_);
    if (pid_ > 0) waitpid(pid_, nullptr, 0);
}

// Matches any .usb entry in the folder the tests share, not one particular device. glob returns
// nonzero when nothing matches, and the zeroed struct keeps globfree valid then.
bool Simulator::plugged() const {
    glob_t found{};
    const bool any = glob((dir_ + "/*.usb").c_str(), 0, nullptr, &found) == 0;
    globfree(&found);
    return any;
}

void Simulator::command(const std::string& line) {
    // The simulator answers each command with one line once it has carried it out: wait for
    // that line, so the device has changed before the test goes on.
    const auto logged = [this] {
        std::ifstream in(log_, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    };
    // Measured before the command is written: an answer that came quickly would otherwise lie
    // before this offset and be missed.
    std::size_t from = logged().size();
    const std::string text = line + "\n";
    ASSERT_EQ(write(input_, text.data(), text.size()), ssize_t(text.size()));
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    for (;;) {
        const std::string now = logged();
        // Takes complete lines only; a half-written answer waits for the next round. With the log
        // "ready t72\nok\n" and from 0, the newline is at 9, the line is skipped and from becomes
        // 10; the next newline at 12 gives the reply "ok".
        const std::size_t end = now.find('\n', from);
        if (end != std::string::npos) {
            const std::string reply = now.substr(from, end - from);
            from = end + 1;
            // Its start line may come after the device is plugged in.
            if (reply.rfind("ready ", 0) == 0) continue;
            ASSERT_EQ(reply.rfind("ok", 0), 0u) << line << ": " << reply;
            return;
        }
        ASSERT_LT(std::chrono::steady_clock::now(), until) << "no answer to " << line;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

ScriptedPrompts::ScriptedPrompts() { replacePrompts(this); }

ScriptedPrompts::~ScriptedPrompts() { replacePrompts(nullptr); }

int ScriptedPrompts::show(QWidget*, PromptKind kind, const QString& title, const QString& text,
                          const QStringList& buttons, int, const QString&) {
    seen.push_back({kind, title, text, buttons});
    // The box is recorded first, so the rule can already find it through saw(). Without a rule the
    // answer is index 0.
    return answer ? answer(seen.back()) : 0;
}

bool ScriptedPrompts::saw(const QString& textPart) const {
    for (const PromptSeen& p : seen)
        if (p.text.contains(textPart)) return true;
    return false;
}

struct ForeignBoxCloser::State {
    QTimer timer;
    QStringList texts;
};

ForeignBoxCloser::ForeignBoxCloser() : state_(new State) {
    QObject::connect(&state_->timer, &QTimer::timeout, [s = state_] {
        for (QWidget* w : QApplication::topLevelWidgets()) {
            auto* box = qobject_cast<QMessageBox*>(w);
            if (!box || !box->isVisible()) continue;
            // Kept before the click, which closes the box and may run the code waiting behind it.
            s->texts << box->text();
            // Prefers the default button, then the escape button; a box with neither is rejected
            // so that its event loop still ends.
            if (QAbstractButton* b =
                    box->defaultButton() ? box->defaultButton() : box->escapeButton())
                b->click();
            else
                box->reject();
        }
    });
    state_->timer.start(100);
}

// Deleting the state destroys the timer and its connection with it, so the raw pointer held by the
// lambda is not used again.
ForeignBoxCloser::~ForeignBoxCloser() { delete state_; }

QStringList ForeignBoxCloser::texts() const { return state_->texts; }

// The condition is tested before the clock, so one that already holds gives true even with a
// time-out of zero. It is tested again after each turn of events and should be cheap.
bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds timeout) {
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        if (timer.elapsed() > timeout.count()) return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

void runEventsFor(std::chrono::milliseconds time) {
    QElapsedTimer timer;
    timer.start();
    // The extra second keeps the time-out from striking first: for 200 ms the condition holds at
    // 200 while the limit is 1200.
    waitFor([&] { return timer.elapsed() >= time.count(); }, time + std::chrono::seconds(1));
}

QStringList filesIn(const QString& folder) {
    // entryList gives bare names; the loop below puts the folder in front so that the results can
    // be opened directly.
    QStringList files = QDir(folder).entryList(QDir::Files, QDir::Name);
    for (QString& f : files) f = QDir(folder).filePath(f);
    return files;
}

struct LanguageTable::State {
    QTranslator table;
};

LanguageTable::LanguageTable(const char* language) : state_(new State) {
    loaded_ = state_->table.load(
        QString::fromLatin1(languageEntry(QString::fromLatin1(language)).appTranslation));
    // Only a table that loaded is installed, and the destructor removes it under the same
    // condition before its memory goes.
    if (loaded_) QCoreApplication::installTranslator(&state_->table);
}

LanguageTable::~LanguageTable() {
    if (loaded_) QCoreApplication::removeTranslator(&state_->table);
    delete state_;
}

}  // namespace qarn::app::test
