// A host that runs its own QApplication on its GUI thread (as the scanning application does):
// the library's dialogs run on that thread, calls from other threads wait while the GUI thread
// goes on, and close_ui(-1) ends the library's Manager there. The image view and the device
// choice's naming are checked here too, and the dialogs are saved as pictures when
// QARN_SCREENSHOT_DIR names a folder.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QMimeData>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QUrl>
#include <cmath>
#include <cstring>
#include <future>
#include <thread>

#include "QarnBase.h"
#include "QarnTwainUI.h"
#include "dialogs/abnormal_img_dialog.h"
#include "dialogs/device_select_dialog.h"
#include "manager.h"
#include "support/ui_poke.h"
#include "tools/img_view.h"
#include "ui_runtime.h"

using namespace qarn;
using namespace qarn::twainui;
using namespace qarn::twainui::test;

namespace {

// Takes the codes of progress dialogs in tests that don't look at them.
std::int32_t ignore_code(std::int32_t, void*) { return 1; }

void save(QWidget* w, const char* name);

// Runs f on a thread of its own while the GUI thread keeps taking its events.
template <typename F>
auto off_gui(F f) {
    // f usually calls an export that needs the GUI thread, so waiting for it with get() alone
    // would block both sides.
    auto result = std::async(std::launch::async, f);
    // Asks for the result without waiting, so that each round of wait_for can run the GUI thread's
    // events in between.
    wait_for(
        [&] { return result.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready; });
    return result.get();
}

TEST(HostApp, DialogsRunOnTheHostsGuiThread) {
    sane::progress_notify_func notify = nullptr;
    void* context = nullptr;
    // Called from another thread on purpose: the dialog must still end up on the GUI thread, as
    // the checks below show.
    off_gui([&] { return show_progress_ui(nullptr, ignore_code, nullptr, &notify, &context); });
    ASSERT_NE(notify, nullptr);
    // With an application object already present, the library uses the host's thread and starts
    // none of its own.
    EXPECT_FALSE(own_ui_thread());
    ASSERT_NE(current_manager(), nullptr);
    EXPECT_EQ(current_manager()->thread(), QThread::currentThread());
    QWidget* dialog = find_window("Dialog_progress_ui");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->thread(), QThread::currentThread());
    EXPECT_EQ(int(dialog->windowFlags()) & 0x4001B, 0x4001B);
    EXPECT_EQ(dialog->size(), QSize(338, 155));
    // Notify events from another thread reach the dialog through the GUI thread's queue.
    std::thread([&] { notify(8, const_cast<char*>("Feeding"), 3, context); }).join();
    // The notifying thread was joined before this, while the GUI thread handled no events, so the
    // text can only appear once wait_for runs the queue.
    EXPECT_TRUE(wait_for([] { return label_text("Dialog_progress_ui", "label") == "Feeding"; }));
    close_ui(1);
    EXPECT_TRUE(wait_for([] { return !find_window("Dialog_progress_ui"); }));
}

// Presses `button` of the next message box that runs on the GUI thread (a timer there, since
// the box's own loop runs inside whatever waits for it).
void answer_next_box(QMessageBox::StandardButton button) {
    // A timer fires on the thread it belongs to, so this has to be called on the GUI thread,
    // before the box is opened.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, button] {
        // Until a message box is the active modal widget the timer just fires again, so the box
        // may open at any later time.
        if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
            // Stopped before the click, which ends the box, so one call answers one box.
            timer->stop();
            // The timer's own signal is still being handled and owns this lambda, so it may only
            // be deleted later; the next line still uses the captured button.
            timer->deleteLater();
            box->button(button)->click();
        }
    });
    timer->start(20);
}

TEST(HostApp, MessageBoxOnTheGuiThreadAndFromAnotherThread) {
    // Set up first, because the following call doesn't return until the box has been answered.
    answer_next_box(QMessageBox::Yes);
    EXPECT_EQ(show_messagebox_ui(nullptr, 4, "Question", "Go on?", 1), 1);
    answer_next_box(QMessageBox::No);
    // The same question from another thread gives 2 for No, with the box again found among the GUI
    // thread's windows.
    EXPECT_EQ(off_gui([] { return show_messagebox_ui(nullptr, 4, "Question", "Go on?", 1); }), 2);
}

// Clicks the named button of the next modal dialog that runs on the GUI thread, noting the
// dialog's thread.
void click_in_next_modal(const char* button, QThread** ran_on) {
    // Works like answer_next_box but for a modal dialog of whatever class, with the button found
    // by its object name. ran_on is written from the timer, so it must stay valid until the dialog
    // has been answered.
    auto* timer = new QTimer(qApp);
    QObject::connect(timer, &QTimer::timeout, [timer, button, ran_on] {
        QWidget* modal = QApplication::activeModalWidget();
        auto* b = modal ? modal->findChild<QAbstractButton*>(QLatin1String(button)) : nullptr;
        // No modal dialog yet, or one without this button: try again at the next tick.
        if (!b) return;
        timer->stop();
        timer->deleteLater();
        *ran_on = modal->thread();
        b->click();
    });
    timer->start(20);
}

TEST(HostApp, PromptsRunOnTheGuiThread) {
    QThread* ran_on = nullptr;
    const sane::device_choice_record records[2] = {{5, "X", "A1"}, {6, "Y", "B2"}};
    click_in_next_modal("pbtn_ok", &ran_on);
    // OK without a choice takes the first entry, whose record carries 5.
    EXPECT_EQ(off_gui([&] { return choose_scanner(records, 2); }), 5);
    EXPECT_EQ(ran_on, QThread::currentThread());

    std::vector<unsigned char> rows(8 * 4, 0x40);
    unsigned char record[64] = {};
    // Pairs of byte offset and value: format 0 at 4, 8 bytes to a row at 12, width 8 at 16, height
    // 4 at 20 and depth 8 at 24. That matches the 8 * 4 bytes of rows.
    const std::int32_t fields[][2] = {{4, 0}, {12, 8}, {16, 8}, {20, 4}, {24, 8}};
    for (const auto& f : fields) std::memcpy(record + f[0], &f[1], 4);
    const unsigned char* data = rows.data();
    // Stores the address of the pixels, so rows has to live until the prompt has returned.
    std::memcpy(record + 36, &data, sizeof(data));
    // Cleared so that the second thread check can't pass on the value left by the first prompt.
    ran_on = nullptr;
    click_in_next_modal("pushButton_reserve", &ran_on);
    EXPECT_EQ(off_gui([&] {
                  return abnormal_image(reinterpret_cast<const ::scanner_image_record*>(record));
              }),
              1);
    EXPECT_EQ(ran_on, QThread::currentThread());
}

TEST(HostApp, CloseAllEndsTheManagerOnItsOwnThread) {
    // Makes sure there is a Manager, whatever the tests before have closed.
    twainui_init();
    Manager* manager = current_manager();
    ASSERT_NE(manager, nullptr);
    QThread* deleted_on = nullptr;
    // Connected without a receiver object, so the lambda runs directly on the thread that destroys
    // the Manager and records that thread.
    QObject::connect(manager, &QObject::destroyed, [&] { deleted_on = QThread::currentThread(); });
    // The GUI thread sits in join() and handles no events, so close_ui(-1) has to return without
    // waiting for it.
    std::thread([] { close_ui(-1); }).join();
    // The Manager is given up at once, while its deletion still waits for the GUI thread's events,
    // which wait_for runs next.
    EXPECT_EQ(current_manager(), nullptr);
    ASSERT_TRUE(wait_for([&] { return deleted_on != nullptr; }));
    EXPECT_EQ(deleted_on, QThread::currentThread());
    // The next export makes a new Manager on the same thread.
    twainui_init();
    ASSERT_NE(current_manager(), nullptr);
    EXPECT_EQ(current_manager()->thread(), QThread::currentThread());
}

// ---------------------------------------------------------------------------------------------
// The image view.

struct owned_image {
    // Ties an image to a scope, so it is destroyed on every way out of a test, a failed ASSERT
    // included.
    LumoImage image = nullptr;
    owned_image(int w, int h, LumoUInt type = LUMO_IMAGE_RGB) {
        LumoBase_CreateImage(LumoUInt(w), LumoUInt(h), type, LUMO_ORIGIN_TOP_LEFT, &image);
    }
    ~owned_image() { LumoBase_DestroyImage(image); }
};

class ImageView : public ::testing::Test {
protected:
    void SetUp() override {
        // The expected rectangles and scales in the tests below are worked out for a view of 400
        // by 300.
        view.resize(400, 300);
        view.show();
    }
    void wheel(QPoint at, int delta, Qt::KeyboardModifiers mods = Qt::NoModifier) {
        // The delta goes in as the vertical angle, where 120 is one notch of a usual wheel, and
        // the pixel delta is left empty.
        QWheelEvent e(QPointF(at), QPointF(view.mapToGlobal(at)), QPoint(), QPoint(0, delta),
                      Qt::NoButton, mods, Qt::NoScrollPhase, false);
        // sendEvent delivers before it returns, so a test can check the view right after the call.
        QApplication::sendEvent(&view, &e);
    }
    void mouse(QEvent::Type type, QPoint at, Qt::MouseButton button = Qt::NoButton) {
        // A move carries no button of its own. Whether it counts as a drag depends on the held
        // buttons, so the left one is added while pressed is set.
        QMouseEvent e(
            type, QPointF(at), button,
            type == QEvent::MouseMove && pressed ? Qt::LeftButton : Qt::MouseButtons(button),
            Qt::NoModifier);
        if (type == QEvent::MouseButtonPress) pressed = true;
        if (type == QEvent::MouseButtonRelease) pressed = false;
        QApplication::sendEvent(&view, &e);
    }
    LumoImgView view;
    bool pressed = false;
};

TEST_F(ImageView, FitsTheImageIntoTheView) {
    struct fit_case {
        int w, h;
        QRectF rect;
        double scale;
    };
    // The scale is the smaller of both ratios but at most 1, and the image is centred. For
    // 2000x1000 that is min(400/2000, 300/1000) = 0.2, so 400x200 with (300 - 200) / 2 = 50 above
    // it. 100x50 keeps its size at (150, 125).
    const fit_case cases[] = {
        {100, 50, QRectF(150, 125, 100, 50), 1.0},
        {2000, 1000, QRectF(0, 50, 400, 200), 0.2},
        {1000, 3000, QRectF(150, 0, 100, 300), 0.1},
    };
    for (const fit_case& c : cases) {
        owned_image image(c.w, c.h);
        // A new spy for each case, so the count below covers one setImage.
        QSignalSpy scale(&view, &LumoImgView::scaleChanged);
        ASSERT_EQ(view.setImage(image.image), 0);
        EXPECT_EQ(view.displayRect(), c.rect) << c.w << "x" << c.h;
        ASSERT_EQ(scale.count(), 1);
        EXPECT_NEAR(scale.at(0).at(0).toDouble(), c.scale, 1e-6);
    }
    // 3 is the answer to a null image; the rectangle stays that of the last case.
    EXPECT_EQ(view.setImage(nullptr), 3);
    EXPECT_EQ(view.displayRect(), QRectF(150, 0, 100, 300)) << "a null image changes nothing";
}

TEST_F(ImageView, WheelZoomsBetweenTheFitAndTwentyTimes) {
    owned_image image(2000, 1000);
    view.setImage(image.image);
    QSignalSpy scale(&view, &LumoImgView::scaleChanged);
    // Each notch multiplies the scale by 1.2, starting from the fit: 0.2 * 1.2 = 0.24, then 0.288
    // and 0.3456.
    const double expected[] = {0.24, 0.288, 0.3456};
    for (double e : expected) {
        wheel(QPoint(200, 150), 120);
        EXPECT_NEAR(scale.last().at(0).toDouble(), e, 1e-4);
    }
    // From 0.3456 it takes 23 notches to pass 20, so 60 surely run into the upper bound.
    for (int i = 0; i < 60; ++i) wheel(QPoint(200, 150), 120);
    EXPECT_DOUBLE_EQ(scale.last().at(0).toDouble(), 20.0);
    const int at_max = scale.count();
    wheel(QPoint(200, 150), 120);
    EXPECT_EQ(scale.count(), at_max) << "past the bound nothing changes";
    // From 20 back to 0.2 takes 26 notches. The mouse is near a corner here, yet the image must
    // end up centred as in the first fit.
    for (int i = 0; i < 80; ++i) wheel(QPoint(10, 10), -120);
    EXPECT_NEAR(scale.last().at(0).toDouble(), 0.2, 1e-6);
    EXPECT_EQ(view.displayRect(), QRectF(0, 50, 400, 200));
    const int at_min = scale.count();
    wheel(QPoint(200, 150), -120);
    EXPECT_EQ(scale.count(), at_min) << "below the fit nothing changes";
}

TEST_F(ImageView, CtrlAloneZoomsByOnePercentOfTheImage) {
    owned_image image(2000, 1000);
    view.setImage(image.image);
    wheel(QPoint(200, 150), 120, Qt::ControlModifier);
    // One percent is taken of the image's own width, 2000 / 100 = 20, and not of the 400 shown.
    EXPECT_NEAR(view.displayRect().width(), 400 + 20, 1e-3);
    wheel(QPoint(200, 150), 120, Qt::ControlModifier | Qt::ShiftModifier);
    // With Shift held as well, Ctrl loses its fine step and the usual factor 1.2 applies, giving
    // 504.
    EXPECT_NEAR(view.displayRect().width(), 420 * 1.2, 1e-2);
}

TEST_F(ImageView, ThePixelUnderTheMouseStaysThere) {
    owned_image image(2000, 1000);
    view.setImage(image.image);
    // Larger than the view both ways, so that no axis is centred after the steps.
    for (int i = 0; i < 3; ++i) wheel(QPoint(200, 150), 120);
    QSignalSpy pos(&view, &LumoImgView::mousePos);
    // Away from the centre, so zooming around the view's middle would move the pixel by more than
    // the tolerance.
    const QPoint at(211, 163);
    mouse(QEvent::MouseMove, at);
    const QList<QVariant> before = pos.last();
    wheel(at, 120);
    wheel(at, 120);
    mouse(QEvent::MouseMove, at);
    const QList<QVariant> after = pos.last();
    // Positions are reported as whole pixels, so rounding may shift them by one.
    EXPECT_NEAR(after.at(0).toInt(), before.at(0).toInt(), 1);
    EXPECT_NEAR(after.at(1).toInt(), before.at(1).toInt(), 1);
}

TEST_F(ImageView, MousePositionInImagePixels) {
    owned_image image(100, 50);
    view.setImage(image.image);
    QSignalSpy pos(&view, &LumoImgView::mousePos);
    mouse(QEvent::MouseMove, QPoint(249, 130));
    // The image lies at (150, 125) unscaled, so 249 - 150 = 99, the last column, and 130 - 125 =
    // 5.
    EXPECT_EQ(pos.last(), (QList<QVariant>{99, 5}));
    mouse(QEvent::MouseMove, QPoint(20, 20));
    // A point left of and above the image is held at its first pixel instead of going negative.
    EXPECT_EQ(pos.last(), (QList<QVariant>{0, 0}));
}

TEST_F(ImageView, PanningStopsAtTheEdges) {
    owned_image image(2000, 1000);
    view.setImage(image.image);
    // Five notches make the image about 995 wide, so it sticks out on both sides and can be
    // dragged either way.
    for (int i = 0; i < 5; ++i) wheel(QPoint(200, 150), 120);
    const QRectF zoomed = view.displayRect();
    ASSERT_LT(zoomed.left(), 0);
    mouse(QEvent::MouseButtonPress, QPoint(100, 100), Qt::LeftButton);
    // Far beyond what the image can move, so the edge has to stop it; the move back tests the
    // other side within the same drag.
    mouse(QEvent::MouseMove, QPoint(3000, 100));
    EXPECT_EQ(view.displayRect().left(), 0) << "the left edge stops at the view's";
    EXPECT_NEAR(view.displayRect().width(), zoomed.width(), 1e-3);
    mouse(QEvent::MouseMove, QPoint(-5000, 100));
    EXPECT_NEAR(view.displayRect().right(), 400, 1e-3);
    mouse(QEvent::MouseButtonRelease, QPoint(-5000, 100), Qt::LeftButton);
}

TEST_F(ImageView, SameSizeKeepsTheZoomAndAnotherSizeFitsAgain) {
    owned_image first(2000, 1000), same(2000, 1000), other(100, 50);
    view.setImage(first.image);
    wheel(QPoint(50, 60), 120);
    const QRectF zoomed = view.displayRect();
    view.setImage(same.image);
    // An image of equal size keeps zoom and position, so pictures of one scan can be compared at
    // the same spot.
    EXPECT_EQ(view.displayRect(), zoomed);
    view.setImage(other.image);
    EXPECT_EQ(view.displayRect(), QRectF(150, 125, 100, 50));
    view.resize(200, 100);
    // A new view size centres again: (200 - 100) / 2 = 50 and (100 - 50) / 2 = 25.
    EXPECT_EQ(view.displayRect(), QRectF(50, 25, 100, 50));
}

TEST_F(ImageView, DroppedFilesAndEscapeAreReported) {
    QSignalSpy dropped(&view, &LumoImgView::drop);
    QMimeData data;
    data.setUrls({QUrl::fromLocalFile("/tmp/a.png"), QUrl::fromLocalFile("/tmp/b.png"),
                  QUrl("https://example.invalid/c.png")});
    // A drop is preceded by a drag entering the widget, so that event is sent first.
    QDragEnterEvent enter(QPoint(10, 10), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &enter);
    QDropEvent drop(QPointF(10, 10), Qt::CopyAction, &data, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &drop);
    ASSERT_EQ(dropped.count(), 1);
    // The second argument of the signal holds the paths. The web address has no local path, yet it
    // keeps its place as an empty string.
    EXPECT_EQ(dropped.at(0).at(1).toStringList(),
              (QStringList{"/tmp/a.png", "/tmp/b.png", QString()}));

    // Escape in the focused view inside the prompt: the view says so, the prompt stays open.
    Dialog_abnormal_img_select prompt(nullptr, nullptr);
    prompt.show();
    QSignalSpy escaped(prompt.view(), &LumoImgView::escape);
    QTest::keyClick(prompt.view(), Qt::Key_Escape);
    EXPECT_EQ(escaped.count(), 1);
    // A QDialog closes on Escape by default, so the prompt staying visible shows that the key did
    // not get that far.
    EXPECT_TRUE(prompt.isVisible());
}

// ---------------------------------------------------------------------------------------------
// The device choice's entries.

TEST(DeviceSelect, SameNamesAreSetApartBySerialNumbers) {
    struct naming_case {
        std::vector<sane::device_choice_record> records;
        QStringList shown;
    };
    // Names that differ only in their number after the dash count as the same, so both get their
    // serial. An entry with an empty serial stays plain instead of showing empty brackets.
    const naming_case cases[] = {
        {{{1, "X", "A1"}, {2, "Y", "B2"}, {3, "X", "C3"}}, {"X(A1)", "Y", "X(C3)"}},
        {{{1, "Scanner - 1", "S1"}, {2, "Scanner - 2", "S2"}},
         {"Scanner - 1(S1)", "Scanner - 2(S2)"}},
        {{{1, "X", ""}, {2, "X", "B2"}}, {"X", "X(B2)"}},
        {{{1, "Only", "O1"}}, {"Only"}},
    };
    for (const naming_case& c : cases) {
        Dialog_device_select dialog(c.records, nullptr);
        QStringList shown;
        for (int i = 0; i < dialog.list()->count(); ++i) shown << dialog.list()->item(i)->text();
        EXPECT_EQ(shown, c.shown);
    }
    // Both keys drop the last two parts between dashes: three parts leave one and four leave two.
    EXPECT_EQ(device_entry_key("A - B - C"), "A");
    EXPECT_EQ(device_entry_key("A - B - C - D"), "A - B");
}

TEST(DeviceSelect, DoubleClickAnswersAsOk) {
    Dialog_device_select dialog({{4, "X", "A1"}, {9, "X", "B2"}}, nullptr);
    dialog.show();
    QListWidgetItem* second = dialog.list()->item(1);
    dialog.list()->setCurrentItem(second);
    // The signal is raised by hand, so only the dialog's reaction is tested and not the list's
    // mouse handling.
    emit dialog.list()->itemDoubleClicked(second);
    // 9 is the number in the second record, not its row.
    EXPECT_EQ(dialog.result_value(), 9);
    EXPECT_FALSE(dialog.isVisible());
}

// ---------------------------------------------------------------------------------------------
// Pictures of the dialogs for people to look at (saved when QARN_SCREENSHOT_DIR is set).

void save(QWidget* w, const char* name) {
    const QByteArray folder = qgetenv("QARN_SCREENSHOT_DIR");
    // Does nothing without a folder or a widget, so callers may pass the result of a lookup
    // unchecked.
    if (folder.isEmpty() || !w) return;
    QDir().mkpath(QString::fromLocal8Bit(folder));
    w->grab().save(QString::fromLocal8Bit(folder) + '/' + name + ".png");
}

TEST(Screenshots, Dialogs) {
    sane::progress_notify_func notify = nullptr;
    void* context = nullptr;
    show_progress_ui(nullptr, ignore_code, nullptr, &notify, &context);
    ASSERT_NE(notify, nullptr);
    notify(8, nullptr, 0, context);
    for (int i = 1; i <= 4; ++i) notify(10, nullptr, i, context);
    QWidget* progress = nullptr;
    wait_for([&] {
        progress = find_window("Dialog_progress_ui");
        // Waits for the fourth image in the label, so that the picture shows the final count.
        return progress && label_text("Dialog_progress_ui", "label_imgRecived").endsWith("4");
    });
    // Runs events for a while, so that pending layout and painting are done before the picture is
    // taken.
    QTest::qWait(200);
    save(progress, "progress_scanning");
    notify(12, const_cast<char*>("检测到图像数量不匹配，请仔细核对！"), 0xDE27, context);
    QTest::qWait(200);
    save(find_window("Dialog_progress_ui"), "progress_mismatch");
    close_ui(1);

    // Set up before the box opens, because the call below blocks. The timer fires inside the box's
    // own event loop, takes the picture and answers it.
    QTimer::singleShot(300, [] {
        QWidget* box = QApplication::activeModalWidget();
        save(box, "messagebox_critical");
        if (auto* b = qobject_cast<QMessageBox*>(box)) b->button(QMessageBox::Ok)->click();
    });
    show_messagebox_ui(nullptr, 3, nullptr, "没有找到扫描仪！", 0);

    owned_image image(640, 400);
    unsigned char* pixels = nullptr;
    LumoBase_GetImageData(image.image, &pixels);
    for (int y = 0; y < 400; ++y)
        for (int x = 0; x < 640; ++x) {
            // Rows are rounded up to a multiple of four bytes: 640 * 3 = 1920 is one already, so
            // (1920 + 3) / 4 * 4 stays 1920. Another width could add padding.
            unsigned char* p = pixels + y * ((640 * 3 + 3) / 4 * 4) + x * 3;
            // The first byte grows to the right and the second downwards, up to 254 each, so a
            // mirrored or flipped picture is easy to spot.
            p[0] = static_cast<unsigned char>(x * 255 / 640);
            p[1] = static_cast<unsigned char>(y * 255 / 400);
            p[2] = 160;
        }
    Dialog_abnormal_img_select prompt(image.image, nullptr);
    prompt.show();
    QTest::qWait(200);
    save(&prompt, "abnormal_image");
    prompt.close();

    // Two equal names, so the picture shows the entries with their serial numbers.
    Dialog_device_select choice({{1, "Tervana RV41", "A1"}, {2, "Tervana RV41", "B2"}}, nullptr);
    choice.show();
    QTest::qWait(200);
    save(&choice, "device_select");
}

}  // namespace

int main(int argc, char** argv) {
    // Made before any export is called, so the library finds this application and takes this
    // thread as its GUI thread.
    QApplication app(argc, argv);
    // Qt can store a signal's argument for a spy or a queued call only if its type is registered.
    qRegisterMetaType<const QObject*>("const QObject*");
    ::testing::InitGoogleTest(&argc, argv);
    const int rc = RUN_ALL_TESTS();
    // The Manager is ended while the application object still exists, and what that queues is run
    // before app is destroyed.
    close_ui(-1);
    QCoreApplication::processEvents();
    return rc;
}
