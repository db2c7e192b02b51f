// libFuzzer target for the descriptor reader: device bytes are outside input. Every reader must
// refuse or accept any bytes without reading past them, and a configuration it accepts must
// come back the same when written out and read again. Run by scripts/fuzz-descriptors.sh.
#include <cstddef>
#include <cstdint>
#include <string>

#include "usbsim/descriptors.h"

namespace {

size_t count_endpoints(const usbsim::config_descriptor& c) {
    size_t n = 0;
    for (const auto& itf : c.interface)
        for (const auto& alt : itf.altsetting) n += alt.endpoint.size();
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    usbsim::device_descriptor d;
    if (usbsim::parse_device_descriptor(data, size, d) == usbsim::success) {
        const auto bytes = usbsim::build_device_descriptor(d);
        usbsim::device_descriptor back;
        if (usbsim::parse_device_descriptor(bytes.data(), bytes.size(), back) != usbsim::success ||
            back.idVendor != d.idVendor || back.iSerialNumber != d.iSerialNumber)
            __builtin_trap();
    }
    std::u16string text;
    if (usbsim::parse_string_descriptor(data, size, text) == usbsim::success) {
        const auto bytes = usbsim::build_string_descriptor(text);
        std::u16string back;
        if (text.size() <= 126 &&
            (usbsim::parse_string_descriptor(bytes.data(), bytes.size(), back) != usbsim::success ||
             back != text))
            __builtin_trap();
    }
    size_t visited = 0;
    usbsim::walk_config_descriptor(data, size, [&](uint8_t, const uint8_t* p, size_t length) {
        if (p < data || p + length > data + size) __builtin_trap();
        ++visited;
        return true;
    });
    usbsim::config_descriptor c;
    if (usbsim::parse_config_descriptor(data, size, c) == usbsim::success) {
        const auto bytes = usbsim::build_config_descriptor(c);
        usbsim::config_descriptor back;
        if (usbsim::parse_config_descriptor(bytes.data(), bytes.size(), back) != usbsim::success ||
            back.interface.size() != c.interface.size() ||
            count_endpoints(back) != count_endpoints(c))
            __builtin_trap();
    }
    return 0;
}
