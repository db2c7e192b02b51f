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
#include <memory>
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

// A first start (nothing remembered) opens the source whose scanner is attached, wherever it
// stands in the list, and remembers it; with no scanner of the sources attached it says so
// instead of opening one that fails.
TEST(Program, AFirstStartOpensTheSourceOfTheAttachedScanner) {
    const struct {
        const char* model;
        const char* settings;
        const char* source;  // null: no source opens this scanner
    } cases[] = {
        {"t72", "sheets=1", "Tervana RV41 Scanner"},
        {"t86", "sheets=1,pid=0x8620", "Tervana RV45 Scanner"},
        {"t74", "sheets=1", "Tervana RV34 Scanner"},
        {"t81", "sheets=1", nullptr},
    };
    for (const auto& c : cases) {
        useFreshFolders();
        Simulator sim(c.settings, c.model);
        ASSERT_TRUE(sim.plugged()) << c.model;
        const QString log = runUntilLogged(
            {"-language=english"},
            c.source ? " is open" : "No scanner of the installed sources is attached");
        const QString config = readFile(QString::fromUtf8(std::getenv("XDG_CONFIG_HOME")) +
                                        "/TervanaScan/Cfg/config.ini");
        if (c.source) {
            EXPECT_TRUE(log.contains("status: Device ")) << c.model << log.toStdString();
            EXPECT_TRUE(config.contains(QString("source=") + c.source))
                << c.model << config.toStdString();
        } else {
            EXPECT_TRUE(log.contains("status: No scanner of the installed sources is attached"))
                << log.toStdString();
            EXPECT_FALSE(config.contains("source=")) << config.toStdString();
        }
        EXPECT_FALSE(log.contains("No scanner found")) << c.model << log.toStdString();
    }
}

// A start with a remembered source whose scanner is not attached: another attached scanner's
// source opens (and is remembered); with none attached the window says so and the remembered
// source stays for the day its scanner is back.
TEST(Program, AStartWithTheRememberedSourcesScannerAwayOpensNoneThatFails) {
    const struct {
        const char* model;  // null: no scanner attached
        const char* settings;
        bool opens;
        const char* remembered;  // after the start
    } cases[] = {
        {"t86", "sheets=1,pid=0x8610", true, "Tervana RV32 Scanner"},
        {nullptr, nullptr, false, kT72Source},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model ? c.model : "no scanner");
        useFreshFolders();
        const QString folder =
            QString::fromUtf8(std::getenv("XDG_CONFIG_HOME")) + "/TervanaScan/Cfg";
        ASSERT_TRUE(QDir().mkpath(folder));
        {
            QFile config(folder + "/config.ini");
            ASSERT_TRUE(config.open(QIODevice::WriteOnly));
            config.write(QByteArray("[twain]\nsource=") + kT72Source + "\n");
        }
        std::unique_ptr<Simulator> sim;
        if (c.model) {
            sim = std::make_unique<Simulator>(c.settings, c.model);
            ASSERT_TRUE(sim->plugged());
        }
        const QString log = runUntilLogged(
            {"-language=english"},
            c.opens ? " is open" : "No scanner of the installed sources is attached");
        const QString config = readFile(folder + "/config.ini");
        if (c.opens) {
            EXPECT_TRUE(log.contains("status: Device ")) << log.toStdString();
        } else {
            EXPECT_TRUE(log.contains("status: No scanner of the installed sources is attached"))
                << log.toStdString();
            EXPECT_FALSE(log.contains(" is open")) << log.toStdString();
        }
        EXPECT_TRUE(config.contains(QString("source=") + c.remembered)) << config.toStdString();
        EXPECT_FALSE(log.contains("Device source not found")) << log.toStdString();
    }
}

TEST(Program, HelpPrintsTheUsageAndStartsNothing) {
    useFreshFolders();
    const std::string program = envOrFail("QARN_TERVANASCAN");
    // Bounded, so that a program that starts its window instead fails the test.
    const std::string command = "timeout 120 '" + program + "' --help 2>&1";
    FILE* out = popen(command.c_str(), "r");
    ASSERT_TRUE(out);
    std::string text;
    char buffer[512];
    for (size_t n; (n = fread(buffer, 1, sizeof buffer, out)) > 0;) text.append(buffer, n);
    const int status = pclose(out);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_EQ(text.rfind("Usage: TervanaScan", 0), 0u) << text;
    EXPECT_NE(text.find("-language="), std::string::npos) << text;
    // No window was made: the program wrote no settings.
    EXPECT_FALSE(QFile::exists(QString::fromUtf8(std::getenv("XDG_CONFIG_HOME")) +
                               "/TervanaScan/Cfg/config.ini"));
}
