/*
 * Translates model codes into product types with a table search and product types into printable
 * names by index; whatever is not known becomes other in both.
 */
#include "imgproc/pipeline/product_types.h"

#include "qarn_products/product_ids.h"

namespace qarn {

namespace {

struct model_row {
    uint32_t model;
    product_type type;
};

const model_row model_table[] = {
    {PID_T72_A, product_type::T72}, {PID_T72_B, product_type::T61}, {PID_T74_A, product_type::T74},
    {PID_T74_B, product_type::T94}, {PID_T74_C, product_type::T63}, {PID_T86_A, product_type::T86},
    {PID_T86_B, product_type::T86}, {PID_T86_C, product_type::T88}, {PID_T86_D, product_type::T96},
    {PID_T81_A, product_type::T81}, {PID_T81_B, product_type::T82},
};

// Indexed by the value of product_type, so the names must keep the enum's order and end with
// other, value 17.
const char* const type_names[] = {"T61", "T72", "T63", "T74", "T94", "T86", "T88", "T96", "T81",
                                  "T82", "T91", "T92", "T87", "T98", "T76", "T54", "T57", "other"};

}  // namespace

product_type product_type_of_model(uint32_t model_code) {
    for (const model_row& row : model_table)
        if (row.model == model_code) return row.type;
    return product_type::other;
}

const char* product_type_name(product_type type) {
    const int32_t i = int32_t(type);
    // The range check keeps a value cast from a foreign number from reading past the table.
    return i >= 0 && i <= int32_t(product_type::other) ? type_names[i] : "other";
}

}  // namespace qarn
