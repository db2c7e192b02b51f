// Malformed messages on the wire, in both directions, are refused without harm.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <functional>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "support/sim_fixture.h"
#include "usbsim/wire.h"

using namespace qarn::usbsim;

namespace {

int connect_raw(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    std::memcpy(addr.sun_path, path.data(), path.size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The status of the reply to `body`, or 1 when the device hung up instead.
int status_of(int fd, const bytes& body, uint8_t* kind_out = nullptr) {
    if (!wire::send_message(fd, body)) return 1;
    bytes reply;
    if (wire::read_message(fd, reply, 5000) != 1) return 1;
    wire::reader r(reply.data(), reply.size());
    r.u8();
    uint8_t kind = r.u8();
    r.u16();
    r.u32();
    if (kind_out) *kind_out = kind;
    return static_cast<int>(r.u32());
}

bytes request(uint8_t kind, const std::function<void(wire::writer&)>& fields) {
    bytes b;
    wire::begin_request(b, kind, 77);
    wire::writer w(b);
    fields(w);
    return b;
}

class wire_server_side : public qarn::usbsim::test::echo_fixture {
protected:
    void SetUp() override {
        echo_fixture::SetUp();
        serve(std::make_shared<echo_device>("e1"));
    }
};

TEST_F(wire_server_side, bad_requests_get_an_error_reply) {
    struct row {
        const char* what;
        bytes body;
        int status;
    };
    std::vector<row> rows = {
        {"control without its fields", request(wire::kind_control, [](wire::writer&) {}),
         error_invalid_param},
        {"control OUT with less data than wLength",
         request(wire::kind_control,
                 [](wire::writer& w) {
                     w.u8(0x40), w.u8(1), w.u16(0), w.u16(0), w.u16(8), w.u32(100), w.u8(1);
                 }),
         error_invalid_param},
        {"bulk OUT with more data than its length",
         request(wire::kind_bulk,
                 [](wire::writer& w) {
                     w.u8(0x02), w.u8(0), w.u16(0), w.u32(1), w.u32(100), w.u16(0);
                 }),
         error_invalid_param},
        {"bulk IN carrying data",
         request(
             wire::kind_bulk,
             [](wire::writer& w) { w.u8(0x81), w.u8(0), w.u16(0), w.u32(1), w.u32(100), w.u8(0); }),
         error_invalid_param},
        {"bulk IN beyond the transfer limit",
         request(
             wire::kind_bulk,
             [](wire::writer& w) { w.u8(0x81), w.u8(0), w.u16(0), w.u32(0xFFFFFFFF), w.u32(100); }),
         error_invalid_param},
        {"unknown kind", request(0x40, [](wire::writer&) {}), error_not_supported},
    };
    int fd = connect_raw(srv->socket_path("e1"));
    ASSERT_GE(fd, 0);
    for (const auto& r : rows) EXPECT_EQ(status_of(fd, r.body), r.status) << r.what;
    // A cancel for nothing and a cancel with a success status are ignored.
    ASSERT_TRUE(wire::send_message(fd, request(wire::kind_cancel, [](wire::writer& w) {
                                       w.u32(12345), w.u32(static_cast<uint32_t>(error_timeout));
                                   })));
    ASSERT_TRUE(wire::send_message(
        fd, request(wire::kind_cancel, [](wire::writer& w) { w.u32(77), w.u32(0); })));
    uint8_t kind = 0;
    EXPECT_EQ(status_of(fd, request(wire::kind_hello, [](wire::writer&) {}), &kind), success);
    EXPECT_EQ(kind, wire::kind_hello | wire::reply_flag);
    ::close(fd);
}

TEST_F(wire_server_side, foreign_or_oversized_messages_end_the_connection) {
    struct row {
        const char* what;
        bytes raw;  // sent as is, length prefix included
    };
    std::vector<row> rows = {
        {"length beyond the limit", {0xFF, 0xFF, 0xFF, 0x7F, 1, 2, 3}},
        {"wrong version", {8, 0, 0, 0, 9, wire::kind_hello, 0, 0, 1, 0, 0, 0}},
        {"body too short for a header", {2, 0, 0, 0, wire::version, wire::kind_hello}},
    };
    for (const auto& r : rows) {
        int fd = connect_raw(srv->socket_path("e1"));
        ASSERT_GE(fd, 0);
        ASSERT_EQ(::send(fd, r.raw.data(), r.raw.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(r.raw.size()));
        bytes reply;
        int got = wire::read_message(fd, reply, 5000);
        EXPECT_TRUE(got == 0 || got == -1) << r.what;  // hung up (reset when bytes were unread)
        ::close(fd);
    }
    // The device goes on serving everybody else.
    uint8_t b[3] = {1, 2, 3};
    EXPECT_EQ(handle->bulk_transfer(0x02, b, 3, nullptr, 1000), success);
}

// A request whose cancel came first (a device that stalled reads both together) never reaches
// the device: it is answered with the cancel's status, and what it would have done is not done.
TEST_F(wire_server_side, a_request_cancelled_before_it_ran_is_not_carried_out) {
    int fd = connect_raw(srv->socket_path("e1"));
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(wire::send_message(fd, request(wire::kind_cancel, [](wire::writer& w) {
                                       w.u32(77), w.u32(static_cast<uint32_t>(error_timeout));
                                   })));
    const bytes write = request(wire::kind_bulk, [](wire::writer& w) {
        w.u8(0x02), w.u8(0), w.u16(0), w.u32(3), w.u32(1000), w.u8(1), w.u8(2), w.u8(3);
    });
    EXPECT_EQ(status_of(fd, write), error_timeout);
    EXPECT_EQ(dev->pending_bulk_in(0x81), 0u);  // the echo device never saw the bytes
    // The next request of that number is carried out.
    EXPECT_EQ(status_of(fd, write), success);
    EXPECT_EQ(dev->pending_bulk_in(0x81), 3u);
    ::close(fd);
}

// A request and the cancel its caller sent after giving up on it, both waiting on the socket
// when the device looks (a device that stalled while the caller timed out): the request is
// never carried out, however the device's two threads meet.
TEST_F(wire_server_side, a_request_and_its_cancel_that_wait_together_are_not_carried_out) {
    int fd = connect_raw(srv->socket_path("e1"));
    ASSERT_GE(fd, 0);
    const auto framed = [](bytes& out, const bytes& body) {
        for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(body.size() >> (8 * i)));
        out.insert(out.end(), body.begin(), body.end());
    };
    for (uint32_t seq = 100; seq < 300; ++seq) {
        bytes write;
        wire::begin_request(write, wire::kind_bulk, seq);
        wire::writer w(write);
        w.u8(0x02), w.u8(0), w.u16(0), w.u32(3), w.u32(1000), w.u8(1), w.u8(2), w.u8(3);
        bytes cancel;
        wire::begin_request(cancel, wire::kind_cancel, seq + 1000);
        wire::writer c(cancel);
        c.u32(seq), c.u32(static_cast<uint32_t>(error_timeout));
        bytes both;
        framed(both, write);
        framed(both, cancel);
        ASSERT_EQ(::send(fd, both.data(), both.size(), MSG_NOSIGNAL),
                  static_cast<ssize_t>(both.size()));
        bytes reply;
        ASSERT_EQ(wire::read_message(fd, reply, 5000), 1);
        wire::reader r(reply.data(), reply.size());
        r.u8(), r.u8(), r.u16();
        ASSERT_EQ(r.u32(), seq);
        EXPECT_EQ(static_cast<int>(r.u32()), error_timeout) << "request " << seq;
        ASSERT_EQ(dev->pending_bulk_in(0x81), 0u) << "request " << seq << " was carried out";
    }
    ::close(fd);
}

// A fake device that greets properly and then answers every request with `bad` (an empty
// answer: none at all).
class fake_device {
public:
    fake_device(const std::string& path, std::function<bytes(uint32_t seq)> bad)
        : path_(path), bad_(std::move(bad)) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.data(), path.size());
        listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        ::listen(listen_fd_, 4);
        thread_ = std::thread([this] { run(); });
    }
    ~fake_device() {
        ::shutdown(listen_fd_, SHUT_RDWR);
        thread_.join();
        ::close(listen_fd_);
        ::unlink(path_.c_str());
    }

private:
    void run() {
        for (;;) {
            int fd = ::accept(listen_fd_, nullptr, nullptr);
            if (fd < 0) return;
            bytes body;
            while (wire::read_message(fd, body) == 1) {
                wire::reader r(body.data(), body.size());
                r.u8();
                uint8_t kind = r.u8();
                r.u16();
                uint32_t seq = r.u32();
                bytes reply;
                if (kind == wire::kind_hello) {
                    device_info info;
                    info.name = "fake";
                    info.session = 5;
                    bytes data;
                    wire::encode_info(info, data);
                    wire::begin_reply(reply, kind, seq, 0, static_cast<uint32_t>(data.size()));
                    wire::writer(reply).bytes(data.data(), data.size());
                } else if (kind == wire::kind_cancel) {
                    continue;
                } else {
                    reply = bad_(seq);
                    if (reply.empty()) continue;  // stays silent
                }
                wire::send_message(fd, reply);
            }
            ::close(fd);
        }
    }
    std::string path_;
    std::function<bytes(uint32_t)> bad_;
    int listen_fd_ = -1;
    std::thread thread_;
};

TEST(wire_client_side, bad_replies_are_io_errors_and_never_overrun) {
    qarn::usbsim::test::temp_dir dir;
    const std::string path = dir.path() + "/fake.usb";
    struct row {
        const char* what;
        std::function<bytes(uint32_t)> reply;
    };
    auto reply_with = [](uint8_t kind, int seq_delta, int status, uint32_t transferred,
                         size_t data) {
        return [=](uint32_t seq) {
            bytes b;
            wire::begin_reply(b, kind, seq + seq_delta, status, transferred);
            b.resize(b.size() + data, 0xAB);
            return b;
        };
    };
    const uint8_t bulk_reply = wire::kind_bulk | wire::reply_flag;
    std::vector<row> rows = {
        {"more data than asked for", reply_with(bulk_reply, 0, 0, 64, 64)},
        {"count and data disagree", reply_with(bulk_reply, 0, 0, 16, 8)},
        {"another request's sequence", reply_with(bulk_reply, 1, 0, 0, 0)},
        {"reply of another kind", reply_with(wire::kind_control | wire::reply_flag, 0, 0, 0, 0)},
        {"positive status", reply_with(bulk_reply, 0, 3, 0, 0)},
        {"cut header",
         [](uint32_t) {
             return bytes{wire::version, 0x83};
         }},
    };
    for (const auto& r : rows) {
        fake_device fake(path, r.reply);
        device_handle h(path);
        ASSERT_EQ(h.open(), success) << r.what;
        EXPECT_EQ(h.info().name, "fake");
        std::vector<uint8_t> buf(32, 0);
        int n = -1;
        EXPECT_EQ(h.bulk_transfer(0x81, buf.data(), 32, &n, 1000), error_io) << r.what;
        EXPECT_EQ(n, 0) << r.what;
    }
}

TEST(wire_client_side, silent_device_is_a_time_out) {
    qarn::usbsim::test::temp_dir dir;
    const std::string path = dir.path() + "/mute.usb";
    // Answers the greeting, then never anything: not even the cancel of a timed-out request.
    fake_device fake(path, [](uint32_t) { return bytes(); });
    device_handle h(path);
    ASSERT_EQ(h.open(), success);
    uint8_t b[4];
    int n = -1;
    // The client waits for its time-out, cancels, waits a grace period for the device's answer
    // to the cancel, and then gives the connection up: the transfer timed out, the device did
    // not fail it.
    EXPECT_EQ(h.bulk_transfer(0x81, b, 4, &n, 20), error_timeout);
    EXPECT_EQ(n, 0);
}

}  // namespace

namespace {

// A device that goes quiet at its first read (as a stopped process does: not even the cancel is
// answered) and, once woken, answers that read with "late" and every later read with "next".
// `stops_inside`: it goes quiet in the middle of sending that first answer instead.
class waking_device {
public:
    explicit waking_device(const std::string& path, bool stops_inside = false)
        : stops_inside_(stops_inside) {
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.data(), path.size());
        listen_fd_ = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ::bind(listen_fd_, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
        ::listen(listen_fd_, 4);
        acceptor_ = std::thread([this] {
            for (;;) {
                int fd = ::accept(listen_fd_, nullptr, nullptr);
                if (fd < 0) return;
                std::lock_guard<std::mutex> lock(mutex_);
                fds_.push_back(fd);
                connections_.emplace_back([this, fd] { serve(fd); });
            }
        });
    }
    ~waking_device() {
        wake();
        ::shutdown(listen_fd_, SHUT_RDWR);
        acceptor_.join();
        {
            std::lock_guard<std::mutex> lock(mutex_);
            for (int fd : fds_) ::shutdown(fd, SHUT_RDWR);
        }
        for (auto& t : connections_) t.join();
        for (int fd : fds_) ::close(fd);
        ::close(listen_fd_);
    }
    void wake() {
        std::lock_guard<std::mutex> lock(mutex_);
        awake_ = true;
        cv_.notify_all();
    }
    // True once the first read came (the one that waits for the wake).
    bool first_read_came() {
        std::lock_guard<std::mutex> lock(mutex_);
        return read_once_;
    }

private:
    void serve(int fd) {
        bytes body;
        while (wire::read_message(fd, body) == 1) {
            wire::reader r(body.data(), body.size());
            r.u8();
            const uint8_t kind = r.u8();
            r.u16();
            const uint32_t seq = r.u32();
            if (kind == wire::kind_cancel) continue;
            bytes reply, data;
            if (kind == wire::kind_hello) {
                device_info info;
                info.name = "waking";
                info.session = 9;
                wire::encode_info(info, data);
                wire::begin_reply(reply, kind, seq, 0, static_cast<uint32_t>(data.size()));
            } else {
                std::unique_lock<std::mutex> lock(mutex_);
                const bool first = !read_once_;
                read_once_ = true;
                const std::string text = first ? "late" : "next";
                data.assign(text.begin(), text.end());
                wire::begin_reply(reply, kind, seq, 0, static_cast<uint32_t>(data.size()));
                wire::writer(reply).bytes(data.data(), data.size());
                if (first && stops_inside_) {
                    // The length and half the answer, then nothing until woken.
                    bytes framed(4);
                    for (int i = 0; i < 4; ++i) framed[i] = uint8_t(reply.size() >> (8 * i));
                    framed.insert(framed.end(), reply.begin(), reply.end());
                    const size_t half = framed.size() / 2;
                    ::send(fd, framed.data(), half, MSG_NOSIGNAL);
                    cv_.wait(lock, [&] { return awake_; });
                    ::send(fd, framed.data() + half, framed.size() - half, MSG_NOSIGNAL);
                    continue;
                }
                if (first) cv_.wait(lock, [&] { return awake_; });
            }
            if (kind == wire::kind_hello) wire::writer(reply).bytes(data.data(), data.size());
            wire::send_message(fd, reply);
        }
    }
    const bool stops_inside_;
    int listen_fd_ = -1;
    std::thread acceptor_;
    std::mutex mutex_;
    std::condition_variable cv_;
    bool awake_ = false;
    bool read_once_ = false;
    std::vector<int> fds_;
    std::vector<std::thread> connections_;
};

// A read that gave up on a silent device: a time-out; the answer, when it comes, is the pipe's
// next read, then what the device answers next. Also for a device that stops in the middle of
// sending its answer, for longer than a peer may take inside a message (a device stalling inside
// a transfer): a time-out too, as a host's transfer given up, never an I/O error; the connection
// stays and the whole answer comes later.
TEST(wire_client_side, an_answer_after_its_read_gave_up_is_the_next_read) {
    qarn::usbsim::test::temp_dir dir;
    for (const bool stops_inside : {false, true}) {
        SCOPED_TRACE(stops_inside ? "stopped inside its answer" : "silent before it");
        const std::string path = dir.path() + (stops_inside ? "/stopping.usb" : "/waking.usb");
        waking_device device(path, stops_inside);
        device_handle h(path);
        ASSERT_EQ(h.open(), success);
        uint8_t b[16];
        int n = -1;
        EXPECT_EQ(h.bulk_transfer(0x81, b, sizeof b, &n, 20), error_timeout);
        EXPECT_EQ(n, 0);
        device.wake();
        for (const char* expected : {"late", "next"}) {
            ASSERT_EQ(h.bulk_transfer(0x81, b, sizeof b, &n, 5000), success) << expected;
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), size_t(n)), expected);
        }
    }
}

// A late answer read in parts: what a read did not take stays for the pipe's next reads, before
// any new answer; a reopened handle starts without what the last one left.
TEST(wire_client_side, the_rest_of_a_late_answer_stays_until_the_handle_closes) {
    qarn::usbsim::test::temp_dir dir;
    for (const bool reopen : {false, true}) {
        SCOPED_TRACE(reopen ? "reopened after the first part" : "read on");
        const std::string path = dir.path() + (reopen ? "/reopened.usb" : "/waking.usb");
        waking_device device(path);
        device_handle h(path);
        ASSERT_EQ(h.open(), success);
        uint8_t b[16];
        int n = -1;
        EXPECT_EQ(h.bulk_transfer(0x81, b, sizeof b, &n, 20), error_timeout);
        device.wake();
        std::vector<std::string> expected = {"la", "te", "next"};
        if (reopen) expected = {"la", "next"};
        for (size_t i = 0; i < expected.size(); ++i) {
            if (reopen && i == 1) {
                h.close();
                ASSERT_EQ(h.open(), success);
            }
            const int wanted = expected[i] == "next" ? int(sizeof b) : 2;
            ASSERT_EQ(h.bulk_transfer(0x81, b, wanted, &n, 5000), success) << expected[i];
            EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), size_t(n)), expected[i]);
        }
    }
}

// Two connections to the device, one owing the pipe a late answer: the pipe's next read takes
// that answer first, not a new answer from the other connection.
TEST(wire_client_side, a_late_answer_comes_before_a_new_request_on_another_connection) {
    qarn::usbsim::test::temp_dir dir;
    const std::string path = dir.path() + "/waking.usb";
    waking_device device(path);
    device_handle h(path);
    ASSERT_EQ(h.open(), success);
    std::thread first([&] {
        uint8_t b[16];
        int n = -1;
        EXPECT_EQ(h.bulk_transfer(0x81, b, sizeof b, &n, 300), error_timeout);
    });
    for (int i = 0; i < 2000 && !device.first_read_came(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(device.first_read_came());
    // Meanwhile a second connection: its read is answered at once.
    uint8_t b[16];
    int n = -1;
    ASSERT_EQ(h.bulk_transfer(0x82 | 0x80, b, sizeof b, &n, 5000), success);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), size_t(n)), "next");
    first.join();
    device.wake();
    for (const char* expected : {"late", "next"}) {
        ASSERT_EQ(h.bulk_transfer(0x81, b, sizeof b, &n, 5000), success) << expected;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(b), size_t(n)), expected);
    }
}

}  // namespace
