/*
 * Gives a test its own socket folder, a server working in it and, through serve(), a plugged echo
 * device with an open client handle. SetUp makes only the folder and the server, so dev and handle
 * are null until serve() has run. TearDown goes backwards, so the client leaves before the server
 * stops and the folder goes last.
 */
#include "support/sim_fixture.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace qarn::usbsim::test {

namespace {

void remove_tree(const std::string& path) {
    if (DIR* d = ::opendir(path.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n == "." || n == "..") continue;
            std::string full = path + "/" + n;
            struct stat st;
            // lstat does not follow links, so a symlink to a folder is itself unlinked and the
            // tree behind it stays untouched.
            if (::lstat(full.c_str(), &st) == 0 && S_ISDIR(st.st_mode)) {
                remove_tree(full);
            } else {
                ::unlink(full.c_str());
            }
        }
        ::closedir(d);
    }
    ::rmdir(path.c_str());
}

}  // namespace

temp_dir::temp_dir() {
    const char* t = std::getenv("TMPDIR");
    std::string base = t && *t ? t : "/tmp";
    std::vector<char> buf(base.begin(), base.end());
    const std::string tail = "/usbsim-test-XXXXXX";
    buf.insert(buf.end(), tail.begin(), tail.end());
    // mkdtemp rewrites the X's in place and needs a writable, terminated buffer. If it fails,
    // path_ stays empty: SetUp asserts on that and the destructor then removes nothing.
    buf.push_back('\0');
    if (::mkdtemp(buf.data())) path_ = buf.data();
}

temp_dir::~temp_dir() {
    if (!path_.empty()) remove_tree(path_);
}

void echo_fixture::SetUp() {
    dir = std::make_unique<temp_dir>();
    ASSERT_FALSE(dir->path().empty());
    srv = std::make_unique<qarn::usbsim::server>(dir->path());
}

void echo_fixture::serve(std::shared_ptr<qarn::usbsim::echo_device> d) {
    dev = std::move(d);
    std::string why;
    ASSERT_EQ(srv->plug(dev, &why), qarn::usbsim::success) << why;
    handle = std::make_unique<qarn::usbsim::device_handle>(srv->socket_path(dev->name()));
    ASSERT_EQ(handle->open(), qarn::usbsim::success);
}

void echo_fixture::TearDown() {
    handle.reset();
    // TearDown also runs when SetUp stopped at its assertion, and then there is no server.
    if (srv) srv->stop();
    srv.reset();
    dir.reset();
}

qarn::usbsim::bytes pattern(size_t n, unsigned seed) {
    qarn::usbsim::bytes b(n);
    uint32_t x = seed * 2654435761u + 1;
    for (size_t i = 0; i < n; ++i) {
        x = x * 1103515245u + 12345u;
        // Bits 16 to 23 are taken because the lowest bits of such a generator repeat after very
        // few steps.
        b[i] = static_cast<uint8_t>(x >> 16);
    }
    return b;
}

}  // namespace qarn::usbsim::test
