// Message framing and device-info coding of the simulator's protocol.
#include "usbsim/wire.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

namespace qarn::usbsim {
namespace wire {

namespace {

// A peer that has begun a message must finish it within this time.
constexpr int stall_limit_ms = 5000;

bool write_all(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Waits until fd is readable. 1 readable, 0 time-out, -1 error. wait_ms < 0: no limit.
int wait_readable(int fd, int wait_ms) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms);
    for (;;) {
        int left = -1;
        if (wait_ms >= 0) {
            auto d = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            left = d.count() < 0 ? 0 : static_cast<int>(d.count());
        }
        pollfd p{fd, POLLIN, 0};
        int r = ::poll(&p, 1, left);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) return 0;
        return 1;
    }
}

// Reads exactly n bytes. 1 done, 0 end of stream before the first byte, -1 error or stall.
int read_all(int fd, uint8_t* p, size_t n, bool allow_end) {
    size_t got = 0;
    while (got < n) {
        if (got > 0 || !allow_end) {
            int w = wait_readable(fd, stall_limit_ms);
            if (w <= 0) return -1;
        }
        ssize_t r = ::recv(fd, p + got, n - got, 0);
        if (r < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (r == 0) return (got == 0 && allow_end) ? 0 : -1;
        got += static_cast<size_t>(r);
    }
    return 1;
}

}  // namespace

void encode_info(const device_info& info, std::vector<uint8_t>& out) {
    writer w(out);
    w.text(info.name);
    w.u64(info.session);
    w.u16(info.vendor_id);
    w.u16(info.product_id);
    w.u8(info.bus);
    w.u8(info.port);
    w.u8(info.address);
    w.u8(info.speed);
    size_t n = info.pipes.size() < 255 ? info.pipes.size() : 255;
    w.u8(static_cast<uint8_t>(n));
    for (size_t i = 0; i < n; ++i) {
        const pipe_info& p = info.pipes[i];
        w.u8(p.endpoint);
        w.u8(static_cast<uint8_t>(p.type));
        w.u16(p.max_packet_size);
        w.u8(p.interval);
    }
}

bool decode_info(const uint8_t* p, size_t n, device_info& out) {
    reader r(p, n);
    device_info info;
    info.name = r.text();
    info.session = r.u64();
    info.vendor_id = r.u16();
    info.product_id = r.u16();
    info.bus = r.u8();
    info.port = r.u8();
    info.address = r.u8();
    info.speed = r.u8();
    size_t count = r.u8();
    for (size_t i = 0; i < count && r.ok(); ++i) {
        pipe_info pipe;
        pipe.endpoint = r.u8();
        uint8_t type = r.u8();
        pipe.type = static_cast<transfer_type>(type & 3);
        pipe.max_packet_size = r.u16();
        pipe.interval = r.u8();
        info.pipes.push_back(pipe);
    }
    if (!r.ok()) return false;
    out = std::move(info);
    return true;
}

bool check_reply(const std::vector<uint8_t>& body, uint8_t kind, uint32_t seq, bool in_data,
                 size_t in_capacity, reply_view& out) {
    reader r(body.data(), body.size());
    const uint8_t ver = r.u8();
    const uint8_t rkind = r.u8();
    r.u16();
    const uint32_t rseq = r.u32();
    const int status = static_cast<int>(r.u32());
    const size_t transferred = r.u32();
    bool sane =
        r.ok() && ver == version && rkind == (kind | reply_flag) && rseq == seq && status <= 0;
    if (sane && in_data) sane = transferred <= in_capacity && r.left() == transferred;
    if (sane && !in_data) sane = r.left() == 0;
    if (!sane) return false;
    out.status = status;
    out.transferred = transferred;
    out.data = r.here();
    return true;
}

bool check_hello_reply(const std::vector<uint8_t>& body, device_info& out) {
    reader r(body.data(), body.size());
    const uint8_t ver = r.u8();
    const uint8_t kind = r.u8();
    r.u16();
    r.u32();
    const int status = static_cast<int>(r.u32());
    r.u32();
    return r.ok() && ver == version && kind == (kind_hello | reply_flag) && status == success &&
           decode_info(r.here(), r.left(), out);
}

bool send_message(int fd, const std::vector<uint8_t>& body) {
    if (body.size() > max_message) return false;
    uint8_t len[4];
    uint32_t n = static_cast<uint32_t>(body.size());
    for (int i = 0; i < 4; ++i) len[i] = static_cast<uint8_t>(n >> (8 * i));
    return write_all(fd, len, 4) && write_all(fd, body.data(), body.size());
}

int read_message(int fd, std::vector<uint8_t>& body, int wait_ms) {
    if (wait_ms >= 0) {
        int w = wait_readable(fd, wait_ms);
        if (w < 0) return -1;
        if (w == 0) return 2;
    }
    uint8_t len[4];
    int r = read_all(fd, len, 4, true);
    if (r <= 0) return r;
    uint32_t n = 0;
    for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(len[i]) << (8 * i);
    if (n > max_message) return -1;
    body.resize(n);
    if (n == 0) return 1;
    return read_all(fd, body.data(), n, false) == 1 ? 1 : -1;
}

int read_message_in_parts(int fd, std::vector<uint8_t>& partial, std::vector<uint8_t>& body,
                          int wait_ms) {
    bool read_some = false;
    for (;;) {
        size_t whole = 4;
        if (partial.size() >= 4) {
            uint32_t n = 0;
            for (int i = 0; i < 4; ++i) n |= static_cast<uint32_t>(partial[i]) << (8 * i);
            if (n > max_message) return -1;
            whole += n;
        }
        if (partial.size() == whole) {
            body.assign(partial.begin() + 4, partial.end());
            partial.clear();
            return 1;
        }
        // The first byte of this call within the caller's wait; each next one within the time
        // a peer may take inside a message.
        const int w = wait_readable(fd, read_some ? stall_limit_ms : wait_ms);
        if (w < 0) return -1;
        if (w == 0) return partial.empty() ? 2 : 3;
        const size_t at = partial.size();
        partial.resize(whole);
        const ssize_t r = ::recv(fd, partial.data() + at, whole - at, 0);
        if (r < 0) {
            partial.resize(at);
            if (errno == EINTR) continue;
            return -1;
        }
        partial.resize(at + static_cast<size_t>(r));
        if (r == 0) return at == 0 ? 0 : -1;
        read_some = true;
    }
}

}  // namespace wire
}  // namespace qarn::usbsim
