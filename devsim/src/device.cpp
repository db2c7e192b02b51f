// The device framework: descriptors, standard requests, fault injection and the default
// endpoint behaviour (queued bulk-IN bytes, queued interrupt packets, a control table).
#include "usbsim/device.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdlib>

#include "usbsim/server.h"
#include "usbsim/text.h"

namespace qarn::usbsim {

namespace {

void put16(bytes& b, uint16_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}

// UTF-8 to UTF-16; invalid sequences become U+FFFD.
std::u16string utf16_from_utf8(const std::string& s) {
    std::u16string out;
    size_t i = 0;
    while (i < s.size()) {
        unsigned char c = static_cast<unsigned char>(s[i]);
        uint32_t cp = 0xFFFD;
        size_t n = 1;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < s.size()) {
            cp = ((c & 0x1F) << 6) | (s[i + 1] & 0x3F);
            n = 2;
        } else if ((c & 0xF0) == 0xE0 && i + 2 < s.size()) {
            cp = ((c & 0x0F) << 12) | ((s[i + 1] & 0x3F) << 6) | (s[i + 2] & 0x3F);
            n = 3;
        } else if ((c & 0xF8) == 0xF0 && i + 3 < s.size()) {
            cp = ((c & 0x07) << 18) | ((s[i + 1] & 0x3F) << 12) | ((s[i + 2] & 0x3F) << 6) |
                 (s[i + 3] & 0x3F);
            n = 4;
        }
        if (cp >= 0x10000 && cp <= 0x10FFFF) {
            cp -= 0x10000;
            out.push_back(static_cast<char16_t>(0xD800 + (cp >> 10)));
            out.push_back(static_cast<char16_t>(0xDC00 + (cp & 0x3FF)));
        } else {
            out.push_back(static_cast<char16_t>(cp > 0xFFFF ? 0xFFFD : cp));
        }
        i += n;
    }
    return out;
}

struct named_error {
    const char* name;
    int code;
};
const named_error error_names[] = {
    {"success", success},
    {"io", error_io},
    {"invalid_param", error_invalid_param},
    {"access", error_access},
    {"no_device", error_no_device},
    {"not_found", error_not_found},
    {"busy", error_busy},
    {"timeout", error_timeout},
    {"overflow", error_overflow},
    {"pipe", error_pipe},
    {"interrupted", error_interrupted},
    {"no_mem", error_no_mem},
    {"not_supported", error_not_supported},
    {"other", error_other},
};

std::string lower(std::string s) {
    for (char& c : s) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

endpoint_descriptor make_endpoint(uint8_t address, transfer_type type, uint16_t max_packet_size,
                                  uint8_t interval) {
    endpoint_descriptor e;
    e.bEndpointAddress = address;
    e.bmAttributes = static_cast<uint8_t>(type);
    e.wMaxPacketSize = max_packet_size;
    e.bInterval = interval;
    return e;
}

config_descriptor one_interface_configuration(uint8_t interface_class,
                                              std::vector<endpoint_descriptor> endpoints) {
    interface_descriptor alt;
    alt.bInterfaceClass = interface_class;
    alt.bNumEndpoints = static_cast<uint8_t>(endpoints.size());
    alt.endpoint = std::move(endpoints);
    config_descriptor c;
    c.bNumInterfaces = 1;
    c.interface.push_back(interface{{std::move(alt)}});
    return c;
}

int parse_late_reads_setting(const std::string& key, const std::string& text,
                             late_reads_setting& out, std::string& error) {
    if (key != "late-status" && key != "late-image" && key != "late-reads" && key != "late-part")
        return 0;
    unsigned long v = 0;
    if (!parse_number(text, key == "late-reads" ? 100 : 1000000, v) || v == 0) {
        error = "bad value '" + text + "' for " + key;
        return -1;
    }
    if (key == "late-status")
        out.status_sheet = int(v);
    else if (key == "late-image")
        out.image_sheet = int(v);
    else if (key == "late-part")
        out.part = size_t(v);
    else
        out.reads = unsigned(v);
    return 1;
}

bool parse_fault_kind(const std::string& text, fault_kind& out) {
    static const std::pair<const char*, fault_kind> kinds[] = {
        {"delay", fault_kind::delay},          {"timeout", fault_kind::timeout},
        {"short", fault_kind::short_transfer}, {"partial", fault_kind::partial_transfer},
        {"error", fault_kind::error},          {"stall", fault_kind::stall},
        {"unplug", fault_kind::unplug},
    };
    for (const auto& k : kinds) {
        if (text == k.first) {
            out = k.second;
            return true;
        }
    }
    return false;
}

bool parse_error(const std::string& text, int& out) {
    if (text.empty()) return false;
    char* end = nullptr;
    long v = std::strtol(text.c_str(), &end, 0);
    if (end && *end == '\0') {
        if (v > 0 || v < -99) return false;
        out = static_cast<int>(v);
        return true;
    }
    std::string t = lower(text);
    const std::string prefix = "libusb_error_";
    if (t.compare(0, prefix.size(), prefix) == 0) t = t.substr(prefix.size());
    if (t == "libusb_success") t = "success";
    for (const auto& e : error_names) {
        if (t == e.name) {
            out = e.code;
            return true;
        }
    }
    return false;
}

// --- transfer_context ---

bool transfer_context::aborted() const { return state_.abort_status != 0 || !plugged_; }

int transfer_context::abort_status() const {
    if (!plugged_) return error_no_device;
    return state_.abort_status != 0 ? state_.abort_status : error_interrupted;
}

bool transfer_context::wait(const std::function<bool()>& ready) {
    cv_.wait(lock_, [&] { return aborted() || ready(); });
    return !aborted();
}

bool transfer_context::sleep_ms(unsigned ms) {
    auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    cv_.wait_until(lock_, until, [&] { return aborted(); });
    return !aborted();
}

// --- device ---

device::device(std::string name) : name_(std::move(name)) { configurations_.emplace_back(); }

device::~device() = default;

void device::set_device_descriptor(const device_descriptor& d) {
    std::lock_guard<std::mutex> lock(mutex_);
    descriptor_ = d;
}

device_descriptor device::device_descriptor_copy() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return descriptor_;
}

void device::add_configuration(const config_descriptor& c) {
    std::lock_guard<std::mutex> lock(mutex_);
    configurations_.push_back(c);
    descriptor_.bNumConfigurations = static_cast<uint8_t>(configurations_.size());
}

void device::set_configurations(const std::vector<config_descriptor>& c) {
    std::lock_guard<std::mutex> lock(mutex_);
    configurations_ = c;
    raw_configurations_.clear();
    descriptor_.bNumConfigurations = static_cast<uint8_t>(configurations_.size());
    active_config_ = configurations_.empty() ? 0 : configurations_.front().bConfigurationValue;
}

void device::set_raw_configuration(uint8_t index, bytes raw) {
    std::lock_guard<std::mutex> lock(mutex_);
    raw_configurations_[index] = std::move(raw);
}

void device::set_identity(uint16_t vendor_id, uint16_t product_id, const std::string& manufacturer,
                          const std::string& product, const std::string& serial) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        descriptor_.idVendor = vendor_id;
        descriptor_.idProduct = product_id;
        descriptor_.iManufacturer = manufacturer.empty() ? 0 : 1;
        descriptor_.iProduct = product.empty() ? 0 : 2;
        descriptor_.iSerialNumber = serial.empty() ? 0 : 3;
    }
    if (!manufacturer.empty()) set_string(1, manufacturer);
    if (!product.empty()) set_string(2, product);
    if (!serial.empty()) set_string(3, serial);
}

void device::set_languages(const std::vector<uint16_t>& languages) {
    std::lock_guard<std::mutex> lock(mutex_);
    languages_ = languages;
}

void device::set_string(uint8_t index, const std::string& utf8, uint16_t language) {
    std::lock_guard<std::mutex> lock(mutex_);
    std::u16string text = utf16_from_utf8(utf8);
    if (language != 0) {
        strings_[{index, language}] = text;
        return;
    }
    for (uint16_t l : languages_) strings_[{index, l}] = text;
}

void device::set_speed(uint8_t libusb_speed) {
    std::lock_guard<std::mutex> lock(mutex_);
    speed_ = libusb_speed;
}

void device::hide_descriptor(uint8_t type, int index) {
    std::lock_guard<std::mutex> lock(mutex_);
    hidden_descriptors_.insert({type, index});
}

void device::hide_pipe(uint8_t endpoint) {
    std::lock_guard<std::mutex> lock(mutex_);
    hidden_pipes_.insert(endpoint);
}

void device::set_control_reply(const control_reply& r) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& e : control_table_) {
        if (e.request_type == r.request_type && e.request == r.request && e.value == r.value &&
            e.index == r.index) {
            e = r;
            return;
        }
    }
    control_table_.push_back(r);
}

std::vector<control_record> device::control_log() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return control_log_;
}

void device::push_bulk_in_locked(uint8_t endpoint, const uint8_t* data, size_t n) {
    auto& q = bulk_in_[endpoint];
    q.insert(q.end(), data, data + n);
    cv_.notify_all();
}

void device::push_bulk_in(uint8_t endpoint, const bytes& data) {
    std::lock_guard<std::mutex> lock(mutex_);
    push_bulk_in_locked(endpoint, data.data(), data.size());
}

size_t device::pending_bulk_in(uint8_t endpoint) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = bulk_in_.find(endpoint);
    return it == bulk_in_.end() ? 0 : it->second.size();
}

void device::push_interrupt(uint8_t endpoint, const bytes& packet) {
    std::lock_guard<std::mutex> lock(mutex_);
    interrupt_in_[endpoint].push_back(packet);
    cv_.notify_all();
}

void device::inject(const fault& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.push_back(f);
    cv_.notify_all();
}

void device::clear_faults() {
    std::lock_guard<std::mutex> lock(mutex_);
    faults_.clear();
    cv_.notify_all();
}

bool device::halted(uint8_t endpoint) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return halted_.count(endpoint) != 0;
}

void device::update(const std::function<void()>& f) {
    std::lock_guard<std::mutex> lock(mutex_);
    f();
    cv_.notify_all();
}

std::string device::command(const std::vector<std::string>& args) {
    if (args.empty()) return "error: no command";
    const std::string& verb = args[0];
    if (verb == "interrupt" || verb == "bulk-in") {
        bytes data;
        if (args.size() < 2 || !parse_hex_bytes(args[1], data))
            return "error: " + verb + " needs hex bytes";
        unsigned long ep;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            ep = first_in_endpoint(verb == "interrupt" ? transfer_type::interrupt
                                                       : transfer_type::bulk);
        }
        if (args.size() > 2 && !parse_number(args[2], 0xFF, ep)) return "error: bad endpoint";
        if (ep == 0) return "error: no such endpoint";
        if (verb == "interrupt") {
            push_interrupt(uint8_t(ep), data);
        } else {
            push_bulk_in(uint8_t(ep), data);
        }
        return "ok";
    }
    if (verb == "control") {
        std::vector<std::string> rest(args.begin() + 1, args.end());
        settings s = split_settings(rest, nullptr);
        control_reply r;
        unsigned long v;
        if (!s.count("type") || !parse_number(s["type"], 0xFF, v))
            return "error: control needs type=";
        r.request_type = uint8_t(v);
        if (!s.count("request") || !parse_number(s["request"], 0xFF, v))
            return "error: control needs request=";
        r.request = uint8_t(v);
        if (s.count("value")) {
            if (!parse_number(s["value"], 0xFFFF, v)) return "error: bad value=";
            r.value = int(v);
        }
        if (s.count("index")) {
            if (!parse_number(s["index"], 0xFFFF, v)) return "error: bad index=";
            r.index = int(v);
        }
        if (s.count("data") && !parse_hex_bytes(s["data"], r.data)) return "error: bad data=";
        if (s.count("status") && !parse_error(s["status"], r.status)) return "error: bad status=";
        set_control_reply(r);
        return "ok";
    }
    return "error: model '" + model() + "' has no command '" + verb + "'";
}

uint8_t device::first_in_endpoint(transfer_type type) const {
    if (const config_descriptor* c = active_configuration()) {
        for (const auto& itf : c->interface)
            for (const auto& alt : itf.altsetting)
                for (const auto& e : alt.endpoint)
                    if (e.type() == type && (e.bEndpointAddress & 0x80)) return e.bEndpointAddress;
    }
    return 0;
}

bool device::plugged() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return plugged_;
}

void device::unplug() {
    server* s;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        s = plugged_ ? server_ : nullptr;
    }
    if (s) s->unplug(name_);
}

device_info device::info() const {
    std::lock_guard<std::mutex> lock(mutex_);
    device_info i;
    i.name = name_;
    i.session = session_;
    i.vendor_id = descriptor_.idVendor;
    i.product_id = descriptor_.idProduct;
    i.port = port_;
    i.address = address_;
    i.speed = speed_;
    if (const config_descriptor* c = active_configuration()) {
        std::set<uint8_t> seen;
        for (const auto& itf : c->interface) {
            for (const auto& alt : itf.altsetting) {
                for (const auto& e : alt.endpoint) {
                    const uint8_t a = e.bEndpointAddress;
                    if (hidden_pipes_.count(a) || !seen.insert(a).second) continue;
                    i.pipes.push_back({a, e.type(), e.wMaxPacketSize, e.bInterval});
                }
            }
        }
    }
    return i;
}

void device::attach(server* s, uint64_t session, uint8_t port, uint8_t address) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        server_ = s;
        session_ = session;
        port_ = port;
        address_ = address;
        plugged_ = true;
        on_plugged();
    }
}

void device::detach() {
    std::lock_guard<std::mutex> lock(mutex_);
    plugged_ = false;
    server_ = nullptr;
    cv_.notify_all();
}

void device::abort_request(transfer_context::state& st, int status) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (st.abort_status == 0) st.abort_status = status;
    cv_.notify_all();
}

void device::on_plugged() {
    bulk_in_.clear();
    interrupt_in_.clear();
    halted_.clear();
    if (!configurations_.empty()) active_config_ = configurations_.front().bConfigurationValue;
}

const config_descriptor* device::active_configuration() const {
    for (const auto& c : configurations_) {
        if (c.bConfigurationValue == active_config_) return &c;
    }
    return nullptr;
}

const endpoint_descriptor* device::find_endpoint(uint8_t address) const {
    const config_descriptor* c = active_configuration();
    if (!c) return nullptr;
    for (const auto& itf : c->interface)
        for (const auto& alt : itf.altsetting)
            for (const auto& e : alt.endpoint)
                if (e.bEndpointAddress == address) return &e;
    return nullptr;
}

bool device::descriptor_hidden(uint8_t type, uint8_t index) const {
    return hidden_descriptors_.count({type, -1}) || hidden_descriptors_.count({type, index});
}

void device::hold_reads_locked(uint8_t endpoint, const late_reads_setting& late) {
    fault f;
    f.kind = fault_kind::delay;
    f.endpoint = endpoint;
    f.count = late.reads;
    f.delay_ms = 3600u * 1000u;  // longer than any reader waits
    const endpoint_descriptor* ep = find_endpoint(endpoint);
    const bool bulk = ep && ep->type() == transfer_type::bulk;
    if (bulk && late.part > 0) {
        // The first read moves part of the answer before it gives up; the others none.
        fault part;
        part.kind = fault_kind::stalled_part;
        part.endpoint = endpoint;
        part.length = late.part;
        if (f.count > 1) {
            --f.count;
            faults_.insert(faults_.begin(), f);
        }
        faults_.insert(faults_.begin(), part);
        return;
    }
    faults_.insert(faults_.begin(), f);
}

bool device::take_fault(int endpoint, fault& out) {
    for (auto it = faults_.begin(); it != faults_.end(); ++it) {
        if (it->endpoint != any_endpoint && it->endpoint != endpoint) continue;
        out = *it;
        if (it->count == 1) {
            faults_.erase(it);
        } else if (it->count > 1) {
            --it->count;
        }
        return true;
    }
    return false;
}

transfer_result device::standard_control(const setup_packet& s, bytes& in_data) {
    const uint8_t recipient = s.request_type & 0x1F;
    switch (s.request) {
        case request_get_descriptor: {
            if (!s.in()) break;
            const uint8_t type = static_cast<uint8_t>(s.value >> 8);
            const uint8_t index = static_cast<uint8_t>(s.value);
            if (descriptor_hidden(type, index)) return {error_pipe, 0};
            if (type == descriptor_device && index == 0) {
                in_data = build_device_descriptor(descriptor_);
            } else if (type == descriptor_config && index < configurations_.size()) {
                auto raw = raw_configurations_.find(index);
                in_data = raw != raw_configurations_.end()
                              ? raw->second
                              : build_config_descriptor(configurations_[index]);
            } else if (type == descriptor_string && index == 0) {
                if (languages_.empty()) return {error_pipe, 0};
                in_data =
                    build_string_descriptor(std::u16string(languages_.begin(), languages_.end()));
            } else if (type == descriptor_string) {
                auto it = strings_.find({index, s.index});
                if (it == strings_.end()) return {error_pipe, 0};
                in_data = build_string_descriptor(it->second);
            } else {
                return {error_pipe, 0};
            }
            return {success, in_data.size()};
        }
        case request_get_configuration:
            if (!s.in()) break;
            in_data.assign(1, active_config_);
            return {success, 1};
        case request_set_configuration: {
            if (s.in()) break;
            uint8_t v = static_cast<uint8_t>(s.value);
            bool known = v == 0 || std::any_of(configurations_.begin(), configurations_.end(),
                                               [&](const config_descriptor& c) {
                                                   return c.bConfigurationValue == v;
                                               });
            if (!known) return {error_pipe, 0};
            active_config_ = v;
            return {success, 0};
        }
        case request_set_interface:
            if (s.in()) break;
            return {success, 0};
        case request_get_status: {
            if (!s.in()) break;
            uint16_t status = 0;
            if (recipient == 2) status = halted_.count(static_cast<uint8_t>(s.index)) ? 1 : 0;
            in_data.clear();
            put16(in_data, status);
            return {success, 2};
        }
        case request_clear_feature:
            if (s.in()) break;
            if (recipient == 2 && s.value == 0) {  // ENDPOINT_HALT
                uint8_t ep = static_cast<uint8_t>(s.index);
                halted_.erase(ep);
                on_pipe_reset(ep, false);
            }
            return {success, 0};
        default:
            break;
    }
    return {error_pipe, 0};
}

// Applies an injected fault to one request. True when the request ends here (its outcome is
// in `o`); otherwise `limit` may have shrunk and the request goes on. A stall of the control
// pipe lasts one request; a data pipe stays halted until it is cleared.
bool device::apply_fault(const fault& f, uint8_t endpoint, transfer_context& ctx,
                         std::unique_lock<std::mutex>& lock, size_t& limit, outcome& o) {
    switch (f.kind) {
        case fault_kind::delay:
            if (ctx.sleep_ms(f.delay_ms)) return false;
            o.result = {ctx.abort_status(), 0};
            o.drop = !plugged_;
            return true;
        case fault_kind::timeout:
            ctx.wait([] { return false; });
            o.result = {ctx.abort_status(), 0};
            o.drop = !plugged_;
            return true;
        case fault_kind::error:
            o.result = {f.error, 0};
            return true;
        case fault_kind::stall:
            if (endpoint != 0) halted_.insert(endpoint);
            o.result = {error_pipe, 0};
            return true;
        case fault_kind::unplug:
            lock.unlock();
            unplug();
            o.drop = true;
            return true;
        case fault_kind::short_transfer:
        case fault_kind::partial_transfer:
        case fault_kind::stalled_part:
            limit = std::min(limit, f.length);
            return false;
    }
    return false;
}

device::outcome device::run_control(const setup_packet& s, const bytes& out_data,
                                    unsigned timeout_ms, const transfer_context::state& st) {
    outcome o;
    std::unique_lock<std::mutex> lock(mutex_);
    transfer_context ctx(lock, cv_, plugged_, st, timeout_ms);
    if (!plugged_) {
        o.drop = true;
        return o;
    }
    fault f;
    bool faulty = take_fault(0, f);
    size_t limit = s.length;
    if (faulty && apply_fault(f, 0, ctx, lock, limit, o)) return o;
    bytes in;
    transfer_result r;
    if ((s.request_type & 0x60) == 0) {
        r = standard_control(s, in);
    } else {
        bytes out(out_data.begin(), out_data.begin() + std::min(limit, out_data.size()));
        r = on_control(ctx, s, out, in);
    }
    if (!plugged_) {
        o.drop = true;
        return o;
    }
    if (s.in()) {
        if (in.size() > limit) in.resize(limit);
        r.transferred = in.size();
        o.data = std::move(in);
    } else {
        r.transferred = std::min(r.transferred, limit);
    }
    if (faulty && f.kind == fault_kind::partial_transfer && r.status == success)
        r.status = error_timeout;
    o.result = r;
    return o;
}

device::outcome device::run_transfer(uint8_t endpoint, size_t length, const bytes& out_data,
                                     unsigned timeout_ms, const transfer_context::state& st) {
    outcome o;
    std::unique_lock<std::mutex> lock(mutex_);
    transfer_context ctx(lock, cv_, plugged_, st, timeout_ms);
    if (!plugged_) {
        o.drop = true;
        return o;
    }
    const endpoint_descriptor* ep = find_endpoint(endpoint);
    if (!ep || hidden_pipes_.count(endpoint) || ep->type() == transfer_type::control ||
        ep->type() == transfer_type::isochronous) {
        o.result = {error_not_found, 0};
        return o;
    }
    const transfer_type type = ep->type();
    const bool in = (endpoint & 0x80) != 0;
    if (halted_.count(endpoint)) {
        o.result = {error_pipe, 0};
        return o;
    }
    fault f;
    bool faulty = take_fault(endpoint, f);
    size_t limit = length;
    if (faulty && apply_fault(f, endpoint, ctx, lock, limit, o)) return o;
    transfer_result r;
    if (in) {
        bytes data;
        r = type == transfer_type::interrupt ? on_interrupt_in(ctx, endpoint, limit, data)
                                             : on_bulk_in(ctx, endpoint, limit, data);
        if (data.size() > limit) data.resize(limit);
        if (faulty && f.kind == fault_kind::stalled_part && r.status == success) {
            // The part went; the rest comes only after the read gave up.
            ctx.wait([] { return false; });
            r.status = error_timeout;
        }
        r.transferred = data.size();
        o.data = std::move(data);
    } else {
        size_t n = std::min(limit, out_data.size());
        r = type == transfer_type::interrupt ? on_interrupt_out(ctx, endpoint, out_data.data(), n)
                                             : on_bulk_out(ctx, endpoint, out_data.data(), n);
        r.transferred = std::min(r.transferred, n);
    }
    if (!plugged_) {
        o.drop = true;
        return o;
    }
    if (faulty && f.kind == fault_kind::partial_transfer && r.status == success)
        r.status = error_timeout;
    o.result = r;
    return o;
}

device::outcome device::run_halt(uint8_t endpoint, bool reset) {
    outcome o;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!plugged_) {
        o.drop = true;
        return o;
    }
    if (!find_endpoint(endpoint) || hidden_pipes_.count(endpoint)) {
        o.result = {error_not_found, 0};
        return o;
    }
    halted_.erase(endpoint);
    on_pipe_reset(endpoint, reset);
    cv_.notify_all();
    return o;
}

transfer_result device::on_control(transfer_context& ctx, const setup_packet& s,
                                   const bytes& out_data, bytes& in_data) {
    for (const auto& e : control_table_) {
        if (e.request_type != s.request_type || e.request != s.request) continue;
        if (e.value >= 0 && e.value != s.value) continue;
        if (e.index >= 0 && e.index != s.index) continue;
        if (e.status != success) return {e.status, 0};
        if (s.in()) {
            in_data = e.data;
            return {success, in_data.size()};
        }
        control_log_.push_back({s, out_data});
        return {success, out_data.size()};
    }
    return {error_pipe, 0};
}

transfer_result device::on_bulk_out(transfer_context& ctx, uint8_t endpoint, const uint8_t* data,
                                    size_t length) {
    return {success, length};
}

transfer_result device::on_bulk_in(transfer_context& ctx, uint8_t endpoint, size_t length,
                                   bytes& out) {
    if (length == 0) return {success, 0};
    auto& q = bulk_in_[endpoint];
    if (!ctx.wait([&] { return !q.empty(); })) return {ctx.abort_status(), 0};
    size_t n = std::min(length, q.size());
    out.assign(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(n));
    q.erase(q.begin(), q.begin() + static_cast<std::ptrdiff_t>(n));
    return {success, n};
}

transfer_result device::on_interrupt_in(transfer_context& ctx, uint8_t endpoint, size_t length,
                                        bytes& out) {
    auto& q = interrupt_in_[endpoint];
    if (!ctx.wait([&] { return !q.empty(); })) return {ctx.abort_status(), 0};
    bytes packet = std::move(q.front());
    q.pop_front();
    if (packet.size() > length) {
        packet.resize(length);
        out = std::move(packet);
        return {error_overflow, out.size()};
    }
    out = std::move(packet);
    return {success, out.size()};
}

transfer_result device::on_interrupt_out(transfer_context& ctx, uint8_t endpoint,
                                         const uint8_t* data, size_t length) {
    return {success, length};
}

}  // namespace qarn::usbsim
