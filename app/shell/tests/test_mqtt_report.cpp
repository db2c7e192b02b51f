// The MQTT device report against a real broker on loopback (a password file, no anonymous
// clients) and a subscriber printing what arrives: the topics and payloads of online,
// properties and offline, escaping, the enable switch and the bound on a failed connection.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QAction>
#include <QElapsedTimer>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <chrono>
#include <fstream>
#include <thread>

#include "QarnYuYanBao.h"
#include "app_config.h"
#include "main_window.h"
#include "mqtt_report.h"
#include "support/dialog_driver.h"
#include "support/shell_session.h"

// Runs the broker and the subscriber as child processes and reads the subscriber's log file to
// learn what a report put on the wire. SetUp returns successfully only after a probe has passed
// from publisher through broker to subscriber, because a report sent before the subscription
// stands could be lost. Tests then call the report functions or drive a MainWindow, and compare
// log lines of the form topic, space, payload. Those that need a wrong port or password change the
// config after SetUp, and the next report uses the new value. The children inherit the environment
// through environ, which POSIX leaves to the program to declare.
extern char** environ;

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// The account written to the password file and used by the subscriber. SetUp does not save it to
// the config, so the login the reports use must already match it.
constexpr char kUser[] = "qodmu";
constexpr char kPassword[] = "PzMwGn%4Xs";

// Starts args[0] with its output in a file and returns the pid, or -1 on failure. The argument
// list must not be empty, and the program needs its path, since posix_spawn does not search PATH.
// argv borrows the strings of args, which live until the call is over.
pid_t spawn(const std::vector<std::string>& args, const std::string& output) {
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The broker reads nothing: never the test's own input.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Truncating means that a restarted subscriber begins with an empty log.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                     0600);
    // Must follow the opening of descriptor 1; done earlier, errors would go to the test's own
    // output instead of the log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    pid_t pid = -1;
    if (posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void stop(pid_t pid) {
    // A pid of 0 or -1 must not reach kill, where it would address the process group or every
    // process the test may signal. Waiting afterwards reaps the child and makes sure it has ended.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    waitpid(pid, nullptr, 0);
}

// Binding to port 0 lets the kernel choose, and getsockname reads the choice back. After close the
// port is free again but not reserved, so another process can take it.
int freePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a);
    getsockname(s, reinterpret_cast<sockaddr*>(&a), &len);
    close(s);
    return ntohs(a.sin_port);
}

QStringList linesOf(const std::string& path) {
    QFile f(QString::fromStdString(path));
    if (!f.open(QIODevice::ReadOnly)) return {};
    // Dropping empty parts removes the piece after the last newline, so the list size equals the
    // number of messages.
    return QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
}

// A broker with one account and a subscriber to every topic, for one test.
class MqttReport : public ::testing::Test {
protected:
    void SetUp() override {
        useFreshFolders();
        dir_ = makeTempFolder();
        port_ = freePort();
        const std::string passwords = dir_ + "/passwords";
        const pid_t p =
            spawn({"/usr/bin/mosquitto_passwd", "-b", "-c", passwords, kUser, kPassword},
                  dir_ + "/passwd.log");
        ASSERT_GT(p, 0);
        // The password file has to be complete before the broker reads it.
        waitpid(p, nullptr, 0);
        ASSERT_TRUE(saveCfgValueInt("mqtt", "enable", 2));
        mqttLibInit();
        // A port taken between choosing and binding it makes the broker fail: try another.
        for (int attempt = 0; attempt < 3 && !ready_; ++attempt) {
            port_ = freePort();
            {
                // The inner block closes the file, which flushes it before the broker starts.
                std::ofstream conf(dir_ + "/broker.conf");
                // Started as root, mosquitto would otherwise switch to another user, who may not
                // be able to read the files of this folder.
                conf << "user root\nlistener " << port_ << " 127.0.0.1\nallow_anonymous false\n"
                     << "password_file " << passwords << "\npersistence false\n";
            }
            broker_ =
                spawn({"/usr/sbin/mosquitto", "-c", dir_ + "/broker.conf"}, dir_ + "/broker.log");
            ASSERT_GT(broker_, 0);
            ASSERT_TRUE(saveCfgValueInt("mqtt", "port", port_));
            // The subscriber is ready once a probe it was started before arrives.
            for (int wait = 0; wait < 30 && !ready_; ++wait) {
                ready_ = subscriberReady();
                if (!ready_) std::this_thread::sleep_for(std::chrono::milliseconds(100));
            }
            if (!ready_) {
                stop(subscriber_);
                stop(broker_);
                // Clearing both pids lets the next attempt start a new subscriber and keeps
                // TearDown from signalling processes already reaped.
                subscriber_ = broker_ = -1;
            }
        }
        // A failure here skips the test body but still runs TearDown, where stop ignores the pids
        // of -1.
        ASSERT_TRUE(ready_) << "no broker or subscriber";
    }
    void TearDown() override {
        stop(subscriber_);
        stop(broker_);
        mqttLibCleanup();
    }
    bool subscriberReady() {
        // A subscriber started before the broker listened has given up: start another.
        if (subscriber_ > 0 && waitpid(subscriber_, nullptr, WNOHANG) == subscriber_)
            subscriber_ = -1;
        if (subscriber_ <= 0)
            subscriber_ =
                spawn({"/usr/bin/mosquitto_sub", "-h", "127.0.0.1", "-p", std::to_string(port_),
                       "-u", kUser, "-P", kPassword, "-v", "-t", "#"},
                      dir_ + "/sub.log");
        // Sent on each call, so several probes can reach the log; received() therefore removes
        // them all.
        mqttPublish("/probe", "ready", false);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        return linesOf(dir_ + "/sub.log").contains("/probe ready");
    }
    // What arrived after the probes, waiting until count lines are there.
    QStringList received(int count) {
        QStringList lines;
        // Gives up after 50 rounds of 100 ms, about 5 seconds, and returns what is there, so
        // callers check the size themselves. A count of 0 is met by the first read.
        for (int i = 0; i < 50; ++i) {
            lines = linesOf(dir_ + "/sub.log");
            lines.removeAll("/probe ready");
            if (lines.size() >= count) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return lines;
    }

    std::string dir_;
    int port_ = 0;
    pid_t broker_ = -1;
    pid_t subscriber_ = -1;
    bool ready_ = false;
};

}  // namespace

TEST_F(MqttReport, ReportsCarryTheTopicsAndMembersInOrder) {
    EXPECT_TRUE(reportDeviceOnline("S1"));
    EXPECT_TRUE(reportDeviceProperties("S1", "10.0.0.5", "1.2", "M"));
    EXPECT_TRUE(reportDeviceOffline("S1"));
    const QStringList lines = received(3);
    ASSERT_EQ(lines.size(), 3);
    // Compared as whole text, so the order of the members and the spaces after colons and commas
    // count as well.
    EXPECT_EQ(lines[0], "/PNQW-TX/S1/online {\"deviceId\": \"S1\"}");
    EXPECT_EQ(lines[1],
              "/PNQW-TX/S1/properties/report {\"deviceId\": \"S1\", \"properties\": {\"ip\": "
              "\"10.0.0.5\", \"sysVersion\": \"1.2\", \"deviceModel\": \"M\", \"companyCode\": "
              "\"Lumo\"}}");
    EXPECT_EQ(lines[2], "/PNQW-TX/S1/offline {\"deviceId\": \"S1\"}");
}

// The driver's "not supported" sentence in place of a model is no model: it is sent empty.
TEST_F(MqttReport, ANotSupportedSentenceIsNoModel) {
    // The code page is shared by the process, so it is put back after the loop.
    const LumoUInt before = lang_get_cur_code_page();
    QStringList sentences;
    for (const LumoUInt codePage : {936u, 20127u}) {
        ASSERT_EQ(lang_set_code_page(codePage), 0) << codePage;
        sentences << QString::fromUtf8(from_default_language("设备不支持", nullptr));
        ASSERT_TRUE(reportDeviceProperties("S1", "10.0.0.5", "1.2", sentences.back()));
    }
    lang_set_code_page(before);
    // The loop ends with 20127, so the last sentence is the English one; the one for 936 comes
    // before it.
    EXPECT_EQ(sentences.back(), "Not supported by the device");
    const QStringList lines = received(2);
    ASSERT_EQ(lines.size(), 2);
    for (const QString& line : lines)
        EXPECT_TRUE(line.contains("\"deviceModel\": \"\",")) << line.toStdString();
}

TEST_F(MqttReport, AQuoteInTheSerialStillGivesJson) {
    // The serial holds a bare quote, which would end the JSON string early, and a backslash before
    // x, which JSON does not know as an escape.
    const QString serial = "S\"1\\x";
    ASSERT_TRUE(reportDeviceProperties(serial, "10.0.0.5", "1.2", "M"));
    const QStringList lines = received(1);
    ASSERT_EQ(lines.size(), 1);
    // The topic contains no space, so the payload starts after the first one.
    const QString payload = lines[0].mid(lines[0].indexOf(' ') + 1);
    const std::string file = dir_ + "/payload.json";
    {
        std::ofstream out(file);
        out << payload.toStdString();
    }
    const pid_t check = spawn({"/usr/bin/python3", "-m", "json.tool", file}, dir_ + "/json.log");
    int status = -1;
    waitpid(check, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << payload.toStdString();
}

TEST_F(MqttReport, EnableZeroSendsNothing) {
    ASSERT_TRUE(saveCfgValueInt("mqtt", "enable", 0));
    EXPECT_FALSE(reportDeviceOnline("S1"));
    ASSERT_TRUE(saveCfgValueInt("mqtt", "enable", 1));
    // A later report serves as the marker: had S1 been sent, its line would stand before that of
    // S2. This shows the silence without waiting for a timeout.
    EXPECT_TRUE(reportDeviceOnline("S2"));
    const QStringList lines = received(1);
    ASSERT_EQ(lines.size(), 1);
    EXPECT_TRUE(lines[0].startsWith("/PNQW-TX/S2/online"));
}

TEST_F(MqttReport, AWrongAccountOrAClosedPortFailsWithinTheBound) {
    ASSERT_TRUE(saveCfgValueString("mqtt", "password", "wrong"));
    EXPECT_FALSE(reportDeviceOnline("S1"));
    // The right password is restored so that the next failure can come from the port alone.
    ASSERT_TRUE(saveCfgValueString("mqtt", "password", kPassword));
    ASSERT_TRUE(saveCfgValueInt("mqtt", "port", freePort()));
    ASSERT_TRUE(saveCfgValueInt("mqtt", "connectTimeout", 1));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(reportDeviceOnline("S1"));
    EXPECT_LT(timer.elapsed(), 1500);
}

// A peer that takes the connection but never answers it: the report gives up at the bound.
TEST_F(MqttReport, ASilentBrokerFailsAtTheBound) {
    const int silent = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    ASSERT_EQ(bind(silent, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // The kernel completes connections to a listening socket without accept, so the client
    // connects and then waits for an MQTT answer that does not come.
    ASSERT_EQ(listen(silent, 4), 0);
    ASSERT_EQ(getsockname(silent, reinterpret_cast<sockaddr*>(&a), &len), 0);
    ASSERT_TRUE(saveCfgValueInt("mqtt", "port", ntohs(a.sin_port)));
    ASSERT_TRUE(saveCfgValueInt("mqtt", "connectTimeout", 2));
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(reportDeviceOnline("S1"));
    // The lower bound shows that the report waited out its 2 seconds instead of failing at once,
    // with 100 ms allowed for timer inaccuracy.
    EXPECT_GE(timer.elapsed(), 1900);
    EXPECT_LT(timer.elapsed(), 4000);
    close(silent);
}

TEST_F(MqttReport, ChoosingTheSimulatedScannerReportsItAndClosingReportsOffline) {
    // At start a sister build's source finds no scanner of its own: the window opens without a
    // device and reports nothing.
    ASSERT_TRUE(saveCfgValueString("twain", "source", "Tervana RV34 Scanner"));
    ScriptedPrompts prompts;
    ForeignBoxCloser foreign;  // the source's own box about the missing scanner
    MainWindow window("english");
    window.show();
    ASSERT_EQ(window.device(), nullptr);
    EXPECT_TRUE(received(0).isEmpty());
    // Plugged in only after the window is open, so the device can enter through the selection
    // dialog alone.
    Simulator sim("sheets=1");
    ASSERT_TRUE(sim.plugged());
    DialogDriver driver("Dialog_Twain_Source_Select", [](QWidget* w) {
        auto* list = w->findChild<QListWidget*>("listWidget");
        for (int i = 0; i < list->count(); ++i)
            if (list->item(i)->text().startsWith(kT72Source)) list->setCurrentRow(i);
        w->findChild<QPushButton*>("pushButton_OK")->click();
    });
    window.action("act_selectDevice")->trigger();
    ASSERT_TRUE(driver.acted());
    ASSERT_NE(window.device(), nullptr);
    const QStringList lines = received(2);
    ASSERT_EQ(lines.size(), 2);
    // The topic begins with a slash, so part 0 is empty, part 1 is PNQW-TX and part 2 the serial.
    const QString serial = lines[0].section('/', 2, 2);
    EXPECT_FALSE(serial.isEmpty());
    EXPECT_EQ(lines[0], "/PNQW-TX/" + serial + "/online {\"deviceId\": \"" + serial + "\"}");
    // Address, version and model depend on the machine and the device, so the fixed start and end
    // are compared.
    EXPECT_TRUE(lines[1].startsWith("/PNQW-TX/" + serial + "/properties/report {\"deviceId\": \"" +
                                    serial + "\", \"properties\": {\"ip\": "));
    EXPECT_TRUE(lines[1].contains("\"companyCode\": \"Lumo\"}}"));
    window.closeDevice();
    // The log keeps growing: the offline line is the third, after the two already checked.
    const QStringList after = received(3);
    ASSERT_EQ(after.size(), 3);
    EXPECT_EQ(after[2], "/PNQW-TX/" + serial + "/offline {\"deviceId\": \"" + serial + "\"}");
}
