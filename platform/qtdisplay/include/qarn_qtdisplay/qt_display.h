// Whether the platform Qt would start here can show windows, asked before a library makes an
// application object of its own in its host's process: Qt ends the process when no platform of
// the ones it tries starts. The libraries that may make one link this, so that every road asks
// the same way.
#ifndef QARN_QTDISPLAY_QT_DISPLAY_H
#define QARN_QTDISPLAY_QT_DISPLAY_H

#include <string>

namespace qarn::qtdisplay {

// The platform the next QApplication of the process will start, asked as Qt picks it
// (QT_QPA_PLATFORM, else the session's type, else xcb; each of a ';' list in turn): its plug-in
// present and loading, its display answering. The connection that asked stays open until
// release(), so that a server which resets when its last client leaves (a plain Xvfb) cannot
// refuse Qt's own connection in between.
class display_hold {
public:
    // Asks; a refusal is logged with its reason.
    display_hold();
    ~display_hold();
    display_hold(const display_hold&) = delete;
    display_hold& operator=(const display_hold&) = delete;

    bool usable() const { return problem_.empty(); }
    // Why no application object may be made, in words; empty when usable.
    const std::string& problem() const { return problem_; }
    // The platform's name as Qt knows it; empty when not usable.
    const std::string& platform() const { return platform_; }
    // Once the application object exists: it holds a connection of its own.
    void release();

private:
    std::string ask_platform(const std::string& name);

    std::string problem_;
    std::string platform_;
    void* xcb_library_ = nullptr;
    void* xcb_connection_ = nullptr;
    int wayland_socket_ = -1;
};

// Qt's messages in the process go to the log service, never to the terminal; a fatal one too,
// before Qt ends the process. For a library that made the application object itself.
void log_qt_messages();

}  // namespace qarn::qtdisplay

#endif
