// The simulator's wire protocol as the client meets it from a device: the framing of messages
// read from a socket, the hello reply with its device description, and the reply check of every
// transfer. The first byte picks the request the reply is checked against (its kind, whether IN
// data was asked for and how much room it has); the rest is the stream the device sent.
#include <sys/socket.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "usbsim/wire.h"

using namespace qarn::usbsim;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size < 1 || size > 60000) return 0;
    const uint8_t pick = data[0];
    int fds[2];
    if (::socketpair(AF_UNIX, SOCK_STREAM, 0, fds) != 0) std::abort();
    // The whole stream fits the socket's buffer; the writer's end is closed, so a cut message
    // ends the stream instead of stalling the reader.
    const ssize_t sent = ::send(fds[1], data + 1, size - 1, MSG_NOSIGNAL);
    ::close(fds[1]);
    if (sent != ssize_t(size - 1)) std::abort();
    static const uint8_t kinds[] = {wire::kind_hello,     wire::kind_control, wire::kind_bulk,
                                    wire::kind_interrupt, wire::kind_halt,    wire::kind_cancel};
    const uint8_t kind = kinds[pick % 6];
    const bool in_data = pick & 0x40;
    const size_t capacity = (pick & 0x80) ? 64 : 0;
    std::vector<uint8_t> body;
    for (int n = 0; n < 8 && wire::read_message(fds[0], body, 0) == 1; ++n) {
        device_info info;
        if (wire::check_hello_reply(body, info) && info.pipes.size() > 255) std::abort();
        wire::reply_view reply;
        if (wire::check_reply(body, kind, 7, in_data, capacity, reply)) {
            if (reply.status > 0) std::abort();
            if (in_data && (reply.transferred > capacity ||
                            reply.data + reply.transferred != body.data() + body.size()))
                std::abort();
        }
    }
    ::close(fds[0]);
    return 0;
}
