// The whole road of a scan in the application: the acquire action, the build's T5516 source
// through our manager, a simulated t72, pages into the cache, the page list and the viewer, the
// action states during and after, and the ways a scan ends early.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTimer>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <thread>

#include "QarnImgFmt.h"
#include "action_table.h"
#include "app_config.h"
#include "device_user.h"
#include "disk_space.h"
#include "main_window.h"
#include "qarnbase/image.h"
#include "status_bar.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

constexpr char kContinueText[] = "This scan is complete. Do you want to continue scanning?";
constexpr char kForcedStopText[] = "this scan was forced to stop";
constexpr char kStartFailedText[] = "The scan could not be started";
// The driver's texts of a paper jam and of an empty feeder, in its default language.
constexpr char kJamText[] = "扫描仪卡纸";
constexpr char kNoPaperText[] = "无纸";

// The enabled states the truth table gives the actions the shell handles, and the disabled state
// of every action whose handler is later work.
void expectActionStates(MainWindow& w, bool scanning, bool device) {
    SCOPED_TRACE(scanning ? "while scanning" : "not scanning");
    const bool idleWithDevice = device && !scanning;
    EXPECT_EQ(w.action("act_acquire")->isEnabled(), idleWithDevice);
    EXPECT_EQ(w.action("act_reacquire")->isEnabled(), idleWithDevice);
    EXPECT_EQ(w.action("act_acquireSingle")->isEnabled(), idleWithDevice);
    EXPECT_EQ(w.scanMenu()->isEnabled(), !scanning);
    EXPECT_EQ(w.acquireIntoBox()->isEnabled(), !scanning);
    EXPECT_EQ(w.thumbnail()->acceptDrops(), !scanning);
    EXPECT_TRUE(w.action("act_exit")->isEnabled());
    for (std::size_t i = 0; i < kActionRowCount; ++i) {
        if (!kActionRows[i].handled) {
            EXPECT_FALSE(w.action(kActionRows[i].name)->isEnabled()) << kActionRows[i].name;
        }
    }
    // Scan and Rescan take the shortcuts away for the length of the scan.
    EXPECT_EQ(w.action("act_acquire")->shortcut().isEmpty(), scanning);
    EXPECT_EQ(w.action("act_exit")->shortcut().isEmpty(), scanning);
}

// True when every quantisation table of the JPEG file is all ones, as quality 100 writes them.
bool jpegHasQuality100(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return false;
    const QByteArray data = file.readAll();
    int tables = 0;
    for (int i = 0; i + 4 < data.size(); ++i) {
        if (uchar(data[i]) != 0xFF || uchar(data[i + 1]) != 0xDB) continue;
        const int length = (uchar(data[i + 2]) << 8) | uchar(data[i + 3]);
        int p = i + 4;
        const int end = i + 2 + length;
        while (p < end && end <= data.size()) {
            const bool sixteenBits = (uchar(data[p]) >> 4) != 0;
            ++p;
            for (int k = 0; k < 64; ++k) {
                const int q =
                    sixteenBits ? (uchar(data[p]) << 8) | uchar(data[p + 1]) : uchar(data[p]);
                if (q != 1) return false;
                p += sixteenBits ? 2 : 1;
            }
            ++tables;
        }
        i = end - 1;
    }
    return tables > 0;
}

int bmpBitCount(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return -1;
    const QByteArray head = file.read(30);
    if (head.size() < 30 || !head.startsWith("BM")) return -1;
    return uchar(head[28]) | (uchar(head[29]) << 8);
}

// Presses Close on the source's progress dialog once it shows how a scan ended, as its user
// does (a failed scan stays on screen until then, while the scan has ended), keeping the texts
// it showed.
class ProgressDialogCloser {
public:
    ProgressDialogCloser() {
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            for (QWidget* w : QApplication::topLevelWidgets()) {
                if (w->objectName() != "Dialog_progress_ui" || !w->isVisible()) continue;
                auto* close = w->findChild<QPushButton*>("pbtn_close");
                auto* label = w->findChild<QLabel*>("label");
                if (!close || !close->isVisible()) continue;
                if (label) texts_ << label->text();
                close->click();
            }
        });
        timer_.start(100);
    }
    const QStringList& texts() const { return texts_; }

private:
    QTimer timer_;
    QStringList texts_;
};

// Ends the test program when the GUI thread does not come back in time: a wait that runs no Qt
// events would freeze the window for ever, and no check on that thread could report it.
class FreezeWatch {
public:
    explicit FreezeWatch(const char* what, std::chrono::seconds limit = std::chrono::seconds(60))
        : thread_([this, what, limit] {
              std::unique_lock<std::mutex> lock(mutex_);
              if (!ended_.wait_for(lock, limit, [this] { return done_; })) {
                  std::fprintf(stderr, "FAILED: %s froze the GUI thread\n", what);
                  std::_Exit(1);
              }
          }) {}
    ~FreezeWatch() {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            done_ = true;
        }
        ended_.notify_all();
        thread_.join();
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    std::thread thread_;
};

class ScanRoad : public ::testing::Test {
protected:
    void SetUp() override {
        useFreshFolders();
        chooseT72Source();
        prompts_.answer = [](const PromptSeen& p) {
            // No to "continue scanning?", the first button elsewhere.
            return p.text.contains(kContinueText) ? 1 : 0;
        };
    }
    void TearDown() override {
        replaceFreeSpaceProbe(nullptr);
        if (window_) {
            window_->hide();
            window_.reset();
        }
    }
    void openWindow() {
        window_ = std::make_unique<MainWindow>("english");
        window_->show();
        QObject::connect(
            window_.get(), &MainWindow::post_new_image, window_.get(),
            [this](const QString& f) { posted_ << f; }, Qt::QueuedConnection);
    }
    QString sessionFolder() const { return getCachePath() + window_->sessionId() + "/"; }
    // Triggers Scan and waits for the end of the scan and its question.
    void scan() {
        const std::size_t before = prompts_.seen.size();
        window_->action("act_acquire")->trigger();
        ASSERT_TRUE(waitFor([&] {
            if (window_->isScanning()) return false;
            for (std::size_t i = before; i < prompts_.seen.size(); ++i)
                if (prompts_.seen[i].text.contains(kContinueText) ||
                    prompts_.seen[i].text.contains(kForcedStopText))
                    return true;
            return false;
        })) << "the scan did not end";
    }
    void setColourMode(const char* mode) {
        LumoTwainCapValue v{};
        v.type = LUMO_TWAIN_STR255;
        std::strcpy(v.value.stringValue, mode);
        ASSERT_EQ(LumoTwain_SetCapbility(window_->device()->sourceHandle(), 0x8803, &v, 0), 0u);
    }
    std::vector<LumoThumbItemInfo> items() const {
        std::vector<LumoThumbItemInfo> infos;
        window_->thumbnail()->getItemInfos(infos);
        return infos;
    }

    ScriptedPrompts prompts_;
    ForeignBoxCloser foreign_;
    ProgressDialogCloser progress_;
    std::unique_ptr<MainWindow> window_;
    QStringList posted_;
};

}  // namespace

// Without a scanner the window says so and asks for one; no source is tried.
TEST_F(ScanRoad, WithoutAScannerTheStatusAsksForADevice) {
    openWindow();
    EXPECT_EQ(window_->device(), nullptr);
    EXPECT_EQ(window_->statusBarWidget()->statusText(),
              "No scanner of the installed sources is attached");
    EXPECT_FALSE(window_->statusBarWidget()->statusIsError());
    expectActionStates(*window_, false, false);
}

TEST_F(ScanRoad, ThreeDuplexSheetsBecomeSixCachedPagesInOrder) {
    Simulator sim("sheets=3");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    ASSERT_NE(window_->device(), nullptr);
    EXPECT_TRUE(window_->statusBarWidget()->statusText().startsWith("Device "));
    EXPECT_TRUE(window_->statusBarWidget()->statusText().endsWith(" is open"));
    expectActionStates(*window_, false, true);

    bool checkedWhileScanning = false;
    QObject::connect(window_->thumbnail(), &LumoThumbnail::itemCountChanged, window_.get(), [&] {
        if (window_->isScanning() && !checkedWhileScanning) {
            checkedWhileScanning = true;
            expectActionStates(*window_, true, true);
        }
    });
    scan();
    EXPECT_TRUE(checkedWhileScanning);

    const QStringList files = filesIn(sessionFolder());
    ASSERT_EQ(files.size(), 6);
    for (const QString& f : files) {
        EXPECT_TRUE(f.endsWith(".jpg")) << f.toStdString();
        EXPECT_TRUE(jpegHasQuality100(f)) << f.toStdString();
    }
    // Six thumbnails, in the order the pages came.
    ASSERT_EQ(posted_.size(), 6);
    const auto infos = items();
    ASSERT_EQ(infos.size(), 6u);
    for (int i = 0; i < 6; ++i) EXPECT_EQ(infos[i].fileName, posted_[i]) << i;
    // The viewer shows the last page.
    EXPECT_EQ(window_->currentFile(), posted_.last());
    LumoImage shown = window_->viewer()->getImage();
    ASSERT_NE(shown, nullptr);
    LumoImageInfo info{};
    ASSERT_EQ(LumoBase_GetImageInfo(shown, &info), 0u);
    LumoImgFmtLoadInfo file{};
    LumoImage loaded = nullptr;
    ASSERT_EQ(LumoImgFmt_LoadImage(posted_.last().toUtf8().constData(), 0, &file, 0, 0, &loaded),
              0u);
    LumoBase_DestroyImage(loaded);
    EXPECT_EQ(info.width, file.width);
    EXPECT_EQ(info.height, file.height);
    expectActionStates(*window_, false, true);
    EXPECT_EQ(window_->failedPages(), 0);
}

TEST_F(ScanRoad, BlackAndWhitePagesAreCachedAsOneBitBmp) {
    Simulator sim("sheets=1");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    ASSERT_NE(window_->device(), nullptr);
    setColourMode("黑白");
    scan();
    const QStringList files = filesIn(sessionFolder());
    ASSERT_EQ(files.size(), 2);
    for (const QString& f : files) {
        EXPECT_TRUE(f.endsWith(".bmp")) << f.toStdString();
        EXPECT_EQ(bmpBitCount(f), 1) << f.toStdString();
    }
}

TEST_F(ScanRoad, LowSpaceMidFeedStopsAfterThePageThatNoticedIt) {
    Simulator sim("sheets=3");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    ASSERT_NE(window_->device(), nullptr);
    // Plenty for the check before the start and the first two pages, then short.
    std::atomic<int> asked{0};
    replaceFreeSpaceProbe([&](const QString&) -> qint64 {
        return ++asked <= 3 ? qint64(1) << 40 : kScanFreeSpaceLimit;
    });
    scan();
    EXPECT_EQ(filesIn(sessionFolder()).size(), 3);
    EXPECT_EQ(window_->thumbnail()->getItemCount(), 3);
    ASSERT_TRUE(prompts_.saw(kForcedStopText));
    EXPECT_EQ(prompts_.seen.back().buttons, QStringList{kButtonOk}) << "only OK, no continuing";
    EXPECT_FALSE(prompts_.saw(kContinueText));
    expectActionStates(*window_, false, true);
}

// The source's progress dialog shows the jam until its user closes it; the pages before the jam
// stay, and the scan then ends as any other.
TEST_F(ScanRoad, AJamShowsItsTextAndKeepsThePagesBeforeIt) {
    Simulator sim("sheets=3,jam=2");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    ASSERT_NE(window_->device(), nullptr);
    scan();
    EXPECT_EQ(filesIn(sessionFolder()).size(), 2);
    EXPECT_EQ(window_->thumbnail()->getItemCount(), 2);
    // The scan ends at once; the dialog shows the jam until its user closes it.
    EXPECT_TRUE(
        waitFor([&] { return progress_.texts().contains(kJamText); }, std::chrono::seconds(10)))
        << progress_.texts().join(" | ").toStdString();
    EXPECT_EQ(window_->failedPages(), 0);
    expectActionStates(*window_, false, true);
    // The dialog said why: the end of the scan adds nothing.
    EXPECT_FALSE(prompts_.saw("The scan stopped"));
}

// Without the source's progress dialog (CAP_INDICATORS off) the application itself says that
// the feed stopped on a jam, not that the scan ended normally.
TEST_F(ScanRoad, AJamWithoutTheSourcesProgressDialogIsToldAtTheEnd) {
    Simulator sim("sheets=3,jam=2");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    ASSERT_NE(window_->device(), nullptr);
    LumoTwainCapValue off{};
    off.type = LUMO_TWAIN_BOOL;
    off.value.boolValue = 0;
    ASSERT_EQ(LumoTwain_SetCapbility(window_->device()->sourceHandle(), 0x100B, &off, 0), 0u);
    scan();
    EXPECT_EQ(window_->thumbnail()->getItemCount(), 2);
    EXPECT_TRUE(prompts_.saw("The scan stopped: the paper jammed."));
    EXPECT_TRUE(progress_.texts().isEmpty()) << progress_.texts().join(" | ").toStdString();

    // The next scan ends normally and says nothing of the jam before.
    sim.command("send t72 clear-conditions");
    sim.command("send t72 load 1");
    const std::size_t before = prompts_.seen.size();
    scan();
    for (std::size_t i = before; i < prompts_.seen.size(); ++i)
        EXPECT_FALSE(prompts_.seen[i].text.contains("The scan stopped"));
}

// A page the bridge could not read (its event 4, raised on the image thread) is counted and told
// at the end of the scan; the next scan starts with none.
TEST_F(ScanRoad, APageTheBridgeCannotReadIsCountedInTheEndOfTheScan) {
    Simulator sim("sheets=2");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    ASSERT_NE(window_->device(), nullptr);
    DeviceUser* device = window_->device();
    std::atomic<int> raised{0};
    const QMetaObject::Connection lost = QObject::connect(
        device, &DeviceUser::newImage, device,
        [&](void*) {
            if (raised++ == 0) device->handleBridgeEvent(LUMO_TWAIN_EVENT_PAGE_UNREADABLE);
        },
        Qt::DirectConnection);
    scan();
    EXPECT_TRUE(prompts_.saw("1 page(s) from the scanner could not be read and are missing."));
    QObject::disconnect(lost);

    sim.command("send t72 load 1");
    const std::size_t before = prompts_.seen.size();
    scan();
    for (std::size_t i = before; i < prompts_.seen.size(); ++i)
        EXPECT_FALSE(prompts_.seen[i].text.contains("could not be read"));
}

// An empty feeder fails the start: the progress dialog, on the GUI thread that waits in the
// start, shows why; once its user closes it the window reports the failed start.
TEST_F(ScanRoad, AnEmptyFeederEndsTheStartWithItsText) {
    Simulator sim("sheets=0");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    ASSERT_NE(window_->device(), nullptr);
    {
        FreezeWatch watch("the start on an empty feeder");
        window_->action("act_acquire")->trigger();
    }
    EXPECT_TRUE(waitFor([&] { return !window_->isScanning() && prompts_.saw(kStartFailedText); }));
    // The closer presses Close on its next round, which may come after the window's report.
    EXPECT_TRUE(
        waitFor([&] { return progress_.texts().contains(kNoPaperText); }, std::chrono::seconds(10)))
        << progress_.texts().join(" | ").toStdString();
    EXPECT_FALSE(prompts_.saw(kContinueText));
    EXPECT_TRUE(filesIn(sessionFolder()).isEmpty());
    EXPECT_EQ(window_->thumbnail()->getItemCount(), 0);
    expectActionStates(*window_, false, true);
    EXPECT_TRUE(window_->statusBarWidget()->statusIsError());
    EXPECT_TRUE(window_->statusBarWidget()->statusText().contains(kStartFailedText));

    // Paper in the feeder: the next scan runs, and the red line of the failed start goes.
    sim.command("send t72 load 1");
    scan();
    EXPECT_EQ(window_->thumbnail()->getItemCount(), 2);
    EXPECT_FALSE(window_->statusBarWidget()->statusIsError());
    EXPECT_FALSE(window_->statusBarWidget()->statusText().contains(kStartFailedText));
}

// The reason the real sources give for an empty feeder is told in words, in the window's
// language, on each family's source.
TEST_F(ScanRoad, AnEmptyFeederIsToldInWordsOnEachFamily) {
    const struct {
        const char* model;
        const char* settings;
        const char* source;
        const char* language;
        const char* text;
    } cases[] = {
        {"t72", "sheets=0", kT72Source, "english",
         "The scan could not be started: the feeder is empty."},
        {"t74", "sheets=0", "Tervana RV34 Scanner", "chinese", "无法开始扫描：进纸器中没有纸张。"},
        {"t86", "sheets=0,pid=0x8610", "Tervana RV32 Scanner", "english",
         "The scan could not be started: the feeder is empty."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.model);
        ASSERT_TRUE(saveCfgValueString("twain", "source", c.source));
        Simulator sim(c.settings, c.model);
        ASSERT_TRUE(sim.plugged());
        const LanguageTable table(c.language);
        ASSERT_TRUE(table.loaded());
        window_ = std::make_unique<MainWindow>(c.language);
        window_->show();
        ASSERT_NE(window_->device(), nullptr);
        prompts_.seen.clear();
        window_->action("act_acquire")->trigger();
        ASSERT_TRUE(waitFor([&] { return !window_->isScanning() && !prompts_.seen.empty(); }));
        EXPECT_EQ(prompts_.seen.back().text.toStdString(), c.text);
        EXPECT_EQ(window_->statusBarWidget()->statusText().toStdString(), c.text);
        window_.reset();
    }
}

// A device state that stops the start (the source's own status, not a TWAIN condition) is told
// in words, in the window's language.
TEST_F(ScanRoad, ADeviceStateAtTheStartIsToldInWords) {
    const struct {
        const char* settings;
        const char* language;
        const char* text;
    } cases[] = {
        {"cover-open=1", "english", "The scan could not be started: the scanner cover is open."},
        {"cover-open=1", "chinese", "无法开始扫描：扫描仪盖板已打开。"},
        {"skew=1", "vietnam", "Không thể bắt đầu quét: một tờ giấy bị nạp lệch."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.settings) + " " + c.language);
        Simulator sim(std::string("sheets=2,") + c.settings);
        ASSERT_TRUE(sim.plugged());
        const LanguageTable table(c.language);
        ASSERT_TRUE(table.loaded());
        window_ = std::make_unique<MainWindow>(c.language);
        window_->show();
        ASSERT_NE(window_->device(), nullptr);
        prompts_.seen.clear();
        window_->action("act_acquire")->trigger();
        ASSERT_TRUE(waitFor([&] { return !window_->isScanning() && !prompts_.seen.empty(); }));
        EXPECT_EQ(prompts_.seen.back().text.toStdString(), c.text);
        EXPECT_EQ(window_->statusBarWidget()->statusText().toStdString(), c.text);
        window_.reset();
    }
}

// A scan whose scanner has gone says so in a box, in the window's language, and the window asks
// for a device again.
TEST_F(ScanRoad, AScanWithoutItsScannerSaysSoInABox) {
    const struct {
        const char* language;
        const char* text;
    } cases[] = {
        {"english",
         "No scanner is attached, so nothing was scanned. Connect the scanner, switch it on, then "
         "choose it in Scan > Select device source."},
        {"chinese",
         "未连接扫描仪，因此没有扫描。请连接扫描仪并打开电源，然后在“扫描 > 选择设备源”中选择它。"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.language);
        Simulator sim("sheets=1");
        ASSERT_TRUE(sim.plugged());
        const LanguageTable table(c.language);
        ASSERT_TRUE(table.loaded());
        window_ = std::make_unique<MainWindow>(c.language);
        window_->show();
        ASSERT_NE(window_->device(), nullptr);
        sim.command("unplug t72");
        prompts_.seen.clear();
        window_->action("act_acquire")->trigger();
        ASSERT_TRUE(waitFor([&] { return !window_->isScanning() && !prompts_.seen.empty(); }));
        EXPECT_EQ(prompts_.seen.back().text.toStdString(), c.text);
        EXPECT_EQ(window_->device(), nullptr);
        window_.reset();
    }
}

TEST_F(ScanRoad, PagesThatCannotBeCachedAreCountedShownAndReported) {
    Simulator sim("sheets=1");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    ASSERT_NE(window_->device(), nullptr);
    // A file where the run's cache folder would go: every save fails.
    QDir().mkpath(getCachePath());
    QFile blocker(getCachePath() + window_->sessionId());
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    scan();
    EXPECT_EQ(window_->failedPages(), 2);
    EXPECT_EQ(window_->thumbnail()->getItemCount(), 0);
    EXPECT_TRUE(window_->statusBarWidget()->statusIsError());
    EXPECT_TRUE(window_->statusBarWidget()->statusText().contains("could not be saved"));
    EXPECT_TRUE(prompts_.saw("2 page(s) could not be saved to the cache."));
}
