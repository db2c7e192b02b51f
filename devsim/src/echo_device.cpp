// The echo device.
#include "usbsim/echo_device.h"

#include "usbsim/text.h"

namespace qarn::usbsim {

namespace {

// Turns text settings into an echo_options and builds from it a USB device that queues what
// arrives on bulk-out for its bulk-in endpoint. parse_echo_options takes the three text keys
// itself and finds the numeric ones in numeric_keys, whose rows hold the limit and the setter. The
// constructor turns the accepted options into descriptors and keeps a copy, which on_bulk_out
// reads on each transfer.
struct numeric_key {
    const char* key;
    unsigned long max;
    void (*store)(echo_options&, unsigned long);
};

// Each max matches the width of the field its lambda casts to, 0xFFFF for 16 bits and 0xFF for 8,
// so a value within the limit loses no bits in the cast. A new numeric setting needs only a row
// here.
const numeric_key numeric_keys[] = {
    {"vid", 0xFFFF, [](echo_options& o, unsigned long v) { o.vendor_id = uint16_t(v); }},
    {"pid", 0xFFFF, [](echo_options& o, unsigned long v) { o.product_id = uint16_t(v); }},
    {"bcdusb", 0xFFFF, [](echo_options& o, unsigned long v) { o.bcd_usb = uint16_t(v); }},
    {"bcddevice", 0xFFFF, [](echo_options& o, unsigned long v) { o.bcd_device = uint16_t(v); }},
    {"class", 0xFF, [](echo_options& o, unsigned long v) { o.interface_class = uint8_t(v); }},
    {"bulk-in", 0xFF, [](echo_options& o, unsigned long v) { o.bulk_in = uint8_t(v); }},
    {"bulk-out", 0xFF, [](echo_options& o, unsigned long v) { o.bulk_out = uint8_t(v); }},
    {"interrupt-in", 0xFF, [](echo_options& o, unsigned long v) { o.interrupt_in = uint8_t(v); }},
    {"packet", 0xFFFF, [](echo_options& o, unsigned long v) { o.max_packet_size = uint16_t(v); }},
    {"interrupt-packet", 0xFFFF,
     [](echo_options& o, unsigned long v) { o.interrupt_packet_size = uint16_t(v); }},
    {"interval", 0xFF, [](echo_options& o, unsigned long v) { o.interval = uint8_t(v); }},
};

}  // namespace

bool parse_echo_options(const std::map<std::string, std::string>& s, echo_options& out,
                        std::string& error) {
    // Work goes on in a copy that starts from the caller's values: keys not given keep them, and a
    // failure halfway leaves out untouched.
    echo_options o = out;
    for (const auto& kv : s) {
        if (kv.first == "manufacturer") {
            o.manufacturer = kv.second;
            continue;
        }
        if (kv.first == "product") {
            o.product = kv.second;
            continue;
        }
        if (kv.first == "serial") {
            o.serial = kv.second;
            continue;
        }
        bool known = false;
        // The scan runs on after a match, but the keys in the table are distinct, so at most one
        // row stores the value.
        for (const auto& k : numeric_keys) {
            if (kv.first != k.key) continue;
            unsigned long v;
            if (!parse_number(kv.second, k.max, v)) {
                error = "bad value '" + kv.second + "' for " + kv.first;
                return false;
            }
            k.store(o, v);
            known = true;
        }
        if (!known) {
            error = "unknown setting '" + kv.first + "'";
            return false;
        }
    }
    // Bit 7 of an endpoint address gives the direction, set for IN. A bulk-in of 0x81 passes and
    // 0x01 is refused; a bulk-out of 0x02 passes and 0x82 is refused. Zero passes in all three, as
    // it means the endpoint is absent.
    if ((o.bulk_in && !(o.bulk_in & 0x80)) || (o.interrupt_in && !(o.interrupt_in & 0x80)) ||
        (o.bulk_out & 0x80)) {
        error = "endpoint direction does not fit its pipe";
        return false;
    }
    out = o;
    return true;
}

echo_device::echo_device(std::string name, const echo_options& o)
    : device(std::move(name)), options_(o) {
    device_descriptor d;
    d.bcdUSB = o.bcd_usb;
    d.bcdDevice = o.bcd_device;
    set_device_descriptor(d);
    set_identity(o.vendor_id, o.product_id, o.manufacturer, o.product, o.serial);
    std::vector<endpoint_descriptor> endpoints;
    if (o.bulk_in)
        endpoints.push_back(make_endpoint(o.bulk_in, transfer_type::bulk, o.max_packet_size));
    if (o.bulk_out)
        endpoints.push_back(make_endpoint(o.bulk_out, transfer_type::bulk, o.max_packet_size));
    if (o.interrupt_in)
        endpoints.push_back(make_endpoint(o.interrupt_in, transfer_type::interrupt,
                                          o.interrupt_packet_size, o.interval));
    set_configurations({one_interface_configuration(o.interface_class, std::move(endpoints))});
}

transfer_result echo_device::on_bulk_out(transfer_context& ctx, uint8_t endpoint,
                                         const uint8_t* data, size_t length) {
    // Without a bulk-in endpoint the data is dropped, yet the transfer still reports its full
    // length as taken.
    if (options_.bulk_in) push_bulk_in_locked(options_.bulk_in, data, length);
    return {success, length};
}

}  // namespace qarn::usbsim
