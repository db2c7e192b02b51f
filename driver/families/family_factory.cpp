// The scanner manager makes the family object of an opened device through this factory; it is
// installed when the driver library loads.
#include "api/manager/device_table.h"
#include "api/manager/lumo_scanner_mgr.h"
#include "families/t72/lumo_scanner_t72.h"

namespace {

lumo_scanner* make_family_scanner(qarn::devices::family kind, const char* name, uint32_t code,
                                  qarn::usb::usb_io* io) {
    switch (kind) {
        case qarn::devices::family::t72:
            return new lumo_scanner_t72(name, io, code);
        default:
            return nullptr;
    }
}

const bool factory_installed = [] {
    set_scanner_factory(&make_family_scanner);
    return true;
}();

}  // namespace
