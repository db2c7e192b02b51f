// Reads of a bulk-IN pipe that a board may answer late. A read that gives up before a busy
// board answers leaves the answer on the pipe, and a read that fails halfway leaves the rest of
// its data there: taken by whatever read comes next, such bytes shift every exchange after them.
// The families wait for late answers with `read_bulk_waiting` and drop what no read asked for
// with `drop_waiting_bulk_in` before they ask the board for more.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qarn {

namespace usb {
class usb_io;
}

// Reads made again after a read that timed out before any byte came.
constexpr int late_answer_rereads = 3;
// A settling read that finds nothing within this time ends the settling.
constexpr uint32_t settle_wait_ms = 100;

// One bulk-IN read of at most `length` bytes (`length` is what came): a read that times out
// before anything came is made again, up to `late_answer_rereads` times; a read that timed out
// after some bytes came is those bytes.
uint32_t read_bulk_waiting(usb::usb_io& io, void* data, int& length);

// Reads and drops whatever waits on bulk-IN, in pieces of 512 KiB, until a read finds nothing
// within `settle_wait_ms` or `limit` bytes went; the bytes dropped (logged when any). With
// `tail`, its `tail_size` bytes move on by every byte dropped: they end as the last `tail_size`
// bytes of what they held followed by what was dropped.
uint64_t drop_waiting_bulk_in(usb::usb_io& io, uint64_t limit, uint8_t* tail = nullptr,
                              size_t tail_size = 0);

}  // namespace qarn
