#include "imgproc/decode/raw_decoders.h"

#include <cstring>

namespace {

constexpr size_t block_bytes = 1024;
constexpr size_t payload_bytes = block_bytes - 1;
constexpr uint8_t front_tag = 0x00;
constexpr uint8_t back_tag = 0xFF;

void pass_through(std::vector<shared_bytes>& buffers, shared_bytes raw) {
    buffers.push_back(raw ? std::move(raw) : std::make_shared<std::vector<uint8_t>>());
}

}  // namespace

T72Decode::T72Decode(shared_bytes raw) {
    const size_t size = raw ? raw->size() : 0;
    auto front = std::make_shared<std::vector<uint8_t>>(size);
    auto back = std::make_shared<std::vector<uint8_t>>(size);
    size_t front_fill = 0;
    size_t back_fill = 0;
    const size_t blocks = size / block_bytes;
    for (size_t k = 0; k < blocks; ++k) {
        const uint8_t* block = raw->data() + k * block_bytes;
        const uint8_t tag = block[payload_bytes];
        if (tag == front_tag) {
            std::memcpy(front->data() + front_fill, block, payload_bytes);
            front_fill += payload_bytes;
        } else if (tag == back_tag) {
            std::memcpy(back->data() + back_fill, block, payload_bytes);
            back_fill += payload_bytes;
        }
    }
    front->resize(front_fill);
    back->resize(back_fill);
    buffers_.push_back(std::move(front));
    buffers_.push_back(std::move(back));
}

T91Decode::T91Decode(shared_bytes raw) { pass_through(buffers_, std::move(raw)); }

GRawDecode::GRawDecode(shared_bytes raw) { pass_through(buffers_, std::move(raw)); }
