#include "tables.h"

#include <mutex>

namespace qarn::twain {

namespace {

struct default_row {
    std::int32_t code;
    const char* text;
};

constexpr default_row k_camera_sides[] = {
    {1, "正面"},  // front
    {2, "背面"},  // back
    {0, "双面"},  // duplex
};

constexpr default_row k_power_save_times[] = {
    {0, "不休眠"},                 // no sleep
    {1, "五分钟"},                 // five minutes
    {2, "十分钟"},                 // ten minutes
    {3, ""},       {4, "半小时"},  // half an hour
    {5, "一小时"},                 // one hour
    {6, "两小时"},                 // two hours
    {7, "四小时"},                 // four hours
};

template <class Row, std::size_t N>
std::vector<Row> rows_of(const default_row (&rows)[N], std::string (*translate)(const char*)) {
    std::vector<Row> out;
    out.reserve(N);
    for (const default_row& row : rows) {
        // An empty text is no value to translate: it matches only an empty one.
        std::string text = translate && *row.text ? translate(row.text) : std::string(row.text);
        out.push_back(Row{static_cast<decltype(Row::code)>(row.code), std::move(text)});
    }
    return out;
}

struct shown_tables {
    std::mutex mutex;
    std::vector<camera_side_row> camera_sides = rows_of<camera_side_row>(k_camera_sides, nullptr);
    std::vector<power_save_time_row> power_save_times =
        rows_of<power_save_time_row>(k_power_save_times, nullptr);
};
shown_tables& shown() {
    static shown_tables tables;
    return tables;
}

}  // namespace

std::vector<camera_side_row> camera_side_table() {
    std::lock_guard<std::mutex> lock(shown().mutex);
    return shown().camera_sides;
}

std::vector<power_save_time_row> power_save_time_table() {
    std::lock_guard<std::mutex> lock(shown().mutex);
    return shown().power_save_times;
}

void translate_tables(std::string (*translate)(const char* default_text)) {
    auto sides = rows_of<camera_side_row>(k_camera_sides, translate);
    auto times = rows_of<power_save_time_row>(k_power_save_times, translate);
    std::lock_guard<std::mutex> lock(shown().mutex);
    shown().camera_sides.swap(sides);
    shown().power_save_times.swap(times);
}

}  // namespace qarn::twain
