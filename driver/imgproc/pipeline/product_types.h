// The product types the pipeline and the correction code tell apart, named by model code, and
// the driver's model codes behind them.
#pragma once

#include <cstdint>

namespace qarn {

enum class product_type : int32_t {
    T61,
    T72,  // command-block family
    T63,
    T74,
    T94,  // register-protocol family
    T86,
    T88,
    T96,  // ZYNQ family
    T81,
    T82,
    T91,
    T92,
    T87,
    T98,
    T76,
    T54,
    T57,  // the others
    other
};

product_type product_type_of_model(uint32_t model_code);
const char* product_type_name(product_type type);
inline bool is_zynq_product(product_type t) {
    return t == product_type::T86 || t == product_type::T88 || t == product_type::T96;
}

}  // namespace qarn
