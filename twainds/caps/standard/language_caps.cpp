// CAP_LANGUAGE: the language of the scanner's own texts, in TWAIN language codes, which the
// access layer maps to and from the "language" option when addressed by the capability id.
#include "cap_log.h"
#include "conditions.h"
#include "reply.h"
#include "standard_caps_a.h"

namespace qarn::twain {

using namespace caps_a;

namespace {

// The languages the scanner speaks; the access layer reads any other text as simplified
// Chinese, but a code outside these is the application's mistake and is refused.
constexpr UInt16 k_languages[] = {TWLG_ENGLISH, TWLG_CHINESE_SIMPLIFIED, TWLG_CHINESE_TRADITIONAL};

bool known_language(UInt16 code) {
    for (UInt16 known : k_languages)
        if (known == code) return true;
    return false;
}

Result language(veyra_ds& ds, TW_UINT16 msg, TW_CAPABILITY& cap) {
    log_cap_operation(CAP_LANGUAGE, msg);
    scanner_hold scanner(ds);
    if (!scanner) return Result::failure(ConditionCode::SeqError);
    collected_values<std::int32_t> v = read_values<std::int32_t>(*scanner.get(), CAP_LANGUAGE);
    std::int32_t code = v.def;
    switch (msg) {
        case MSG_SET: {
            UInt16 asked = request_value<UInt16>(cap, {ConType::OneValue, ConType::Enumeration});
            if (!known_language(asked)) return bad_value();
            code = asked;
            [[fallthrough]];
        }
        case MSG_RESET: {
            std::int32_t status = scanner->set_value(CAP_LANGUAGE, &code);
            if (status == 0) return Result::success();
            return Result::failure(static_cast<ConditionCode>(scanner_error_to_condition(status)));
        }
        default: {
            std::vector<UInt16> list;
            for (std::int32_t c : v.list) list.push_back(static_cast<UInt16>(c));
            const UInt16 current = static_cast<UInt16>(v.current);
            const UInt16 def = static_cast<UInt16>(v.def);
            return reply_list<UInt16>(
                CAP_LANGUAGE, msg, cap, list, current, def,
                (v.reported & value_current) ? last_position(list, current) : 0,
                (v.reported & value_default) ? last_position(list, def) : 0);
        }
    }
}

}  // namespace

CapabilityHandler make_language(veyra_ds& ds) { return bind<language>(ds); }

}  // namespace qarn::twain
