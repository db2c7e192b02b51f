// The raw decoders cut a page's raw device buffer into one encoded image (JPEG or PNG, with its
// information trailer where the device appends one) per side. They decode no pixels.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

namespace qarn {

using shared_bytes = std::shared_ptr<std::vector<uint8_t>>;

class IDecode {
public:
    virtual ~IDecode() = default;
    // The per-side buffers, shared with the decoder (no bytes copied).
    std::vector<shared_bytes> get_buffers() const { return buffers_; }

protected:
    std::vector<shared_bytes> buffers_;
};

// The t72 layout: 1024-byte blocks, 1023 payload bytes and a side tag (0x00 front, 0xFF back,
// anything else: a block carrying nothing). Always two buffers, front then back; a side without
// blocks (a simplex sheet's back) gives an empty buffer.
class T72Decode : public IDecode {
public:
    explicit T72Decode(shared_bytes raw);
};

// The whole buffer is one image.
class T91Decode : public IDecode {
public:
    explicit T91Decode(shared_bytes raw);
};

class GRawDecode : public IDecode {
public:
    explicit GRawDecode(shared_bytes raw);
};

}  // namespace qarn
