#include "api/util/final_image_list.h"

#include <cstring>

#include "api/util/driver_log.h"
#include "api/util/driver_status.h"
#include "api/util/tiny_buffer.h"

namespace qarn {

final_image_list::~final_image_list() { clear(); }

bool final_image_list::put(uint32_t width, uint32_t lines, uint32_t bits_per_sample,
                           uint32_t channels, uint32_t bytes_per_line, const void* data,
                           uint64_t bytes, uint32_t status, const char* folder, const char* prefix,
                           const char* extension, uint32_t index, uint32_t image_id,
                           const char* note) {
    final_image_info info{width,
                          lines,
                          bits_per_sample,
                          channels,
                          bytes_per_line,
                          status,
                          bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes),
                          image_id};
    if (!data) {
        std::lock_guard<std::mutex> lock(mutex_);
        entries_.push_back(entry{info, bytes, 0, nullptr});
        return false;
    }
    // One copy into a block nothing writes before it; a temporary file when memory is short.
    if (std::shared_ptr<uint8_t> block = allocate_block(bytes)) {
        std::memcpy(block.get(), data, static_cast<size_t>(bytes));
        return put_buffer(info,
                          std::make_shared<tiny_buffer>(std::move(block), bytes, folder, prefix,
                                                        extension, index),
                          note);
    }
    auto buffer =
        std::make_shared<tiny_buffer>(bytes, folder, prefix, extension, index, false, false);
    const uint8_t* from = static_cast<const uint8_t*>(data);
    uint64_t copied = 0;
    while (copied < bytes) {
        uint64_t length = bytes - copied;
        uint8_t* to = buffer->data(copied, &length);
        if (!to || length == 0) break;
        std::memcpy(to, from + copied, length);
        copied += length;
    }
    if (copied != bytes) return false;
    return put_buffer(info, std::move(buffer), note);
}

bool final_image_list::put_buffer(const final_image_info& info, std::shared_ptr<tiny_buffer> buffer,
                                  const char* note) {
    if (!buffer || !buffer->reload()) return false;
    buffer->set_note(note ? note : "");
    const uint64_t bytes = buffer->size();
    final_image_info record = info;
    record.bytes = bytes > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<uint32_t>(bytes);
    std::lock_guard<std::mutex> lock(mutex_);
    entries_.push_back(entry{record, bytes, 0, std::move(buffer)});
    total_.fetch_add(static_cast<int64_t>(bytes), std::memory_order_relaxed);
    return true;
}

bool final_image_list::front(final_image_info& info) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (entries_.empty()) return false;
    info = entries_.front().info;
    return true;
}

uint64_t final_image_list::front_bytes() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.empty() ? 0 : entries_.front().bytes;
}

void final_image_list::finish_front() {
    const int64_t bytes = static_cast<int64_t>(entries_.front().bytes);
    const int64_t total = total_.load(std::memory_order_relaxed);
    total_.store(total > bytes ? total - bytes : 0, std::memory_order_relaxed);
    entries_.erase(entries_.begin());
}

uint32_t final_image_list::fetch(void* buffer, uint64_t* length, bool* finished) {
    std::lock_guard<std::mutex> lock(mutex_);
    if (entries_.empty()) {
        if (length) *length = 0;
        if (finished) *finished = true;
        return drv_status::ok;
    }
    if (!length) return drv_status::invalid_parameter;
    entry& e = entries_.front();
    if (!e.buffer) {
        *length = 0;
        return drv_status::no_data;
    }
    // The extra end-of-file read that follows the last data of each image (at once for an
    // image without bytes, which has no last data).
    if (extra_eof_ && (e.position > 0 || e.bytes == 0) && e.position >= e.bytes) {
        finish_front();
        *length = 0;
        if (finished) *finished = true;
        return drv_status::ok;
    }
    if (e.position == 0 && !e.buffer->reload())
        driver_log(log_level::error, "Reload final image '%s' failed!",
                   e.buffer->file_path().c_str());
    if (e.position + *length >= e.bytes) *length = e.bytes - e.position;
    if (*length > 0 && !buffer) return drv_status::invalid_parameter;
    uint8_t* to = static_cast<uint8_t*>(buffer);
    for (uint64_t given = 0; given < *length;) {
        uint64_t chunk = *length - given;
        const uint8_t* from = e.buffer->data(e.position + given, &chunk);
        if (!from || chunk == 0) {
            driver_log(log_level::error, "Remap final image '%s + 0x%08x' failed!",
                       e.buffer->file_path().c_str(), static_cast<unsigned>(e.position + given));
            // Nothing is handed out for a stretch that could not be read.
            *length = 0;
            const uint32_t error = e.buffer->last_error();
            return error ? error : drv_status::out_of_range;
        }
        std::memcpy(to + given, from, chunk);
        given += chunk;
    }
    e.position += *length;
    if (!extra_eof_ && e.position >= e.bytes) {
        finish_front();
        if (finished) *finished = true;
    }
    return drv_status::ok;
}

size_t final_image_list::pop_front() {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!entries_.empty()) entries_.erase(entries_.begin());
    return entries_.size();
}

size_t final_image_list::count() {
    std::lock_guard<std::mutex> lock(mutex_);
    return entries_.size();
}

void final_image_list::clear() {
    std::vector<entry> dropped;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        dropped.swap(entries_);
        total_.store(0, std::memory_order_relaxed);
    }
}

void final_image_list::set_extra_eof(bool on) {
    std::lock_guard<std::mutex> lock(mutex_);
    extra_eof_ = on;
}

}  // namespace qarn
