// The frame every fallback dialog derives from: a dialog made from one of the layer's templates,
// on the calling thread (prompts, run modally over the window that opened them) or on a thread
// of its own (the settings and progress windows, which stay open while the caller goes on). It
// binds the window to its object, runs the loops, shows and places the window, and hands the
// user's actions to the scanner object as UI codes (1 progress closed, 2 stop, 3 scan, 4 OK,
// 5 cancel) on short threads of their own.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "QarnSaneInvoker.h"
#include "qarn_dialogkit/dialogkit.h"

namespace qarn::sane::dialogs {

namespace kit = ::qarn::dialogkit;
using kit::window_handle;

// UI codes the dialogs raise (the scanner object's worker acts on these).
enum ui_code : std::int32_t {
    ui_progress_closed = 1,
    ui_stop = 2,
    ui_scan = 3,
    ui_ok = 4,
    ui_cancel = 5,
};

// Ends a dialog thread's loop (taken, not dispatched).
inline constexpr winmsg::message_id kEndDialogThread = winmsg::kUserMessage + 300;

class dlg_base {
public:
    dlg_base(window_handle parent, int template_id);
    virtual ~dlg_base();
    dlg_base(const dlg_base&) = delete;
    dlg_base& operator=(const dlg_base&) = delete;

    // Makes the window, on a thread of its own when asked. False when no window came (no back
    // end can show anything, or the thread could not start or make it): the creator still owns
    // the object then and deletes it.
    bool create(bool own_thread);
    // Shows or hides (from any thread); with wait, serves the calling thread's messages until
    // its quit.
    bool show(bool visible, bool wait);
    // Runs the dialog on the calling thread until it ends: its result, 0 when it was closed
    // by its frame or the thread was asked to quit (the quit is posted again for the outer
    // loop).
    int run_modal(window_handle parent);
    void set_result(int result) { result_ = result; }
    int result() const { return result_; }
    // Ends the dialog: its thread's loop, or (on the caller's thread) the window.
    bool close();
    window_handle hwnd() const { return window_; }
    bool own_thread() const { return thread_id_ != 0; }
    void set_ui_event_callback(ui_event_callback callback, void* context);
    // Code 3 (scan) runs the callback on this thread; the others run on a short thread each.
    void notify_ui_event(std::int32_t code);
    // Called on the dialog's thread once its window is gone, before a self-deleting dialog
    // deletes itself: the owner forgets its pointer here.
    void set_on_gone(std::function<void()> on_gone) { on_gone_ = std::move(on_gone); }

    // Item utilities.
    window_handle item(int id) const { return kit::item(window_, id); }
    std::string item_text(int id) const { return kit::text(item(id)); }
    bool set_item_text(int id, const std::string& text) { return kit::set_text(item(id), text); }
    // Grows an item to its text, or shrinks one whose text takes at most half of it; the change
    // in width.
    int fit_item_to_text(int id);
    int item_text_overflow(int id) const;
    void resize_item(int id, int dx, int dy);
    void move_item(int id, int dx, int dy);
    // Grows the window until the item ends a margin inside it; the items in `along` (its
    // buttons at the right edge) move with the edge.
    void widen_for_item(int id, std::initializer_list<int> along);
    // A box over this dialog, its button in the user's language as its texts are.
    int message_box(const std::string& text, const std::string& caption, kit::box_icon icon);

protected:
    // The dialog's own handling; 0 when not handled.
    virtual std::intptr_t handle_message(winmsg::message_id id, std::uintptr_t wparam,
                                         std::intptr_t lparam) {
        return 0;
    }
    virtual void on_font_set() {}
    // The frame's close button. Prompts end without a result (cancel); a dialog on a thread of
    // its own ends its thread. Dialogs that must tell the scanner override it.
    virtual void on_frame_close();
    // Ends this dialog's own loop from its thread.
    void end_own_loop();

    bool delete_on_destroy_ = false;
    window_handle parent_;

private:
    struct startup;
    static std::intptr_t dialog_procedure(window_handle w, winmsg::message_id id,
                                          std::uintptr_t wparam, std::intptr_t lparam);
    static void thread_main(dlg_base* self, std::shared_ptr<startup> start);
    bool make_window();

    std::atomic<int> result_{0};
    std::atomic<winmsg::thread_id> thread_id_{0};
    std::atomic<bool> destroyed_{false};
    std::atomic<bool> initialised_{false};
    bool is_child_ = false;
    std::atomic<window_handle> window_{nullptr};
    int template_id_;
    ui_event_callback callback_ = nullptr;
    void* context_ = nullptr;
    std::function<void()> on_gone_;
};

// True while no dialog thread runs (every one started has ended).
bool dlg_thread_is_finished();

void center_window(window_handle window, window_handle over);
// The current language is the one the dialogs' texts are written in (code page 936).
bool is_default_language();
// A built-in text in the user's language.
std::string tr(const char* default_text);
// Grows each member to the other's when smaller; true when anything changed.
bool grow_size(kit::extent& size, const kit::extent& other);
// Cuts a UTF-8 text to at most max_bytes without splitting a character.
std::string cut_utf8(const std::string& text, size_t max_bytes);

}  // namespace qarn::sane::dialogs
