// A child program whose process ends while a Qt UI thread sets itself up: the set-up's first
// font configuration is read from a FIFO, which holds it; once the UI thread opens it, a helper
// thread calls exit() and another gives the configuration 20 ms later. The host's own exit work
// is slow (300 ms), and an alarm ends a hung exit with status 14 after removing the FIFO. Header
// only: the exit children of several layers include it.
#ifndef QARN_TEST_SUPPORT_EXIT_WHILE_QT_SETS_UP_H
#define QARN_TEST_SUPPORT_EXIT_WHILE_QT_SETS_UP_H

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace qarn::test {

namespace exit_while_qt_detail {

constexpr char font_config[] =
    "<?xml version=\"1.0\"?><fontconfig><include ignore_missing=\"yes\">/etc/fonts/fonts.conf"
    "</include></fontconfig>";

// The FIFO, removed by the process that ends on its alarm.
inline char fifo_path[4096];

inline void end_on_alarm(int) {
    unlink(fifo_path);
    _exit(14);
}

inline void slow_host_exit_work() { std::this_thread::sleep_for(std::chrono::milliseconds(300)); }

}  // namespace exit_while_qt_detail

// The host's side, called before any library is loaded (its exit work then runs after theirs):
// slow exit work, and the alarm that bounds a hung exit.
inline void slow_host_exit_bounded() {
    alarm(20);
    std::atexit(exit_while_qt_detail::slow_host_exit_work);
}

// Makes the FIFO in `folder` and the helper that exits once it is read; called once the library
// is bound, right before the call that starts its UI thread. False when the FIFO cannot be made.
inline bool exit_once_qt_reads_fonts(const char* folder) {
    namespace d = exit_while_qt_detail;
    std::snprintf(d::fifo_path, sizeof d::fifo_path, "%s/fonts-%d.conf",
                  folder && *folder ? folder : "/tmp", int(getpid()));
    if (mkfifo(d::fifo_path, 0600) != 0) return false;
    std::signal(SIGALRM, d::end_on_alarm);
    setenv("FONTCONFIG_FILE", d::fifo_path, 1);
    std::thread([] {
        int fd = -1;
        // Opens only once the reader has.
        while ((fd = open(d::fifo_path, O_WRONLY | O_NONBLOCK | O_CLOEXEC)) < 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        unlink(d::fifo_path);
        std::thread([fd] {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            if (write(fd, d::font_config, sizeof d::font_config - 1) < 0) _exit(5);
            close(fd);
        }).detach();
        std::exit(0);
    }).detach();
    return true;
}

}  // namespace qarn::test

#endif
