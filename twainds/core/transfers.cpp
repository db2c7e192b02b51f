// Native and memory transfers: the first queued image as one packed DIB in a block of the
// manager's memory, or strip by strip into the application's buffers; DAT_SETUPMEMXFER tells
// the buffer sizes. An image leaves the scanner's queue only with MSG_ENDXFER.
#include <cstdio>
#include <cstring>
#include <ctime>
#include <new>

#include "entry.h"
#include "loader.h"
#include "source.h"

namespace qarn::twain {

namespace {

constexpr unsigned k_file_header = 14;  // the BMP file header the native block leaves out
constexpr TW_UINT32 k_min_buffer = 6000, k_max_buffer = 36000000;

Result xfer_done() { return Result(ReturnCode::XferDone, ConditionCode::Success); }

// The destination of one strip: the application's pointer, or its handle locked for the copy.
class strip_buffer {
public:
    explicit strip_buffer(const TW_MEMORY& memory) : memory_(memory) {
        if (memory.Flags & TWMF_HANDLE)
            bytes_ = static_cast<unsigned char*>(ds_memory().lock(memory.TheMem));
        else
            bytes_ = static_cast<unsigned char*>(memory.TheMem);
    }
    ~strip_buffer() {
        if ((memory_.Flags & TWMF_HANDLE) && bytes_) ds_memory().unlock(memory_.TheMem);
    }
    strip_buffer(const strip_buffer&) = delete;
    strip_buffer& operator=(const strip_buffer&) = delete;
    unsigned char* bytes() const { return bytes_; }

private:
    TW_MEMORY memory_;
    unsigned char* bytes_ = nullptr;
};

}  // namespace

void veyra_ds::save_image_copy(sane::IScanImg* image, char tag) {
    std::string folder;
    {
        std::lock_guard<std::mutex> lock(mutex);
        folder = img_copy_path;
    }
    if (folder.empty()) return;
    char name[64];
    std::snprintf(name, sizeof name, "%lld-%03d%c.bmp", static_cast<long long>(std::time(nullptr)),
                  images_ended.load(), tag);
    if (folder.back() != '/' && folder.back() != '\\') folder += '/';
    std::int32_t error = image->save_2_file((folder + name).c_str());
    if (error != 0) ds_log("image copy '%s%s' failed: %d", folder.c_str(), name, error);
}

Result veyra_ds::copy_native_block(sane::IScanImg* image, TW_HANDLE* data) {
    const unsigned bytes = image->bytes();
    MemoryOps& memory = ds_memory();
    TW_HANDLE handle = memory.allocate(bytes);
    if (!handle) throw std::bad_alloc();
    auto* block = static_cast<unsigned char*>(memory.lock(handle));
    unsigned long long offset = k_file_header;
    if (block) {
        while (offset < bytes) {
            unsigned length = static_cast<unsigned>(bytes - offset);
            const unsigned char* piece = image->data(offset, &length);
            if (!piece || length == 0) break;
            if (length > bytes - offset) length = static_cast<unsigned>(bytes - offset);
            std::memcpy(block + (offset - k_file_header), piece, length);
            offset += length;
        }
        memory.unlock(handle);
    }
    // An image whose data ends early is no image: the application gets no half of it.
    if (!block || (bytes > k_file_header && offset < bytes)) {
        ds_log("imageNativeXferGet: %llu of %u bytes read", offset, bytes);
        memory.free(handle);
        return Result::failure(ConditionCode::Bummer);
    }
    *data = handle;
    return xfer_done();
}

Result veyra_ds::imageNativeXferGet(TW_HANDLE* data) {
    sane::ISaneInvoker* invoker = invoker_ref();
    if (!invoker) return Result::failure(ConditionCode::SeqError);
    struct releaser {
        sane::ISaneInvoker* invoker;
        ~releaser() { veyra_ds::release(invoker); }
    } hold{invoker};

    if (invoker->wait_image(-1) <= 0) {
        set_ui_mode(3);
        return set_state_enabled_on_error(invoker->last_error(), "imageNativeXferGet",
                                          ReturnCode::Failure);
    }
    sane::IScanImg* image = invoker->take_first_image(sane::transfer_native);
    if (!image) return Result::failure(ConditionCode::SeqError);
    *data = nullptr;
    Result result = Result::failure(ConditionCode::Bummer);
    try {
        result = copy_native_block(image, data);
    } catch (...) {
        image->release();
        throw;
    }
    if (result.returnCode() == ReturnCode::XferDone) {
        save_image_copy(image, 'N');
        invoker->image_transferred(image);
    }
    image->release();
    return result;
}

Result veyra_ds::setupMemXferGet(pTW_SETUPMEMXFER data) {
    bool flow_mode;
    {
        std::lock_guard<std::mutex> lock(mutex);
        flow_mode = flow != nullptr;
    }
    sane::ISaneInvoker* invoker = invoker_ref();
    if (invoker && invoker->wait_image(flow_mode ? -1 : 0) > 0) {
        SANE_Parameters header{};
        std::uint32_t bytes = 0;
        std::int32_t dpi = 0;
        bool got = invoker->get_first_image_header(&header, &bytes, &dpi) != 0;
        release(invoker);
        if (!got) return Result::failure(ConditionCode::BadValue);
        if (compression.load() == TWCP_NONE) {
            auto line =
                static_cast<std::uint64_t>(header.bytes_per_line < 0 ? 0 : header.bytes_per_line);
            auto lines = static_cast<std::uint64_t>(header.lines < 0 ? 0 : header.lines);
            std::uint64_t whole = (line + 3) / 4 * lines * 4;
            if (whole > 0xFFFFFFFFu) whole = 0xFFFFFFFFu;
            data->MinBufSize = static_cast<TW_UINT32>(line);
            data->MaxBufSize = data->Preferred = static_cast<TW_UINT32>(whole);
        } else {
            data->MinBufSize = data->MaxBufSize = data->Preferred = bytes;
        }
        return Result::success();
    }
    release(invoker);
    if (flow_mode) {
        // The last image has gone: the source ends the session itself.
        data->Preferred = 1;
        TW_USERINTERFACE ui{};
        TW_IDENTITY app = app_identity();
        call(&app, DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui);
        return Result::success();
    }
    data->MinBufSize = k_min_buffer;
    data->MaxBufSize = data->Preferred = k_max_buffer;
    return Result::success();
}

Result veyra_ds::imageMemXferGet(pTW_IMAGEMEMXFER data) {
    sane::ISaneInvoker* invoker = invoker_ref();
    if (!invoker) return Result::failure(ConditionCode::SeqError);
    struct releaser {
        sane::ISaneInvoker* invoker;
        ~releaser() { veyra_ds::release(invoker); }
    } hold{invoker};

    std::uint32_t offset = 0;
    sane::IScanImg* image = take_current_image(&offset);
    if (!image) {
        if (invoker->wait_image(-1) <= 0) {
            set_ui_mode(3);
            return set_state_enabled_on_error(invoker->last_error(), "imageMemXferGet",
                                              ReturnCode::Failure);
        }
        image = invoker->take_first_image(sane::transfer_memory);
        if (!image) return Result::failure(ConditionCode::SeqError);
        offset = image->bmp_file_size();
    }
    struct image_releaser {
        sane::IScanImg* image;
        ~image_releaser() { image->release(); }
    } hold_image{image};

    const std::uint32_t first_row = image->bmp_file_size();
    const std::uint32_t bytes = image->bytes();
    const std::int32_t line = image->line_bytes();
    const TW_UINT32 length = data->Memory.Length;
    if (line <= 0 || length < static_cast<TW_UINT32>(line)) {
        set_current_image(image, offset);  // not consumed: the next call starts here again
        return Result::failure(ConditionCode::BadValue);
    }
    const auto row = static_cast<std::uint32_t>(line);
    const std::uint32_t remaining = offset < bytes ? bytes - offset : 0;
    std::uint32_t strip = length / row * row;
    if (remaining < strip) strip = remaining;

    if (offset == first_row) {
        std::lock_guard<std::mutex> lock(mutex);
        if (flow) image->copy_header(&flow->header);
    }
    strip_buffer buffer(data->Memory);
    if (!buffer.bytes()) return Result::failure(ConditionCode::BadValue);

    const TW_UINT16 code = compression.load();
    data->BytesPerRow = row;
    data->Columns = static_cast<TW_UINT32>(image->width());
    data->XOffset = 0;
    data->YOffset = (offset - first_row) / row;
    data->Compression = code;
    unsigned long long got = code == TWCP_NONE ? strip : std::min(remaining, length);
    int status = image->read(buffer.bytes(), &got, offset);
    if (status != 0) {
        ds_log("imageMemXferGet: reading %u bytes at %u failed: %d", strip, offset, status);
        return Result::failure(ConditionCode::Bummer);
    }
    if (got > remaining) got = remaining;
    if (code == TWCP_NONE) {
        // Whole rows, except for the image's last bytes, which go as they are.
        unsigned long long whole = got / row * row;
        if (offset + got != bytes) got = whole;
        if (got == 0) {
            ds_log("imageMemXferGet: no row readable at %u", offset);
            return Result::failure(ConditionCode::Bummer);
        }
    }
    data->BytesWritten = static_cast<TW_UINT32>(got);
    data->Rows = static_cast<TW_UINT32>((got + row - 1) / row);
    offset += static_cast<std::uint32_t>(got);
    save_image_copy(image, 'M');
    if (offset < bytes) {
        set_current_image(image, offset);
        return Result::success();
    }
    invoker->image_transferred(image);
    return xfer_done();
}

}  // namespace qarn::twain
