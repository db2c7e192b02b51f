// One finished image of a scan, copied out of the driver's image event at once: a complete
// BMP (header, palette, bottom-up padded rows) in memory or in a mapped temporary file.
#pragma once

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

#include "QarnSaneInvoker.h"
#include "invoker/image_data_holder.h"
#include "qarnbase/refer.h"

namespace qarn::sane {

// Hands image conversions to the driver (the middleware's io-control); null in tests that
// need none.
using io_control_fn = int (*)(uint64_t sane_handle, unsigned int code, void* data,
                              unsigned int* length);

// The count lives in the virtual `refer` base; IScanImg's add_ref and release work on it.
class scanned_img : public IScanImg, public virtual qarn::base::refer {
public:
    enum { transfer_native = 0, transfer_file = 1, transfer_memory = 2 };

    // `rows` holds `lines` rows of params.bytes_per_line bytes; `data_bytes` is how many bytes
    // the driver gave (0: not known). `format` is the scanner's 24-byte final-format record or
    // null (BMP). `mechanism`, when known, lays an image in memory out as that transfer hands
    // it (memory: rows top-down; native and file: colour as blue, green, red), so that the
    // transfer has nothing left to turn around.
    scanned_img(uint64_t device_handle, const SANE_Parameters& params, const void* rows,
                uint64_t data_bytes, int dpi, const char* file_path, const void* format,
                io_control_fn io_control = nullptr, int mechanism = -1);

    std::int32_t add_ref() override { return refer::add_ref(); }
    std::int32_t release() override { return refer::release(); }
    std::int32_t width() override { return params_.pixels_per_line; }
    std::int32_t line_bytes() override { return params_.bytes_per_line; }
    std::int32_t height() override { return params_.lines; }
    std::int32_t depth() override;
    std::int32_t channels() override { return params_.format == SANE_FRAME_RGB ? 3 : 1; }
    std::int32_t dpi() override { return dpi_; }
    SANE_Frame type() override { return params_.format; }
    unsigned int bytes() override;
    unsigned int header_size() override { return header_size_; }
    unsigned char* data(unsigned long long offset, unsigned int* length) override;
    int read(void* buffer, unsigned long long* length, unsigned long long offset) override;
    const char* file() override;
    void keep_file(bool keep) override;
    void copy_header(SANE_Parameters* header) override;
    std::int32_t transfer_mechanism() override { return status_; }
    unsigned int bmp_file_size() override;
    std::int32_t save_2_file(const char* path) override;

    void begin_transfer(int mechanism);
    void set_status(int status) { status_ = status & 0x0F; }
    uint64_t total_bytes() const { return data_ ? data_->size() : 0; }
    // A transferred image gives its data up before the end of its transfer: the application
    // has it. Its parameters and byte count stay; it reads no data any more.
    void drop_data();
    bool holds_data() const { return !data_dropped_.load(std::memory_order_acquire); }
    image_data_holder* holder() { return data_.get(); }

protected:
    ~scanned_img() override;

private:
    bool format_is_bmp() const { return format_[0] == 2; }
    void prepare_transfer(int mechanism);
    bool convert_to_group4();
    void swap_red_blue();
    void flip_rows();

    SANE_Parameters params_;
    std::unique_ptr<image_data_holder> data_;
    int dpi_;
    uint64_t handle_;
    std::string path_;
    unsigned int header_size_ = 0;
    uint32_t format_[6] = {2, 0, 0, 0, 0, 0};
    uint64_t palette_bytes_ = 0;
    int status_ = 0;
    unsigned int dropped_bytes_ = 0;
    std::atomic<bool> data_dropped_{false};
    bool prepared_ = false;
    bool rows_top_down_ = false;
    bool red_blue_swapped_ = false;
    io_control_fn io_control_;
};

}  // namespace qarn::sane
