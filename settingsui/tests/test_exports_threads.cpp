// The library as the access layer uses it: loaded by its full path into a program with no Qt
// application object of its own. The exports start one UI thread, run every dialog there and
// wait for the user's answers; the progress dialog follows the notify events and reports stop
// and close through the caller's callback.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QTest>
#include <QThread>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <future>
#include <mutex>
#include <sstream>
#include <thread>
#include <vector>

#include "QarnBase.h"
#include "QarnTwainUI.h"
#include "qarn_winmsg/winmsg.h"
#include "support/ui_poke.h"

using namespace qarn;
using namespace qarn::twainui::test;

namespace {

// The exports, bound by name from the built library.
struct library {
    void* module = nullptr;
    decltype(&::twainui_init) init = nullptr;
    decltype(&::show_progress_ui) show_progress = nullptr;
    decltype(&::show_messagebox_ui) messagebox = nullptr;
    decltype(&::choose_scanner) choose = nullptr;
    decltype(&::abnormal_image) abnormal = nullptr;
    decltype(&::close_ui) close = nullptr;
    decltype(&::get_ui_handle) handle = nullptr;

    library() {
        // With the variable unset or the load failing, module and all function pointers stay null,
        // and SetUp reports it for each test.
        const char* path = std::getenv("QARN_TWAINUI_LIB");
        // RTLD_LOCAL keeps the library's symbols out of the program's global lookup, so the
        // exports are reached through dlsym alone.
        module = path ? dlopen(path, RTLD_NOW | RTLD_LOCAL) : nullptr;
        if (!module) return;
        bind(init, "twainui_init");
        bind(show_progress, "show_progress_ui");
        bind(messagebox, "show_messagebox_ui");
        bind(choose, "choose_scanner");
        bind(abnormal, "abnormal_image");
        bind(close, "close_ui");
        bind(handle, "get_ui_handle");
    }
    template <typename F>
    void bind(F& f, const char* name) {
        // F comes from decltype of the declared export, so the pointer follows the header's
        // signature. A name the library lacks gives null.
        f = reinterpret_cast<F>(dlsym(module, name));
    }
};

// Loaded on first use and shared by all tests of the fixture, so the UI thread and its state carry
// over from one test to the next.
library& lib() {
    static library l;
    return l;
}

// UI codes the dialogs raised, with the thread each came on.
struct code_log {
    // Codes arrive on a thread other than the test's, so both vectors are changed under this lock.
    std::mutex lock;
    std::vector<std::int32_t> codes;
    std::vector<std::thread::id> threads;
    // Returns a copy made under the lock, so a test can poll and compare while codes still come
    // in.
    std::vector<std::int32_t> snapshot() {
        std::lock_guard<std::mutex> g(lock);
        return codes;
    }
};

std::int32_t record_code(std::int32_t code, void* context) {
    // The context is the code_log whose address show_progress handed to the library, so the log
    // has to outlive the callbacks.
    auto* log = static_cast<code_log*>(context);
    std::lock_guard<std::mutex> g(log->lock);
    log->codes.push_back(code);
    log->threads.push_back(std::this_thread::get_id());
    return 1;
}

std::thread::id ui_thread_id() {
    std::thread::id id;
    // on_ui blocks until the lambda has run, so id is set before it is returned.
    on_ui([&] { id = std::this_thread::get_id(); });
    return id;
}

class Exports : public ::testing::Test {
protected:
    // A fatal failure in SetUp makes gtest skip the test body, which would otherwise call null
    // pointers.
    void SetUp() override { ASSERT_NE(lib().module, nullptr) << "QARN_TWAINUI_LIB not loaded"; }
    void TearDown() override {
        // Each test ends with everything closed, whatever it left open. The init that follows is
        // needed for find_window, which posts to the UI thread and waits for its answer.
        lib().close(-1);
        // The source's close has ended the UI thread's work, its windows gone; the next start
        // wakes it.
        lib().init();
        EXPECT_EQ(find_window("Dialog_progress_ui"), nullptr);
    }

    // A progress dialog shown from this thread, with its notify function.
    void show_progress(code_log& log) {
        // The library fills in the notify function and its context. A second call replaces both,
        // so notify() then speaks to the newer dialog.
        lib().show_progress(nullptr, record_code, &log, &notify_, &notify_context_);
        ASSERT_NE(notify_, nullptr);
        // Waits until the dialog is visible, so that the tests can read its children straight
        // afterwards.
        ASSERT_NE(wait_for_window("Dialog_progress_ui"), nullptr);
    }
    void notify(std::int32_t event, const char* text, std::int32_t value) {
        notify_(event, const_cast<char*>(text), value, notify_context_);
    }
    // The slots are queued: let the UI thread take what was posted.
    static void settle() {
        // The blocking call queues behind the events already posted, so these are handled first;
        // processEvents then takes those they posted in turn.
        on_ui([] { QCoreApplication::processEvents(); });
    }

    sane::progress_notify_func notify_ = nullptr;
    void* notify_context_ = nullptr;
};

// Tests a true first call only while it runs ahead of the fixture's other tests, since TearDown
// calls init as well.
TEST_F(Exports, FirstCallsFromManyThreadsWaitForOneStart) {
    constexpr int callers = 6;
    // A start line: each caller counts itself and spins until all six have arrived, so that the
    // init calls overlap as closely as possible.
    std::atomic<int> ready{0};
    std::vector<std::future<bool>> seen;
    for (int i = 0; i < callers; ++i) {
        seen.push_back(std::async(std::launch::async, [&] {
            ++ready;
            while (ready < callers) std::this_thread::yield();
            lib().init();
            // Whoever returns finds the UI thread's application running.
            return QCoreApplication::instance() != nullptr;
        }));
    }
    for (auto& s : seen) {
        // The time limit turns a start that never finishes into a failure with a message.
        ASSERT_EQ(s.wait_for(std::chrono::seconds(20)), std::future_status::ready)
            << "a first call waits for ever";
        EXPECT_TRUE(s.get());
    }
    // The UI thread has to be the library's own, not the thread that runs the tests.
    EXPECT_NE(ui_thread_id(), std::this_thread::get_id());
    const std::thread::id first = ui_thread_id();
    lib().init();
    EXPECT_EQ(ui_thread_id(), first) << "a second call started another UI thread";
}

TEST_F(Exports, ProgressFollowsTheScanAndClosesItselfAfterSuccess) {
    code_log log;
    show_progress(log);
    // The defaults a user gets: the built-in language's texts.
    EXPECT_EQ(label_text("Dialog_progress_ui", "label"), QString::fromUtf8("开始扫描..."));
    EXPECT_FALSE(button_visible("Dialog_progress_ui", "pbtn_cancelScan"));
    EXPECT_FALSE(button_visible("Dialog_progress_ui", "pbtn_close"));
    // Handle 1 belongs to the progress dialog. It is a native window handle, so class, title and
    // visibility are read back through winmsg and not through Qt.
    void* window = lib().handle(1);
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(winmsg::window_class_name(static_cast<winmsg::window_handle>(window)),
              "Qt51515QWindowIcon");
    EXPECT_EQ(winmsg::window_text(static_cast<winmsg::window_handle>(window)), "扫描状态");
    EXPECT_TRUE(winmsg::is_window_visible(static_cast<winmsg::window_handle>(window)));
    // Kinds without an open window answer null, even while the progress dialog is up.
    EXPECT_EQ(lib().handle(3), nullptr);
    EXPECT_EQ(lib().handle(8), nullptr);

    // Event 8 sets the status text and brings up the stop button, which was hidden until now.
    notify(8, "Feeding", 7);
    settle();
    EXPECT_EQ(label_text("Dialog_progress_ui", "label"), "Feeding");
    EXPECT_TRUE(button_visible("Dialog_progress_ui", "pbtn_cancelScan"));
    // Event 10 reports received images. The values 1, 2 and 3 leave the label at 3.
    for (int i = 0; i < 3; ++i) notify(10, nullptr, i + 1);
    notify(15, nullptr, 1);  // a transfer changes nothing
    settle();
    EXPECT_EQ(label_text("Dialog_progress_ui", "label_imgRecived"),
              QString::fromUtf8("已接收图像：3"));

    // Taken before the event is sent, so the measured times can't come out shorter than the
    // dialog's own delays.
    const auto finished = std::chrono::steady_clock::now();
    // Event 12 ends the scan, and value 0 means success. With no text given, the dialog shows its
    // own finishing text, and the close button takes the stop button's place.
    notify(12, nullptr, 0);
    settle();
    EXPECT_EQ(label_text("Dialog_progress_ui", "label"), QString::fromUtf8("扫描完成"));
    EXPECT_EQ(label_text("Dialog_progress_ui", "label_imgRecived"),
              QString::fromUtf8("共扫描图像：3"));
    EXPECT_TRUE(button_visible("Dialog_progress_ui", "pbtn_close"));
    EXPECT_FALSE(button_visible("Dialog_progress_ui", "pbtn_cancelScan"));

    // Closed a second later, code 1 half a second after that, from a thread of its own.
    ASSERT_TRUE(wait_for([] { return !find_window("Dialog_progress_ui"); }));
    // The bounds sit 100 ms under the nominal times: 900 for the 1000 ms until closing, 1400 for
    // the 1500 ms until the code.
    EXPECT_GE(std::chrono::steady_clock::now() - finished, std::chrono::milliseconds(900));
    ASSERT_TRUE(wait_for([&] { return !log.snapshot().empty(); }));
    EXPECT_GE(std::chrono::steady_clock::now() - finished, std::chrono::milliseconds(1400));
    EXPECT_EQ(log.snapshot(), std::vector<std::int32_t>{1});
    // The callback must not run on the UI thread, where a slow caller would hold up the dialogs.
    EXPECT_NE(log.threads[0], ui_thread_id());
    EXPECT_EQ(lib().handle(1), nullptr);

    // The access layer reports every transfer, also after the dialog has gone.
    for (int i = 0; i < 50; ++i) notify(15, nullptr, i);
    // A late end of scan must not raise a second code: the log still holds the single 1.
    notify(12, "late", 9);
    settle();
    EXPECT_EQ(log.snapshot(), std::vector<std::int32_t>{1});
}

TEST_F(Exports, StopAsksTheCallerToStopAndFailedScanStaysOpen) {
    code_log log;
    show_progress(log);
    // A null text leaves the starting text in place, as the next check shows.
    notify(8, nullptr, 0);
    settle();
    EXPECT_EQ(label_text("Dialog_progress_ui", "label"), QString::fromUtf8("开始扫描..."));
    click("Dialog_progress_ui", "pbtn_cancelScan");
    ASSERT_TRUE(wait_for([&] { return !log.snapshot().empty(); }));
    // Stop raises code 2 and leaves the dialog open with a stopping text. Code 1 comes only when
    // the dialog is closed further down.
    EXPECT_EQ(log.snapshot(), std::vector<std::int32_t>{2});
    EXPECT_NE(log.threads[0], ui_thread_id());
    EXPECT_EQ(label_text("Dialog_progress_ui", "label"), QString::fromUtf8("正在停止扫描..."));
    EXPECT_FALSE(button_visible("Dialog_progress_ui", "pbtn_cancelScan"));

    // A scan that ended with an error waits for the user.
    notify(12, "Paper jam", 0xDE0A);
    settle();
    // Longer than the one second after which a successful scan closes its dialog, so a dialog
    // still open here shows that the failure kept it.
    std::this_thread::sleep_for(std::chrono::milliseconds(1300));
    ASSERT_NE(find_window("Dialog_progress_ui"), nullptr);
    EXPECT_EQ(label_text("Dialog_progress_ui", "label"), "Paper jam");
    EXPECT_TRUE(button_visible("Dialog_progress_ui", "pbtn_close"));
    click("Dialog_progress_ui", "pbtn_close");
    ASSERT_TRUE(wait_for([&] { return log.snapshot().size() == 2; }));
    // The order matters: the stop request first, then the close.
    EXPECT_EQ(log.snapshot(), (std::vector<std::int32_t>{2, 1}));
}

TEST_F(Exports, CountMismatchTextIsRed) {
    code_log log;
    show_progress(log);
    // Reads the label's style sheet on the UI thread, where the label lives.
    auto style = [] {
        QString s;
        on_ui([&] {
            s = find_window("Dialog_progress_ui")->findChild<QLabel*>("label")->styleSheet();
        });
        return s;
    };
    // The value is 1 in both calls, so the colour can only depend on the text. This Chinese text
    // turns red, while the English one is shown in black.
    notify(8, "检测到图像数量不匹配，请仔细核对！", 1);
    settle();
    EXPECT_EQ(style(), "color: red;");
    notify(8, "Image count mismatch detected, please check carefully!", 1);
    settle();
    EXPECT_EQ(style(), "color: black;");
}

// A file that can't be opened reads as an empty string, so a comparison with expected text fails
// instead of throwing.
std::string read_file(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string status_record() {
    char folder[512];
    EXPECT_EQ(LumoBase_GetTmpPath(folder, sizeof(folder)), 0u);
    // No separator is added, so the folder is taken to end with one.
    return std::string(folder) + "myData.txt";
}

TEST_F(Exports, FailedScansCollectTheirTextsInTheStatusRecord) {
    const std::string record = status_record();
    // The record gathers texts from scan to scan, so one left by an earlier run would spoil the
    // exact comparison below.
    unlink(record.c_str());
    code_log log;
    // Each failed scan uses a dialog of its own, so the second text has to be joined to what the
    // first one wrote.
    for (const char* text : {"Paper jam", "Cover open"}) {
        show_progress(log);
        notify(8, nullptr, 0);
        notify(12, text, 0xDE0A);
        settle();
    }
    show_progress(log);
    notify(8, nullptr, 0);
    notify(12, nullptr, 0);  // success writes nothing
    settle();
    // One line holds both texts in the order of the failures, separated by a comma, with nothing
    // added by the successful scan.
    EXPECT_EQ(read_file(record), "finishScanInfo:Paper jam,Cover open\n");
    struct stat st {};
    ASSERT_EQ(stat(record.c_str(), &st), 0);
    // The mask 0077 covers all rights of group and others: mode 0600 gives 0, while 0644 would
    // leave 044 and fail.
    EXPECT_EQ(st.st_mode & 0077, 0u) << "the record is the user's alone";
}

TEST_F(Exports, StatusRecordNeverFollowsALink) {
    const std::string record = status_record();
    // The file the link points to. Its stream lives in a block of its own, so the text is flushed
    // and closed before the library runs.
    const std::string victim = record + ".victim";
    { std::ofstream(victim) << "keep me\n"; }
    unlink(record.c_str());
    // The record's path is now a link. Writing through it would change the other file, whose
    // content is compared after the failed scan.
    ASSERT_EQ(symlink(victim.c_str(), record.c_str()), 0);
    code_log log;
    show_progress(log);
    notify(8, nullptr, 0);
    notify(12, "Paper jam", 0xDE0A);
    settle();
    EXPECT_EQ(read_file(victim), "keep me\n");
    // unlink removes the link itself and not its target, so the target needs a call of its own.
    unlink(record.c_str());
    unlink(victim.c_str());
}

TEST_F(Exports, CloseUiCutsTheCallbackAndKeepsTheUiThread) {
    code_log log;
    show_progress(log);
    const std::thread::id ui = ui_thread_id();
    notify(8, nullptr, 0);
    // Closes everything while a scan is still running; from here on the caller's callback must
    // stay silent.
    lib().close(-1);
    notify(10, nullptr, 1);  // a stale context does nothing
    // Longer than the half second between a dialog's closing and its code 1, so a code still on
    // its way would have arrived.
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_TRUE(log.snapshot().empty());
    // The Manager and its thread stay: a new dialog needs no new thread.
    show_progress(log);
    EXPECT_EQ(ui_thread_id(), ui);
    // Closing kind 0 succeeds but leaves the progress dialog open; kind 1 further down is the one
    // that closes it.
    EXPECT_EQ(lib().close(0), 0);
    EXPECT_NE(find_window("Dialog_progress_ui"), nullptr);
    EXPECT_EQ(lib().close(8), 0);  // no prompt open: nothing happens
    EXPECT_EQ(lib().close(1), 0);
    EXPECT_TRUE(wait_for([] { return !find_window("Dialog_progress_ui"); }));
}

// How the user answers a box.
enum class answer { ok, yes, no, escape, closed };

// One call of the message box with what it must show and return. A null or empty title is expected
// to appear as the default title.
struct box_case {
    std::int32_t type;
    const char* title;
    std::int32_t flags;
    QMessageBox::Icon icon;
    QMessageBox::StandardButtons buttons;
    const char* shown_title;
    answer press;
    std::int32_t result;
};

TEST_F(Exports, MessageBoxByTypeAndFlags) {
    // Flag 1 gives Yes and No, while 0 and 5 give OK alone. Results are 0 for OK, 1 for Yes and 2
    // for No or Escape; a box ended by close_ui also answers 0.
    const box_case cases[] = {
        {3, nullptr, 0, QMessageBox::Critical, QMessageBox::Ok, "提示", answer::ok, 0},
        {4, "Question", 1, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, "Question",
         answer::yes, 1},
        {4, "Question", 1, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, "Question",
         answer::no, 2},
        {4, "", 1, QMessageBox::Question, QMessageBox::Yes | QMessageBox::No, "提示",
         answer::escape, 2},
        {1, "Info", 0, QMessageBox::Information, QMessageBox::Ok, "Info", answer::ok, 0},
        {2, "Warn", 5, QMessageBox::Warning, QMessageBox::Ok, "Warn", answer::ok, 0},
        {7, "None", 1, QMessageBox::NoIcon, QMessageBox::Yes | QMessageBox::No, "None",
         answer::closed, 0},
    };
    for (const box_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << c.type << " flags " << c.flags);
        // The export blocks until the box is answered, so it runs on a thread of its own while
        // this one plays the user. The lambda refers to c, so the result is collected before the
        // loop moves on.
        auto result = std::async(std::launch::async, [&] {
            return lib().messagebox(nullptr, c.type, c.title, "Text of the box", c.flags);
        });
        QWidget* w = wait_for_window("QMessageBox");
        ASSERT_NE(w, nullptr);
        on_ui([&] {
            auto* box = qobject_cast<QMessageBox*>(w);
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(box->standardButtons(), c.buttons);
            EXPECT_EQ(box->windowTitle(), QString::fromUtf8(c.shown_title));
            EXPECT_EQ(box->text(), "Text of the box");
            // All bits of the mask must be set; further flags are allowed.
            EXPECT_EQ(int(box->windowFlags()) & 0x4001B, 0x4001B);
        });
        // Kind 4 is the message box: it has a handle while open and null again once the call has
        // returned.
        EXPECT_NE(lib().handle(4), nullptr);
        if (c.press == answer::closed) {
            // Ends the box without pressing a button. The result is then 0, which differs from
            // No's 2 on the same pair of buttons.
            lib().close(4);
        } else {
            on_ui([&] {
                auto* box = qobject_cast<QMessageBox*>(w);
                switch (c.press) {
                    case answer::ok:
                        box->button(QMessageBox::Ok)->click();
                        break;
                    case answer::yes:
                        box->button(QMessageBox::Yes)->click();
                        break;
                    case answer::no:
                        box->button(QMessageBox::No)->click();
                        break;
                    default:
                        // Qt takes the No button as the answer to Escape in a box with Yes and No,
                        // hence the expected 2.
                        QTest::keyClick(box, Qt::Key_Escape);
                        break;
                }
            });
        }
        // The call must return soon after the answer; a call that stays blocked is reported here.
        ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(result.get(), c.result);
        EXPECT_EQ(lib().handle(4), nullptr);
    }
}

// A driver image record: the fields the prompt reads at their byte offsets.
std::vector<unsigned char> image_record(std::int32_t format, std::int32_t depth, std::int32_t width,
                                        std::int32_t height, std::int32_t line_bytes,
                                        const void* rows) {
    // Zeroed first, so every byte not written below reads as 0. The last field starts at 36, which
    // leaves room for a pointer within the 64 bytes.
    std::vector<unsigned char> r(64, 0);
    auto put = [&](std::size_t at, std::int32_t v) { std::memcpy(&r[at], &v, sizeof(v)); };
    put(4, format);
    put(12, line_bytes);
    put(16, width);
    put(20, height);
    put(24, depth);
    // Copies the pointer itself, not the pixels, so the rows must outlive the record. memcpy is
    // used because offset 36 isn't aligned for an eight-byte pointer.
    std::memcpy(&r[36], &rows, sizeof(rows));
    return r;
}

// One image and its answer. picture tells whether the view can draw the format; the prompt must be
// answerable either way.
struct prompt_case {
    std::int32_t format, depth;
    bool picture;
    const char* button;  // null: closed by close_ui
    std::int32_t result;
};

TEST_F(Exports, AbnormalImageIsShownAndAnswered) {
    // Sized for the largest case: 40 pixels by 20 rows by 3 bytes is 2400 bytes. The grey 0x80 is
    // far from the view's background of 250.
    std::vector<unsigned char> rows(40 * 20 * 3, 0x80);
    const prompt_case cases[] = {
        {1, 24, true, "pushButton_reserve", 1},
        {1, 24, true, "pushButton_discard", 0},
        {0, 8, true, "pushButton_reserve", 1},
        {0, 16, false, "pushButton_reserve", 1},
        {1, 24, true, nullptr, 0},
    };
    for (const prompt_case& c : cases) {
        SCOPED_TRACE(testing::Message() << "format " << c.format << " depth " << c.depth);
        // Bytes in a row of 40 pixels: three per pixel give 120 for format 1, one per pixel gives
        // 40.
        const int line = c.format == 1 ? 120 : 40;
        auto record = image_record(c.format, c.depth, 40, 20, line, rows.data());
        auto result = std::async(std::launch::async, [&] {
            return lib().abnormal(reinterpret_cast<const ::scanner_image_record*>(record.data()));
        });
        QWidget* w = wait_for_window("Dialog_abnormal_img_select");
        ASSERT_NE(w, nullptr);
        on_ui([&] {
            // As with the message box, the mask names the least set of flags and others may be
            // present.
            EXPECT_EQ(int(w->windowFlags()) & 0x8040003, 0x8040003);
            // Found by the end of its class name among all children, so this test needs no
            // declaration of the view's class.
            QWidget* view = nullptr;
            for (QWidget* child : w->findChildren<QWidget*>())
                if (QLatin1String(child->metaObject()->className())
                        .endsWith(QLatin1String("LumoImgView")))
                    view = child;
            ASSERT_NE(view, nullptr);
            // The picture fills the view's middle; without one only the background shows.
            const QImage shot = view->grab().toImage();
            const QColor middle = shot.pixelColor(shot.width() / 2, shot.height() / 2);
            // Both sides are booleans: the middle pixel must differ from the background exactly
            // when a picture is expected.
            EXPECT_EQ(middle != QColor(250, 250, 250), c.picture) << middle.name().toStdString();
        });
        if (c.button)
            click("Dialog_abnormal_img_select", c.button);
        else
            lib().close(8);
        ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(result.get(), c.result);
    }
}

TEST_F(Exports, DeviceChoiceAnswersTheChosenRecord) {
    // Two records share the name X, so their entries carry the serial number, while the single Y
    // is shown plain.
    sane::device_choice_record records[3] = {{1, "X", "A1"}, {2, "Y", "B2"}, {3, "X", "C3"}};
    struct pick {
        int row;
        bool cancel;
        std::int32_t result;
    };
    // The result is the record's first field and not the row: row 2 gives 3 and row 1 gives 2.
    // Cancel gives -1 although row 0 is selected.
    for (const pick p : {pick{2, false, 3}, pick{1, false, 2}, pick{0, true, -1}}) {
        auto result = std::async(std::launch::async, [&] { return lib().choose(records, 3); });
        QWidget* w = wait_for_window("Dialog_device_select");
        ASSERT_NE(w, nullptr);
        on_ui([&] {
            auto* list = w->findChild<QListWidget*>("listWidget");
            ASSERT_EQ(list->count(), 3);
            EXPECT_EQ(list->item(0)->text(), "X(A1)");
            EXPECT_EQ(list->item(1)->text(), "Y");
            EXPECT_EQ(list->item(2)->text(), "X(C3)");
            // The first entry is selected from the start, so OK has an answer without any choice
            // being made.
            EXPECT_EQ(list->currentRow(), 0);
            list->setCurrentRow(p.row);
        });
        click("Dialog_device_select", p.cancel ? "pbtn_cancel" : "pbtn_ok");
        ASSERT_EQ(result.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_EQ(result.get(), p.result);
    }
    // No records: an empty list, OK answers -1.
    auto none = std::async(std::launch::async, [&] { return lib().choose(nullptr, 0); });
    ASSERT_NE(wait_for_window("Dialog_device_select"), nullptr);
    click("Dialog_device_select", "pbtn_ok");
    EXPECT_EQ(none.get(), -1);
}

TEST_F(Exports, TheLibraryStaysLoadedForItsUiThread) {
    lib().init();
    const char* path = std::getenv("QARN_TWAINUI_LIB");
    // Opening the library again only adds a reference to the copy already loaded, which the next
    // dlclose gives back.
    void* again = dlopen(path, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(again, nullptr);
    dlclose(again);
    // Gives back the reference taken in the library constructor, the last one the tests hold.
    dlclose(lib().module);
    // Every handle given back, as the access layer does when it unloads: still mapped.
    void* probe = dlopen(path, RTLD_NOW | RTLD_NOLOAD);
    EXPECT_NE(probe, nullptr);
    // The probe holds a new reference and takes the place of the closed handle, so later SetUp
    // checks still find a module.
    lib().module = probe;
    // Calls through a pointer bound before the handles were closed, which works only while the
    // code stays mapped.
    EXPECT_EQ(lib().close(0), 0);
}

}  // namespace
