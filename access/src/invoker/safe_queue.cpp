#include "invoker/safe_queue.h"

#include <chrono>
#include <thread>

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

void wait_for_room(safe_img_queue& queue, const memory_limit& limit,
                   const std::atomic<bool>& stop) {
    uint64_t total;
    size_t first_count, count;
    queue.state(total, first_count);
    const uint32_t iterations = limit.wait_ms / 5;
    uint32_t slept = 0;
    while (total / (1024 * 1024) > limit.max_img_mib || first_count >= limit.max_images) {
        if (stop || slept >= iterations) break;
        const bool over_bytes = total / (1024 * 1024) > limit.max_img_mib;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        queue.state(total, count);
        if (++slept == 1 && over_bytes)
            QS_LOG(InfoLog, "Memory usage upto limit! wait up to %u ms ...", limit.wait_ms);
        if (count < first_count) break;
    }
}

bool push_image(safe_img_queue& queue, scanned_img* image, int status) {
    if (!image) return false;
    if (image->bytes() == 0) {
        image->release();
        return false;
    }
    image->set_status(status);
    queue.push(image->bytes(), image);
    return true;
}

bool queue_image(safe_img_queue& queue, scanned_img* image, int status, const memory_limit& limit,
                 const std::atomic<bool>& stop) {
    if (!image) return false;
    if (image->bytes() == 0) {
        image->release();
        return false;
    }
    wait_for_room(queue, limit, stop);
    return push_image(queue, image, status);
}

}  // namespace qarn::sane
