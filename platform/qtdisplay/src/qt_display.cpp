/*
 * Works out which platform Qt will start by walking the same list of names, and keeps open the
 * connection that proved it. The display_hold constructor hands each name to ask_platform(), which
 * first loads the plug-in and then, for X or Wayland, connects to the display. Along this path an
 * empty string means success and any other text is the reason for refusal. The first success ends
 * the search, and its connection stays in the members until release(); otherwise the reasons are
 * joined, stored and logged. Qt's own messages can be sent to the same log.
 */
#include "qarn_qtdisplay/qt_display.h"

#include <dlfcn.h>
#include <limits.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <QByteArray>
#include <QDir>
#include <QJsonArray>
#include <QJsonObject>
#include <QLibraryInfo>
#include <QPluginLoader>
#include <QString>
#include <QStringList>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "QarnCommonLog.h"

namespace qarn::qtdisplay {

namespace {

LumoLogHandle display_log() {
    static const LumoLogHandle handle = EnableLog(nullptr, "TervanaScan", "app");
    return handle;
}

std::string env(const char* name) {
    // Unset and empty variables look the same to the callers: both give an empty string.
    const char* v = std::getenv(name);
    return v ? v : "";
}

// The names Qt tries in turn, as it picks them without a -platform argument; the arguments
// after a ':' are the plug-in's own.
std::vector<std::string> platform_names() {
    std::string chosen = env("QT_QPA_PLATFORM");
    if (chosen.empty()) chosen = env("XDG_SESSION_TYPE") == "wayland" ? "wayland;xcb" : "xcb";
    std::vector<std::string> names;
    size_t from = 0;
    // "wayland;xcb" gives 0 to 7, then 8 to 11; from then becomes 12, past the size of 11, and the
    // loop ends. Empty entries, as in "a;;b", are passed over.
    while (from <= chosen.size()) {
        size_t end = chosen.find(';', from);
        if (end == std::string::npos) end = chosen.size();
        const std::string entry = chosen.substr(from, end - from);
        // "OffScreen:fontengine=freetype" becomes "OffScreen"; without a ':' the whole entry is
        // kept.
        const std::string name = entry.substr(0, entry.find(':'));
        if (!name.empty()) names.push_back(name);
        from = end + 1;
    }
    return names;
}

// Where Qt looks for platform plug-ins: its own variable's folder first, then the plug-in
// folders' platforms/ (the variable's, Qt's own, the program's folder).
QStringList plugin_folders() {
    QStringList folders;
    const QString own = qEnvironmentVariable("QT_QPA_PLATFORM_PLUGIN_PATH");
    if (!own.isEmpty()) folders << own;
    for (const QString& p : qEnvironmentVariable("QT_PLUGIN_PATH").split(':', Qt::SkipEmptyParts))
        folders << p + QStringLiteral("/platforms");
    folders << QLibraryInfo::location(QLibraryInfo::PluginsPath) + QStringLiteral("/platforms");
    char exe[PATH_MAX];
    // readlink writes no terminating zero, so the returned length bounds the text below. On
    // failure the program's folder is left out.
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n > 0) {
        const QString program = QString::fromLocal8Bit(exe, int(n));
        folders << program.left(program.lastIndexOf('/')) + QStringLiteral("/platforms");
    }
    return folders;
}

// The names a plug-in answers to stand in its metadata, which can be read without running its
// code. A file without such metadata yields an empty list and so no match.
bool has_key(const QJsonObject& meta, const QString& name) {
    const QJsonArray keys =
        meta.value(QStringLiteral("MetaData")).toObject().value(QStringLiteral("Keys")).toArray();
    for (const QJsonValue& key : keys)
        if (key.toString().compare(name, Qt::CaseInsensitive) == 0) return true;
    return false;
}

// Loads the platform's plug-in as Qt would find it: "" once loaded, else why not.
std::string load_plugin(const std::string& name) {
    const QString wanted = QString::fromStdString(name);
    for (const QString& folder : plugin_folders()) {
        const QDir dir(folder);
        for (const QString& file : dir.entryList(QDir::Files)) {
            QPluginLoader loader(dir.absoluteFilePath(file));
            if (!has_key(loader.metaData(), wanted)) continue;
            // Kept loaded: Qt's own load finds it so.
            loader.setLoadHints(QLibrary::PreventUnloadHint);
            // The first file that claims the name decides: if it does not load, its error is
            // returned and later folders are not tried.
            if (loader.load()) return "";
            return "Qt's platform plug-in \"" + name + "\" does not load (" +
                   loader.errorString().toStdString() + ")";
        }
    }
    return "Qt has no platform plug-in \"" + name + "\"";
}

bool starts_with(const std::string& s, const char* prefix) {
    return s.compare(0, std::strlen(prefix), prefix) == 0;
}

// Changes ASCII letters only, so the result does not depend on the locale.
std::string lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
    return s;
}

// The compositor's socket, as the Wayland client library finds it.
std::string wayland_socket_path() {
    std::string name = env("WAYLAND_DISPLAY");
    if (name.empty()) name = "wayland-0";
    // An absolute name is used as it stands and needs no runtime folder; any other is joined to
    // XDG_RUNTIME_DIR, and an empty result tells the caller that this is unset.
    if (name[0] == '/') return name;
    const std::string runtime = env("XDG_RUNTIME_DIR");
    return runtime.empty() ? "" : runtime + "/" + name;
}

}  // namespace

// Leaves exactly one of platform_ and problem_ filled, which is what usable() relies on.
display_hold::display_hold() {
    std::string refusals;
    for (const std::string& name : platform_names()) {
        const std::string why = ask_platform(name);
        if (why.empty()) {
            platform_ = name;
            return;
        }
        // Qt goes on to the next name after a plug-in that is missing or cannot connect; a
        // platform that cannot be asked first might end the process instead.
        refusals += (refusals.empty() ? "" : "; ") + why;
        // Recognised by the opening words of ask_platform()'s message, so the two texts must
        // change together. For "eglfs;offscreen" the search stops at eglfs, although offscreen
        // would have passed.
        if (starts_with(why, "cannot ask")) break;
    }
    // No refusals means no names were tried, as when the variable holds just ";".
    problem_ = refusals.empty() ? "no Qt platform named (QT_QPA_PLATFORM)" : refusals;
    WarnLog(display_log(), "Qt cannot show windows here: %s.", problem_.c_str());
}

display_hold::~display_hold() { release(); }

std::string display_hold::ask_platform(const std::string& name) {
    const std::string kind = lower(name);
    const bool xcb = kind == "xcb";
    const bool wayland = starts_with(kind, "wayland");
    // A missing plug-in Qt passes over, as this does; any other platform might end the process.
    const std::string missing = load_plugin(name);
    if (!missing.empty()) return missing;
    // offscreen and minimal need no display, so a loaded plug-in is enough for them. Every name
    // that begins with "wayland" goes on to the socket check.
    if (!xcb && !wayland && kind != "offscreen" && kind != "minimal")
        return "cannot ask Qt's platform \"" + name + "\" before Qt starts it";
    if (xcb) {
        const std::string display = env("DISPLAY");
        if (display.empty()) return "no X display (DISPLAY is not set)";
        // Through the client library Qt's plug-in uses.
        void* library = dlopen("libxcb.so.1", RTLD_NOW | RTLD_LOCAL);
        if (!library) return "no X client library (libxcb.so.1)";
        using connect_fn = void* (*)(const char*, int*);
        using error_fn = int (*)(void*);
        using disconnect_fn = void (*)(void*);
        auto connect = reinterpret_cast<connect_fn>(dlsym(library, "xcb_connect"));
        auto has_error = reinterpret_cast<error_fn>(dlsym(library, "xcb_connection_has_error"));
        auto disconnect = reinterpret_cast<disconnect_fn>(dlsym(library, "xcb_disconnect"));
        // A null display name makes xcb read DISPLAY itself. xcb_connect returns an object even
        // when the connection fails, so has_error decides, and a failed one still has to be
        // disconnected.
        void* c = connect && has_error && disconnect ? connect(nullptr, nullptr) : nullptr;
        if (c && has_error(c) == 0) {
            // The library stays loaded with the connection, since release() looks up the
            // disconnect function in it.
            xcb_library_ = library;
            xcb_connection_ = c;
            return "";
        }
        if (c) disconnect(c);
        dlclose(library);
        return "the X server of DISPLAY=" + display + " does not answer";
    }
    if (wayland) {
        const std::string path = wayland_socket_path();
        if (path.empty()) return "no Wayland compositor (XDG_RUNTIME_DIR is not set)";
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // Using >= keeps one byte for the terminating zero, which the zeroed structure supplies,
        // as memcpy copies only the characters.
        if (path.size() >= sizeof address.sun_path)
            return "the Wayland socket's path is too long: " + path;
        std::memcpy(address.sun_path, path.c_str(), path.size());
        const int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (s >= 0 && connect(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            // The connected socket is kept open and nothing is sent on it; each path that does not
            // keep it closes it.
            wayland_socket_ = s;
            return "";
        }
        if (s >= 0) close(s);
        return "no Wayland compositor answers on " + path;
    }
    return "";
}

// Disconnects before unloading, because the disconnect code lives in the library. Each member is
// reset once freed, so the destructor can run after an explicit call without freeing anything
// twice.
void display_hold::release() {
    if (xcb_connection_) {
        auto disconnect = reinterpret_cast<void (*)(void*)>(dlsym(xcb_library_, "xcb_disconnect"));
        disconnect(xcb_connection_);
        xcb_connection_ = nullptr;
    }
    if (xcb_library_) {
        dlclose(xcb_library_);
        xcb_library_ = nullptr;
    }
    if (wayland_socket_ >= 0) {
        close(wayland_socket_);
        wayland_socket_ = -1;
    }
}

namespace {

void qt_message_to_log(QtMsgType type, const QMessageLogContext&, const QString& text) {
    // Held in a local so that the pointer from constData() stays valid throughout the log call.
    const QByteArray line = text.toUtf8();
    switch (type) {
        case QtDebugMsg:
            DebugLog(display_log(), "Qt: %s", line.constData());
            break;
        case QtInfoMsg:
            InfoLog(display_log(), "Qt: %s", line.constData());
            break;
        case QtWarningMsg:
            WarnLog(display_log(), "Qt: %s", line.constData());
            break;
        case QtCriticalMsg:
            ErrorLog(display_log(), "Qt: %s", line.constData());
            break;
        case QtFatalMsg:
            // Only logs: Qt itself aborts once the handler returns from a fatal message.
            CriticalLog(display_log(), "Qt ends the process: %s", line.constData());
            break;
    }
}

}  // namespace

// The handler is one for the whole process, so it also receives messages from Qt code outside this
// library and replaces a handler installed earlier.
void log_qt_messages() { qInstallMessageHandler(qt_message_to_log); }

}  // namespace qarn::qtdisplay
