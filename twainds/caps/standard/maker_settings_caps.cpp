// Page fold (0x8037) and sleep time (0x8104): scanner settings no standard capability covers.
#include <optional>
#include <string>

#include "cap_log.h"
#include "loader.h"
#include "reply.h"
#include "standard_caps_a.h"
#include "tables.h"

namespace qarn::twain {

using namespace caps_a;

namespace {

constexpr TW_UINT16 k_page_fold = 0x8037;
constexpr TW_UINT16 k_sleep_time = 0x8104;
constexpr std::int32_t k_sleep_option = 0x883B;  // "time-to-sleep"

Result page_fold(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(k_page_fold, msg);
    scanner_hold scanner(ds);
    if (!scanner) return no_scanner();
    const std::int32_t id = scanner->get_option_id_ex_page_fold();
    if (msg == MSG_SET || msg == MSG_RESET) {
        unsigned char on = msg == MSG_SET && request_value<Int32>(cap) != 0 ? 1 : 0;
        return status_result(scanner->set_value(id, &on));
    }
    Int32 current = read_values<bool>(*scanner.get(), id).current ? 1 : 0;
    return reply_onevalue<Int32>(k_page_fold, msg, cap, current, 0);
}

// The sleep-time text of an id as the scanner shows it; id 3 (an empty text) stands for half an
// hour. Nothing for an id of no row.
std::optional<std::string> sleep_text(std::uint32_t id) {
    if (id == 3) id = 4;
    for (const power_save_time_row& row : power_save_time_table())
        if (static_cast<std::uint32_t>(row.code) == id) return row.text;
    return std::nullopt;
}

Result sleep_time(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(k_sleep_time, msg);
    scanner_hold scanner(ds);
    if (!scanner) return no_scanner();
    collected_values<std::string> v = read_values<std::string>(*scanner.get(), k_sleep_option);
    const auto current = static_cast<UInt32>(lookup_static_name_id(v.current));
    const auto def = static_cast<UInt32>(lookup_static_name_id(v.def));
    if (msg == MSG_SET || msg == MSG_RESET) {
        const UInt32 id = msg == MSG_SET ? request_value<UInt32>(cap) : def;
        std::optional<std::string> value = sleep_text(id);
        if (!value) return bad_value();  // an id of no row names no sleep time
        return status_result(scanner->set_value(k_sleep_option, &*value));
    }
    std::vector<UInt32> list;
    for (const std::string& text : v.list)
        list.push_back(static_cast<UInt32>(lookup_static_name_id(text)));
    return reply_list<UInt32>(k_sleep_time, msg, cap, list, current, def,
                              last_position(list, current), last_position(list, def));
}

}  // namespace

CapabilityHandler make_page_fold(veyra_ds& ds) { return bind<page_fold>(ds); }
CapabilityHandler make_sleep_time(veyra_ds& ds) { return bind<sleep_time>(ds); }

}  // namespace qarn::twain
