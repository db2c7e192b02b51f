// The simulator's socket server: listening sockets, connections, request decoding.
#include "usbsim/server.h"

#include <errno.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <random>
#include <vector>

#include "usbsim/wire.h"

namespace qarn::usbsim {

// Serves simulated devices over Unix sockets, one socket per plugged device. plug() binds the
// socket, attaches the device and starts accept_loop, which gives each connection a reader and an
// executor thread. The reader queues requests and applies cancels at once; the executor runs the
// requests one by one and replies. The two meet in the queue, under queue_mutex, and in the
// sequence and abort fields, under the device's lock. unplug() parks the slot in retired_ until
// sweep_locked() or stop() has joined its readers, each of which joins its executor and closes its
// socket.
struct server::connection {
    int fd = -1;
    std::shared_ptr<device> dev;
    std::thread reader;
    std::thread executor;
    std::mutex queue_mutex;
    std::condition_variable queue_cv;
    std::deque<bytes> queue;
    bool ended = false;  // the peer is gone (queue_mutex)
    // Guarded by the device's lock (through device::update / abort_request).
    transfer_context::state current;
    // Number of the request being executed, 0 between requests.
    uint32_t current_seq = 0;
    // A cancel that came before its request began, kept with its status until execute() reaches
    // that number. 0 means none.
    uint32_t cancelled_seq = 0;
    int cancelled_status = 0;
    // Set as the reader's last act, so whoever sees it true can join the reader without a real
    // wait. Atomic because it is set without server::mutex_.
    std::atomic<bool> finished{false};

    void read_loop();
    void execute_loop();
    void execute(const bytes& body);
};

// Threads hold raw pointers to the slot and its connections, so a slot must outlive its acceptor
// and a connection its reader.
struct server::slot {
    std::shared_ptr<device> dev;
    std::string path;
    int listen_fd = -1;
    std::thread acceptor;
    std::vector<std::shared_ptr<connection>> connections;
};

namespace {

// The name becomes a file name in the socket directory. With no slash allowed it cannot lead
// elsewhere, and a leading dot is kept for the temporary names plug() uses.
bool valid_name(const std::string& n) {
    if (n.empty() || n.size() > 64 || n[0] == '.') return false;
    return std::all_of(n.begin(), n.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
               c == '.' || c == '_' || c == '-';
    });
}

bool make_address(const std::string& path, sockaddr_un& addr) {
    addr = sockaddr_un{};
    addr.sun_family = AF_UNIX;
    // A path that fills the array is refused too, since the terminating zero needs a byte: with
    // the 108 bytes Linux has, 107 characters is the longest.
    if (path.size() >= sizeof(addr.sun_path)) return false;
    std::copy(path.begin(), path.end(), addr.sun_path);
    return true;
}

// True when a live peer accepts connections at `path`.
bool someone_listens(const std::string& path) {
    sockaddr_un addr;
    if (!make_address(path, addr)) return false;
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return false;
    bool live = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)) == 0;
    ::close(fd);
    return live;
}

// Asks the kernel who is at the other end. If it cannot tell, the peer counts as a stranger.
bool same_user(int fd) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) != 0) return false;
    return cred.uid == ::getuid();
}

// With data, the header carries its size and the bytes follow, even when there are none; without,
// the header carries r.transferred. A failed send only shuts the socket down, which ends the
// reader's wait; closing the descriptor is left to the reader.
void reply(int fd, uint8_t kind, uint32_t seq, const transfer_result& r, const bytes* data) {
    bytes body;
    size_t n = data ? data->size() : 0;
    body.reserve(wire::reply_header_size + n);
    wire::begin_reply(body, kind, seq, r.status, static_cast<uint32_t>(data ? n : r.transferred));
    if (data) wire::writer(body).bytes(data->data(), n);
    if (!wire::send_message(fd, body)) ::shutdown(fd, SHUT_RDWR);
}

}  // namespace

void server::connection::read_loop() {
    // A device that stalled reads what waited for it together: every message already on the
    // socket is taken before any request among them is handed on, so that a request and the
    // cancel its caller sent after giving up on it reach the device as one, and the request is
    // never carried out.
    std::vector<bytes> arrived;
    bool open = true;
    while (open) {
        arrived.clear();
        bytes body;
        if (wire::read_message(fd, body) != 1) break;
        arrived.push_back(std::move(body));
        for (;;) {
            // The zero timeout asks without waiting. A closed peer also shows as readable; the
            // read then fails and ends the loop, but cancels already in the batch are still
            // applied.
            pollfd waiting{fd, POLLIN, 0};
            if (::poll(&waiting, 1, 0) <= 0 || (waiting.revents & POLLIN) == 0) break;
            bytes next;
            if (wire::read_message(fd, next) != 1) {
                open = false;
                break;
            }
            arrived.push_back(std::move(next));
        }
        // Requests are held back here until every cancel of the batch has been applied.
        std::vector<bytes> requests;
        for (bytes& message : arrived) {
            wire::reader rd(message.data(), message.size());
            uint8_t ver = rd.u8();
            uint8_t kind = rd.u8();
            rd.u16();
            rd.u32();
            if (!rd.ok() || ver != wire::version) {  // not our protocol: hang up
                open = false;
                break;
            }
            if (kind != wire::kind_cancel) {
                requests.push_back(std::move(message));
                continue;
            }
            uint32_t target = rd.u32();
            int status = static_cast<int>(rd.u32());
            // Only negative statuses count, because 0 in abort_status means not cancelled.
            if (!rd.ok() || status >= 0) continue;
            // The test and the write share one update, so the request cannot start between them. A
            // running request keeps the first abort status it got; any other number is remembered
            // for execute().
            dev->update([&] {
                if (current_seq == target) {
                    if (current.abort_status == 0) current.abort_status = status;
                } else {
                    cancelled_seq = target;
                    cancelled_status = status;
                }
            });
        }
        if (!open) break;
        std::lock_guard<std::mutex> lock(queue_mutex);
        for (bytes& request : requests) queue.push_back(std::move(request));
        queue_cv.notify_all();
    }
    {
        std::lock_guard<std::mutex> lock(queue_mutex);
        // Set before the abort below: otherwise the executor could leave the aborted request and
        // take the next one from the queue.
        ended = true;
        queue.clear();
        queue_cv.notify_all();
    }
    // The caller left: whatever it asked for is abandoned.
    dev->update([&] {
        if (current_seq != 0 && current.abort_status == 0) current.abort_status = error_interrupted;
    });
    // The executor may still be replying on fd, so it must end before the descriptor is closed and
    // its number can be reused.
    executor.join();
    ::close(fd);
    finished = true;
}

void server::connection::execute_loop() {
    for (;;) {
        bytes body;
        {
            std::unique_lock<std::mutex> lock(queue_mutex);
            // The predicate also covers requests queued before the wait began. Once ended is set,
            // the thread leaves without looking at the queue.
            queue_cv.wait(lock, [&] { return ended || !queue.empty(); });
            if (ended) return;
            body = std::move(queue.front());
            queue.pop_front();
        }
        execute(body);
    }
}

void server::connection::execute(const bytes& body) {
    // read_loop has already checked the version and that the header is complete, so both are taken
    // as given here.
    wire::reader rd(body.data(), body.size());
    rd.u8();
    const uint8_t kind = rd.u8();
    rd.u16();
    const uint32_t seq = rd.u32();
    int overtaken = 0;
    // Makes the request current and takes up any cancel waiting for it in one step, so a cancel
    // from the reader lands either before or after, never in between. This also clears the abort
    // status of the previous request.
    dev->update([&] {
        current_seq = seq;
        current.abort_status = cancelled_seq == seq ? cancelled_status : 0;
        if (cancelled_seq == seq) cancelled_seq = 0;
        overtaken = current.abort_status;
    });
    // Must run on each way out, or the reader would take later cancels for a request that is still
    // running.
    auto finish = [&] { dev->update([&] { current_seq = 0; }); };
    if (overtaken != 0 && kind != wire::kind_hello) {
        // The caller gave the request up before the device took it (a device that stalled
        // reads the request and its cancel together): it never reaches the device.
        bytes none;
        // The first field (request type, endpoint) says the direction.
        const bool in_data = kind != wire::kind_halt && body.size() > wire::header_size &&
                             (body[wire::header_size] & 0x80) != 0;
        reply(fd, kind, seq, {overtaken, 0}, in_data ? &none : nullptr);
        finish();
        return;
    }

    switch (kind) {
        case wire::kind_hello: {
            bytes info;
            wire::encode_info(dev->info(), info);
            if (dev->plugged()) reply(fd, kind, seq, {success, info.size()}, &info);
            break;
        }
        case wire::kind_control: {
            setup_packet s;
            s.request_type = rd.u8();
            s.request = rd.u8();
            s.value = rd.u16();
            s.index = rd.u16();
            s.length = rd.u16();
            unsigned timeout = rd.u32();
            bytes out(rd.here(), rd.here() + rd.left());
            // An IN request carries no data, and an OUT request must carry exactly the length it
            // states: 7 bytes with a length of 8 are refused.
            bool sane = rd.ok() && (s.in() ? out.empty() : out.size() == s.length);
            if (!sane) {
                bytes none;
                reply(fd, kind, seq, {error_invalid_param, 0}, s.in() ? &none : nullptr);
                break;
            }
            device::outcome o = dev->run_control(s, out, timeout, current);
            // A dropped outcome sends nothing back, but the request is still finished below.
            if (!o.drop) reply(fd, kind, seq, o.result, s.in() ? &o.data : nullptr);
            break;
        }
        case wire::kind_bulk:
        case wire::kind_interrupt: {
            uint8_t ep = rd.u8();
            rd.u8();
            rd.u16();
            size_t length = rd.u32();
            unsigned timeout = rd.u32();
            bool in = (ep & 0x80) != 0;
            bytes out(rd.here(), rd.here() + rd.left());
            // For IN, length is the amount wanted and the body must be empty; for OUT it must
            // equal the data that came. Either way it is held to max_transfer before the device
            // sees it.
            bool sane = rd.ok() && length <= wire::max_transfer &&
                        (in ? out.empty() : out.size() == length);
            if (!sane) {
                bytes none;
                reply(fd, kind, seq, {error_invalid_param, 0}, in ? &none : nullptr);
                break;
            }
            device::outcome o = dev->run_transfer(ep, length, out, timeout, current);
            if (!o.drop) reply(fd, kind, seq, o.result, in ? &o.data : nullptr);
            break;
        }
        case wire::kind_halt: {
            uint8_t ep = rd.u8();
            uint8_t mode = rd.u8();
            if (!rd.ok()) {
                reply(fd, kind, seq, {error_invalid_param, 0}, nullptr);
                break;
            }
            device::outcome o = dev->run_halt(ep, mode != 0);
            if (!o.drop) reply(fd, kind, seq, o.result, nullptr);
            break;
        }
        default:
            reply(fd, kind, seq, {error_not_supported, 0}, nullptr);
            break;
    }
    finish();
}

server::server(std::string dir) : dir_(std::move(dir)) {
    while (dir_.size() > 1 && dir_.back() == '/') dir_.pop_back();
    ::mkdir(dir_.c_str(), 0700);
    std::random_device rd;
    session_seed_ = (static_cast<uint64_t>(rd()) << 32) ^ rd() ^ static_cast<uint64_t>(::getpid());
}

// Threads still joinable would end the program when destroyed, so everything is stopped first.
server::~server() { stop(); }

std::string server::socket_path(const std::string& name) const {
    return dir_ + "/" + name + ".usb";
}

// Cheap checks come first, then the socket is set up without holding mutex_, and the slot is
// entered under it at the end. Returns success or an error code, with the reason in why unless
// that is null.
int server::plug(const std::shared_ptr<device>& d, std::string* why) {
    auto fail = [&](int code, const std::string& text) {
        if (why) *why = text;
        return code;
    };
    if (!d) return fail(error_invalid_param, "no device");
    const std::string name = d->name();
    if (!valid_name(name)) return fail(error_invalid_param, "bad device name '" + name + "'");
    const std::string path = socket_path(name);
    sockaddr_un addr;
    if (!make_address(path, addr)) return fail(error_invalid_param, "socket path too long");
    if (d->plugged()) return fail(error_busy, "device '" + name + "' is plugged in already");
    {
        std::lock_guard<std::mutex> lock(mutex_);
        sweep_locked();
        // An early answer only: the lock is released for the socket work, so the name is looked up
        // again before the slot is entered.
        if (slots_.count(name)) return fail(error_busy, "device '" + name + "' is plugged in");
    }
    struct stat st;
    // lstat does not follow links, so a symbolic link at the path counts as no socket and is left
    // alone.
    if (::lstat(path.c_str(), &st) == 0) {
        if (!S_ISSOCK(st.st_mode)) return fail(error_busy, path + " exists and is no socket");
        if (someone_listens(path)) return fail(error_busy, "another simulator serves " + path);
        ::unlink(path.c_str());  // left behind by a simulator that ended without cleaning up
    }

    // Bind under a hidden name and rename: the device appears only once it accepts.
    static std::atomic<unsigned> temp_counter{0};
    std::string temp = dir_ + "/." + name + "." + std::to_string(::getpid()) + "." +
                       std::to_string(temp_counter++) + ".tmp";
    sockaddr_un temp_addr;
    if (!make_address(temp, temp_addr)) return fail(error_invalid_param, "socket path too long");
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return fail(error_io, "socket: " + std::string(strerror(errno)));
    ::unlink(temp.c_str());
    // The mode is narrowed before listen, so nobody can connect under wider rights, and the rename
    // comes last. errno is copied first on failure because close and unlink may change it.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&temp_addr), sizeof(temp_addr)) != 0 ||
        ::chmod(temp.c_str(), 0600) != 0 || ::listen(fd, 64) != 0 ||
        ::rename(temp.c_str(), path.c_str()) != 0) {
        std::string e = strerror(errno);
        ::close(fd);
        ::unlink(temp.c_str());
        return fail(error_io, "cannot serve " + path + ": " + e);
    }

    auto s = std::make_unique<slot>();
    s->dev = d;
    s->path = path;
    s->listen_fd = fd;
    uint8_t port = 1;
    uint8_t address;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (slots_.count(name)) {  // lost a race with another plug of the same name
            ::close(fd);
            return fail(error_busy, "device '" + name + "' is plugged in");
        }
        std::vector<uint8_t> used;
        // Takes the lowest free port: with 1 and 3 in use the new device gets 2.
        for (const auto& kv : slots_) used.push_back(kv.second->dev->info().port);
        while (std::find(used.begin(), used.end(), port) != used.end()) ++port;
        address = next_address_;
        // Addresses run from 1 to 127 and then start over at 1, as USB reserves 0 for devices
        // without an address.
        next_address_ = static_cast<uint8_t>(next_address_ >= 127 ? 1 : next_address_ + 1);
        uint64_t session = session_seed_ + (++session_counter_) * 0x9E3779B97F4A7C15ull;
        if (session == 0) session = 1;
        // Attached before the acceptor starts, because accept_loop gives up when it finds the
        // device unplugged. Clients that connect earlier wait in the socket's backlog.
        d->attach(this, session, port, address);
        slot* raw = s.get();
        s->acceptor = std::thread([this, raw] { accept_loop(raw); });
        slots_[name] = std::move(s);
    }
    return success;
}

void server::accept_loop(slot* s) {
    for (;;) {
        int fd = ::accept4(s->listen_fd, nullptr, nullptr, SOCK_CLOEXEC);
        if (fd < 0) {
            // A signal or a client that left before being accepted is no reason to stop serving.
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;  // the listening socket was shut down: unplugged
        }
        if (!same_user(fd)) {
            ::close(fd);
            continue;
        }
        auto c = std::make_shared<connection>();
        c->fd = fd;
        c->dev = s->dev;
        std::lock_guard<std::mutex> lock(mutex_);
        if (!s->dev->plugged()) {
            ::close(fd);
            return;
        }
        // Finished connections are joined here so a long run does not pile up threads.
        auto& list = s->connections;
        for (auto it = list.begin(); it != list.end();) {
            if ((*it)->finished) {
                (*it)->reader.join();
                it = list.erase(it);
            } else {
                ++it;
            }
        }
        connection* raw = c.get();
        // The executor starts first because read_loop joins it at its end and must find it there.
        c->executor = std::thread([raw] { raw->execute_loop(); });
        c->reader = std::thread([raw] { raw->read_loop(); });
        list.push_back(std::move(c));
    }
}

// Taking the slot out of the map under the lock means that only one caller can tear it down;
// another gets false.
bool server::unplug(const std::string& name) {
    std::unique_ptr<slot> s;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = slots_.find(name);
        if (it == slots_.end()) return false;
        s = std::move(it->second);
        slots_.erase(it);
    }
    ::unlink(s->path.c_str());
    s->dev->detach();
    ::shutdown(s->listen_fd, SHUT_RDWR);
    // Done without mutex_, which the acceptor may be waiting for. The listening descriptor is
    // closed only after the thread that uses it has ended.
    s->acceptor.join();
    ::close(s->listen_fd);
    s->listen_fd = -1;
    std::lock_guard<std::mutex> lock(mutex_);
    for (auto& c : s->connections) ::shutdown(c->fd, SHUT_RDWR);
    // Connection threads may still be running, so the slot is parked rather than destroyed and
    // unplug() does not wait for them.
    retired_.push_back(std::move(s));
    return true;
}

// The caller holds mutex_. Only finished connections are joined, and a slot goes once its last
// connection has gone.
void server::sweep_locked() {
    for (auto& s : retired_) {
        auto& list = s->connections;
        for (auto it = list.begin(); it != list.end();) {
            if ((*it)->finished) {
                (*it)->reader.join();
                it = list.erase(it);
            } else {
                ++it;
            }
        }
    }
    retired_.erase(
        std::remove_if(retired_.begin(), retired_.end(),
                       [](const std::unique_ptr<slot>& s) { return s->connections.empty(); }),
        retired_.end());
}

// The returned pointer shares ownership, so the device stays alive for the caller even if it is
// unplugged meanwhile.
std::shared_ptr<device> server::find(const std::string& name) const {
    std::lock_guard<std::mutex> lock(mutex_);
    auto it = slots_.find(name);
    return it == slots_.end() ? nullptr : it->second->dev;
}

std::vector<std::string> server::plugged_names() const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::vector<std::string> out;
    for (const auto& kv : slots_) out.push_back(kv.first);
    return out;
}

void server::stop() {
    // Walks a copy of the names, since unplug() removes entries from slots_.
    for (const auto& name : plugged_names()) unplug(name);
    std::vector<std::unique_ptr<slot>> retired;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Swapped out under the lock and joined outside it, so other calls are not held up while
        // readers finish.
        retired.swap(retired_);
    }
    for (auto& s : retired) {
        for (auto& c : s->connections) {
            if (c->reader.joinable()) c->reader.join();
        }
    }
}

}  // namespace qarn::usbsim
