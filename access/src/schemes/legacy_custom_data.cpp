/*
 * Parses the old JSON, copies the settings it recognises into one new scheme, and puts that scheme
 * in a temporary store whose text, base64-encoded, is the result. A setting that is absent or has
 * another JSON type is skipped, so a "Config" with none of them still converts.
 */
#include "schemes/legacy_custom_data.h"

#include <cstdint>
#include <cstring>

#include "schemes/scanner_cfg.h"

namespace qarn::sane::gb {

namespace {

const char* const multiout_texts[] = {"彩色+灰度+黑白", "彩色+灰度", "彩色+黑白", "灰度+黑白"};
const char* const mode_texts[] = {"黑白", "256级灰度", "24位彩色"};
const char auto_colour_text[] = "颜色自动识别";

void set_text(sane_config_schm* scheme, const char* name, const char* text) {
    scheme->set_value(name, text, std::strlen(text), false);
}

void apply_config(json* config, sane_config_schm* scheme) {
    bool multiout = false;
    if (config->read_bool("bMultiOut", multiout) && multiout) {
        int32_t type = 0;
        config->read_int("iMultiOut", type);
        // An out-of-range number falls back to 0, the same as a missing one.
        if (type < 0 || type > 3) type = 0;
        const unsigned char one[4] = {1, 0, 0, 0};
        scheme->set_value("is-multiout", one, sizeof(one), false);
        set_text(scheme, "multiout-type", multiout_texts[type]);
    }
    int32_t pixel_type = -1;
    if (config->read_int("iPixType", pixel_type) && pixel_type >= 0 && pixel_type <= 2)
        set_text(scheme, "mode", mode_texts[pixel_type]);
    // Read as an integer, so a JSON true is ignored. It is handled after iPixType because both
    // write "mode".
    int32_t auto_colour = 0;
    if (config->read_int("bAutoMaticColorDetece", auto_colour) && auto_colour == 1)
        set_text(scheme, "mode", auto_colour_text);
}

}  // namespace

bool convert_v3_custom_data(const char* data, std::string& out) {
    if (!data) return false;
    json* doc = new json();
    json* config = nullptr;
    if (!doc->parse_text(data) || !doc->read_object("Config", config) || config == doc) {
        if (config) config->release();
        doc->release();
        return false;
    }
    auto* store = new scanner_cfg();
    auto* scheme = new sane_config_schm(store);
    apply_config(config, scheme);
    store->add_scheme(scheme, "v3", false);
    store->select_scheme("v3");
    out = base64_encode(store->to_text(false));
    // add_scheme took its own reference; this drops the creator's, and clear_schemes drops the
    // list's.
    scheme->release();
    store->clear_schemes();
    store->release();
    config->release();
    doc->release();
    return true;
}

}  // namespace qarn::sane::gb
