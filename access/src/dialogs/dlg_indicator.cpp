/*
 * Shows a running scan's counts and its result. The notify calls only post messages, so the
 * counters and the end state change in handle_message, where the window handles them.
 * kProgressFinished is the turning point: it sets finished_, swaps the counters for the final text
 * and changes what the button means, from stopping the scan to closing the window. Either way the
 * outcome leaves through notify_ui_event, not through a direct call to the scanner.
 */
#include "dialogs/dlg_indicator.h"

#include <algorithm>
#include <memory>

#include "dialogs/templates.h"

namespace qarn::sane::dialogs {

namespace {

constexpr int item_paper = 1001, item_images = 1002, label_paper = 1003, label_images = 1004;
constexpr int item_final = 1005, button_cancel = 2;

}  // namespace

dlg_indicator::dlg_indicator(window_handle parent) : dlg_base(parent, template_progress) {
    delete_on_destroy_ = true;
}

void dlg_indicator::notify(int counter) {
    // Without a window the count is dropped. Any nonzero counter is folded to 1, so the id is 302
    // or 303 above kUserMessage and cannot run into kProgressFinished at 304.
    if (window_handle w = hwnd())
        winmsg::post_message(w, kProgressCount + std::uint32_t(counter != 0), 0, 0);
}

void dlg_indicator::post_update() {
    if (window_handle w = hwnd()) winmsg::post_message(w, kProgressUpdate, 0, 0);
}

void dlg_indicator::notify_finished(const std::string& text, bool error) {
    // The post returns before the text is used, so the message carries its own heap copy. Once
    // posted, the copy belongs to the kProgressFinished handler.
    std::string* copy = new std::string(text);
    window_handle w = hwnd();
    if (!w || !winmsg::post_message(w, kProgressFinished, reinterpret_cast<std::uintptr_t>(copy),
                                    error ? 1 : 0)) {
        // Nobody will receive the copy, so it is freed here, and the close is reported at once
        // because no window is left to report it.
        delete copy;
        notify_ui_event(ui_progress_closed);
    }
}

void dlg_indicator::show_counter(int item_id, unsigned value) {
    set_item_text(item_id, std::to_string(value));
}

void dlg_indicator::on_button() {
    // The timer goes first, or an automatic close could report ui_progress_closed a second time
    // after the click.
    kit::kill_timer(hwnd(), kCloseTimer);
    // The disabled button also marks a stop under way: on_frame_close reads this state, and
    // kProgressFinished enables the button again.
    kit::set_enabled(item(button_cancel), false);
    if (finished_) {
        notify_ui_event(ui_progress_closed);
    } else {
        notify_ui_event(ui_stop);
        kit::set_text(hwnd(), tr("正在停止扫描……"));
    }
}

void dlg_indicator::on_frame_close() {
    // Closing the frame is the button (stop while scanning, done after the end, nothing while
    // a stop is under way), and the window ends with its thread; the scanner forgets it as it
    // goes and carries on without it.
    if (kit::enabled(item(button_cancel))) on_button();
    dlg_base::on_frame_close();
}

std::intptr_t dlg_indicator::handle_message(winmsg::message_id id, std::uintptr_t wparam,
                                            std::intptr_t lparam) {
    switch (id) {
        case kit::kInitDialog:
            show_counter(item_paper, 0);
            show_counter(item_images, 0);
            if (!is_default_language()) {
                kit::set_text(hwnd(), tr("正在扫描……"));
                set_item_text(label_paper, tr("纸张"));
                set_item_text(label_images, tr("图片"));
                set_item_text(button_cancel, tr("取消"));
                // Both labels share one column, so the larger overflow counts: 5 and 12 widen the
                // window and move the counters and the button by 12. The 0 means the window is
                // never narrowed.
                const int grow = std::max(
                    {0, item_text_overflow(label_paper), item_text_overflow(label_images)});
                if (grow > 0) {
                    kit::rect r = kit::bounds(hwnd());
                    r.right += grow;
                    kit::set_bounds(hwnd(), r);
                    move_item(item_paper, grow, 0);
                    move_item(item_images, grow, 0);
                    move_item(button_cancel, grow, 0);
                }
            }
            return 1;
        case kit::kCommand:
            if (kit::command_id(wparam) == button_cancel) on_button();
            return 1;
        case kProgressUpdate:
            return 1;
        case kit::kTimer:
            if (wparam != kCloseTimer) return 0;
            kit::kill_timer(hwnd(), kCloseTimer);
            notify_ui_event(ui_progress_closed);
            return 1;
        case kProgressCount:
        case kProgressCount + 1: {
            // 302 gives counter 0 and 303 gives counter 1; the increment comes before the display,
            // so the first image shows as 1.
            const int n = int(id - kProgressCount);
            show_counter(n == 0 ? item_paper : item_images, ++counters_[n]);
            return 1;
        }
        case kProgressFinished: {
            // Takes over the copy made in notify_finished and frees it on leaving the case.
            std::unique_ptr<std::string> text(reinterpret_cast<std::string*>(wparam));
            // Set before the button is enabled again, so that a click from now on closes instead
            // of asking for a stop.
            finished_ = true;
            error_ = lparam != 0;
            if (error_)
                set_item_text(item_final, text ? *text : std::string());
            else {
                set_item_text(item_final, tr("总计扫描图片") + ": " + std::to_string(counters_[1]));
                // Only a successful end closes by itself; an error stays until the user closes it.
                kit::set_timer(hwnd(), kCloseTimer, kCloseDelayMs);
            }
            set_item_text(button_cancel, tr("关闭"));
            kit::set_enabled(item(button_cancel), true);
            for (int i : {item_paper, item_images, label_paper, label_images})
                kit::set_visible(item(i), false);
            kit::set_visible(item(item_final), true);
            kit::set_text(hwnd(), tr("扫描结束"));
            paint_final();
            return 1;
        }
        case kit::kPaint:
            paint_final();
            return 1;
        default:
            return 0;
    }
}

void dlg_indicator::paint_final() {
    // The final text is red for an error, else black; the window fills its place.
    kit::set_text_colour(item(item_final), error_ ? kit::rgb(255, 0, 0) : kit::rgb(0, 0, 0));
    kit::canvas* c = kit::begin_paint(hwnd());
    // Without a canvas there is nothing to end, so end_paint is skipped too.
    if (!c) return;
    c->fill(kit::bounds(item(item_final)), kit::rgb(240, 240, 240));
    kit::end_paint(hwnd());
}

}  // namespace qarn::sane::dialogs
