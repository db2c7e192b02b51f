// The scan progress window: images handed to the application and images received, a Cancel
// button that asks the scanner to stop, and at the end the total (closing itself after 3 s) or
// the error text in red.
#pragma once

#include <string>

#include "dialogs/dlg_base.h"

namespace qarn::sane::dialogs {

inline constexpr winmsg::message_id kProgressUpdate = winmsg::kUserMessage + 301;
inline constexpr winmsg::message_id kProgressCount = winmsg::kUserMessage + 302;  // + counter
inline constexpr winmsg::message_id kProgressFinished = winmsg::kUserMessage + 304;
inline constexpr std::uintptr_t kCloseTimer = 1;
inline constexpr std::uint32_t kCloseDelayMs = 3000;

class dlg_indicator : public dlg_base {
public:
    explicit dlg_indicator(window_handle parent);
    // Counter 0: an image handed to the application; 1: an image received. Posted: the caller
    // (the driver's image thread, which holds the scanner list) never waits for the window.
    void notify(int counter);
    void post_update();
    // Once per scan: the final text (UTF-8) and whether it is an error.
    void notify_finished(const std::string& text, bool error);

protected:
    std::intptr_t handle_message(winmsg::message_id id, std::uintptr_t wparam,
                                 std::intptr_t lparam) override;
    // The frame's close button does what the window's own button does, and the window ends.
    void on_frame_close() override;

private:
    void on_button();
    void paint_final();
    void show_counter(int item_id, unsigned value);
    unsigned counters_[2] = {0, 0};
    bool error_ = false;
    bool finished_ = false;
};

}  // namespace qarn::sane::dialogs
