// Option capabilities answered in a fixed form whatever the scanner describes: automatic
// contrast and automatic threshold as Bools (0x887F, 0x8880), line removal as a text list
// (0x8881). Each reads the option under the number its getter gives, asked at every request.
#include "cap_log.h"
#include "option_caps.h"
#include "reply.h"
#include "standard_caps_a.h"

namespace qarn::twain {

using namespace caps_a;

namespace {

// A write the scanner refuses is a sequence error here: the option is missing or locked by
// another setting, not a bad value.
Result override_status(std::int32_t status) {
    return status == 0 ? Result::success() : Result::failure(ConditionCode::SeqError);
}

CapabilityHandler bool_override(veyra_ds& ds, TW_UINT16 id, option_number_getter getter) {
    return [&ds, id, getter](TW_UINT16 msg, TW_CAPABILITY& cap) {
        log_cap_operation(id, msg);
        scanner_hold scanner(ds);
        if (!scanner) return no_scanner();
        const std::int32_t number = (scanner.get()->*getter)();
        if (msg == MSG_SET) {
            unsigned char byte = static_cast<bool>(request_value<Bool>(
                                     cap, {ConType::OneValue, ConType::Enumeration}))
                                     ? 1
                                     : 0;
            return override_status(scanner->set_value(number, &byte));
        }
        collected_values<bool> v = read_values<bool>(*scanner.get(), number);
        Result written = Result::success();
        if (msg == MSG_RESET) {
            unsigned char byte = v.def ? 1 : 0;
            written = override_status(scanner->set_value(number, &byte));
        }
        Bool current(v.current);
        Result r = reply_enum_values<Bool>(id, msg, cap, {Bool(false), Bool(true)}, current,
                                           Bool(v.def), v.current ? 1 : 0, v.def ? 1 : 0);
        return r.returnCode() == ReturnCode::Success ? written : r;
    };
}

}  // namespace

CapabilityHandler make_auto_contrast_override(veyra_ds& ds) {
    return bool_override(ds, 0x887F, &sane::ISaneInvoker::get_option_id_auto_contrast);
}
CapabilityHandler make_auto_threshold_override(veyra_ds& ds) {
    return bool_override(ds, 0x8880, &sane::ISaneInvoker::get_option_id_auto_threshold);
}
CapabilityHandler make_remove_line_override(veyra_ds& ds) {
    return make_text_list_override(ds, 0x8881, &sane::ISaneInvoker::get_option_id_remove_line);
}

}  // namespace qarn::twain
