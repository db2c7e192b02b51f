/*
 * Routes scanner creation through a factory that builds the usual family object and also notes its
 * address, then reinstates the earlier factory on destruction.
 */
#include "test_support/family_capture.h"

#include <atomic>

#include "api/manager/lumo_scanner_mgr.h"

namespace qarn::test {

namespace {

// Borrowed pointer: nothing here deletes the scanner, whose lifetime stays with whoever asked for
// it.
std::atomic<lumo_scanner*> g_last{nullptr};
scanner_factory g_previous = nullptr;

lumo_scanner* capturing_factory(qarn::devices::family kind, const char* name, uint32_t code,
                                qarn::usb::usb_io* io) {
    lumo_scanner* made = make_family_scanner(kind, name, code, io);
    g_last = made;
    return made;
}

}  // namespace

family_capture::family_capture() {
    g_last = nullptr;
    g_previous = set_scanner_factory(&capturing_factory);
}

family_capture::~family_capture() {
    set_scanner_factory(g_previous);
    g_last = nullptr;
}

lumo_scanner* family_capture::last() const { return g_last; }

}  // namespace qarn::test
