/*
 * Slows the image producer to the pace of the data source, then hands the image to the queue.
 * queue_image turns away an empty image, waits through wait_for_room and queues the image whatever
 * the wait answered, so a limit that stays exceeded delays images but drops none. The counting and
 * waiting are done by the queue's wait_held, under its lock.
 */
#include "invoker/safe_queue.h"

#include <chrono>

#include "QarnBase.h"
#include "common/layer_log.h"

namespace qarn::sane {

memory_limit read_memory_limit(const char* path) {
    memory_limit m;
    if (!path) return m;
    LumoInt max_img = 0, wait = 0;
    LumoBase_GetProfileInt(path, "mem", "max_img", 0, &max_img);
    LumoBase_GetProfileInt(path, "mem", "wait", 0, &wait);
    if (max_img > 0) m.max_img_mib = uint64_t(max_img);
    if (wait > 0) m.wait_ms = uint32_t(wait) * 1000u;
    return m;
}

bool wait_for_room(safe_img_queue& queue, const memory_limit& limit,
                   const std::atomic<bool>& stop) {
    const auto over = [&limit](uint64_t total, size_t count) {
        // Whole MiB are compared: with a limit of 400, 400.9 MiB still passes and 401 does not.
        // With max_images 1, one image holding data is already too many.
        return total / (1024 * 1024) > limit.max_img_mib || count >= limit.max_images;
    };
    size_t first_count = 0;
    bool over_bytes = false;
    if (queue.wait_held(std::chrono::milliseconds(0), [&](uint64_t total, size_t count) {
            first_count = count;
            over_bytes = total / (1024 * 1024) > limit.max_img_mib;
            return !over(total, count);
        }))
        return true;
    if (over_bytes) QS_LOG(InfoLog, "Memory usage upto limit! wait up to %u ms ...", limit.wait_ms);
    // One image taken or done with is room enough, even while the bytes are still above the
    // limit: the data source is moving.
    return queue.wait_held(std::chrono::milliseconds(limit.wait_ms),
                           [&](uint64_t total, size_t count) {
                               return stop || count < first_count || !over(total, count);
                           });
}

bool push_image(safe_img_queue& queue, scanned_img* image, int status) {
    if (!image) return false;
    if (image->bytes() == 0) {
        image->release();
        return false;
    }
    // Set before the push: once queued, the image may be taken and released by another thread.
    image->set_status(status);
    queue.push(image->bytes(), image);
    return true;
}

bool queue_image(safe_img_queue& queue, scanned_img* image, int status, const memory_limit& limit,
                 const std::atomic<bool>& stop) {
    if (!image) return false;
    // Refused before the wait, so that an image with nothing to queue cannot hold the producer up.
    if (image->bytes() == 0) {
        image->release();
        return false;
    }
    wait_for_room(queue, limit, stop);
    return push_image(queue, image, status);
}

}  // namespace qarn::sane
