// usbsim: plays simulated USB devices over sockets in a folder.
//
//   usbsim [--dir DIR] [--script FILE] [--control SOCKET] [--no-stdin] [MODEL[:NAME][,k=v...]]...
//   usbsim --family MODEL [--sheets N] ...   (one device of MODEL named after it, N sheets loaded)
//
// Devices come from the command line and from the script (one command per line, the language
// of usbsim/command_shell.h). Commands are then read from stdin (its end quits, unless
// --no-stdin) and from the control socket, one reply line per command. SIGINT and SIGTERM quit.
#include <errno.h>
#include <poll.h>
#include <signal.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <iostream>
#include <string>
#include <vector>

#include "usbsim/command_shell.h"
#include "usbsim/models.h"

namespace {

// The usage text: on stdout when asked for with --help, else on stderr.
void usage(FILE* out = stderr) {
    std::fprintf(
        out,
        "usage: usbsim [--dir DIR] [--script FILE] [--control SOCKET] [--no-stdin] "
        "[MODEL[:NAME][,key=value...]]...\n"
        "       usbsim --family MODEL [--sheets N] [other options]: one scanner of MODEL,\n"
        "       named MODEL, with N sheets in its feeder (t72 settings: sheets, dpi,\n"
        "       paper, width, height, colour, quality, seed, variety, hold, vid, pid,\n"
        "       serial, firmware, rollers (the roller count), sides (a folder of side\n"
        "       images), late=SHEET, late-ms (its status answer that late), leftover\n"
        "       (bytes unread on bulk-IN when plugged), corrupt=SHEET (its front is no\n"
        "       image), corrupt-back=SHEET (its back), and no-paper|jam|double-feed|\n"
        "       cover-open|staple|skew|silent|unplug=SHEET)\n"
        "       t74 settings: sheets, dpi, paper, width, height, colour, quality, seed,\n"
        "       variety, hold, vid, pid, serial, family, release, firmware, ip, motor,\n"
        "       sleeping, count-mode, clock-length, upgrade, upgrade-check, flat-texts,\n"
        "       announce, corrupt=SHEET (its first side is no image), and no-paper|jam|\n"
        "       cover-open|staple|skew|double-feed|\n"
        "       double-marked|silent|unplug|drain-unplug|busy-stop|lose=SHEET,\n"
        "       request-timeout=SHEET (its first image request is answered with a time-out)\n"
        "       t86 settings: sheets, dpi, paper, width, height, colour, seed, variety,\n"
        "       vid, pid, serial, firmware, frames (raw|jpeg), frame-height, quality,\n"
        "       drop=SHEET, bad-frames=SHEET, corrupt=SHEET, upgrade (finish|stall|vanish),\n"
        "       backup (works|fails), wrapping-header=SHEET,\n"
        "       distortion (keyed|no-full-resolution|by-dpi), chart (0|1)\n"
        "       t81 settings: sheets, dpi, paper, width, height, colour, quality, seed,\n"
        "       variety, hold, vid, pid, serial, rollers, family, date-code, firmware,\n"
        "       leftover, corrupt=SHEET (its image is none), model, clock,\n"
        "       upgrade (done|refuse|silent|vanish), backup\n"
        "       (works|fails), distortion-sheet (1), and no-paper|jam|cover-open|\n"
        "       double-feed|hole|lens-dirty|lens-dirty-stop|silent|unplug|stuck=SHEET\n"
        "       all models' settings: late-status=SHEET, late-image=SHEET (a board busy\n"
        "       past the driver's read wait at that sheet), late-reads=N (the reads that\n"
        "       give up first, default 1), late-part=BYTES (the first of them, on a bulk\n"
        "       pipe, takes that many bytes of the answer before it gives up)\n"
        "DIR defaults to $QARN_USBSIM_DIR. Models:");
    // The usage text above ends without a newline, so the model names land on its last line. They
    // come from the table of models, so the help needs no edit when a model is added there.
    for (const auto& m : qarn::usbsim::models()) std::fprintf(out, " %s", m.model);
    std::fprintf(out,
                 "\nCommands, one a line, on standard input (unless --no-stdin), on the control\n"
                 "socket and in the script; each answers one line, \"ok ...\" or \"error: "
                 "...\":\n%s\n",
                 qarn::usbsim::command_shell::command_list().c_str());
}

// A line-oriented command source: stdin or one control connection.
struct line_source {
    // Set to -1 once the source has ended. The main loop erases such entries only after its pass
    // over all sources.
    int fd;
    // Bytes read after the last newline: the start of a command whose rest has not arrived yet.
    std::string pending;
    // Standard input differs twice: its replies go to standard output instead of back to fd, and
    // its end quits the program instead of just dropping the source.
    bool is_stdin;
};

// Returns a listening Unix socket, or -1. Whatever is at the path is removed first, because bind
// fails on a name that exists, such as the socket file of a run that was killed.
int open_control_socket(const std::string& path) {
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // The path must leave room for the terminating zero, which the zeroed address supplies. On
    // Linux sun_path has 108 bytes, so a path may have at most 107.
    if (path.size() >= sizeof(addr.sun_path)) return -1;
    std::memcpy(addr.sun_path, path.data(), path.size());
    int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    ::unlink(path.c_str());
    // bind creates the socket file, and the mask leaves group and others without access to it. The
    // mask belongs to the whole process, so it is put back right after bind, before the result is
    // looked at.
    mode_t old = ::umask(077);
    int r = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr));
    ::umask(old);
    if (r != 0 || ::listen(fd, 8) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// The kernel reports who connected. A failed query counts as another user, and root is refused too
// unless the simulator itself runs as root.
bool same_user(int fd) {
    ucred cred{};
    socklen_t len = sizeof(cred);
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &cred, &len) == 0 && cred.uid == ::getuid();
}

void write_line(int fd, const std::string& text) {
    std::string line = text + "\n";
    const char* p = line.data();
    size_t n = line.size();
    // A write may take only part of the line, so the loop goes on from where it stopped. On an
    // error the rest is dropped without a report; a connection that is gone is noticed by the next
    // read in pump.
    while (n > 0) {
        // send works on sockets only, so standard output needs write. MSG_NOSIGNAL turns a closed
        // peer into an error return.
        ssize_t w = fd == STDOUT_FILENO ? ::write(fd, p, n) : ::send(fd, p, n, MSG_NOSIGNAL);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return;
        p += w;
        n -= static_cast<size_t>(w);
    }
}

// Reads what is available; runs every whole line. False when the source ended.
bool pump(line_source& src, qarn::usbsim::command_shell& shell) {
    // One read per call: poll has announced data or an end, while a second read could block and
    // hold up the other sources.
    char buf[4096];
    ssize_t r = ::read(src.fd, buf, sizeof(buf));
    if (r < 0 && errno == EINTR) return true;
    // Both an end and a read error finish the source. A last command without its newline is not
    // run.
    if (r <= 0) return false;
    src.pending.append(buf, static_cast<size_t>(r));
    size_t nl;
    // One read may bring several commands or part of one. From "a\r\nb" the command "a" is run and
    // "b" waits in pending for its newline.
    while ((nl = src.pending.find('\n')) != std::string::npos) {
        std::string line = src.pending.substr(0, nl);
        src.pending.erase(0, nl + 1);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        write_line(src.is_stdin ? STDOUT_FILENO : src.fd, shell.run(line));
    }
    // Checked after the whole lines are taken out, so a long batch of short commands does not
    // count, only one unfinished line.
    if (src.pending.size() > 65536) return false;  // no sane command is this long
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir = qarn::usbsim::default_dir();
    std::string script, control;
    bool use_stdin = true;
    std::vector<std::string> specs;
    std::string family, sheets;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        // Takes the next argument as the option's value, even one that starts with a dash, and
        // moves i past it. False when the option is the last argument.
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) return false;
            out = argv[++i];
            return true;
        };
        if (a == "--dir") {
            if (!value(dir)) return usage(), 2;
        } else if (a == "--script") {
            if (!value(script)) return usage(), 2;
        } else if (a == "--control") {
            if (!value(control)) return usage(), 2;
        } else if (a == "--family") {
            if (!value(family)) return usage(), 2;
        } else if (a == "--sheets") {
            if (!value(sheets)) return usage(), 2;
        } else if (a == "--no-stdin") {
            use_stdin = false;
        } else if (a == "--help" || a == "-h") {
            usage(stdout);
            return 0;
        } else if (!a.empty() && a[0] == '-') {
            usage();
            return 2;
        } else {
            specs.push_back(a);
        }
    }
    // A sheet count has a meaning only for the device that --family makes. Wrong usage exits with
    // 2, a failed start with 1.
    if (!sheets.empty() && family.empty()) return usage(), 2;
    // With --family t72 --sheets 5 this puts "t72:t72,sheets=5" first, so that device is plugged
    // before the others named on the command line.
    if (!family.empty())
        specs.insert(specs.begin(),
                     family + ":" + family + (sheets.empty() ? "" : ",sheets=" + sheets));
    if (dir.empty()) {
        std::fprintf(stderr, "usbsim: no folder: set QARN_USBSIM_DIR or give --dir\n");
        return 2;
    }

    // Blocked signals stay pending and are read through sig_fd, so they end the loop below and the
    // clean-up runs. Threads inherit the mask; one with these signals unblocked could take them
    // with their default action, which kills the process.
    sigset_t mask;
    sigemptyset(&mask);
    sigaddset(&mask, SIGINT);
    sigaddset(&mask, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &mask, nullptr);  // before any thread starts
    signal(SIGPIPE, SIG_IGN);
    int sig_fd = ::signalfd(-1, &mask, SFD_CLOEXEC);

    qarn::usbsim::server srv(dir);
    qarn::usbsim::command_shell shell(srv);
    for (const auto& s : specs) {
        std::string reply = shell.plug_spec(s);
        if (reply.compare(0, 2, "ok") != 0) {
            std::fprintf(stderr, "usbsim: %s: %s\n", s.c_str(), reply.c_str());
            return 1;
        }
    }
    std::string why;
    // The script runs after the devices of the command line are plugged, so its commands can refer
    // to them.
    if (!script.empty() && !shell.run_script(script, why)) {
        std::fprintf(stderr, "usbsim: %s\n", why.c_str());
        return 1;
    }
    int control_fd = -1;
    if (!control.empty()) {
        control_fd = open_control_socket(control);
        if (control_fd < 0) {
            std::fprintf(stderr, "usbsim: cannot listen on %s: %s\n", control.c_str(),
                         std::strerror(errno));
            return 1;
        }
    }
    // Written only when the devices are plugged, the script has run and the control socket
    // listens, so a program that starts the simulator can wait for this line before it connects.
    write_line(STDOUT_FILENO, "ready " + dir);

    std::vector<line_source> sources;
    if (use_stdin) sources.push_back({STDIN_FILENO, {}, true});
    while (!shell.quit_requested()) {
        // Rebuilt each round: entry 0 is the signals, entry 1 the control socket, and entry i + 2
        // belongs to sources[i].
        std::vector<pollfd> fds;
        fds.push_back({sig_fd, POLLIN, 0});
        // Without a control socket this is -1. poll skips negative descriptors, so the entry only
        // keeps the positions fixed.
        fds.push_back({control_fd, POLLIN, 0});
        for (const auto& s : sources) fds.push_back({s.fd, POLLIN, 0});
        int r = ::poll(fds.data(), fds.size(), -1);
        if (r < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (fds[0].revents) break;  // SIGINT or SIGTERM
        if (control_fd >= 0 && (fds[1].revents & POLLIN)) {
            int c = ::accept4(control_fd, nullptr, nullptr, SOCK_CLOEXEC);
            if (c >= 0 && same_user(c)) {
                // The new source has no entry in fds this round, which is why the loop below is
                // bounded by fds and not by sources.
                sources.push_back({c, {}, false});
            } else if (c >= 0) {
                ::close(c);
            }
        }
        bool stdin_ended = false;
        for (size_t i = 0; i + 2 < fds.size(); ++i) {
            // Any event counts, a hang-up or error included: the read in pump then finds the end.
            if (!fds[i + 2].revents) continue;
            line_source& s = sources[i];
            if (!pump(s, shell)) {
                if (s.is_stdin) {
                    stdin_ended = true;
                } else {
                    ::close(s.fd);
                }
                // Only marked here, since erasing now would shift the later sources away from
                // their entries in fds.
                s.fd = -1;
            }
        }
        if (stdin_ended) break;
        sources.erase(std::remove_if(sources.begin(), sources.end(),
                                     [](const line_source& s) { return s.fd < 0; }),
                      sources.end());
    }
    // When standard input ended, the loop was left before the marked sources were erased, so some
    // may still hold -1.
    for (auto& s : sources) {
        if (!s.is_stdin && s.fd >= 0) ::close(s.fd);
    }
    if (control_fd >= 0) {
        ::close(control_fd);
        ::unlink(control.c_str());
    }
    srv.stop();
    return 0;
}
