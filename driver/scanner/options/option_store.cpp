// The option store: naming options, handing them out as JSON, ranges and range checks,
// removals, text sizes for the current language and the defaults.
#include <cmath>
#include <cstdio>
#include <cstring>

#include "QarnYuYanBao.h"
#include "api/util/driver_log.h"
#include "scanner/options/option_values.h"
#include "scanner/options/scanner_option_set.h"

namespace qarn {

using nlohmann::json;

namespace {

struct numbered_option {
    uint32_t number;
    const char* name;
};

const numbered_option k_numbered[] = {
    {0x884A, "drv-ver"},
    {0x8851, "help"},
    {0x8883, "background-fill-red"},
    {0x8884, "background-fill-green"},
    {0x8885, "background-fill-blue"},
    {0x9900, "login"},
    {0x9901, "logout"},
    {0x9902, "roll-cnt"},
    {0x9903, "drv-log"},
};

std::string load_text(uint32_t id) {
    int err = 0;
    const char* t = lang_load_string(id, &err, false);
    if (err != 0 || !t || !*t) {
        err = 0;
        t = lang_load_string(id, &err, true);
        if (err != 0 || !t) return std::string();
    }
    return t;
}

std::string print_number(const json& v, bool as_int) {
    char buf[64];
    if (as_int)
        std::snprintf(buf, sizeof buf, "%d", v.is_number() ? v.get<int32_t>() : 0);
    else
        std::snprintf(buf, sizeof buf, "%f", v.is_number() ? v.get<double>() : 0.0);
    return buf;
}

}  // namespace

bool copy_text_out(const std::string& text, void* buffer, unsigned* length) {
    const uint64_t needed = uint64_t(text.size()) + 1;
    if (!buffer || !length || *length < needed) {
        if (length) *length = static_cast<unsigned>(needed);
        return false;
    }
    std::memcpy(buffer, text.c_str(), text.size() + 1);
    return true;
}

bool option_default_value(const json& option, void* out, size_t size) {
    if (!out || !option.is_object()) return false;
    const std::string type = option.value("type", std::string());
    auto def = option.find("default");
    if (def == option.end()) return false;
    if (type == "bool" && def->is_boolean() && size >= 1) {
        *static_cast<uint8_t*>(out) = def->get<bool>() ? 1 : 0;
        return true;
    }
    if (type == "int" && def->is_number() && size >= 4) {
        const int32_t v = def->get<int32_t>();
        std::memcpy(out, &v, sizeof v);
        return true;
    }
    if (type == "float" && def->is_number() && size >= 4) {
        const int32_t v = static_cast<int32_t>(def->get<double>() * 65536);
        std::memcpy(out, &v, sizeof v);
        return true;
    }
    if (type == "string") {
        const std::string text = def->is_string()   ? def->get<std::string>()
                                 : def->is_number() ? load_text(def->get<uint32_t>())
                                                    : "";
        if (text.size() + 1 > size) return false;
        std::memcpy(out, text.c_str(), text.size() + 1);
        return true;
    }
    return false;
}

size_t pick_supported_value(const supported_value* entries, size_t count, int32_t& value,
                            bool& exact, uint16_t& code) {
    exact = false;
    if (!entries || count == 0) return 0;
    size_t index = 0;
    for (size_t i = 0; i < count; ++i) {
        if (entries[i].value == value) {
            index = i;
            exact = true;
            break;
        }
    }
    value = entries[index].value;
    code = entries[index].code;
    return index;
}

scanner_option_set::scanner_option_set(option_host& host) : host_(host) { init_setting_handlers(); }

json* scanner_option_set::find(const std::string& name) {
    auto it = doc_.find(name);
    return it == doc_.end() ? nullptr : &*it;
}

const json* scanner_option_set::find(const std::string& name) const {
    auto it = doc_.find(name);
    return it == doc_.end() ? nullptr : &*it;
}

std::string scanner_option_set::value_text(const json& v) const {
    if (v.is_string()) return v.get<std::string>();
    if (v.is_number_unsigned() || v.is_number_integer()) return load_text(v.get<uint32_t>());
    return std::string();
}

json scanner_option_set::text_to_stored(const std::string& text, bool current_table) const {
    const LumoUInt id = lang_get_string_id(text.c_str(), !current_table);
    if (id == LANG_NO_STRING_ID) return text;
    return id;
}

std::string scanner_option_set::resolve_option_name(option_ref ref, int* position) const {
    if (!ref.name) return std::string();
    if (ref.is_number()) {
        const uint32_t n = ref.value();
        if (position) *position = static_cast<int>(n);
        for (const auto& e : k_numbered)
            if (e.number == n) return e.name;
        return n < option_names_.size() ? option_names_[n] : std::string();
    }
    if (position) {
        *position = static_cast<int>(option_names_.size());
        for (size_t i = 0; i < option_names_.size(); ++i)
            if (option_names_[i] == ref.name) *position = static_cast<int>(i);
    }
    return ref.name;
}

uint32_t scanner_option_set::get_option(option_ref ref, void* buffer, unsigned* length,
                                        int* position) {
    if (!length) return SCANNER_ERR_INVALID_PARAMETER;
    if (!ref.name) {
        *length = static_cast<unsigned>(doc_.size());
        return 0;
    }
    const std::string name = resolve_option_name(ref, position);
    if (name.empty()) return SCANNER_ERR_OUT_OF_RANGE;
    json* option = find(name);
    if (!option) {
        driver_log(log_level::critical, "Option(%s) is not found!!!", name.c_str());
        return SCANNER_ERR_OUT_OF_RANGE;
    }
    if (name == "language") {
        const LumoUInt cp = lang_get_cur_code_page();
        if (const lang_pack_info* const* langs = lang_get_supported_languages()) {
            for (; *langs; ++langs) {
                if ((*langs)->code_page == cp) {
                    (*option)["cur"] = (*langs)->pack_id;
                    break;
                }
            }
        }
    }
    const uint32_t family = host_.get_family_option(name.c_str(), buffer, length);
    if (family == 0 || family == SCANNER_ERR_INSUFFICIENT_MEMORY) return family;

    const std::string text =
        "\"" + name + "\":" + option->dump(-1, ' ', false, json::error_handler_t::replace);
    if (buffer && text.size() < *length) {
        std::memcpy(buffer, text.c_str(), text.size() + 1);
        *length = static_cast<unsigned>(text.size());
        return 0;
    }
    *length = static_cast<unsigned>(text.size() + 8);
    return SCANNER_ERR_INSUFFICIENT_MEMORY;
}

std::string scanner_option_set::get_field_text(const std::string& name,
                                               const std::string& field) const {
    const json* option = find(name);
    if (!option) return std::string();
    auto it = option->find(field);
    return it == option->end() ? std::string() : value_text(*it);
}

void scanner_option_set::get_option_range(const std::string& name, std::vector<std::string>& list,
                                          std::string& default_text, bool& is_min_max) const {
    list.clear();
    default_text.clear();
    is_min_max = false;
    const json* option = find(name);
    if (!option) return;
    const std::string type = option->value("type", std::string());
    auto range = option->find("range");
    if (range != option->end()) {
        is_min_max = !range->is_array();
        if (range->is_array()) {
            for (const auto& e : *range) {
                if (type == "int" && e.is_number())
                    list.push_back(print_number(e, true));
                else if (type == "float" && e.is_number())
                    list.push_back(print_number(e, false));
                else
                    list.push_back(value_text(e));
            }
        } else if (range->is_object()) {
            for (const char* bound : {"min", "max"}) {
                auto b = range->find(bound);
                if (b != range->end()) list.push_back(print_number(*b, type == "int"));
            }
        }
    }
    auto def = option->find("default");
    if (def == option->end()) return;
    if (type == "int")
        default_text = print_number(*def, true);
    else if (type == "float")
        default_text = print_number(*def, false);
    else if (type == "string")
        default_text = value_text(*def);
}

bool scanner_option_set::check_int_range(const std::string& name, int32_t& value) const {
    std::vector<std::string> list;
    std::string def;
    bool min_max = false;
    get_option_range(name, list, def, min_max);
    if (list.empty() && !min_max) return true;
    if (min_max) {
        if (list.size() == 2) {
            const long lo = std::strtol(list[0].c_str(), nullptr, 10);
            const long hi = std::strtol(list[1].c_str(), nullptr, 10);
            if (value >= lo && value <= hi) return true;
            value = static_cast<int32_t>(value >= lo ? hi : lo);
            return false;
        }
    } else {
        for (const auto& e : list)
            if (std::strtol(e.c_str(), nullptr, 10) == value) return true;
    }
    value = static_cast<int32_t>(std::strtol(def.c_str(), nullptr, 10));
    return false;
}

bool scanner_option_set::check_float_range(const std::string& name, double& value) const {
    std::vector<std::string> list;
    std::string def;
    bool min_max = false;
    get_option_range(name, list, def, min_max);
    if (list.empty() && !min_max) return true;
    if (min_max) {
        if (list.size() == 2) {
            const double lo = std::strtod(list[0].c_str(), nullptr);
            const double hi = std::strtod(list[1].c_str(), nullptr);
            if (value >= lo && value <= hi) return true;
            value = value >= lo ? hi : lo;
            return false;
        }
    } else {
        for (const auto& e : list)
            if (std::fabs(std::strtod(e.c_str(), nullptr) - value) < 0.000001) return true;
    }
    value = std::strtod(def.c_str(), nullptr);
    return false;
}

bool scanner_option_set::check_string_range(const std::string& name, std::string& text) const {
    std::vector<std::string> list;
    std::string def;
    bool min_max = false;
    get_option_range(name, list, def, min_max);
    if (list.empty()) return true;
    for (const auto& e : list)
        if (e == text) return true;
    text = def;
    return false;
}

bool scanner_option_set::list_holds(const std::string& name, const std::string& current) const {
    const json* option = find(name);
    if (!option || !option->contains("range") || !(*option)["range"].is_array()) return false;
    for (const auto& e : (*option)["range"])
        if (value_text(e) == current) return true;
    return false;
}

void scanner_option_set::remove_option(const std::string& name) {
    removed_options_.push_back(name);
    doc_.erase(name);
    for (auto it = option_names_.begin(); it != option_names_.end(); ++it) {
        if (*it == name) {
            option_names_.erase(it);
            break;
        }
    }
}

void scanner_option_set::remove_range_value(const std::string& name, const std::string& text) {
    json* option = find(name);
    if (!option) return;
    auto range = option->find("range");
    if (range == option->end() || !range->is_array()) return;
    const std::string wanted = option_values::current_text(text.c_str());
    for (auto it = range->begin(); it != range->end(); ++it) {
        if (option_values::current_text(value_text(*it).c_str()) == wanted) {
            range->erase(it);
            return;
        }
    }
}

int scanner_option_set::update_option_ranges() {
    for (size_t i = 1; i < option_names_.size(); ++i) {
        json* option = find(option_names_[i]);
        if (!option || option->value("type", std::string()) != "string") continue;
        auto range = option->find("range");
        if (range == option->end() || !range->is_array()) continue;
        size_t longest = 0;
        for (const auto& e : *range) longest = std::max(longest, value_text(e).size());
        const uint64_t size = (uint64_t(longest) + 15) / 8 * 8;
        if (size > option->value("size", uint64_t(0))) (*option)["size"] = size;
    }
    return static_cast<int>(option_names_.size());
}

uint32_t scanner_option_set::restore_option_default(const std::string& name) {
    const json* option = find(name);
    if (!option) return 0;
    try {
        return dispatch_default(name, *option);
    } catch (const std::bad_alloc&) {
        return SCANNER_ERR_INSUFFICIENT_MEMORY;
    } catch (const json::exception& e) {
        driver_log(log_level::error, "Restoring '%s' failed on the option store: %s", name.c_str(),
                   e.what());
        return SCANNER_ERR_DATA_DAMAGED;
    }
}

std::string scanner_option_set::cur_text(const std::string& name) const {
    return get_field_text(name, "cur");
}

void scanner_option_set::set_cur(const std::string& name, json value) {
    if (json* option = find(name)) (*option)["cur"] = std::move(value);
}

void scanner_option_set::store_cur(const std::string& name, const void* data) {
    json* option = find(name);
    if (!option || !data) return;
    const std::string type = option->value("type", std::string());
    if (type == "string")
        (*option)["cur"] = text_to_stored(static_cast<const char*>(data), true);
    else if (type == "int")
        (*option)["cur"] = *static_cast<const int32_t*>(data);
    else if (type == "float")
        (*option)["cur"] = *static_cast<const double*>(data);
    else if (type == "bool")
        (*option)["cur"] = *static_cast<const uint8_t*>(data) != 0;
}

bool scanner_option_set::get(const std::string& name, json& value) {
    const json* option = find(name);
    if (!option) return false;
    auto cur = option->find("cur");
    if (cur == option->end()) return false;
    value = option->value("type", std::string()) == "string" ? json(value_text(*cur)) : *cur;
    return true;
}

bool scanner_option_set::write_default(const std::string& name, void* out) const {
    auto it = doc_.find(name);
    if (it == doc_.end()) return false;
    // The caller's buffer holds at least one value of the option's size.
    return option_default_value(*it, out, it->value("size", size_t(4)));
}

const json* scanner_option_set::global_object() const {
    auto it = doc_.find("global");
    return it != doc_.end() && it->is_object() ? &*it : nullptr;
}

uint32_t scanner_option_set::set(const std::string& name, const json& value) {
    const json* option = find(name);
    const std::string type = option ? option->value("type", std::string()) : std::string();
    try {
        if (type == "string" || value.is_string()) {
            const std::string text = value.is_string() ? value.get<std::string>() : value.dump();
            const size_t size = option ? option->value("size", size_t(0)) : 0;
            std::vector<char> buffer(std::max(size, text.size() + 1) + 4, '\0');
            std::memcpy(buffer.data(), text.data(), text.size());
            unsigned len = static_cast<unsigned>(buffer.size() - 4);
            return setting_dispatch(name, buffer.data(), &len);
        }
        if (type == "float" || value.is_number_float()) {
            double v = value.get<double>();
            unsigned len = sizeof v;
            return setting_dispatch(name, &v, &len);
        }
        if (type == "bool" || value.is_boolean()) {
            uint8_t v = value.get<bool>() ? 1 : 0;
            unsigned len = 1;
            return setting_dispatch(name, &v, &len);
        }
        if (value.is_number()) {
            int32_t v = value.get<int32_t>();
            unsigned len = sizeof v;
            return setting_dispatch(name, &v, &len);
        }
        unsigned len = 0;
        return setting_dispatch(name, nullptr, &len);
    } catch (const json::exception&) {
        return SCANNER_ERR_INVALID_PARAMETER;
    }
}

}  // namespace qarn
