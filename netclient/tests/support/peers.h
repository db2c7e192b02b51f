// The loopback peers the network client's tests start: the HTTP(S) script, the FTP server,
// smbd with a temporary configuration, a CA made with openssl, and the registry stand-in.
#ifndef QARN_NETCLIENT_TESTS_PEERS_H
#define QARN_NETCLIENT_TESTS_PEERS_H

#include <sys/types.h>

#include <map>
#include <string>
#include <vector>

namespace qarn::netclient::test {

// A folder removed with everything in it when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    const std::string& path() const { return path_; }
    std::string file(const std::string& name) const { return path_ + "/" + name; }

private:
    std::string path_;
};

std::string read_file(const std::string& path);
void write_file(const std::string& path, const std::string& content);
// Random bytes, the same for the same seed.
std::string random_bytes(size_t size, unsigned seed);
std::string env_or_empty(const char* name);
std::string base64_of(const std::string& bytes);

// A child process ended (SIGTERM, then SIGKILL) when the object goes.
class Child {
public:
    Child() = default;
    ~Child();
    // Its standard output and error go to `output`.
    bool start(const std::vector<std::string>& argv, const std::string& output = "/dev/null");
    void stop();
    // False once it has ended (it is reaped then).
    bool running();
    pid_t pid() const { return pid_; }

private:
    pid_t pid_ = -1;
};

// Runs a program to its end; its exit status (-1 when it could not run).
int run(const std::vector<std::string>& argv, const std::string& stdin_text = {});

struct RecordedRequest {
    std::string method, path, query, body;
    std::vector<std::pair<std::string, std::string>> headers;
    std::string header(const std::string& name) const;
};

class HttpPeer {
public:
    // With a certificate and key the peer speaks HTTPS.
    bool start(const std::string& cert = {}, const std::string& key = {});
    int port() const { return port_; }
    // The JSON array of rules (see http_peer.py).
    void set_rules(const std::string& rules_json);
    std::vector<RecordedRequest> requests() const;
    std::string url(const std::string& path) const;

private:
    TempDir dir_;
    Child child_;
    int port_ = 0;
    bool tls_ = false;
};

class FtpPeer {
public:
    // With a certificate and key the peer requires explicit TLS; with a read rate it takes
    // uploads at that many bytes a second; further options of ftp_peer.py follow.
    bool start(const std::string& user, const std::string& password, const std::string& cert = {},
               const std::string& key = {}, int read_rate = 0,
               const std::vector<std::string>& options = {});
    int port() const { return port_; }
    const std::string& root() const { return root_; }

private:
    TempDir dir_;
    std::string root_;
    Child child_;
    int port_ = 0;
};

// smbd on a free high port, run as the user running the test: a share "up" for that user with
// the password given and a guest share "pub".
class SmbPeer {
public:
    bool start(const std::string& password);
    int port() const { return port_; }
    const std::string& user() const { return user_; }
    std::string share_folder(const std::string& share) const;
    const std::string& failure() const { return failure_; }

private:
    TempDir dir_;
    Child child_;
    int port_ = 0;
    std::string user_;
    std::string failure_;
};

// A CA and a server certificate for 127.0.0.1 signed by it.
struct TestCa {
    bool make(const std::string& folder);
    std::string ca_cert, server_cert, server_key;
};

// Writes the network section of a registry stand-in and points $QARN_REGISTRY at it.
class Registry {
public:
    Registry();
    ~Registry();
    void set(const std::map<std::string, std::string>& values);
    const std::string& path() const { return path_; }

private:
    TempDir dir_;
    std::string path_;
};

int free_port();
bool wait_for_port(int port, int timeout_ms);

}  // namespace qarn::netclient::test

#endif
