/*
 * Converts between image and sheet counts, derives a feeder size from the offered papers, and
 * wraps single option writes and their results for the capability handlers. The transfer count
 * handler passes the answer of scans_both_sides to whichever conversion it needs, so both
 * directions follow the same switch. No state is kept here: answers come from the arguments or
 * from the scanner at that moment.
 */
#include "standard_caps_b.h"

#include <limits>

#include "source.h"

namespace qarn::twain {

std::int32_t sheets_for_images(std::int32_t images, bool both_sides) {
    if (!both_sides || images < 2) return images;
    // Widened to 64 bits so that adding 1 cannot overflow; 5 images need (5 + 1) / 2 = 3 sheets.
    return static_cast<std::int32_t>((static_cast<std::int64_t>(images) + 1) / 2);
}

Int16 images_for_sheets(std::int32_t sheets, bool both_sides) {
    std::int64_t images = sheets;
    if (both_sides && sheets > 0) images *= 2;
    // Clamped before narrowing: 20000 sheets on both sides make 40000 images, answered as 32767.
    if (images > std::numeric_limits<Int16>::max()) return std::numeric_limits<Int16>::max();
    if (images < std::numeric_limits<Int16>::min()) return std::numeric_limits<Int16>::min();
    return static_cast<Int16>(images);
}

bool scans_both_sides(sane::ISaneInvoker& invoker) {
    std::int32_t id = invoker.get_option_id_ex_duplex();
    if (id <= 0) return false;
    return read_view<bool>(invoker, id).current;
}

namespace {

// The papers of the "paper" codes, in millimetres (the landscape forms share their code).
struct paper_size {
    std::int32_t code;
    float width, height;
};
constexpr paper_size k_papers[] = {
    {TWSS_A3, 297.0f, 420.0f},    {103, 279.4f, 431.8f},  // double letter
    {TWSS_ISOB4, 250.0f, 353.0f}, {TWSS_USLEGAL, 215.9f, 355.6f}, {TWSS_USLETTER, 215.9f, 279.4f},
    {TWSS_A4, 210.0f, 297.0f},    {TWSS_ISOB5, 176.0f, 250.0f},   {TWSS_A5, 148.0f, 210.0f},
    {TWSS_ISOB6, 125.0f, 176.0f}, {TWSS_A6, 105.0f, 148.0f},
};
constexpr float k_mm_per_inch = 25.4f;

}  // namespace

bool feeder_size_inches(sane::ISaneInvoker& invoker, float& width, float& height) {
    const collected_values<std::int32_t> paper =
        read_view<std::int32_t>(invoker, invoker.get_option_id_ex_paper());
    float w = 0.0f, h = 0.0f;
    for (std::int32_t code : paper.list)
        for (const paper_size& p : k_papers)
            if (p.code == code) {
                // Each side is maximised on its own, so the pair may match no single paper: A3
                // with code 103 gives 297 by 431.8 mm.
                if (p.width > w) w = p.width;
                if (p.height > h) h = p.height;
            }
    // On false the outputs stay untouched, which lets physical_width keep its 10 inch preset.
    if (w <= 0.0f || h <= 0.0f) return false;
    width = w / k_mm_per_inch;
    height = h / k_mm_per_inch;
    return true;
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
