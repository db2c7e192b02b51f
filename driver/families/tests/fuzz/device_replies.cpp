/*
 * Turns recorded or made-up byte strings into the answers of a USB device and runs the driver
 * against them. parse_reply_script splits the bytes into one queue of replies per pipe, and
 * scripted_device serves each incoming transfer from the front of its pipe's queue.
 * recording_device goes the other way: it passes transfers on to a real device and appends what
 * came back in the same record format, so that script() yields input for the parser. drive_scanner
 * takes either device through open, information reads, scan and close. Both devices guard their
 * replies or records with a mutex.
 */
#include "device_replies.h"

#include <algorithm>
#include <cstring>
#include <exception>
#include <memory>

#include "QarnScannerQd.h"
#include "api/manager/lumo_scanner_mgr.h"
#include "api/usb/usb_backend.h"
#include "api/usb/usb_io.h"
#include "api/util/clock.h"
#include "scanner/lumo_scanner.h"
#include "scanner/scanner_image_record.h"

namespace qarn::fuzz {

using namespace qarn::usb;

namespace {

// The transfer results a record's head can name.
constexpr int transfer_results[] = {
    LIBUSB_SUCCESS,         LIBUSB_ERROR_TIMEOUT,  LIBUSB_ERROR_PIPE, LIBUSB_ERROR_IO,
    LIBUSB_ERROR_NO_DEVICE, LIBUSB_ERROR_OVERFLOW, LIBUSB_ERROR_BUSY, LIBUSB_ERROR_INTERRUPTED,
};
// Bit 0x80 marks the direction towards the host, and the transfer methods below branch on it. The
// configuration descriptor and enum_pipes both report these same addresses.
constexpr uint8_t bulk_in_ep = 0x81, bulk_out_ep = 0x02, interrupt_in_ep = 0x83;

// The inverse of the table lookup in parse_reply_script. The table has eight entries because the
// index travels in three bits.
uint8_t result_index(int result) {
    for (uint8_t i = 0; i < sizeof transfer_results / sizeof transfer_results[0]; ++i)
        if (transfer_results[i] == result) return i;
    // A result outside the table is stored as LIBUSB_ERROR_IO, so it replays as a failure but not
    // as the same one.
    return 3;
}

}  // namespace

// The first row with this product id wins; the vendor id is not compared. The row's index goes out
// as the selector byte with which a script begins. The selector pointer may be null.
const devices::supported_device* device_row(uint16_t product_id, uint8_t* selector) {
    for (size_t i = 0; i < devices::device_table_size; ++i) {
        if (devices::device_table[i].product_id != product_id) continue;
        if (selector) *selector = uint8_t(i);
        return &devices::device_table[i];
    }
    // Zero is also the index of a real row, so only the null return tells a caller that nothing
    // matched.
    if (selector) *selector = 0;
    return nullptr;
}

// Layout: one selector byte, then records of a head byte, a four-byte length and that many payload
// bytes. Any input parses: a length that is too large is cut, and a tail shorter than a record's
// five leading bytes is dropped.
reply_script parse_reply_script(const uint8_t* data, size_t size) {
    reply_script script;
    // The modulo makes every selector valid: with a table of 5 rows, 7 picks row 2. Empty input
    // picks row 0.
    script.row = &devices::device_table[(size ? data[0] : 0) % devices::device_table_size];
    size_t at = 1;
    while (at + 5 <= size) {
        const uint8_t head = data[at];
        uint32_t length = 0;
        // Copied in the machine's own byte order, as append_reply writes it; memcpy because the
        // length may sit at any alignment.
        std::memcpy(&length, data + at + 1, 4);
        at += 5;
        // With 10 bytes left and an announced length of 500, n is 10 and this becomes the last
        // record. The condition of the loop keeps size - at from wrapping below zero.
        const size_t n = std::min<size_t>(length, size - at);
        device_reply reply;
        reply.result = transfer_results[(head >> 2) & 7];
        reply.bytes.assign(data + at, data + at + n);
        at += n;
        // The low two bits can say 3 but there are only the queues 0 to 2, so 3 is folded onto 0.
        // A head of 0x06 means queue 2 with result index 1, a timeout.
        const int pipe = (head & 3) == 3 ? 0 : head & 3;
        script.replies[pipe].push_back(std::move(reply));
    }
    return script;
}

// Writes one record in the layout parse_reply_script reads. The shift binds tighter than the or,
// so the result index lands in bits 2 to 4 above the pipe number.
void append_reply(std::vector<uint8_t>& out, reply_pipe pipe, const device_reply& reply) {
    out.push_back(uint8_t(uint8_t(pipe) | result_index(reply.result) << 2));
    const uint32_t length = uint32_t(reply.bytes.size());
    const auto* l = reinterpret_cast<const uint8_t*>(&length);
    out.insert(out.end(), l, l + 4);
    out.insert(out.end(), reply.bytes.begin(), reply.bytes.end());
}

// ---------------------------------------------------------------------------------------------
// The scripted device

scripted_device::scripted_device(reply_script script) : script_(std::move(script)) {}

int scripted_device::get_device_descriptor(libusb_device_descriptor* desc) {
    *desc = libusb_device_descriptor{};
    // The ids come from the row the selector chose, so the driver sees the device model the script
    // asks for. Fields not set here stay zero.
    desc->idVendor = script_.row->vendor_id;
    desc->idProduct = script_.row->product_id;
    // The string index that get_string answers with the row's name.
    desc->iProduct = 2;
    return LIBUSB_SUCCESS;
}

int scripted_device::get_config_descriptor(uint8_t index, libusb_config_descriptor** config) {
    if (index != 0) return LIBUSB_ERROR_NOT_FOUND;
    auto endpoint = [](uint8_t address, uint8_t type, uint16_t max_packet) {
        libusb_endpoint_descriptor e;
        e.bEndpointAddress = address;
        e.bmAttributes = type;
        e.wMaxPacketSize = max_packet;
        return e;
    };
    libusb_interface_descriptor alt;
    alt.bInterfaceClass = 0xFF;
    alt.endpoint = {endpoint(bulk_in_ep, LIBUSB_TRANSFER_TYPE_BULK, 512),
                    endpoint(bulk_out_ep, LIBUSB_TRANSFER_TYPE_BULK, 512),
                    endpoint(interrupt_in_ep, LIBUSB_TRANSFER_TYPE_INTERRUPT, 64)};
    alt.bNumEndpoints = uint8_t(alt.endpoint.size());
    // Allocated here and handed out through config; the device keeps no pointer to it.
    auto* c = new libusb_config_descriptor;
    c->bNumInterfaces = 1;
    c->interface.push_back(libusb_interface{{alt}});
    *config = c;
    return LIBUSB_SUCCESS;
}

// Common to all incoming transfers: takes the next reply of the pipe's queue, or a timeout once
// the queue is empty, so a script that runs out looks like a device gone silent.
int scripted_device::answer(reply_pipe pipe, unsigned char* data, int length, int* transferred,
                            unsigned int timeout_ms) {
    *transferred = 0;
    device_reply reply;
    {
        // Held only while the queue is touched. The wait below runs without it, so a timeout on
        // one pipe does not hold up transfers on another.
        std::lock_guard<std::mutex> lock(mutex_);
        std::deque<device_reply>& queue = script_.replies[int(pipe)];
        if (queue.empty()) {
            reply.result = LIBUSB_ERROR_TIMEOUT;
        } else {
            reply = std::move(queue.front());
            queue.pop_front();
        }
    }
    // A timeout takes time on the driver's clock, as it would on a device, so polling loops with a
    // deadline move towards it. A timeout of 0 still waits 1 ms.
    if (reply.result == LIBUSB_ERROR_TIMEOUT)
        qarn::current_clock().sleep_ms(std::max(1u, timeout_ms));
    // The reply is cut to the caller's buffer and the rest is lost, not kept for the next call:
    // 600 bytes into a 512-byte buffer deliver 512. A negative length counts as 0. Bytes are
    // delivered with a failing result too, as in a partial transfer.
    const size_t n = std::min(reply.bytes.size(), size_t(std::max(length, 0)));
    if (n) std::memcpy(data, reply.bytes.data(), n);
    *transferred = int(n);
    return reply.result;
}

int scripted_device::bulk_transfer(uint8_t endpoint, unsigned char* data, int length,
                                   int* transferred, unsigned int timeout_ms) {
    // Outgoing data is discarded and reported as fully written without using up a reply, so the
    // script describes only what the device sends.
    if (endpoint & 0x80) return answer(reply_pipe::bulk_in, data, length, transferred, timeout_ms);
    *transferred = length;
    return LIBUSB_SUCCESS;
}

int scripted_device::interrupt_transfer(uint8_t, unsigned char* data, int length, int* transferred,
                                        unsigned int timeout_ms) {
    return answer(reply_pipe::interrupt_in, data, length, transferred, timeout_ms);
}

int scripted_device::control_transfer(uint8_t request_type, uint8_t, uint16_t, uint16_t,
                                      unsigned char* data, uint16_t length,
                                      unsigned int timeout_ms) {
    // Control transfers return the byte count instead of filling a transferred argument, so a full
    // write answers with its length.
    if (!(request_type & 0x80)) return length;
    int got = 0;
    const int r = answer(reply_pipe::control_in, data, length, &got, timeout_ms);
    // On failure only the error code goes back, even if the reply carried bytes.
    return r == LIBUSB_SUCCESS ? got : r;
}

int scripted_device::get_string(uint8_t index, unsigned char* data, int size) {
    if (index != 2 || size <= 0) return LIBUSB_ERROR_NOT_FOUND;
    const std::string text = script_.row->name;
    // Leaves room for the terminating zero, so a longer name is cut; with a size of 1 only the
    // zero is written.
    const size_t n = std::min(text.size(), size_t(size - 1));
    std::memcpy(data, text.data(), n);
    data[n] = 0;
    return LIBUSB_SUCCESS;
}

int scripted_device::enum_pipes(libusb_pipe_visitor visit, void* user_data) {
    const std::pair<uint8_t, int> pipes[] = {{bulk_in_ep, LIBUSB_TRANSFER_TYPE_BULK},
                                             {bulk_out_ep, LIBUSB_TRANSFER_TYPE_BULK},
                                             {interrupt_in_ep, LIBUSB_TRANSFER_TYPE_INTERRUPT}};
    // A visitor that returns false ends the walk early, which still counts as success.
    for (const auto& p : pipes)
        if (!visit(p.first, p.second, user_data)) break;
    return LIBUSB_SUCCESS;
}

int scripted_device::get_instance_text(char* buffer, int* size) {
    return copy_instance_text("scripted", buffer, size);
}

// ---------------------------------------------------------------------------------------------
// The recording device

void recording_device::record(reply_pipe pipe, int result, const unsigned char* data, int length) {
    device_reply reply;
    reply.result = result;
    // A transfer without data is recorded all the same, with an empty payload, so failures and
    // timeouts keep their place in the replay.
    if (data && length > 0) reply.bytes.assign(data, data + length);
    // Keeps records of transfers on different threads from mixing their bytes.
    std::lock_guard<std::mutex> lock(mutex_);
    append_reply(records_, pipe, reply);
}

int recording_device::bulk_transfer(uint8_t endpoint, unsigned char* data, int length,
                                    int* transferred, unsigned int timeout_ms) {
    const int r = real_->bulk_transfer(endpoint, data, length, transferred, timeout_ms);
    // Only what the device sends is recorded, since the scripted device takes no reply for
    // outgoing data.
    if (endpoint & 0x80) record(reply_pipe::bulk_in, r, data, *transferred);
    return r;
}

int recording_device::interrupt_transfer(uint8_t endpoint, unsigned char* data, int length,
                                         int* transferred, unsigned int timeout_ms) {
    const int r = real_->interrupt_transfer(endpoint, data, length, transferred, timeout_ms);
    record(reply_pipe::interrupt_in, r, data, *transferred);
    return r;
}

int recording_device::control_transfer(uint8_t request_type, uint8_t request, uint16_t value,
                                       uint16_t index, unsigned char* data, uint16_t length,
                                       unsigned int timeout_ms) {
    const int r =
        real_->control_transfer(request_type, request, value, index, data, length, timeout_ms);
    // The return value is split into a result and a payload, the reverse of the scripted
    // control_transfer: 18 becomes success with 18 bytes, and a negative code becomes that result
    // with none.
    if (request_type & 0x80)
        record(reply_pipe::control_in, r < 0 ? r : LIBUSB_SUCCESS, data, r < 0 ? 0 : r);
    return r;
}

std::vector<uint8_t> recording_device::script(uint8_t selector) const {
    std::lock_guard<std::mutex> lock(mutex_);
    // Sized once and filled: the selector, then the records.
    std::vector<uint8_t> out(records_.size() + 1);
    out[0] = selector;
    std::copy(records_.begin(), records_.end(), out.begin() + 1);
    return out;
}

// ---------------------------------------------------------------------------------------------
// The driver's paths

namespace {

// The io-control reads of device information and settings a caller makes after the open.
constexpr unsigned information_reads[] = {
    0x0C0DE155,  // serial number
    0x0C0DE156,  // firmware version
    0x0C0DE159,  // device model
    0x0C0DE160,  // motor version
    0x0C0DE166,  // internal edition
    0x0C0DE11D,  // paper on
    0x0C0DE11F,  // sleep time
    0x0C0DE12C,  // scan count
    0x0C0DE12E,  // roller count
    0x0C0DE132,  // scan mode
    0x0C0DE135,  // device value 40
    0x0C0DE13B,  // distortion value
    0x0C0DE14B,  // camera parameters
    0x0C0DE153,  // device code
    0x0C0DE15A,  // memory size
    0x0C0DE15B,  // disk size
    0x0C0DE15F,  // device language
    0x0C0DE161,  // device status
    0x0C0DE164,  // device value 126
};

// The results are ignored: a failed read must not keep the later ones from running. The length is
// set anew before each call because it is passed by pointer and the call may change it.
void read_information(lumo_scanner& s) {
    std::vector<uint8_t> buffer(4096);
    for (unsigned code : information_reads) {
        std::fill(buffer.begin(), buffer.end(), 0);
        unsigned length = unsigned(buffer.size());
        s.device_io_control(code, buffer.data(), &length);
    }
    // The device log: a path handed back, with a zero length on the way in.
    unsigned zero = 0;
    s.device_io_control(0x0C0DE127, buffer.data(), &zero);
    // What the settings pages read of the family directly.
    std::string text;
    s.get_cpu_model(text);
    s.get_initial_boot_time(text);
    s.get_device_text_123();
    bool sleeping = false;
    s.get_is_sleep(sleeping);
    unsigned length = unsigned(buffer.size());
    s.get_reference_color(buffer.data(), &length);
    length = unsigned(buffer.size());
    s.get_device_value_701a(buffer.data(), &length);
    length = unsigned(buffer.size());
    s.get_device_value_6(buffer.data(), &length);
}

// Reads every image of the scan to its end (at most a few: a script is short).
void read_images(lumo_scanner& s) {
    // Both loops are bounded, so no script can keep the reading going for ever: at most 8 images
    // of 4096 pieces of 64 KiB each. An image ends at an error or an empty piece, and the first
    // image without any data ends the scan.
    std::vector<uint8_t> chunk(1 << 16);
    for (int image = 0; image < 8; ++image) {
        scanner_image_record record{};
        s.get_image_info(&record, int(sizeof record));
        bool any = false;
        for (int piece = 0; piece < 4096; ++piece) {
            unsigned length = unsigned(chunk.size());
            const uint32_t r = s.read_image_data(chunk.data(), &length);
            any |= length != 0;
            if (r != 0 || length == 0) break;
        }
        if (!any) break;
    }
}

}  // namespace

// Returns whether the scanner opened with status 0; how the reads or the scan went does not show
// in the result. Each return releases the io object.
bool drive_scanner(const devices::supported_device& row, libusb_device* device) {
    libusb_device_descriptor desc{};
    device->get_device_descriptor(&desc);
    auto* io = new usb_io(nullptr, device, desc.bcdUSB, desc.idVendor, desc.idProduct,
                          device->get_device_address());
    io->open();
    if (!io->is_open()) {
        io->release();
        return false;
    }
    std::unique_ptr<lumo_scanner> scanner;
    try {
        scanner.reset(make_family_scanner(row.kind, row.name, row.code, io));
        // The factory may give no scanner, which then counts as not opened.
        if (scanner) scanner->open_device();
    } catch (const std::exception&) {
        // The manager answers an exception of the open as damaged data.
        scanner.reset();
    }
    const bool opened = scanner && scanner->get_status() == 0;
    if (opened) {
        scanner->set_device_name(row.model);
        read_information(*scanner);
        if (scanner->start() == 0) read_images(*scanner);
        // Also called when start failed.
        scanner->stop();
    }
    if (scanner) scanner->close(true);
    // The scanner was built on io, so it is closed and destroyed before io is released.
    scanner.reset();
    io->release();
    return opened;
}

}  // namespace qarn::fuzz
