// The simulator's client: device listing, descriptors and transfers over the device sockets.
#include "usbsim/client.h"

#include <dirent.h>
#include <errno.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>

#include "usbsim/wire.h"

namespace qarn::usbsim {

namespace {

// How long a device may take to answer a cancel or a greeting before its connection counts
// as dead.
constexpr int answer_grace_ms = 2000;
const char socket_suffix[] = ".usb";
constexpr size_t socket_suffix_len = sizeof(socket_suffix) - 1;

bool ends_with_suffix(const std::string& s) {
    return s.size() > socket_suffix_len &&
           s.compare(s.size() - socket_suffix_len, socket_suffix_len, socket_suffix) == 0;
}

}  // namespace

struct device_handle::connection {
    int fd = -1;
    std::mutex write_mutex;    // one writer at a time: the caller's request or a cancel
    uint32_t pending_seq = 0;  // request in flight, guarded by write_mutex
    // A timed-out request whose device has not answered its cancel yet (0: none). Its answer
    // comes first on the connection; IN data in it is the pipe's, for the pipe's next read.
    // Used only by the caller that holds the connection.
    uint32_t owed_seq = 0;
    uint8_t owed_kind = 0;
    uint8_t owed_endpoint = 0;
    size_t owed_capacity = 0;
    // What came of an answer the device stopped sending in the middle (its length prefix first);
    // the rest comes before anything else on the connection.
    std::vector<uint8_t> partial;
    ~connection() {
        if (fd >= 0) ::close(fd);
    }
};

const char* error_name(int code) {
    switch (code) {
        case success:
            return "LIBUSB_SUCCESS";
        case error_io:
            return "LIBUSB_ERROR_IO";
        case error_invalid_param:
            return "LIBUSB_ERROR_INVALID_PARAM";
        case error_access:
            return "LIBUSB_ERROR_ACCESS";
        case error_no_device:
            return "LIBUSB_ERROR_NO_DEVICE";
        case error_not_found:
            return "LIBUSB_ERROR_NOT_FOUND";
        case error_busy:
            return "LIBUSB_ERROR_BUSY";
        case error_timeout:
            return "LIBUSB_ERROR_TIMEOUT";
        case error_overflow:
            return "LIBUSB_ERROR_OVERFLOW";
        case error_pipe:
            return "LIBUSB_ERROR_PIPE";
        case error_interrupted:
            return "LIBUSB_ERROR_INTERRUPTED";
        case error_no_mem:
            return "LIBUSB_ERROR_NO_MEM";
        case error_not_supported:
            return "LIBUSB_ERROR_NOT_SUPPORTED";
        case error_other:
            return "LIBUSB_ERROR_OTHER";
        default:
            return "Unknown error";
    }
}

std::string default_dir() {
    const char* d = std::getenv("QARN_USBSIM_DIR");
    return d ? std::string(d) : std::string();
}

std::vector<std::string> list_devices(const std::string& dir) {
    std::vector<std::string> out;
    if (dir.empty()) return out;
    DIR* d = ::opendir(dir.c_str());
    if (!d) return out;
    std::string base = dir.back() == '/' ? dir : dir + "/";
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.empty() || name[0] == '.' || !ends_with_suffix(name)) continue;
        std::string full = base + name;
        struct stat st;
        if (::lstat(full.c_str(), &st) == 0 && S_ISSOCK(st.st_mode)) out.push_back(full);
    }
    ::closedir(d);
    std::sort(out.begin(), out.end());
    return out;
}

std::string device_name(const std::string& socket_path) {
    size_t slash = socket_path.find_last_of('/');
    std::string name = slash == std::string::npos ? socket_path : socket_path.substr(slash + 1);
    if (ends_with_suffix(name)) name.resize(name.size() - socket_suffix_len);
    return name;
}

namespace {

// Connects to the socket and greets the device. `expected_session` 0 accepts any device.
int connect_device(const std::string& path, uint64_t expected_session, device_info& info,
                   int& fd_out) {
    fd_out = -1;
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof(addr.sun_path)) return error_invalid_param;
    std::copy(path.begin(), path.end(), addr.sun_path);
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return error_no_mem;
    int r;
    do {
        r = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    } while (r < 0 && errno == EINTR);
    if (r < 0) {
        int e = errno;
        ::close(fd);
        return e == EACCES ? error_access : error_no_device;
    }
    std::vector<uint8_t> msg;
    wire::begin_request(msg, wire::kind_hello, 0);
    std::vector<uint8_t> reply;
    if (!wire::send_message(fd, msg)) {
        ::close(fd);
        return error_no_device;
    }
    int got = wire::read_message(fd, reply, answer_grace_ms);
    if (got != 1) {
        ::close(fd);
        // A device that does not even greet is busy, as one whose transfers time out.
        return got == 0 ? error_no_device : got == 2 ? error_timeout : error_io;
    }
    device_info parsed;
    if (!wire::check_hello_reply(reply, parsed)) {
        ::close(fd);
        return error_io;
    }
    if (expected_session != 0 && parsed.session != expected_session) {
        // Another device now answers at this path: ours has left.
        ::close(fd);
        return error_no_device;
    }
    info = std::move(parsed);
    fd_out = fd;
    return success;
}

}  // namespace

device_handle::device_handle(std::string socket_path) : path_(std::move(socket_path)) {}

device_handle::~device_handle() { close(); }

int device_handle::open() {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (open_) return error_busy;
    }
    device_info info;
    int fd = -1;
    int r = connect_device(path_, 0, info, fd);
    if (r != success) return r;
    auto c = std::make_shared<connection>();
    c->fd = fd;
    std::lock_guard<std::mutex> lock(mutex_);
    if (open_) return error_busy;
    info_ = std::move(info);
    closing_ = false;
    idle_.clear();
    idle_.push_back(c);
    late_in_.clear();
    open_ = true;
    gone_ = false;
    return success;
}

bool device_handle::is_open() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return open_;
}

namespace {

// Asks the device to end request `seq` with `status`; the caller holds the connection's write
// lock.
void send_cancel(int fd, uint32_t seq, int status) {
    std::vector<uint8_t> msg;
    wire::begin_request(msg, wire::kind_cancel, 0);
    wire::writer wr(msg);
    wr.u32(seq);
    wr.u32(static_cast<uint32_t>(status));
    wire::send_message(fd, msg);
}

}  // namespace

void device_handle::close() {
    std::unique_lock<std::mutex> lock(mutex_);
    if (!open_) return;
    open_ = false;
    closing_ = true;
    cancel_busy_locked();
    idle_cv_.wait(lock, [&] { return busy_.empty(); });
    idle_.clear();
}

void device_handle::cancel() {
    std::lock_guard<std::mutex> lock(mutex_);
    cancel_busy_locked();
}

void device_handle::cancel_busy_locked() {
    for (auto& c : busy_) {
        std::lock_guard<std::mutex> w(c->write_mutex);
        if (c->pending_seq != 0) send_cancel(c->fd, c->pending_seq, error_interrupted);
    }
}

void device_handle::mark_gone() {
    std::lock_guard<std::mutex> lock(mutex_);
    gone_ = true;
    idle_.clear();
}

std::shared_ptr<device_handle::connection> device_handle::acquire(int& status, uint8_t endpoint) {
    uint64_t session;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!open_ || gone_) {
            status = error_no_device;
            return nullptr;
        }
        if (!idle_.empty()) {
            // A connection that owes this pipe an answer first, so that the answer is taken
            // before anything the device sends the pipe after it; then one that owes nothing.
            auto pick = std::find_if(idle_.begin(), idle_.end(), [&](const auto& c) {
                return c->owed_seq != 0 && c->owed_endpoint == endpoint;
            });
            if (pick == idle_.end())
                pick = std::find_if(idle_.begin(), idle_.end(),
                                    [](const auto& c) { return c->owed_seq == 0; });
            if (pick == idle_.end()) pick = idle_.end() - 1;
            auto c = *pick;
            idle_.erase(pick);
            busy_.push_back(c);
            status = success;
            return c;
        }
        session = info_.session;
    }
    device_info info;
    int fd = -1;
    status = connect_device(path_, session, info, fd);
    if (status != success) {
        if (status == error_no_device) mark_gone();
        return nullptr;
    }
    auto c = std::make_shared<connection>();
    c->fd = fd;
    std::lock_guard<std::mutex> lock(mutex_);
    if (!open_ || gone_) {
        status = error_no_device;
        return nullptr;
    }
    busy_.push_back(c);
    return c;
}

void device_handle::give_back(const std::shared_ptr<connection>& c, bool reusable) {
    std::lock_guard<std::mutex> lock(mutex_);
    busy_.erase(std::remove(busy_.begin(), busy_.end(), c), busy_.end());
    if (reusable && open_ && !gone_) idle_.push_back(c);
    idle_cv_.notify_all();
}

// Sends one request (its sequence number is filled in here) and waits for its reply; IN data
// goes to `in` (at most `in_capacity` bytes, a longer reply is a protocol fault).
// Takes the answer a connection owes, waiting at most `wait_ms` (-1: without limit): IN data of
// a bulk or interrupt read joins what waits for the pipe's next reads. success once taken,
// error_timeout while the device is still silent, else the connection is broken.
int device_handle::take_owed_answer(connection& c, int wait_ms) {
    std::vector<uint8_t> reply;
    const int got = wire::read_message_in_parts(c.fd, c.partial, reply, wait_ms);
    if (got == 2 || got == 3) return error_timeout;
    if (got != 1) return got == 0 ? error_no_device : error_io;
    const bool pipe_read =
        (c.owed_kind == wire::kind_bulk || c.owed_kind == wire::kind_interrupt) &&
        (c.owed_endpoint & 0x80) != 0;
    const bool in_data = pipe_read || (c.owed_kind == wire::kind_control && c.owed_capacity > 0);
    wire::reply_view answer;
    if (!wire::check_reply(reply, c.owed_kind, c.owed_seq, in_data, c.owed_capacity, answer))
        return error_io;
    c.owed_seq = 0;
    if (pipe_read && answer.transferred) {
        std::lock_guard<std::mutex> lock(mutex_);
        late_in_[c.owed_endpoint].emplace_back(answer.data, answer.data + answer.transferred);
    }
    return success;
}

// A read of a pipe that the device answered after an earlier read gave up: the earliest such
// answer, as the device would send it now (a bulk read takes what fits, the rest stays; an
// interrupt read takes one packet). False when nothing waits.
bool device_handle::take_late_in(uint8_t kind, uint8_t endpoint, uint8_t* in, size_t capacity,
                                 transfer_result& out) {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = late_in_.find(endpoint);
    if (it == late_in_.end() || it->second.empty()) return false;
    std::vector<uint8_t>& front = it->second.front();
    const size_t n = std::min(capacity, front.size());
    if (n) std::copy(front.begin(), front.begin() + static_cast<std::ptrdiff_t>(n), in);
    out = {success, n};
    if (kind == wire::kind_interrupt || n == front.size()) {
        if (n < front.size()) out.status = error_overflow;
        it->second.pop_front();
    } else {
        front.erase(front.begin(), front.begin() + static_cast<std::ptrdiff_t>(n));
    }
    return true;
}

transfer_result device_handle::exchange(std::vector<uint8_t>& message, uint8_t* in,
                                        size_t in_capacity, unsigned timeout_ms) {
    const uint8_t kind = message[1];
    const bool pipe = kind == wire::kind_bulk || kind == wire::kind_interrupt;
    const uint8_t endpoint = pipe ? message[wire::header_size] : 0;
    const bool pipe_read = pipe && (endpoint & 0x80) != 0 && in != nullptr;
    transfer_result late;
    if (pipe_read && take_late_in(kind, endpoint, in, in_capacity, late)) return late;
    int status = success;
    auto c = acquire(status, endpoint);
    if (!c) return {status, 0};
    int wait = timeout_ms == 0 ? -1 : static_cast<int>(std::min<unsigned>(timeout_ms, 0x7FFFFFFF));
    if (c->owed_seq != 0) {
        // A request without a time-out waits for the owed answer in slices, so that a close
        // is not held up by a device that stays silent.
        do {
            status = take_owed_answer(*c, wait < 0 ? answer_grace_ms : wait);
        } while (status == error_timeout && wait < 0 && !closing_.load());
        if (status == error_timeout && wait < 0) status = error_interrupted;
        if (status == error_timeout || status == error_interrupted) {
            give_back(c, true);
            return {status, 0};
        }
        if (status != success) {
            give_back(c, false);
            if (status == error_no_device) mark_gone();
            return {status, 0};
        }
        if (pipe_read && take_late_in(kind, endpoint, in, in_capacity, late)) {
            give_back(c, true);
            return late;
        }
    }
    uint32_t seq;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        seq = next_seq_++;
        if (next_seq_ == 0) next_seq_ = 1;
    }
    for (int i = 0; i < 4; ++i) message[4 + i] = static_cast<uint8_t>(seq >> (8 * i));
    // The handle's lock is never taken while a connection's write lock is held (close() and
    // cancel() take them the other way round).
    int refused = success;
    {
        std::lock_guard<std::mutex> w(c->write_mutex);
        if (closing_.load()) {
            refused = error_interrupted;
        } else if (!wire::send_message(c->fd, message)) {
            refused = error_no_device;
        } else {
            c->pending_seq = seq;
        }
    }
    if (refused != success) {
        give_back(c, false);
        if (refused == error_no_device) mark_gone();
        return {refused, 0};
    }
    std::vector<uint8_t> reply;
    int got = wire::read_message_in_parts(c->fd, c->partial, reply, wait);
    if (got == 2) {
        // Time-out: ask the device to give up the request, then take whatever it answers (it
        // may have finished in the meantime, and its data must not be lost).
        {
            std::lock_guard<std::mutex> w(c->write_mutex);
            send_cancel(c->fd, seq, error_timeout);
        }
        got = wire::read_message_in_parts(c->fd, c->partial, reply, answer_grace_ms);
    }
    {
        std::lock_guard<std::mutex> w(c->write_mutex);
        c->pending_seq = 0;
    }
    if (got == 0) {
        give_back(c, false);
        mark_gone();
        return {error_no_device, 0};
    }
    if (got == 2 || got == 3) {
        // Not even the cancel was answered, or the device stopped in the middle of its answer
        // (a device stalling inside a transfer): the device has gone quiet, which is a time-out.
        // As a host's stack gives the transfer up on its side, the caller goes on at once;
        // the answer, when it comes, is taken before the connection's next request, and what
        // it brings a pipe stays for that pipe's next read, as data a device sends late stays
        // in its endpoint for the next transfer.
        c->owed_seq = seq;
        c->owed_kind = kind;
        c->owed_endpoint = endpoint;
        c->owed_capacity = in ? in_capacity : 0;
        give_back(c, true);
        return {error_timeout, 0};
    }
    if (got != 1) {
        give_back(c, false);
        return {error_io, 0};
    }
    const bool in_data =
        (kind == wire::kind_control || kind == wire::kind_bulk || kind == wire::kind_interrupt) &&
        in != nullptr;
    wire::reply_view answer;
    if (!wire::check_reply(reply, kind, seq, in_data, in_capacity, answer)) {
        give_back(c, false);
        return {error_io, 0};
    }
    if (in_data && answer.transferred) std::copy(answer.data, answer.data + answer.transferred, in);
    give_back(c, true);
    if (answer.status == error_no_device) mark_gone();
    return {answer.status, answer.transferred};
}

int device_handle::control_transfer(uint8_t request_type, uint8_t request, uint16_t value,
                                    uint16_t index, uint8_t* data, uint16_t length,
                                    unsigned timeout_ms) {
    if (length > 0 && !data) return error_invalid_param;
    bool in = (request_type & 0x80) != 0;
    std::vector<uint8_t> msg;
    wire::begin_request(msg, wire::kind_control, 0);
    wire::writer w(msg);
    w.u8(request_type);
    w.u8(request);
    w.u16(value);
    w.u16(index);
    w.u16(length);
    w.u32(timeout_ms);
    if (!in) w.bytes(data, length);
    transfer_result r = exchange(msg, in ? data : nullptr, in ? length : 0, timeout_ms);
    if (r.status != success) return r.status;
    if (!in && r.transferred > length) return error_io;
    return static_cast<int>(r.transferred);
}

// One bulk or interrupt transfer: reads when bit 7 of `endpoint` is set, else writes.
int device_handle::transfer(uint8_t kind, uint8_t endpoint, uint8_t* data, int length,
                            int* transferred, unsigned timeout_ms) {
    if (transferred) *transferred = 0;
    if (length < 0 || (length > 0 && !data) || static_cast<size_t>(length) > wire::max_transfer)
        return error_invalid_param;
    const size_t n = static_cast<size_t>(length);
    bool in = (endpoint & 0x80) != 0;
    std::vector<uint8_t> msg;
    msg.reserve(wire::header_size + 12 + (in ? 0 : n));
    wire::begin_request(msg, kind, 0);
    wire::writer w(msg);
    w.u8(endpoint);
    w.u8(0);
    w.u16(0);
    w.u32(static_cast<uint32_t>(n));
    w.u32(timeout_ms);
    if (!in) w.bytes(data, n);
    transfer_result r = exchange(msg, in ? data : nullptr, in ? n : 0, timeout_ms);
    if (!in && r.transferred > n) r = {error_io, 0};
    if (transferred) *transferred = static_cast<int>(r.transferred);
    return r.status;
}

int device_handle::bulk_transfer(uint8_t endpoint, uint8_t* data, int length, int* transferred,
                                 unsigned timeout_ms) {
    return transfer(wire::kind_bulk, endpoint, data, length, transferred, timeout_ms);
}

int device_handle::interrupt_transfer(uint8_t endpoint, uint8_t* data, int length, int* transferred,
                                      unsigned timeout_ms) {
    return transfer(wire::kind_interrupt, endpoint, data, length, transferred, timeout_ms);
}

int device_handle::halt(uint8_t endpoint, uint8_t mode) {
    constexpr unsigned halt_timeout_ms = 5000;
    std::vector<uint8_t> msg;
    wire::begin_request(msg, wire::kind_halt, 0);
    wire::writer w(msg);
    w.u8(endpoint);
    w.u8(mode);
    return exchange(msg, nullptr, 0, halt_timeout_ms).status;
}

int device_handle::clear_halt(uint8_t endpoint) { return halt(endpoint, 0); }

int device_handle::reset_pipe(uint8_t endpoint) { return halt(endpoint, 1); }

int device_handle::get_descriptor(uint8_t type, uint8_t index, uint16_t language, uint8_t* data,
                                  size_t length, size_t& got, unsigned timeout_ms) {
    got = 0;
    uint16_t len = static_cast<uint16_t>(std::min<size_t>(length, 0xFFFF));
    int r =
        control_transfer(0x80, request_get_descriptor, static_cast<uint16_t>((type << 8) | index),
                         language, data, len, timeout_ms);
    if (r < 0) return r;
    got = static_cast<size_t>(r);
    return success;
}

int device_handle::get_device_descriptor(device_descriptor& out) {
    uint8_t buf[18];
    size_t got = 0;
    int r = get_descriptor(descriptor_device, 0, 0, buf, sizeof(buf), got);
    if (r != success) return r;
    return parse_device_descriptor(buf, got, out);
}

int device_handle::get_raw_config_descriptor(uint8_t index, std::vector<uint8_t>& out) {
    uint8_t head[9];
    size_t got = 0;
    int r = get_descriptor(descriptor_config, index, 0, head, sizeof(head), got);
    if (r != success) return r;
    if (got < 9 || head[1] != descriptor_config) return error_io;
    size_t total = static_cast<size_t>(head[2] | (head[3] << 8));
    if (total < 9) return error_io;
    std::vector<uint8_t> buf(total);
    r = get_descriptor(descriptor_config, index, 0, buf.data(), buf.size(), got);
    if (r != success) return r;
    buf.resize(got);
    out = std::move(buf);
    return success;
}

int device_handle::get_config_descriptor(uint8_t index, config_descriptor& out) {
    std::vector<uint8_t> raw;
    int r = get_raw_config_descriptor(index, raw);
    if (r != success) return r;
    return parse_config_descriptor(raw.data(), raw.size(), out);
}

int device_handle::get_languages(std::vector<uint16_t>& out) {
    out.clear();
    std::u16string ids;
    int r = get_string(0, 0, ids);
    if (r != success) return r;
    out.assign(ids.begin(), ids.end());
    return success;
}

int device_handle::get_string(uint8_t index, uint16_t language, std::u16string& out) {
    out.clear();
    if (language == 0 && index != 0) {
        std::vector<uint16_t> langs;
        int r = get_languages(langs);
        if (r != success) return r;
        if (langs.empty()) return error_io;
        language = langs.front();
    }
    uint8_t buf[255];
    size_t got = 0;
    int r = get_descriptor(descriptor_string, index, language, buf, sizeof(buf), got);
    if (r != success) return r;
    return parse_string_descriptor(buf, got, out);
}

int device_handle::get_string_ascii(uint8_t index, std::string& out) {
    out.clear();
    if (index == 0) return error_invalid_param;
    std::u16string text;
    int r = get_string(index, 0, text);
    if (r != success) return r;
    for (char16_t ch : text) out.push_back(ch < 0x80 ? static_cast<char>(ch) : '?');
    return success;
}

}  // namespace qarn::usbsim
