// The custom scan-area dialog: the paper drawn to scale with the area as a white rectangle and
// eight drag handles, the area's four values in millimetres, inches or pixels.
#pragma once

#include <string>

#include "dialogs/dlg_base.h"

namespace qarn::sane::dialogs {

// The smallest side of the area: 50 screen pixels while dragging, 50 of the unit typed in
// millimetres and pixels, and 50 pixels at the dialog's resolution typed in inches.
inline constexpr int area_min_size = 50;

class dlg_area : public dlg_base {
public:
    enum unit { millimetres = 0, inches = 1, pixels = 2 };
    explicit dlg_area(window_handle parent);
    bool create(bool own_thread);
    void set_paper(const std::string& name, float width_mm, float height_mm, float dpi);
    void set_area(float x, float y, float width, float height);
    float area_x_mm() const { return to_mm(x_); }
    float area_y_mm() const { return to_mm(y_); }
    float area_width_mm() const { return to_mm(w_); }
    float area_height_mm() const { return to_mm(h_); }
    // For the settings page and tests.
    int current_unit() const { return unit_; }
    kit::rect paper_rect() const { return paper_rect_; }
    kit::rect area_rect() const { return area_rect_; }
    float area_x() const { return x_; }
    float area_y() const { return y_; }
    float area_width() const { return w_; }
    float area_height() const { return h_; }
    float paper_width() const { return paper_w_; }
    float paper_height() const { return paper_h_; }

protected:
    std::intptr_t handle_message(winmsg::message_id id, std::uintptr_t wparam,
                                 std::intptr_t lparam) override;

private:
    float to_mm(float v) const;
    float from_mm(float mm) const;
    float convert(float v, int from, int to) const;
    std::string format_value(float v) const;
    float typed_min() const;
    void fit_area_labels();
    void update_texts();
    void on_command(int code, int id);
    void on_mouse_move(std::uintptr_t keys, int px, int py);
    void place_horizontal();
    void place_vertical();
    void restore_area();
    void paint();
    void build_handles(kit::rect out[8]) const;
    float unit_of_pixels(int p) const { return from_mm(p * scale_); }

    std::string paper_ = "A4";
    int unit_ = millimetres;
    float paper_w_mm_ = 210, paper_h_mm_ = 297;
    float paper_w_ = 210, paper_h_ = 297;
    float dpi_ = 200;
    float x_ = 0, y_ = 0, w_ = 210, h_ = 297;
    kit::rect paper_rect_, area_rect_;
    float scale_ = 1;
    int drag_mode_ = 0;
    int drag_dx_ = 0, drag_dy_ = 0;
    bool updating_ = false;
};

}  // namespace qarn::sane::dialogs
