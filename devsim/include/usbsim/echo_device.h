// The scriptable test device: bulk-OUT data comes back on bulk-IN, vendor and class control
// requests are answered from a table, interrupt-IN packets are queued on command.
#pragma once

#include <map>
#include <memory>
#include <string>

#include "usbsim/device.h"

namespace qarn::usbsim {

struct echo_options {
    uint16_t vendor_id = 0x1234;
    uint16_t product_id = 0x0001;
    uint16_t bcd_usb = 0x0200;
    uint16_t bcd_device = 0x0100;
    std::string manufacturer = "Qarn";
    std::string product = "Echo Device";
    std::string serial = "ECHO0001";
    uint8_t interface_class = 0xFF;
    uint8_t bulk_in = 0x81;       // 0: none
    uint8_t bulk_out = 0x02;      // 0: none
    uint8_t interrupt_in = 0x83;  // 0: none
    uint16_t max_packet_size = 512;
    uint16_t interrupt_packet_size = 64;
    uint8_t interval = 10;
};

// Reads echo options from "key=value" settings (vid, pid, bcdusb, bcddevice, manufacturer,
// product, serial, class, bulk-in, bulk-out, interrupt-in, packet, interrupt-packet, interval).
// False with `error` set for an unknown key or a bad value.
bool parse_echo_options(const std::map<std::string, std::string>& settings, echo_options& out,
                        std::string& error);

class echo_device : public device {
public:
    echo_device(std::string name, const echo_options& options = {});
    std::string model() const override { return "echo"; }
    const echo_options& options() const { return options_; }

protected:
    transfer_result on_bulk_out(transfer_context& ctx, uint8_t endpoint, const uint8_t* data,
                                size_t length) override;

private:
    echo_options options_;
};

}  // namespace qarn::usbsim
