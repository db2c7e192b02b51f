// Setting handlers that keep other options consistent with the new value: paper and
// resolution, page and source, colour mode, multi-output, feeding, sleep, language, restore
// and help.
#include <cstdio>
#include <cstring>

#include "QarnYuYanBao.h"
#include "api/util/driver_log.h"
#include "qarn_products/product_ids.h"
#include "scanner/options/option_values.h"
#include "scanner/options/scanner_option_set.h"

namespace qarn {

using nlohmann::json;

namespace {

// Returns a reference into the caller's buffer, so a handler can both read the request and write
// back the value in force. The pointer must be non-null and hold a full int32_t.
int32_t& int_of(void* data) { return *static_cast<int32_t*>(data); }
bool byte_of(const void* data) { return *static_cast<const uint8_t*>(data) != 0; }
const char* status_name(uint32_t s) { return lumo_scanner_err_name(static_cast<int>(s)); }

// Width and height in mm of the custom scan area by paper code.
void area_size_mm(int code, double& width, double& height) {
    // Each row is code, width, height. Codes 10 to 16 are the landscape forms of earlier portrait
    // rows: code 10 is 297 x 210 and code 11 turns code 2 round to 210 x 148.
    static const int k_sizes[][3] = {{0, 297, 420},  {7, 297, 420},  {2, 148, 210},  {3, 105, 148},
                                     {4, 250, 353},  {5, 176, 250},  {6, 125, 176},  {8, 210, 285},
                                     {9, 216, 279},  {10, 297, 210}, {11, 210, 148}, {12, 148, 105},
                                     {13, 250, 176}, {14, 176, 125}, {15, 285, 210}, {16, 279, 216},
                                     {17, 432, 558}, {18, 216, 356}};
    // The default goes in first, so a code without a row, such as 20, comes out as 210 x 297 and
    // the outputs are set on every path.
    width = 210;
    height = 297;
    for (const auto& s : k_sizes) {
        if (s[0] == code) {
            width = s[1];
            height = s[2];
        }
    }
}

// These are the three codes that set_resolution adds to or removes from the paper list.
bool is_maxsize_paper(int code) { return code >= 20 && code <= 22; }

}  // namespace

// Only exactly 600 dpi is turned down: paper 21 passes at 500 dpi and fails at 600. One model is
// exempt, and callers ask skips_paper_dpi_rule() first, which exempts more.
bool scanner_option_set::is_resolution_paper_compatible(int dpi, int paper_code) const {
    if (dpi == 600 && host_.option_product_id() != PID_T86_B && is_maxsize_paper(paper_code)) {
        driver_log(log_level::warning, "resolution '%d' is in-compatible with paper '%s'", dpi,
                   option_values::paper_text(paper_code).c_str());
        return false;
    }
    return true;
}

// Both parts must hold: one of the four models and a device that reports maxsize_collect_height. A
// listed model without that feature still goes through the 600 dpi check.
bool scanner_option_set::skips_paper_dpi_rule() const {
    const uint32_t pid = host_.option_product_id();
    return (pid == PID_T74_A || pid == PID_T74_B || pid == PID_T74_C || pid == PID_T86_D) &&
           host_.option_traits().maxsize_collect_height;
}

// Changes a bound that already exists and adds none. An unknown option, a range that is a list of
// values, or a range without this bound is left as it is, so callers need not know the option's
// shape.
void scanner_option_set::set_range_bound(const char* name, const char* bound, json value) {
    json* option = find(name);
    if (!option) return;
    auto range = option->find("range");
    if (range == option->end() || !range->is_object() || !range->contains(bound)) return;
    (*range)[bound] = std::move(value);
}

// The value is a reference to the field in settings_, so the setting and the option's cur change
// together. If the option is absent, neither does.
void scanner_option_set::set_area_bounds(const char* name, double& value, double maximum) {
    json* option = find(name);
    if (!option) return;
    // Zero marks an edge at the origin and stays there; any other value jumps to the far edge of
    // the new paper. With code 2, a br-x of 210 becomes 148, while a br-x of 0 stays 0.
    if (value != 0) value = maximum;
    (*option)["cur"] = value;
    set_range_bound(name, "min", 0.0);
    set_range_bound(name, "max", maximum);
}

void scanner_option_set::on_paper_area_changed(int code) {
    double width = 0, height = 0;
    area_size_mm(code, width, height);
    // The top-left corner must be zeroed before the calls below, because set_area_bounds would
    // move a non-zero corner to the far edge and leave an empty area.
    settings_.area_tl_x = 0;
    settings_.area_tl_y = 0;
    set_area_bounds("tl-x", settings_.area_tl_x, width);
    set_area_bounds("br-x", settings_.area_br_x, width);
    set_area_bounds("tl-y", settings_.area_tl_y, height);
    set_area_bounds("br-y", settings_.area_br_y, height);
}

// Stores the asked paper, lets the resolution rule and then the device family object, and puts the
// old code back if either refuses. Only then do the scan area and the resolution limit follow the
// paper that is in force.
uint32_t scanner_option_set::set_paper(void* data, unsigned* length) {
    namespace bits = settings_bits;
    const option_device_traits fw = host_.option_traits();
    const uint32_t pid = host_.option_product_id();
    // The caller's wording is kept beside the range-checked text. Comparing the two later shows
    // whether the buffer has to be rewritten.
    const std::string asked = buffer_text(data, length);
    std::string text = asked;
    const bool accepted = check_string_range("paper", text);
    const int old_code = static_cast<int>(settings_.field(bits::paper));
    std::string converted = text;
    const int code = option_values::paper(converted);
    settings_.set_field(bits::paper, static_cast<uint32_t>(code));

    // With 600 dpi set and paper 20 asked for, the old code returns to the settings and its name
    // to the buffer. The family has not been told yet, so nothing needs undoing there.
    if (!skips_paper_dpi_rule() && !is_resolution_paper_compatible(settings_.resolution, code)) {
        settings_.set_field(bits::paper, static_cast<uint32_t>(old_code));
        return write_back(option_values::paper_text(old_code), data, length,
                          SCANNER_ERR_DEVICE_NOT_SUPPORT);
    }

    // The family gets the code by reference and may replace it. The result is stored before its
    // status is examined; a refusal below then overwrites it with the old code.
    int family_code = code;
    const uint32_t family = host_.on_paper_changed(family_code);
    settings_.set_field(bits::paper, static_cast<uint32_t>(family_code));
    std::string applied = text;
    uint32_t status;
    // Not exact means the family chose a paper of its own, so the buffer must carry the name of
    // that paper instead of the asked one.
    if (family == SCANNER_ERR_NOT_EXACT) {
        applied = option_values::paper_text(family_code);
        status = SCANNER_ERR_NOT_EXACT;
    } else if (family != 0) {
        // The family refused: the old paper stays, and the buffer says so.
        settings_.set_field(bits::paper, static_cast<uint32_t>(old_code));
        applied = option_values::paper_text(old_code);
        status = family;
    } else {
        status = accepted ? 0 : SCANNER_ERR_NOT_EXACT;
    }
    // An active size check is set again through its own handler once the paper is settled, also
    // after the family refused. The result of that call is not used.
    if (settings_.size_check) {
        uint8_t check = 1;
        unsigned len = 1;
        setting_dispatch("is-size-check", &check, &len);
    }
    driver_log(log_level::info, "Change paper from %s to %s, result is: %s",
               option_values::paper_text(old_code).c_str(), asked.c_str(), status_name(status));
    if (applied != asked && !copy_text_out(applied, data, length))
        return SCANNER_ERR_INSUFFICIENT_MEMORY;

    // The code is read back from the settings because the family may have changed it. After a
    // refusal it equals old_code, and the user's scan area is left alone.
    const int new_code = static_cast<int>(settings_.field(bits::paper));
    if (new_code != old_code) on_paper_area_changed(new_code);

    if (pid == PID_T86_B) return status;
    if (pid != PID_T74_C) {
        // By now the buffer names the applied paper, whether it was rewritten or matched from the
        // start, so reading it again gives the text to compare with the maximum-size names.
        const std::string shown = buffer_text(data, length);
        bool maxsize_text = false;
        for (int c : {20, 21, 22}) {
            // On a device with maxsize_dpi_limited, paper 22 does not count as maximum size here
            // and keeps the full resolution range.
            if (c == 22 && fw.maxsize_dpi_limited) continue;
            maxsize_text = maxsize_text || shown == option_values::paper_text(c);
        }
        // The order of these tests matters, as a later one overrides an earlier one. With a
        // maximum of 600, paper 21 lowers the limit to 499, which shuts out 600 dpi; paper 20 on a
        // dpi-limited device ends at 300 even when rid_morr has just set 499.
        int32_t limit = max_resolution_;
        if (maxsize_text && !fw.maxsize_collect_height) limit = 499;
        if (settings_.bit(bits::rid_morr)) limit = 499;
        if (fw.maxsize_dpi_limited && new_code == 20) {
            // Paper 20 on such a device knows two resolutions: 240 dpi shows as 200, and 400 dpi
            // shows as 300.
            set_cur("resolution", settings_.resolution < 300 ? 200 : 300);
            limit = 300;
        }
        set_range_bound("resolution", "max", limit);
    }
    // The resolution range may have changed, so the caller is told to reload the options. The
    // outcome held in status reaches only the log on this path.
    return SCANNER_ERR_RELOAD_OPT_PARAM;
}

// Settles the dpi in several steps, each of which may change it, then adapts margin, noise level
// and the options whose ranges depend on resolution.
uint32_t scanner_option_set::set_resolution(void* data, unsigned* /*length*/) {
    namespace bits = settings_bits;
    const option_device_traits fw = host_.option_traits();
    const uint32_t pid = host_.option_product_id();
    const int32_t old = settings_.resolution;
    // This is a reference to the setting itself, so the range check and the family write straight
    // into settings_. The former value has to be saved above for the same reason.
    int32_t& dpi = settings_.resolution;
    dpi = int_of(data);
    const int paper = static_cast<int>(settings_.field(bits::paper));
    // Snaps to the two resolutions set_paper also uses for this pairing: 250 becomes 200, 400
    // becomes 300, and 300 stays. The buffer is updated at once.
    if (paper == 20 && fw.maxsize_dpi_limited) {
        if (dpi < 300) dpi = 200;
        if (dpi > 300) dpi = 300;
        int_of(data) = dpi;
    }
    uint32_t pending = 0;
    // After a failed check the buffer takes whatever dpi the check left in the setting. The
    // not-exact answer waits in pending, since later steps still have to run.
    if (!check_int_range("resolution", dpi)) {
        int_of(data) = dpi;
        pending = SCANNER_ERR_NOT_EXACT;
    }
    // Three bands: below 300 dpi gives margin 5 and noise 8, 300 to 599 gives 7 and 12, and 600 or
    // more gives 15 and 16. So 200 dpi yields 5 and 8.
    int margin = 7, noise = 12;
    if (dpi >= 600) {
        margin = 15;
        noise = 16;
    } else if (dpi < 300) {
        margin = 5;
        noise = 8;
    }
    // Each value is written twice, once to the option that is shown and once to the setting,
    // because the two are stored separately.
    set_cur("margin", margin);
    set_cur("anti-noise-level", noise);
    settings_.margin = margin;
    settings_.anti_noise_level = noise;
    // At 600 dpi with a maximum-size paper the old resolution comes back. Unlike set_paper, this
    // does not return early: the family is still called, with the old dpi.
    if (!skips_paper_dpi_rule() && !is_resolution_paper_compatible(dpi, paper)) {
        dpi = old;
        int_of(data) = old;
        pending = SCANNER_ERR_NOT_EXACT;
    }
    const uint32_t family = host_.on_resolution_changed(dpi);
    // A family answer of 0 keeps the not-exact result of the earlier steps; any other answer
    // replaces it.
    uint32_t status = pending;
    if (family == SCANNER_ERR_NOT_EXACT)
        status = SCANNER_ERR_NOT_EXACT;
    else if (family != 0)
        status = family;
    // The buffer carries the dpi in force, also when the family changed it.
    int_of(data) = dpi;
    driver_log(log_level::info, "Change resolution from %d to %d, result is: %s", old, dpi,
               status_name(status));
    // Without maximum-size papers on offer there is no dependent range to adjust, so the plain
    // status goes back. The returns after this one ask for a reload instead.
    if (pid == PID_T86_B || !maxsize_paper_offered_) return status;
    if (pid == PID_T74_C) return SCANNER_ERR_RELOAD_OPT_PARAM;
    if ((pid == PID_T74_A || pid == PID_T74_B) && fw.maxsize_collect_height) {
        // The bounds shrink as dpi grows: 200 dpi allows 840 to 3050, 300 dpi allows 840 to 2030,
        // and 600 dpi allows 420 to 690. These models keep their paper list unchanged.
        int lo = 840, hi = 3050;
        if (dpi > 200 && dpi < 600) {
            hi = 2030;
        } else if (dpi == 600) {
            lo = 420;
            hi = 690;
        }
        set_range_bound("maxsize-collect-height", "min", lo);
        set_range_bound("maxsize-collect-height", "max", hi);
        return SCANNER_ERR_RELOAD_OPT_PARAM;
    }
    std::vector<int> codes = {20, 21, 22};
    // These four models have only code 20 managed here; the others have all three.
    if (pid == PID_T81_A || pid == PID_T86_A || pid == PID_T86_C || pid == PID_T86_D) codes = {20};
    json* paper_option = find("paper");
    for (int c : codes) {
        const std::string current = option_values::paper_text(c);
        // Below 500 dpi missing papers are put back, from 500 up they are taken out. This fits the
        // 499 limit that set_paper applies for such papers. An entry already in the list is
        // skipped, so repeated changes do not create duplicates.
        if (dpi < 500) {
            if (!paper_option || !paper_option->contains("range") ||
                !(*paper_option)["range"].is_array() || list_holds("paper", current))
                continue;
            json entry = text_to_stored(current, true);
            if (entry.is_string()) {
                // The order must match codes 20, 21 and 22, because c - 20 is the index. Another
                // code in the list above would need another entry here.
                static const char* const k_canonical[] = {"最大扫描尺寸", "最大扫描尺寸自动裁切",
                                                          "三联试卷"};
                entry = text_to_stored(k_canonical[c - 20], false);
            }
            (*paper_option)["range"].push_back(entry);
        } else {
            remove_range_value("paper", current);
        }
    }
    return SCANNER_ERR_RELOAD_OPT_PARAM;
}

uint32_t scanner_option_set::set_rid_morr(void* data, unsigned* /*length*/) {
    settings_.set_bit(settings_bits::rid_morr, byte_of(data));
    // Switching on caps the range at 499 and switching off restores the device maximum. set_paper
    // reads the same bit, so a later paper change keeps the cap.
    set_range_bound("resolution", "max", byte_of(data) ? 499 : max_resolution_);
    return SCANNER_ERR_RELOAD_OPT_PARAM;
}

uint32_t scanner_option_set::set_page(void* data, unsigned* length) {
    const option_device_traits fw = host_.option_traits();
    const std::string asked = buffer_text(data, length);
    std::string text = asked;
    // A device with separate front and back pages calls the single side "正面". The request is
    // translated before the range check, and as the text then differs from the asked one, the
    // buffer is rewritten at the end.
    if (option_values::canonical_text(text) == "单面" && fw.front_back_page)
        text = option_values::current_text("正面");
    const int old_code = static_cast<int>(settings_.field(settings_bits::page));
    const bool accepted = check_string_range("page", text);
    driver_log(log_level::info, "Change page from %s to %s, result is: %s",
               option_values::page_text(old_code, fw.single_is_front).c_str(), asked.c_str(),
               status_name(accepted ? 0 : SCANNER_ERR_NOT_EXACT));
    std::string converted = text;
    int code = option_values::page(converted);
    settings_.set_field(settings_bits::page, static_cast<uint32_t>(code));
    // The page code may be changed in place, which is why it is stored again afterwards. The
    // returned status is ignored.
    host_.on_page_changed(code);
    settings_.set_field(settings_bits::page, static_cast<uint32_t>(code));
    if (host_.option_product_id() != PID_EXTRA) {
        // set_discard_blank reads this flag: while it is set, "对折" is not offered as a page even
        // with the discard option off.
        settings_.page_discards_blank = code == 2 || code == 3 || code == 4;
        std::string source;
        if (code == 0)
            source = option_values::current_text("ADF正面");
        else if (code >= 1 && code <= 5)
            source = option_values::current_text("ADF双面");
        else if (code == 6)
            source = option_values::current_text("ADF背面");
        // The source is changed with set_cur and not through set_source, which would write a page
        // code of its own: page 3 maps to "ADF双面", and set_source would turn it into 1.
        set_cur("source", text_to_stored(source, true));
    }
    if (text != asked && !copy_text_out(text, data, length)) return SCANNER_ERR_INSUFFICIENT_MEMORY;
    return SCANNER_ERR_RELOAD_OPT_PARAM;
}

// The counterpart of set_page: the source decides the page. A text that is neither front nor back
// counts as duplex.
uint32_t scanner_option_set::set_source(void* data, unsigned* length) {
    const std::string text = buffer_text(data, length);
    settings_.source_text = text;
    int code = 0;
    const char* page = "双面";
    if (text == option_values::current_text("ADF正面")) {
        code = 2;
        // Only a device with front and back pages offers "正面": the others scan the front
        // as "单面".
        page = host_.option_traits().front_back_page ? "正面" : "单面";
    } else if (text == option_values::current_text("ADF背面")) {
        code = 3;
        page = "背面";
    }
    host_.on_source_changed(code);
    // Read after the family had its chance to change the code. "ADF背面" gives code 3 and page 6,
    // which set_page maps back to the same source.
    settings_.set_field(settings_bits::page, code == 2 ? 0u : code == 3 ? 6u : 1u);
    set_cur("page", text_to_stored(option_values::current_text(page), true));
    return SCANNER_ERR_RELOAD_OPT_PARAM;
}

uint32_t scanner_option_set::set_discard_blank(void* data, unsigned* /*length*/) {
    settings_.discard_blank = byte_of(data);
    const std::string fold = option_values::current_text("对折");
    const bool holds = list_holds("page", fold);
    // Either reason to drop blank pages removes the fold page from the list. It returns only when
    // both are off, and the check of holds prevents a second copy.
    if (settings_.discard_blank || settings_.page_discards_blank) {
        if (holds) remove_range_value("page", "对折");
    } else if (!holds) {
        json* page = find("page");
        if (page && page->contains("range") && (*page)["range"].is_array()) {
            (*page)["range"].push_back(text_to_stored(fold, true));
            const int code = static_cast<int>(settings_.field(settings_bits::page));
            // Once the list has grown again, the shown page is set anew from the stored page code.
            set_cur("page", text_to_stored(option_values::page_text(
                                               code, host_.option_traits().single_is_front),
                                           true));
        }
    }
    return SCANNER_ERR_RELOAD_OPT_PARAM;
}

uint32_t scanner_option_set::set_color_mode(void* data, unsigned* length) {
    namespace bits = settings_bits;
    const int old_code = static_cast<int>(settings_.field(bits::color_mode));
    const std::string asked = buffer_text(data, length);
    std::string text = asked;
    const bool accepted = check_string_range("mode", text);
    std::string converted = text;
    int code = option_values::color_mode(converted);
    settings_.set_field(bits::color_mode, static_cast<uint32_t>(code));
    const uint32_t family = host_.on_color_mode_changed(code);
    settings_.set_field(bits::color_mode, static_cast<uint32_t>(code));
    std::string applied = text;
    uint32_t outcome;
    if (family != 0) {
        // Refused or answered inexactly: the old mode stays in force.
        settings_.set_field(bits::color_mode, static_cast<uint32_t>(old_code));
        applied = option_values::color_mode_text(old_code);
        outcome = family;
    } else {
        outcome = accepted ? 0 : SCANNER_ERR_NOT_EXACT;
    }
    // Must come after a possible return to the old mode, so that the flag follows the mode in
    // force and not the one asked for.
    settings_.auto_color = settings_.field(bits::color_mode) == 3;
    driver_log(log_level::info, "Change color mode from %s to %s, result is: %s, color is: %s",
               option_values::color_mode_text(old_code).c_str(), asked.c_str(),
               status_name(outcome), applied.c_str());
    if (applied != asked && !copy_text_out(applied, data, length))
        return SCANNER_ERR_INSUFFICIENT_MEMORY;
    return SCANNER_ERR_RELOAD_OPT_PARAM;
}

uint32_t scanner_option_set::set_filter(void* data, unsigned* length) {
    std::string text = buffer_text(data, length);
    const bool accepted = check_string_range("filter", text);
    std::string converted = text;
    settings_.set_field(settings_bits::filter,
                        static_cast<uint32_t>(option_values::filter(converted)));
    // The colour mode itself is unchanged; the family is called with it again so that it reacts
    // once the new filter is stored. Changes it makes to this local copy are dropped, as is its
    // status.
    int mode = static_cast<int>(settings_.field(settings_bits::color_mode));
    host_.on_color_mode_changed(mode);
    return accepted ? 0 : write_back(text, data, length, SCANNER_ERR_NOT_EXACT);
}

uint32_t scanner_option_set::set_multiout_type(void* data, unsigned* length) {
    const std::string asked = buffer_text(data, length);
    std::string text = asked;
    const bool accepted = check_string_range("multiout-type", text);
    std::string converted = text;
    settings_.set_field(settings_bits::multi_out,
                        static_cast<uint32_t>(option_values::multiout_type(converted)));
    driver_log(log_level::info, "set multiout type from %s to %s, result is: %s",
               settings_.multiout_type_text.c_str(), asked.c_str(), status_name(0));
    // Replaced only after the log line above, which prints the previous text from this field.
    settings_.multiout_type_text = text;
    if (!accepted && !copy_text_out(text, data, length)) return SCANNER_ERR_INSUFFICIENT_MEMORY;
    return SCANNER_ERR_RELOAD_OPT_PARAM;
}

uint32_t scanner_option_set::set_direction(void* data, unsigned* length) {
    const std::string asked = buffer_text(data, length);
    std::string text = asked;
    const bool accepted = check_string_range("direction", text);
    const int old = static_cast<int>(settings_.field(settings_bits::direction));
    driver_log(log_level::info, "Change text direction from %s to %s, result is: %s",
               option_values::direction_text(old).c_str(), asked.c_str(),
               status_name(accepted ? 0 : SCANNER_ERR_NOT_EXACT));
    std::string converted = text;
    const int code = option_values::direction(converted);
    settings_.set_field(settings_bits::direction, static_cast<uint32_t>(code));
    uint32_t status = 0;
    if (!accepted) status = write_back(text, data, length, SCANNER_ERR_NOT_EXACT);
    // Runs on each call, also when the text was corrected: code 4 starts the detection and any
    // other code releases it.
    host_.set_text_direction_detection(code == 4);
    return status;
}

uint32_t scanner_option_set::set_image_quality(void* data, unsigned* length) {
    const std::string asked = buffer_text(data, length);
    std::string text = asked;
    const bool accepted = check_string_range("image-quality", text);
    driver_log(
        log_level::info, "Change quality from %s to %s, result is: %s",
        option_values::image_quality_text(settings_.bit(settings_bits::image_quality)).c_str(),
        asked.c_str(), status_name(accepted ? 0 : SCANNER_ERR_NOT_EXACT));
    std::string converted = text;
    const int code = option_values::image_quality(converted);
    // The setting is a single bit, so only the lowest bit of the code is kept.
    settings_.set_bit(settings_bits::image_quality, (code & 1) != 0);
    return 0;
}

uint32_t scanner_option_set::set_double_feed(void* data, unsigned* length) {
    const std::string text = buffer_text(data, length);
    // A device without double_img can only discard the image and stop, so any other text is
    // refused before a setting changes.
    if (!host_.option_traits().double_img &&
        text != option_values::current_text("丢弃图像并停止扫描")) {
        // Refused: the buffer reports the handling in force.
        return write_back(option_values::double_feed_text(settings_.double_feed), data, length,
                          SCANNER_ERR_DEVICE_NOT_SUPPORT);
    }
    bool found = false;
    // An unknown text still yields a code, and that code is applied. The last line then writes its
    // name to the buffer with a not-exact answer.
    const int code = option_values::double_feed(text, &found);
    settings_.double_feed = code;
    host_.on_double_feed_changed(code != 0);
    if (found) return 0;
    return write_back(option_values::double_feed_text(code), data, length, SCANNER_ERR_NOT_EXACT);
}

uint32_t scanner_option_set::set_scan_mode(void* data, unsigned* length) {
    std::string text = buffer_text(data, length);
    const bool accepted = check_string_range("scan-mode", text);
    // Continuous scanning is stored as a count of -1. Any other mode takes the number shown in
    // scan-count, or 1 when there is no such option or its value is not a number.
    if (text != option_values::current_text("连续扫描")) {
        const json* count = find("scan-count");
        settings_.scan_count =
            count && (*count)["cur"].is_number() ? (*count)["cur"].get<int32_t>() : 1;
    } else {
        settings_.scan_count = -1;
    }
    uint32_t status = 0;
    if (!accepted) status = write_back(text, data, length, SCANNER_ERR_NOT_EXACT);
    driver_log(log_level::info, "Set scanning mode to %s", text.c_str());
    return status;
}

uint32_t scanner_option_set::set_scan_count(void* data, unsigned* /*length*/) {
    // In continuous mode the given number does not replace the -1. set_scan_mode picks the count
    // up from the option when the mode changes.
    settings_.scan_count =
        cur_text("scan-mode") == option_values::current_text("连续扫描") ? -1 : int_of(data);
    driver_log(log_level::info, "Set scan count to %d", settings_.scan_count);
    return 0;
}

uint32_t scanner_option_set::set_feed_strength(void* data, unsigned* length) {
    // While automatic strength is on, a manual value is accepted without effect: neither the
    // device nor the buffer is touched.
    if (settings_.auto_strength) return 0;
    const std::string asked = buffer_text(data, length);
    std::string text = asked;
    bool known = false;
    const int code = option_values::feed_strength(text, &known);
    uint32_t status = 0;
    const int old = settings_.feed_mode;
    // The device is called only for a real change, and the mode is stored only on success. After a
    // failure the same request therefore differs from the stored mode and is sent again.
    if (code != settings_.feed_mode) {
        status = host_.set_feed_mode(code);
        if (status == 0) settings_.feed_mode = code;
    }
    driver_log(log_level::info, "Set feedmode from %s to '%s, result is: %s",
               option_values::feed_strength_text(old).c_str(), asked.c_str(), status_name(status));
    // An unknown text applied the fallback strength: the buffer says which.
    if (status == 0 && !known) return write_back(text, data, length, SCANNER_ERR_NOT_EXACT);
    return status;
}

uint32_t scanner_option_set::set_sleep_time(void* data, unsigned* length) {
    std::string text = buffer_text(data, length);
    const int seconds = option_values::sleep_seconds(text);
    const uint32_t status = host_.set_sleep_time(seconds);
    const std::string applied = option_values::sleep_text(seconds);
    driver_log(log_level::info, "Set sleeptime from %s to %s, result is: %s",
               option_values::sleep_text(settings_.sleep_minutes * 60).c_str(), applied.c_str(),
               status_name(status));
    if (!copy_text_out(applied, data, length)) return SCANNER_ERR_INSUFFICIENT_MEMORY;
    // Kept in whole minutes, and only when the device took the value: 300 seconds become 5.
    // Integer division turns -1, the value for never, into 0.
    if (status == 0) settings_.sleep_minutes = seconds / 60;
    return status;
}

uint32_t scanner_option_set::set_language(void* data, unsigned* length) {
    const lang_pack_info* const* langs = lang_get_supported_languages();
    if (!langs || !*langs) return SCANNER_ERR_DEVICE_NOT_SUPPORT;
    const std::string text = buffer_text(data, length);
    const std::string canonical = option_values::canonical_text(text);
    const LumoUInt current = lang_get_cur_code_page();
    const lang_pack_info* wanted = nullptr;
    std::string current_name;
    // One pass over the null-terminated list finds the wanted language, where the first match
    // wins, and the name of the current one, which is needed if the request is refused.
    for (; *langs; ++langs) {
        const lang_pack_info* l = *langs;
        const std::string name = l->name ? l->name : "";
        if (!wanted && name == canonical) wanted = l;
        if (l->code_page == current && current_name.empty())
            current_name = option_values::current_text(name.c_str());
    }
    // An entry with code page -1 is listed but cannot be chosen, so it is refused like an unknown
    // name.
    if (!wanted || wanted->code_page == LumoUInt(-1))
        return write_back(current_name, data, length, SCANNER_ERR_INVALID_PARAMETER);
    if (wanted->code_page == current) return 0;
    // The order matters: the caller's text belongs to the language still in force, so it is stored
    // before the switch, and the option ranges are refreshed after it.
    set_cur("language", text_to_stored(text, true));
    lang_set_code_page(wanted->code_page);
    update_option_ranges();
    return SCANNER_ERR_CONFIGURATION_CHANGED;
}

uint32_t scanner_option_set::restore(void* data, unsigned* length) {
    // Marks the settings as not ready while the defaults are applied one by one. There is no
    // return before the flag is set again, and a new early exit would have to restore it.
    settings_ready_ = false;
    // Only the value 1 in a large enough buffer spares the options marked dev-first. Null data, a
    // short buffer or another number resets those too.
    const bool keep_device_values =
        data && (!length || *length >= sizeof(int32_t)) && int_of(data) == 1;
    // The names are copied first, so the loop below does not walk handlers_ while the defaults are
    // being applied.
    std::vector<std::string> names;
    for (const auto& h : handlers_) names.push_back(h.first);
    for (const auto& name : names) {
        const json* option = find(name);
        if (!option) continue;
        if (keep_device_values && option->value("dev-first", false)) continue;
        const std::string type = option->value("type", std::string());
        if (type != "group" && type != "button") restore_option_default(name);
    }
    std::vector<uint8_t>& gamma = settings_.custom_gamma_table;
    // The size is 32 + 5 * 256 bytes: 32 zeros, then five ramps that map each value to itself.
    // Byte 32 is 0, byte 287 is 255, and byte 288 starts again at 0.
    gamma.assign(1312, 0);
    for (size_t i = 0; i < 1280; ++i) gamma[32 + i] = static_cast<uint8_t>(i % 256);
    // Called after the options have their defaults, so the family acts on the restored state.
    host_.on_restore_defaults();
    settings_ready_ = true;
    return SCANNER_ERR_CONFIGURATION_CHANGED;
}

uint32_t scanner_option_set::open_help(void* /*data*/, unsigned* /*length*/) {
    const std::string path = host_.help_manual_path();
    // Opened only to learn whether the document exists and can be read; it is closed again before
    // the desktop is asked to show it. An empty path counts as not found.
    FILE* file = path.empty() ? nullptr : std::fopen(path.c_str(), "rb");
    if (!file) {
        driver_log(log_level::critical, "Open help file fail, not find file: %s.", path.c_str());
        return SCANNER_ERR_OPEN_FILE_FAILED;
    }
    std::fclose(file);
    // A viewer that does not start is logged, but the call still succeeds, because the document
    // itself was found.
    if (!host_.open_document(path))
        driver_log(log_level::error, "ScanSettings help document could not be shown: %s",
                   path.c_str());
    driver_log(log_level::info, "ScanSettings help document path is: %s", path.c_str());
    return 0;
}

}  // namespace qarn
