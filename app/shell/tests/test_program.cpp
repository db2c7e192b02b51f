// build/bin/TervanaScan itself: it starts without a scanner and with the simulated t72, settles
// its language into config.ini and its code page into debug.cfg, and says in its status line
// (written to its log) whether a device is open.
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QString>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "support/shell_session.h"

extern char** environ;

using namespace qarn::app::test;

namespace {

QString readFile(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

QString local(const char* rest) { return QString::fromUtf8(std::getenv("LOCALAPPDATA")) + rest; }

// Runs the program until its log holds the text (then ends it); the log's text.
QString runUntilLogged(const std::vector<std::string>& arguments, const QString& text) {
    const std::string program = envOrFail("QARN_TERVANASCAN");
    std::vector<char*> argv{const_cast<char*>(program.c_str())};
    for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0)
        return QString();
    const QString log = local("/TervanaScan/log/TervanaScan/app.log");
    QString seen;
    for (int i = 0; i < 600 && !seen.contains(text); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        seen = readFile(log);
    }
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
    return seen;
}

}  // namespace

TEST(Program, StartsWithoutAScannerAndAsksForOne) {
    useFreshFolders();
    // The default language is Chinese, and so is the status line.
    const QString log = runUntilLogged({}, "status: ");
    EXPECT_TRUE(log.contains(QString::fromUtf8("status: 请到“菜单栏->扫描”选择设备")))
        << log.toStdString();
    const QString config =
        readFile(QString::fromUtf8(std::getenv("XDG_CONFIG_HOME")) + "/TervanaScan/Cfg/config.ini");
    EXPECT_TRUE(config.contains("[global]")) << config.toStdString();
    EXPECT_TRUE(config.contains("language=chinese")) << config.toStdString();
    const QString debugCfg = readFile(local("/TervanaScan/config/debug.cfg"));
    EXPECT_TRUE(debugCfg.contains("[language]")) << debugCfg.toStdString();
    EXPECT_TRUE(debugCfg.contains("TervanaScan=936")) << debugCfg.toStdString();
}

TEST(Program, StartsOnTheSimulatedScannerAndOpensIt) {
    useFreshFolders();
    // The program's own settings file names the t72's source (this test's program has another).
    const QString folder = QString::fromUtf8(std::getenv("XDG_CONFIG_HOME")) + "/TervanaScan/Cfg";
    ASSERT_TRUE(QDir().mkpath(folder));
    QFile config(folder + "/config.ini");
    ASSERT_TRUE(config.open(QIODevice::WriteOnly));
    config.write(QByteArray("[twain]\nsource=") + kT72Source + "\n");
    config.close();
    Simulator sim("sheets=1");
    ASSERT_TRUE(sim.plugged());
    const QString log = runUntilLogged({"-language=english"}, " is open");
    EXPECT_TRUE(log.contains("status: Device ")) << log.toStdString();
    EXPECT_TRUE(log.contains(" is open")) << log.toStdString();
    const QString debugCfg = readFile(local("/TervanaScan/config/debug.cfg"));
    EXPECT_TRUE(debugCfg.contains("TervanaScan=20127")) << debugCfg.toStdString();
}
