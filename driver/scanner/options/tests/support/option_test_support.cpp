#include "option_test_support.h"

#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "scanner/options/schema_resources.h"

namespace qarn::test {

option_device_traits all_features() {
    option_device_traits t;
    t.double_check = t.double_img = t.wait_paper = t.pick_strength = t.color_fill = true;
    t.color_corr = t.morr = t.permeate = t.sleep = t.dirty_check = true;
    t.maxsize_collect_height = t.blank_edge_width = t.size_check = t.front_back_page = true;
    return t;
}

std::string shipped_schema(uint16_t id) { return load_config_resource(id); }

std::string source_file(const std::string& relative) {
    const char* root = std::getenv("QARN_SOURCE_DIR");
    std::ifstream in(std::string(root ? root : ".") + "/" + relative, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

value_buffer value_buffer::text(const std::string& t, size_t size) {
    value_buffer b;
    b.bytes.assign(std::max(size, t.size() + 1) + 4, '\0');
    std::memcpy(b.bytes.data(), t.data(), t.size());
    b.length = static_cast<unsigned>(b.bytes.size() - 4);
    return b;
}

value_buffer value_buffer::integer(int32_t v) {
    value_buffer b;
    b.bytes.assign(8, '\0');
    std::memcpy(b.bytes.data(), &v, sizeof v);
    b.length = 4;
    return b;
}

value_buffer value_buffer::real(double v) {
    value_buffer b;
    b.bytes.assign(8, '\0');
    std::memcpy(b.bytes.data(), &v, sizeof v);
    b.length = 8;
    return b;
}

value_buffer value_buffer::boolean(bool v) {
    value_buffer b;
    b.bytes.assign(4, '\0');
    b.bytes[0] = v ? 1 : 0;
    b.length = 1;
    return b;
}

uint32_t set_text(scanner_option_set& o, const char* name, const std::string& text,
                  std::string* out) {
    value_buffer b = value_buffer::text(text);
    const uint32_t s = o.setting_dispatch(name, b.data(), &b.length);
    if (out) *out = b.as_text();
    return s;
}

uint32_t set_int(scanner_option_set& o, const char* name, int32_t v, int32_t* out) {
    value_buffer b = value_buffer::integer(v);
    const uint32_t s = o.setting_dispatch(name, b.data(), &b.length);
    if (out) *out = b.as_int();
    return s;
}

uint32_t set_bool(scanner_option_set& o, const char* name, bool v, bool* out) {
    value_buffer b = value_buffer::boolean(v);
    const uint32_t s = o.setting_dispatch(name, b.data(), &b.length);
    if (out) *out = b.as_bool();
    return s;
}

uint32_t set_real(scanner_option_set& o, const char* name, double v, double* out) {
    value_buffer b = value_buffer::real(v);
    const uint32_t s = o.setting_dispatch(name, b.data(), &b.length);
    if (out) *out = b.as_real();
    return s;
}

std::string cur_of(scanner_option_set& o, const char* name) {
    const auto& doc = o.document();
    auto it = doc.find(name);
    if (it == doc.end() || !it->contains("cur")) return std::string();
    if (it->value("type", std::string()) == "string") return o.get_field_text(name, "cur");
    return (*it)["cur"].dump();
}

std::vector<std::string> list_of(scanner_option_set& o, const char* name) {
    std::vector<std::string> list;
    std::string def;
    bool min_max = false;
    o.get_option_range(name, list, def, min_max);
    return list;
}

namespace {

std::string base64(const std::string& in) {
    static const char* k = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    size_t i = 0;
    for (; i + 3 <= in.size(); i += 3) {
        const uint32_t v =
            uint32_t(uint8_t(in[i])) << 16 | uint32_t(uint8_t(in[i + 1])) << 8 | uint8_t(in[i + 2]);
        for (int s = 18; s >= 0; s -= 6) out += k[(v >> s) & 63];
    }
    if (i + 1 == in.size()) {
        const uint32_t v = uint32_t(uint8_t(in[i])) << 16;
        out += k[(v >> 18) & 63];
        out += k[(v >> 12) & 63];
        out += "==";
    } else if (i + 2 == in.size()) {
        const uint32_t v = uint32_t(uint8_t(in[i])) << 16 | uint32_t(uint8_t(in[i + 1])) << 8;
        out += k[(v >> 18) & 63];
        out += k[(v >> 12) & 63];
        out += k[(v >> 6) & 63];
        out += '=';
    }
    return out;
}

void put_le32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

std::vector<uint8_t> hsc_image(const std::string& text, uint32_t check_b) {
    const std::string payload = base64(text);
    uint32_t check = 0xFFFFFFFFu;
    size_t i = 0;
    for (; i + 4 <= payload.size(); i += 4)
        check ^= uint32_t(uint8_t(payload[i])) | uint32_t(uint8_t(payload[i + 1])) << 8 |
                 uint32_t(uint8_t(payload[i + 2])) << 16 | uint32_t(uint8_t(payload[i + 3])) << 24;
    uint32_t tail = 0;
    for (size_t k = 0; i + k < payload.size(); ++k)
        tail |= uint32_t(uint8_t(payload[i + k])) << (8 * k);
    if (i < payload.size()) check ^= tail;
    std::vector<uint8_t> out(14 + payload.size(), 0);
    out[0] = 1;
    put_le32(out, 2, static_cast<uint32_t>(payload.size() + 14));
    put_le32(out, 6, check ^ check_b);
    put_le32(out, 10, check_b);
    std::copy(payload.begin(), payload.end(), out.begin() + 14);
    return out;
}

}  // namespace qarn::test
