// The dialog templates. Rectangles are client pixels; texts are the built-in (default-language)
// ones, translated by the dialogs where their texts are set at run time.
#include "dialogs/templates.h"

#include <map>

namespace qarn::sane::dialogs {

namespace {

using qarn::dialogkit::control_kind;
using qarn::dialogkit::dialog_template;
// These short names keep each control of the table on one line; the kinds needed only once or
// twice there, such as the frame and the list view, are written out.
constexpr control_kind label = control_kind::static_text;
constexpr control_kind button = control_kind::push_button;
constexpr control_kind radio = control_kind::radio_button;
constexpr control_kind edit = control_kind::edit;
constexpr control_kind combo = control_kind::combo_box;

// Built on the first call. Initialising a function's static is thread-safe, which matters because
// dialogs can open on threads of their own.
const std::map<int, dialog_template>& templates() {
    // Each entry repeats its key as the template's first field, and the two must agree. Rectangles
    // are left, top, right, bottom: the OK button of the settings, {414, 10, 474, 34}, is 60 wide
    // and 24 high inside a client area of 480 by 44. A control id is unique only within its
    // template: 1008 is the restore button in the settings but a combo box in the scan area. Where
    // they occur, 1 is the OK button and 2 is Cancel. The option page lists no controls, so its
    // content has to be added at run time.
    static const auto* table = new std::map<int, dialog_template>{
        {template_progress,
         {template_progress,
          "正在扫描……",
          {0, 0, 260, 110},
          false,
          {{1003, label, "纸张", {16, 16, 80, 32}},
           {1001, label, "0", {90, 16, 240, 32}},
           {1004, label, "图片", {16, 40, 80, 56}},
           {1002, label, "0", {90, 40, 240, 56}},
           {1005, label, "", {16, 16, 244, 56}, false},
           {2, button, "取消", {90, 72, 170, 96}}}}},
        {template_settings,
         {template_settings,
          "",
          {0, 0, 480, 44},
          false,
          {{1007, button, "扫描", {10, 10, 80, 34}, false},
           {1010, button, "配置管理", {90, 10, 170, 34}, false},
           {1011, button, "配置方案", {176, 10, 256, 34}, false},
           {1009, button, "帮助", {262, 10, 322, 34}, false},
           {1008, button, "恢复默认值", {328, 10, 408, 34}, false},
           {1, button, "确定", {414, 10, 474, 34}}}}},
        {template_option_page, {template_option_page, "", {0, 0, 100, 100}, true, {}}},
        {template_scan_area,
         {template_scan_area,
          "自定义扫描区域",
          {0, 0, 520, 330},
          false,
          {{1016, control_kind::frame, "", {10, 10, 290, 320}},
           {1003, label, "纸张尺寸:", {300, 12, 370, 28}},
           {1001, label, "", {372, 12, 512, 28}},
           {1021, label, "单位:", {300, 40, 370, 56}},
           {1008, combo, "", {372, 38, 512, 58}},
           {1022, label, "DPI (像素/英寸):", {300, 68, 420, 84}},
           {1010, edit, "", {422, 66, 512, 86}},
           {1023, label, "区域设置:", {300, 100, 400, 116}},
           {1024, label, "左:", {300, 126, 330, 142}},
           {1012, edit, "", {332, 124, 412, 144}},
           {1025, label, "上:", {300, 152, 330, 168}},
           {1013, edit, "", {332, 150, 412, 170}},
           {1026, label, "宽:", {300, 178, 330, 194}},
           {1014, edit, "", {332, 176, 412, 196}},
           {1027, label, "高:", {300, 204, 330, 220}},
           {1015, edit, "", {332, 202, 412, 222}},
           {1011, button, "恢复区域", {300, 236, 400, 260}},
           {1, button, "确定", {340, 292, 420, 316}},
           {2, button, "取消", {428, 292, 508, 316}}}}},
        {template_tone_curve,
         {template_tone_curve,
          "自定义色调曲线",
          {0, 0, 440, 330},
          false,
          {{1016, control_kind::frame, "", {10, 10, 266, 266}},
           {1028, label, "色调方案", {280, 12, 360, 28}},
           {1009, combo, "", {280, 32, 430, 52}},
           {1029, label, "颜色通道", {280, 64, 360, 80}},
           {1017, combo, "", {280, 84, 430, 104}},
           {1030, label, "输入", {280, 120, 330, 136}},
           {1018, edit, "", {334, 118, 394, 138}},
           {1031, label, "输出", {280, 146, 330, 162}},
           {1019, edit, "", {334, 144, 394, 164}},
           {1011, button, "初始化", {280, 180, 360, 204}},
           {1, button, "确定", {260, 292, 340, 316}},
           {2, button, "取消", {348, 292, 428, 316}}}}},
        {template_scheme_manager,
         {template_scheme_manager,
          "配置管理",
          {0, 0, 600, 340},
          false,
          {{1003, label, "配置方案", {10, 10, 110, 26}},
           {1020, control_kind::list_view, "", {10, 30, 290, 290}},
           {1012, button, "删除选中项", {190, 298, 290, 322}},
           {1032, button, "全部删除", {10, 298, 110, 322}},
           {1034, label, "配置内容", {300, 10, 400, 26}},
           {1033, control_kind::multiline_edit, "", {300, 30, 590, 290}},
           {1, button, "确定", {510, 298, 590, 322}}}}},
        {template_text_input,
         {template_text_input,
          "请输入新值",
          {0, 0, 300, 90},
          false,
          {{1033, edit, "", {10, 12, 290, 32}},
           {1, button, "确定", {120, 52, 200, 76}},
           {2, button, "取消", {208, 52, 288, 76}}}}},
        {template_save_scheme,
         {template_save_scheme,
          "当前配置已经更改，请选择保存方式",
          {0, 0, 360, 150},
          false,
          {{1035, radio, "不保存，仅用于该次扫描或放弃更改", {12, 12, 300, 30}},
           {1036, radio, "覆盖现有方案", {12, 38, 300, 56}},
           {1037, radio, "保存为新方案", {12, 64, 130, 82}},
           {1038, edit, "", {134, 62, 348, 84}},
           {1, button, "确定", {140, 112, 220, 136}}}}},
    };
    // The map is allocated once and never deleted, so references into it stay valid even while
    // static objects are destroyed at exit, when a dialog thread might still be reading its
    // template.
    return *table;
}

}  // namespace

// The result points into the shared table: the caller must not delete it and may keep it for the
// life of the process. As the table is const, a dialog that needs other texts or sizes has to
// apply them to its own controls or to a copy.
const dialog_template* dialog_template_of(int id) {
    auto it = templates().find(id);
    // An id without an entry gives null, so a caller with an id that may be unknown has to test
    // the result before using it.
    return it == templates().end() ? nullptr : &it->second;
}

}  // namespace qarn::sane::dialogs
