// What the tool's tests share: one QApplication, a private config home, a simulated scanner
// started by the test, waits that keep the Qt loop running, and message boxes answered in the
// user's place.
#ifndef QARN_FWTOOL_TESTS_TOOL_TEST_ENV_H
#define QARN_FWTOOL_TESTS_TOOL_TEST_ENV_H

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <chrono>
#include <functional>
#include <string>
#include <utility>
#include <vector>

namespace qarn::fwtool::test {

// A fresh XDG config home and an empty simulator folder ($QARN_USBSIM_DIR) for one test.
void useFreshFolders();
std::string simulatorFolder();

// Runs Qt events until `done` holds or the time is up; the last answer of `done`.
bool waitFor(const std::function<bool()>& done,
             std::chrono::milliseconds limit = std::chrono::seconds(20));

// From now on every modal message box that opens is closed with its default button; the texts
// of those boxes are collected.
class MessageBoxAnswerer {
public:
    MessageBoxAnswerer();
    ~MessageBoxAnswerer();
    QString texts() const;
    // Answers the next boxes with this button instead (a QMessageBox::StandardButton).
    void answerWith(int button);

private:
    struct Impl;
    Impl* impl_;
};

// Writes a ZIP archive of these entries (name, content), stored uncompressed.
bool writeZip(const QString& path, const std::vector<std::pair<QString, QByteArray>>& entries);

// Every file dialog that opens is answered with this path (accepted), or cancelled when the path
// is empty.
class FileDialogAnswerer {
public:
    explicit FileDialogAnswerer(const QString& path);
    ~FileDialogAnswerer();
    bool answered() const;

private:
    struct Impl;
    Impl* impl_;
};

// The simulator program playing the given devices (MODEL[:NAME][,key=value...]) in the folder of
// useFreshFolders; commands through its standard input.
class Simulator {
public:
    explicit Simulator(const std::string& devices);
    ~Simulator();
    bool plugged() const { return plugged_; }
    std::string command(const std::string& line);

private:
    std::string readLine();
    pid_t pid_ = 0;
    int to_ = -1, from_ = -1;
    bool plugged_ = false;
};

// A second process holding the first device of the simulator open until destroyed.
class DeviceHolder {
public:
    DeviceHolder();
    ~DeviceHolder();
    bool holding() const { return holding_; }

private:
    pid_t pid_ = 0;
    int to_ = -1;
    bool holding_ = false;
};

}  // namespace qarn::fwtool::test

#endif
