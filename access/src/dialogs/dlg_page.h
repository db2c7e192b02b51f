// One tab page of the settings window: a row of controls per option of one group, built from the
// option descriptors through the entry table; a user's change goes to the scanner at once and is
// recorded in the scheme that records changes, which the settings window hands out.
#pragma once

#include <string>
#include <vector>

#include "dialogs/dlg_base.h"

namespace qarn::sane::dialogs {

// Sent to the settings window by its pages.
inline constexpr winmsg::message_id kReloadOptions = winmsg::kUserMessage + 311;  // posted
// wparam: bool* create when missing (out: false when none was made); lparam:
// gb::sane_config_schm** receiving a counted reference (null when none).
inline constexpr winmsg::message_id kRecordingScheme = winmsg::kUserMessage + 312;

inline constexpr int kControlIdBase = 3000;

class dlg_page : public dlg_base {
public:
    dlg_page(window_handle parent, const char* title, const SaneEntryTable* table,
             SANE_Handle handle);
    ~dlg_page() override;
    const std::string& title() const { return title_; }
    bool add_option(int option, const SANE_Option_Descriptor* desc, void* value);
    void align_columns();
    kit::extent content_size() const { return content_; }
    void set_view_size(int width, int height);
    // The wheel over the point turned by `notches`: a number edit there steps its text.
    void wheel(int x, int y, int notches);
    void show_page() { kit::set_visible(hwnd(), true); }
    void hide_page() { kit::set_visible(hwnd(), false); }
    bool refresh_option(int option, const SANE_Option_Descriptor* desc, void* value);
    bool scrolls_vertically() const { return vscroll_; }
    int scroll_pos() const { return scroll_v_; }

protected:
    std::intptr_t handle_message(winmsg::message_id id, std::uintptr_t wparam,
                                 std::intptr_t lparam) override;

private:
    struct control_info {
        window_handle window;
        int option;
        int type;            // the option's SANE value type
        int size;            // the descriptor's value size
        window_handle host;  // the edit a track bar or spin serves, the check box of a button
    };
    const control_info* info_of(window_handle w) const;
    window_handle make(kit::control_kind kind, int option, const std::string& text, kit::rect r,
                       int type, int size, window_handle host);
    // The controls of one option, in creation order.
    std::vector<const control_info*> option_controls(int option) const;
    std::vector<char> read_control_value(window_handle w, int* type);
    void write_control_value(window_handle w, int type, const void* value, bool single,
                             bool skip_source);
    void commit_control(window_handle w);
    void on_command(int code, int id, window_handle w);
    void scroll(bool vertical, int request, int thumb);
    void show_scroll_bars();
    void open_scan_area();
    void open_tone_curve();
    std::string option_title(int option) const;

    std::string title_;
    kit::extent content_{0, 0};
    int margin_ = 12;
    int next_row_ = 15;
    SaneEntryTable table_;
    SANE_Handle handle_;
    bool commit_enabled_ = false;
    std::vector<control_info> controls_;
    int resolution_option_ = -1;
    float resolution_ = 200.0f;
    int paper_option_ = -1;
    std::string paper_ = "A4";
    int area_option_ = -1;
    int corner_options_[4] = {-1, -1, -1, -1};  // tl-x, br-x, tl-y, br-y
    int curve_option_ = -1;
    kit::extent view_{0, 0};
    int scroll_v_ = 0, scroll_h_ = 0;
    bool vscroll_ = false, hscroll_ = false;
};

}  // namespace qarn::sane::dialogs
