/*
 * Fills the level and curve records from one section of a text file, and turns the same records
 * into bytes and back. Text lines come one per stripe and are regrouped into one list per channel
 * once the whole file is read. The binary form has no tags or version: encode_level_file and
 * decode_level_file agree only by walking the same fields in the same order, so a change to one
 * needs the same change in the other. Both rest on the nested-list pair, and byte_reader carries
 * the position from field to field.
 */
#include "imgproc/pipeline/correction_levels.h"

#include <cstring>
#include <fstream>
#include <ostream>

namespace qarn {

namespace {

std::string trim_blanks(const std::string& s) {
    const size_t first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    const size_t last = s.find_last_not_of(" \t");
    return s.substr(first, last - first + 1);
}

// Empty pieces are dropped, so "1, 2,,3" gives three values and the later ones move up. std::stof
// throws on a piece that starts with no number, and that exception leaves through
// read_level_tables.
std::vector<float> parse_values(const std::string& text) {
    std::vector<float> values;
    size_t start = 0;
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        if (comma == std::string::npos) comma = text.size();
        const std::string piece = trim_blanks(text.substr(start, comma - start));
        if (!piece.empty()) values.push_back(std::stof(piece));
        start = comma + 1;
    }
    return values;
}

// compare cuts its range at the end of s, so a key shorter than the prefix compares unequal rather
// than throwing.
bool starts_with(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Each call adds one list, so the order of lines in the file decides which list is x and which is
// y: the _x line has to come first. Values after the second are ignored.
void add_point_pair(nested_list& list, const std::vector<float>& values) {
    if (values.size() >= 2) list.push_back({values[0], values[1]});
}

// Lines of three or more values become the three channel lists (B, G, R).
void spread_stripes(const nested_list& lines, nested_list& field) {
    if (lines.empty()) return;
    if (field.size() < 3) field.resize(3);
    for (const auto& line : lines) {
        // A short line is skipped for all three channels, which keeps their lists in step stripe
        // by stripe.
        if (line.size() < 3) continue;
        for (size_t c = 0; c < 3; ++c) field[c].push_back(line[c]);
    }
}

// Least significant byte first on any host: 408 (0x198) becomes 98 01 00 00.
void put_u32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(uint8_t(v >> (8 * i)));
}

void put_float(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    put_u32(out, v);
}

// Every inner list is written with the first list's length (cut or padded with zeros): the
// reader knows only that length, and a longer or shorter list would shift every later field.
void encode_nested_list(const nested_list& list, std::vector<uint8_t>& out) {
    const size_t m = list.empty() ? 0 : list.front().size();
    put_u32(out, uint32_t(list.size()));
    put_u32(out, uint32_t(m));
    for (const auto& inner : list)
        for (size_t i = 0; i < m; ++i) put_float(out, i < inner.size() ? inner[i] : 0.0f);
}

// Cursor over bytes that the caller owns. pos_ never passes size_, so size_ - pos_ cannot wrap,
// and a failed read leaves the position where it was.
class byte_reader {
public:
    byte_reader(const uint8_t* data, size_t size) : data_(data), size_(size) {}
    bool u32(uint32_t& v) {
        if (size_ - pos_ < 4) return false;
        // Widened before the shift: a plain uint8_t would be promoted to int, and shifting it by
        // 24 could run into the sign bit.
        v = uint32_t(data_[pos_]) | uint32_t(data_[pos_ + 1]) << 8 |
            uint32_t(data_[pos_ + 2]) << 16 | uint32_t(data_[pos_ + 3]) << 24;
        pos_ += 4;
        return true;
    }
    bool f32(float& f) {
        uint32_t v;
        if (!u32(v)) return false;
        std::memcpy(&f, &v, 4);
        return true;
    }
    size_t left() const { return size_ - pos_; }

private:
    const uint8_t* data_;
    size_t size_;
    size_t pos_ = 0;
};

// A list of no values still costs a vector each: the count of empty lists is kept small.
constexpr uint32_t max_empty_lists = 4096;

bool decode_nested_list(byte_reader& in, nested_list& list) {
    uint32_t n = 0, m = 0;
    if (!in.u32(n) || !in.u32(m)) return false;
    // No lists need no inner length: m is bounded by the bytes left only when n is not zero.
    if (n == 0) {
        list.clear();
        return true;
    }
    if (uint64_t(n) * m * 4 > in.left()) return false;
    if (m == 0 && n > max_empty_lists) return false;
    list.assign(n, std::vector<float>(m));
    for (auto& inner : list)
        for (float& f : inner)
            if (!in.f32(f)) return false;
    return true;
}

// Undoes the uint32_t cast in encode_level_file, so a negative value such as -1 (FF FF FF FF)
// comes back as -1.
bool decode_int(byte_reader& in, int32_t& v) {
    uint32_t u;
    if (!in.u32(u)) return false;
    v = int32_t(u);
    return true;
}

}  // namespace

// Lists are appended to, not replaced, so the records should come in empty. A section that is
// absent still returns true with nothing added; read_section checks for that.
bool read_level_tables(const std::string& path, correction_levels& levels, curve_points& points,
                       const std::string& section) {
    std::ifstream in(path);
    if (!in) return false;
    nested_list refer_lines, front_lines, back_lines;
    std::string current, line;
    while (std::getline(in, line)) {
        if (line.empty()) continue;
        if (line[0] == '[') {
            const size_t close = line.find(']');
            if (close != std::string::npos) current = line.substr(1, close - 1);
            continue;
        }
        if (current != section) continue;
        const size_t eq = line.find('=');
        if (eq == std::string::npos) continue;
        // The key is not trimmed: "h_x =1,2" has the key "h_x " with its blank and matches none of
        // the names below.
        const std::string key = line.substr(0, eq);
        const std::vector<float> values = parse_values(line.substr(eq + 1));
        if (key == "channels") {
            if (!values.empty()) levels.channels = int32_t(values[0]);
        } else if (key == "h_x" || key == "h_y") {
            add_point_pair(points.hue_points, values);
        } else if (key == "s_x" || key == "s_y") {
            add_point_pair(points.saturation_points, values);
        } else if (key == "v_x" || key == "v_y") {
            add_point_pair(points.value_points, values);
        } else if (starts_with(key, "level_refer_")) {
            refer_lines.push_back(values);
        } else if (starts_with(key, "level_actual_front_")) {
            front_lines.push_back(values);
        } else if (starts_with(key, "level_actual_back_")) {
            back_lines.push_back(values);
        } else if (starts_with(key, "gray_b") || starts_with(key, "gray_d")) {
            levels.gray_targets.push_back(values);
        }
    }
    spread_stripes(refer_lines, levels.refer);
    spread_stripes(front_lines, levels.front_actual);
    spread_stripes(back_lines, levels.back_actual);
    return true;
}

void write_nested_list(const nested_list& list, std::ostream& out) {
    std::vector<uint8_t> bytes;
    encode_nested_list(list, bytes);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

std::vector<uint8_t> encode_level_file(const correction_levels& levels,
                                       const curve_points& points) {
    std::vector<uint8_t> out;
    for (const nested_list* l : {&levels.front_points, &levels.back_points, &levels.gray_targets,
                                 &levels.front_actual, &levels.back_actual, &levels.refer})
        encode_nested_list(*l, out);
    put_u32(out, uint32_t(levels.channels));
    put_u32(out, uint32_t(levels.block_width));
    for (const nested_list* l :
         {&points.hue_points, &points.saturation_points, &points.value_points})
        encode_nested_list(*l, out);
    return out;
}

bool save_level_file(const std::string& path, const correction_levels& levels,
                     const curve_points& points) {
    const std::vector<uint8_t> bytes = encode_level_file(levels, points);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // close flushes the buffer, so a write that fails only then still shows in the stream state; a
    // failed open shows there too.
    out.close();
    return bool(out);
}

// Each list is replaced as it is read. Bytes after the last field are not looked at.
bool decode_level_file(const uint8_t* data, size_t size, correction_levels& levels,
                       curve_points& points) {
    byte_reader in(data, size);
    for (nested_list* l : {&levels.front_points, &levels.back_points, &levels.gray_targets,
                           &levels.front_actual, &levels.back_actual, &levels.refer})
        if (!decode_nested_list(in, *l)) return false;
    if (!decode_int(in, levels.channels) || !decode_int(in, levels.block_width)) return false;
    for (nested_list* l : {&points.hue_points, &points.saturation_points, &points.value_points})
        if (!decode_nested_list(in, *l)) return false;
    return true;
}

}  // namespace qarn
