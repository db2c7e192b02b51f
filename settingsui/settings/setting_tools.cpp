// The three buttons of the settings dialog that open a tool (scan area, tone curve, fill
// colour) and write its result to the device.
#include <QRectF>

#include "settings/option_codec.h"
#include "settings/setting_dialog.h"
#include "tools/cut_paper_tool.h"
#include "tools/fill_edge_dialog.h"
#include "tools/tone_curve_tool.h"

namespace qarn::twainui {

// The scheme code's unit of the custom scan area (its header and the tone-curve tool's both
// name the 1312-byte record size, so only this is declared here).
extern std::int32_t custom_area_unit;

void lumo_settingdialog::slot_cutButtonClicked() {
    for (int i = 0; i < 4; ++i) {
        SANE_Word v = 0;
        if (area_options_[i] > 0) read_option(area_options_[i], &v);
        area_[i] = v / 65536.0;
    }
    const QString paper = QString::fromStdString(in_default_language(paper_));
    CutPaperTool tool(resolution_, paper, 300, custom_area_unit, this);
    tool.setCutRect(QRectF(area_[0], area_[1], area_[2] - area_[0], area_[3] - area_[1]));
    if (tool.exec() != QDialog::Accepted) return;
    const QRectF r = tool.getCutRect();
    area_[0] = r.x();
    area_[1] = r.y();
    area_[2] = r.x() + r.width();
    area_[3] = r.y() + r.height();
    for (int i = 0; i < 4; ++i) {
        if (area_options_[i] <= 0) continue;
        SANE_Word v = fixed_from_real(area_[i]);
        SANE_Int info = 0;
        write_option(area_options_[i], &v, &info);
    }
    custom_area_unit = tool.getUnit();
    update_scheme_prompt();
}

void lumo_settingdialog::slot_gammaButtonClicked() {
    const std::string mode = in_default_language(mode_);
    const bool grey =
        mode == "256级灰度" || mode == "黑白" || in_default_language(multiout_type_) == "灰度+黑白";
    setPicClrTool tool(grey, this);
    load_gamma_record(tool, tone_curve_);
    if (tool.exec() != QDialog::Accepted) return;
    take_gamma_record(tool, tone_curve_);
    SANE_Int info = 0;
    write_option(0x885A, tone_curve_.data(), &info);
    update_scheme_prompt();
}

void lumo_settingdialog::slot_buttonFillEdgeClicked() {
    static const SANE_Int ids[3] = {0x8883, 0x8884, 0x8885};
    for (int i = 0; i < 3; ++i) {
        SANE_Word v = 0;
        read_option(ids[i], &v);
        fill_colour_[i] = v;
    }
    Dialog_fillEdge colour(this);
    colour.setColor(fill_colour_[0], fill_colour_[1], fill_colour_[2]);
    if (colour.exec() != QDialog::Accepted) return;
    const auto rgb = colour.getColor();
    if (rgb.size() != 3) return;
    for (int i = 0; i < 3; ++i) {
        fill_colour_[i] = rgb[i];
        SANE_Word w = rgb[i];
        SANE_Int info = 0;
        write_option(ids[i], &w, &info);
    }
}

}  // namespace qarn::twainui
