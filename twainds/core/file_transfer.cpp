// File transfer: DAT_SETUPFILEXFER names the file and its format, DAT_IMAGEFILEXFER writes the
// first queued image there. The image goes to "<name>.src" as a BMP file (moved when the access
// layer holds it in a temporary file, written otherwise), is converted by the driver when the
// format is not BMP, and is moved into place with a few attempts.
#include "file_transfer.h"

#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "file_move.h"
#include "loader.h"
#include "source.h"

namespace qarn::twain {

namespace {

constexpr const char* k_default_name = "LumoTwain.bmp";
constexpr int k_move_attempts = 9;
constexpr auto k_move_pause = std::chrono::milliseconds(30);

Result operation_error() { return Result::failure(ConditionCode::OperationError); }

// The driver's conversion record: two descriptors of 40 bytes (source, then target), fields
// packed to 4 bytes, so the 8-byte data pointer sits unaligned at offset 28.
class conversion_record {
public:
    void describe(int which, std::int32_t format, std::int32_t detail, std::int32_t compression,
                  const std::string& path) {
        unsigned char* d = bytes_ + 40 * which;
        put(d + 0, format);
        put(d + 4, detail);
        put(d + 12, compression);
        put(d + 24, 1);  // the data is a file path
        const char* text = path.c_str();
        std::memcpy(d + 28, &text, sizeof text);
        put(d + 36, static_cast<std::int32_t>(path.size()));
    }
    sane::image_conversion_record* get() {
        return reinterpret_cast<sane::image_conversion_record*>(bytes_);
    }

private:
    static void put(unsigned char* at, std::int32_t value) { std::memcpy(at, &value, 4); }
    alignas(8) unsigned char bytes_[80] = {};
};

// Moves with up to nine attempts; 0, or the last error. `failed` counts the failed attempts and
// `on_failure` runs after each.
template <class OnFailure>
int move_with_attempts(const std::string& from, const std::string& to, int* failed,
                       OnFailure on_failure) {
    int error = 0;
    for (int attempt = 1; attempt <= k_move_attempts; ++attempt) {
        error = move_file_quiet(from, to);
        if (error == 0) return 0;
        ++*failed;
        on_failure(attempt, error);
        if (attempt < k_move_attempts) std::this_thread::sleep_for(k_move_pause);
    }
    return error;
}

// The formats a file transfer writes (those ICAP_IMAGEFILEFORMAT offers).
bool written_file_format(TW_UINT16 format) {
    return format == TWFF_BMP || format == TWFF_TIFF || format == TWFF_JFIF || format == TWFF_PNG;
}

}  // namespace

std::string conversion_work_name(const std::string& name) {
    std::size_t base = name.find_last_of("/\\");
    base = base == std::string::npos ? 0 : base + 1;
    std::size_t dot = name.rfind('.');
    if (dot == std::string::npos || dot < base || dot + 1 == name.size()) return name + "_tmp";
    return name.substr(0, dot) + "_tmp" + name.substr(dot);
}

Result veyra_ds::setupFileXferGet(TW_UINT16 msg, pTW_SETUPFILEXFER data) {
    std::memset(data->FileName, 0, sizeof data->FileName);
    if (msg == MSG_GETDEFAULT) {
        std::memcpy(data->FileName, k_default_name, std::strlen(k_default_name));
        data->Format = TWFF_BMP;
        return Result::success();
    }
    std::lock_guard<std::mutex> lock(mutex);
    std::memcpy(data->FileName, file_xfer_name.data(), file_xfer_name.size());
    data->Format = static_cast<TW_UINT16>(file_xfer_format.load());
    return Result::success();
}

Result veyra_ds::setupFileXferSet(pTW_SETUPFILEXFER data) {
    // The name is at most 255 bytes and always ends with a NUL here, whatever the application
    // left in the rest of its buffer.
    std::size_t length = strnlen(data->FileName, sizeof data->FileName - 1);
    if (length == 0 || !written_file_format(data->Format))
        return Result::failure(ConditionCode::BadValue);
    {
        std::lock_guard<std::mutex> lock(mutex);
        file_xfer_name.assign(data->FileName, length);
    }
    file_xfer_format.store(data->Format);
    return Result::success();
}

Result veyra_ds::setupFileXferReset(pTW_SETUPFILEXFER) {
    file_xfer_format.store(TWFF_BMP);
    return Result::failure(ConditionCode::BadProtocol);
}

Result veyra_ds::imageFileXferGet() {
    sane::ISaneInvoker* invoker = invoker_ref();
    if (!invoker) return Result::failure(ConditionCode::SeqError);
    struct releaser {
        sane::ISaneInvoker* invoker;
        ~releaser() { veyra_ds::release(invoker); }
    } hold{invoker};

    std::string name;
    {
        std::lock_guard<std::mutex> lock(mutex);
        name = file_xfer_name;
    }
    // Without a name the image would land in a file named ".src" of whatever folder is current.
    if (name.empty()) return Result::failure(ConditionCode::BadValue);

    if (invoker->wait_image(-1) <= 0) {
        set_ui_mode(3);
        return set_state_enabled_on_error(invoker->last_error(), "imageFileXferGet",
                                          ReturnCode::Failure);
    }
    sane::IScanImg* image = invoker->take_first_image(sane::transfer_file);
    if (!image) return operation_error();
    save_image_copy(image, 'F');

    const std::string src = name + ".src";
    int failed = 0;
    Result result = xfer_to_src(invoker, image, name, src, &failed);
    if (result.succeeded()) result = finish_file(invoker, name, src, &failed);
    ds_log("%s: status = %d(0x%x)", name.c_str(), static_cast<int>(result.conditionCode()),
           static_cast<unsigned>(failed));
    return result;
}

Result veyra_ds::xfer_to_src(sane::ISaneInvoker* invoker, sane::IScanImg* image,
                             const std::string& name, const std::string& src, int* failed) {
    std::string held = image->file() ? image->file() : "";
    if (!held.empty()) {
        ds_log("Map file to %s", name.c_str());
        image->keep_file(true);
        invoker->image_transferred(image);
        image->release();
        int error = move_file_quiet(held, src);
        if (error != 0) {
            ds_log("Move mapping file(%s) to '%s' failed: %d", held.c_str(), src.c_str(), error);
            unlink(held.c_str());
            *failed = error;
            note_failure_words(ConditionCode::FileWriteError,
                               "cannot write " + name + ": " + std::strerror(error));
            return Result::failure(ConditionCode::FileWriteError);
        }
        return Result::success();
    }

    std::FILE* file = std::fopen(src.c_str(), "wb");
    if (!file) {
        const int error = errno;
        image->release();
        note_failure_words(ConditionCode::FileWriteError,
                           "cannot create " + src + ": " + std::strerror(error));
        return Result::failure(ConditionCode::FileWriteError);
    }
    const unsigned bytes = image->bytes();
    bool written = true;
    int error = 0;
    for (unsigned long long offset = 0; written && offset < bytes;) {
        unsigned length = static_cast<unsigned>(bytes - offset);
        const unsigned char* piece = image->data(offset, &length);
        if (!piece || length == 0) {
            written = false;
            break;
        }
        if (length > bytes - offset) length = static_cast<unsigned>(bytes - offset);
        written = std::fwrite(piece, 1, length, file) == length;
        if (!written) error = errno;
        offset += length;
    }
    if (std::fclose(file) != 0 && written) {
        written = false;
        error = errno;
    }
    invoker->image_transferred(image);
    image->release();
    if (written) return Result::success();
    // The work file is never left behind half written (the name it would have had stays free).
    unlink(src.c_str());
    note_failure_words(ConditionCode::FileWriteError,
                       "cannot write " + name + ": " +
                           (error ? std::strerror(error) : "the image's data could not be read"));
    return Result::failure(ConditionCode::FileWriteError);
}

Result veyra_ds::finish_file(sane::ISaneInvoker* invoker, const std::string& name,
                             const std::string& src, int* failed) {
    const std::int32_t format = file_xfer_format.load();
    const std::int32_t shown_error = xferf_err.load();
    // An application that asked for neither the dialog nor the indicators gets no box.
    const bool boxes = show_ui.load() || indicators.load();
    if (format == TWFF_BMP) {
        int error = move_with_attempts(src, name, failed, [&](int attempt, int code) {
            if (attempt == 1) ds_log("MoveFile('%s', '%s') = %d", src.c_str(), name.c_str(), code);
            if (boxes && (shown_error == -1 || shown_error == code))
                ds_message_box("Error(" + std::to_string(code) + ")", name, parent_window.load());
        });
        if (error == 0) return Result(ReturnCode::XferDone, ConditionCode::Success);
        unlink(src.c_str());
        return operation_error();
    }

    const std::string work = conversion_work_name(name);
    conversion_record record;
    record.describe(0, TWFF_BMP, 0, 0, src);
    record.describe(1, format, jpeg_quality.load(), compression.load(), work);
    std::int32_t status = invoker->convert_image(record.get());
    if (status != 0) {
        ds_log("convert image format failed: %d", status);
        *failed = k_move_attempts;
        return operation_error();
    }
    unlink(src.c_str());
    int error = move_with_attempts(work, name, failed, [&](int attempt, int code) {
        if (attempt == 1)
            ds_log("[convert image format] Move '%s' to '%s' failed: %d", work.c_str(),
                   name.c_str(), code);
    });
    if (error != 0) return operation_error();
    return Result(ReturnCode::XferDone, ConditionCode::Success);
}

}  // namespace qarn::twain
