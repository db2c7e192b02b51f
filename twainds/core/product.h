// What one product's build of the data source is: the scanner it opens and the names it shows.
// The five products build the same sources; product.cpp, compiled per product, defines these.
#ifndef QARN_TWAINDS_PRODUCT_H
#define QARN_TWAINDS_PRODUCT_H

#include <cstdint>

namespace qarn::twain {

struct product_info {
    // USB vendor id in the high 16 bits, product id in the low 16.
    std::uint32_t product_id;
    const char* family;
    const char* name;
    // The module's file name without folder and extension.
    const char* module;
};

extern const product_info ds_product;

}  // namespace qarn::twain

#endif
