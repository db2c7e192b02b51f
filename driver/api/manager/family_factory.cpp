// The family object of an opened device, by the family its device-table row names.
#include "api/manager/lumo_scanner_mgr.h"
#include "families/t72/lumo_scanner_t72.h"
#include "families/t74/lumo_scanner_t74.h"
#include "families/t81/lumo_scanner_t81.h"
#include "families/t86/lumo_scanner_t86.h"

namespace qarn {

// Allocates the scanner class that matches the given family and passes ownership to the caller. A
// family without a case yields nullptr, which the manager's open() turns into
// SCANNER_ERR_DEVICE_NOT_SUPPORT after releasing its io reference, so the result must be tested
// before use.
lumo_scanner* make_family_scanner(qarn::devices::family kind, const char* name, uint32_t code,
                                  qarn::usb::usb_io* io) {
    switch (kind) {
        case qarn::devices::family::t72:
            return new lumo_scanner_t72(name, io, code);
        case qarn::devices::family::t74:
            return new lumo_scanner_t74(name, io, code);
        case qarn::devices::family::t81:
            return new lumo_scanner_t81(name, io, code);
        case qarn::devices::family::t86:
            return new lumo_scanner_t86(name, io, code);
        default:
            return nullptr;
    }
}

}  // namespace qarn
