/*
 * Opens one USB device for one holder at a time, finds its endpoints, claims their interfaces and
 * moves data, turning transport errors into status codes. open() takes the ownership record first,
 * then the handle, and init() fills the endpoint table that claiming and the bulk and interrupt
 * transfers read. note_begin() and note_answer() surround each transfer and track since when the
 * device has been silent. last_status_ holds the latest result and is what a transfer returns
 * while no handle is open. close() undoes an open and may be repeated.
 */
#include "api/usb/usb_io.h"

#include <cstdlib>
#include <cstring>
#include <vector>

#include "api/usb/device_arbitration.h"
#include "api/usb/usb_log.h"
#include "api/usb/usb_status.h"
#include "api/util/clock.h"
#include "api/util/text_services.h"

namespace qarn {
namespace usb {
namespace {

const char* const k_transfer_names[] = {"control", "isochronous", "bulk", "interrupt",
                                        "bulk-stream"};
const char* const k_transfer_type_names[] = {
    "LIBUSB_TRANSFER_TYPE_CONTROL", "LIBUSB_TRANSFER_TYPE_ISOCHRONOUS", "LIBUSB_TRANSFER_TYPE_BULK",
    "LIBUSB_TRANSFER_TYPE_INTERRUPT", "LIBUSB_TRANSFER_TYPE_BULK_STREAM"};

// Length of both name tables above and the bound tested before they are indexed, so the three must
// change together.
constexpr int k_type_count = 5;
constexpr uint8_t k_class_still_image = 6;
constexpr uint8_t k_class_vendor = 255;
// In milliseconds, tested before the time-out grows and not after: 9999 still becomes 14998, and
// from 10000 on it stays as it is.
constexpr uint32_t k_timeout_growth_limit = 10000;

}  // namespace

// The vendor id takes the top 16 bits, the product id the next 16 and the hash of the location the
// low 32. For 0x1234 and 0x3010 the upper half is 0x12343010. Devices of the same model differ
// only in the hash, so every holder must build the key from the same location text.
uint64_t make_device_key(uint16_t vendor_id, uint16_t product_id, const std::string& location) {
    uint32_t hash = 2166136261u;  // FNV-1a
    // Reading the bytes as unsigned keeps values above 0x7F from being sign-extended into the
    // hash. The product wraps at 32 bits, as the hash requires.
    for (unsigned char c : location) hash = (hash ^ c) * 16777619u;
    return static_cast<uint64_t>(vendor_id) << 48 | static_cast<uint64_t>(product_id) << 32 | hash;
}

usb_io::usb_io(libusb_context* ctx, libusb_device* device, uint16_t bcd_usb, uint16_t vendor_id,
               uint16_t product_id, uint8_t address)
    : key_(make_device_key(vendor_id, product_id, libusb_get_device_location(device))),
      ctx_(ctx),
      device_(libusb_ref_device(device)),
      bcd_usb_(bcd_usb),
      vendor_id_(vendor_id),
      product_id_(product_id),
      address_(address),
      last_status_(USB_STATUS_NOT_START) {
    // Nothing is open yet. The object holds its own reference on the device until the destructor,
    // and transfers return USB_STATUS_NOT_START until open() is called.
    reset_endpoints();
}

usb_io::~usb_io() {
    close();
    libusb_unref_device(device_);
}

void usb_io::add_ref() { ref_count_.fetch_add(1); }

int usb_io::release() {
    // The count comes from the atomic subtraction itself, so exactly one caller sees 0, and no
    // member is read after the object may have been deleted.
    const int32_t left = ref_count_.fetch_sub(1) - 1;
    if (left == 0) delete this;
    return left;
}

usb_device_identity usb_io::identity() const {
    usb_device_identity id;
    libusb_get_device_identity(device_, &id);
    return id;
}

std::string usb_io::address_text() const {
    char text[32];
    int size = sizeof(text);
    // An empty text succeeds with size 0, and one that does not fit in 32 bytes fails. Both fall
    // back to the pointer's text, so logs always name something.
    if (libusb_get_instance_text(device_, text, &size) == LIBUSB_SUCCESS && size > 0) return text;
    return hex_pointer_string(device_);
}

// May be called while closed: the value is kept and open() applies it to the pipes. The previous
// value is returned so that a caller can restore it.
uint32_t usb_io::set_timeout(uint32_t ms) {
    const uint32_t previous = timeout_;
    timeout_ = ms;
    if (handle_) libusb_set_pipe_timeout(handle_, ms);
    return previous;
}

// ---------------------------------------------------------------------------------------------
// Opening and closing

bool usb_io::take_owner() {
    if (owner_) owner_->release();
    owner_ = new shared_memory(key_, 1024);
    if (owner_->is_owner()) return true;
    // The holder's text is copied before the record is released, since the message below still
    // needs it.
    const std::string holder = owner_->holder();
    owner_->release();
    owner_ = nullptr;
    last_status_ = USB_STATUS_OPENED_BY_OTHER;
    std::string text = from_default_language("设备已经被进程 '%s' 占用");
    const size_t at = text.find("%s");
    // The holder is inserted by hand into the translated text; a translation without "%s" is used
    // unchanged.
    if (at != std::string::npos) text.replace(at, 2, holder);
    error_text_ = text;
    USB_LOG_CRITICAL("Open failed: %s", error_text_.c_str());
    return false;
}

void usb_io::open() {
    // Ownership is settled before libusb is called, so a device held elsewhere is left alone.
    // Nothing is returned: the outcome is in last_status_ and error_text_.
    if (!take_owner()) return;
    if (held_device_) libusb_unref_device(held_device_);
    held_device_ = libusb_ref_device(device_);
    libusb_device_handle* handle = nullptr;
    const int r = libusb_open(device_, &handle);
    USB_LOG_INFO("call libusb_open(%s, %s) = %s", hex_pointer_string(device_).c_str(),
                 hex_pointer_string(handle).c_str(), libusb_error_name(r));
    if (r != LIBUSB_SUCCESS) {
        last_status_ = usb_error_to_status(r);
        // The version is binary-coded decimal: 0x0210 is printed as USB2.1.
        USB_LOG_CRITICAL("Open USB%u.%u-%s failed: %s", bcd_usb_ >> 8u, (bcd_usb_ >> 4u) & 0xFu,
                         address_text().c_str(), libusb_error_name(r));
        if (r == LIBUSB_ERROR_ACCESS)
            USB_LOG_CRITICAL(
                "No permission to open the scanner: the udev rule %s gives it to the "
                "user at the seat and to the group 'scanner'; install it, or join "
                "the group",
                QARN_UDEV_RULE_FILE);
        error_text_ = usb_status_description(last_status_);
        // Nothing of the device is kept: the owner record goes with the failed open.
        owner_->release();
        owner_ = nullptr;
        libusb_unref_device(held_device_);
        held_device_ = nullptr;
        return;
    }
    handle_ = handle;
    libusb_set_pipe_timeout(handle_, timeout_);
    init();
}

void usb_io::init() {
    // claim_interfaces() returns last_status_ and changes it only on failure, so it has to be OK
    // before the claim.
    last_status_ = USB_STATUS_OK;
    find_endpoints();
    if (slot(LIBUSB_TRANSFER_TYPE_BULK, true).address == 0xFF ||
        slot(LIBUSB_TRANSFER_TYPE_BULK, false).address == 0xFF) {
        USB_LOG_CRITICAL("No bulk endpoint found! now get from openned instance!");
        // The address 0xFF marks an empty slot. The open handle's pipes give only addresses, so
        // interface numbers stay as they were in the records.
        libusb_enum_pipes(handle_, &usb_io::endpoint_from_pipe, this);
    }
    const int claimed = claim_interfaces(true);
    if (claimed != USB_STATUS_OK) {
        close();
        // Stored after close(), because releasing the interfaces there sets last_status_ to OK and
        // would hide the failure.
        last_status_ = claimed;
        return;
    }
    libusb_device_descriptor desc{};
    char product[128] = {};
    if (libusb_get_device_descriptor(device_, &desc) == LIBUSB_SUCCESS && desc.iProduct) {
        libusb_get_string_descriptor_ascii(
            handle_, desc.iProduct, reinterpret_cast<unsigned char*>(product), sizeof(product) - 1);
    }
    // A text as long as the buffer comes without terminator: end it before searching it.
    product[sizeof(product) - 1] = '\0';
    USB_LOG_INFO("Device Product is: '%s'", product);
    const char* v = strstr(product, "(V");
    // "Echo Scanner(V2.5)" gives 2.5, cut to 2. A product text without "(V", or one that could not
    // be read, counts as version 1.
    version_ = v ? static_cast<int32_t>(strtod(v + 2, nullptr)) : 1;
}

int usb_io::close() {
    if (owner_) {
        owner_->release();
        owner_ = nullptr;
    }
    if (handle_) {
        // Interfaces are released while the handle is still open and before reset_endpoints()
        // wipes the marks that tell which were claimed.
        claim_interfaces(false);
        libusb_close(handle_);
        handle_ = nullptr;
    }
    reset_endpoints();
    if (held_device_) {
        libusb_unref_device(held_device_);
        held_device_ = nullptr;
    }
    return USB_STATUS_OK;
}

void usb_io::close_offline() {
    // The status is set after close(), which may leave it at OK. Later transfers find no handle
    // and then report the lost device.
    close();
    last_status_ = USB_STATUS_DEVICE_NOT_FOUND;
}

// ---------------------------------------------------------------------------------------------
// Endpoints

void usb_io::reset_endpoints() {
    for (auto& e : endpoints_) e = endpoint_record{};
}

// Keeps one endpoint for each transfer type and direction, gathered from the alternate settings of
// all readable configurations. Configurations that cannot be read are skipped.
void usb_io::find_endpoints() {
    libusb_device_descriptor desc{};
    if (libusb_get_device_descriptor(device_, &desc) != LIBUSB_SUCCESS) {
        USB_LOG_WARN("Get device descriptor of device(%s) failed.", address_text().c_str());
        return;
    }
    reset_endpoints();
    uint8_t filled_class[endpoint_slots] = {};
    bool found = false;
    for (uint8_t c = 0; c < desc.bNumConfigurations; ++c) {
        libusb_config_descriptor* config = nullptr;
        if (libusb_get_config_descriptor(device_, c, &config) != LIBUSB_SUCCESS || !config)
            continue;
        for (size_t i = 0; i < config->interface.size(); ++i) {
            const libusb_interface& intf = config->interface[i];
            if (intf.altsetting.empty()) continue;
            // The class of the first alternate setting decides for the whole interface, even where
            // a later setting differs.
            const uint8_t cls = intf.altsetting[0].bInterfaceClass;
            if (cls != k_class_still_image && cls != k_class_vendor) continue;
            for (const auto& alt : intf.altsetting) {
                for (const auto& ep : alt.endpoint) {
                    const int type = ep.bmAttributes;  // taken whole
                    // Attributes with higher bits set, such as 0x05 for an isochronous endpoint
                    // with synchronisation bits, are passed over, as they would index beyond the
                    // name table.
                    if (type >= k_type_count) continue;
                    USB_LOG_INFO("Found endpoint(%x) for device(VID: %x, PID: %x) of %s",
                                 ep.bEndpointAddress, vendor_id_, product_id_,
                                 k_transfer_names[type]);
                    found = true;
                    const bool in = (ep.bEndpointAddress & 0x80) != 0;
                    // The IN slot comes before the OUT slot of each type: bulk (2) uses 4 and 5,
                    // interrupt (3) uses 6 and 7.
                    const int index = type * 2 + !in;
                    endpoint_record& rec = endpoints_[index];
                    // The first endpoint found keeps its slot, with one exception: a still-image
                    // interface displaces an endpoint that came from a vendor-specific one. Within
                    // the same class, later endpoints are ignored.
                    if (rec.address != 0xFF &&
                        !(filled_class[index] != k_class_still_image && cls == k_class_still_image))
                        continue;
                    // The address is kept whole: masking it would name another endpoint.
                    rec.address = ep.bEndpointAddress;
                    rec.configuration = config->bConfigurationValue;
                    rec.interface_number = alt.bInterfaceNumber;
                    rec.claimed = 0;
                    rec.max_packet = ep.wMaxPacketSize;
                    filled_class[index] = cls;
                    USB_LOG_INFO(
                        "   Endpoint address = 0x%02x, origin = 0x%02x, max packet: 0x%x, "
                        "interface class(0x%02x)",
                        rec.address, ep.bEndpointAddress, rec.max_packet, cls);
                }
            }
        }
        libusb_free_config_descriptor(config);
    }
    if (!found)
        USB_LOG_CRITICAL("No endpoint has been found on device (VID: %x, PID: %x)", vendor_id_,
                         product_id_);
}

bool usb_io::endpoint_from_pipe(uint8_t endpoint, int pipe_type, void* self) {
    auto* io = static_cast<usb_io*>(self);
    // Here the last pipe of a type and direction wins, replacing an address that find_endpoints()
    // may have stored.
    if (pipe_type >= 0 && pipe_type < k_type_count)
        io->slot(pipe_type, (endpoint & 0x80) != 0).address = endpoint;
    return true;
}

int usb_io::claim_interfaces(bool claim) {
    if (!claim) {
        // Only the records marked below are released, which gives one release for each successful
        // claim.
        for (auto& e : endpoints_)
            if (e.claimed) {
                libusb_release_interface(handle_, e.interface_number);
                e.claimed = 0;
            }
        last_status_ = USB_STATUS_OK;
        return last_status_;
    }
    std::vector<int> claimed;
    for (int type = 0; type < k_type_count; ++type) {
        for (int in = 1; in >= 0; --in) {
            endpoint_record& rec = slot(type, in != 0);
            if (rec.address == 0xFF) continue;
            bool listed = false;
            // Several endpoints often share an interface, which may be claimed once only. With
            // bulk IN, bulk OUT and interrupt IN on interface 0, the first claims it and the other
            // two find it listed.
            for (int c : claimed) listed |= c == rec.interface_number;
            if (listed) continue;
            if (!in && rec.interface_number == slot(type, true).interface_number) continue;
            const int r = libusb_claim_interface(handle_, rec.interface_number);
            if (r != LIBUSB_SUCCESS) {
                USB_LOG_CRITICAL("claim %s interface %d failed: %s", k_transfer_type_names[type],
                                 rec.interface_number, libusb_error_name(r));
                last_status_ = USB_STATUS_CLAIM_INTERFACE_FAILED;
                // The remaining interfaces are still tried. A later success does not clear the
                // failure, so the caller sees it and can undo the claims that worked.
                continue;
            }
            rec.claimed = 1;
            claimed.push_back(rec.interface_number);
            USB_LOG_INFO("claimed %s interface %d", k_transfer_type_names[type],
                         rec.interface_number);
        }
    }
    return last_status_;
}

// ---------------------------------------------------------------------------------------------
// Transfers

int usb_io::check_transfer(const endpoint_record& ep, const int* length) const {
    // -1 means the transfer may go ahead; any other value is the status to return. Without a
    // handle that is last_status_, which keeps the reason why the device is not open.
    if (!handle_) return last_status_;
    if (ep.address == 0xFF) return USB_STATUS_DEVICE_NOT_SUPPORT;
    if (!length) return USB_STATUS_INVALID_PARAMETER;
    return -1;
}

int usb_io::read_bulk(void* buffer, int* length) {
    const endpoint_record& ep = slot(LIBUSB_TRANSFER_TYPE_BULK, true);
    const int check = check_transfer(ep, length);
    if (check != -1) return check;
    int got = 0;
    note_begin();
    int r = libusb_bulk_transfer(handle_, ep.address, static_cast<unsigned char*>(buffer), *length,
                                 &got, timeout_);
    if (r != LIBUSB_SUCCESS) {
        USB_LOG_ERROR("read_bulk(%x, %d/%d) = %s", ep.address, got, *length, libusb_error_name(r));
        // A time-out that still filled the buffer lost nothing and counts as success. The time-out
        // is then raised by half for later transfers, for example from 300 to 450 and then to 675.
        if (r == LIBUSB_ERROR_TIMEOUT && got == *length) {
            r = LIBUSB_SUCCESS;
            if (timeout_ < k_timeout_growth_limit) {
                const uint32_t grown = static_cast<uint32_t>(timeout_ * 1.5);
                USB_LOG_ERROR(
                    "    Read full length, we consider it as success, and increament "
                    "timeout from %d to %d",
                    static_cast<int>(timeout_), static_cast<int>(grown));
                set_timeout(grown);
            }
        }
    }
    *length = got;
    last_status_ = usb_error_to_status(r);
    return note_answer(last_status_, got);
}

// On return *length holds the total sent, also after a failure, and the optional last_count the
// bytes of the final attempt alone.
int usb_io::write_bulk(void* buffer, int* length, uint64_t* last_count) {
    const endpoint_record& ep = slot(LIBUSB_TRANSFER_TYPE_BULK, false);
    if (handle_ && ep.address == 0xFF)
        USB_LOG_WARN("usb manager: write bulk failed, usb out port is not exists!");
    const int check = check_transfer(ep, length);
    if (check != -1) return check;
    auto* data = static_cast<unsigned char*>(buffer);
    const int requested = *length;
    int sent = 0;
    int moved = 0;
    note_begin();
    int status = usb_error_to_status(
        libusb_bulk_transfer(handle_, ep.address, data, requested, &moved, timeout_));
    sent += moved;
    // Resumes after a time-out or a busy device, but only if the last attempt moved something, so
    // a silent device cannot keep the loop running. With 40 of 100 bytes sent, the next attempt
    // starts at byte 40 and asks for 60.
    while (sent < requested && (status == USB_STATUS_TIMEOUT || status == USB_STATUS_DEVICE_BUSY) &&
           moved > 0) {
        moved = 0;
        status = usb_error_to_status(libusb_bulk_transfer(handle_, ep.address, data + sent,
                                                          requested - sent, &moved, timeout_));
        sent += moved;
    }
    *length = sent;
    last_status_ = status;
    if (last_count) *last_count = static_cast<uint64_t>(moved);
    return note_answer(status, sent);
}

int usb_io::read_interrupt(void* buffer, int* length) {
    const endpoint_record& ep = slot(LIBUSB_TRANSFER_TYPE_INTERRUPT, true);
    if (handle_ && ep.address == 0xFF)
        USB_LOG_WARN("usb manager: read interrupt failed, usb out port is not exists!");
    const int check = check_transfer(ep, length);
    if (check != -1) return check;
    int got = 0;
    note_begin();
    const int r = libusb_interrupt_transfer(
        handle_, ep.address, static_cast<unsigned char*>(buffer), *length, &got, timeout_);
    *length = got;
    last_status_ = usb_error_to_status(r);
    return note_answer(last_status_, got);
}

int usb_io::control_io(uint8_t type, uint8_t request, uint16_t value, uint16_t index, void* data,
                       int* length) {
    // Control transfers use no slot of the endpoint table, so check_transfer() is not used and a
    // device without bulk endpoints can still be reached.
    if (!handle_) return last_status_;
    if (!length) return USB_STATUS_INVALID_PARAMETER;
    note_begin();
    const int r = libusb_control_transfer(handle_, type, request, value, index,
                                          static_cast<unsigned char*>(data),
                                          static_cast<uint16_t>(*length & 0xFFFF), timeout_);
    // Positive results are byte counts. Zero and the negative error codes both continue below,
    // where *length becomes 0 and the result is logged.
    if (r > 0) {
        *length = r;
        last_status_ = USB_STATUS_OK;
        return note_answer(last_status_, r);
    }
    *length = 0;
    USB_LOG_INFO("libusb_control_transfer(%x, %x, %d, %d) = %s", type, request, value, index,
                 libusb_error_name(r));
    last_status_ = usb_error_to_status(r);
    return note_answer(last_status_, 0);
}

void usb_io::note_begin() {
    uint64_t none = 0;
    const uint64_t now = current_clock().now_ms();
    // Sets the time only if none is stored, so a row of unanswered transfers keeps the start of
    // the first. As 0 means "none", a clock reading of 0 is stored as 1.
    unanswered_since_ms_.compare_exchange_strong(none, now ? now : 1);
}

// Passes the status through so that transfers can end with it. When nothing was answered the
// stored time stays, and the silence is measured on through the next transfer.
int usb_io::note_answer(int status, int moved) {
    // A device that is busy answers; a time-out or a broken exchange with nothing moved does not.
    if (status == USB_STATUS_OK || status == USB_STATUS_DEVICE_BUSY || moved > 0)
        unanswered_since_ms_ = 0;
    return status;
}

}  // namespace usb
}  // namespace qarn
