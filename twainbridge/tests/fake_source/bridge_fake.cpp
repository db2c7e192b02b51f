// The bridge's fake data source (see bridge_fake.h).
#include "bridge_fake.h"

#include <cstring>

namespace qarn::twainbridge::test {
namespace {

// One record for the whole process. DS_Entry holds its mutex for each triplet, but
// QarnBridgeFake_Control hands out its address unlocked, so a test must take the mutex itself
// before it reads or changes anything here.
FakeControl g_control;
// The manager's memory functions and its entry point, empty until DAT_ENTRYPOINT brings them.
// make_handle and make_dib need them, so no capability answer or page can be made before that
// triplet.
TW_ENTRYPOINT g_points{};
TW_IDENTITY g_app{};
TW_IDENTITY g_self{};
// The condition code behind the last TWRC_FAILURE. DAT_STATUS reads and clears it, and a later
// answer that is not a failure clears it too.
TW_STATUS g_status{};

// Zeroing first leaves the Id at 0 and the texts padded with zeros. Name and major version are
// macros, so the same code can be built under several identities.
void fill_identity(TW_IDENTITY& id) {
    std::memset(&id, 0, sizeof id);
    id.Version.MajorNum = QARN_BRIDGE_FAKE_MAJOR;
    id.Version.Language = TWLG_USA;
    id.Version.Country = TWCY_USA;
    std::strcpy(id.Version.Info, "4.0");
    id.ProtocolMajor = 2;
    id.ProtocolMinor = 4;
    id.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;
    std::strcpy(id.Manufacturer, "Tervana");
    std::strcpy(id.ProductFamily, "Bridge tests");
    std::strcpy(id.ProductName, QARN_BRIDGE_FAKE_NAME);
}

// The bytes of a request's container, as far as its item type (and an array's count, at most 4)
// says.
std::vector<unsigned char> container_bytes(TW_HANDLE handle, TW_UINT16 conType) {
    // No handle gives empty bytes, which capability() later refuses for MSG_SET and MSG_RESET.
    if (!handle || !g_points.DSM_MemLock) return {};
    const auto* p = static_cast<const unsigned char*>(g_points.DSM_MemLock(handle));
    if (!p) return {};
    TW_UINT16 type;
    std::memcpy(&type, p, 2);
    std::size_t item = 0;
    switch (type) {
        case TWTY_INT8:
        case TWTY_UINT8:
            item = 1;
            break;
        case TWTY_INT16:
        case TWTY_UINT16:
        case TWTY_BOOL:
            item = 2;
            break;
        case TWTY_INT32:
        case TWTY_UINT32:
        case TWTY_FIX32:
            item = 4;
            break;
        case TWTY_STR32:
            item = 34;
            break;
        case TWTY_STR64:
            item = 66;
            break;
        case TWTY_STR128:
            item = 130;
            break;
        case TWTY_STR255:
            item = 256;
            break;
        default:
            break;
    }
    std::size_t size = 2 + item;
    // An array has a four-byte count between the type and its items: two TWTY_STR32 items give 6 +
    // 2 * 34 = 74 bytes, while one value of that type takes 2 + 34 = 36. The cap of 4 items bounds
    // the read when the count is large.
    if (conType == TWON_ARRAY) {
        TW_UINT32 n;
        std::memcpy(&n, p + 2, 4);
        size = 6 + (n > 4 ? 4 : n) * item;
    }
    std::vector<unsigned char> bytes(p, p + size);
    g_points.DSM_MemUnlock(handle);
    return bytes;
}

// The handle comes from the manager's allocator because the asker takes it over and frees it. A
// null result becomes TWCC_LOWMEMORY in capability().
TW_HANDLE make_handle(const std::vector<unsigned char>& bytes) {
    TW_HANDLE h = g_points.DSM_MemAllocate(static_cast<TW_UINT32>(bytes.size()));
    if (!h) return nullptr;
    void* p = g_points.DSM_MemLock(h);
    std::memcpy(p, bytes.data(), bytes.size());
    g_points.DSM_MemUnlock(h);
    return h;
}

// Goes from source to application, so g_self is the origin and g_app the destination; MSG_OPENDS
// fills both.
void notify(TW_UINT16 msg) {
    if (g_points.DSM_Entry) g_points.DSM_Entry(&g_self, &g_app, DG_CONTROL, DAT_NULL, msg, nullptr);
}

// Builds a packed DIB: header, palette, then rows padded to four bytes. A 1-bit page of 37 x 20
// has 2 colours and a stride of (37 + 31) / 32 * 4 = 8, so it takes 40 + 8 + 160 = 208 bytes.
// Header fields not written here, and the 1-bit rows where bits are only set, count on the manager
// handing out zeroed memory.
TW_HANDLE make_dib(const FakePage& page) {
    const int colours = page.bits <= 8 ? 1 << page.bits : 0;
    const std::size_t stride = (std::size_t(page.width) * page.bits + 31) / 32 * 4;
    const std::size_t size = 40 + 4 * std::size_t(colours) + stride * page.height;
    TW_HANDLE h = g_points.DSM_MemAllocate(static_cast<TW_UINT32>(size));
    auto* p = static_cast<unsigned char*>(g_points.DSM_MemLock(h));
    const std::uint32_t header = 40, image = static_cast<std::uint32_t>(stride * page.height);
    // The header's resolution fields count pixels per metre: 7874 * 0.0254 is 200 dots per inch.
    const std::int32_t width = page.width, height = page.height, dpi = 7874;
    const std::uint16_t planes = 1, bits = static_cast<std::uint16_t>(page.bits);
    std::memcpy(p, &header, 4);
    std::memcpy(p + 4, &width, 4);
    std::memcpy(p + 8, &height, 4);
    std::memcpy(p + 12, &planes, 2);
    std::memcpy(p + 14, &bits, 2);
    std::memcpy(p + 20, &image, 4);
    std::memcpy(p + 24, &dpi, 4);
    std::memcpy(p + 28, &dpi, 4);
    unsigned char* table = p + 40;
    for (int i = 0; i < colours; ++i) {
        // With two colours index 1 becomes 255, so a set bit is white; with 256 each index is its
        // own gray level.
        const unsigned char v = static_cast<unsigned char>(colours == 2 ? i * 255 : i);
        table[4 * i] = table[4 * i + 1] = table[4 * i + 2] = v;
    }
    unsigned char* rows = table + 4 * colours;
    for (int y = 0; y < page.height; ++y) {
        unsigned char* row = rows + stride * (page.height - 1 - y);  // bottom-up
        for (int x = 0; x < page.width; ++x) {
            if (page.bits == 1) {
                // The leftmost pixel is the highest bit: x = 10 sets 0x20 in row[1].
                if (page_white(x, y)) row[x / 8] |= static_cast<unsigned char>(0x80 >> (x % 8));
            } else if (page.bits == 8) {
                row[x] = page_value(x, y, 0);
            } else {
                for (int c = 0; c < 3; ++c) row[3 * x + c] = page_value(x, y, c);
            }
        }
    }
    g_points.DSM_MemUnlock(h);
    return h;
}

TW_UINT16 fail(TW_UINT16 cc) {
    g_status.ConditionCode = cc;
    return TWRC_FAILURE;
}

TW_UINT16 capability(TW_UINT16 msg, TW_CAPABILITY& cap, FakeTriplet& record) {
    FakeControl& c = g_control;
    // Filled before any check, so that refused requests are recorded with their container too.
    record.cap = cap.Cap;
    record.conType = cap.ConType;
    record.container = container_bytes(cap.hContainer, cap.ConType);
    auto it = c.values.find(cap.Cap);
    if (it == c.values.end()) return fail(TWCC_CAPUNSUPPORTED);
    switch (msg) {
        case MSG_GETCURRENT:
            // A request that names its data (a log's file name) keeps its own container.
            if (cap.hContainer) return TWRC_SUCCESS;
            cap.ConType = TWON_ONEVALUE;
            cap.hContainer = make_handle(it->second);
            return cap.hContainer ? TWRC_SUCCESS : fail(TWCC_LOWMEMORY);
        case MSG_SET:
        case MSG_RESET:
            if (record.container.empty()) return fail(TWCC_BADVALUE);
            // MSG_RESET stores what was sent, just as MSG_SET does; there is no default value to
            // go back to.
            it->second = record.container;
            return TWRC_SUCCESS;
        default:
            return fail(TWCC_CAPBADOPERATION);
    }
}

TW_UINT16 user_interface(TW_UINT16 msg) {
    FakeControl& c = g_control;
    if (msg == MSG_DISABLEDS) {
        // State 6 or 7 refuses the disable, so the transfers must be ended or reset first.
        if (c.state != 5) return fail(TWCC_SEQERROR);
        c.state = 4;
        return TWRC_SUCCESS;
    }
    if (c.state != 4) return fail(TWCC_SEQERROR);
    if (c.enableRefusal) return fail(c.enableRefusal);
    int count = static_cast<int>(c.pages.size());
    auto xfer = c.values.find(CAP_XFERCOUNT);
    // The value follows the two type bytes. Only a positive count below the number of pages limits
    // the scan: with 3 pages, 1 gives one transfer, while -1 or 5 leaves 3.
    if (xfer != c.values.end() && xfer->second.size() >= 4) {
        TW_INT16 n;
        std::memcpy(&n, xfer->second.data() + 2, 2);
        if (n > 0 && n < count) count = n;
    }
    c.pending = count;
    c.pass = 0;
    c.state = 5;
    // An enable of the user interface alone, or one with an empty feeder, stays in state 5 and
    // announces nothing.
    if (msg == MSG_ENABLEDS && count > 0) {
        c.state = 6;
        notify(MSG_XFERREADY);
    }
    return TWRC_SUCCESS;
}

TW_UINT16 pending_transfers(TW_UINT16 msg, TW_PENDINGXFERS* pending) {
    FakeControl& c = g_control;
    if (c.state != 6 && c.state != 7) return fail(TWCC_SEQERROR);
    if (msg == MSG_RESET) {
        c.pending = 0;
        c.state = 5;
        pending->Count = 0;
        return TWRC_SUCCESS;
    }
    if (msg != MSG_ENDXFER) return fail(TWCC_BADPROTOCOL);
    // Cancelled and refused pages end here too, so pass counts attempts and not pages delivered.
    ++c.pass;
    if (c.pending > 0) --c.pending;
    pending->Count = c.pending == 0 ? 0 : (c.unknownCount ? 0xFFFF : c.pending);
    c.state = c.pending == 0 ? 5 : 6;
    if (c.wrongStateAfterEnd == 1 && c.pending != 0) c.state = 5;
    if (c.wrongStateAfterEnd == 2) {
        pending->Count = 0;
        c.state = 6;
    }
    if (c.pending == 0 && c.closeRequestAtEnd) notify(MSG_CLOSEDSREQ);
    return TWRC_SUCCESS;
}

TW_UINT16 native_transfer(TW_HANDLE* out) {
    FakeControl& c = g_control;
    if (c.state != 6) return fail(TWCC_SEQERROR);
    // The state stays 6, from which MSG_ENDXFER is accepted, so the application can go on to the
    // next page.
    if (c.pass == c.cancelAt) return TWRC_CANCEL;
    // With all of 3 pages asked for, pending runs 3, 2, 1 and picks index 0, 1, 2.
    const std::size_t index = c.pages.size() - static_cast<std::size_t>(c.pending);
    *out = make_dib(c.pages[index < c.pages.size() ? index : 0]);
    // The transfer still answers TWRC_XFERDONE: the receiver has to notice the zeroed header
    // itself, and the handle is still its to free.
    if (c.pass == c.unreadableAt) {
        std::memset(g_points.DSM_MemLock(*out), 0, 40);
        g_points.DSM_MemUnlock(*out);
    }
    c.state = 7;
    return TWRC_XFERDONE;
}

TW_UINT16 dispatch(pTW_IDENTITY origin, TW_UINT32 dg, TW_UINT16 dat, TW_UINT16 msg, TW_MEMREF data,
                   FakeTriplet& record) {
    FakeControl& c = g_control;
    if (dg == DG_CONTROL) {
        switch (dat) {
            case DAT_ENTRYPOINT:
                if (msg == MSG_SET) g_points = *static_cast<TW_ENTRYPOINT*>(data);
                return TWRC_SUCCESS;
            case DAT_IDENTITY:
                if (msg == MSG_GET) {
                    fill_identity(*static_cast<TW_IDENTITY*>(data));
                    return TWRC_SUCCESS;
                }
                // Closing is a sequence error until the source is disabled.
                if (msg == MSG_CLOSEDS && c.state != 4) return fail(TWCC_SEQERROR);
                if (msg == MSG_OPENDS) {
                    // Both identities are kept from this call because notify() needs them later,
                    // when no caller passes them in.
                    g_app = *origin;
                    c.app = *origin;
                    g_self = *static_cast<TW_IDENTITY*>(data);
                    c.state = 4;
                }
                return TWRC_SUCCESS;
            case DAT_STATUS:
                *static_cast<TW_STATUS*>(data) = g_status;
                g_status = TW_STATUS{};
                return TWRC_SUCCESS;
            case DAT_CAPABILITY:
                return capability(msg, *static_cast<TW_CAPABILITY*>(data), record);
            case DAT_USERINTERFACE:
                return user_interface(msg);
            case DAT_PENDINGXFERS:
                return pending_transfers(msg, static_cast<TW_PENDINGXFERS*>(data));
            case DAT_EVENT:
                return TWRC_NOTDSEVENT;
            case DAT_CUSTOMDSDATA: {
                auto* custom = static_cast<TW_CUSTOMDSDATA*>(data);
                const auto* p =
                    static_cast<const unsigned char*>(g_points.DSM_MemLock(custom->hData));
                // Copied while the handle is locked, so the record does not depend on the sender's
                // memory after the call.
                record.container.assign(p, p + custom->InfoLength);
                g_points.DSM_MemUnlock(custom->hData);
                return TWRC_SUCCESS;
            }
            default:
                return fail(TWCC_BADPROTOCOL);
        }
    }
    if (dg == DG_IMAGE && dat == DAT_IMAGEINFO) {
        if (c.state != 6) return fail(TWCC_SEQERROR);
        if (c.pass == c.refuseInfoAt) return fail(TWCC_OPERATIONERROR);
        return TWRC_SUCCESS;
    }
    if (dg == DG_IMAGE && dat == DAT_IMAGENATIVEXFER)
        return native_transfer(static_cast<TW_HANDLE*>(data));
    return fail(TWCC_BADPROTOCOL);
}

}  // namespace
}  // namespace qarn::twainbridge::test

using namespace qarn::twainbridge::test;

extern "C" __attribute__((visibility("default"))) FakeControl* QarnBridgeFake_Control() {
    return &g_control;
}

extern "C" __attribute__((visibility("default"))) TW_UINT16 DS_Entry(pTW_IDENTITY origin,
                                                                     TW_UINT32 dg, TW_UINT16 dat,
                                                                     TW_UINT16 msg,
                                                                     TW_MEMREF data) {
    FakeControl& c = g_control;
    // The manager's callback runs inside notify() under this lock: it only posts a message.
    std::lock_guard<std::mutex> lock(c.mutex);
    // stateBefore is taken before dispatch() can change the state; rc is filled in afterwards.
    FakeTriplet record{dg, dat, msg, 0, 0, {}, c.state, 0};
    record.rc = dispatch(origin, dg, dat, msg, data, record);
    // Like a real source, each answer replaces the status of the one before.
    if (record.rc != TWRC_FAILURE && dat != DAT_STATUS) g_status = TW_STATUS{};
    c.triplets.push_back(record);
    return record.rc;
}
