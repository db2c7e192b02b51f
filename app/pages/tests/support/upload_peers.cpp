/*
 * Starts real server programs on loopback and waits until they can be used. A peer prepares a
 * temporary folder, launches its program through Child, and learns that it is ready from a port
 * file or, for smbd, by connecting. The folder is also the channel to the HTTP script, whose rules
 * are written and whose requests are read there. Peers declare the folder before the child, so
 * destruction ends the process first and removes its files afterwards. Waiting for readiness is
 * bounded polling, so a server that does not come up gives false.
 */
#include "support/upload_peers.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <pwd.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QThread>
#include <cstdlib>
#include <string>

extern char** environ;

namespace pages_test {

namespace {

// An unset variable gives an empty string, so a missing program shows up later as a failed start.
QString env(const char* name) { return QString::fromLocal8Bit(std::getenv(name)); }

// The returned strings own the bytes that the callers' char* arrays point into, so they must live
// until posix_spawn returns.
std::vector<std::string> toArgs(const QStringList& argv) {
    std::vector<std::string> out;
    for (const QString& a : argv) out.push_back(QFile::encodeName(a).toStdString());
    return out;
}

// Looks 500 times, 20 ms apart, so for about 10 seconds. A missing file reads as empty and means
// "not yet"; a timeout or text that is no number gives 0, which callers take as failure.
int waitPortFile(const QString& file) {
    for (int i = 0; i < 500; ++i) {
        const QByteArray text = readAll(file);
        if (!text.isEmpty()) return text.toInt();
        QThread::msleep(20);
    }
    return 0;
}

// Port 0 makes bind() pick a free port, which getsockname() then tells.
sockaddr_in loopback(int port) {
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(uint16_t(port));
    return a;
}

}  // namespace

// A file that cannot be opened reads as empty, which the polling and log readers here rely on.
QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeAll(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    if (f.open(QIODevice::WriteOnly | QIODevice::Truncate)) f.write(bytes);
}

Child::~Child() { stop(); }

void Child::stop() {
    // The check also guards the kill below: with -1 it would signal process 1, and with 0 the
    // test's own group.
    if (pid_ <= 0) return;
    // The negative number addresses the whole group, so processes the server forked into it are
    // ended too.
    kill(-pid_, SIGTERM);
    // SIGTERM gets 50 checks of 20 ms, about a second, before SIGKILL. The final waitpid blocks
    // until the child is reaped, so no zombie stays behind.
    for (int i = 0; i < 50; ++i) {
        if (waitpid(pid_, nullptr, WNOHANG) == pid_) {
            pid_ = -1;
            return;
        }
        QThread::msleep(20);
    }
    kill(-pid_, SIGKILL);
    waitpid(pid_, nullptr, 0);
    pid_ = -1;
}

bool Child::running() {
    if (pid_ <= 0) return false;
    if (waitpid(pid_, nullptr, WNOHANG) != pid_) return true;
    // Once reaped, the number may be given to another process, so it is forgotten and stop()
    // cannot signal a stranger.
    pid_ = -1;
    return false;
}

// Overwrites pid_, so a child still running must be stopped before the object is started again, as
// SmbPeer does between attempts.
bool Child::start(const QStringList& argv, const QString& output) {
    std::vector<std::string> strings = toArgs(argv);
    std::vector<char*> args;
    for (std::string& a : strings) args.push_back(a.data());
    args.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Never the test's own input: smbd in the foreground stops at its end of file, which a CI
    // runner or a script hands the test at once.
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const QByteArray outputPath = QFile::encodeName(output);
    posix_spawn_file_actions_addopen(&actions, 1, outputPath.constData(),
                                     O_WRONLY | O_CREAT | O_APPEND, 0600);
    // File actions run in the order added: descriptor 1 must be open on the output before 2 is
    // made a copy of it.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // A group of its own: smbd signals its whole group on shutdown, which must not reach us.
    posix_spawnattr_t attr;
    posix_spawnattr_init(&attr);
    posix_spawnattr_setflags(&attr, POSIX_SPAWN_SETPGROUP);
    // Group 0 means the child's own pid becomes its group number, which is what kill(-pid_) in
    // stop() depends on.
    posix_spawnattr_setpgroup(&attr, 0);
    const int rc = posix_spawn(&pid_, args[0], &actions, &attr, args.data(), environ);
    posix_spawnattr_destroy(&attr);
    posix_spawn_file_actions_destroy(&actions);
    // After a failed spawn the value of pid_ is unspecified; -1 makes stop() and running() do
    // nothing.
    if (rc != 0) pid_ = -1;
    return rc == 0;
}

// Blocks without a time limit until the program ends, and discards its output. Input goes through
// a temporary file instead of a pipe, so nothing has to feed the program while it runs.
int runProgram(const QStringList& argv, const QByteArray& input) {
    TempDir dir;
    const QString in = dir.file("stdin");
    writeAll(in, input);
    std::vector<std::string> strings = toArgs(argv);
    std::vector<char*> args;
    for (std::string& a : strings) args.push_back(a.data());
    args.push_back(nullptr);
    const QByteArray inPath = QFile::encodeName(in);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, inPath.constData(), O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) return -1;
    int status = 0;
    waitpid(pid, &status, 0);
    // A program ended by a signal has no exit status and gives -1, like one that could not be
    // started.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool FtpPeer::start(const QString& user, const QString& password, const QString& cert,
                    const QString& key, int readLimit, const QStringList& options) {
    QDir().mkpath(root());
    QStringList argv = {env("PAGES_PYTHON"),
                        env("PAGES_FTP_PEER"),
                        "--dir",
                        dir_.path(),
                        "--root",
                        root(),
                        "--user",
                        user,
                        "--password",
                        password};
    if (!cert.isEmpty()) argv << "--cert" << cert << "--key" << key;
    if (readLimit > 0) argv << "--read-limit" << QString::number(readLimit);
    argv << options;
    if (!child_.start(argv)) return false;
    port_ = waitPortFile(dir_.file("port"));
    return port_ > 0;
}

bool HttpPeer::start() {
    // An empty rule list is in place before the script starts; later calls to setRules() replace
    // the file.
    setRules("[]");
    if (!child_.start({env("PAGES_PYTHON"), env("PAGES_HTTP_PEER"), "--dir", dir_.path()}))
        return false;
    port_ = waitPortFile(dir_.file("port"));
    return port_ > 0;
}

void HttpPeer::setRules(const QByteArray& json) { writeAll(dir_.file("rules.json"), json); }

std::vector<HttpRequest> HttpPeer::requests() const {
    std::vector<HttpRequest> out;
    for (const QByteArray& line : readAll(dir_.file("requests.jsonl")).split('\n')) {
        // The empty piece after the last newline and a line still being written do not parse, give
        // an empty object and are skipped; such a request appears in a later call.
        const QJsonObject o = QJsonDocument::fromJson(line).object();
        if (o.isEmpty()) continue;
        out.push_back({o.value("method").toString(), o.value("path").toString(),
                       QByteArray::fromBase64(o.value("body_b64").toString().toLatin1())});
    }
    return out;
}

bool SmbPeer::start(const QString& password) {
    const passwd* pw = getpwuid(getuid());
    if (!pw) return false;
    user_ = QString::fromLocal8Bit(pw->pw_name);
    const QString state = dir_.file("state");
    for (const char* d : {"state", "up", "pub"}) QDir().mkpath(dir_.file(d));
    // A guest's token is not the folder owner's even when the guest account is the same user.
    chmod(QFile::encodeName(dir_.file("pub")).constData(), 0777);
    const QString confFile = dir_.file("smb.conf");
    // The free port may be taken again before smbd binds it (tests run in parallel): a fresh
    // port for each attempt.
    for (int attempt = 1;; ++attempt) {
        port_ = freePort();
        // Filling %1 first leaves %2 to %5 for the four-string arg(), which replaces them in one
        // pass, so a percent sign in a path is not taken for a marker. %m is no marker and stays
        // for smbd to expand.
        const QString conf =
            QString(
                "[global]\n  smb ports = %1\n  bind interfaces only = yes\n"
                "  interfaces = 127.0.0.1\n  lock directory = %2\n  state directory = %2\n"
                "  cache directory = %2\n  private dir = %2\n  pid directory = %2\n"
                "  ncalrpc dir = %2/ncalrpc\n  passdb backend = tdbsam:%2/passdb.tdb\n"
                "  log file = %2/log.%m\n  load printers = no\n  printing = bsd\n"
                "  printcap name = /dev/null\n  disable spoolss = yes\n  disable netbios = yes\n"
                "  server role = standalone server\n  map to guest = Bad User\n"
                "  guest account = %3\n  server min protocol = SMB2\n"
                "[up]\n  path = %4\n  read only = no\n"
                "[pub]\n  path = %5\n  read only = no\n  guest ok = yes\n")
                .arg(port_)
                .arg(state, user_, dir_.file("up"), dir_.file("pub"));
        writeAll(confFile, conf.toUtf8());
        // The user is added once, because the password database in the state folder outlasts the
        // attempts. The configuration must exist by then, since pdbedit finds the database through
        // it; with -t it reads the password twice from standard input.
        if (attempt == 1 &&
            runProgram({env("PAGES_PDBEDIT"), "-s", confFile, "-a", "-u", user_, "-t"},
                       (password + "\n" + password + "\n").toUtf8()) != 0) {
            failure_ = "pdbedit could not add the user";
            return false;
        }
        // Level 3: a smbd that stops at once says why in its log, which the failure shows.
        if (child_.start(
                {env("PAGES_SMBD"), "-F", "--no-process-group", "--debuglevel=3", "-s", confFile},
                state + "/log.output")) {
            // Until it answers on its port; one that ended (a port taken) is not waited for.
            for (int waited = 0; waited < 15000 && child_.running(); waited += 50)
                if (waitForPort(port_, 50)) return true;
        }
        // Ends a smbd that ran but did not answer within about 15 seconds; for one that running()
        // has already reaped this does nothing.
        child_.stop();
        if (attempt == 3) break;
    }
    failure_ = QString("smbd did not start (three attempts, the last on port %1)").arg(port_);
    // The pattern takes in both smbd's own logs and log.output, the captured output of the
    // attempts.
    for (const QString& name : QDir(state).entryList({"log.*"}, QDir::Files))
        failure_ += "\n---- " + name + "\n" + QString::fromUtf8(readAll(state + "/" + name));
    return false;
}

bool TestCa::make(const QString& folder) {
    const QString openssl = env("PAGES_OPENSSL");
    caCert = folder + "/ca.pem";
    serverCert = folder + "/server.pem";
    serverKey = folder + "/server.key";
    const QString caKey = folder + "/ca.key", csr = folder + "/server.csr",
                  ext = folder + "/ext.cnf";
    // TLS clients compare the host they connect to with these names, so both the address and
    // localhost are listed.
    writeAll(ext, "subjectAltName=IP:127.0.0.1,DNS:localhost\n");
    // The order matters: signing needs the CA's key and certificate and the server's request, and
    // the chain stops at the first step that fails. -nodes leaves the keys unencrypted, so openssl
    // asks for no passphrase.
    return runProgram({openssl, "req", "-x509", "-newkey", "rsa:2048", "-nodes", "-keyout", caKey,
                       "-out", caCert, "-days", "2", "-subj", "/CN=Upload Test CA"}) == 0 &&
           runProgram({openssl, "req", "-newkey", "rsa:2048", "-nodes", "-keyout", serverKey,
                       "-out", csr, "-subj", "/CN=127.0.0.1"}) == 0 &&
           runProgram({openssl, "x509", "-req", "-in", csr, "-CA", caCert, "-CAkey", caKey,
                       "-CAcreateserial", "-out", serverCert, "-days", "2", "-extfile", ext}) == 0;
}

NetRegistry::NetRegistry() {
    // The variable belongs to the whole process, so two of these objects at once would redirect
    // each other; the destructor unsets it instead of restoring an earlier value.
    setenv("QARN_REGISTRY", QFile::encodeName(dir_.file("registry.ini")).constData(), 1);
    set({});
}

NetRegistry::~NetRegistry() { unsetenv("QARN_REGISTRY"); }

// Replaces the whole file, so lines from an earlier call are gone.
void NetRegistry::set(const QStringList& lines) {
    QString text = "[Software\\TERVANAScan\\Network]\n";
    for (const QString& l : lines) text += l + "\n";
    writeAll(dir_.file("registry.ini"), text.toUtf8());
}

// Nothing calls accept(): the kernel completes connections from the backlog, so a client connects
// and then waits for an answer. The port stays 0 if a step fails.
SilentListener::SilentListener() {
    fd_ = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    if (fd_ >= 0 && bind(fd_, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        listen(fd_, 8) == 0 && getsockname(fd_, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port_ = ntohs(a.sin_port);
}

SilentListener::~SilentListener() {
    if (fd_ >= 0) close(fd_);
}

// Binds to port 0, reads the number back and releases it; 0 means the bind failed.
int freePort() {
    const int s = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a = loopback(0);
    socklen_t len = sizeof a;
    int port = 0;
    if (bind(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0 &&
        getsockname(s, reinterpret_cast<sockaddr*>(&a), &len) == 0)
        port = ntohs(a.sin_port);
    close(s);
    return port;
}

// Counts its 50 ms pauses, not the time spent in connect(), so a timeout of 50 makes exactly one
// attempt and 0 makes none. Each attempt uses a new socket, because one whose connect() failed
// cannot be relied on again.
bool waitForPort(int port, int timeoutMs) {
    for (int waited = 0; waited < timeoutMs; waited += 50) {
        const int s = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in a = loopback(port);
        const bool ok = connect(s, reinterpret_cast<sockaddr*>(&a), sizeof a) == 0;
        close(s);
        if (ok) return true;
        QThread::msleep(50);
    }
    return false;
}

}  // namespace pages_test
