// Loading an option schema into the store: the override file, the document order, the
// adjustments to the opened product and the defaults applied through the handlers.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>

#include "QarnYuYanBao.h"
#include "api/status/status_codes.h"
#include "api/util/config_files.h"
#include "api/util/driver_log.h"
#include "api/util/driver_utils.h"
#include "qarn_products/product_ids.h"
#include "scanner/options/option_values.h"
#include "scanner/options/scanner_option_set.h"
#include "scanner/options/schema_resources.h"

namespace qarn {

using nlohmann::json;

namespace {

const char* type_of(const json& option) {
    auto it = option.find("type");
    return it != option.end() && it->is_string() ? it->get_ref<const std::string&>().c_str() : "";
}

bool is_text_list(const json& v) {
    if (!v.is_array()) return false;
    for (const auto& e : v)
        if (!e.is_string()) return false;
    return true;
}

// Checks that every member has the JSON type the store and the handlers read, so that a
// damaged schema is refused as a whole instead of failing half-way through the loading.
bool has_schema_shape(const json& doc, const std::vector<std::string>& names, std::string& why) {
    if (!doc.is_object() || names.empty() || names.front() != "global" ||
        !doc["global"].is_object()) {
        why = "no \"global\" object first";
        return false;
    }
    for (size_t i = 1; i < names.size(); ++i) {
        const json& o = doc[names[i]];
        why = "option '" + names[i] + "'";
        if (!o.is_object() || !o.contains("type") || !o["type"].is_string()) return false;
        const std::string type = o["type"];
        for (const char* f : {"title", "desc"})
            if (o.contains(f) && !o[f].is_string()) return false;
        if (o.contains("dev-first") && !o["dev-first"].is_boolean()) return false;
        if (o.contains("size") && !o["size"].is_number_unsigned()) return false;
        for (const char* f : {"depend_or", "depend_and"})
            if (o.contains(f) && !is_text_list(o[f])) return false;
        if (o.contains("depend") && !o["depend"].is_string()) return false;
        const bool needs_value = type != "group" && type != "button";
        for (const char* f : {"cur", "default"}) {
            if (!needs_value) continue;
            if (!o.contains(f)) return false;
            const json& v = o[f];
            if ((type == "string" && !v.is_string()) || (type == "bool" && !v.is_boolean()) ||
                (type == "int" && !v.is_number_integer()) || (type == "float" && !v.is_number()))
                return false;
        }
        if (type == "string" && !o.contains("size")) return false;
        if (o.contains("range")) {
            const json& r = o["range"];
            if (type == "string" && !is_text_list(r)) return false;
            if (type == "int" || type == "float") {
                if (r.is_object()) {
                    for (const char* b : {"min", "max", "step"})
                        if (r.contains(b) && !r[b].is_number()) return false;
                } else if (r.is_array()) {
                    for (const auto& e : r)
                        if (!e.is_number()) return false;
                } else {
                    return false;
                }
            }
        }
    }
    why.clear();
    return true;
}

// Parses `text` into `doc`, recording the top-level member names in document order.
bool parse_schema(const std::string& text, json& doc, std::vector<std::string>& names) {
    names.clear();
    json::parser_callback_t cb = [&names](int depth, json::parse_event_t event, json& parsed) {
        if (event == json::parse_event_t::key && depth == 1 && parsed.is_string()) {
            const std::string& key = parsed.get_ref<const std::string&>();
            bool seen = false;
            for (const auto& n : names) seen = seen || n == key;
            if (!seen) names.push_back(key);
        }
        return true;
    };
    doc = json::parse(text, cb, false);
    return !doc.is_discarded() && doc.is_object();
}

}  // namespace

uint32_t scanner_option_set::init_settings(const std::string& schema_text) {
    if (!schema_dump_file_.empty()) {
        std::ofstream dump(schema_dump_file_, std::ios::binary | std::ios::trunc);
        dump << schema_text;
    }
    json doc;
    std::vector<std::string> names;
    bool parsed = false;
    const char* descriptor = language_option_descriptor();
    if (descriptor && *descriptor) {
        std::string merged = schema_text;
        const size_t last = merged.rfind('}');
        const char* first = std::strchr(descriptor, '{');
        if (last != std::string::npos && first) {
            merged[last] = ',';
            merged += first + 1;
            parsed = parse_schema(merged, doc, names) && !doc.empty();
        }
    }
    if (!parsed) parsed = parse_schema(schema_text, doc, names);
    std::string why = "not a JSON object";
    if (!parsed || !has_schema_shape(doc, names, why)) {
        driver_log(log_level::error, "Option schema refused, %s is malformed.", why.c_str());
        return SCANNER_ERR_DATA_DAMAGED;
    }

    try {
        doc_ = std::move(doc);
        option_names_ = std::move(names);
        removed_options_.clear();
        const json* res = find("resolution");
        if (res && res->contains("range") && (*res)["range"].is_object() &&
            (*res)["range"].contains("max"))
            max_resolution_ = (*res)["range"]["max"].get<int32_t>();
        adjust_options_to_device();
        driver_log(log_level::info, "Initialize %d settings ...",
                   static_cast<int>(option_names_.size()) - 1);
        settings_ready_ = false;
        apply_defaults(true);
        if (lang_get_cur_code_page() != 936) update_option_ranges();
        settings_ready_ = true;
    } catch (const json::exception& e) {
        driver_log(log_level::error, "Option schema refused while loading: %s", e.what());
        settings_ready_ = true;
        return SCANNER_ERR_DATA_DAMAGED;
    }
    return 0;
}

uint32_t scanner_option_set::apply_hsc_file(uint32_t product_id) {
    char file[32];
    std::snprintf(file, sizeof file, "settings/%04x.hsc", product_id & 0xFFFFu);
    std::string folder = driver_folder_.empty() ? driver_folder() : driver_folder_;
    if (!folder.empty() && folder.back() != '/') folder += '/';
    const std::string path = folder + file;
    std::string text;
    const int ret = read_hsc_file(path, text);
    driver_log(log_level::info, "Apply hsc file, path is %s, ret is %d", path.c_str(), ret);
    if (ret != 0) return SCANNER_ERR_DATA_DAMAGED;
    return init_settings(text) == 0 ? 0 : SCANNER_ERR_DATA_DAMAGED;
}

void scanner_option_set::adjust_options_to_device() {
    const option_device_traits fw = host_.option_traits();
    const uint32_t pid = host_.option_product_id();
    const bool t74_main = pid == PID_T74_A || pid == PID_T74_B;

    for (const char* maxsize : {"最大扫描尺寸", "最大扫描尺寸自动裁切", "三联试卷"})
        if (list_holds("paper", option_values::current_text(maxsize)))
            maxsize_paper_offered_ = true;

    remove_range_value("double-feed", fw.double_check ? "上传图像并停止扫描" : "上传图像并校验");
    if ((pid == PID_T86_A || pid == PID_T86_C || pid == PID_T86_D) && fw.image_quality_any_dpi) {
        if (json* q = find("image-quality")) {
            for (const char* key : {"depend_or", "depend_and"}) {
                auto it = q->find(key);
                if (it != q->end() && it->is_array() && !it->empty()) it->erase(it->begin());
            }
        }
    }
    if (!fw.wait_paper && pid == PID_T74_A) {
        remove_option("is-wait-scan");
        remove_option("wait-scan-exit");
    }
    if (!fw.pick_strength) {
        remove_option("is-auto-strength");
        remove_option("feed-strength-value");
        remove_option("feed-strength");
    }
    if (!fw.color_fill && t74_main) remove_option("is-fill-color");
    if (!fw.color_corr && t74_main) remove_option("color-correction");
    if (!fw.morr) remove_option("is-rid-morr");
    if (t74_main && !fw.permeate) remove_option("permeate-level");
    remove_option("is-rid-grid");
    if (!fw.sleep && pid == PID_T81_A) remove_option("time-to-sleep");
    if (pid == PID_T86_A || pid == PID_T86_C) {
        for (const char* paper : {"A3", "A4横向", "8开", "16开", "16开横向", "B4", "B5横向",
                                  "Letter", "Letter横向", "Double Letter", "LEGAL", "三联试卷"})
            remove_range_value("paper", paper);
        for (const char* name :
             {"is-wait-scan", "wait-scan-exit", "is-check-dog-ear", "dog-ear-size"})
            remove_option(name);
    }
    if (!fw.dirty_check) remove_option("is-lens-dirty");
    if (!fw.maxsize_collect_height) remove_option("maxsize-collect-height");
    if (!fw.blank_edge_width) remove_option("blank-edge-width");
    if (!fw.size_check && pid == PID_T81_A) remove_option("is-size-check");
    if (fw.front_back_page) {
        remove_range_value("page", "单面");
    } else {
        remove_range_value("source", "ADF背面");
        remove_range_value("page", "正面");
        remove_range_value("page", "背面");
    }
    remove_option("shadow-correction");
    if (t74_main) {
        remove_option("threshold");
        remove_option("auto-threshold");
    }
}

void scanner_option_set::text_field_to_id(json& option, const char* field) {
    auto it = option.find(field);
    if (it == option.end() || !it->is_string()) return;
    const std::string text = *it;
    const LumoUInt id = lang_get_string_id(text.c_str(), true);
    if (id == LANG_NO_STRING_ID) {
        if (!text.empty())
            driver_log(log_level::warning, "When load language resource, lost item %s",
                       text.c_str());
        return;
    }
    *it = id;
}

void scanner_option_set::clean_depend_list(json& option, const char* key) {
    auto it = option.find(key);
    if (it == option.end() || !it->is_array()) return;
    json& list = *it;
    size_t i = 0;
    bool deleting_continuation = false;
    while (i < list.size()) {
        const std::string entry = list[i].is_string() ? list[i].get<std::string>() : std::string();
        const bool continuation = entry.empty() || entry[0] < 'a' || entry[0] > 'z';
        bool drop = deleting_continuation && continuation;
        if (!drop) {
            deleting_continuation = false;
            for (const auto& removed : removed_options_) {
                if (!removed.empty() && entry.find(removed) != std::string::npos) {
                    drop = true;
                    break;
                }
            }
        }
        if (drop) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            deleting_continuation = true;
        } else {
            ++i;
        }
    }
}

uint32_t scanner_option_set::dispatch_default(const std::string& name, const json& option) {
    const std::string type = type_of(option);
    if (type == "int") {
        int32_t v = option["default"].get<int32_t>();
        unsigned len = sizeof v;
        return setting_dispatch(name, &v, &len);
    }
    if (type == "float") {
        double v = option["default"].get<double>();
        unsigned len = sizeof v;
        return setting_dispatch(name, &v, &len);
    }
    if (type == "bool") {
        uint8_t v = option["default"].get<bool>() ? 1 : 0;
        unsigned len = 1;
        return setting_dispatch(name, &v, &len);
    }
    if (type == "string") {
        const std::string text = get_field_text(name, "default");
        const size_t size = option.value("size", size_t(0));
        std::vector<char> buffer(std::max(size, text.size() + 1) + 4, '\0');
        std::memcpy(buffer.data(), text.data(), text.size());
        unsigned len = static_cast<unsigned>(buffer.size() - 4);
        return setting_dispatch(name, buffer.data(), &len);
    }
    return 0;
}

void scanner_option_set::apply_defaults(bool apply) {
    const std::vector<std::string> names = option_names_;
    for (size_t i = 1; i < names.size(); ++i) {
        const std::string& name = names[i];
        json* option = find(name);
        if (!option) continue;
        qarn::set_custom_error_text(0x9999, name.c_str());
        text_field_to_id(*option, "title");
        text_field_to_id(*option, "desc");
        const std::string type = (*option)["type"].get<std::string>();
        clean_depend_list(*option, "depend_or");
        clean_depend_list(*option, "depend_and");
        if (name == "feed-strength") {
            int mode = -1;
            host_.get_feed_mode(mode);
            static const char* const k_modes[] = {"弱", "一般", "强"};
            if (mode >= 0 && mode <= 2) (*option)["cur"] = k_modes[mode];
        }
        const bool dev_first = option->value("dev-first", false);
        if (type == "string") {
            text_field_to_id(*option, "cur");
            text_field_to_id(*option, "default");
            auto range = option->find("range");
            if (range != option->end() && range->is_array()) {
                for (auto& entry : *range) {
                    if (!entry.is_string()) continue;
                    const std::string text = entry;
                    const LumoUInt id = lang_get_string_id(text.c_str(), true);
                    if (id == LANG_NO_STRING_ID)
                        driver_log(log_level::warning, "When load language resource, lost item %s",
                                   text.c_str());
                    else
                        entry = id;
                }
            }
            if (name == "language") continue;
        }
        if (apply && !dev_first) dispatch_default(name, *find(name));
    }
    qarn::set_custom_error_text(0x9999, "");
}

uint16_t family_schema_resource(option_family family, uint32_t product_id) {
    switch (family) {
        case option_family::t72:
            return 102;
        case option_family::t74:
            return product_id == PID_T74_A ? 103 : 109;
        case option_family::t81:
            return product_id == PID_T81_A ? 104 : 107;
        case option_family::t86:
            return product_id == PID_T86_C ? 110 : 106;
    }
    return 0;
}

namespace {

// Each family's resource text, read once per process.
const std::string& cached_resource(uint16_t id) {
    static std::mutex mutex;
    static std::map<uint16_t, std::string> texts;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = texts.find(id);
    if (it == texts.end()) it = texts.emplace(id, load_config_resource(id)).first;
    return it->second;
}

}  // namespace

uint32_t load_family_schema(scanner_option_set& options, option_family family,
                            uint32_t product_id) {
    const uint32_t hsc_pid = family == option_family::t72 ? uint32_t(PID_T72_B) : product_id;
    if (options.apply_hsc_file(hsc_pid) == 0) return 0;
    return options.init_settings(cached_resource(family_schema_resource(family, product_id)));
}

}  // namespace qarn
