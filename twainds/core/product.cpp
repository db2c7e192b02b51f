// The constants that make one product's build of the source (set by the build per product).
#include "product.h"

namespace qarn::twain {

const product_info ds_product = {QARN_DS_PRODUCT_ID, QARN_DS_PRODUCT_FAMILY, QARN_DS_PRODUCT_NAME,
                                 QARN_DS_MODULE_NAME};

}  // namespace qarn::twain
