// Serves one input as the whole HTTP reply of a loopback server and collects it the way the
// client collects a server's answer, compressed replies decoded: whatever the bytes, the call
// ends, and the collected reply never passes its bound, however far the body expands.
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>

#include "library.h"
#include "request.h"

namespace qarn::netclient {
// The harness keeps no log.
LumoLogHandle log_handle() { return nullptr; }
}  // namespace qarn::netclient

using namespace qarn::netclient;

namespace {

constexpr size_t kLimit = 4096;

std::mutex g_lock;
std::string g_reply;

// Answers every connection with the current input after the request's header, then closes.
void serve(int listener) {
    for (;;) {
        const int peer = accept(listener, nullptr, nullptr);
        if (peer < 0) continue;
        std::string request;
        char buffer[4096];
        while (request.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = recv(peer, buffer, sizeof buffer, 0);
            if (n <= 0) break;
            request.append(buffer, size_t(n));
        }
        std::string reply;
        {
            std::lock_guard<std::mutex> hold(g_lock);
            reply = g_reply;
        }
        for (size_t sent = 0; sent < reply.size();) {
            const ssize_t n = send(peer, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
            if (n <= 0) break;
            sent += size_t(n);
        }
        close(peer);
    }
}

int start_server() {
    curl_global_init(CURL_GLOBAL_ALL);
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    if (listener < 0 ||
        bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        listen(listener, 16) != 0 ||
        getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0)
        std::abort();
    std::thread(serve, listener).detach();
    return ntohs(address.sin_port);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const int port = start_server();
    {
        std::lock_guard<std::mutex> hold(g_lock);
        g_reply.assign(reinterpret_cast<const char*>(data), size);
    }
    Settings settings;
    settings.stall_seconds = 2;
    Request request(settings, "http");
    if (!request.ok()) return 0;
    request.set_url("http://127.0.0.1:" + std::to_string(port) + "/api/ver");
    request.report_get_headers();
    request.collect_reply(kLimit);
    curl_easy_setopt(request.handle(), CURLOPT_TIMEOUT_MS, 5000L);
    request.perform();
    if (request.reply().size() > kLimit) std::abort();
    return 0;
}
