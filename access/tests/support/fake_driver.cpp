#include "support/fake_driver.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <string>

namespace qarn::sane::fake {

namespace {

driver_state* the_state = nullptr;

bool is_number_key(const char* key) { return uintptr_t(key) < 0x10000; }

// Option name of a key, "" when unknown.
std::string option_name(const char* key) {
    driver_state& s = state();
    if (is_number_key(key)) {
        size_t n = uintptr_t(key);
        return n >= 1 && n <= s.order.size() ? s.order[n - 1] : std::string();
    }
    return s.schema.contains(key) ? std::string(key) : std::string();
}

int number_of(const std::string& name) {
    driver_state& s = state();
    for (size_t i = 0; i < s.order.size(); ++i)
        if (s.order[i] == name) return int(i + 1);
    return 0;
}

int put_text(const std::string& text, void* data, unsigned int* length) {
    if (!data || *length < text.size() + 1) {
        *length = unsigned(text.size() + 1);
        return qarn::sane::drv_insufficient_memory;
    }
    std::memcpy(data, text.c_str(), text.size() + 1);
    *length = unsigned(text.size());
    return 0;
}

int init(qarn::sane::driver_event_fn cb, const void*) {
    state().callback = cb;
    if (cb) state().event_code_seen = cb(nullptr, 1, nullptr, nullptr, nullptr) == 0 ? 1 : -1;
    return 0;
}
void uninit() {}
void sane_info(const char*, const char*) {}
uint64_t version() { return 0x0004003D4E84661CULL; }
int enumerate(qarn::sane::driver_enum_record* recs, unsigned int* count, bool) {
    driver_state& s = state();
    s.enum_capacities.push_back(recs ? *count : 0);
    const unsigned n = unsigned(s.devices.size());
    if (!recs || *count < n) {
        *count = n;
        return qarn::sane::drv_insufficient_memory;
    }
    for (unsigned i = 0; i < n; ++i) {
        const listed_device& d = s.devices[i];
        qarn::sane::driver_enum_record& r = recs[i];
        std::memset(&r, 0, sizeof(r));
        r.vid = d.vid;
        r.pid = d.pid;
        std::strncpy(r.name, d.name.c_str(), sizeof(r.name) - 1);
        std::strcpy(r.vendor, "Tervana");
        std::strcpy(r.model, "T72");
        std::strcpy(r.type, "sheetfed scanner");
    }
    *count = n;
    return 0;
}
const listed_device* listed(const char* name) {
    for (const listed_device& d : state().devices)
        if (name && d.name == name) return &d;
    return nullptr;
}
int open(uint64_t* h, const char* name) {
    if (state().open_result) return state().open_result;
    if (!listed(name)) return qarn::sane::drv_device_not_found;
    *h = device_handle;
    ++state().opened;
    state().opened_name = name;
    return 0;
}
int close(uint64_t h, int) {
    if (h == device_handle) --state().opened;
    return 0;
}
int get_param(uint64_t h, const char* key, void* data, unsigned int* len, unsigned int* number) {
    driver_state& s = state();
    if (h != device_handle) return qarn::sane::drv_invalid_parameter;
    if (!key) {
        *len = unsigned(s.order.size() + 1);
        return 0;
    }
    std::string name = option_name(key);
    if (name.empty()) {
        if (is_number_key(key)) return qarn::sane::drv_device_not_support;
        if (data)
            s.handed[key] = std::string(static_cast<const char*>(data),
                                        strnlen(static_cast<const char*>(data), *len));
        auto p = s.parameters.find(key);
        if (p == s.parameters.end()) return qarn::sane::drv_device_not_support;
        size_t n = p->second.size();
        if (!data || *len < n) {
            *len = unsigned(n);
            return qarn::sane::drv_insufficient_memory;
        }
        std::memcpy(data, p->second.data(), n);
        *len = unsigned(n);
        return 0;
    }
    if (number) *number = unsigned(number_of(name));
    std::string text = "\"" + name + "\":" + s.schema[name].dump();
    return put_text(text, data, len);
}
int set_param(uint64_t h, const char* key, void* data, unsigned int* len) {
    driver_state& s = state();
    if (h != device_handle) return qarn::sane::drv_invalid_parameter;
    std::string name = option_name(key);
    set_call call;
    call.key = is_number_key(key) ? std::to_string(uintptr_t(key)) : std::string(key);
    call.length = len ? *len : 0;
    if (data && len)
        call.data.assign(static_cast<unsigned char*>(data),
                         static_cast<unsigned char*>(data) + *len);
    s.sets.push_back(call);
    if (name.empty()) {
        if (!is_number_key(key) && s.parameters.count(key)) return 0;
        return qarn::sane::drv_device_not_support;
    }
    auto& o = s.schema[name];
    const std::string type = o["type"];
    auto r = s.set_results.find(name);
    int result = r == s.set_results.end() ? 0 : r->second;
    if (result != 0 && result != qarn::sane::drv_not_exact &&
        result != qarn::sane::drv_configuration_changed &&
        result != qarn::sane::drv_reload_image_param && result != qarn::sane::drv_reload_opt_param)
        return result;
    if (type == "bool") {
        o["cur"] = *static_cast<unsigned char*>(data) != 0;
    } else if (type == "int") {
        o["cur"] = *static_cast<int32_t*>(data);
    } else if (type == "float") {
        double v = *static_cast<double*>(data);
        if (result == qarn::sane::drv_not_exact) {
            v = double(long(v * 10 + 0.5)) / 10;  // the fake rounds to tenths
            *static_cast<double*>(data) = v;
        }
        o["cur"] = v;
    } else if (type == "string") {
        o["cur"] = std::string(static_cast<char*>(data));
    }
    return result;
}
int get_status(uint64_t h) { return h == device_handle ? state().status : 256; }
int start(uint64_t h, uintptr_t, int count) {
    if (h != device_handle) return 256;
    state().start_counts.push_back(count);
    // A start after a stop scans the pages anew; one while scanning goes on with them.
    if (!state().started) state().page_at = state().byte_at = 0;
    state().started = true;
    return 0;
}
int stop(uint64_t h) {
    if (state().on_stop) state().on_stop();
    state().started = false;
    return 0;
}
int img_info(uint64_t h, void* params, unsigned int size) {
    driver_state& s = state();
    if (h != device_handle) return 256;
    unsigned char record[52] = {};
    if ((s.started || s.pages_after_stop) && s.page_at < s.pages.size()) {
        auto& p = s.pages[s.page_at];
        int32_t v[6] = {p.format, 1, p.bytes_per_line, p.pixels_per_line, p.lines, p.depth};
        std::memcpy(record + 4, v, 24);
        uint32_t bytes = uint32_t(p.data.size());
        std::memcpy(record + 32, &bytes, 4);
    }
    if (size == 52)
        std::memcpy(params, record, 52);
    else
        std::memcpy(params, record + 4, 24);
    return 0;
}
int read_data(uint64_t h, void* buf, unsigned int* len) {
    driver_state& s = state();
    if (h != device_handle) return 256;
    if (!s.started && !s.pages_after_stop) return qarn::sane::drv_user_canceled;
    if (s.page_at >= s.pages.size()) return qarn::sane::drv_no_data;
    auto& p = s.pages[s.page_at];
    // Without a buffer: the size of the image's rest, as the driver answers it.
    if (!buf) {
        *len = unsigned(p.data.size() - s.byte_at);
        return qarn::sane::drv_insufficient_memory;
    }
    auto stall = s.not_yet.find(s.byte_at);
    if (stall != s.not_yet.end() && stall->second > 0) {
        --stall->second;
        *len = 0;
        return 0;
    }
    size_t left = p.data.size() - s.byte_at;
    size_t n = *len < left ? *len : left;
    std::memcpy(buf, p.data.data() + s.byte_at, n);
    s.byte_at += n;
    *len = unsigned(n);
    if (s.byte_at == p.data.size()) {
        ++s.page_at;
        s.byte_at = 0;
        return qarn::sane::drv_no_data;
    }
    return 0;
}
int control(uint64_t h, unsigned int code, void* data, unsigned int* len) {
    driver_state& s = state();
    s.controls.push_back(code);
    control_call call{code, {}, len ? *len : 0};
    if (data && len)
        call.data.assign(static_cast<unsigned char*>(data),
                         static_cast<unsigned char*>(data) + *len);
    s.control_calls.push_back(call);
    if (code == 0x0C0DE113) {
        for (auto& option : s.schema)
            if (option.contains("default")) option["cur"] = option["default"];
        return 0;
    }
    if (code == 0x0C0DE121)
        return data && len && *len == 1312 ? 0 : qarn::sane::drv_invalid_parameter;
    if (code == 0x0C0DE155) {
        const listed_device* d = listed(s.opened_name.c_str());
        if (!d || d->serial.empty()) return qarn::sane::drv_device_not_support;
        if (!len) return qarn::sane::drv_invalid_parameter;
        return put_text(d->serial, data, len);
    }
    if (code == qarn::sane::io_dependency_state && data) {
        const unsigned char* r = static_cast<const unsigned char*>(data);
        state_record rec;
        rec.option = reinterpret_cast<const char*>(r);
        std::memcpy(&rec.active, r + 64, 4);
        int32_t n;
        std::memcpy(&n, r + 68, 4);
        for (int k = 0; k < n; ++k)
            rec.masters.push_back(reinterpret_cast<const char*>(r + 72 + 72 * k));
        s.states.push_back(rec);
        return 0;
    }
    if (code == 0x0C0DE120 && data && len && *len >= 1312) {
        std::memset(data, 0x5A, 1312);
        *len = 1312;
        return 0;
    }
    return qarn::sane::drv_device_not_support;
}
// "driver text 0x<code>": a text that names the code it describes.
const char* err_desc(int code) {
    static std::mutex texts_lock;
    static std::map<int, std::string> texts;
    std::lock_guard<std::mutex> g(texts_lock);
    std::string& t = texts[code];
    if (t.empty()) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "driver text 0x%X", unsigned(code));
        t = buf;
    }
    return t.c_str();
}
int control_option(uint64_t, const char*, int, void*, unsigned int*, int) {
    return qarn::sane::drv_device_not_support;
}

}  // namespace

extern const qarn::sane::driver_calls calls;
const qarn::sane::driver_calls calls = {init,     uninit,         sane_info, version,   enumerate,
                                        open,     close,          get_param, set_param, get_status,
                                        start,    stop,           img_info,  read_data, control,
                                        err_desc, control_option, stop};

driver_state& state() {
    if (!the_state) the_state = new driver_state;
    return *the_state;
}

std::string t72_schema_path() {
    const char* src = std::getenv("QARN_SOURCE_DIR");
    return std::string(src ? src : ".") + "/driver/scanner/options/schemas/schema_102.json";
}

void install(const std::string& schema_path) {
    delete the_state;
    the_state = new driver_state;
    std::ifstream in(schema_path.empty() ? t72_schema_path() : schema_path);
    nlohmann::ordered_json all = nlohmann::ordered_json::parse(in);
    for (auto it = all.begin(); it != all.end(); ++it) {
        if (it.key() == "global") continue;
        the_state->schema[it.key()] = it.value();
        the_state->order.push_back(it.key());
    }
    the_state->parameters["custom-gamma"] = std::string(1312, '\x33');
    the_state->parameters["dev-sn"] = std::string(255, 'S');
    qarn::sane::set_driver_calls(&calls);
}

void uninstall() { qarn::sane::set_driver_calls(nullptr); }

}  // namespace qarn::sane::fake

// Test programs have no driver: its exports are the fake's.
const qarn::sane::driver_calls& qarn::sane::driver_exports() { return fake::calls; }
