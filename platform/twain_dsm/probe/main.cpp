// twain-probe: drives one TWAIN source through a TWAIN manager from outside, the way an
// application does, and writes every image it receives as a file.
#include <dlfcn.h>
#include <limits.h>
#include <qarn_twain/twain.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "capability_audit.h"
#include "capability_list.h"
#include "capability_values.h"
#include "file_transfer.h"
#include "image_files.h"
#include "memory_count.h"

namespace qarn::twain::probe {
namespace {

// Repeats the option names and defaults that parse_options and Options hold, so a change there
// needs one here.
const char kUsage[] =
    "Usage: twain-probe [OPTION]...\n"
    "Opens a TWAIN manager, lists its sources, opens one, reads and sets capabilities, enables\n"
    "it (without its user interface unless asked), takes every image it offers and writes each\n"
    "as a file (native transfers as BMP, memory transfers as PNM, file transfers as the source\n"
    "wrote them), then closes everything.\n"
    "\n"
    "  --dsm PATH        the manager library (default: libQarnTwainDsm.so beside this program's\n"
    "                    ../lib folder)\n"
    "  --source NAME     the source to open, by ProductName (default: the manager's default)\n"
    "  --native N        one enable by native transfer taking N images (-1: all it offers)\n"
    "  --memory N        then one enable by memory transfer taking N images (-1: all)\n"
    "  --file N          then one enable by file transfer taking N images (-1: all)\n"
    "  --format FORMAT   the file transfers' format: bmp (default) or tiff\n"
    "                    (without --native, --memory and --file: one native enable taking all)\n"
    "  --stop-after N    stop the feeder (MSG_STOPFEEDER) after N images of each enable; the\n"
    "                    images already in the paper path are still taken\n"
    "  --reset-after N   drop the pending images (MSG_RESET) after N images of each enable\n"
    "  --pixeltype TYPE  set ICAP_PIXELTYPE to rgb or gray before scanning\n"
    "  --out DIR         folder for the image files (default: the current folder)\n"
    "  --show-ui         enable with ShowUI: the source shows its own user interface\n"
    "  --no-callback     register no callback: wait for MSG_XFERREADY by MSG_PROCESSEVENT\n"
    "  --timeout-ms N    how long to wait for MSG_XFERREADY (default 10000)\n"
    "  --open-close N    only open and close the source, N times (no capabilities, no scan)\n"
    "  --list-caps       list every capability the source answers, with its query-support\n"
    "                    mask and value (without a scan option: no scan)\n"
    "  --set-cap ID=VAL  set capability ID (hexadecimal) to VAL, in the item type it answers,\n"
    "                    and read it back; repeatable, run in order after --list-caps\n"
    "  --audit           ask every supported capability QUERYSUPPORT, GET, GETCURRENT and\n"
    "                    GETDEFAULT, then MSG_RESETALL; while the first enable runs, every SET\n"
    "                    must be refused (without a scan option: one native enable taking all)\n"
    "  --help            show this text\n"
    "\n"
    "Exit status 0 when every step worked and, with this system's manager, no memory handle\n"
    "is left live at the end; 1 on a failed step; 2 on a bad command line.\n";

// Filled once by parse_options and then only read. In the three image counts 0 means that this
// kind of transfer is not asked for and -1 that all offered images are taken.
struct Options {
    std::string dsm;
    std::string source;
    std::string out = ".";
    int native = 0;
    int memory = 0;
    int file = 0;
    int stop_after = 0;
    int reset_after = 0;
    TW_UINT16 format = TWFF_BMP;
    // Set by --native, --memory or --file; without it parse_options decides whether a default scan
    // is run.
    bool any_session = false;
    // -1 leaves the source's pixel type alone.
    int pixeltype = -1;
    bool callback = true;
    bool show_ui = false;
    int timeout_ms = 10000;
    // Above 0 the run opens and closes the source this many times and skips capabilities and
    // scans.
    int open_close = 0;
    bool list_caps = false;
    bool audit = false;
    std::vector<std::string> set_caps;
};

// Accepts -1 and 1 to 32767, the range that fits the INT16 sent as CAP_XFERCOUNT. 0 is refused
// because Options uses it for a transfer that was not asked for.
bool parse_count(const char* text, int* out) {
    char* end = nullptr;
    long value = std::strtol(text, &end, 10);
    if (!*text || *end || value < -1 || value > 32767 || value == 0) return false;
    *out = static_cast<int>(value);
    return true;
}

// 0 to go on, otherwise the exit status.
int parse_options(int argc, char** argv, Options& o) {
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        // Moves i on to the option's value. The conditions below call it only after the name has
        // matched, so other options do not lose their next argument.
        auto value = [&]() -> const char* { return i + 1 < argc ? argv[++i] : nullptr; };
        const char* v = nullptr;
        if (arg == "--help") {
            std::fputs(kUsage, stdout);
            // A negative result ends the program too, but main turns it into exit status 0.
            return -1;
        } else if (arg == "--audit") {
            o.audit = true;
        } else if (arg == "--list-caps") {
            o.list_caps = true;
        } else if (arg == "--set-cap" && (v = value()) && valid_assignment(v)) {
            o.set_caps.push_back(v);
        } else if (arg == "--show-ui") {
            o.show_ui = true;
        } else if (arg == "--no-callback") {
            o.callback = false;
        } else if (arg == "--dsm" && (v = value())) {
            o.dsm = v;
        } else if (arg == "--source" && (v = value())) {
            o.source = v;
        } else if (arg == "--out" && (v = value())) {
            o.out = v;
        } else if (arg == "--native" && (v = value()) && parse_count(v, &o.native)) {
            o.any_session = true;
        } else if (arg == "--memory" && (v = value()) && parse_count(v, &o.memory)) {
            o.any_session = true;
        } else if (arg == "--file" && (v = value()) && parse_count(v, &o.file)) {
            o.any_session = true;
        } else if (arg == "--stop-after" && (v = value()) && std::atoi(v) > 0) {
            o.stop_after = std::atoi(v);
        } else if (arg == "--reset-after" && (v = value()) && std::atoi(v) > 0) {
            o.reset_after = std::atoi(v);
        } else if (arg == "--format" && (v = value()) &&
                   (std::strcmp(v, "bmp") == 0 || std::strcmp(v, "tiff") == 0)) {
            o.format = std::strcmp(v, "bmp") == 0 ? TWFF_BMP : TWFF_TIFF;
        } else if (arg == "--pixeltype" && (v = value()) &&
                   (std::strcmp(v, "rgb") == 0 || std::strcmp(v, "gray") == 0)) {
            o.pixeltype = std::strcmp(v, "rgb") == 0 ? TWPT_RGB : TWPT_GRAY;
        } else if (arg == "--timeout-ms" && (v = value()) && std::atoi(v) > 0) {
            o.timeout_ms = std::atoi(v);
        } else if (arg == "--open-close" && (v = value()) && std::atoi(v) > 0 &&
                   std::atoi(v) <= 1000) {
            o.open_close = std::atoi(v);
        } else {
            // Known options also land here when their value is absent or refused; the message then
            // names the option, not the value.
            std::fprintf(stderr, "twain-probe: bad argument '%s' (see --help)\n", arg.c_str());
            return 2;
        }
    }
    // open_source copies the name with its terminating zero into a TW_STR32, so the longest
    // accepted name is one byte shorter than that.
    if (o.source.size() >= sizeof(TW_STR32)) {
        std::fprintf(stderr, "twain-probe: source name longer than %zu bytes\n",
                     sizeof(TW_STR32) - 1);
        return 2;
    }
    const bool caps_asked = o.list_caps || !o.set_caps.empty() || o.audit;
    if (o.open_close != 0 && (o.any_session || o.pixeltype >= 0 || caps_asked)) {
        std::fprintf(stderr, "twain-probe: --open-close takes no scan options (see --help)\n");
        return 2;
    }
    // Without a scan option one native enable takes everything. Listing or setting capabilities
    // alone does not scan, but --audit does, because part of it runs while the source is enabled.
    if (!o.any_session && o.open_close == 0 && (!caps_asked || o.audit)) o.native = -1;
    if (o.dsm.empty()) {
        char self[PATH_MAX] = {};
        // readlink adds no terminating zero, so the string is built from the returned length.
        ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
        std::string dir = n > 0 ? std::string(self, static_cast<size_t>(n)) : std::string();
        // Keeps the folder with its slash: /opt/bin/twain-probe gives /opt/bin/. If the link could
        // not be read, the text is empty, npos + 1 wraps to 0, and the library path becomes
        // relative to the current folder.
        dir = dir.substr(0, dir.find_last_of('/') + 1);
        o.dsm = dir + "../lib/libQarnTwainDsm.so";
    }
    return 0;
}

// What the callback hands over to the waiting thread.
struct Notices {
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::pair<TW_UINT16, std::thread::id>> received;
};

// Runs on whatever thread delivers the notice, so it only records and wakes the waiter. No triplet
// is sent from here.
TW_UINT16 on_notice(pTW_IDENTITY, pTW_IDENTITY, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg,
                    TW_MEMREF refcon) {
    auto* notices = static_cast<Notices*>(refcon);
    // Only control notices with DAT_NULL are taken. DG_MASK strips the flag bits above the data
    // group before the comparison.
    if (!notices || (dg & DG_MASK) != DG_CONTROL || dat != DAT_NULL) return TWRC_FAILURE;
    std::lock_guard<std::mutex> lock(notices->mutex);
    // The thread is kept so that the waiter can print whether the notice came on the probe's own
    // thread.
    notices->received.emplace_back(msg, std::this_thread::get_id());
    notices->changed.notify_all();
    return TWRC_SUCCESS;
}

const char* rc_name(TW_UINT16 rc) {
    static const char* const names[] = {
        "Success",    "Failure",  "CheckStatus", "Cancel",           "DSEvent",
        "NotDSEvent", "XferDone", "EndOfList",   "InfoNotSupported", "DataNotAvailable"};
    // Codes beyond the table, such as custom ones, give "?" instead of reading past its end.
    return rc < sizeof names / sizeof names[0] ? names[rc] : "?";
}

// Carries one run from loading the manager to closing it. Steps report failure by returning false
// after printing the reason, and run() decides what is still done. source_open_ and dsm_open_ tell
// what has to be closed, whichever step failed. The transfer functions take one image each and
// leave ending the transfer to session().
class Probe {
public:
    explicit Probe(const Options& o) : o_(o) {}
    // The functions in entry_ and points_ live in this library, so nothing may be called through
    // them after this. run() has closed source and manager by then if they could be closed.
    ~Probe() {
        if (library_) dlclose(library_);
    }
    int run();

private:
    // A null dest addresses the manager itself, &source_ the open source.
    TW_UINT16 call(pTW_IDENTITY dest, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        return entry_(&app_, dest, dg, dat, msg, data);
    }
    // Belongs directly after the failed triplet, before another one changes the condition. If the
    // status cannot be had, the zeroed structure gives condition 0.
    TW_UINT16 condition(pTW_IDENTITY dest) {
        TW_STATUS status{};
        call(dest, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        return status.ConditionCode;
    }
    // The condition's text from whoever reported it (DAT_STATUSUTF8, which not every manager
    // or source answers), in brackets; empty when there is none.
    std::string condition_text(pTW_IDENTITY dest, TW_UINT16 cc);
    // want is not always success: a finished transfer is expected to answer TWRC_XFERDONE. The
    // condition is asked of dest, which should be whoever refused the call.
    bool check(TW_UINT16 rc, TW_UINT16 want, const char* what, pTW_IDENTITY dest) {
        if (rc == want) return true;
        const TW_UINT16 cc = condition(dest);
        std::fprintf(stderr, "twain-probe: %s answered %s, condition %u%s\n", what, rc_name(rc), cc,
                     condition_text(dest, cc).c_str());
        return false;
    }
    bool load();
    bool list_sources();
    bool open_source();
    bool close_source();
    void show_capabilities();
    bool capabilities_asked();
    CapabilityLine capability_line();
    bool set_one_value(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value, const char* what);
    bool session(TW_UINT16 mech, int count);
    bool wait_xfer_ready();
    // After the last transfer: the source's close request, when it sends one.
    void wait_close_request();
    // Each takes one image and writes its file; false when it did not. A transfer the source
    // cancelled once the feeder was stopped sets cancelled_ and says nothing: the images in the
    // paper path have all come.
    bool take_native(int index);
    bool take_memory(int index);
    bool take_one_file(int index);
    // An image transfer's answer: true when it is `want`; a cancel after the stop is noted.
    bool transferred(TW_UINT16 rc, TW_UINT16 want, const char* what) {
        // Only a cancel after MSG_STOPFEEDER is expected. Without the stop it goes through check
        // and is reported as a failure.
        if (rc == TWRC_CANCEL && feeder_stopped_) {
            cancelled_ = true;
            return false;
        }
        return check(rc, want, what, &source_);
    }
    // Sets a capability when the source serves it; a source that does not leaves its default.
    bool set_if_served(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value, const char* what);
    void free_handle(TW_HANDLE h) {
        if (h) points_.DSM_MemFree(h);
    }

    // A reference, so the Options must outlive the probe.
    const Options& o_;
    void* library_ = nullptr;
    DSMENTRYPROC entry_ = nullptr;
    // Zero until DAT_ENTRYPOINT has been answered; condition_text relies on this to see that no
    // memory functions are available yet.
    TW_ENTRYPOINT points_{};
    TW_IDENTITY app_{};
    TW_IDENTITY source_{};
    bool dsm_open_ = false;
    bool source_open_ = false;
    std::vector<uint8_t> strip_buffer_;
    Notices notices_;
    // Shared by both waiting functions, so a notice read by the first is not seen again by the
    // second.
    size_t notices_seen_ = 0;
    int images_ = 0;  // the image files written
    // Reset in each session, unlike images_, which numbers the files through the whole run.
    bool feeder_stopped_ = false;
    // Reset before each image. It lets session() tell an expected cancel from a failure, as the
    // transfer functions return false for both.
    bool cancelled_ = false;
    std::vector<TW_UINT16> audited_;  // the ids of --audit, refused a set while enabled
    // Keeps the sets of --audit to the first session that enables the source.
    bool audit_sets_done_ = false;
};

std::string Probe::condition_text(pTW_IDENTITY dest, TW_UINT16 cc) {
    // An error during loading can come before the memory functions are known; a text handle could
    // then be neither read nor freed.
    if (cc == TWCC_SUCCESS || !points_.DSM_MemFree) return std::string();
    TW_STATUSUTF8 text{};
    text.Status.ConditionCode = cc;
    if (call(dest, DG_CONTROL, DAT_STATUSUTF8, MSG_GET, &text) != TWRC_SUCCESS || !text.UTF8string)
        return std::string();
    std::string out;
    if (const auto* p = static_cast<const char*>(points_.DSM_MemLock(text.UTF8string))) {
        // strnlen stops at Size, so the text need not end in a zero.
        out.assign(p, strnlen(p, text.Size));
        points_.DSM_MemUnlock(text.UTF8string);
    }
    free_handle(text.UTF8string);
    return out.empty() ? out : " (" + out + ")";
}

// The order matters: the library gives the entry point, the identity must be filled before
// MSG_OPENDSM, and the memory functions can be asked for only from an open manager.
bool Probe::load() {
    // RTLD_NOW makes unresolved symbols fail here instead of in the middle of a scan, and
    // RTLD_LOCAL keeps the library's symbols from serving libraries loaded later.
    library_ = dlopen(o_.dsm.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!library_) {
        std::fprintf(stderr, "twain-probe: cannot load %s: %s\n", o_.dsm.c_str(), dlerror());
        return false;
    }
    entry_ = reinterpret_cast<DSMENTRYPROC>(dlsym(library_, "DSM_Entry"));
    if (!entry_) {
        std::fprintf(stderr, "twain-probe: %s has no DSM_Entry\n", o_.dsm.c_str());
        return false;
    }
    app_.Version.MajorNum = 1;
    app_.Version.Language = TWLG_ENGLISH;
    app_.Version.Country = TWCY_USA;
    // app_ starts zeroed and one byte less than the field is copied, so the strings stay
    // terminated.
    std::strncpy(app_.Version.Info, "twain-probe 1.0", sizeof app_.Version.Info - 1);
    app_.ProtocolMajor = 2;
    app_.ProtocolMinor = 4;
    // DF_APP2 announces an application of TWAIN 2, which uses the manager's entry points for
    // memory and its callbacks.
    app_.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strncpy(app_.Manufacturer, "Qarn", sizeof app_.Manufacturer - 1);
    std::strncpy(app_.ProductFamily, "Probe", sizeof app_.ProductFamily - 1);
    std::strncpy(app_.ProductName, "twain-probe", sizeof app_.ProductName - 1);
    TW_HANDLE parent = nullptr;
    if (!check(call(nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent), TWRC_SUCCESS,
               "MSG_OPENDSM", nullptr))
        return false;
    // Set before the entry points are asked for, so run() closes the manager even when that call
    // fails.
    dsm_open_ = true;
    std::printf("manager: %s opened, application Id %u\n", o_.dsm.c_str(), app_.Id);
    // The caller states the size of the structure before the manager fills it.
    points_.Size = sizeof points_;
    if (!check(call(nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &points_), TWRC_SUCCESS,
               "DAT_ENTRYPOINT", nullptr))
        return false;
    return true;
}

bool Probe::list_sources() {
    TW_IDENTITY id{};
    int count = 0;
    // Any answer other than success ends the loop, so the end of the list and a failure look alike
    // here.
    for (TW_UINT16 rc = call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &id);
         rc == TWRC_SUCCESS; rc = call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &id)) {
        // The names come from the sources, so their last byte is set to zero before they are
        // printed as strings.
        id.ProductName[sizeof id.ProductName - 1] = '\0';
        id.Manufacturer[sizeof id.Manufacturer - 1] = '\0';
        id.ProductFamily[sizeof id.ProductFamily - 1] = '\0';
        std::printf("source %d: %s (%s, %s, protocol %u.%u)\n", ++count, id.ProductName,
                    id.Manufacturer, id.ProductFamily, id.ProtocolMajor, id.ProtocolMinor);
    }
    std::printf("sources: %d\n", count);
    // With no source the run stops before it tries to open one.
    return count > 0;
}

bool Probe::open_source() {
    TW_IDENTITY chosen{};
    if (o_.source.empty()) {
        if (!check(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETDEFAULT, &chosen), TWRC_SUCCESS,
                   "MSG_GETDEFAULT", nullptr))
            return false;
    } else {
        // Only the product name is filled in and the rest stays zero. The copy includes the
        // terminating zero and fits because parse_options limited the length.
        std::memcpy(chosen.ProductName, o_.source.c_str(), o_.source.size() + 1);
    }
    const TW_UINT16 rc = call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &chosen);
    if (rc != TWRC_SUCCESS) {
        // The condition is read here rather than through check because the hint below depends on
        // it.
        const TW_UINT16 cc = condition(nullptr);
        std::fprintf(stderr, "twain-probe: MSG_OPENDS answered %s, condition %u%s\n", rc_name(rc),
                     cc, condition_text(nullptr, cc).c_str());
        // A source answers a scanner that another program holds with this condition alone:
        // a refused open carries no text of the source's, so the holder cannot be named here.
        if (cc == TWCC_MAXCONNECTIONS)
            std::fprintf(stderr,
                         "twain-probe: the scanner is in use by another program (TWAIN does not "
                         "say which)\n");
        return false;
    }
    // The identity after the open carries the Id the manager gave the source, and later triplets
    // are addressed with it.
    source_ = chosen;
    // Set before the callback is registered, so a failed registration still leads to the source
    // being closed.
    source_open_ = true;
    source_.ProductName[sizeof source_.ProductName - 1] = '\0';
    std::printf("opened: %s, source Id %u\n", source_.ProductName, source_.Id);
    if (o_.callback) {
        TW_CALLBACK2 callback{};
        callback.CallBackProc = reinterpret_cast<TW_MEMREF>(&on_notice);
        // The callback gets notices_ by address; the member therefore has to stay in place while
        // the source is open.
        callback.RefCon = reinterpret_cast<TW_UINTPTR>(&notices_);
        if (!check(call(&source_, DG_CONTROL, DAT_CALLBACK2, MSG_REGISTER_CALLBACK, &callback),
                   TWRC_SUCCESS, "MSG_REGISTER_CALLBACK", nullptr))
            return false;
        std::printf("callback registered\n");
    }
    return true;
}

bool Probe::close_source() {
    // The manager gets a copy, so source_ keeps its name for the line printed below.
    TW_IDENTITY closing = source_;
    if (!check(call(nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &closing), TWRC_SUCCESS,
               "MSG_CLOSEDS", nullptr))
        return false;
    // Stays true when the close fails, so a failure between two cycles of --open-close leads to
    // one more attempt at the end of run().
    source_open_ = false;
    std::printf("closed: %s\n", source_.ProductName);
    return true;
}

// For information only: a capability the source does not answer is printed as such and does not
// fail the run.
void Probe::show_capabilities() {
    static const struct {
        TW_UINT16 id;
        const char* name;
    } caps[] = {{CAP_XFERCOUNT, "CAP_XFERCOUNT"},
                {ICAP_XFERMECH, "ICAP_XFERMECH"},
                {ICAP_PIXELTYPE, "ICAP_PIXELTYPE"},
                {ICAP_XRESOLUTION, "ICAP_XRESOLUTION"}};
    for (const auto& cap : caps) {
        TW_CAPABILITY request{};
        request.Cap = cap.id;
        // Leaves the choice of container to the source; describe_container handles whichever kind
        // comes.
        request.ConType = TWON_DONTCARE16;
        TW_UINT16 rc = call(&source_, DG_CONTROL, DAT_CAPABILITY, MSG_GETCURRENT, &request);
        if (rc != TWRC_SUCCESS) {
            std::printf("capability %s: not answered (condition %u)\n", cap.name,
                        condition(&source_));
            continue;
        }
        std::printf("capability %s: %s\n", cap.name, describe_container(points_, request).c_str());
        free_handle(request.hContainer);
    }
}

// For a value the user asked for: every refusal is a failure, unlike in set_if_served.
bool Probe::set_one_value(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value, const char* what) {
    TW_CAPABILITY request{};
    request.Cap = cap;
    request.ConType = TWON_ONEVALUE;
    request.hContainer = make_one_value(points_, type, value);
    if (!request.hContainer) {
        std::fprintf(stderr, "twain-probe: no memory for the %s container\n", what);
        return false;
    }
    TW_HANDLE mine = request.hContainer;
    TW_UINT16 rc = call(&source_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &request);
    // A source may answer with a container of its own; both are the probe's to free.
    if (request.hContainer != mine) free_handle(request.hContainer);
    free_handle(mine);
    // The frees above are no triplets, so the condition read by check is still that of the set.
    if (!check(rc, TWRC_SUCCESS, what, &source_)) return false;
    std::printf("set %s\n", what);
    return true;
}

// Returns true at MSG_XFERREADY, and false when the source asks to be closed or the time runs out.
// With a callback it sleeps until a notice comes, otherwise it polls with MSG_PROCESSEVENT. The
// deadline covers the whole wait, so other notices do not extend it.
bool Probe::wait_xfer_ready() {
    const auto deadline =
        std::chrono::steady_clock::now() + std::chrono::milliseconds(o_.timeout_ms);
    if (o_.callback) {
        std::unique_lock<std::mutex> lock(notices_.mutex);
        while (true) {
            // Reads what is already there before waiting, because the source may have sent its
            // notice while MSG_ENABLEDS was still running.
            for (; notices_seen_ < notices_.received.size(); ++notices_seen_) {
                auto [msg, thread] = notices_.received[notices_seen_];
                if (msg == MSG_XFERREADY) {
                    // Returning skips the loop's own increment, so the notice is marked as read
                    // here.
                    ++notices_seen_;
                    std::printf("MSG_XFERREADY through the callback from %s\n",
                                thread == std::this_thread::get_id() ? "the probe's own thread"
                                                                     : "another thread");
                    return true;
                }
                std::printf("notification 0x%04x through the callback\n", msg);
                // The source is to be closed before it offered an image, so there is nothing to
                // transfer.
                if (msg == MSG_CLOSEDSREQ || msg == MSG_CLOSEDSOK) {
                    ++notices_seen_;
                    return false;
                }
            }
            // The wait gives up the lock so that on_notice can append. A timeout counts only if
            // nothing arrived with it; otherwise the loop reads the new notices first.
            if (notices_.changed.wait_until(lock, deadline) == std::cv_status::timeout &&
                notices_seen_ == notices_.received.size()) {
                std::fprintf(stderr, "twain-probe: no MSG_XFERREADY within %d ms\n", o_.timeout_ms);
                return false;
            }
        }
    }
    while (std::chrono::steady_clock::now() < deadline) {
        TW_EVENT event{};
        TW_UINT16 rc = call(&source_, DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event);
        if (rc == TWRC_DSEVENT && event.TWMessage == MSG_XFERREADY) {
            std::printf("MSG_XFERREADY through MSG_PROCESSEVENT\n");
            return true;
        }
        // An event without a message, or one that is not the source's, is no news, and the polling
        // goes on.
        if (rc == TWRC_DSEVENT && event.TWMessage != MSG_NULL) {
            std::printf("notification 0x%04x through MSG_PROCESSEVENT\n", event.TWMessage);
            if (event.TWMessage == MSG_CLOSEDSREQ || event.TWMessage == MSG_CLOSEDSOK) return false;
        }
        // Keeps the polling from using a whole processor while the scanner gets ready.
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    std::fprintf(stderr, "twain-probe: no MSG_XFERREADY within %d ms\n", o_.timeout_ms);
    return false;
}

// Giving up is no failure, as a source need not send a request; the result is only printed. The
// time is fixed and does not follow --timeout-ms.
void Probe::wait_close_request() {
    if (!o_.callback) return;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(2000);
    std::unique_lock<std::mutex> lock(notices_.mutex);
    while (true) {
        // Goes on where wait_xfer_ready stopped. Notices other than the two close messages are
        // passed over without a line.
        for (; notices_seen_ < notices_.received.size(); ++notices_seen_) {
            auto [msg, thread] = notices_.received[notices_seen_];
            if (msg == MSG_CLOSEDSREQ || msg == MSG_CLOSEDSOK) {
                ++notices_seen_;
                std::printf("%s through the callback from %s\n",
                            msg == MSG_CLOSEDSREQ ? "MSG_CLOSEDSREQ" : "MSG_CLOSEDSOK",
                            thread == std::this_thread::get_id() ? "the probe's own thread"
                                                                 : "another thread");
                return;
            }
        }
        if (notices_.changed.wait_until(lock, deadline) == std::cv_status::timeout &&
            notices_seen_ == notices_.received.size()) {
            std::printf("no close request within 2000 ms\n");
            return;
        }
    }
}

bool Probe::take_native(int index) {
    TW_HANDLE dib = nullptr;
    if (!transferred(call(&source_, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE,
                     "DAT_IMAGENATIVEXFER")) {
        // The transfer may have failed with a handle already set; free_handle ignores a null one.
        free_handle(dib);
        return false;
    }
    if (!dib) {
        std::fprintf(stderr, "twain-probe: the native transfer handed no handle\n");
        return false;
    }
    bool ok = false;
    const auto* p = static_cast<const uint8_t*>(points_.DSM_MemLock(dib));
    if (p) {
        size_t size = handle_size(points_, dib);
        DibCheck dib_check = check_dib(p, size);
        if (!dib_check.ok) {
            std::fprintf(stderr, "twain-probe: image %d: %s\n", index, dib_check.error.c_str());
        } else {
            char name[64];
            std::snprintf(name, sizeof name, "/image-%03d.bmp", index);
            std::string error;
            // The file is written straight from the locked handle, so the unlock has to come after
            // it.
            ok = write_bmp(o_.out + name, p, dib_check, &error);
            if (ok) {
                std::printf("image %d: native %dx%d, %d bits -> %s%s\n", index, dib_check.width,
                            dib_check.height, dib_check.bits, o_.out.c_str(), name);
            } else {
                std::fprintf(stderr, "twain-probe: %s\n", error.c_str());
            }
        }
        points_.DSM_MemUnlock(dib);
    }
    // After a native transfer the image belongs to the application, so it is freed whether or not
    // the file was written.
    free_handle(dib);
    return ok;
}

// Takes the image in strips through one buffer and passes the rows on to a PnmWriter. The layout
// is asked for and checked first, and the file gets its name only when the source has ended the
// transfer and the row count matches the height.
bool Probe::take_memory(int index) {
    TW_IMAGEINFO info{};
    if (!check(call(&source_, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS,
               "DAT_IMAGEINFO", &source_))
        return false;
    const int channels = info.PixelType == TWPT_RGB ? 3 : 1;
    // A PnmWriter writes 8-bit grey and 24-bit RGB only, so other images are refused before a file
    // is made. The test for positive sizes also stops a source that reports an unknown size as -1.
    if (info.ImageWidth <= 0 || info.ImageLength <= 0 || info.ImageWidth > 100000 ||
        info.ImageLength > 100000 || (info.PixelType != TWPT_RGB && info.PixelType != TWPT_GRAY) ||
        info.BitsPerPixel != 8 * channels || info.Compression != TWCP_NONE) {
        std::fprintf(stderr, "twain-probe: image %d: unsupported image %dx%d, type %d, %d bits\n",
                     index, info.ImageWidth, info.ImageLength, info.PixelType, info.BitsPerPixel);
        return false;
    }
    const size_t width = static_cast<size_t>(info.ImageWidth);
    const size_t height = static_cast<size_t>(info.ImageLength);
    const size_t row = width * channels;
    TW_SETUPMEMXFER setup{};
    if (!check(call(&source_, DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS,
               "DAT_SETUPMEMXFER", &source_))
        return false;
    // The preferred size wins when there is one, and a buffer smaller than one row is raised to a
    // row. The upper limit of 64 MiB cannot undo that, since a row has at most 100000 * 3 bytes.
    size_t buffer_size = setup.Preferred ? setup.Preferred : setup.MinBufSize;
    if (buffer_size < row) buffer_size = row;
    if (buffer_size > 64u << 20) buffer_size = 64u << 20;
    // One buffer for every image of the run, and the rows go to the file as they arrive.
    std::vector<uint8_t>& buffer = strip_buffer_;
    buffer.resize(buffer_size);
    char name[64];
    std::snprintf(name, sizeof name, "/image-%03d.pnm", index);
    const std::string path = o_.out + name;
    std::string error;
    PnmWriter file;
    if (!file.open(path, static_cast<int>(width), static_cast<int>(height), channels, &error)) {
        std::fprintf(stderr, "twain-probe: %s\n", error.c_str());
        return false;
    }
    // A transfer that fails leaves no file behind.
    auto failed = [&file](const std::string& why) {
        file.discard();
        if (!why.empty()) std::fprintf(stderr, "twain-probe: %s\n", why.c_str());
        return false;
    };
    int strips = 0;
    uint64_t rows_received = 0;
    while (true) {
        // Built anew for every strip, because the source writes its answer into the same
        // structure.
        TW_IMAGEMEMXFER xfer{};
        // The probe owns the memory and passes a plain pointer, so there is no handle to lock or
        // free.
        xfer.Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        xfer.Memory.Length = static_cast<TW_UINT32>(buffer.size());
        xfer.Memory.TheMem = buffer.data();
        TW_UINT16 rc = call(&source_, DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, &xfer);
        if (rc != TWRC_SUCCESS && rc != TWRC_XFERDONE) {
            // Called for its effect: it prints the failure or sets cancelled_. Its result must be
            // false here, since the answer is not TWRC_XFERDONE.
            transferred(rc, TWRC_XFERDONE, "DAT_IMAGEMEMXFER");
            return failed("");
        }
        // Everything the source says about the strip is checked against the buffer and image.
        const uint64_t bpr = xfer.BytesPerRow;
        // The products and sums are made in 64 bits so that large answers cannot wrap. With 300
        // bytes per row and 10 rows, BytesWritten must be at least 3000. XOffset and Columns admit
        // only strips of full width, no tiles.
        if (bpr < row || xfer.BytesWritten > buffer.size() ||
            uint64_t(xfer.Rows) * bpr > xfer.BytesWritten ||
            uint64_t(xfer.YOffset) + xfer.Rows > height || xfer.XOffset != 0 ||
            xfer.Columns != width) {
            char why[96];
            std::snprintf(why, sizeof why, "image %d: strip %d does not fit the image", index,
                          strips);
            return failed(why);
        }
        if (!file.write_rows(xfer.YOffset, xfer.Rows, buffer.data(), bpr, &error))
            return failed(error);
        ++strips;
        rows_received += xfer.Rows;
        // The answer TWRC_XFERDONE comes with the last strip, so its rows are written and counted
        // before the loop ends.
        if (rc == TWRC_XFERDONE) break;
        // Ends a transfer that keeps answering success, for example with strips of no rows, which
        // pass the checks above.
        if (strips > 1000000) {
            char why[96];
            std::snprintf(why, sizeof why, "image %d: the transfer does not end", index);
            return failed(why);
        }
    }
    // Catches a transfer that was declared done with fewer rows than announced.
    if (rows_received != height) {
        char why[96];
        std::snprintf(why, sizeof why, "image %d: %llu rows of %zu arrived", index,
                      static_cast<unsigned long long>(rows_received), height);
        return failed(why);
    }
    if (!file.close(&error)) return failed(error);
    std::printf("image %d: memory %zux%zu, %d strips -> %s%s\n", index, width, height, strips,
                o_.out.c_str(), name);
    return true;
}

bool Probe::take_one_file(int index) {
    std::string path, error;
    // Starts as success so that a failure in DAT_SETUPFILEXFER is not taken for a cancelled
    // transfer.
    TW_UINT16 transfer_rc = TWRC_SUCCESS;
    auto to_source = [this, &transfer_rc](TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, void* data) {
        const TW_UINT16 rc = call(&source_, dg, dat, msg, data);
        // take_file reports only a text, so the answer of the transfer itself is noted on the way
        // through.
        if (dat == DAT_IMAGEFILEXFER) transfer_rc = rc;
        return rc;
    };
    if (!take_file(to_source, o_.out, index, o_.format, &path, &error)) {
        // The same rule as in transferred: a cancel after the feeder was stopped prints no error.
        if (transfer_rc == TWRC_CANCEL && feeder_stopped_) {
            cancelled_ = true;
            return false;
        }
        const TW_UINT16 cc = condition(&source_);
        std::fprintf(stderr, "twain-probe: image %d: %s, condition %u%s\n", index, error.c_str(),
                     cc, condition_text(&source_, cc).c_str());
        return false;
    }
    std::printf("image %d: file -> %s\n", index, path.c_str());
    return true;
}

// Used for what each session sets by itself. A source without the capability counts as success,
// while one that has it and refuses the value does not.
bool Probe::set_if_served(TW_UINT16 cap, TW_UINT16 type, TW_UINT32 value, const char* what) {
    TW_CAPABILITY request{};
    request.Cap = cap;
    request.ConType = TWON_ONEVALUE;
    request.hContainer = make_one_value(points_, type, value);
    if (!request.hContainer) {
        std::fprintf(stderr, "twain-probe: no memory for the %s container\n", what);
        return false;
    }
    TW_HANDLE mine = request.hContainer;
    TW_UINT16 rc = call(&source_, DG_CONTROL, DAT_CAPABILITY, MSG_SET, &request);
    if (request.hContainer != mine) free_handle(request.hContainer);
    free_handle(mine);
    if (rc == TWRC_SUCCESS) {
        std::printf("set %s\n", what);
        return true;
    }
    TW_UINT16 cc = condition(&source_);
    // Both conditions say that the source does not know the capability at all, rather than that it
    // dislikes the value.
    if (cc == TWCC_BADPROTOCOL || cc == TWCC_CAPUNSUPPORTED) {
        std::printf("%s: not served, the source's default stays\n", what);
        return true;
    }
    std::fprintf(stderr, "twain-probe: %s answered %s, condition %u\n", what, rc_name(rc), cc);
    return false;
}

// The result refers to this probe and its entry points, so it must not outlive the probe.
CapabilityLine Probe::capability_line() {
    return CapabilityLine{[this](TW_UINT16 msg, TW_CAPABILITY& cap) {
                              return call(&source_, DG_CONTROL, DAT_CAPABILITY, msg, &cap);
                          },
                          [this] { return condition(&source_); }, points_};
}

// Runs the listing first, then the audit, then the assignments in command-line order, so the list
// shows the values from before the sets.
bool Probe::capabilities_asked() {
    CapabilityLine line = capability_line();
    bool ok = !o_.list_caps || list_capabilities(line);
    // The audit stands to the left of ok, so it runs even when the listing failed; its second half
    // needs the ids collected by the first.
    if (o_.audit) ok = audited_ids(line, audited_) && audit_state4(line, audited_) && ok;
    // The call comes before ok for the same reason: each assignment is tried even after one was
    // refused.
    for (const std::string& assignment : o_.set_caps) ok = set_capability(line, assignment) && ok;
    return ok;
}

// One enable of the source with everything that belongs to it: set mechanism and count, enable,
// wait, take images, disable. Once the enable has worked, every path goes through MSG_DISABLEDS at
// the end, so failures inside the loop set ok and break instead of returning.
bool Probe::session(TW_UINT16 mech, int count) {
    const char* mech_name =
        mech == TWSX_NATIVE ? "native" : (mech == TWSX_MEMORY ? "memory" : "file");
    std::printf("session: %s, %d image(s)\n", mech_name, count);
    // Both have to be set before the enable. A count of -1 travels as 0xFFFF, which the INT16
    // container holds as -1 again.
    if (!set_if_served(ICAP_XFERMECH, TWTY_UINT16, mech, "ICAP_XFERMECH") ||
        !set_if_served(CAP_XFERCOUNT, TWTY_INT16, static_cast<TW_UINT16>(count), "CAP_XFERCOUNT"))
        return false;
    TW_USERINTERFACE ui{};
    ui.ShowUI = o_.show_ui ? 1 : 0;
    ui.ModalUI = 0;
    // check is not used because this failure also prints the Data field of the status.
    const TW_UINT16 enabled = call(&source_, DG_CONTROL, DAT_USERINTERFACE, MSG_ENABLEDS, &ui);
    if (enabled != TWRC_SUCCESS) {
        // The condition of a failed enable may be a general one whose Data says what happened.
        TW_STATUS status{};
        call(&source_, DG_CONTROL, DAT_STATUS, MSG_GET, &status);
        std::fprintf(stderr, "twain-probe: MSG_ENABLEDS answered %s, condition %u, data %u%s\n",
                     rc_name(enabled), status.ConditionCode, status.Data,
                     condition_text(&source_, status.ConditionCode).c_str());
        return false;
    }
    bool sets_refused = true;
    // Placed between enable and disable because the sets are to be refused in just that time. The
    // result is kept apart from ok so that the images are still taken.
    if (o_.audit && !audit_sets_done_) {
        audit_sets_done_ = true;
        sets_refused = audit_sets_refused(capability_line(), audited_);
    }
    // When this fails the loop is skipped, but the source is still disabled below.
    bool ok = wait_xfer_ready();
    int taken = 0;
    feeder_stopped_ = false;
    while (ok) {
        // images_ grows only after success, so the number of a cancelled or failed image is used
        // again by the next one.
        const int index = images_ + 1;
        cancelled_ = false;
        ok = mech == TWSX_NATIVE   ? take_native(index)
             : mech == TWSX_MEMORY ? take_memory(index)
                                   : take_one_file(index);
        bool cancelled = cancelled_;
        if (ok) ++images_;
        TW_PENDINGXFERS pending{};
        // Sent after every attempt, successful or not, because it ends the transfer and tells how
        // many images are still pending.
        TW_UINT16 rc = call(&source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        // Clearing cancelled as well makes a failed MSG_ENDXFER end the session even after an
        // expected cancel.
        if (!check(rc, TWRC_SUCCESS, "MSG_ENDXFER", &source_)) ok = cancelled = false;
        if (!ok && !cancelled) {
            // Images still pending keep the source in state 6, where it cannot be disabled
            // and so neither closed: drop them first.
            if (rc != TWRC_SUCCESS || pending.Count != 0) {
                TW_PENDINGXFERS reset{};
                check(call(&source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &reset), TWRC_SUCCESS,
                      "MSG_RESET", &source_);
            }
            break;
        }
        if (cancelled) {
            // What was in the paper path when the feeder stopped has come.
            std::printf("image %d: cancelled by the source, the feeder stopped\n", index);
            // The expected cancel made ok false; it is restored so that the session can end well.
            // taken is not raised, as no file was written.
            ok = true;
        } else {
            ++taken;
        }
        // With no image pending the source has left the transfer states, and the only thing still
        // to come is its close request.
        if (pending.Count == 0) {
            wait_close_request();
            break;
        }
        // Skips the two checks below, as taken has not changed: the feeder would otherwise be
        // stopped a second time at the same count.
        if (cancelled) continue;
        if (o_.reset_after > 0 && taken == o_.reset_after) {
            TW_PENDINGXFERS reset{};
            if (check(call(&source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &reset), TWRC_SUCCESS,
                      "MSG_RESET", &source_))
                std::printf("pending images reset after %d image(s)\n", taken);
            else
                ok = false;
            // Leaves the loop in both cases; after a reset that worked nothing is pending and the
            // source can be disabled.
            break;
        }
        // Equality is enough because taken grows by one and cancelled images do not get here, so
        // the stop is sent once.
        if (o_.stop_after > 0 && taken == o_.stop_after) {
            TW_PENDINGXFERS stop{};
            if (!check(call(&source_, DG_CONTROL, DAT_PENDINGXFERS, MSG_STOPFEEDER, &stop),
                       TWRC_SUCCESS, "MSG_STOPFEEDER", &source_)) {
                ok = false;
            } else {
                // The images already in the paper path stay pending and are taken.
                feeder_stopped_ = true;
                std::printf("feeder stopped after %d image(s)\n", taken);
            }
        }
    }
    // Uses the same structure as the enable. A refusal turns the session into a failure even if
    // its images were taken.
    if (!check(call(&source_, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS,
               "MSG_DISABLEDS", &source_))
        ok = false;
    std::printf("session: %s, %d image(s) taken\n", mech_name, taken);
    if (!sets_refused) ok = false;
    // A stopped feeder gives what was in its paper path, which may be fewer than asked.
    if (ok && count > 0 && taken != count && !feeder_stopped_) {
        std::fprintf(stderr, "twain-probe: %d image(s) asked, %d taken\n", count, taken);
        ok = false;
    }
    return ok;
}

// Opening stops at the first step that fails, but closing is tried for whatever was opened, and a
// failure there also counts in the exit status.
int Probe::run() {
    bool ok = load() && list_sources() && open_source();
    // The first open above is cycle 1 and the last close comes below: for 3 cycles this loop
    // closes and reopens twice. Without --open-close it does not run.
    for (int cycle = 1; ok && cycle < o_.open_close; ++cycle) ok = close_source() && open_source();
    if (ok && o_.open_close == 0) {
        show_capabilities();
        // Set before the assignments of --set-cap, so one of those can still change the pixel
        // type.
        if (o_.pixeltype >= 0)
            ok = set_one_value(ICAP_PIXELTYPE, TWTY_UINT16, static_cast<TW_UINT32>(o_.pixeltype),
                               "ICAP_PIXELTYPE");
        if (ok) ok = capabilities_asked();
    }
    // The sessions share the open source and run in this order; a failed one keeps the later ones
    // from starting.
    if (ok && o_.native != 0) ok = session(TWSX_NATIVE, o_.native);
    if (ok && o_.memory != 0) ok = session(TWSX_MEMORY, o_.memory);
    if (ok && o_.file != 0) ok = session(TWSX_FILE, o_.file);
    // Runs whatever ok is, and before the manager is closed, because MSG_CLOSEDS has to go through
    // an open manager.
    if (source_open_ && !close_source()) ok = false;
    if (dsm_open_) {
        TW_HANDLE parent = nullptr;
        if (check(call(nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent), TWRC_SUCCESS,
                  "MSG_CLOSEDSM", nullptr))
            std::printf("manager closed\n");
        else
            ok = false;
    }
    // Counted after both closes, when nothing should be left. The library is still loaded, as only
    // the destructor unloads it. A negative count is neither printed nor held against the run.
    if (entry_) {
        long live = live_handles(points_);
        if (live >= 0) {
            std::printf("live handles: %ld\n", live);
            if (live != 0) ok = false;
        }
    }
    std::printf("images: %d\n", images_);
    return ok ? 0 : 1;
}

}  // namespace
}  // namespace qarn::twain::probe

int main(int argc, char** argv) {
    qarn::twain::probe::Options options;
    int rc = qarn::twain::probe::parse_options(argc, argv, options);
    // --help gives -1 and ends with 0; a bad command line gives 2 and ends with that.
    if (rc != 0) return rc < 0 ? 0 : rc;
    // Lines appear as they happen, also when the output is a pipe.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    // The probe keeps a reference to options, which is declared first and so destroyed last.
    qarn::twain::probe::Probe probe(options);
    return probe.run();
}
