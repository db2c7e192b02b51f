// libFuzzer target for the descriptor reader: device bytes are outside input. Every reader must
// refuse or accept any bytes without reading past them, and a configuration it accepts must
// come back the same when written out and read again. Run by scripts/fuzz-descriptors.sh.
#include <cstddef>
#include <cstdint>
#include <string>

#include "usbsim/descriptors.h"

namespace {

size_t count_endpoints(const qarn::usbsim::config_descriptor& c) {
    size_t n = 0;
    for (const auto& itf : c.interface)
        for (const auto& alt : itf.altsetting) n += alt.endpoint.size();
    return n;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    qarn::usbsim::device_descriptor d;
    if (qarn::usbsim::parse_device_descriptor(data, size, d) == qarn::usbsim::success) {
        const auto bytes = qarn::usbsim::build_device_descriptor(d);
        qarn::usbsim::device_descriptor back;
        if (qarn::usbsim::parse_device_descriptor(bytes.data(), bytes.size(), back) !=
                qarn::usbsim::success ||
            back.idVendor != d.idVendor || back.iSerialNumber != d.iSerialNumber)
            __builtin_trap();
    }
    std::u16string text;
    if (qarn::usbsim::parse_string_descriptor(data, size, text) == qarn::usbsim::success) {
        const auto bytes = qarn::usbsim::build_string_descriptor(text);
        std::u16string back;
        if (text.size() <= 126 && (qarn::usbsim::parse_string_descriptor(
                                       bytes.data(), bytes.size(), back) != qarn::usbsim::success ||
                                   back != text))
            __builtin_trap();
    }
    size_t visited = 0;
    qarn::usbsim::walk_config_descriptor(data, size, [&](uint8_t, const uint8_t* p, size_t length) {
        if (p < data || p + length > data + size) __builtin_trap();
        ++visited;
        return true;
    });
    qarn::usbsim::config_descriptor c;
    if (qarn::usbsim::parse_config_descriptor(data, size, c) == qarn::usbsim::success) {
        const auto bytes = qarn::usbsim::build_config_descriptor(c);
        qarn::usbsim::config_descriptor back;
        if (qarn::usbsim::parse_config_descriptor(bytes.data(), bytes.size(), back) !=
                qarn::usbsim::success ||
            back.interface.size() != c.interface.size() ||
            count_endpoints(back) != count_endpoints(c))
            __builtin_trap();
    }
    return 0;
}
