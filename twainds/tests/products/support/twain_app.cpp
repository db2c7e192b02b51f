/*
 * Starts a simulated scanner and drives a TWAIN source through a real manager, step by step, as an
 * application does. The twain_app constructor starts the simulator, loads the manager, opens it
 * and then the source, and registers on_notice; the destructor undoes this in reverse. Requests
 * pass through call() to the manager's DSM_Entry. Notices come back through on_notice into a list
 * that wait_for reads behind the cursor seen_, under one mutex. A scan runs enable, wait_for, then
 * take and end_transfer for each image, then reset_and_disable.
 */
#include "support/twain_app.h"

#include <dlfcn.h>
#include <fcntl.h>
#include <malloc.h>
#include <qarn_twain/memory.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <thread>

extern char** environ;

namespace qarn::twain::products {

namespace {

// An unset variable and an empty one give the same empty string, so callers test both cases with
// empty().
std::string env(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

// Bytes one item takes inside a container; the text sizes include the terminating zero. The answer
// 0 means a type this code cannot decode: decode must reject it before it divides by the item
// size.
std::size_t item_size(TW_UINT16 type) {
    switch (type) {
        case TWTY_INT8:
        case TWTY_UINT8:
            return 1;
        case TWTY_INT16:
        case TWTY_UINT16:
        case TWTY_BOOL:
            return 2;
        case TWTY_INT32:
        case TWTY_UINT32:
        case TWTY_FIX32:
            return 4;
        case TWTY_STR32:
            return 34;
        case TWTY_STR64:
            return 66;
        case TWTY_STR128:
            return 130;
        case TWTY_STR255:
            return 256;
        default:
            return 0;
    }
}

// Relies on the four text type codes following one another in the TWAIN header, from TWTY_STR32 to
// TWTY_STR255.
bool is_text(TW_UINT16 type) { return type >= TWTY_STR32 && type <= TWTY_STR255; }

// Widens any numeric item to 32 bits. Signed types are sign-extended, so an INT16 of -2 comes back
// as 0xFFFFFFFE and a cast to a signed type restores it; a FIX32 keeps its four raw bytes. The
// copies through memcpy are needed because items in a packed container may be unaligned.
TW_UINT32 read_item(const std::uint8_t* p, TW_UINT16 type) {
    switch (type) {
        case TWTY_INT8:
            return static_cast<TW_UINT32>(static_cast<std::int32_t>(static_cast<std::int8_t>(*p)));
        case TWTY_UINT8:
            return *p;
        case TWTY_INT16: {
            std::int16_t v;
            std::memcpy(&v, p, 2);
            return static_cast<TW_UINT32>(static_cast<std::int32_t>(v));
        }
        case TWTY_UINT16:
        case TWTY_BOOL: {
            std::uint16_t v;
            std::memcpy(&v, p, 2);
            return v;
        }
        default: {
            TW_UINT32 v;
            std::memcpy(&v, p, 4);
            return v;
        }
    }
}

// Copies the low bytes of the value, which relies on a little-endian machine: 0x00010002 written
// as TWTY_UINT16 stores 02 00. A type of unknown size writes nothing.
void write_item(std::uint8_t* p, TW_UINT16 type, TW_UINT32 value) {
    std::memcpy(p, &value, item_size(type) < 4 ? item_size(type) : 4);
}

// Stops at the first zero byte or at the end of the field, so a text without a terminator is not
// read past its field.
std::string read_text(const std::uint8_t* p, std::size_t size) {
    return std::string(reinterpret_cast<const char*>(p),
                       strnlen(reinterpret_cast<const char*>(p), size));
}

// The simulator's folder and its standard input, which keeps it running; the program's folder
// goes with the simulator (in the program that started it).
struct simulator_state {
    std::string root, dir, log;
    pid_t pid = -1, starter = getpid();
    int input = -1;
    ~simulator_state() {
        // A process forked from the starter inherits this object; if it ended normally it would
        // otherwise delete folders that the starter still uses.
        if (getpid() != starter) return;
        // The input must close before the wait: the simulator runs as long as its input is open,
        // so the opposite order would wait forever. The folders go last, when the simulator no
        // longer uses them.
        if (input >= 0) close(input);
        if (pid > 0) waitpid(pid, nullptr, 0);
        std::error_code ec;
        if (!root.empty()) std::filesystem::remove_all(root, ec);
    }
};
// Built at the first call and destroyed at normal process exit, which is when the simulator is
// stopped and its folders are removed.
simulator_state& simulator() {
    static simulator_state s;
    return s;
}

// The simulator's first line, written once every device is plugged in: a command written
// before it would read that line as its answer.
bool ready(const std::string& log) {
    std::ifstream in(log, std::ios::binary);
    std::string line;
    // getline also returns a last line that has no newline yet, and sets eof then. Such a line is
    // still being written, so "ready 5" without its newline does not count.
    return std::getline(in, line) && !in.eof() && line.rfind("ready ", 0) == 0;
}

}  // namespace

// The list is built once and lives until exit, so pointers and references to its elements stay
// good for the whole run.
const std::vector<product>& all_products() {
    static const std::vector<product> list = {
        {"T5516", "Tervana RV41 Scanner", "t72", false},
        {"T5513", "Tervana RV32 Scanner", "t86a", true},
        {"T5515", "Tervana RV45 Scanner", "t86b", true},
        {"T5512", "Tervana RV33 Scanner", "t74a", true},
        {"T5510", "Tervana RV34 Scanner", "t74b", true},
    };
    return list;
}

std::string product_label(const product& p) { return p.folder; }

// Does nothing when a simulator already runs, so each twain_app may call it. It gives no result:
// on failure it returns early or leaves pid at -1, and the caller meets the failure later, when
// the source does not open.
void start_simulator() {
    simulator_state& s = simulator();
    if (s.pid > 0) return;
    // A child program of a test uses the test's simulator and folders, which the environment
    // it inherited names.
    if (!env("QARN_PRODUCTS_CHILD").empty()) return;
    // With SIGPIPE ignored, writing to a simulator that has ended makes write fail, and
    // simulator_command returns false instead of the signal ending the test.
    std::signal(SIGPIPE, SIG_IGN);
    // Everything the sources and the access layer keep goes below the program's temp folder.
    const std::string base = env("TMPDIR").empty() ? "/tmp" : env("TMPDIR");
    char pattern[256];
    // A base path too long for the buffer cuts off the closing XXXXXX; mkdtemp refuses such a
    // pattern and the start ends there.
    std::snprintf(pattern, sizeof pattern, "%s/products.XXXXXX", base.c_str());
    if (!mkdtemp(pattern)) return;
    const std::string root = pattern;
    s.root = root;
    s.dir = root + "/usb";
    mkdir(s.dir.c_str(), 0700);
    const std::string run = root + "/run";
    mkdir(run.c_str(), 0700);
    const std::string local = root + "/local";
    // mkdir makes one level at a time, so the list goes from parent to child; the empty entry
    // makes the local folder itself.
    for (const char* sub : {"", "/TervanaScan", "/TervanaScan/config"})
        mkdir((local + sub).c_str(), 0700);
    std::ofstream(local + "/TervanaScan/config/debug.cfg") << "[twain-app]\nwait-ds-times=20\n";
    // The variables must be set before the spawn below, which hands over environ, and before the
    // constructor loads the manager into this process.
    setenv("QARN_USBSIM_DIR", s.dir.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", run.c_str(), 1);
    setenv("LOCALAPPDATA", local.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (root + "/config").c_str(), 1);
    setenv("QARN_REGISTRY", (root + "/no-registry.ini").c_str(), 1);
    setenv("QARN_TWAIN_DS_PATH", (env("QARN_TWAIN_LIB") + "/twain").c_str(), 1);

    int fds[2];
    if (pipe(fds) != 0) return;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[0], 0);
    // The child must not keep the writing end of its own input pipe: while any copy is open, it
    // would never see the end of its input.
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    s.log = root + "/usbsim.log";
    posix_spawn_file_actions_addopen(&actions, 1, s.log.c_str(), O_WRONLY | O_CREAT, 0600);
    // Follows the opening of the log on descriptor 1, since the actions run in the order they are
    // added; both output streams then go to the one log.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    const std::string program = env("QARN_USBSIM");
    std::vector<std::string> args = {program,
                                     "--dir",
                                     s.dir,
                                     "t72:t72,sheets=40,pid=0x7200",
                                     "t86:t86a,sheets=40,pid=0x8610",
                                     "t86:t86b,sheets=40,pid=0x8620",
                                     "t74:t74a,sheets=40,pid=0x7410",
                                     "t74:t74b,sheets=40,pid=0x7400"};
    // The pointers refer to the strings in args, so args must stay alive and unchanged until the
    // spawn has returned.
    std::vector<char*> argv;
    for (std::string& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    // posix_spawn returns an error number and leaves the pid unspecified on failure; -1 marks that
    // there is no process to poll or wait for.
    if (posix_spawn(&s.pid, program.c_str(), &actions, nullptr, argv.data(), environ) != 0)
        s.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    // Only the simulator may hold the reading end, else a write after its death would fill the
    // pipe instead of failing.
    close(fds[0]);
    s.input = fds[1];
    // A bound that only guards a simulator that never starts: a loaded machine is slow.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (s.pid > 0 && !ready(s.log) && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
}

// The simulator's log as far as it is written.
std::string simulator_log() {
    std::ifstream in(simulator().log, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

pid_t simulator_pid() { return simulator().pid; }

// Sends one command and waits for its answer; true only when the answer starts with "ok". A child
// program that uses its parent's simulator has no input pipe here and gets false.
bool simulator_command(const std::string& line) {
    simulator_state& s = simulator();
    const std::string text = line + "\n";
    if (s.input < 0) return false;
    // Measured before the write, because a quick answer would otherwise count as old text and the
    // wait would run to its deadline.
    const std::size_t before = simulator_log().size();
    if (write(s.input, text.data(), text.size()) != ssize_t(text.size())) return false;
    // The simulator answers on its log once the command has taken effect: a load must be in
    // the feeder before the scan that follows asks for paper, however late the simulator reads.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string log = simulator_log();
        // The closing newline shows that the answer is complete. With 120 bytes before the command
        // and the answer "ok", the log grows to 123 bytes and the comparison starts at byte 120.
        if (log.size() > before && log.back() == '\n') return log.compare(before, 2, "ok") == 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return false;
}

// The value in force, in the 32-bit form of read_item. Arrays, text containers, empty replies and
// an index past the end all give 0, so a caller that must tell these from a real 0 has to look at
// the container itself.
TW_UINT32 container::current_item() const {
    switch (con) {
        case TWON_ONEVALUE:
            return items.empty() ? 0 : items[0];
        case TWON_ENUMERATION:
            return current_index < items.size() ? items[current_index] : 0;
        case TWON_RANGE:
            return current;
        default:
            return 0;
    }
}

// Reads a container from raw bytes and checks each length against size before reading. A problem
// is reported in error, with whatever was decoded so far left in the result; an empty error means
// the layout held.
container decode(const std::uint8_t* p, std::size_t size, TW_UINT16 con) {
    container c;
    c.con = con;
    if (size < 2) {
        c.error = "too short";
        return c;
    }
    std::memcpy(&c.type, p, 2);
    const std::size_t item = item_size(c.type);
    if (item == 0) {
        c.error = "item type " + std::to_string(c.type);
        return c;
    }
    auto take = [&](const std::uint8_t* at) {
        if (is_text(c.type))
            c.texts.push_back(read_text(at, item));
        else
            c.items.push_back(read_item(at, c.type));
    };
    switch (con) {
        case TWON_ONEVALUE:
            // A numeric value needs its full four-byte field even when its type is smaller: a
            // TWTY_BOOL takes 2 + 4 = 6 bytes. A text needs its own size after the type.
            if (size < 2 + (is_text(c.type) ? item : 4))
                c.error = "one value too short";
            else
                take(p + 2);
            break;
        case TWON_RANGE: {
            // Two bytes of type and five four-byte fields: 2 + 5 * 4 = 22.
            if (size < 22) {
                c.error = "range too short";
                break;
            }
            TW_UINT32 f[5];
            for (int i = 0; i < 5; ++i) f[i] = read_item(p + 2 + 4 * i, c.type);
            c.min = f[0], c.max = f[1], c.step = f[2], c.def = f[3], c.current = f[4];
            break;
        }
        case TWON_ENUMERATION:
        case TWON_ARRAY: {
            // An enumeration has type, count, current index and default index before its items, 2
            // + 4 + 4 + 4 = 14 bytes; an array has only type and count, 6 bytes.
            const std::size_t header = con == TWON_ENUMERATION ? 14 : 6;
            if (size < header) {
                c.error = "header too short";
                break;
            }
            TW_UINT32 n;
            std::memcpy(&n, p + 2, 4);
            if (con == TWON_ENUMERATION) {
                std::memcpy(&c.current_index, p + 6, 4);
                std::memcpy(&c.default_index, p + 10, 4);
            }
            // Dividing the space left avoids the overflow that multiplying a huge count could
            // cause. A 22-byte enumeration of TWTY_UINT16 has room for (22 - 14) / 2 = 4 items; a
            // count of 5 is refused.
            if (n > (size - header) / item) {
                c.error = "items past the end";
                break;
            }
            for (TW_UINT32 i = 0; i < n; ++i) take(p + header + i * item);
            // An empty enumeration has no valid index, so its indexes are not checked.
            if (con == TWON_ENUMERATION && n > 0 && (c.current_index >= n || c.default_index >= n))
                c.error = "index out of range";
            break;
        }
        default:
            c.error = "container type " + std::to_string(con);
    }
    return c;
}

// The source's callback, which may run on another thread or inside a call this application is
// making. It only records the message and wakes the waiters; the session's next step is left to
// the thread that waits. RefCon carries the twain_app registered by the constructor.
TW_UINT16 on_notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF refcon) {
    auto* app = static_cast<twain_app*>(refcon);
    if (!app || (dg & DG_MASK) != DG_CONTROL || dat != DAT_NULL) return TWRC_FAILURE;
    std::lock_guard<std::mutex> lock(app->mutex_);
    app->notices_.push_back(msg);
    app->changed_.notify_all();
    return TWRC_SUCCESS;
}

// Each failed step stores its reason in failure_ and returns. dsm_open_ and source_open_ are set
// only after their step succeeds, so the destructor closes exactly what was opened.
twain_app::twain_app(const product& p, const char* name) {
    start_simulator();
    // Our manager, or the one the test names (the reference Linux manager).
    const char* named = std::getenv("QARN_TEST_TWAIN_DSM");
    const std::string dsm =
        named && *named ? std::string(named) : env("QARN_TWAIN_LIB") + "/libQarnTwainDsm.so";
    foreign_manager_ = named && *named;
    library_ = dlopen(dsm.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        failure_ = "cannot load " + dsm;
        return;
    }
    entry_ = reinterpret_cast<DSMENTRYPROC>(dlsym(library_, "DSM_Entry"));
    if (!entry_) {
        failure_ = "no DSM_Entry";
        return;
    }
    app_.Version.MajorNum = 1;
    app_.Version.Language = TWLG_ENGLISH;
    app_.Version.Country = TWCY_USA;
    app_.ProtocolMajor = 2;
    app_.ProtocolMinor = 4;
    // DF_APP2 declares a TWAIN 2 application, which the entry points and the callback registered
    // below belong to.
    app_.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strcpy(app_.Manufacturer, "Qarn");
    std::strcpy(app_.ProductFamily, "Tests");
    std::strncpy(app_.ProductName, name, sizeof app_.ProductName - 1);
    TW_HANDLE parent = nullptr;
    if (call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent) != TWRC_SUCCESS) {
        failure_ = "MSG_OPENDSM failed";
        return;
    }
    dsm_open_ = true;
    // The caller must fill in Size before asking; the memory functions received here then serve
    // every container and image handle.
    points_.Size = sizeof points_;
    if (call(nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &points_) != TWRC_SUCCESS) {
        failure_ = "DAT_ENTRYPOINT failed";
        return;
    }
    // Zeroed, so that the identity holds no Id and the product name alone selects the source. The
    // manager completes it, and later calls need that completed copy in source_.
    TW_IDENTITY chosen{};
    std::strncpy(chosen.ProductName, p.name, sizeof chosen.ProductName - 1);
    if (call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &chosen) != TWRC_SUCCESS) {
        failure_ = std::string("MSG_OPENDS of ") + p.name + " failed, condition " +
                   std::to_string(condition());
        return;
    }
    source_ = chosen;
    source_open_ = true;
    TW_CALLBACK2 callback{};
    callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&on_notice);
    callback.RefCon = reinterpret_cast<TW_UINTPTR>(this);
    // A failed registration leaves the source open with failure_ set, so a caller that depends on
    // notices must check failure() as well as open().
    if (call(&source_, DG_CONTROL, DAT_CALLBACK2, MSG_REGISTER_CALLBACK, &callback) != TWRC_SUCCESS)
        failure_ = "MSG_REGISTER_CALLBACK failed";
}

// The order matters: source, then manager, then library, since the closing calls run code in that
// library. on_notice may still run during them; the mutex and list it uses live until this body
// has finished.
twain_app::~twain_app() {
    if (source_open_) {
        TW_IDENTITY closing = source_;
        call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &closing);
    }
    if (dsm_open_) {
        TW_HANDLE parent = nullptr;
        call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent);
    }
    if (library_) dlclose(library_);
}

// A null dest addresses the manager itself, any other the source. The same app_ goes with every
// call because the manager recognises the application by the identity it opened with.
TW_UINT16 twain_app::call(pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                          void* data) {
    return entry_(&app_, dest, dg, dat, msg, data);
}

// Must directly follow the call that failed, as another operation may replace the condition.
// Before a source is open, the manager is asked instead, which is how a failed MSG_OPENDS gets its
// reason.
TW_UINT16 twain_app::condition() {
    TW_STATUS status{};
    call(source_open_ ? &source_ : nullptr, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
}

std::size_t twain_app::handle_size(TW_HANDLE h) const {
    // With our manager a handle missing from the table gives size 0; decode then reports it as too
    // short and take_native reads no header.
    if (auto known = processHandles().size(h)) return *known;
    // Another manager's handles are plain heap blocks, at least as large as was asked.
    return h && foreign_manager_ ? malloc_usable_size(h) : 0;
}

// Takes ownership of request and frees it on every path, so the caller must not use that handle
// afterwards. The reply is decoded into a copy, and a container the source put in its place is
// freed here too.
answer twain_app::ask(TW_UINT16 id, TW_UINT16 msg, TW_HANDLE request, TW_UINT16 con) {
    TW_CAPABILITY cap{id, con, request};
    answer a;
    a.rc = call(&source_, DG_CONTROL, DAT_CAPABILITY, msg, &cap);
    a.cc = a.rc == TWRC_FAILURE || a.rc == TWRC_CHECKSTATUS ? condition() : TWCC_SUCCESS;
    a.cap = cap.Cap;
    a.replaced = cap.hContainer != request;
    // After MSG_SET an unchanged handle still holds only our own request, so it is not decoded as
    // a reply.
    if (cap.hContainer && (a.replaced || msg != MSG_SET)) {
        const std::size_t size = handle_size(cap.hContainer);
        const auto* p = static_cast<const std::uint8_t*>(points_.DSM_MemLock(cap.hContainer));
        if (p) a.reply = decode(p, size, cap.ConType);
        points_.DSM_MemUnlock(cap.hContainer);
    }
    if (a.replaced && cap.hContainer) points_.DSM_MemFree(cap.hContainer);
    if (request) points_.DSM_MemFree(request);
    return a;
}

// Builds a container that the caller owns until ask takes it. Clearing it first leaves the unused
// value bytes zero: TWTY_BOOL with 1 becomes 06 00 01 00 00 00.
TW_HANDLE twain_app::one_value(TW_UINT16 type, TW_UINT32 value) {
    TW_HANDLE h = points_.DSM_MemAllocate(sizeof(TW_ONEVALUE));
    auto* p = static_cast<std::uint8_t*>(points_.DSM_MemLock(h));
    std::memset(p, 0, sizeof(TW_ONEVALUE));
    std::memcpy(p, &type, 2);
    write_item(p + 2, type, value);
    points_.DSM_MemUnlock(h);
    return h;
}

TW_HANDLE twain_app::one_text(const std::string& text) {
    TW_HANDLE h = points_.DSM_MemAllocate(2 + 256);
    auto* p = static_cast<std::uint8_t*>(points_.DSM_MemLock(h));
    std::memset(p, 0, 2 + 256);
    const TW_UINT16 type = TWTY_STR255;
    std::memcpy(p, &type, 2);
    // At most 255 bytes are copied, so the last byte keeps the zero from memset and a longer text
    // is cut but still terminated.
    std::memcpy(p + 2, text.data(), text.size() < 255 ? text.size() : 255);
    points_.DSM_MemUnlock(h);
    return h;
}

// current is an index into items, not a value, and is used for the default index too. Three
// TWTY_UINT16 items take 14 + 3 * 2 = 20 bytes.
TW_HANDLE twain_app::enumeration(TW_UINT16 type, const std::vector<TW_UINT32>& items,
                                 TW_UINT32 current) {
    const std::size_t item = item_size(type);
    const std::size_t size = 14 + items.size() * item;
    TW_HANDLE h = points_.DSM_MemAllocate(static_cast<TW_UINT32>(size));
    auto* p = static_cast<std::uint8_t*>(points_.DSM_MemLock(h));
    std::memset(p, 0, size);
    const TW_UINT32 n = static_cast<TW_UINT32>(items.size());
    std::memcpy(p, &type, 2);
    std::memcpy(p + 2, &n, 4);
    std::memcpy(p + 6, &current, 4);
    std::memcpy(p + 10, &current, 4);
    for (std::size_t i = 0; i < items.size(); ++i) write_item(p + 14 + i * item, type, items[i]);
    points_.DSM_MemUnlock(h);
    return h;
}

// Turns a reply into a request that sets the value already in force. Null means there is nothing
// to send back: an array, or a text that is not a filled TWTY_STR255. A range or enumeration is
// reduced to its current value.
TW_HANDLE twain_app::echo(const container& reply, TW_UINT16* con) {
    *con = TWON_ONEVALUE;
    if (is_text(reply.type)) {
        if (reply.type != TWTY_STR255 || reply.texts.empty()) return nullptr;
        const std::string& t =
            reply.con == TWON_ENUMERATION && reply.current_index < reply.texts.size()
                ? reply.texts[reply.current_index]
                : reply.texts[0];
        return one_text(t);
    }
    if (reply.con == TWON_ARRAY) return nullptr;
    return one_value(reply.type, reply.current_item());
}

answer twain_app::set_one(TW_UINT16 id, TW_UINT16 type, TW_UINT32 value) {
    return ask(id, MSG_SET, one_value(type, value), TWON_ONEVALUE);
}

std::vector<TW_UINT16> twain_app::supported_caps() {
    answer a = ask(CAP_SUPPORTEDCAPS, MSG_GET);
    std::vector<TW_UINT16> ids;
    for (TW_UINT32 v : a.reply.items) ids.push_back(static_cast<TW_UINT16>(v));
    return ids;
}

// Notices before the match are consumed with it, so waits must follow the order in which messages
// are expected. One that came before this call still counts if the cursor has not passed it.
bool twain_app::wait_for(TW_UINT16 message, int ms) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    std::unique_lock<std::mutex> lock(mutex_);
    while (true) {
        for (; seen_ < notices_.size(); ++seen_) {
            if (notices_[seen_] == message) {
                ++seen_;
                return true;
            }
            // The cursor stays on the close request, so later waits for another message fail at
            // once too, until an enable moves past it.
            if (notices_[seen_] == MSG_CLOSEDSREQ) return false;
        }
        // A notice may come in just as the time runs out; the loop then looks at it once more
        // before giving up.
        if (changed_.wait_until(lock, deadline) == std::cv_status::timeout &&
            seen_ == notices_.size())
            return false;
    }
}

// Looks ahead without moving the cursor, so a later wait_for still finds the message.
bool twain_app::arrived(TW_UINT16 message, int ms) {
    std::unique_lock<std::mutex> lock(mutex_);
    return changed_.wait_for(lock, std::chrono::milliseconds(ms), [&] {
        return std::find(notices_.begin() + std::ptrdiff_t(seen_), notices_.end(), message) !=
               notices_.end();
    });
}

bool twain_app::take_native(image_facts& facts) {
    TW_HANDLE dib = nullptr;
    if (call(&source_, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib) != TWRC_XFERDONE || !dib)
        return false;
    const auto* p = static_cast<const std::uint8_t*>(points_.DSM_MemLock(dib));
    // The image begins with a 40-byte bitmap header: width at byte 4, height at 8, bits per pixel
    // at 14. A negative height marks rows stored from the top down, so its sign is dropped. A
    // shorter block leaves facts unchanged, yet the transfer still counts as taken.
    if (p && handle_size(dib) >= 40) {
        std::int32_t w, h;
        std::uint16_t bits;
        std::memcpy(&w, p + 4, 4);
        std::memcpy(&h, p + 8, 4);
        std::memcpy(&bits, p + 14, 2);
        facts.width = w;
        facts.height = h < 0 ? -h : h;
        facts.bits = bits;
    }
    points_.DSM_MemUnlock(dib);
    points_.DSM_MemFree(dib);
    return true;
}

bool twain_app::take_memory(image_facts& facts) {
    TW_IMAGEINFO info{};
    if (call(&source_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS) return false;
    facts.width = info.ImageWidth;
    facts.height = info.ImageLength;
    facts.bits = info.BitsPerPixel;
    facts.compression = info.Compression;
    TW_SETUPMEMXFER setup{};
    if (call(&source_, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup) != TWRC_SUCCESS) return false;
    // A source that names no preferred size gets strips of up to 65536 bytes.
    std::vector<std::uint8_t> buffer(setup.Preferred ? setup.Preferred : 65536);
    // The bound ends a transfer whose source never reports TWRC_XFERDONE; reaching it counts as a
    // failure.
    for (int strips = 0; strips < 100000; ++strips) {
        TW_IMAGEMEMXFER xfer{};
        xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        xfer.Memory.Length = static_cast<TW_UINT32>(buffer.size());
        xfer.Memory.TheMem = buffer.data();
        const TW_UINT16 rc = call(&source_, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
        if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) return false;
        // Checked before the copy, which would otherwise read past the end of the buffer.
        if (xfer.BytesWritten > buffer.size()) return false;
        facts.compression = xfer.Compression;
        facts.data.insert(facts.data.end(), buffer.begin(), buffer.begin() + xfer.BytesWritten);
        if (rc == TWRC_XFERDONE) return true;
    }
    return false;
}

bool twain_app::enable(TW_UINT16 mech) {
    if (set_one(ICAP_XFERMECH, TWTY_UINT16, mech).rc != TWRC_SUCCESS) return false;
    {
        // A close request of an earlier enable (one that came before its disable) is that
        // enable's: it does not end this one.
        std::lock_guard<std::mutex> lock(mutex_);
        // Must come before MSG_ENABLEDS, since a notice may arrive during that call and has to
        // stay ahead of the cursor. The lock is released first because on_notice needs it.
        seen_ = notices_.size();
    }
    TW_USERINTERFACE ui{};
    return call(&source_, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui) == TWRC_SUCCESS;
}

bool twain_app::take(TW_UINT16 mech, image_facts& facts) {
    return mech == TWSX_MEMORY ? take_memory(facts) : take_native(facts);
}

// count receives the number of images still pending; any value other than 0 means that another
// transfer may follow.
TW_UINT16 twain_app::end_transfer(TW_UINT16* count) {
    TW_PENDINGXFERS pending{};
    const TW_UINT16 rc = call(&source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
    *count = pending.Count;
    return rc;
}

void twain_app::reset_and_disable() {
    TW_PENDINGXFERS reset{};
    call(&source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &reset);
    TW_USERINTERFACE ui{};
    call(&source_, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
}

std::vector<image_facts> twain_app::scan(TW_UINT16 mech, int limit) {
    std::vector<image_facts> images;
    if (!enable(mech)) return images;
    if (wait_for(MSG_XFERREADY, 30000)) {
        while (static_cast<int>(images.size()) < limit) {
            image_facts facts;
            const bool ok = take(mech, facts);
            TW_UINT16 count = 0;
            // The transfer is ended even when taking it failed. Only an image both taken and ended
            // joins the result, so a failure shortens the list.
            if (end_transfer(&count) != TWRC_SUCCESS || !ok) break;
            images.push_back(std::move(facts));
            if (count == 0) break;
        }
    }
    if (before_disable) before_disable();
    reset_and_disable();
    return images;
}

// Enables with the transfer mechanism already set, records what the source answered and which
// notices came by then, and disables again if the enable succeeded. It does not wait for paper or
// take an image.
enable_answer twain_app::enable_only() {
    enable_answer a;
    std::size_t before;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        before = notices_.size();
    }
    TW_USERINTERFACE ui{};
    a.rc = call(&source_, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    call(&source_, DG_CONTROL, DAT_STATUS, MSG_GET, &a.status);
    {
        std::lock_guard<std::mutex> lock(mutex_);
        // Starting at the earlier length keeps an MSG_XFERREADY of a previous scan from being
        // taken for this one's.
        for (std::size_t i = before; i < notices_.size(); ++i)
            if (notices_[i] == MSG_XFERREADY) a.xfer_ready = true;
        seen_ = notices_.size();
    }
    if (a.rc == TWRC_SUCCESS) reset_and_disable();
    return a;
}

long twain_app::live_handles() const { return static_cast<long>(QarnTwain_MemLiveHandles()); }

}  // namespace qarn::twain::products
