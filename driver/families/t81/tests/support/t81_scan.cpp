// The t81 test fixture's helpers.
#include "support/t81_scan.h"

#include <chrono>
#include <thread>

namespace qarn::test {

bool T81Scan::accepted(int r) {
    return r == 0 || r == SCANNER_ERR_RELOAD_OPT_PARAM || r == SCANNER_ERR_RELOAD_IMAGE_PARAM;
}

bool T81Scan::eventually(const std::function<bool()>& done) {
    for (int i = 0; i < 2000 && !done(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

qarn::lumo_scanner_t81* T81Scan::scanner() const {
    return static_cast<qarn::lumo_scanner_t81*>(static_cast<qarn::lumo_scanner*>(h_));
}

}  // namespace qarn::test
