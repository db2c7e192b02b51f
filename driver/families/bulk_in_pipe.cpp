// Waiting for late bulk-IN answers and dropping what no read asked for.
#include "families/bulk_in_pipe.h"

#include <algorithm>
#include <cstring>
#include <vector>

#include "api/usb/usb_io.h"
#include "api/util/driver_log.h"
#include "scanner/lumo_scanner.h"

namespace qarn {

uint32_t read_bulk_waiting(usb::usb_io& io, void* data, int& length) {
    const int asked = length;
    uint32_t r = 0;
    for (int rereads = 0;; ++rereads) {
        length = asked;
        r = uint32_t(io.read_bulk(data, &length));
        if (r != SCANNER_ERR_TIMEOUT) break;
        if (length > 0) return 0;  // what came before the time-out is the read
        if (rereads == late_answer_rereads) break;
        driver_log(log_level::warning,
                   "No answer on bulk-IN within %u ms: reading again for a late one (%d of %d).",
                   unsigned(io.get_timeout()), rereads + 1, late_answer_rereads);
    }
    return r;
}

uint64_t drop_waiting_bulk_in(usb::usb_io& io, uint64_t limit, uint8_t* tail, size_t tail_size) {
    std::vector<uint8_t> sink(0x80000);
    const uint32_t previous = io.set_timeout(settle_wait_ms);
    uint64_t total = 0;
    while (total <= limit) {
        int length = int(sink.size());
        const int r = io.read_bulk(sink.data(), &length);
        if (length <= 0 || (r != 0 && r != SCANNER_ERR_TIMEOUT)) break;
        total += uint64_t(length);
        if (tail && tail_size) {
            // The kept bytes move up by what came; the newest are at the end.
            const size_t n = std::min(size_t(length), tail_size);
            std::memmove(tail, tail + n, tail_size - n);
            std::memcpy(tail + tail_size - n, sink.data() + (size_t(length) - n), n);
        }
    }
    io.set_timeout(previous);
    if (total)
        driver_log(log_level::warning,
                   "Dropped %llu byte(s) waiting on bulk-IN that no read of this session asked "
                   "for (a late answer, the rest of a failed read, or a previous session's).",
                   static_cast<unsigned long long>(total));
    return total;
}

}  // namespace qarn
