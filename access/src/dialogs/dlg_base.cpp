// The fallback dialogs' frame: creation, loops, showing, and the UI codes they raise.
#include "dialogs/dlg_base.h"

#include <condition_variable>
#include <mutex>
#include <thread>

#include "QarnYuYanBao.h"
#include "common/layer_log.h"
#include "common/texts.h"
#include "dialogs/templates.h"
#include "qarnbase_core/library_thread.h"

namespace qarn::sane::dialogs {

namespace {

// The window property under which dialog_procedure stores its dlg_base pointer at kInitDialog and
// finds it again for later messages.
constexpr char object_property[] = "dlg_base_object_prop_name";
// Where dialogs without a parent window are centred.
constexpr kit::rect desktop{0, 0, 1920, 1080};

// Dialog threads that have started and not yet ended: the scanner waits for none to be left.
std::atomic<int> live_dialog_threads{0};

}  // namespace

// Shared by create() and thread_main through a shared_ptr: create() may wake and return while the
// thread is still inside notify_all, so neither side alone can own the condition variable.
struct dlg_base::startup {
    std::mutex m;
    std::condition_variable cv;
    bool done = false;  // the window exists, or the thread gave up
    bool made = false;
};

bool dlg_thread_is_finished() { return live_dialog_threads.load() == 0; }

dlg_base::dlg_base(window_handle parent, int template_id)
    : parent_(parent), template_id_(template_id) {}

dlg_base::~dlg_base() = default;

// Passes this as the creation parameter; dialog_procedure gets it back as the lparam of
// kInitDialog and sets window_ there, so the returned handle is just tested for failure.
bool dlg_base::make_window() {
    const kit::dialog_template* tpl = dialog_template_of(template_id_);
    if (!tpl) {
        QS_LOG(ErrorLog, "No dialog template %d.", template_id_);
        return false;
    }
    window_handle w = kit::create_dialog(*tpl, parent_, &dlg_base::dialog_procedure,
                                         reinterpret_cast<std::intptr_t>(this));
    if (!w) {
        QS_LOG(ErrorLog, "Dialog %d not made: %s", template_id_, kit::backend_problem().c_str());
        return false;
    }
    return true;
}

// With a thread of its own the caller blocks until thread_main reports, so on true the window
// exists and hwnd() can be used at once.
bool dlg_base::create(bool own_thread) {
    if (!own_thread) return make_window();
    auto start = std::make_shared<startup>();
    // Counted before the thread exists, so dlg_thread_is_finished() cannot report true between the
    // launch and the thread's first step; the catch below takes the count back.
    ++live_dialog_threads;
    try {
        qarn::base::library_thread(&dlg_base::thread_main, this, start).detach();
    } catch (const std::system_error&) {
        --live_dialog_threads;
        QS_LOG(ErrorLog, "No thread for dialog %d.", template_id_);
        return false;
    }
    // The thread tells when the window exists or that none will come.
    std::unique_lock<std::mutex> g(start->m);
    // The predicate covers a thread that reported before this wait began, as well as spurious
    // wakeups.
    start->cv.wait(g, [&] { return start->done; });
    return start->made;
}

// thread_id_ is set before the window is made, so own_thread() is already true while kInitDialog
// is handled. Once done is set, self is not touched here again: after a failure the creator may
// delete the object at once, and a self-deleting dialog may go during the loop. That is why the
// handle is copied to w first.
void dlg_base::thread_main(dlg_base* self, std::shared_ptr<startup> start) {
    self->thread_id_ = winmsg::current_thread_id();
    const bool made = self->make_window();
    window_handle w = self->window_;
    {
        std::lock_guard<std::mutex> g(start->m);
        start->done = true;
        start->made = made;
    }
    start->cv.notify_all();
    if (made) {
        winmsg::message msg;
        // Ends on a quit, a failed read or kEndDialogThread, which is compared before dispatching
        // because it is meant for the loop and not for a window.
        for (;;) {
            const winmsg::get_result r = winmsg::get_message(msg);
            if (r != winmsg::get_result::message || msg.id == kEndDialogThread) break;
            winmsg::dispatch_message(msg);
        }
        // A self-deleting dialog is gone after this.
        if (winmsg::is_window(w)) kit::destroy_dialog(w);
    }
    --live_dialog_threads;
}

// Binds window and object: kInitDialog carries the pointer, later messages look it up. A message
// that finds no pointer is answered with 0.
std::intptr_t dlg_base::dialog_procedure(window_handle w, winmsg::message_id id,
                                         std::uintptr_t wparam, std::intptr_t lparam) {
    dlg_base* self;
    if (id == kit::kInitDialog) {
        self = reinterpret_cast<dlg_base*>(lparam);
        // The binding comes before handle_message, so a derived dialog can already use hwnd() and
        // item() while handling kInitDialog.
        winmsg::set_property(w, object_property, reinterpret_cast<std::uintptr_t>(self));
        self->window_ = w;
        self->is_child_ = kit::is_child_dialog(w);
    } else {
        self = reinterpret_cast<dlg_base*>(winmsg::get_property(w, object_property));
        if (id == kit::kNcDestroy) winmsg::remove_property(w, object_property);
    }
    if (!self) return 0;
    if (id == kit::kClose) {
        // A dialog that has its answer ends quietly; otherwise the user closed the frame.
        if (self->result_ != 0)
            kit::destroy_dialog(w);
        else
            self->on_frame_close();
        return 1;
    }
    // initialised_ is set after the derived handler has returned, so a show() waiting on another
    // thread does not go on with a half-prepared dialog.
    const std::intptr_t answer = self->handle_message(id, wparam, lparam);
    if (id == kit::kInitDialog) {
        self->initialised_ = true;
        return answer;
    }
    // The order matters: on_gone_ runs while the object still exists, and the delete comes last
    // because no member may be used after it. The return value is a local for the same reason.
    if (id == kit::kNcDestroy) {
        if (!self->is_child_ && self->parent_) kit::set_enabled(self->parent_, true);
        self->destroyed_ = true;
        self->window_ = nullptr;
        if (self->on_gone_) self->on_gone_();
        if (self->delete_on_destroy_) delete self;
    }
    return answer;
}

// On its own thread the loop is asked to end and thread_main destroys the window afterwards;
// otherwise the window is destroyed here, which ends run_modal through destroyed_ with result 0.
void dlg_base::on_frame_close() {
    if (own_thread())
        end_own_loop();
    else if (window_handle w = window_)
        kit::destroy_dialog(w);
}

void dlg_base::end_own_loop() { winmsg::post_thread_message(thread_id_, kEndDialogThread, 0, 0); }

bool dlg_base::show(bool visible, bool wait) {
    winmsg::message msg;
    // Needs a created dialog: if neither flag is ever set, this wait does not end. The peek keeps
    // what it finds, so the caller's queued messages stay for its own loop.
    while (!initialised_ && !destroyed_) {
        winmsg::peek_message(msg, nullptr, 0, 0, winmsg::peek_mode::keep);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    window_handle w = window_;
    if (!w) return false;
    // A child dialog keeps its place and leaves its parent alone. For the others the parent's
    // state is the reverse of visible: showing disables it, hiding enables it.
    if (!is_child_) {
        if (visible) center_window(w, parent_);
        if (kit::is_dialog(parent_)) kit::set_enabled(parent_, !visible);
    }
    const bool shown = kit::show_dialog(w, visible);
    if (wait) {
        while (winmsg::get_message(msg) == winmsg::get_result::message)
            winmsg::dispatch_message(msg);
    }
    return shown;
}

// A handler ends the dialog by calling set_result. With 1, for example, the loop sees it after
// that dispatch, hides the window and posts kClose; dialog_procedure destroys the window because
// the result is not 0, destroyed_ stops the loop, and 1 is returned. Both members are read after
// the window is gone, so a dialog run this way must not have delete_on_destroy_ set.
int dlg_base::run_modal(window_handle parent) {
    result_ = 0;
    const bool disable = parent && kit::is_dialog(parent);
    if (disable) kit::set_enabled(parent, false);
    window_handle w = window_;
    if (!w) return 0;
    center_window(w, parent);
    kit::show_dialog(w, true);
    bool ending = false;
    winmsg::message msg;
    for (;;) {
        const winmsg::get_result r = winmsg::get_message(msg);
        if (r == winmsg::get_result::quit) {
            // The thread is asked to end: the outer loop must see the quit too.
            winmsg::post_quit_message(int(msg.wparam));
            if (!destroyed_) kit::destroy_dialog(w);
            result_ = 0;
            break;
        }
        if (r == winmsg::get_result::failed) break;
        if (msg.id == kEndDialogThread) {
            // Posted again for the enclosing loop: for a prompt opened from a dialog thread, this
            // inner loop would otherwise swallow the request and thread_main would go on.
            winmsg::post_thread_message(winmsg::current_thread_id(), kEndDialogThread, 0, 0);
            if (!destroyed_) kit::destroy_dialog(w);
            result_ = 0;
            break;
        }
        winmsg::dispatch_message(msg);
        if (destroyed_) break;
        // ending lets the close be posted once, while the loop goes on serving messages until it
        // arrives.
        if (result_ == 0 || ending) continue;
        ending = true;
        kit::show_dialog(w, false);
        if (disable) kit::set_enabled(parent, true);
        winmsg::post_message(w, kit::kClose, 0, 0);
    }
    // Covers the exits that did not pass through the enabling above.
    if (disable) kit::set_enabled(parent, true);
    return result_;
}

// Posts a request and returns without waiting; true means it was posted, not that the window is
// gone.
bool dlg_base::close() {
    if (thread_id_ != 0) return winmsg::post_thread_message(thread_id_, kEndDialogThread, 0, 0);
    window_handle w = window_;
    return w && winmsg::post_message(w, kit::kClose, 0, 0);
}

void dlg_base::set_ui_event_callback(ui_event_callback callback, void* context) {
    callback_ = callback;
    context_ = context;
}

void dlg_base::notify_ui_event(std::int32_t code) {
    if (!callback_) return;
    if (code == ui_scan) {
        callback_(code, context_);
        return;
    }
    // Copied to locals so that the thread does not use the dialog, which may be deleted before it
    // runs. The context itself must stay valid until the callback returns.
    ui_event_callback callback = callback_;
    void* context = context_;
    try {
        qarn::base::library_thread([callback, context, code] { callback(code, context); }).detach();
    } catch (const std::system_error&) {
        QS_LOG(WarnLog, "UI event %d dropped: no thread for it.", int(code));
    }
}

// Moves the right edge only. For an item 100 wide, a text of 130 gives +30, a text of 40 gives 50
// + 40 - 100 = -10, so 90 remain, and a text of 60 changes nothing. A missing item gives 0.
int dlg_base::fit_item_to_text(int id) {
    window_handle c = item(id);
    if (!c) return 0;
    const int text_width = kit::control_extent(kit::kind_of(c), kit::text(c)).width;
    kit::rect r = kit::bounds(c);
    int change = 0;
    if (text_width > r.width())
        change = text_width - r.width();
    else if (text_width <= r.width() / 2)
        change = r.width() / 2 + text_width - r.width();
    r.right += change;
    kit::set_bounds(c, r);
    return change;
}

// Positive when the text is wider than the item, negative by the room left over.
int dlg_base::item_text_overflow(int id) const {
    window_handle c = item(id);
    return kit::control_extent(kit::kind_of(c), kit::text(c)).width - kit::bounds(c).width();
}

void dlg_base::resize_item(int id, int dx, int dy) {
    window_handle c = item(id);
    kit::rect r = kit::bounds(c);
    r.right += dx;
    r.bottom += dy;
    kit::set_bounds(c, r);
}

void dlg_base::move_item(int id, int dx, int dy) {
    window_handle c = item(id);
    kit::rect r = kit::bounds(c);
    kit::set_bounds(c, {r.left + dx, r.top + dy, r.right + dx, r.bottom + dy});
}

// With a window 300 wide and an item ending at 310, it widens by 310 + 8 - 300 = 18. It does not
// narrow the window.
void dlg_base::widen_for_item(int id, std::initializer_list<int> along) {
    constexpr int margin = 8;
    kit::rect r = kit::bounds(hwnd());
    const int widen = kit::bounds(item(id)).right + margin - r.width();
    if (widen <= 0) return;
    r.right += widen;
    kit::set_bounds(hwnd(), r);
    for (int other : along) move_item(other, widen, 0);
}

int dlg_base::message_box(const std::string& text, const std::string& caption, kit::box_icon icon) {
    return kit::message_box(hwnd(), text, caption, icon, tr("确定"));
}

// When over is not a dialog, the fixed desktop rectangle is used: a 400 x 300 window then lands at
// 760, 390. The size is kept.
void center_window(window_handle window, window_handle over) {
    const kit::rect o = kit::is_dialog(over) ? kit::bounds(over) : desktop;
    kit::rect r = kit::bounds(window);
    const int w = r.width(), h = r.height();
    r.left = o.left + (o.width() - w) / 2;
    r.top = o.top + (o.height() - h) / 2;
    r.right = r.left + w;
    r.bottom = r.top + h;
    kit::set_bounds(window, r);
}

bool is_default_language() { return lang_get_cur_code_page() == 936; }

std::string tr(const char* default_text) { return from_default(default_text); }

bool grow_size(kit::extent& size, const kit::extent& other) {
    bool changed = false;
    if (size.width < other.width) {
        size.width = other.width;
        changed = true;
    }
    if (size.height < other.height) {
        size.height = other.height;
        changed = true;
    }
    return changed;
}

// Expects valid UTF-8. Cutting the six bytes of "确定" to 4 starts at byte 4, a continuation byte,
// steps back to byte 3, where the second character begins, and keeps the first three bytes.
std::string cut_utf8(const std::string& text, size_t max_bytes) {
    if (text.size() <= max_bytes) return text;
    size_t end = max_bytes;
    // Back to the first byte of the character the cut would split.
    while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
    return text.substr(0, end);
}

}  // namespace qarn::sane::dialogs
