/*
 * Runs the servers and tools the client tests talk to, as child processes working in temporary
 * folders. Child starts and stops a long-running server, while run() waits for a short tool to
 * finish. The HTTP and FTP peers report their port through a file, and the HTTP peer also takes
 * its rules and hands back the recorded requests through files. smbd reports nothing, so SmbPeer
 * picks a port itself and tries to connect until the server answers. The paths of the programs
 * come from environment variables, which have to be set before a peer starts.
 */
#include "support/peers.h"

#include <arpa/inet.h>
#include <cjson/cJSON.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <strings.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <thread>

#include "text.h"

// POSIX leaves this declaration to the program. Passing it on gives the children the test's
// environment as it is at the moment of the spawn.
extern char** environ;

namespace qarn::netclient::test {
namespace fs = std::filesystem;

// When mkdtemp fails, path_ stays empty, and the destructor then has nothing to remove.
TempDir::TempDir() {
    std::string pattern = (fs::temp_directory_path() / "netclient-XXXXXX").string();
    if (mkdtemp(pattern.data())) path_ = pattern;
    chmod(path_.c_str(), 0755);
}

TempDir::~TempDir() {
    std::error_code ec;
    // The error_code form reports a failed removal without throwing, which a destructor must not
    // do.
    if (!path_.empty()) fs::remove_all(path_, ec);
}

// A missing file reads as an empty string, which the loops that wait for a port file take as "not
// written yet".
std::string read_file(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

void write_file(const std::string& path, const std::string& content) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << content;
}

// The standard fixes the output of mt19937, so a seed gives the same bytes on every run and a
// failing test can be repeated.
std::string random_bytes(size_t size, unsigned seed) {
    std::mt19937 gen(seed);
    std::string out(size, '\0');
    for (char& c : out) c = char(gen() & 0xFF);
    return out;
}

std::string env_or_empty(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

std::string base64_of(const std::string& bytes) { return qarn::netclient::base64(bytes); }

Child::~Child() { stop(); }

// argv[0] has to be a path, because posix_spawn does not search PATH. A child still running must
// be stopped before another start, since pid_ is overwritten here.
bool Child::start(const std::vector<std::string>& argv, const std::string& output) {
    std::vector<char*> args;
    // The pointers refer to the strings in argv, which outlive the spawn; the list has to end with
    // a null pointer.
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Never the test's own input: smbd in the foreground stops at its end of file, which a CI
    // runner or a script hands the test at once.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    // Appending keeps the output of earlier starts, so several attempts can share one log file.
    posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT | O_APPEND,
                                     0600);
    // File actions run in the order they were added: output has to be open before errors are
    // joined to it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // A group of its own: a server that signals its whole group on shutdown (smbd does) then
    // reaches only itself and its children, never the test.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 gives the child a group numbered like its own pid, which is what lets stop() signal
    // the whole group through -pid_.
    posix_spawnattr_setpgroup(&attr, 0);
    const int rc = posix_spawn(&pid_, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // After a failed spawn the pid is unspecified; -1 makes running() and stop() leave it alone.
    if (rc != 0) pid_ = -1;
    return rc == 0;
}

bool Child::running() {
    if (pid_ <= 0) return false;
    // waitpid returns 0 while the child lives. Once it returns the pid, the child is reaped and
    // the system may reuse the number, so pid_ must be forgotten.
    if (waitpid(pid_, nullptr, WNOHANG) != pid_) return true;
    pid_ = -1;
    return false;
}

void Child::stop() {
    if (pid_ <= 0) return;
    // SIGTERM gives the group about one second (50 rounds of 20 ms) to shut down cleanly; after
    // that SIGKILL ends it, and the blocking waitpid leaves no zombie.
    kill(-pid_, SIGTERM);
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

// The input goes through a file instead of a pipe, so a tool that never reads it cannot block the
// test. The result is the exit status, or -1 when the tool could not be started or was ended by a
// signal.
int run(const std::vector<std::string>& argv, const std::string& stdin_text) {
    TempDir dir;
    const std::string input = dir.file("stdin");
    write_file(input, stdin_text);
    std::vector<char*> args;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, input.c_str(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

namespace {

// Waits up to about ten seconds. The first non-empty content is taken as final, so a peer has to
// put the whole number in place at once. 0 means that no usable port came.
int wait_port_file(const std::string& file) {
    for (int i = 0; i < 500; ++i) {
        const std::string text = read_file(file);
        if (!text.empty()) return std::atoi(text.c_str());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

std::string string_member(const cJSON* o, const char* name) {
    const cJSON* m = cJSON_GetObjectItemCaseSensitive(o, name);
    // cJSON_IsString is false for null too, so a missing member and one of another type both give
    // an empty string.
    return cJSON_IsString(m) ? m->valuestring : "";
}

std::string base64_decode(const std::string& text) {
    static const std::string alphabet =
        "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    std::string out;
    int bits = 0;
    unsigned value = 0;
    for (char c : text) {
        const size_t pos = alphabet.find(c);
        // Padding and line breaks are not in the alphabet and are skipped.
        if (pos == std::string::npos) continue;
        value = ((value << 6) | unsigned(pos)) & 0xFFFFFFu;
        bits += 6;
        // A byte is taken off the top as soon as eight bits are there. For "TWE=", T and W give 12
        // bits, of which the upper 8 are "M"; E brings the remaining 4 to 10, which gives "a", and
        // the last 2 bits are dropped.
        if (bits >= 8) {
            bits -= 8;
            out += char((value >> bits) & 0xFF);
        }
    }
    return out;
}

}  // namespace

// Header names compare without regard to case, as HTTP asks. The first match wins, and an absent
// header looks the same as an empty one.
std::string RecordedRequest::header(const std::string& name) const {
    for (const auto& h : headers)
        if (strcasecmp(h.first.c_str(), name.c_str()) == 0) return h.second;
    return {};
}

bool HttpPeer::start(const std::string& cert, const std::string& key) {
    tls_ = !cert.empty();
    std::vector<std::string> argv = {env_or_empty("NETCLIENT_PYTHON"),
                                     env_or_empty("NETCLIENT_TEST_DIR") + "/peers/http_peer.py",
                                     "--dir", dir_.path()};
    if (tls_) argv.insert(argv.end(), {"--cert", cert, "--key", key});
    // The rules file is in place before the peer runs, so the peer can read it from its first
    // moment.
    set_rules("[]");
    if (!child_.start(argv)) return false;
    port_ = wait_port_file(dir_.file("port"));
    return port_ > 0;
}

void HttpPeer::set_rules(const std::string& rules_json) {
    write_file(dir_.file("rules.tmp"), rules_json);
    // Renaming within one folder replaces the file in a single step, so the peer sees either the
    // old rules or the new ones, never half a file.
    std::rename(dir_.file("rules.tmp").c_str(), dir_.file("rules.json").c_str());
}

// Reads the whole log again on each call, so the list starts with the earliest request in it and
// not with those since the last call.
std::vector<RecordedRequest> HttpPeer::requests() const {
    std::vector<RecordedRequest> list;
    std::istringstream lines(read_file(dir_.file("requests.jsonl")));
    std::string line;
    while (std::getline(lines, line)) {
        cJSON* o = cJSON_Parse(line.c_str());
        // A line that does not parse, such as one still being written, is left out.
        if (!o) continue;
        RecordedRequest r;
        r.method = string_member(o, "method");
        r.path = string_member(o, "path");
        r.query = string_member(o, "query");
        r.body = base64_decode(string_member(o, "body_b64"));
        const cJSON* headers = cJSON_GetObjectItemCaseSensitive(o, "headers");
        // Headers are an array of name and value pairs rather than an object, which keeps their
        // order and any repeated names.
        for (const cJSON* h = headers ? headers->child : nullptr; h; h = h->next)
            if (cJSON_GetArraySize(h) == 2)
                r.headers.emplace_back(cJSON_GetArrayItem(h, 0)->valuestring,
                                       cJSON_GetArrayItem(h, 1)->valuestring);
        list.push_back(r);
        cJSON_Delete(o);
    }
    return list;
}

std::string HttpPeer::url(const std::string& path) const {
    return std::string(tls_ ? "https" : "http") + "://127.0.0.1:" + std::to_string(port_) + path;
}

bool FtpPeer::start(const std::string& user, const std::string& password, const std::string& cert,
                    const std::string& key, int read_rate,
                    const std::vector<std::string>& options) {
    root_ = dir_.file("root");
    // The served folder exists before the peer starts.
    fs::create_directories(root_);
    std::vector<std::string> argv = {env_or_empty("NETCLIENT_PYTHON"),
                                     env_or_empty("NETCLIENT_TEST_DIR") + "/peers/ftp_peer.py",
                                     "--dir",
                                     dir_.path(),
                                     "--root",
                                     root_,
                                     "--user",
                                     user,
                                     "--password",
                                     password};
    if (!cert.empty()) argv.insert(argv.end(), {"--cert", cert, "--key", key});
    if (read_rate > 0) argv.insert(argv.end(), {"--read-rate", std::to_string(read_rate)});
    argv.insert(argv.end(), options.begin(), options.end());
    if (!child_.start(argv)) return false;
    port_ = wait_port_file(dir_.file("port"));
    return port_ > 0;
}

// Binding to port 0 makes the kernel choose a free port, and getsockname tells which. The socket
// is closed before the return, so nothing reserves the port and a caller has to cope with its
// being taken. 0 means failure.
int free_port() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

bool wait_for_port(int port, int timeout_ms) {
    for (int waited = 0; waited < timeout_ms; waited += 50) {
        // Each attempt uses a new socket, because the state of one whose connect failed is
        // unspecified.
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        a.sin_port = htons(uint16_t(port));
        const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(s);
        if (ok) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
}

std::string SmbPeer::share_folder(const std::string& share) const { return dir_.file(share); }

// Prepares the folders, then makes up to three attempts, each with a new port and a rewritten
// configuration. On failure, failure_ holds the reason.
bool SmbPeer::start(const std::string& password) {
    const passwd* pw = getpwuid(getuid());
    if (!pw) {
        failure_ = "the user running the test has no account name";
        return false;
    }
    // Samba needs a system account behind each of its users, so the share's user is the account
    // running the test.
    user_ = pw->pw_name;
    const std::string state = dir_.file("state");
    for (const char* d : {"state", "up", "pub"}) fs::create_directories(dir_.file(d));
    // A guest's token is not the folder owner's even when the guest account is the same user,
    // so the guest share's folder is open to others (it lies in this test's private folder).
    chmod(dir_.file("pub").c_str(), 0777);
    const std::string conf_file = dir_.file("smb.conf");
    // The free port may be taken again before smbd binds it (tests run in parallel): a fresh
    // port for each attempt.
    for (int attempt = 1;; ++attempt) {
        port_ = free_port();
        std::ostringstream conf;
        // All state lies in the test's folder, away from any Samba installed on the machine. "Bad
        // User" turns an unknown user name into a guest but still refuses a known user with a
        // wrong password; only [pub] admits guests.
        conf << "[global]\n"
             << "  smb ports = " << port_ << "\n"
             << "  bind interfaces only = yes\n  interfaces = 127.0.0.1\n"
             << "  lock directory = " << state << "\n  state directory = " << state << "\n"
             << "  cache directory = " << state << "\n  private dir = " << state << "\n"
             << "  pid directory = " << state << "\n  ncalrpc dir = " << state << "/ncalrpc\n"
             << "  passdb backend = tdbsam:" << state << "/passdb.tdb\n"
             << "  log file = " << state << "/log.%m\n"
             << "  load printers = no\n  printing = bsd\n  printcap name = /dev/null\n"
             << "  disable spoolss = yes\n  disable netbios = yes\n"
             << "  server role = standalone server\n  map to guest = Bad User\n"
             << "  guest account = " << user_ << "\n  server min protocol = SMB2\n"
             << "[up]\n  path = " << dir_.file("up") << "\n  read only = no\n"
             << "[pub]\n  path = " << dir_.file("pub") << "\n  read only = no\n  guest ok = yes\n";
        write_file(conf_file, conf.str());
        // pdbedit finds the user database through the configuration, so this comes after writing
        // it. The database outlives a failed attempt, so the user is added only once. The password
        // is read from the input twice, the second time to confirm it.
        if (attempt == 1 &&
            run({env_or_empty("NETCLIENT_PDBEDIT"), "-s", conf_file, "-a", "-u", user_, "-t"},
                password + "\n" + password + "\n") != 0) {
            failure_ = "pdbedit could not add the user";
            return false;
        }
        // Level 3: a smbd that stops at once says why in its log, which the failure shows.
        if (child_.start({env_or_empty("NETCLIENT_SMBD"), "-F", "--no-process-group",
                          "--debuglevel=3", "-s", conf_file},
                         state + "/log.output")) {
            // Until it answers on its port; one that ended (a port taken) is not waited for.
            for (int waited = 0; waited < 15000 && child_.running(); waited += 50)
                if (wait_for_port(port_, 50)) return true;
        }
        // The next attempt reuses child_, so the old server has to be gone first.
        child_.stop();
        if (attempt == 3) break;
    }
    failure_ =
        "smbd did not start (three attempts, the last on port " + std::to_string(port_) + ")";
    // rfind with position 0 tests for a prefix, so log.output and smbd's own log files are both
    // added.
    for (const auto& entry : fs::directory_iterator(state))
        if (entry.path().filename().string().rfind("log.", 0) == 0)
            failure_ += "\n---- " + entry.path().string() + "\n" + read_file(entry.path());
    return false;
}

// Makes a CA, then a server key with its signing request, then the certificate signed by that CA.
// Each step needs the files of the one before, and && stops at the first failure. The member paths
// are set even then, so only the result tells whether the files exist. -nodes leaves the keys
// without a passphrase that a server would have to ask for.
bool TestCa::make(const std::string& folder) {
    const std::string openssl = env_or_empty("NETCLIENT_OPENSSL");
    ca_cert = folder + "/ca.pem";
    server_cert = folder + "/server.pem";
    server_key = folder + "/server.key";
    const std::string ca_key = folder + "/ca.key", csr = folder + "/server.csr",
                      ext = folder + "/ext.cnf";
    // The names go in at signing through -extfile. Clients check the host against subjectAltName,
    // and an address has to be listed as IP, not as DNS.
    write_file(ext, "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    return run({openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", ca_key, "-out",
                ca_cert, "-days", "2", "-subj", "/CN=Netclient Test CA"}) == 0 &&
           run({openssl, "req", "-newkey", "rsa:2048", "-nodes", "-keyout", server_key, "-out", csr,
                "-subj", "/CN=127.0.0.1"}) == 0 &&
           run({openssl, "x509", "-req", "-in", csr, "-CA", ca_cert, "-CAkey", ca_key,
                "-CAcreateserial", "-out", server_cert, "-days", "2", "-extfile", ext}) == 0;
}

// path_ is built from dir_, so dir_ has to be declared before it. The variable holds for the whole
// process, so two of these objects must not overlap: the later one takes over, and the first to
// end unsets it.
Registry::Registry() : path_(dir_.file("registry.ini")) {
    setenv("QARN_REGISTRY", path_.c_str(), 1);
    set({});
}

Registry::~Registry() { unsetenv("QARN_REGISTRY"); }

// Replaces the whole file, so a key missing from values is gone afterwards; an empty map leaves
// only the section line.
void Registry::set(const std::map<std::string, std::string>& values) {
    std::string text = "[Software\\TERVANAScan\\Network]\n";
    for (const auto& [key, value] : values) text += key + "=" + value + "\n";
    write_file(path_, text);
}

}  // namespace qarn::netclient::test
