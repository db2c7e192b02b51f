#include "support/tool_test_env.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zip.h>

#include <QAbstractButton>
#include <QApplication>
#include <QFileDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <thread>
#include <vector>

extern char** environ;

namespace qarn::fwtool::test {

namespace {

class QtApplication : public ::testing::Environment {
public:
    void SetUp() override { app_ = std::make_unique<QApplication>(argc_, argv_); }
    void TearDown() override { app_.reset(); }

private:
    int argc_ = 1;
    char name_[16] = "fwtool_test";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QApplication> app_;
};

const auto* const g_environment = ::testing::AddGlobalTestEnvironment(new QtApplication);

// The folders makeFolder made, removed at the program's exit whatever its tests gave (not at a
// forked child's).
std::vector<std::string>& madeFolders() {
    static std::vector<std::string>* folders = [] {
        static std::vector<std::string> list;
        static const pid_t maker = getpid();
        std::atexit([] {
            std::error_code ec;
            if (getpid() == maker)
                for (const std::string& f : list) std::filesystem::remove_all(f, ec);
        });
        return &list;
    }();
    return *folders;
}

std::string makeFolder(const char* stem) {
    const char* tmp = std::getenv("TMPDIR");
    std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/" + stem + "-XXXXXX";
    std::vector<char> buf(pattern.begin(), pattern.end());
    buf.push_back(0);
    std::vector<std::string>& made = madeFolders();
    if (!mkdtemp(buf.data())) return std::string();
    made.push_back(buf.data());
    return buf.data();
}

std::string binaryDir() {
    const char* b = std::getenv("QARN_BINARY_DIR");
    return b ? b : ".";
}

// Starts `program` with its standard input from a pipe (and its output into another when
// `from` is given).
pid_t spawnWithPipes(std::vector<std::string> args, int* to, int* from) {
    int in[2], out[2] = {-1, -1};
    if (pipe(in) != 0) return 0;
    if (from && pipe(out) != 0) return 0;
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_adddup2(&fa, in[0], 0);
    posix_spawn_file_actions_addclose(&fa, in[1]);
    if (from) {
        posix_spawn_file_actions_adddup2(&fa, out[1], 1);
        posix_spawn_file_actions_addclose(&fa, out[0]);
    }
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    pid_t pid = 0;
    const int rc = posix_spawn(&pid, argv[0], &fa, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&fa);
    close(in[0]);
    *to = in[1];
    if (from) {
        close(out[1]);
        *from = out[0];
    }
    return rc == 0 ? pid : 0;
}

std::string readLineFrom(int fd) {
    std::string line;
    char c;
    while (read(fd, &c, 1) == 1 && c != '\n') line += c;
    return line;
}

void stop(pid_t pid, int* to) {
    if (*to >= 0) close(*to);
    *to = -1;
    if (pid > 0) {
        int status;
        for (int i = 0; i < 50; ++i) {
            if (waitpid(pid, &status, WNOHANG) == pid) return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        kill(pid, SIGTERM);
        waitpid(pid, &status, 0);
    }
}

}  // namespace

void useFreshFolders() {
    setenv("XDG_CONFIG_HOME", makeFolder("fwtool-config").c_str(), 1);
    setenv("QARN_USBSIM_DIR", makeFolder("fwtool-usb").c_str(), 1);
}

std::string simulatorFolder() {
    const char* d = std::getenv("QARN_USBSIM_DIR");
    return d ? d : "";
}

bool waitFor(const std::function<bool()>& done, std::chrono::milliseconds limit) {
    const auto end = std::chrono::steady_clock::now() + limit;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return done();
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return true;
}

struct MessageBoxAnswerer::Impl {
    QTimer timer;
    QString texts;
    int button = QMessageBox::NoButton;
};

MessageBoxAnswerer::MessageBoxAnswerer() : impl_(new Impl) {
    impl_->timer.setInterval(20);
    QObject::connect(&impl_->timer, &QTimer::timeout, [impl = impl_] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        impl->texts += box->text() + "\n";
        QAbstractButton* b = impl->button != QMessageBox::NoButton
                                 ? box->button(QMessageBox::StandardButton(impl->button))
                                 : nullptr;
        if (b)
            b->click();
        else if (box->defaultButton())
            box->defaultButton()->click();
        else
            box->done(QMessageBox::Ok);
    });
    impl_->timer.start();
}

MessageBoxAnswerer::~MessageBoxAnswerer() { delete impl_; }

QString MessageBoxAnswerer::texts() const { return impl_->texts; }

void MessageBoxAnswerer::answerWith(int button) { impl_->button = button; }

bool writeZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& entries) {
    int error = 0;
    zip_t* archive = zip_open(path.toUtf8().constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    if (!archive) return false;
    bool ok = true;
    for (const auto& e : entries) {
        zip_source_t* source =
            zip_source_buffer(archive, e.second.constData(), zip_uint64_t(e.second.size()), 0);
        const zip_int64_t index =
            source ? zip_file_add(archive, e.first.toUtf8().constData(), source, 0) : -1;
        if (index < 0) {
            if (source) zip_source_free(source);
            ok = false;
            break;
        }
        zip_set_file_compression(archive, zip_uint64_t(index), ZIP_CM_STORE, 0);
    }
    if (!ok) {
        zip_discard(archive);
        return false;
    }
    return zip_close(archive) == 0;
}

struct FileDialogAnswerer::Impl {
    QTimer timer;
    QString path;
    bool answered = false;
    int ticksSinceChoice = 0;
};

FileDialogAnswerer::FileDialogAnswerer(const QString& path) : impl_(new Impl) {
    impl_->path = path;
    impl_->timer.setInterval(20);
    QObject::connect(&impl_->timer, &QTimer::timeout, [impl = impl_] {
        auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (!dialog) return;
        if (impl->path.isEmpty()) {
            impl->answered = true;
            dialog->reject();
            return;
        }
        // The user's choice as the dialog reports it. The dialog leaves its name field alone
        // while that field has the keyboard focus, which it has as soon as the dialog is active
        // (on a busy machine before the first tick), so the focus is taken off it first. While
        // the dialog is still reading the folder it may not report the name yet: later ticks
        // look again, and choose again once a second.
        if (impl->ticksSinceChoice++ % 50 == 0) {
            if (auto* name = dialog->findChild<QLineEdit*>("fileNameEdit")) name->clearFocus();
            dialog->selectFile(impl->path);
        }
        if (dialog->selectedFiles().value(0) != impl->path) return;
        impl->answered = true;
        static_cast<QDialog*>(dialog)->done(QDialog::Accepted);
    });
    impl_->timer.start();
}

FileDialogAnswerer::~FileDialogAnswerer() { delete impl_; }

bool FileDialogAnswerer::answered() const { return impl_->answered; }

Simulator::Simulator(const std::string& devices) {
    pid_ = spawnWithPipes({binaryDir() + "/bin/usbsim", "--dir", simulatorFolder(), devices}, &to_,
                          &from_);
    plugged_ = pid_ > 0 && readLine().rfind("ready", 0) == 0;
}

Simulator::~Simulator() {
    stop(pid_, &to_);
    if (from_ >= 0) close(from_);
}

std::string Simulator::readLine() { return readLineFrom(from_); }

std::string Simulator::command(const std::string& line) {
    const std::string text = line + "\n";
    if (write(to_, text.data(), text.size()) != ssize_t(text.size())) return "error: write";
    return readLine();
}

DeviceHolder::DeviceHolder() {
    int from = -1;
    pid_ = spawnWithPipes({binaryDir() + "/bin/tests/fwtool_hold_device"}, &to_, &from);
    holding_ = pid_ > 0 && readLineFrom(from) == "held";
    if (from >= 0) close(from);
}

DeviceHolder::~DeviceHolder() { stop(pid_, &to_); }

}  // namespace qarn::fwtool::test
