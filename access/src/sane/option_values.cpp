// Reading and writing option values of an opened device: SANE actions, the extended actions,
// device-information parameters and the dependency update after a set.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "common/layer_log.h"
#include "common/texts.h"
#include "json/json_doc.h"
#include "sane/middleware.h"
#include "sane/option_descriptor.h"

namespace qarn::sane {

namespace {

constexpr unsigned io_upgrade_firmware = 0x0C0DE12B;

enum : int {
    action_get = 0,
    action_set = 1,
    action_auto = 2,
    action_default = 100,
    action_fixed_id = 101,
    action_rights = 106,
};

struct info_parameter {
    int id;
    const char* name;
    int length;
    bool text;
};

// Device-information ids: driver parameters that are no options of the schema.
const info_parameter info_parameters[] = {
    {0x883E, "reverse-bw", 4, false},
    {0x8849, "total-cnt", 4, false},
    {0x884A, "drv-ver", 255, true},
    {0x884B, "company", 255, true},
    {0x884C, "copyright", 255, true},
    {0x884D, "co-url", 255, true},
    {0x884E, "co-tel", 255, true},
    {0x884F, "co-addr", 255, true},
    {0x8850, "co-gps", 255, true},
    {0x8851, "help", 4, false},
    {0x8852, "dev-vid", 4, false},
    {0x8853, "dev-pid", 4, false},
    {0x8854, "dev-name", 255, true},
    {0x8855, "dev-model", 255, true},
    {0x8856, "dev-sn", 255, true},
    {0x8857, "fmw-ver", 255, true},
    {0x8858, "ip-addr", 255, true},
    {0x8859, "mac-addr", 255, true},
    {0x885A, "custom-gamma", 1312, false},
    {0x885B, "roller-life", 4, false},
    {0x885D, "motor-ver", 255, true},
    {0x885E, "trans-img-fmt", 80, false},
    {0x885F, "free-buf", 8, false},
    {0x8860, "paper-on", 1, false},
    {0x8866, "initial-boot-time", 255, true},
    {0x886D, "json-device-type", 255, true},
    {0x886E, "button-count", 4, false},
    {0x886F, "original-image", 1, false},
    {0x8870, "upload-file", 255, true},
    {0x8875, "cpu-model", 255, true},
    {0x8876, "cpu-size", 4, false},
    {0x8877, "disk-size", 4, false},
    {0x8878, "dev-status", 4, false},
    {0x8879, "born-date", 255, true},
    {0x887A, "batch-number", 255, true},
    {0x9900, "login", 255, true},
    {0x9901, "logout", 255, true},
    {0x9902, "roll-cnt", 4, false},
    {0x9903, "drv-log", 255, true},
    {0x9904, "devs-log", 255, true},
    {0x9909, "fix-dpis", 160, false},
};

const info_parameter* info_parameter_of(int64_t key) {
    if (key <= 0 || key > 0xFFFF) return nullptr;
    for (const info_parameter& p : info_parameters)
        if (p.id == key) return &p;
    return nullptr;
}

int key_number(int64_t key) { return key_is_name(uint64_t(key)) ? -1 : int(key); }

std::string title_of(const SANE_Option_Descriptor* d) { return d && d->title ? d->title : ""; }

// Copies into the caller's buffer.
void plain_copy(const void* src, size_t n, void* dst) { std::memcpy(dst, src, n); }
// Stores a new zero-filled copy in *(void**)dst.
void allocating_copy(const void* src, size_t n, void* dst) {
    void* p = std::calloc(n + 1, 1);
    if (p) std::memcpy(p, src, n);
    *static_cast<void**>(dst) = p;
}

}  // namespace

int device_information_length(int64_t key) {
    const info_parameter* p = info_parameter_of(key);
    return p ? p->length : 0;
}

std::string option_value_to_text(int type, const void* value) {
    char buf[64];
    switch (type) {
        case SANE_TYPE_BOOL:
            return value && *static_cast<const int32_t*>(value) ? "true" : "false";
        case SANE_TYPE_INT:
            std::snprintf(buf, sizeof(buf), "%d", value ? *static_cast<const int32_t*>(value) : 0);
            return buf;
        case SANE_TYPE_FIXED:
            std::snprintf(buf, sizeof(buf), "%f",
                          value ? *static_cast<const int32_t*>(value) / 65536.0 : 0.0);
            return buf;
        case SANE_TYPE_STRING:
            return value ? static_cast<const char*>(value) : "";
        case SANE_TYPE_BUTTON:
            return "Button";
        case SANE_TYPE_GROUP:
            return "Group";
        default:
            return "unknown";
    }
}

bool lumo_sane_middleware::get_current_value(device_record& dev, int64_t key, bool allocate,
                                             void* destination, int* type) {
    auto copy = allocate ? allocating_copy : plain_copy;
    const info_parameter* info = info_parameter_of(key);
    if (info && !dev.find_option(uint64_t(key))) {
        int length = info->length;
        if (length < 0 || (length > 0 && !destination)) return false;
        std::vector<char> scratch(size_t(length) + 4, 0);
        if (!allocate && destination) std::memcpy(scratch.data(), destination, size_t(length));
        unsigned int len = unsigned(length);
        int ret =
            driver().get_parameter(dev.driver_handle, info->name, scratch.data(), &len, nullptr);
        if (ret != drv_ok) return false;
        size_t n = len > unsigned(length) ? size_t(length) : len;
        // A text parameter always ends within the caller's length.
        if (info->text && n == size_t(length)) scratch[--n] = 0;
        if (info->text && n < size_t(length)) scratch[n++] = 0;
        copy(scratch.data(), n, destination);
        if (type) *type = info->text ? SANE_TYPE_STRING : SANE_TYPE_INT;
        return true;
    }

    option_record* rec = dev.find_option(uint64_t(key));
    std::string name, text;
    if (!fetch_option(dev.driver_handle, rec ? rec->sane_number : key, name, text, nullptr, nullptr,
                      nullptr))
        return false;
    gb::json_doc json(text.c_str());
    std::string t;
    if (!json.get_string("type", t)) return false;
    if (name.empty() && rec) name = rec->name;
    int code = SANE_TYPE_STRING;
    int32_t word = 0;
    if (t == "int") {
        json.get_int("cur", word);
        copy(&word, 4, destination);
        code = SANE_TYPE_INT;
    } else if (t == "bool") {
        bool b = false;
        json.get_bool("cur", b);
        word = b ? 1 : 0;
        copy(&word, 4, destination);
        code = SANE_TYPE_BOOL;
    } else if (t == "float") {
        double d = 0;
        json.get_double("cur", d);
        word = int32_t(d * 65536);
        // A value the driver holds at its bound reads as the range's end.
        if (rec && rec->descriptor) constrain_value(rec->descriptor, &word, nullptr);
        copy(&word, 4, destination);
        code = SANE_TYPE_FIXED;
    } else if (t == "string") {
        std::string cur;
        json.get_value_text("cur", cur, false);
        cur = resolve_string_id(cur);
        int size = 0;
        json.get_int("size", size);
        if (rec && rec->descriptor && rec->descriptor->size > 0) size = rec->descriptor->size;
        if (size <= 0) size = int(cur.size()) + 1;
        // The caller's buffer holds `size` bytes: the text is cut to end inside it.
        size_t n = cur.size() + 1 < size_t(size) ? cur.size() + 1 : size_t(size);
        std::vector<char> out(n, 0);
        std::memcpy(out.data(), cur.data(), n - 1);
        copy(out.data(), n, destination);
    }
    if (type) *type = code;
    update_current_value(dev, name, json);
    std::string title;
    double id;
    if (json.get_double("title", id))
        title = lang_text((long long)id);
    else
        json.get_string("title", title);
    const void* shown = allocate ? *static_cast<void**>(destination) : destination;
    QS_LOG(DebugLog, "<--Get option(%d - %s) value: %s", key_number(key), title.c_str(),
           shown ? option_value_to_text(code, shown).c_str() : "");
    return true;
}

void* lumo_sane_middleware::option_default_value(device_record& dev, int64_t key,
                                                 unsigned int* size, bool log, bool* automatic) {
    option_record* rec = dev.find_option(uint64_t(key));
    std::string name, text;
    void* value = nullptr;
    bool fetched = (!rec || rec->sane_number > 0 || key_is_name(uint64_t(key))) &&
                   fetch_option(dev.driver_handle, rec ? rec->sane_number : key, name, text,
                                nullptr, nullptr, nullptr);
    if (fetched) {
        gb::json_doc json(text.c_str());
        std::string type, title;
        json.get_string("type", type);
        double id;
        if (json.get_double("title", id))
            title = lang_text((long long)id);
        else
            json.get_string("title", title);
        if (automatic) {
            bool a = true;
            *automatic = !(json.get_bool("auto", a) && !a);
        }
        int n = key_number(key);
        if (type == "bool") {
            bool b = false;
            json.get_bool("default", b);
            value = std::calloc(1, 4);
            if (value) static_cast<unsigned char*>(value)[0] = b ? 1 : 0;
            if (size) *size = 4;
            if (log)
                QS_LOG(DebugLog, "option %d(%s) default value is: %s", n, title.c_str(),
                       b ? "true" : "false");
        } else if (type == "int") {
            int v = 0;
            json.get_int("default", v);
            value = std::calloc(1, 4);
            if (value) std::memcpy(value, &v, 4);
            if (size) *size = 4;
            if (log) QS_LOG(DebugLog, "option %d(%s) default value is: %d", n, title.c_str(), v);
        } else if (type == "float") {
            double d = 0;
            json.get_double("default", d);
            int32_t v = int32_t(d * 65536);
            value = std::calloc(1, 4);
            if (value) std::memcpy(value, &v, 4);
            if (size) *size = 4;
            if (log) QS_LOG(DebugLog, "option %d(%s) default value is: %f", n, title.c_str(), d);
        } else if (type == "string") {
            std::string def;
            json.get_value_text("default", def, false);
            def = resolve_string_id(def);
            int s = 0;
            json.get_int("size", s);
            size_t cap = size_t(s > 0 ? s : 0);
            if (def.size() > cap) cap = def.size();
            value = std::calloc(cap + 4, 1);
            if (value) std::memcpy(value, def.data(), def.size());
            if (size) *size = unsigned(def.size() + 1);
            if (log)
                QS_LOG(DebugLog, "option %d(%s) default value is: %s", n, title.c_str(),
                       def.c_str());
        } else if (log) {
            QS_LOG(DebugLog, "option %d(%s) is '%s' and no value action.", n, title.c_str(),
                   type.c_str());
        }
    }
    if (!value && dev.emulated) {
        int n = rec ? rec->sane_number : key_number(key);
        value = dev.emulated->default_value(n);
        if (value && size) *size = 4;
        if (value && size) {
            const SANE_Option_Descriptor* d = dev.emulated->find_descriptor(n);
            if (d && d->type == SANE_TYPE_STRING)
                *size = unsigned(std::strlen(static_cast<char*>(value)) + 1);
        }
        if (value && automatic) *automatic = true;
    }
    return value;
}

int lumo_sane_middleware::set_value(device_record& dev, int64_t key, int action, void* value,
                                    SANE_Int* info) {
    option_record* rec = dev.find_option(uint64_t(key));
    int emulated_number = -1;
    const SANE_Option_Descriptor* desc = rec ? rec->descriptor : nullptr;
    if (!rec && dev.emulated) {
        int n = key_is_name(uint64_t(key)) ? dev.emulated->number_of(key_name(uint64_t(key)))
                                           : int(key);
        if (dev.emulated->has(n)) emulated_number = n, desc = dev.emulated->find_descriptor(n);
    } else if (rec && dev.emulated && dev.emulated->has(rec->sane_number)) {
        emulated_number = rec->sane_number;
    }
    if (!desc) {
        QS_LOG(CriticalLog, "Option descriptor %d not found.", key_number(key));
        const info_parameter* p = info_parameter_of(key);
        if (!p || key_is_name(uint64_t(key))) return SANE_STATUS_UNSUPPORTED;
        int ret = driver().set_parameter(dev.driver_handle, p->name, value, nullptr);
        if (ret == drv_configuration_changed || ret == drv_reload_image_param ||
            ret == drv_reload_opt_param)
            reload_device(dev);
        return driver_to_sane_status(ret);
    }
    const std::string name = desc->name ? desc->name : "";
    const std::string title = title_of(desc);
    const SANE_Value_Type type = desc->type;
    const int size = desc->size;
    const int fixed_id = rec ? rec->fixed_id : 0;
    const bool is_button_or_group = type == SANE_TYPE_BUTTON || type == SANE_TYPE_GROUP;

    std::vector<char> automatic_value;
    if (action == action_auto && !is_button_or_group) {
        QS_LOG(DebugLog, "Option %d(%s) call SANE_ACTION_SET_AUTO, we set default value.",
               key_number(key), title.c_str());
        unsigned int dsize = 0;
        bool automatic = true;
        void* def =
            option_default_value(dev, rec ? rec->sane_number : key, &dsize, false, &automatic);
        if (!def) return SANE_STATUS_UNSUPPORTED;
        if (!automatic) {
            std::free(def);
            return SANE_STATUS_UNSUPPORTED;
        }
        size_t cap = size_t(size > 0 ? size : 4);
        if (dsize > cap) dsize = unsigned(cap);
        automatic_value.assign(cap + 4, 0);
        std::memcpy(automatic_value.data(), def, dsize);
        if (type == SANE_TYPE_STRING) automatic_value[cap - 1 < dsize ? cap - 1 : dsize] = 0;
        std::free(def);
        if (value)
            std::memcpy(value, automatic_value.data(),
                        type == SANE_TYPE_STRING ? std::strlen(automatic_value.data()) + 1 : 4);
        else
            value = automatic_value.data();
    }

    // A value the caller sets is held to the option's constraint first.
    SANE_Int constrained = 0;
    if (action == action_set && value) {
        int checked = constrain_value(desc, value, &constrained);
        if (checked != SANE_STATUS_GOOD) {
            QS_LOG(WarnLog, "Option %d(%s): the value is not one the option takes.",
                   key_number(key), title.c_str());
            return checked;
        }
    }

    int ret;
    std::string old_text, applied_text;
    if (emulated_number >= 0) {
        if (!value) {
            QS_LOG(WarnLog, "Option descriptor %d(%s) need a value!.", key_number(key),
                   title.c_str());
            return SANE_STATUS_INVAL;
        }
        const unsigned char* b = static_cast<const unsigned char*>(value);
        old_text = option_value_to_text(type, value);
        QS_LOG(DebugLog, "First 4-bytes of origin value for option %d is: %02X%02X%02X%02X",
               key_number(key), b[0], b[1], b[2], b[3]);
        ret = dev.emulated->set_value(dev.driver_handle, emulated_number, value);
        applied_text = option_value_to_text(type, value);
        // The driver option behind the emulated one changed: its dependants follow it.
        std::string base_name;
        dev.emulated->has(emulated_number, &base_name);
        option_record* base_rec = base_name.empty() ? nullptr : dev.find_by_name(base_name);
        if ((ret == drv_ok || ret == drv_not_exact) && base_rec) {
            std::string base_name, text;
            if (fetch_option(dev.driver_handle, base_rec->sane_number, base_name, text, nullptr,
                             nullptr, nullptr)) {
                gb::json_doc json(text.c_str());
                std::string cur;
                json.get_value_text("cur", cur, false);
                SANE_Int flags = on_value_changed(dev, base_rec->name, resolve_string_id(cur));
                if (info)
                    *info = flags | constrained | (ret == drv_not_exact ? SANE_INFO_INEXACT : 0);
                return SANE_STATUS_GOOD;
            }
        }
    } else {
        if (!value && type != SANE_TYPE_BUTTON) {
            QS_LOG(WarnLog, "Option descriptor %d(%s) need a value!.", key_number(key),
                   title.c_str());
            return SANE_STATUS_INVAL;
        }
        if (value && type != SANE_TYPE_BUTTON) old_text = option_value_to_text(type, value);
        const char* k = option_key_arg(uint64_t(key));
        switch (type) {
            case SANE_TYPE_BOOL: {
                int32_t v;
                std::memcpy(&v, value, 4);
                unsigned char byte = v == 1 ? 1 : 0;
                unsigned int len = 1;
                ret = driver().set_parameter(dev.driver_handle, k, &byte, &len);
                v = byte ? 1 : 0;
                std::memcpy(value, &v, 4);
                break;
            }
            case SANE_TYPE_FIXED: {
                int32_t v;
                std::memcpy(&v, value, 4);
                double d = v / 65536.0;
                unsigned int len = 8;
                ret = driver().set_parameter(dev.driver_handle, k, &d, &len);
                v = int32_t(std::lround(d * 65536));
                // What the driver applied, as a value the option offers: setting it again is
                // exact.
                constrain_value(desc, &v, nullptr);
                std::memcpy(value, &v, 4);
                break;
            }
            case SANE_TYPE_STRING: {
                size_t cap = size_t(size > 0 ? size : 0);
                const char* s = static_cast<const char*>(value);
                size_t n = cap ? strnlen(s, cap) : std::strlen(s);
                if (!cap) cap = n + 1;
                std::vector<char> text(cap + 1, 0);
                std::memcpy(text.data(), s, n < cap ? n : cap);
                unsigned int len = unsigned(cap);
                ret = driver().set_parameter(dev.driver_handle, k, text.data(), &len);
                text[cap - 1] = 0;  // the applied text ends inside the caller's size
                std::memcpy(value, text.data(), std::strlen(text.data()) + 1);
                break;
            }
            case SANE_TYPE_INT: {
                int32_t v;
                std::memcpy(&v, value, 4);
                unsigned int len = 4;
                ret = driver().set_parameter(dev.driver_handle, k, &v, &len);
                std::memcpy(value, &v, 4);
                break;
            }
            default: {
                unsigned int len = unsigned(size > 0 ? size : 0);
                ret = driver().set_parameter(dev.driver_handle, k, value, &len);
                break;
            }
        }
        if (value && type != SANE_TYPE_BUTTON) applied_text = option_value_to_text(type, value);
    }
    if (old_text == applied_text)
        QS_LOG(InfoLog, "-->Set option(%d - %s) value: %s", key_number(key), title.c_str(),
               applied_text.c_str());
    else
        QS_LOG(InfoLog, "-->Set option(%d - %s) value: %s(Applied: %s)", key_number(key),
               title.c_str(), old_text.c_str(), applied_text.c_str());

    SANE_Int flags = 0;
    int result;
    switch (ret) {
        case drv_ok:
        case drv_not_exact:
            flags = on_value_changed(dev, name, applied_text);
            if (ret == drv_not_exact) flags |= SANE_INFO_INEXACT;
            // The page's size in pixels follows the resolution.
            if (name == "resolution") flags |= SANE_INFO_RELOAD_PARAMS;
            result = SANE_STATUS_GOOD;
            break;
        case drv_configuration_changed:
            QS_LOG(DebugLog, "the setting '%s' affects other options value, RELOAD ...",
                   title.c_str());
            if (fixed_id != 0x885C) reload_device(dev);
            flags = SANE_INFO_RELOAD_OPTIONS;
            result = SANE_STATUS_GOOD;
            break;
        case drv_reload_image_param:
            QS_LOG(DebugLog, "the setting '%s' affects image parameter, APP should re-get ...",
                   title.c_str());
            flags = SANE_INFO_RELOAD_PARAMS;
            result = SANE_STATUS_GOOD;
            break;
        case drv_reload_opt_param:
            QS_LOG(DebugLog,
                   "the setting '%s' affects image parameter and options, APP should re-get "
                   "image info and reload options...",
                   title.c_str());
            reload_device(dev);
            flags = SANE_INFO_RELOAD_PARAMS | SANE_INFO_RELOAD_OPTIONS;
            result = SANE_STATUS_GOOD;
            break;
        case drv_access_denied:
            result = SANE_STATUS_ACCESS_DENIED;
            break;
        default:
            result = driver_to_sane_status(ret);
            break;
    }
    if (info) *info = flags | (result == SANE_STATUS_GOOD ? constrained : 0);
    return result;
}

int lumo_sane_middleware::control_option(uint64_t handle, int64_t key, int action, void* value,
                                         SANE_Int* info) {
    if (key < 0) {
        QS_LOG(CriticalLog, "set_option error, option id = %d.", int(key));
        return SANE_STATUS_INVAL;
    }
    std::lock_guard<std::recursive_mutex> g(lock_);
    bool drv_log = key == 0x9903 || (key_is_name(uint64_t(key)) &&
                                     std::strcmp(key_name(uint64_t(key)), "drv-log") == 0);
    if (drv_log) {
        if ((action != action_get && action != action_set) || !value) return SANE_STATUS_INVAL;
        unsigned int len = 255;
        uint64_t d = decode_handle(handle);
        int ret = action == action_get ? driver().get_parameter(d, "drv-log", value, &len, nullptr)
                                       : driver().set_parameter(d, "drv-log", value, &len);
        return driver_to_sane_status(ret);
    }
    device_record* dev = find_device(handle);
    if (!dev || (action == action_get && !value)) return SANE_STATUS_INVAL;
    int status = driver().get_status(dev->driver_handle);
    if (status == drv_device_not_found) return drv_device_not_found;

    switch (action) {
        case action_get: {
            if (info) *info = 0;
            if (key == 0) {
                // The emulated options follow the driver's: the count takes them in.
                int32_t count = option_count(dev->driver_handle);
                if (dev->emulated) count += int32_t(dev->emulated->size());
                std::memcpy(value, &count, 4);
                QS_LOG(InfoLog, "get option count = %d.", count);
                return SANE_STATUS_GOOD;
            }
            if (key == 0x8873 || key == 0x9905) {
                unsigned int len = key == 0x8873 ? 4 : 260;
                const char* name = key == 0x8873 ? "usb-imgs" : "up-log";
                int ret = driver().get_parameter(dev->driver_handle, name, value, &len, nullptr);
                return driver_to_sane_status(ret);
            }
            option_record* rec = dev->find_option(uint64_t(key));
            if (rec && rec->descriptor &&
                (rec->descriptor->type == SANE_TYPE_BUTTON ||
                 rec->descriptor->type == SANE_TYPE_GROUP))
                return SANE_STATUS_UNSUPPORTED;
            int64_t k = rec ? rec->sane_number : key;
            int emulated_number = -1;
            if (dev->emulated) {
                int n = rec ? rec->sane_number
                            : (key_is_name(uint64_t(key))
                                   ? dev->emulated->number_of(key_name(uint64_t(key)))
                                   : int(key));
                if (dev->emulated->has(n)) emulated_number = n;
            }
            if (emulated_number >= 0) {
                dev->emulated->get_value(dev->driver_handle, emulated_number, value);
                return SANE_STATUS_GOOD;
            }
            return get_current_value(*dev, k, false, value, nullptr) ? SANE_STATUS_GOOD
                                                                     : SANE_STATUS_IO_ERROR;
        }
        case action_default: {
            if (!value) return SANE_STATUS_INVAL;
            option_record* rec = dev->find_option(uint64_t(key));
            const SANE_Option_Descriptor* d = rec ? rec->descriptor : nullptr;
            if (d && (d->type == SANE_TYPE_BUTTON || d->type == SANE_TYPE_GROUP))
                return SANE_STATUS_UNSUPPORTED;
            unsigned int size = 0;
            void* def = option_default_value(*dev, key, &size, false, nullptr);
            if (!def) return SANE_STATUS_UNSUPPORTED;
            if (d && d->type == SANE_TYPE_STRING && d->size > 0 && size > unsigned(d->size)) {
                size = unsigned(d->size);
                static_cast<char*>(def)[size - 1] = 0;
            }
            std::memcpy(value, def, size);
            std::free(def);
            return SANE_STATUS_GOOD;
        }
        case action_fixed_id: {
            option_record* rec = dev->find_option(uint64_t(key));
            if (!rec || rec->fixed_id <= 0x8800 || !value) return SANE_STATUS_UNSUPPORTED;
            int32_t id = rec->fixed_id;
            std::memcpy(value, &id, 4);
            return SANE_STATUS_GOOD;
        }
        case action_rights: {
            if (!value) return SANE_STATUS_INVAL;
            option_record* rec = dev->find_option(uint64_t(key));
            *static_cast<unsigned char*>(value) = rec ? (rec->rights ? 1 : 0) : 1;
            return SANE_STATUS_GOOD;
        }
        case action_set:
        case action_auto:
            return set_value(*dev, key, action, value, info);
        default:
            return SANE_STATUS_INVAL;
    }
}

void* lumo_sane_middleware::get_value(uint64_t handle, int64_t key, int* type) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    device_record* dev = find_device(handle);
    if (!dev || key < 0) return nullptr;
    void* out = nullptr;
    return get_current_value(*dev, key, true, &out, type) ? out : nullptr;
}

bool lumo_sane_middleware::read_value(uint64_t handle, int64_t key, void* destination, int* type) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    device_record* dev = find_device(handle);
    if (!dev || key < 0 || !destination) return false;
    return get_current_value(*dev, key, false, destination, type);
}

void* lumo_sane_middleware::get_default_value(uint64_t handle, int64_t key, unsigned int* size,
                                              bool log) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    device_record* dev = find_device(handle);
    if (!dev || key < 0) return nullptr;
    return option_default_value(*dev, key, size, log, nullptr);
}

// ---------------------------------------------------------------------------------------------
// io-control, scanning.

void lumo_sane_middleware::refresh_values(device_record& dev) {
    int count = option_count(dev.driver_handle);
    std::vector<std::pair<std::string, std::string>> changed;
    for (int n = 1; n < count; ++n) {
        std::string name, text;
        if (!fetch_option(dev.driver_handle, n, name, text, nullptr, nullptr, nullptr)) continue;
        gb::json_doc json(text.c_str());
        if (!json.has("type")) continue;
        if (update_current_value(dev, name, json))
            changed.push_back({name, dev.find_value(name)->value});
    }
    for (auto& c : changed) on_value_changed(dev, c.first, c.second);
}

int lumo_sane_middleware::io_control(uint64_t handle, unsigned int code, void* data,
                                     unsigned int* length) {
    std::lock_guard<std::recursive_mutex> g(lock_);
    device_record* dev = find_device(handle);
    int ret = driver().control(dev ? dev->driver_handle : 0, code, data, length);
    if (ret == drv_configuration_changed) {
        QS_LOG(DebugLog, "the setting '0x%08x' affects other options value, RELOAD ...", code);
        if (dev) refresh_values(*dev);
    }
    // A firmware package the driver finds damaged holds nothing for the board: what is wrong
    // is the caller's archive, not the device, and the caller must be able to tell it so.
    if (code == io_upgrade_firmware && ret == drv_data_damaged) return SANE_STATUS_INVAL;
    return driver_to_sane_status(ret);
}

namespace {

// The image record of the driver's image information: the parameters of the image at the
// front of its queue, or, when none is there, those the current settings give.
struct image_record {
    SANE_Parameters params{};
    uint32_t bytes = 0;  // 0: no image is there
};

int read_image_record(uint64_t d, image_record& out) {
    static_assert(sizeof(SANE_Parameters) == 24, "six 32-bit fields");
    unsigned char record[52] = {};
    int ret = driver().get_img_info(d, record, sizeof(record));
    std::memcpy(&out.params, record + 4, sizeof(SANE_Parameters));
    std::memcpy(&out.bytes, record + 32, 4);
    // 1-bit rows hold eight pixels a byte.
    if (out.params.depth == 1)
        out.params.bytes_per_line =
            std::max(out.params.bytes_per_line, (out.params.pixels_per_line + 7) / 8);
    if (out.bytes == 0 && out.params.depth == 1)
        out.params.bytes_per_line = (out.params.pixels_per_line + 7) / 8;
    return ret;
}

}  // namespace

namespace {

// What the colour mode values of the schemas (default language) give.
const struct {
    const char* mode;
    SANE_Frame format;
    int depth;
} mode_frames[] = {
    {"24位彩色", SANE_FRAME_RGB, 8},
    {"256级灰度", SANE_FRAME_GRAY, 8},
    {"黑白", SANE_FRAME_GRAY, 1},
    {"颜色自动识别", SANE_FRAME_RGB, 8},
};

}  // namespace

void lumo_sane_middleware::estimate_parameters(device_record& dev, SANE_Parameters& p) {
    // The driver's estimate follows its settings as the last start applied them: the current
    // values say what the next scan gives.
    if (const current_value* mode = dev.find_value("mode")) {
        const std::string text = to_default(mode->value);
        for (const auto& m : mode_frames)
            if (text == m.mode) p.format = m.format, p.depth = m.depth;
    }
    const current_value* resolution = dev.find_value("resolution");
    const current_value* paper = dev.find_value("paper");
    const int dpi = resolution ? std::atoi(resolution->value.c_str()) : 0;
    uint32_t width_mm = 0, height_mm = 0;
    // A paper of no fixed size ("Match original size", the largest size) is estimated as the
    // driver's own fall-back page, A4, at the resolution asked.
    if (paper && !emulated_options::paper_known(to_default(paper->value), width_mm, height_mm))
        emulated_options::paper_known("A4", width_mm, height_mm);
    if (paper && width_mm > 0 && dpi > 0) {
        p.pixels_per_line = SANE_Int(width_mm / 25.4 * dpi + 0.5);
        p.lines = SANE_Int(height_mm / 25.4 * dpi + 0.5);
    }
    const int samples = p.format == SANE_FRAME_RGB ? 3 : 1;
    p.bytes_per_line = p.depth == 1 ? (p.pixels_per_line + 7) / 8 : samples * p.pixels_per_line;
    p.last_frame = SANE_TRUE;
}

// Reads and drops everything a cancelled scan left in the driver's queue: the rest of the page
// being read, the pages after it and the end record, so that the next start scans afresh. The
// number of pages dropped, the one being read included.
int lumo_sane_middleware::discard_images(uint64_t d) {
    std::vector<unsigned char> sink(256 * 1024);
    int pages = 0;
    for (int entries = 0; entries < 10000; ++entries) {
        unsigned int whole = 0;
        int ret = driver().read_img_data(d, nullptr, &whole);
        if (ret == drv_no_data || ret == drv_invalid_parameter) break;  // nothing left
        if (ret != drv_insufficient_memory) continue;  // an end record with its status
        // An image: its remaining bytes, never more than the whole of it.
        ++pages;
        uint64_t read = 0;
        for (;;) {
            unsigned int length = unsigned(sink.size());
            ret = driver().read_img_data(d, sink.data(), &length);
            read += length > sink.size() ? sink.size() : length;
            if (ret != drv_ok || length == 0 || read > uint64_t(whole)) break;
        }
        if (ret != drv_ok && ret != drv_no_data) break;  // the queue cannot be read on
    }
    return pages;
}

void lumo_sane_middleware::begin_frame(device_record& dev, const SANE_Parameters& p,
                                       uint32_t bytes) {
    // The driver's 1-bit rows are 0 = black unless "reverse-bw" turned them; SANE's are 1 =
    // black.
    current_value* reverse = dev.find_value("reverse-bw");
    dev.invert_bits = p.depth == 1 && !(reverse && reverse->value == "true");
    dev.eof_pending = false;
    dev.frame_open = true;
    dev.frame_size_known = bytes != 0;
    dev.frame_left = bytes;
}

// The pages are named by their number in the scan, so that the user knows which sheets to
// feed again; the scan ends with them.
void lumo_sane_middleware::count_discarded(device_record& dev, int pages, const char* when) {
    const uint64_t first = dev.pages_read + 1;
    dev.pages_read = 0;
    if (pages <= 0) return;
    dev.pages_discarded += uint64_t(pages);
    const auto last = static_cast<unsigned long long>(first + uint64_t(pages) - 1);
    const auto total = static_cast<unsigned long long>(dev.pages_discarded);
    if (pages == 1)
        QS_LOG(WarnLog,
               "page %llu of the scan was scanned and not read: thrown away %s (%llu on this "
               "device); feed its sheet again",
               last, when, total);
    else
        QS_LOG(WarnLog,
               "pages %llu to %llu of the scan were scanned and not read: thrown away %s (%llu "
               "on this device); feed their sheets again",
               static_cast<unsigned long long>(first), last, when, total);
}

namespace {

// "Scan until the feeder is empty", the setting a one-sheet start may narrow (a given number
// of sheets is the user's own choice and scans as asked).
bool scans_continuously(device_record& dev) {
    const current_value* mode = dev.find_value("scan-mode");
    return !mode || to_default(mode->value) == "连续扫描";
}

}  // namespace

int lumo_sane_middleware::start(uint64_t handle, uintptr_t flag, bool page_at_a_time) {
    QS_LOG(InfoLog, "[ sane_start... ]");
    uint64_t d;
    bool after_cancel, one_sheet, go_on;
    int fault;
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        device_record* dev = find_device(handle);
        if (!dev) return SANE_STATUS_INVAL;
        after_cancel = dev->cancelled;
        dev->cancelled = false;
        dev->eof_pending = false;
        dev->frame_open = false;
        fault = after_cancel ? 0 : dev->run_fault;
        dev->run_fault = 0;
        if (fault) {
            // The fault is this start's answer, whatever was asked since; the run is over.
            dev->scanning = false;
            dev->run_ended = true;
            dev->one_sheet_run = false;
        }
        d = dev->driver_handle;
    }
    if (fault) {
        // What the ended scan left in the driver (its end record) is not the next run's.
        const int pages = discard_images(d);
        std::lock_guard<std::recursive_mutex> g(lock_);
        if (device_record* dev = find_device(handle)) count_discarded(*dev, pages, "after a fault");
        QS_LOG(WarnLog, "sane_start answers the fault the scan met: %d", fault);
        return driver_to_sane_status(fault);
    }
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        device_record* dev = find_device(handle);
        if (!dev) return SANE_STATUS_INVAL;
        // A front end may take one page per start and cancel: a run of starts opens with one
        // sheet, so that no sheet goes through the device unread; a start without a cancel
        // before it asks for the next page and the feeder goes on at the device's pace.
        one_sheet = page_at_a_time && dev->run_ended && scans_continuously(*dev);
        go_on = page_at_a_time && !dev->run_ended && dev->one_sheet_run;
        dev->run_ended = false;
        if (one_sheet) dev->one_sheet_run = true;
        d = dev->driver_handle;
    }
    if (after_cancel) {
        // The cancel asked for the stop without waiting: the scan it ended has to be over
        // before its pages are counted and the next scan begins.
        driver().stop(d);
        const int pages = discard_images(d);
        std::lock_guard<std::recursive_mutex> g(lock_);
        if (device_record* dev = find_device(handle))
            count_discarded(*dev, pages, "after a cancel");
    }
    // The driver's start goes on with the pages left of a running scan, or scans anew.
    int ret = driver().start(d, flag, one_sheet ? 1 : -1);
    // The run's one-sheet scan is over: the rest of the feeder.
    const bool rest = go_on && ret == drv_no_paper;
    if (rest) ret = driver().start(d, flag, -1);
    image_record frame;
    if (ret == drv_ok) ret = read_image_record(d, frame);
    // A sane_cancel that came while the driver started answers this start.
    const bool cancelled_meanwhile = cancel_asked(handle);
    std::lock_guard<std::recursive_mutex> g(lock_);
    device_record* dev = find_device(handle);
    if (!dev) return SANE_STATUS_INVAL;
    if (rest) dev->one_sheet_run = false;
    if (cancelled_meanwhile) return SANE_STATUS_CANCELLED;
    dev->scanning = ret == drv_ok;
    if (ret == drv_ok) {
        begin_frame(*dev, frame.params, frame.bytes);
    } else {
        // A failed start ends the run, cancelled or not: the next start is a new one, and it
        // counts its pages afresh.
        dev->run_ended = true;
        dev->one_sheet_run = false;
        dev->pages_read = 0;
    }
    return driver_to_sane_status(ret);
}

void lumo_sane_middleware::mark_cancelled(device_record& dev) {
    dev.cancelled = true;
    dev.scanning = false;
    dev.frame_open = false;
    dev.run_ended = true;
    dev.one_sheet_run = false;
    dev.run_fault = 0;
}

void lumo_sane_middleware::stop(uint64_t handle) {
    QS_LOG(InfoLog, "[ sane_cancel ]");
    uint64_t d;
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        device_record* dev = find_device(handle);
        if (!dev) return;
        mark_cancelled(*dev);
        d = dev->driver_handle;
    }
    driver().stop(d);
}

void lumo_sane_middleware::ask_cancel(uint64_t handle) {
    if (!handle) return;
    // With every slot taken (more devices cancelled at once than slots) the driver's answers
    // carry the cancel alone.
    if (!cancel_asked(handle)) {
        for (auto& slot : cancels_asked_) {
            uint64_t empty = 0;
            if (slot.compare_exchange_strong(empty, handle)) break;
        }
    }
    driver().ask_stop(decode_handle(handle));
}

// Many front ends do not read what a parameters call answers between pages: a fault it took
// from the driver waits for the next start. An empty feeder is no fault (the driver answers it
// again), nor a driver still busy with the next page (the next start waits for it).
void lumo_sane_middleware::note_run_fault(uint64_t handle, int status) {
    if (status == drv_ok || status == drv_no_paper || status == drv_no_data ||
        status == drv_device_busy)
        return;
    std::lock_guard<std::recursive_mutex> g(lock_);
    device_record* dev = find_device(handle);
    if (dev && !dev->cancelled && !dev->run_fault) dev->run_fault = status;
}

int lumo_sane_middleware::get_parameters(uint64_t handle, SANE_Parameters* params) {
    if (!params) return SANE_STATUS_INVAL;
    uint64_t d = driver_handle_of(handle);
    if (!d) return SANE_STATUS_INVAL;
    image_record frame;
    int ret = read_image_record(d, frame);
    if (ret != drv_ok) return driver_to_sane_status(ret);
    bool rest = false;
    {
        // The next frame asked for without a cancel, after a run's one-sheet scan: the rest
        // of the feeder, as a start would take it.
        std::lock_guard<std::recursive_mutex> g(lock_);
        device_record* dev = find_device(handle);
        if (!dev) return SANE_STATUS_INVAL;
        rest = frame.bytes == 0 && dev->scanning && !dev->frame_open && dev->one_sheet_run;
        if (rest) dev->one_sheet_run = false;
    }
    if (rest) {
        ret = driver().start(d, 0, -1);
        if (ret == drv_no_paper) ret = driver().start(d, 0, -1);
        if (ret == drv_ok) ret = read_image_record(d, frame);
        if (ret != drv_ok) {
            note_run_fault(handle, ret);
            return driver_to_sane_status(ret);
        }
    }
    *params = frame.params;
    std::lock_guard<std::recursive_mutex> g(lock_);
    device_record* dev = find_device(handle);
    if (!dev) return SANE_STATUS_INVAL;
    // Before a scan: the estimate of the current settings, which the next start applies,
    // also while a cancelled scan's pages still wait in the driver.
    if (!dev->scanning) {
        estimate_parameters(*dev, *params);
        return SANE_STATUS_GOOD;
    }
    if (frame.bytes == 0) {
        dev->pages_read = 0;  // the scan's end: the next one counts afresh
        int status = driver().get_status(d);
        if (status <= 0 || status == drv_no_data) return SANE_STATUS_NO_DOCS;
        note_run_fault(handle, status);
        return driver_to_sane_status(status);
    }
    // A frame being read keeps its count of bytes to come.
    if (!dev->frame_open) begin_frame(*dev, frame.params, frame.bytes);
    return SANE_STATUS_GOOD;
}

namespace {

// How long a read waits for bytes the driver has announced and not yet handed out.
constexpr auto missing_bytes_limit = std::chrono::seconds(60);
constexpr auto missing_bytes_step = std::chrono::milliseconds(5);

}  // namespace

int lumo_sane_middleware::read(uint64_t handle, SANE_Byte* data, unsigned int* length) {
    uint64_t d;
    bool invert, size_known;
    uint64_t left;
    {
        std::lock_guard<std::recursive_mutex> g(lock_);
        device_record* dev = find_device(handle);
        if (!dev) return SANE_STATUS_INVAL;
        if (dev->cancelled) {
            *length = 0;
            return SANE_STATUS_CANCELLED;
        }
        // The end of an image comes as its own read, without data.
        if (dev->eof_pending) {
            dev->eof_pending = false;
            dev->frame_open = false;
            *length = 0;
            return SANE_STATUS_EOF;
        }
        d = dev->driver_handle;
        invert = dev->invert_bits;
        size_known = dev->frame_size_known;
        left = dev->frame_left;
    }
    const unsigned int wanted = *length;
    // A read that succeeds without data while bytes of the image are still to come is the
    // driver not having them yet, not the end of the image.
    int ret;
    const auto begin = std::chrono::steady_clock::now();
    for (;;) {
        *length = wanted;
        ret = driver().read_img_data(d, data, length);
        if (*length > wanted) *length = wanted;
        if (ret != drv_ok || *length > 0 || wanted == 0 || !size_known || left == 0) break;
        if (cancel_asked(handle)) {
            *length = 0;
            return SANE_STATUS_CANCELLED;
        }
        if (std::chrono::steady_clock::now() - begin >= missing_bytes_limit) {
            QS_LOG(ErrorLog, "the driver handed out no more of the image with %llu bytes to come",
                   static_cast<unsigned long long>(left));
            ret = drv_io;
            break;
        }
        std::this_thread::sleep_for(missing_bytes_step);
    }
    if (invert && data)
        for (unsigned int i = 0; i < *length; ++i) data[i] = SANE_Byte(~data[i]);
    std::lock_guard<std::recursive_mutex> g(lock_);
    device_record* dev = find_device(handle);
    if (dev) dev->frame_left = *length < left ? left - *length : 0;
    // The driver ends an image with 266, with or without its last bytes, or (without its
    // end-of-file flag) with a read that hands out nothing once all of it went out.
    if (ret == drv_no_data && *length > 0) {
        if (dev) dev->eof_pending = true, ++dev->pages_read;
        return SANE_STATUS_GOOD;
    }
    if ((ret == drv_ok && *length == 0 && wanted > 0) || ret == drv_no_data) {
        if (dev && dev->frame_open) ++dev->pages_read;
        if (dev) dev->frame_open = false;
        if (ret == drv_ok) return SANE_STATUS_EOF;
    }
    return driver_to_sane_status(ret);
}

// ---------------------------------------------------------------------------------------------
// Device list.

int lumo_sane_middleware::enumerate(const SANE_Device*** list, bool local_only) {
    if (!list) return SANE_STATUS_INVAL;
    std::lock_guard<std::recursive_mutex> g(lock_);
    unsigned int count = 0;
    std::vector<driver_enum_record> records;
    int ret = driver().enumerate(nullptr, &count, local_only);
    if (ret == drv_insufficient_memory) {
        count += 4;
        records.assign(count, driver_enum_record{});
        ret = driver().enumerate(records.data(), &count, local_only);
        if (ret != drv_ok) return driver_to_sane_status(ret);
        if (count > records.size()) count = unsigned(records.size());
    } else if (ret != drv_ok) {
        return driver_to_sane_status(ret);
    } else {
        count = 0;
    }
    auto field = [](const char* text) {
        size_t n = strnlen(text, 256);
        return std::string(text, n < 255 ? n : 255);
    };
    size_t bytes = (count + 1) * sizeof(SANE_Device*) + count * sizeof(SANE_Device);
    for (unsigned i = 0; i < count; ++i) {
        for (const char* t :
             {records[i].name, records[i].vendor, records[i].model, records[i].type})
            bytes += (field(t).size() + 1 + 3) / 4 * 4;
    }
    char* block = static_cast<char*>(std::calloc(1, bytes));
    if (!block) return SANE_STATUS_NO_MEM;
    const SANE_Device** array = reinterpret_cast<const SANE_Device**>(block);
    SANE_Device* devs = reinterpret_cast<SANE_Device*>(block + (count + 1) * sizeof(SANE_Device*));
    char* text = reinterpret_cast<char*>(devs + count);
    auto put = [&text, &field](const char* src) {
        std::string s = field(src);
        std::memcpy(text, s.c_str(), s.size() + 1);
        const char* at = text;
        text += (s.size() + 1 + 3) / 4 * 4;
        return at;
    };
    for (unsigned i = 0; i < count; ++i) {
        devs[i].name = put(records[i].name);
        devs[i].vendor = put(records[i].vendor);
        devs[i].model = put(records[i].model);
        devs[i].type = put(records[i].type);
        array[i] = &devs[i];
    }
    array[count] = nullptr;
    std::free(device_list_);
    device_list_ = block;
    *list = array;
    return SANE_STATUS_GOOD;
}

}  // namespace qarn::sane
