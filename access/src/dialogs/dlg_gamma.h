// The custom tone-curve dialog: a 256 x 256 curve area with a grid, the current channel's curve
// (or the three colour curves of the colour-negative preset) and its points; presses add and
// pick points, drags move them, and the lists choose a preset and a channel. Its curves come from
// and go back to the device's custom-gamma record.
#pragma once

#include "dialogs/dlg_base.h"
#include "dialogs/gamma_record.h"
#include "dialogs/tone_curve.h"

namespace qarn::sane::dialogs {

class dlg_gamma : public dlg_base {
public:
    dlg_gamma(window_handle parent, bool colour);
    bool create(bool own_thread);
    // Takes the record's curves; a curve whose points are not a valid list starts as the
    // identity line. Composite channel current, first entry of both lists.
    void load_curve(const custom_gamma_record& record);
    // Writes every curve's table and points, the composite one also as the grey curve.
    void export_curve(custom_gamma_record& record) const;
    // For the settings page and tests.
    const tone_curves& curves() const { return curves_; }
    kit::rect curve_rect() const { return curve_rect_; }

protected:
    std::intptr_t handle_message(winmsg::message_id id, std::uintptr_t wparam,
                                 std::intptr_t lparam) override;

private:
    void fit_labels();
    void fit_lists();
    void on_command(int code, int id);
    void on_press(int px, int py);
    void on_drag(std::uintptr_t keys, int px, int py);
    void show_levels(int x);
    void paint();
    void draw_curve(kit::canvas& c, const tone_channel& channel) const;

    bool colour_;
    int preset_ = 0;
    tone_curves curves_;
    kit::rect curve_rect_;
    bool updating_ = false;
};

}  // namespace qarn::sane::dialogs
