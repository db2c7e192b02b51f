// The simulator's wire protocol, shared by the client library and the simulator.
//
// Every message is a 32-bit little-endian body length followed by the body; bodies longer than
// `max_message` are refused by both sides. A body starts with the protocol version, the message
// kind and a sequence number chosen by the client; the reply to a request carries the request's
// sequence number and kind | reply_flag.
//
//   request  : u8 version, u8 kind, u16 0, u32 seq, fields of the kind...
//   hello    : -                                     reply data: encoded device_info
//   control  : u8 type, u8 request, u16 value, u16 index, u16 length, u32 timeout_ms, OUT data
//   bulk /
//   interrupt: u8 endpoint, u8 0, u16 0, u32 length, u32 timeout_ms, OUT data
//   halt     : u8 endpoint, u8 mode (0 clear halt, 1 reset pipe)
//   cancel   : u32 seq of the request to abort, i32 status it is to answer with (no reply)
//   reply    : u8 version, u8 kind | 0x80, u16 0, u32 seq, i32 status, u32 transferred, IN data
//
// A connection carries one request at a time (plus the cancel of that request).
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "usbsim/client.h"

namespace qarn::usbsim {
namespace wire {

constexpr uint8_t version = 1;
constexpr uint32_t max_message = 64u << 20;  // 64 MiB of body
constexpr size_t max_transfer = max_message - 64;
constexpr size_t header_size = 8;
constexpr size_t reply_header_size = 16;

enum kind : uint8_t {
    kind_hello = 1,
    kind_control = 2,
    kind_bulk = 3,
    kind_interrupt = 4,
    kind_halt = 5,
    kind_cancel = 6,
    reply_flag = 0x80,
};

// Appends little-endian values to a byte vector.
class writer {
public:
    explicit writer(std::vector<uint8_t>& out) : out_(out) {}
    void u8(uint8_t v) { out_.push_back(v); }
    void u16(uint16_t v) {
        u8(static_cast<uint8_t>(v));
        u8(static_cast<uint8_t>(v >> 8));
    }
    void u32(uint32_t v) {
        u16(static_cast<uint16_t>(v));
        u16(static_cast<uint16_t>(v >> 16));
    }
    void u64(uint64_t v) {
        u32(static_cast<uint32_t>(v));
        u32(static_cast<uint32_t>(v >> 32));
    }
    void bytes(const uint8_t* p, size_t n) {
        if (n) out_.insert(out_.end(), p, p + n);
    }
    void text(const std::string& s) {  // u8 length + bytes, cut at 255
        size_t n = s.size() < 255 ? s.size() : 255;
        u8(static_cast<uint8_t>(n));
        bytes(reinterpret_cast<const uint8_t*>(s.data()), n);
    }

private:
    std::vector<uint8_t>& out_;
};

// Reads little-endian values from a byte range; any read past the end sets `ok()` false and
// yields zeros, so a short message can never be read beyond its bounds.
class reader {
public:
    reader(const uint8_t* p, size_t n) : p_(p), n_(n) {}
    bool ok() const { return ok_; }
    size_t left() const { return n_ - pos_; }
    const uint8_t* here() const { return p_ + pos_; }
    uint8_t u8() {
        if (!need(1)) return 0;
        return p_[pos_++];
    }
    uint16_t u16() {
        uint16_t lo = u8();
        return static_cast<uint16_t>(lo | (u8() << 8));
    }
    uint32_t u32() {
        uint32_t lo = u16();
        return lo | (static_cast<uint32_t>(u16()) << 16);
    }
    uint64_t u64() {
        uint64_t lo = u32();
        return lo | (static_cast<uint64_t>(u32()) << 32);
    }
    std::string text() {
        size_t n = u8();
        if (!need(n)) return {};
        std::string s(reinterpret_cast<const char*>(p_ + pos_), n);
        pos_ += n;
        return s;
    }
    void skip(size_t n) {
        if (need(n)) pos_ += n;
    }

private:
    bool need(size_t n) {
        if (!ok_ || n > n_ - pos_) {
            ok_ = false;
            return false;
        }
        return true;
    }
    const uint8_t* p_;
    size_t n_;
    size_t pos_ = 0;
    bool ok_ = true;
};

// Starts a request body (the caller appends the kind's fields).
inline void begin_request(std::vector<uint8_t>& out, uint8_t k, uint32_t seq) {
    out.clear();
    writer w(out);
    w.u8(version);
    w.u8(k);
    w.u16(0);
    w.u32(seq);
}

inline void begin_reply(std::vector<uint8_t>& out, uint8_t k, uint32_t seq, int status,
                        uint32_t transferred) {
    out.clear();
    writer w(out);
    w.u8(version);
    w.u8(static_cast<uint8_t>(k | reply_flag));
    w.u16(0);
    w.u32(seq);
    w.u32(static_cast<uint32_t>(status));
    w.u32(transferred);
}

void encode_info(const device_info& info, std::vector<uint8_t>& out);
bool decode_info(const uint8_t* p, size_t n, device_info& out);

// A reply as the client takes it: its status, the bytes moved, and the IN data after the header.
struct reply_view {
    int status = 0;
    size_t transferred = 0;
    const uint8_t* data = nullptr;
};
// Whether the body is the reply to the request of `kind` and `seq`: this version, that kind with
// the reply flag and that sequence number, a status that is success or an error (never above
// 0), and exactly `transferred` bytes of IN data when data was asked for (`in_data`), at most
// `in_capacity` of them, else no data (`transferred` then counts the OUT bytes taken).
bool check_reply(const std::vector<uint8_t>& body, uint8_t kind, uint32_t seq, bool in_data,
                 size_t in_capacity, reply_view& out);
// Whether the body is a successful reply to hello, with the device it describes.
bool check_hello_reply(const std::vector<uint8_t>& body, device_info& out);

// Socket helpers (both retry on EINTR and never raise SIGPIPE).
// Writes the length prefix and the body; false when the peer is gone.
bool send_message(int fd, const std::vector<uint8_t>& body);
// Reads one whole message into `body`. 1 = message, 0 = orderly end of the peer, -1 = error, a
// length beyond max_message or a peer stalling inside a message, 2 = nothing arrived within
// `wait_ms` (< 0: wait without limit).
int read_message(int fd, std::vector<uint8_t>& body, int wait_ms = -1);
// As read_message, for a peer that may stop inside a message (a device stalling in the middle of
// a transfer): what came of it waits in `partial` (its length prefix first), and 3 says that a
// message begun stopped coming for longer than a peer may take; a later call with the same
// `partial` goes on with it. `wait_ms` bounds the wait for the first byte this call reads.
int read_message_in_parts(int fd, std::vector<uint8_t>& partial, std::vector<uint8_t>& body,
                          int wait_ms);

}  // namespace wire
}  // namespace qarn::usbsim
