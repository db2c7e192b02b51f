// The loopback servers the upload tests start: pyftpdlib (plain or implicit TLS), the network
// client's recording HTTP script, smbd with a temporary configuration, a CA made with openssl,
// and the registry stand-in the network client reads its CA file from. Programs and scripts come
// from the environment the test is run with (PAGES_PYTHON, PAGES_SMBD, PAGES_PDBEDIT,
// PAGES_OPENSSL, PAGES_FTP_PEER, PAGES_HTTP_PEER).
#pragma once

#include <sys/types.h>

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <vector>

#include "support/page_files.h"

namespace pages_test {

QByteArray readAll(const QString& path);
void writeAll(const QString& path, const QByteArray& bytes);

// A child process in a process group of its own, ended when the object goes.
class Child {
public:
    Child() = default;
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;
    ~Child();
    // Its standard output and error go to `output`.
    bool start(const QStringList& argv, const QString& output = "/dev/null");
    void stop();
    // False once it has ended (it is reaped then).
    bool running();

private:
    pid_t pid_ = -1;
};

// Runs a program to its end; its exit status, -1 when it could not run.
int runProgram(const QStringList& argv, const QByteArray& input = {});

class FtpPeer {
public:
    // With a certificate the server speaks implicit TLS; a read limit slows uploads down;
    // further options of the script follow.
    bool start(const QString& user, const QString& password, const QString& cert = {},
               const QString& key = {}, int readLimit = 0, const QStringList& options = {});
    int port() const { return port_; }
    QString root() const { return dir_.file("root"); }

private:
    TempDir dir_;
    Child child_;
    int port_ = 0;
};

struct HttpRequest {
    QString method, path;
    QByteArray body;
};

class HttpPeer {
public:
    bool start();
    int port() const { return port_; }
    void setRules(const QByteArray& json);
    std::vector<HttpRequest> requests() const;

private:
    TempDir dir_;
    Child child_;
    int port_ = 0;
};

// smbd on a free high port, run as the user running the test: the share "up" for that user with
// the password given and the guest share "pub".
class SmbPeer {
public:
    bool start(const QString& password);
    int port() const { return port_; }
    QString user() const { return user_; }
    QString shareFolder(const QString& share) const { return dir_.file(share); }
    // Why start() failed, with smbd's log.
    const QString& failure() const { return failure_; }

private:
    TempDir dir_;
    Child child_;
    int port_ = 0;
    QString user_;
    QString failure_;
};

// A CA and a server certificate for 127.0.0.1 signed by it.
struct TestCa {
    bool make(const QString& folder);
    QString caCert, serverCert, serverKey;
};

// The network client's section of a registry stand-in, $QARN_REGISTRY pointing at it.
class NetRegistry {
public:
    NetRegistry();
    ~NetRegistry();
    void set(const QStringList& lines);

private:
    TempDir dir_;
};

// A listener on a free loopback port that accepts connections and never says a word.
class SilentListener {
public:
    SilentListener();
    ~SilentListener();
    int port() const { return port_; }

private:
    int fd_ = -1;
    int port_ = 0;
};

int freePort();
bool waitForPort(int port, int timeoutMs);

}  // namespace pages_test
