// The information trailer some scanners append to every encoded page image: time stamps, side,
// paper id, resolution, on-board processing, blank / dog-ear / double-feed findings, paper size
// and barcodes. The trailer sits after the end of the JPEG or PNG stream, so the buffer is
// decoded with the trailer left in place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <vector>

namespace qarn {

class image_extra_info {
public:
    std::vector<uint32_t> stamps() const { return stamps_; }
    std::vector<int32_t> sides() const { return sides_; }
    std::vector<uint32_t> paper_ids() const { return paper_ids_; }
    std::vector<int32_t> opcodes() const { return opcodes_; }
    std::vector<std::string> barcodes() const { return barcodes_; }
    // Each answers whether its key was seen and writes the flag's value.
    bool blank(uint8_t& value) const { return flag(has_blank_, blank_, value); }
    bool dog_ear(uint8_t& value) const { return flag(has_dog_ear_, dog_ear_, value); }
    bool double_fed(uint8_t& value) const { return flag(has_double_fed_, double_fed_, value); }

    // Kept without accessors in the device's record; read by tests.
    bool has_dpi() const { return has_dpi_; }
    uint32_t dpi_x() const { return dpi_x_; }
    uint32_t dpi_y() const { return dpi_y_; }
    bool has_paper_size() const { return has_paper_size_; }
    uint32_t paper_size() const { return paper_size_; }

private:
    friend image_extra_info parse_image_extra_info(const std::string& text);
    static bool flag(bool has, bool value, uint8_t& out) {
        out = value ? 1 : 0;
        return has;
    }

    std::vector<uint32_t> stamps_;
    std::vector<int32_t> sides_;
    std::vector<uint32_t> paper_ids_;
    bool has_dpi_ = false;
    uint32_t dpi_x_ = 0;
    uint32_t dpi_y_ = 0;
    std::vector<int32_t> opcodes_;
    bool has_blank_ = false;
    bool blank_ = false;
    bool has_dog_ear_ = false;
    bool dog_ear_ = false;
    bool has_paper_size_ = false;
    uint32_t paper_size_ = 0;
    std::vector<std::string> barcodes_;
    bool has_double_fed_ = false;
    bool double_fed_ = false;
};

// Parses the information text. A number without digits throws std::invalid_argument, one beyond
// 32 bits std::out_of_range.
image_extra_info parse_image_extra_info(const std::string& text);

// Texts of the side codes 0 .. 2 and the algorithm ids 0 .. 28; other codes give "unknown" and
// "null".
std::string side_name(int32_t side);
std::string algorithm_name(int32_t id);

// Where the trailer's information text lies in an encoded buffer.
struct trailer_location {
    enum kind_t { none, valid, bad_length } kind = none;
    size_t text_offset = 0;
    size_t text_length = 0;
    uint32_t length_field = 0;  // L as read (for the log of a bad trailer)
};

// The buffer carries a trailer when it ends in 0xFB 0x36; the trailer is only used when its
// length field L satisfies 8 <= L <= the buffer's length (anything else is reported as
// bad_length and must be ignored).
trailer_location locate_image_trailer(const uint8_t* data, size_t size);

}  // namespace qarn
