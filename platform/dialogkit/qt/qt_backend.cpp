// The kit's Qt Widgets back end, a plug-in the kit loads at its first show. The dialogs keep
// their threads and state in the kit; this back end mirrors them onto widgets on one GUI
// thread: the host's QApplication when the host runs one, else a QApplication made here on a
// thread of its own. It never waits for the GUI thread on a dialog's behalf (that thread may be
// the data source's, blocked in a dialog's thread): every change is posted there.

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFontMetrics>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMessageBox>
#include <QOpenGLContext>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollBar>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionButton>
#include <QStyleOptionComboBox>
#include <QTabBar>
#include <QThread>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_set>
#include <utility>
#include <vector>

#include "qarn_dialogkit/dialogkit.h"
#include "qarn_qtdisplay/early_objects.h"
#include "qarn_qtdisplay/qt_display.h"
#include "qarnbase_core/library_thread.h"
#include "qt_mirror.h"

namespace qarn::dialogkit::qt {

namespace {

// What the style draws around a text: a combo box's frame and arrow, a push button's bevel, a
// check box's or radio button's indicator.
struct paddings {
    extent combo;
    extent button;
    extent toggle;
};

// The GUI thread and what lives on it; one per process, never destroyed (the GUI thread may
// still run while static objects go).
struct gui {
    std::mutex lock;
    std::condition_variable changed;
    QObject* anchor = nullptr;  // on the GUI thread: what posted work runs against
    QApplication* own_app = nullptr;
    std::thread* own_thread = nullptr;
    bool starting = false;
    bool exiting = false;
    bool registered_before_start = false;
    std::thread::id asking_display;  // the start's caller while it asks for the display
    // The end at exit gave up waiting for the set-up: the later runs of it return at once.
    std::atomic<bool> left_to_process_end{false};
    QFont font;
    QSize screen;  // the primary screen's available area, read on the GUI thread
    // What the style draws around a text. Taken on the GUI thread with the font.
    paddings around{{20, 0}, {0, 0}, {0, 0}};
    mirror* widgets = nullptr;  // GUI thread only
    // The display asked for before the own application is made; let go once it has its own.
    std::unique_ptr<qtdisplay::display_hold> display;
};

// The style's room around a text, asked on the GUI thread.
// The primary screen's area for windows; asked on the GUI thread only.
QSize screen_size() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry().size() : QSize();
}

paddings style_paddings(const QFont& font) {
    const QFontMetrics fm(font);
    // Wide enough that no minimum width of the style's counts.
    const QSize text(200, fm.height());
    QStyle* style = QApplication::style();
    QStyleOptionComboBox combo;
    combo.fontMetrics = fm;
    const QSize c = style->sizeFromContents(QStyle::CT_ComboBox, &combo, text);
    QStyleOptionButton button;
    button.fontMetrics = fm;
    const QSize b = style->sizeFromContents(QStyle::CT_PushButton, &button, text);
    // A check box or radio button draws its text beside its indicator.
    QStyleOptionButton toggle;
    toggle.fontMetrics = fm;
    toggle.rect = QRect(QPoint(0, 0), text);
    int beside = 0;
    for (QStyle::SubElement e : {QStyle::SE_CheckBoxContents, QStyle::SE_RadioButtonContents})
        beside = std::max(beside, text.width() - style->subElementRect(e, &toggle).width());
    return {{c.width() - text.width(), std::max(0, c.height() - text.height())},
            {b.width() - text.width(), std::max(0, b.height() - text.height())},
            {beside, 0}};
}

// Until the GUI thread has answered: about what the usual styles draw around a text.
paddings font_paddings(const QFont& font) {
    const QFontMetrics fm(font);
    return {{20 + fm.height() / 2, 0}, {fm.height() * 2 / 3, 0}, {fm.height() + 4, 0}};
}

// Text is measured on one thread of the kit's that lives as long as the process: Qt keeps a font
// cache per thread that measures, and a dialog's own thread still ending while the process exits
// would free its cache after Qt's statics are gone.
class text_measurer {
public:
    static text_measurer& instance() {
        static text_measurer* m = new text_measurer;
        return *m;
    }

    std::pair<int, int> measure(const QFont& font, const QString& text) {
        std::unique_lock<std::mutex> turn(turn_);
        std::unique_lock<std::mutex> hold(lock_);
        if (!started_) {
            started_ = true;
            try {
                qarn::base::library_thread([this] { run(); }).detach();
                running_ = true;
            } catch (const std::system_error&) {
                running_ = false;
            }
        }
        if (!running_) return measure_here(font, text);
        font_ = font;
        text_ = text;
        asked_ = true;
        changed_.notify_all();
        changed_.wait(hold, [this] { return !asked_; });
        return answer_;
    }

private:
    static std::pair<int, int> measure_here(const QFont& font, const QString& text) {
        const QFontMetrics metrics(font);
        return {metrics.horizontalAdvance(text), metrics.height()};
    }

    [[noreturn]] void run() {
        std::unique_lock<std::mutex> hold(lock_);
        for (;;) {
            changed_.wait(hold, [this] { return asked_; });
            answer_ = measure_here(font_, text_);
            asked_ = false;
            changed_.notify_all();
        }
    }

    std::mutex turn_;  // one question at a time
    std::mutex lock_;
    std::condition_variable changed_;
    bool started_ = false;
    bool running_ = false;
    bool asked_ = false;
    QFont font_;
    QString text_;
    std::pair<int, int> answer_;
};

gui& the_gui() {
    static gui* g = new gui;
    return *g;
}

void post(std::function<void()> f) {
    QObject* anchor;
    {
        gui& g = the_gui();
        std::lock_guard<std::mutex> hold(g.lock);
        if (g.exiting) return;
        anchor = g.anchor;
    }
    if (anchor) QMetaObject::invokeMethod(anchor, std::move(f), Qt::QueuedConnection);
}

mirror& widgets() {
    // Made on the GUI thread by the first work posted there.
    gui& g = the_gui();
    if (!g.widgets) g.widgets = new mirror;
    return *g.widgets;
}

void end_own_thread();

// Registers the end at exit again, so that it runs before every static object registered so far
// (Qt's among them) is destroyed. False once the process has begun to end.
bool register_end_again(gui& g) {
    {
        std::lock_guard<std::mutex> hold(g.lock);
        if (g.exiting) return false;
    }
    std::atexit(end_own_thread);
    return true;
}

// Each kind of widget the mirror makes, in a window of its own.
void make_each_widget() {
    QWidget window;
    window.setAttribute(Qt::WA_DontShowOnScreen);
    new QCheckBox(QStringLiteral("Qarn"), &window);
    (new QComboBox(&window))->addItem(QStringLiteral("Qarn"));
    new QFrame(&window);
    new QLabel(QStringLiteral("Qarn"), &window);
    new QLineEdit(QStringLiteral("Qarn"), &window);
    new QListWidgetItem(QStringLiteral("Qarn"), new QListWidget(&window));
    new QPlainTextEdit(QStringLiteral("Qarn"), &window);
    new QPushButton(QStringLiteral("Qarn"), &window);
    new QRadioButton(QStringLiteral("Qarn"), &window);
    new QScrollBar(&window);
    new QSlider(&window);
    (new QTabBar(&window))->addTab(QStringLiteral("Qarn"));
    window.winId();
    window.adjustSize();
    window.grab();
}

// Makes now, on the GUI thread, what a dialog's and a box's first showing make of Qt's and the
// platform's for the first time (the icon loader, a native window's platform and GL plug-ins,
// text layout, a paint, each kind of widget the mirror makes), so that they are older than the
// end of the thread registered again after each step: at exit the thread is ended before they go.
// False once the process has begun to end: the set-up stops there.
bool make_what_windows_make(gui& g) {
    QOpenGLContext::currentContext();
    if (!register_end_again(g)) return false;
    for (QMessageBox::Icon icon : {QMessageBox::Critical, QMessageBox::Warning,
                                   QMessageBox::Information, QMessageBox::Question}) {
        {
            QMessageBox box(icon, QStringLiteral("Qarn"), QStringLiteral("Qarn"), QMessageBox::Ok);
            box.setAttribute(Qt::WA_DontShowOnScreen);
            box.winId();
            box.adjustSize();
            box.grab();
        }
        if (!register_end_again(g)) return false;
    }
    make_each_widget();
    if (!register_end_again(g)) return false;
    QMenu menu;
    menu.setAttribute(Qt::WA_DontShowOnScreen);
    menu.addAction(QStringLiteral("Qarn"));
    menu.winId();
    menu.grab();
    return true;
}

// Until the own GUI thread has left its loop at exit: signalled by the thread as it ends.
struct thread_end {
    std::mutex lock;
    std::condition_variable changed;
    bool ended = false;
};

thread_end& own_thread_end() {
    static thread_end* e = new thread_end;
    return *e;
}

void own_thread_main() {
    gui& g = the_gui();
    QCoreApplication::setAttribute(Qt::AA_PluginApplication);
    qtdisplay::log_qt_messages();
    static int argc = 1;
    static char name[] = "QarnDialogKit";
    static char* argv[] = {name, nullptr};
    // An exit begun during the set-up finds this thread still in Qt: its end waits for the
    // thread to get out (between the steps below, or at their end), and what was made of Qt
    // stays to the process's end.
    auto leave_to_process_end = [&g] {
        std::lock_guard<std::mutex> hold(g.lock);
        g.starting = false;
        g.changed.notify_all();
    };
    qtdisplay::make_objects_before_the_application();
    if (!register_end_again(g)) return leave_to_process_end();
    auto* app = new QApplication(argc, argv);
    {
        std::lock_guard<std::mutex> hold(g.lock);
        g.display.reset();
    }
    if (!register_end_again(g)) return leave_to_process_end();
    QApplication::setQuitOnLastWindowClosed(false);
    QCoreApplication::setQuitLockEnabled(false);
    auto* anchor = new QObject;
    if (!qtdisplay::make_first_use_objects([&g] { return register_end_again(g); }))
        return leave_to_process_end();
    // The end at exit runs before the statics made before it are destroyed, while this thread
    // could still be in them: what the windows need of Qt's and the platform's is made first.
    if (!make_what_windows_make(g)) return leave_to_process_end();
    const QFont font = QApplication::font();
    const paddings around = style_paddings(font);
    const QSize screen = screen_size();
    if (!register_end_again(g)) return leave_to_process_end();
    {
        // The end at exit sets `exiting` and reads `own_app` under this lock: a quit it posts
        // always finds the loop ahead, and after an exit the loop is not entered.
        std::lock_guard<std::mutex> hold(g.lock);
        g.starting = false;
        g.changed.notify_all();
        if (g.exiting) return;
        g.own_app = app;
        g.anchor = anchor;
        g.font = font;
        g.around = around;
        g.screen = screen;
    }
    // An exit's request to end the loop that came before it ran is queued for it.
    QApplication::exec();
    // Leaving only as the process ends: what Qt holds goes with it.
    thread_end& e = own_thread_end();
    std::lock_guard<std::mutex> hold(e.lock);
    e.ended = true;
    e.changed.notify_all();
}

// How long the end at exit waits for the own GUI thread to leave its loop: a thread held in
// the platform's libraries is left to the process's end rather than waited for without end.
constexpr auto own_thread_end_limit = std::chrono::seconds(5);

// The back end's own GUI thread leaves its loop before the process takes Qt down under it.
// Registered before the start first asks for the display, after that asking, and between the
// set-up's steps, so that it runs before the Qt statics made so far are destroyed. A set-up still
// in Qt is waited for until it is out, for a while only.
void end_own_thread() {
    gui& g = the_gui();
    std::thread* thread;
    QApplication* app;
    {
        // The exiting thread may hold the lock itself (a handler's exit): then all is left to
        // the process's end.
        if (g.left_to_process_end) return;
        const auto until = std::chrono::steady_clock::now() + own_thread_end_limit;
        std::unique_lock<std::mutex> hold(g.lock, std::try_to_lock);
        while (!hold.owns_lock()) {
            if (std::chrono::steady_clock::now() >= until) {
                g.left_to_process_end = true;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            hold.try_lock();
        }
        g.exiting = true;
        // An exit on the thread that is starting waits for nobody.
        if (g.asking_display == std::this_thread::get_id()) return;
        thread = g.own_thread;
        if (thread && thread->get_id() == std::this_thread::get_id()) {
            if (thread->joinable()) thread->detach();
            return;
        }
        if (!g.changed.wait_until(hold, until, [&] { return !g.starting; })) {
            g.left_to_process_end = true;
            return;
        }
        thread = g.own_thread;
        app = g.own_app;
    }
    if (!thread || !thread->joinable()) return;
    // No application object: the thread ended its set-up seeing the exit, and leaves.
    if (!app) {
        thread->join();
        return;
    }
    QMetaObject::invokeMethod(
        app, [] { QCoreApplication::exit(0); }, Qt::QueuedConnection);
    thread_end& e = own_thread_end();
    std::unique_lock<std::mutex> hold(e.lock);
    if (e.changed.wait_for(hold, own_thread_end_limit, [&] { return e.ended; })) {
        hold.unlock();
        thread->join();
    } else {
        thread->detach();
    }
}

// Finds or makes the GUI thread; the reason when there can be none.
std::string start_gui() {
    const std::string ending = "the process is ending: no dialogs are shown";
    gui& g = the_gui();
    std::unique_lock<std::mutex> hold(g.lock);
    g.changed.wait(hold, [&] { return !g.starting; });
    if (g.exiting) return ending;
    if (g.anchor) return "";
    if (QCoreApplication* host = QCoreApplication::instance()) {
        if (!qobject_cast<QApplication*>(host))
            return "the host runs a Qt application without widgets: dialogs cannot be shown";
        auto* anchor = new QObject;
        anchor->moveToThread(host->thread());
        g.anchor = anchor;
        g.font = QApplication::font();
        // The style is asked on the host's GUI thread only.
        if (QThread::currentThread() == host->thread()) {
            g.around = style_paddings(g.font);
            g.screen = screen_size();
        } else {
            g.around = font_paddings(g.font);
            const QFont font = g.font;
            QMetaObject::invokeMethod(
                anchor,
                [font] {
                    const paddings p = style_paddings(font);
                    const QSize screen = screen_size();
                    gui& on = the_gui();
                    std::lock_guard<std::mutex> again(on.lock);
                    on.around = p;
                    on.screen = screen;
                },
                Qt::QueuedConnection);
        }
        return "";
    }
    // From the first thing of Qt made for the start to the set-up's end, an exit waits for the
    // start (for a while): its end is registered before, and again after each step.
    g.starting = true;
    g.asking_display = std::this_thread::get_id();
    const bool register_end = !g.registered_before_start;
    g.registered_before_start = true;
    hold.unlock();
    if (register_end) std::atexit(end_own_thread);
    auto display = std::make_unique<qtdisplay::display_hold>();
    hold.lock();
    g.asking_display = std::thread::id();
    if (g.exiting || !display->usable()) {
        g.starting = false;
        g.changed.notify_all();
        if (g.exiting) return ending;
        return "no display to show dialogs on: " + display->problem();
    }
    g.display = std::move(display);
    // Again, after what the asking made of Qt (the plug-in's loader, the locale).
    hold.unlock();
    const bool exit_begun = !register_end_again(g);
    hold.lock();
    if (exit_begun) {
        g.display.reset();
        g.starting = false;
        g.changed.notify_all();
        return ending;
    }
    try {
        g.own_thread = new std::thread(qarn::base::library_thread(own_thread_main));
    } catch (const std::system_error&) {
        g.starting = false;
        g.display.reset();
        g.changed.notify_all();
        return "the dialogs' GUI thread could not start";
    }
    g.changed.wait(hold, [&] { return !g.starting; });
    // The thread is the end at exit's to end.
    if (g.exiting) return ending;
    return "";
}

// Posted to a thread waiting for a box's answer, to wake it.
constexpr winmsg::message_id box_answered = winmsg::kUserMessage + 0x7E00;

bool on_gui_thread() {
    QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

QMessageBox::Icon qt_icon(box_icon icon) {
    switch (icon) {
        case box_icon::error:
            return QMessageBox::Critical;
        case box_icon::question:
            return QMessageBox::Question;
        case box_icon::warning:
            return QMessageBox::Warning;
        case box_icon::information:
            return QMessageBox::Information;
        case box_icon::none:
            break;
    }
    return QMessageBox::NoIcon;
}

class qt_backend : public backend {
public:
    bool usable() override { return true; }

    extent measure(std::string_view t) override {
        QFont font;
        {
            gui& g = the_gui();
            std::lock_guard<std::mutex> hold(g.lock);
            font = g.font;
        }
        const std::pair<int, int> size =
            text_measurer::instance().measure(font, QString::fromUtf8(t.data(), int(t.size())));
        return {size.first, size.second};
    }

    extent screen_area() override {
        gui& g = the_gui();
        std::lock_guard<std::mutex> hold(g.lock);
        return {g.screen.width(), g.screen.height()};
    }

    extent control_padding(control_kind kind) override {
        gui& g = the_gui();
        std::lock_guard<std::mutex> hold(g.lock);
        if (kind == control_kind::combo_box) return g.around.combo;
        if (kind == control_kind::push_button) return g.around.button;
        if (kind == control_kind::check_box || kind == control_kind::radio_button)
            return g.around.toggle;
        return {0, 0};
    }

    void dialog_made(window_handle dialog) override {
        post([dialog] { widgets().made(dialog); });
    }
    void dialog_shown(window_handle dialog, bool) override { changed(dialog); }
    void dialog_gone(window_handle dialog) override {
        post([dialog] { widgets().gone(dialog); });
    }
    void changed(window_handle window) override {
        // One refresh on its way per window: it reads the state as it is when it runs.
        {
            std::lock_guard<std::mutex> hold(pending_lock_);
            if (!pending_.insert(window).second) return;
        }
        post([this, window] {
            {
                std::lock_guard<std::mutex> hold(pending_lock_);
                pending_.erase(window);
            }
            widgets().refresh(window);
        });
    }
    void painted(window_handle dialog) override {
        post([dialog] { widgets().repaint(dialog); });
    }

    int message_box(window_handle parent, std::string_view t, std::string_view caption,
                    box_icon icon, std::string_view ok_text) override {
        struct wait {
            std::mutex lock;
            bool done = false;
            int answer = 0;
            winmsg::thread_id waiter;
            QPointer<QMessageBox> box;  // GUI thread only
        };
        auto w = std::make_shared<wait>();
        w->waiter = winmsg::current_thread_id();
        auto finish = [w](int answer) {
            {
                std::lock_guard<std::mutex> hold(w->lock);
                if (w->done) return;
                w->done = true;
                w->answer = answer;
            }
            // Wakes the waiter's get_message; the loop below drops this one.
            winmsg::post_thread_message(w->waiter, box_answered, 0, 0);
        };
        post([w, finish, parent, text = QString::fromUtf8(t.data(), int(t.size())),
              title = QString::fromUtf8(caption.data(), int(caption.size())),
              ok = QString::fromUtf8(ok_text.data(), int(ok_text.size())), icon] {
            QWidget* owner = widgets().widget_of(parent);
            if (owner) owner = owner->window();
            auto* box = new QMessageBox(qt_icon(icon), title, text, QMessageBox::Ok, owner);
            // Qt's own word is in Qt's language, not in that of the box's texts.
            if (!ok.isEmpty()) box->button(QMessageBox::Ok)->setText(ok);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setAttribute(Qt::WA_QuitOnClose, false);
            QObject::connect(box, &QMessageBox::finished, box, [finish](int) { finish(1); });
            // Gone with its owner before an answer: no answer.
            QObject::connect(box, &QObject::destroyed, [finish] { finish(0); });
            w->box = box;
            box->open();
        });
        auto answered = [w] {
            std::lock_guard<std::mutex> hold(w->lock);
            return w->done;
        };
        // The box's loop serves the thread's sends and its windows' messages. The thread's own
        // messages (a request to end its loop, say) are not for the box: they wait until it is
        // answered and go back to the thread's queue in their order. A quit ends the box.
        std::vector<winmsg::message> kept;
        bool quit = false;
        int quit_code = 0;
        const bool gui_thread = on_gui_thread();
        while (!answered()) {
            winmsg::message m{};
            if (gui_thread) {
                QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
                if (!winmsg::peek_message(m)) continue;
            } else {
                const winmsg::get_result r = winmsg::get_message(m);
                if (r == winmsg::get_result::failed) break;
                if (r == winmsg::get_result::quit) m.id = winmsg::kQuitMessage;
            }
            if (m.id == winmsg::kQuitMessage) {
                quit = true;
                quit_code = int(m.wparam);
                break;
            }
            if (!m.window) {
                if (m.id != box_answered) kept.push_back(m);
                continue;
            }
            winmsg::dispatch_message(m);
        }
        for (const winmsg::message& m : kept)
            winmsg::post_thread_message(w->waiter, m.id, m.wparam, m.lparam);
        if (quit) {
            // The thread is asked to end: the box goes unanswered, the quit goes on outward.
            post([w] {
                if (w->box) w->box->done(0);
            });
            winmsg::post_quit_message(quit_code);
            return 0;
        }
        std::lock_guard<std::mutex> hold(w->lock);
        return w->answer;
    }

    bool notice_box(window_handle parent, std::string_view t, std::string_view caption,
                    box_icon icon, std::string_view ok_text) override {
        post([parent, text = QString::fromUtf8(t.data(), int(t.size())),
              title = QString::fromUtf8(caption.data(), int(caption.size())),
              ok = QString::fromUtf8(ok_text.data(), int(ok_text.size())), icon] {
            QWidget* owner = widgets().widget_of(parent);
            if (owner) owner = owner->window();
            auto* box = new QMessageBox(qt_icon(icon), title, text, QMessageBox::Ok, owner);
            if (!ok.isEmpty()) box->button(QMessageBox::Ok)->setText(ok);
            box->setAttribute(Qt::WA_DeleteOnClose);
            box->setAttribute(Qt::WA_QuitOnClose, false);
            box->setModal(false);
            box->show();
        });
        return true;
    }

private:
    std::mutex pending_lock_;
    std::unordered_set<window_handle> pending_;
};

}  // namespace

}  // namespace qarn::dialogkit::qt

// The kit's entry into the plug-in: the back end, or null with the reason in *problem when no
// dialog can be shown here (no display, or a host whose Qt application has no widgets: making
// one would end the host).
extern "C" __attribute__((visibility("default"))) qarn::dialogkit::backend*
qarn_dialogkit_qt_backend(std::string* problem) {
    const std::string why = qarn::dialogkit::qt::start_gui();
    if (!why.empty()) {
        if (problem) *problem = why;
        return nullptr;
    }
    static auto* b = new qarn::dialogkit::qt::qt_backend;
    return b;
}
