#include "standard_caps_b.h"

#include <limits>

#include "source.h"

namespace qarn::twain {

std::int32_t sheets_for_images(std::int32_t images, bool both_sides) {
    if (!both_sides || images < 2) return images;
    return static_cast<std::int32_t>((static_cast<std::int64_t>(images) + 1) / 2);
}

Int16 images_for_sheets(std::int32_t sheets, bool both_sides) {
    std::int64_t images = sheets;
    if (both_sides && sheets > 0) images *= 2;
    if (images > std::numeric_limits<Int16>::max()) return std::numeric_limits<Int16>::max();
    if (images < std::numeric_limits<Int16>::min()) return std::numeric_limits<Int16>::min();
    return static_cast<Int16>(images);
}

bool scans_both_sides(sane::ISaneInvoker& invoker) {
    std::int32_t id = invoker.get_option_id_ex_duplex();
    if (id <= 0) return false;
    return read_view<bool>(invoker, id).current;
}

std::int32_t write_bool(sane::ISaneInvoker& invoker, std::int32_t id, bool value) {
    unsigned char byte = value ? 1 : 0;
    return invoker.set_value(id, &byte);
}

std::int32_t write_int32(sane::ISaneInvoker& invoker, std::int32_t id, std::int32_t& value) {
    return invoker.set_value(id, &value);
}

std::int32_t write_float(sane::ISaneInvoker& invoker, std::int32_t id, float& value) {
    return invoker.set_value(id, &value);
}

Result success_or(std::int32_t status, ConditionCode refused) {
    return status == 0 ? Result::success() : Result::failure(refused);
}

Result failure(ConditionCode code) { return Result::failure(code); }

}  // namespace qarn::twain
