// The image thread of one batch: image information, native transfer, the DIB turned into an
// image for the caller, end of transfer, until the source has no page left.
#include <cstring>

#include "bridge.h"
#include "dib_size.h"
#include "qarnbase/image.h"
#include "qarnbase/image_exchange.h"

namespace qarn::twainbridge {
namespace {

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
// A refused transfer keeps its condition, asked at once: the end of transfer that follows
// answers the next status request.
Page refused(LumoTwainDS& ds, TW_UINT16 rc) {
    if (rc == TWRC_FAILURE) {
        const TW_UINT16 cc = condition_code(*ds.dsm, &ds.identity);
        ds.endCondition = cc == TWCC_SUCCESS ? TWCC_BUMMER : cc;
        log_debug("The source %s refused the transfer: condition %u", ds.identity.ProductName,
                  unsigned(cc));
    }
    return Page::refused;
}

Page take_page(LumoTwainDS& ds) {
    LumoTwainDSM& dsm = *ds.dsm;
    TW_IMAGEINFO info{};
    TW_UINT16 rc = dsm.call(&ds.identity, DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info);
    if (rc != TWRC_SUCCESS) return refused(ds, rc);
    TW_HANDLE dib = nullptr;
    rc = dsm.call(&ds.identity, DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib);
    if (rc != TWRC_XFERDONE) return refused(ds, rc);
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
    ds.endCondition = TWCC_SUCCESS;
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
    const bool stoppedByCaller = ds.stopRequested || ds.stopAfterPage;
    if (ds.stopRequested) {
        finish_disable(ds);
        ds.stopRequested = false;
    }
    // Without the source's progress window nobody has told the user why the feed stopped.
    if (ds.endCondition != TWCC_SUCCESS && !ds.sourceShowsProgress && !stoppedByCaller && eventFunc)
        eventFunc(&ds, LUMO_TWAIN_EVENT_SCAN_FAULT, eventParam);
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
