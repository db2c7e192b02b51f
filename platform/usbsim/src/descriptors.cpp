// USB descriptors as bytes: the one reader of device, string and configuration descriptors and
// the writer the simulated devices answer with. Each record's fields are listed once, in wire
// order, for both directions.
#include "usbsim/descriptors.h"

#include <algorithm>

#include "usbsim/wire.h"

namespace qarn::usbsim {

namespace {

constexpr size_t device_length = 18;
constexpr size_t config_header_length = 9;
constexpr size_t interface_length = 9;
constexpr size_t endpoint_length = 7;
constexpr size_t max_string_chars = 126;

// The fields of each record in wire order; `field` is called with each of them.
template <class D, class F>
void device_fields(D& d, F&& field) {
    field(d.bLength), field(d.bDescriptorType), field(d.bcdUSB), field(d.bDeviceClass);
    field(d.bDeviceSubClass), field(d.bDeviceProtocol), field(d.bMaxPacketSize0);
    field(d.idVendor), field(d.idProduct), field(d.bcdDevice), field(d.iManufacturer);
    field(d.iProduct), field(d.iSerialNumber), field(d.bNumConfigurations);
}

template <class D, class F>
void config_fields(D& c, F&& field) {
    field(c.bLength), field(c.bDescriptorType), field(c.wTotalLength), field(c.bNumInterfaces);
    field(c.bConfigurationValue), field(c.iConfiguration), field(c.bmAttributes);
    field(c.MaxPower);
}

template <class D, class F>
void interface_fields(D& i, F&& field) {
    field(i.bLength), field(i.bDescriptorType), field(i.bInterfaceNumber);
    field(i.bAlternateSetting), field(i.bNumEndpoints), field(i.bInterfaceClass);
    field(i.bInterfaceSubClass), field(i.bInterfaceProtocol), field(i.iInterface);
}

template <class D, class F>
void endpoint_fields(D& e, F&& field) {
    field(e.bLength), field(e.bDescriptorType), field(e.bEndpointAddress), field(e.bmAttributes);
    field(e.wMaxPacketSize), field(e.bInterval);
}

// Reads a record from bytes whose length has been checked.
template <class R, class Fields>
R read_record(const uint8_t* d, size_t length, Fields fields) {
    wire::reader r(d, length);
    R record;
    fields(record, [&](auto& v) {
        if constexpr (sizeof(v) == 1)
            v = r.u8();
        else
            v = r.u16();
    });
    return record;
}

template <class R, class Fields>
void write_record(wire::writer& w, const R& record, Fields fields) {
    fields(record, [&](const auto& v) {
        if constexpr (sizeof(v) == 1)
            w.u8(v);
        else
            w.u16(v);
    });
}

const auto device_list = [](auto& d, auto&& f) { device_fields(d, f); };
const auto config_list = [](auto& c, auto&& f) { config_fields(c, f); };
const auto interface_list = [](auto& i, auto&& f) { interface_fields(i, f); };
const auto endpoint_list = [](auto& e, auto&& f) { endpoint_fields(e, f); };

// The configuration's own length claims: header and wTotalLength, then each descriptor's
// bLength within wTotalLength. The checked total, or 0 for malformed bytes.
size_t checked_config_length(const uint8_t* data, size_t size) {
    if (!data || size < config_header_length || data[0] < config_header_length ||
        data[1] != descriptor_config)
        return 0;
    const size_t total = static_cast<size_t>(data[2] | (data[3] << 8));
    if (total < data[0] || total > size) return 0;
    for (size_t at = 0; at < total;) {
        if (total - at < 2) return 0;
        const size_t length = data[at];
        if (length < 2 || length > total - at) return 0;
        at += length;
    }
    return total;
}

}  // namespace

int parse_device_descriptor(const uint8_t* data, size_t size, device_descriptor& out) {
    if (!data || size < device_length || data[0] < device_length || data[0] > size ||
        data[1] != descriptor_device)
        return error_io;
    out = read_record<device_descriptor>(data, device_length, device_list);
    return success;
}

int parse_string_descriptor(const uint8_t* data, size_t size, std::u16string& out) {
    if (!data || size < 2 || data[1] != descriptor_string) return error_io;
    const size_t length = data[0];
    if (length < 2 || length > size || (length & 1)) return error_io;
    std::u16string text;
    for (size_t at = 2; at < length; at += 2)
        text.push_back(static_cast<char16_t>(data[at] | (data[at + 1] << 8)));
    out = std::move(text);
    return success;
}

int walk_config_descriptor(
    const uint8_t* data, size_t size,
    const std::function<bool(uint8_t type, const uint8_t* descriptor, size_t length)>& visit) {
    const size_t total = checked_config_length(data, size);
    if (total == 0) return error_io;
    for (size_t at = 0; at < total; at += data[at])
        if (!visit(data[at + 1], data + at, data[at])) break;
    return success;
}

int parse_config_descriptor(const uint8_t* data, size_t size, config_descriptor& out) {
    config_descriptor c;
    bool header = true;
    bool malformed = false;
    interface_descriptor* current = nullptr;
    const int r =
        walk_config_descriptor(data, size, [&](uint8_t type, const uint8_t* d, size_t length) {
            if (header) {
                header = false;
                c = read_record<config_descriptor>(d, config_header_length, config_list);
            } else if (type == descriptor_config) {
                malformed = true;
            } else if (type == descriptor_interface) {
                if (length < interface_length) {
                    malformed = true;
                    return false;
                }
                auto alt = read_record<interface_descriptor>(d, interface_length, interface_list);
                auto it =
                    std::find_if(c.interface.begin(), c.interface.end(), [&](const interface& i) {
                        return i.altsetting.front().bInterfaceNumber == alt.bInterfaceNumber;
                    });
                if (it == c.interface.end()) it = c.interface.insert(it, interface{});
                it->altsetting.push_back(std::move(alt));
                current = &it->altsetting.back();
            } else if (type == descriptor_endpoint && current) {
                if (length < endpoint_length) {
                    malformed = true;
                    return false;
                }
                current->endpoint.push_back(
                    read_record<endpoint_descriptor>(d, endpoint_length, endpoint_list));
            }
            return !malformed;
        });
    if (r != success || malformed) return error_io;
    out = std::move(c);
    return success;
}

std::vector<uint8_t> build_device_descriptor(const device_descriptor& d) {
    device_descriptor copy = d;
    copy.bLength = device_length;
    copy.bDescriptorType = descriptor_device;
    std::vector<uint8_t> b;
    wire::writer w(b);
    write_record(w, copy, device_list);
    return b;
}

std::vector<uint8_t> build_config_descriptor(const config_descriptor& c) {
    config_descriptor header = c;
    header.bLength = config_header_length;
    header.bDescriptorType = descriptor_config;
    header.wTotalLength = 0;  // filled in below
    header.bNumInterfaces = static_cast<uint8_t>(c.interface.size());
    std::vector<uint8_t> b;
    wire::writer w(b);
    write_record(w, header, config_list);
    for (const auto& itf : c.interface) {
        for (interface_descriptor alt : itf.altsetting) {
            alt.bLength = interface_length;
            alt.bDescriptorType = descriptor_interface;
            alt.bNumEndpoints = static_cast<uint8_t>(alt.endpoint.size());
            write_record(w, alt, interface_list);
            for (endpoint_descriptor e : alt.endpoint) {
                e.bLength = endpoint_length;
                e.bDescriptorType = descriptor_endpoint;
                write_record(w, e, endpoint_list);
            }
        }
    }
    const size_t total = std::min<size_t>(b.size(), 0xFFFF);
    b[2] = static_cast<uint8_t>(total);
    b[3] = static_cast<uint8_t>(total >> 8);
    return b;
}

std::vector<uint8_t> build_string_descriptor(const std::u16string& text) {
    const size_t n = std::min(text.size(), max_string_chars);
    std::vector<uint8_t> b;
    wire::writer w(b);
    w.u8(static_cast<uint8_t>(2 + 2 * n));
    w.u8(descriptor_string);
    for (size_t i = 0; i < n; ++i) w.u16(static_cast<uint16_t>(text[i]));
    return b;
}

}  // namespace qarn::usbsim
