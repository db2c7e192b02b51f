// A scriptable TWAIN source for the tests: it plays a feeder of synthetic sheets (script.h),
// answers a handful of capabilities and hands its images over by native and memory transfer.
// Like a real source it takes the manager's entry points before each first open, forgets them
// after its last close, keeps the Id the manager gave it, and sends its notifications through
// the manager from a thread of its own.
//
// For the tests one custom triplet more: DG_CONTROL / DAT_FAKE_NOTIFY / MSG_SET with two
// TW_UINT16 (message, from another thread: 0 or 1) makes the source send that DAT_NULL message.
#include <qarn_twain/twain.h>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "containers.h"
#include "image.h"
#include "script.h"

#ifndef QARN_FAKE_PRODUCT_NAME
#error "QARN_FAKE_PRODUCT_NAME names the build"
#endif

// C linkage keeps the name DS_Entry unmangled, so a manager that loads the module can look it up
// by that name. Default visibility exports it even from a build that hides symbols.
#define FAKE_DS_API extern "C" __attribute__((visibility("default")))

namespace qarn::twain::fake {
namespace {

// Lies in the range from 0x8000 up that TWAIN leaves to custom data argument types, so it does not
// clash with a standard one.
constexpr TW_UINT16 DAT_FAKE_NOTIFY = 0x8101;

// rc becomes the return value of DS_Entry, while cc is stored as the condition code that a later
// DAT_STATUS / MSG_GET reads.
struct Reply {
    TW_UINT16 rc;
    TW_UINT16 cc;
};

struct CapInfo {
    const char* name;
    TW_UINT16 id;
};

// open_instance turns the script's names into ids through this table and ignores a name without a
// row. set() takes an id it has no case for as a resolution, so a new row needs a case there too.
constexpr CapInfo kCaps[] = {
    {"xfercount", CAP_XFERCOUNT},      {"xfermech", ICAP_XFERMECH},
    {"pixeltype", ICAP_PIXELTYPE},     {"xresolution", ICAP_XRESOLUTION},
    {"yresolution", ICAP_YRESOLUTION}, {"supportedcaps", CAP_SUPPORTEDCAPS},
};

// One open application, kept in g_instances under the application's Id and worked on with g_mutex
// held. The state has TWAIN's numbers: 4 open, 5 enabled, 6 transfer ready, 7 transferring.
struct Instance {
    TW_IDENTITY app{};
    TW_IDENTITY self{};  // as the manager gave it at open, its Id included
    Script script;
    std::vector<TW_UINT16> caps;
    TW_STATUS status{};
    int state = 4;
    // -1 sets no limit: enable then plans a transfer for each sheet in the feeder.
    TW_INT16 xfercount = -1;
    TW_UINT16 xfermech = TWSX_NATIVE;
    TW_UINT16 pixeltype = TWPT_RGB;
    int xres = 200;
    int yres = 200;
    int feeder = 0;           // sheets left
    int pending = 0;          // transfers left in this enable
    // Also selects the current image, so it moves when a transfer is ended and not when the pixels
    // are handed over.
    int taken = 0;            // images handed over since the open
    TW_UINT32 rows_sent = 0;  // of a memory transfer in progress
    unsigned generation = 0;  // a notification belongs to one enable
    std::vector<std::thread> threads;

    // Instances still open when the module unloads leave their notifiers to end on their own.
    ~Instance() {
        // Destroying a std::thread that is still joinable ends the process. Closing an instance
        // empties this list first, so the loop then finds nothing.
        for (std::thread& t : threads)
            if (t.joinable()) t.detach();
    }
};

// Holds copies of everything the call needs, so it can be sent after the lock is released, when
// the instance may already be gone.
struct Notice {
    TW_IDENTITY self;
    TW_IDENTITY app;
    DSMENTRYPROC entry;
    TW_UINT16 msg;
};

// Guards the globals below and the instances. It is not recursive, so it must be released before
// the manager's entry is called or a notifier is joined.
std::mutex g_mutex;
std::condition_variable g_wake;
std::map<TW_UINT32, std::unique_ptr<Instance>> g_instances;
// Null until DAT_ENTRYPOINT / MSG_SET delivers it, and null again after the last close. An open
// without it is refused.
DSMENTRYPROC g_dsm_entry = nullptr;
Memory g_memory;
// Status of the latest dispatched call, for callers that have no open instance.
TW_STATUS g_status{};

TW_IDENTITY base_identity(const Script& script) {
    TW_IDENTITY id{};
    id.Version.MajorNum = 1;
    id.Version.MinorNum = 0;
    id.Version.Language = TWLG_ENGLISH;
    id.Version.Country = TWCY_USA;
    // The record starts zeroed and each copy stops one byte short of its field, so even a text
    // that fills the field ends with a zero.
    std::strncpy(id.Version.Info, "fake source 1.0", sizeof id.Version.Info - 1);
    id.ProtocolMajor = static_cast<TW_UINT16>(script.protocol_major);
    id.ProtocolMinor = static_cast<TW_UINT16>(script.protocol_minor);
    id.SupportedGroups = script.groups;
    std::strncpy(id.Manufacturer, "Qarn", sizeof id.Manufacturer - 1);
    std::strncpy(id.ProductFamily, "Fake", sizeof id.ProductFamily - 1);
    std::strncpy(id.ProductName, QARN_FAKE_PRODUCT_NAME, sizeof id.ProductName - 1);
    return id;
}

ImageShape current_shape(const Instance& in) {
    // The sizes repeat when there are more images than sizes: with 2 sizes, image 3 uses entry 1.
    // The list must not be empty, as its length is the divisor.
    const auto& size = in.script.sizes[static_cast<size_t>(in.taken) % in.script.sizes.size()];
    return {size.first, size.second, in.pixeltype == TWPT_GRAY};
}

// A TW_FIX32 seen as 32 bits has its whole part in the low half and its fraction in the high half,
// so 200 becomes 0x000000C8.
TW_UINT32 fix32_of(int value) { return static_cast<TW_UINT32>(value) & 0xFFFFu; }
// The fraction is dropped, so 200.5, which is 0x800000C8, reads as 200. The cast to 16 bits brings
// back the sign.
int int_of_fix32(TW_UINT32 raw) { return static_cast<TW_INT16>(raw & 0xFFFFu); }

bool answers(const Instance& in, TW_UINT16 cap) {
    for (TW_UINT16 id : in.caps)
        if (id == cap) return true;
    return false;
}

// ---- notifications --------------------------------------------------------------------------

// Waits the script's delay, then sends `msg` unless the enable it belongs to has ended. A
// notification of the enable moves the state as it is sent; one the test asks for does not.
void notifier(TW_UINT32 app_id, unsigned generation, TW_UINT16 msg, int delay_ms, bool of_enable) {
    Notice notice{};
    {
        std::unique_lock<std::mutex> lock(g_mutex);
        // The instance is looked up anew each time, because it may be closed during the wait and a
        // kept reference would dangle.
        auto stale = [&] {
            auto it = g_instances.find(app_id);
            return it == g_instances.end() || it->second->generation != generation;
        };
        // Returns when the delay is over or as soon as take_threads makes the notice stale, so
        // ending an enable does not wait out a long delay.
        g_wake.wait_for(lock, std::chrono::milliseconds(delay_ms), stale);
        if (stale() || !g_dsm_entry) return;
        Instance& in = *g_instances[app_id];
        if (of_enable && msg == MSG_XFERREADY) {
            // The state moves to 6 before the message goes out, because the application may ask
            // for the image while it is still handling the notification.
            if (in.state != 5) return;
            in.state = 6;
        }
        notice = {in.self, in.app, g_dsm_entry, msg};
    }
    // Sent with the lock released: the receiver may call DS_Entry before it returns, and DS_Entry
    // takes the same mutex.
    notice.entry(&notice.self, &notice.app, DG_CONTROL, DAT_NULL, notice.msg, nullptr);
}

// Needs g_mutex held. The thread gets its own copy of the current generation, so take_threads must
// run before this and not after, or the new notice would be stale at birth.
void start_notifier(Instance& in, TW_UINT16 msg, int delay_ms, bool of_enable) {
    in.threads.emplace_back(notifier, in.app.Id, in.generation, msg, delay_ms, of_enable);
}

// Threads leave the instance with the lock held and are joined after it is released.
std::vector<std::thread> take_threads(Instance& in) {
    // The new generation is what makes waiting notifiers stale; the wake-up below merely lets them
    // notice it early. They still need g_mutex to finish, so the caller must release it before
    // joining.
    ++in.generation;
    std::vector<std::thread> threads = std::move(in.threads);
    in.threads.clear();
    g_wake.notify_all();
    return threads;
}

// Call without g_mutex, and with threads that take_threads has already made stale.
void join(std::vector<std::thread>& threads) {
    for (std::thread& t : threads)
        if (t.joinable()) t.join();
}

// ---- capabilities ---------------------------------------------------------------------------

Reply reply_container(TW_CAPABILITY& cap, TW_UINT16 con_type, TW_HANDLE handle) {
    // The make functions return null when no block could be had. The record then stays as the
    // application passed it.
    if (!handle) return {TWRC_FAILURE, TWCC_LOWMEMORY};
    // The application's own container, if it left one, stays its: it is neither freed nor
    // written; the record now names the reply.
    cap.ConType = con_type;
    cap.hContainer = handle;
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

// Answers with a single value, either the one in use or the one a fresh instance starts with. It
// changes nothing in the instance, so MSG_RESET can use it for its reply.
Reply get_current(Instance& in, TW_CAPABILITY& cap, bool default_value) {
    switch (cap.Cap) {
        case CAP_XFERCOUNT:
            // -1 is passed as 0xFFFF and stored as a two-byte item, which an INT16 reader sees as
            // -1 again.
            return reply_container(
                cap, TWON_ONEVALUE,
                make_one_value(g_memory, TWTY_INT16,
                               static_cast<TW_UINT16>(default_value ? -1 : in.xfercount)));
        case ICAP_XFERMECH:
            return reply_container(
                cap, TWON_ONEVALUE,
                make_one_value(g_memory, TWTY_UINT16, default_value ? TWSX_NATIVE : in.xfermech));
        case ICAP_PIXELTYPE: {
            TW_UINT16 initial = in.script.gray ? TWPT_GRAY : TWPT_RGB;
            return reply_container(
                cap, TWON_ONEVALUE,
                make_one_value(g_memory, TWTY_UINT16, default_value ? initial : in.pixeltype));
        }
        case ICAP_XRESOLUTION:
        case ICAP_YRESOLUTION: {
            int current = cap.Cap == ICAP_XRESOLUTION ? in.xres : in.yres;
            return reply_container(
                cap, TWON_ONEVALUE,
                make_one_value(g_memory, TWTY_FIX32, fix32_of(default_value ? 200 : current)));
        }
        default:
            return {TWRC_FAILURE, TWCC_CAPBADOPERATION};
    }
}

// Offers the choices where there are some: a list, a range or the supported ids. The transfer
// count has no such form and falls through to its current value.
Reply get(Instance& in, TW_CAPABILITY& cap) {
    switch (cap.Cap) {
        case ICAP_XFERMECH:
            // The last two arguments are positions in the list, not values. With memory transfer
            // in use they are 1 and 0: the second item is current, the first is the default.
            return reply_container(
                cap, TWON_ENUMERATION,
                make_enumeration(g_memory, TWTY_UINT16, {TWSX_NATIVE, TWSX_MEMORY},
                                 in.xfermech == TWSX_MEMORY ? 1 : 0, 0));
        case ICAP_PIXELTYPE:
            return reply_container(
                cap, TWON_ENUMERATION,
                make_enumeration(g_memory, TWTY_UINT16, {TWPT_GRAY, TWPT_RGB},
                                 in.pixeltype == TWPT_RGB ? 1 : 0, in.script.gray ? 0 : 1));
        case ICAP_XRESOLUTION:
        case ICAP_YRESOLUTION: {
            int current = cap.Cap == ICAP_XRESOLUTION ? in.xres : in.yres;
            // The same limits of 75 and 600 are tested in set(), so the two places have to change
            // together.
            return reply_container(cap, TWON_RANGE,
                                   make_range(g_memory, TWTY_FIX32, fix32_of(75), fix32_of(600),
                                              fix32_of(1), fix32_of(200), fix32_of(current)));
        }
        case CAP_SUPPORTEDCAPS: {
            std::vector<TW_UINT32> ids(in.caps.begin(), in.caps.end());
            return reply_container(cap, TWON_ARRAY, make_array(g_memory, TWTY_UINT16, ids));
        }
        default:
            return get_current(in, cap, false);
    }
}

Reply set(Instance& in, TW_CAPABILITY& cap) {
    // Settings are fixed from enable to disable, so the transfer functions can count on one
    // mechanism and one pixel type for all images of an enable.
    if (in.state != 4) return {TWRC_FAILURE, TWCC_SEQERROR};
    // request_value compares this with the container's item type exactly. A resolution sent as
    // UINT16 is refused with TWCC_BADVALUE, not converted.
    const TW_UINT16 type = cap.Cap == CAP_XFERCOUNT ? TWTY_INT16
                           : cap.Cap == ICAP_XRESOLUTION || cap.Cap == ICAP_YRESOLUTION
                               ? TWTY_FIX32
                               : TWTY_UINT16;
    if (cap.Cap == CAP_SUPPORTEDCAPS) return {TWRC_FAILURE, TWCC_CAPBADOPERATION};
    std::optional<TW_UINT32> value = request_value(g_memory, cap, type);
    if (!value) return {TWRC_FAILURE, TWCC_BADVALUE};
    switch (cap.Cap) {
        case CAP_XFERCOUNT: {
            // Narrowing restores the sign: 0xFFFF becomes -1, which is accepted as no limit. 0 and
            // -2 are refused.
            auto count = static_cast<TW_INT16>(*value);
            if (count == 0 || count < -1) return {TWRC_FAILURE, TWCC_BADVALUE};
            in.xfercount = count;
            break;
        }
        case ICAP_XFERMECH:
            if (*value != TWSX_NATIVE && *value != TWSX_MEMORY)
                return {TWRC_FAILURE, TWCC_BADVALUE};
            in.xfermech = static_cast<TW_UINT16>(*value);
            break;
        case ICAP_PIXELTYPE:
            if (*value != TWPT_GRAY && *value != TWPT_RGB) return {TWRC_FAILURE, TWCC_BADVALUE};
            in.pixeltype = static_cast<TW_UINT16>(*value);
            break;
        // Just the two resolutions get here: answers() admits ids from kCaps alone, and the other
        // four are handled above.
        default: {
            int dpi = int_of_fix32(*value);
            if (dpi < 75 || dpi > 600) return {TWRC_FAILURE, TWCC_BADVALUE};
            (cap.Cap == ICAP_XRESOLUTION ? in.xres : in.yres) = dpi;
            break;
        }
    }
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

Reply capability(Instance& in, TW_UINT16 msg, TW_CAPABILITY* cap) {
    if (!cap) return {TWRC_FAILURE, TWCC_BADVALUE};
    // Runs before the message is looked at, so a capability the script leaves out is reported as
    // unsupported for each operation, MSG_QUERYSUPPORT included.
    if (!answers(in, cap->Cap)) return {TWRC_FAILURE, TWCC_CAPUNSUPPORTED};
    switch (msg) {
        case MSG_GET:
            return get(in, *cap);
        case MSG_GETCURRENT:
            // The list of ids has no separate current or default value, so all three questions get
            // the same array.
            return cap->Cap == CAP_SUPPORTEDCAPS ? get(in, *cap) : get_current(in, *cap, false);
        case MSG_GETDEFAULT:
            return cap->Cap == CAP_SUPPORTEDCAPS ? get(in, *cap) : get_current(in, *cap, true);
        case MSG_SET:
            return set(in, *cap);
        case MSG_RESET:
            if (in.state != 4) return {TWRC_FAILURE, TWCC_SEQERROR};
            switch (cap->Cap) {
                case CAP_XFERCOUNT:
                    in.xfercount = -1;
                    break;
                case ICAP_XFERMECH:
                    in.xfermech = TWSX_NATIVE;
                    break;
                case ICAP_PIXELTYPE:
                    in.pixeltype = in.script.gray ? TWPT_GRAY : TWPT_RGB;
                    break;
                case ICAP_XRESOLUTION:
                    in.xres = 200;
                    break;
                case ICAP_YRESOLUTION:
                    in.yres = 200;
                    break;
                default:
                    return {TWRC_FAILURE, TWCC_CAPBADOPERATION};
            }
            // A reset also replies with a container, which carries the value just restored.
            return get_current(in, *cap, false);
        case MSG_QUERYSUPPORT: {
            TW_UINT32 ops = TWQC_GET | TWQC_GETCURRENT | TWQC_GETDEFAULT;
            // The bits match what the other messages do: the id list can be read but neither set
            // nor reset.
            if (cap->Cap != CAP_SUPPORTEDCAPS) ops |= TWQC_SET | TWQC_RESET;
            return reply_container(*cap, TWON_ONEVALUE, make_one_value(g_memory, TWTY_INT32, ops));
        }
        default:
            return {TWRC_FAILURE, TWCC_CAPBADOPERATION};
    }
}

// ---- transfers ------------------------------------------------------------------------------

Reply image_info(Instance& in, TW_IMAGEINFO* info) {
    // Allowed before and after the pixels are taken. Both give the same answer, because the image
    // changes only with MSG_ENDXFER.
    if (in.state != 6 && in.state != 7) return {TWRC_FAILURE, TWCC_SEQERROR};
    if (!info) return {TWRC_FAILURE, TWCC_BADVALUE};
    ImageShape shape = current_shape(in);
    *info = TW_IMAGEINFO{};
    // Only the whole part is filled in; the fraction keeps the zero from the cleared record.
    info->XResolution.Whole = static_cast<TW_INT16>(in.xres);
    info->YResolution.Whole = static_cast<TW_INT16>(in.yres);
    info->ImageWidth = shape.width;
    info->ImageLength = shape.height;
    info->SamplesPerPixel = static_cast<TW_INT16>(shape.bytes_per_pixel());
    for (int i = 0; i < shape.bytes_per_pixel(); ++i) info->BitsPerSample[i] = 8;
    info->BitsPerPixel = static_cast<TW_INT16>(8 * shape.bytes_per_pixel());
    info->Planar = 0;
    info->PixelType = static_cast<TW_INT16>(in.pixeltype);
    info->Compression = TWCP_NONE;
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

Reply native_xfer(Instance& in, TW_HANDLE* out) {
    // State 7 is refused, so an image is handed over natively once and MSG_ENDXFER has to come
    // before the next.
    if (in.state != 6) return {TWRC_FAILURE, TWCC_SEQERROR};
    if (!out) return {TWRC_FAILURE, TWCC_BADVALUE};
    if (in.xfermech != TWSX_NATIVE) return {TWRC_FAILURE, TWCC_SEQERROR};
    ImageShape shape = current_shape(in);
    // The application's handle variable gets a new block; what it held before stays its own.
    TW_HANDLE handle = g_memory.allocate(static_cast<TW_UINT32>(shape.dib_bytes()));
    if (!handle) return {TWRC_FAILURE, TWCC_LOWMEMORY};
    auto* p = static_cast<uint8_t*>(g_memory.lock(handle));
    if (!p) {
        g_memory.free(handle);
        return {TWRC_FAILURE, TWCC_LOWMEMORY};
    }
    write_dib(in.taken, shape, in.xres, p);
    g_memory.unlock(handle);
    *out = handle;
    // Moves on only after the block is filled. A failed allocation or lock leaves state 6, and the
    // application can try the same image again.
    in.state = 7;
    return {TWRC_XFERDONE, TWCC_SUCCESS};
}

Reply setup_mem_xfer(Instance& in, TW_SETUPMEMXFER* setup) {
    if (in.state < 4 || in.state > 6) return {TWRC_FAILURE, TWCC_SEQERROR};
    if (!setup) return {TWRC_FAILURE, TWCC_BADVALUE};
    ImageShape shape = current_shape(in);
    const TW_UINT32 row = static_cast<TW_UINT32>(shape.row_bytes());
    // One row is the least mem_xfer accepts, and the maximum holds the whole image. For 100 rows
    // the preferred size is (100 + 2) / 3 = 34 rows, which gives strips of 34, 34 and 32.
    setup->MinBufSize = row;
    setup->MaxBufSize = row * static_cast<TW_UINT32>(shape.height);
    // A third of the image per strip, so that a transfer takes several.
    setup->Preferred = row * static_cast<TW_UINT32>((shape.height + 2) / 3);
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

Reply mem_xfer(Instance& in, TW_IMAGEMEMXFER* xfer) {
    if (in.state != 6 && in.state != 7) return {TWRC_FAILURE, TWCC_SEQERROR};
    if (!xfer || !xfer->Memory.TheMem) return {TWRC_FAILURE, TWCC_BADVALUE};
    if (in.xfermech != TWSX_MEMORY) return {TWRC_FAILURE, TWCC_SEQERROR};
    ImageShape shape = current_shape(in);
    const TW_UINT32 height = static_cast<TW_UINT32>(shape.height);
    // The image has been sent completely, and MSG_ENDXFER must come before more rows are asked
    // for.
    if (in.state == 7 && in.rows_sent >= height) return {TWRC_FAILURE, TWCC_SEQERROR};
    const TW_UINT32 row = static_cast<TW_UINT32>(shape.row_bytes());
    // Whole rows only: a buffer of 2.5 rows takes 2, and one shorter than a row is refused.
    TW_UINT32 rows = xfer->Memory.Length / row;
    if (rows == 0) return {TWRC_FAILURE, TWCC_BADVALUE};
    if (in.state == 6) in.rows_sent = 0;
    // The last strip shrinks to what is left: with 68 of 100 rows sent, a 34-row buffer gets 32.
    rows = std::min(rows, height - in.rows_sent);
    // With this flag TheMem is a handle that needs a lock to give an address; without it, TheMem
    // is used as the address itself.
    const bool handle = (xfer->Memory.Flags & TWMF_HANDLE) != 0;
    auto* p =
        static_cast<uint8_t*>(handle ? g_memory.lock(xfer->Memory.TheMem) : xfer->Memory.TheMem);
    if (!p) return {TWRC_FAILURE, TWCC_BADVALUE};
    for (TW_UINT32 r = 0; r < rows; ++r)
        memory_row(in.taken, shape, static_cast<int>(in.rows_sent + r), p + r * row);
    if (handle) g_memory.unlock(xfer->Memory.TheMem);
    xfer->Compression = TWCP_NONE;
    xfer->BytesPerRow = row;
    xfer->Columns = static_cast<TW_UINT32>(shape.width);
    xfer->Rows = rows;
    xfer->XOffset = 0;
    // Must be set before rows_sent advances, as it names the first row of this strip and not the
    // one after it.
    xfer->YOffset = in.rows_sent;
    xfer->BytesWritten = rows * row;
    in.rows_sent += rows;
    in.state = 7;
    // The strip that completes the image reports TWRC_XFERDONE, and those before it report
    // TWRC_SUCCESS.
    const TW_UINT16 rc = in.rows_sent >= height ? TWRC_XFERDONE : TWRC_SUCCESS;
    return {rc, TWCC_SUCCESS};
}

Reply pending_xfers(Instance& in, TW_UINT16 msg, TW_PENDINGXFERS* pending) {
    if (!pending) return {TWRC_FAILURE, TWCC_BADVALUE};
    switch (msg) {
        case MSG_GET:
            if (in.state < 4) return {TWRC_FAILURE, TWCC_SEQERROR};
            break;
        case MSG_ENDXFER:
            if (in.state != 6 && in.state != 7) return {TWRC_FAILURE, TWCC_SEQERROR};
            // The image in hand is done with, taken or not.
            ++in.taken;
            // The sheet is gone for later enables too: 5 sheets with a count of 2 leave 3 once
            // both transfers have ended.
            --in.feeder;
            --in.pending;
            in.rows_sent = 0;
            // With more images pending the source is ready again at once, without another
            // MSG_XFERREADY. After the last one it waits in state 5 to be disabled.
            in.state = in.pending > 0 ? 6 : 5;
            break;
        case MSG_RESET:
            if (in.state != 6) return {TWRC_FAILURE, TWCC_SEQERROR};
            // Cancels the rest of this enable. Neither the feeder nor the image number moves, so
            // the next enable starts with the same sheet.
            in.pending = 0;
            in.state = 5;
            break;
        default:
            return {TWRC_FAILURE, TWCC_BADPROTOCOL};
    }
    pending->Count = static_cast<TW_UINT16>(in.pending);
    pending->EOJ = 0;
    return {TWRC_SUCCESS, TWCC_SUCCESS};
}

// ---- the triplets of one instance -----------------------------------------------------------

struct Outcome {
    Reply reply;
    std::vector<std::thread> to_join;
    std::optional<Notice> send_now;  // a notification to send once the lock is released
};

// Starts a run of transfers and announces it, either from the calling thread or from a notifier,
// as the script says. Refusals come before any change, so a failed enable leaves the instance as
// it was.
Outcome enable(Instance& in, TW_USERINTERFACE* ui) {
    Outcome out{{TWRC_SUCCESS, TWCC_SUCCESS}, {}, std::nullopt};
    if (in.state != 4) return {{TWRC_FAILURE, TWCC_SEQERROR}, {}, std::nullopt};
    if (!ui) return {{TWRC_FAILURE, TWCC_BADVALUE}, {}, std::nullopt};
    // Retires notifiers from before this enable. It has to precede start_notifier, which copies
    // the generation raised here.
    out.to_join = take_threads(in);
    in.state = 5;
    // With 3 sheets, a count of 5 gives 3 transfers, a count of 2 gives 2, and -1 gives 3.
    in.pending = in.xfercount < 0 ? in.feeder : std::min<int>(in.xfercount, in.feeder);
    // An empty feeder ends the enable at once: the source asks to be closed.
    const TW_UINT16 msg = in.pending > 0 ? MSG_XFERREADY : MSG_CLOSEDSREQ;
    if (in.script.xferready_same_thread) {
        // Set before the message is sent, so an application that starts its transfer inside the
        // notification finds state 6.
        if (msg == MSG_XFERREADY) in.state = 6;
        out.send_now = Notice{in.self, in.app, g_dsm_entry, msg};
    } else {
        start_notifier(in, msg, in.script.delay_ms, true);
    }
    return out;
}

// Handles the triplets that need an open instance. The reply starts as TWCC_BADPROTOCOL and stays
// so for a data type or message that no case picks up.
Outcome call_instance(Instance& in, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    Outcome out{{TWRC_FAILURE, TWCC_BADPROTOCOL}, {}, std::nullopt};
    if ((dg & DG_MASK) == DG_CONTROL) {
        switch (dat) {
            case DAT_CAPABILITY:
                out.reply = capability(in, msg, static_cast<TW_CAPABILITY*>(data));
                break;
            case DAT_USERINTERFACE:
                if (msg == MSG_ENABLEDS) return enable(in, static_cast<TW_USERINTERFACE*>(data));
                if (msg == MSG_DISABLEDS) {
                    if (in.state != 5) {
                        out.reply = {TWRC_FAILURE, TWCC_SEQERROR};
                    } else {
                        // Notices still waiting become stale here. DS_Entry joins their threads
                        // after the lock is released, so none is sent once the disable has
                        // returned.
                        out.to_join = take_threads(in);
                        in.state = 4;
                        out.reply = {TWRC_SUCCESS, TWCC_SUCCESS};
                    }
                }
                break;
            case DAT_EVENT:
                if (msg == MSG_PROCESSEVENT) {
                    auto* event = static_cast<TW_EVENT*>(data);
                    if (in.state < 5) {
                        out.reply = {TWRC_FAILURE, TWCC_SEQERROR};
                    } else if (!event) {
                        out.reply = {TWRC_FAILURE, TWCC_BADVALUE};
                    } else {
                        // Every notification goes through the manager; no event is ours.
                        event->TWMessage = MSG_NULL;
                        out.reply = {TWRC_NOTDSEVENT, TWCC_SUCCESS};
                    }
                }
                break;
            case DAT_PENDINGXFERS:
                out.reply = pending_xfers(in, msg, static_cast<TW_PENDINGXFERS*>(data));
                break;
            case DAT_SETUPMEMXFER:
                if (msg == MSG_GET)
                    out.reply = setup_mem_xfer(in, static_cast<TW_SETUPMEMXFER*>(data));
                break;
            case DAT_FAKE_NOTIFY:
                if (msg == MSG_SET) {
                    const auto* request = static_cast<const TW_UINT16*>(data);
                    if (!request) {
                        out.reply = {TWRC_FAILURE, TWCC_BADVALUE};
                    } else if (request[1]) {
                        // No delay, and not counted as a notice of the enable, so even a requested
                        // MSG_XFERREADY leaves the state alone. This call reports success without
                        // waiting for the manager's answer.
                        start_notifier(in, request[0], 0, false);
                        out.reply = {TWRC_SUCCESS, TWCC_SUCCESS};
                    } else {
                        // Sent on the calling thread once the lock is released. DS_Entry then
                        // returns the manager's answer in place of this success.
                        out.send_now = Notice{in.self, in.app, g_dsm_entry, request[0]};
                        out.reply = {TWRC_SUCCESS, TWCC_SUCCESS};
                    }
                }
                break;
            default:
                break;
        }
        return out;
    }
    if ((dg & DG_MASK) == DG_IMAGE && msg == MSG_GET) {
        switch (dat) {
            case DAT_IMAGEINFO:
                out.reply = image_info(in, static_cast<TW_IMAGEINFO*>(data));
                break;
            case DAT_IMAGENATIVEXFER:
                out.reply = native_xfer(in, static_cast<TW_HANDLE*>(data));
                break;
            case DAT_IMAGEMEMXFER:
                out.reply = mem_xfer(in, static_cast<TW_IMAGEMEMXFER*>(data));
                break;
            default:
                break;
        }
    }
    return out;
}

// ---- the entry ------------------------------------------------------------------------------

Outcome open_instance(const TW_IDENTITY& app, TW_IDENTITY* self) {
    if (!self) return {{TWRC_FAILURE, TWCC_BADVALUE}, {}, std::nullopt};
    if (!g_dsm_entry) return {{TWRC_FAILURE, TWCC_BUMMER}, {}, std::nullopt};
    std::optional<Script> script = script_from_environment(nullptr);
    if (!script) return {{TWRC_FAILURE, TWCC_BADVALUE}, {}, std::nullopt};
    auto in = std::make_unique<Instance>();
    in->app = app;
    in->self = *self;
    in->script = *script;
    // The table is the outer loop, so the supported ids come out in the table's order, whatever
    // order the script names them in.
    for (const CapInfo& cap : kCaps)
        for (const std::string& name : script->caps)
            if (name == cap.name) in->caps.push_back(cap.id);
    in->pixeltype = script->gray ? TWPT_GRAY : TWPT_RGB;
    in->feeder = script->images;
    g_instances[app.Id] = std::move(in);
    return {{TWRC_SUCCESS, TWCC_SUCCESS}, {}, std::nullopt};
}

Outcome close_instance(TW_UINT32 app_id) {
    auto it = g_instances.find(app_id);
    // Closing something that is not open counts as success, so a repeated close does no harm.
    if (it == g_instances.end()) return {{TWRC_SUCCESS, TWCC_SUCCESS}, {}, std::nullopt};
    if (it->second->state != 4) return {{TWRC_FAILURE, TWCC_SEQERROR}, {}, std::nullopt};
    // The threads are taken out before the erase, because the destructor would detach them and
    // they could no longer be joined.
    Outcome out{{TWRC_SUCCESS, TWCC_SUCCESS}, take_threads(*it->second), std::nullopt};
    g_instances.erase(it);
    // Like a real source: the entry points are forgotten with the last instance.
    if (g_instances.empty()) g_dsm_entry = nullptr;
    return out;
}

// The order of the tests matters. Identity and entry points are served without an origin or an
// instance, since a manager asks for both before an open; open and close come next, and the rest
// needs an open instance.
Outcome dispatch(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data) {
    const bool control = (dg & DG_MASK) == DG_CONTROL;
    if (control && dat == DAT_IDENTITY && msg == MSG_GET) {
        if (!data) return {{TWRC_FAILURE, TWCC_BADVALUE}, {}, std::nullopt};
        std::optional<Script> script = script_from_environment(nullptr);
        auto* out = static_cast<TW_IDENTITY*>(data);
        // The whole record is overwritten below, so the Id the caller had in it is put aside and
        // restored.
        TW_UINT32 id = out->Id;
        *out = base_identity(script ? *script : Script{});
        out->Id = id;
        return {{TWRC_SUCCESS, TWCC_SUCCESS}, {}, std::nullopt};
    }
    if (control && dat == DAT_ENTRYPOINT && msg == MSG_SET) {
        const auto* points = static_cast<const TW_ENTRYPOINT*>(data);
        // The size must match exactly, because the function pointers are read by their position in
        // the record.
        if (!points || points->Size != sizeof(TW_ENTRYPOINT))
            return {{TWRC_FAILURE, TWCC_BADVALUE}, {}, std::nullopt};
        g_dsm_entry = points->DSM_Entry;
        g_memory = {points->DSM_MemAllocate, points->DSM_MemFree, points->DSM_MemLock,
                    points->DSM_MemUnlock};
        return {{TWRC_SUCCESS, TWCC_SUCCESS}, {}, std::nullopt};
    }
    if (!origin) return {{TWRC_FAILURE, TWCC_BADPROTOCOL}, {}, std::nullopt};
    auto it = g_instances.find(origin->Id);
    if (control && dat == DAT_IDENTITY && msg == MSG_OPENDS) {
        if (it != g_instances.end()) return {{TWRC_FAILURE, TWCC_SEQERROR}, {}, std::nullopt};
        return open_instance(*origin, static_cast<TW_IDENTITY*>(data));
    }
    if (control && dat == DAT_IDENTITY && msg == MSG_CLOSEDS) return close_instance(origin->Id);
    if (it == g_instances.end()) {
        // Control triplets and the others get different condition codes when nothing is open under
        // this Id.
        const TW_UINT16 cc = control ? TWCC_BADPROTOCOL : TWCC_SEQERROR;
        return {{TWRC_FAILURE, cc}, {}, std::nullopt};
    }
    if (!g_memory.allocate) return {{TWRC_FAILURE, TWCC_BUMMER}, {}, std::nullopt};
    return call_instance(*it->second, dg, dat, msg, data);
}

}  // namespace
}  // namespace qarn::twain::fake

FAKE_DS_API TW_UINT16 DS_Entry(pTW_IDENTITY pOrigin, TW_UINT32 DG, TW_UINT16 DAT, TW_UINT16 MSG,
                               TW_MEMREF pData) {
    using namespace qarn::twain::fake;
    // Lives outside the locked block, because the threads to join and the notice to send are dealt
    // with after the lock is gone.
    Outcome out{};
    {
        std::lock_guard<std::mutex> lock(g_mutex);
        // Answered ahead of dispatch, so asking for the status does not replace it, and asking
        // twice gives the same code.
        if ((DG & DG_MASK) == DG_CONTROL && DAT == DAT_STATUS && MSG == MSG_GET) {
            auto* status = static_cast<TW_STATUS*>(pData);
            if (!status) return TWRC_FAILURE;
            auto it = pOrigin ? g_instances.find(pOrigin->Id) : g_instances.end();
            *status = it != g_instances.end() ? it->second->status : g_status;
            return TWRC_SUCCESS;
        }
        out = dispatch(pOrigin, DG, DAT, MSG, pData);
        TW_STATUS status{};
        status.ConditionCode = out.reply.cc;
        g_status = status;
        if (pOrigin) {
            // Looked up again after the call, which may have just added or erased the instance.
            // After a close, the code survives in g_status alone.
            auto it = g_instances.find(pOrigin->Id);
            if (it != g_instances.end()) it->second->status = status;
        }
    }
    // A notifier needs g_mutex to see that it is stale, so joining inside the block above would
    // wait forever.
    join(out.to_join);
    // The entry may be null here, since the manager can set its entry points again while an
    // instance is open. The notice is then dropped and the call's own reply stands.
    if (out.send_now && out.send_now->entry) {
        TW_UINT16 rc = out.send_now->entry(&out.send_now->self, &out.send_now->app, DG_CONTROL,
                                           DAT_NULL, out.send_now->msg, nullptr);
        // The test triplet answers with what the manager answered the notification.
        if (DAT == DAT_FAKE_NOTIFY) return rc;
    }
    return out.reply.rc;
}
