/*
 * Splits a page's raw buffer into the per-side buffers that get_buffers returns. T72Decode copies
 * the payload of tagged blocks, in their order, into a front and a back buffer; the other two
 * decoders pass the whole buffer on without copying it.
 */
#include "imgproc/decode/raw_decoders.h"

namespace qarn {

namespace {

constexpr size_t block_bytes = 1024;
constexpr size_t payload_bytes = block_bytes - 1;
constexpr uint8_t front_tag = 0x00;
constexpr uint8_t back_tag = 0xFF;

void pass_through(std::vector<shared_bytes>& buffers, shared_bytes raw) {
    // A null input becomes an empty buffer, so users of the list can dereference its entry.
    buffers.push_back(raw ? std::move(raw) : std::make_shared<std::vector<uint8_t>>());
}

}  // namespace

T72Decode::T72Decode(shared_bytes raw) {
    // A partial block at the end is dropped: 2500 bytes give 2 blocks, and the last 452 are
    // ignored. Null gives 0 blocks, so neither loop touches raw.
    const size_t blocks = raw ? raw->size() / block_bytes : 0;
    const auto tag_of = [&raw](size_t k) { return (*raw)[k * block_bytes + payload_bytes]; };
    // Each side gets exactly its payload: counted first, so nothing is allocated twice over.
    size_t front_blocks = 0;
    size_t back_blocks = 0;
    for (size_t k = 0; k < blocks; ++k) {
        front_blocks += tag_of(k) == front_tag;
        back_blocks += tag_of(k) == back_tag;
    }
    auto front = std::make_shared<std::vector<uint8_t>>();
    auto back = std::make_shared<std::vector<uint8_t>>();
    front->reserve(front_blocks * payload_bytes);
    back->reserve(back_blocks * payload_bytes);
    for (size_t k = 0; k < blocks; ++k) {
        const uint8_t* block = raw->data() + k * block_bytes;
        const uint8_t tag = block[payload_bytes];
        if (tag == front_tag)
            front->insert(front->end(), block, block + payload_bytes);
        else if (tag == back_tag)
            back->insert(back->end(), block, block + payload_bytes);
    }
    buffers_.push_back(std::move(front));
    buffers_.push_back(std::move(back));
}

T91Decode::T91Decode(shared_bytes raw) { pass_through(buffers_, std::move(raw)); }

GRawDecode::GRawDecode(shared_bytes raw) { pass_through(buffers_, std::move(raw)); }

}  // namespace qarn
