// The image thread of one batch: image information, native transfer, the DIB turned into an
// image for the caller, end of transfer, until the source has no page left.
#include <cstring>

#include "bridge.h"
#include "qarnbase/image.h"
#include "qarnbase/image_exchange.h"

namespace qarn::twainbridge {
namespace {

// Bytes a packed DIB of another manager's memory holds, from its header alone (such handles
// have no known size); 0 when the header is not one the decoder reads.
std::size_t dib_bytes_from_header(const unsigned char* dib) {
    std::uint32_t headerSize, clrUsed, compression;
    std::int32_t width, height;
    std::uint16_t bits;
    std::memcpy(&headerSize, dib, 4);
    std::memcpy(&width, dib + 4, 4);
    std::memcpy(&height, dib + 8, 4);
    std::memcpy(&bits, dib + 14, 2);
    std::memcpy(&compression, dib + 16, 4);
    std::memcpy(&clrUsed, dib + 32, 4);
    if (headerSize < 40 || headerSize > 124 || width <= 0 || width > 1000000 || height == 0 ||
        height < -1000000 || height > 1000000 || bits == 0 || bits > 32)
        return 0;
    std::uint64_t colours = bits <= 8 ? (clrUsed ? clrUsed : 1u << bits) : clrUsed;
    if (colours > 256 && bits <= 8) return 0;
    const std::uint64_t masks = headerSize == 40 && compression == 3 ? 12 : 0;
    const std::uint64_t stride = (std::uint64_t(width) * bits + 31) / 32 * 4;
    const std::uint64_t rows = height < 0 ? std::uint64_t(-std::int64_t(height)) : height;
    const std::uint64_t total = headerSize + masks + colours * 4 + stride * rows;
    return total > (std::uint64_t(1) << 32) ? 0 : static_cast<std::size_t>(total);
}

// The native transfer's DIB as an image; the DIB is freed in every case.
LumoImage dib_to_image(LumoTwainDSM& dsm, TW_HANDLE dib) {
    qarn::twain::MemoryOps& memory = *dsm.memory;
    LumoHGlobal copy = nullptr;
    if (const auto* bytes = static_cast<const unsigned char*>(memory.lock(dib))) {
        const std::optional<std::size_t> known = memory.size(dib);
        const std::size_t size = known ? *known : dib_bytes_from_header(bytes);
        void* to = nullptr;
        if (size > 0 && LumoBase_GlobalAlloc(size, &copy) == LUMO_OK) {
            if (LumoBase_GlobalLock(copy, &to) == LUMO_OK) {
                std::memcpy(to, bytes, size);
                LumoBase_GlobalUnlock(copy);
            } else {
                LumoBase_GlobalFree(copy);
                copy = nullptr;
            }
        }
        memory.unlock(dib);
    }
    memory.free(dib);
    if (!copy) return nullptr;
    LumoStream stream = nullptr;
    const LumoUInt made = LumoBase_CreateDIBStream(copy, &stream);
    LumoBase_GlobalFree(copy);
    if (made != LUMO_OK) return nullptr;
    LumoImage image = nullptr;
    if (LumoBase_CreateImageFromStream(stream, nullptr, 0, 0, &image) != LUMO_OK) image = nullptr;
    LumoBase_DestroyStream(stream);
    return image;
}

enum class Page { taken, refused, unreadable };

// One pass's page, handed to the image callback; nothing when the source refuses it. A page the
// source handed over that cannot be read is unreadable (its memory is freed all the same).
Page take_page(LumoTwainDS& ds) {
    LumoTwainDSM& dsm = *ds.dsm;
    TW_IMAGEINFO info{};
    if (dsm.call(&ds.identity, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info) != TWRC_SUCCESS)
        return Page::refused;
    TW_HANDLE dib = nullptr;
    if (dsm.call(&ds.identity, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib) != TWRC_XFERDONE)
        return Page::refused;
    LumoImage image = dib ? dib_to_image(dsm, dib) : nullptr;
    if (!image) {
        log_debug("The page of source %s cannot be read", ds.identity.ProductName);
        return Page::unreadable;
    }
    LumoTwainImageFunc func;
    void* param;
    {
        std::lock_guard<std::mutex> lock(ds.mutex);
        func = ds.imageFunc;
        param = ds.imageParam;
    }
    if (func) func(&ds, image, 0, param);
    LumoBase_DestroyImage(image);
    return Page::taken;
}

void image_thread_proc(LumoThread, void* param) {
    LumoTwainDS& ds = *static_cast<LumoTwainDS*>(param);
    LumoTwainEventFunc eventFunc;
    void* eventParam;
    {
        std::lock_guard<std::mutex> lock(ds.mutex);
        ds.imageThreadId = std::this_thread::get_id();
        eventFunc = ds.eventFunc;
        eventParam = ds.eventParam;
    }
    log_debug("Get image thread is running");
    if (eventFunc) eventFunc(&ds, LUMO_TWAIN_EVENT_LOOP_STARTED, eventParam);
    LumoTwainDSM& dsm = *ds.dsm;
    while (true) {
        const bool unreadable = take_page(ds) == Page::unreadable;
        if (unreadable && eventFunc) eventFunc(&ds, LUMO_TWAIN_EVENT_PAGE_UNREADABLE, eventParam);
        TW_PENDINGXFERS pending{};
        const TW_UINT16 rc =
            dsm.call(&ds.identity, DG_CONTROL, DAT_PENDINGXFERS, MSG_ENDXFER, &pending);
        // A page lost ends the scan: the caller hears of it instead of a feed of missing pages.
        if (ds.stopAfterPage || unreadable) {
            // Stopped during the page: the pages still pending are dropped.
            if (rc == TWRC_SUCCESS && pending.Count != 0) {
                TW_PENDINGXFERS reset{};
                dsm.call(&ds.identity, DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &reset);
            }
            break;
        }
        if (rc != TWRC_SUCCESS || pending.Count == 0 || !ds.enabled) break;
    }
    if (ds.stopRequested) {
        finish_disable(ds);
        ds.stopRequested = false;
    }
    if (eventFunc) eventFunc(&ds, LUMO_TWAIN_EVENT_LOOP_ENDED, eventParam);
}

}  // namespace

void start_image_thread(LumoTwainDS& ds) {
    release_image_thread(ds);
    LumoThread thread = nullptr;
    if (LumoBase_OpenThread(image_thread_proc, &ds, &thread) != LUMO_OK) return;
    std::lock_guard<std::mutex> lock(ds.mutex);
    ds.imageThread = thread;
}

}  // namespace qarn::twainbridge
