#include "imgproc/pipeline/correction_archive.h"

#include <zip.h>

#include <memory>

#include "api/util/driver_log.h"
#include "imgproc/pipeline/correction_tables.h"

namespace qarn {

namespace {

struct archive_closer {
    void operator()(zip_t* z) const { zip_discard(z); }
};
struct entry_closer {
    void operator()(zip_file_t* f) const { zip_fclose(f); }
};
using archive_ptr = std::unique_ptr<zip_t, archive_closer>;
using entry_ptr = std::unique_ptr<zip_file_t, entry_closer>;

// A read-only archive over the caller's bytes (which libzip neither copies nor frees).
archive_ptr open_archive(const uint8_t* data, uint64_t size, bool report) {
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* source = zip_source_buffer_create(data, size, 0, &error);
    if (!source) {
        if (report) driver_log(log_level::error, "Error creating zip source");
        zip_error_fini(&error);
        return nullptr;
    }
    zip_t* archive = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!archive) {
        zip_source_free(source);
        if (report) driver_log(log_level::error, "Error opening zip archive");
    }
    zip_error_fini(&error);
    return archive_ptr(archive);
}

enum class read_result { ok, no_stat, too_large, overclaimed, no_open, bad_data };

// A deflate stream gives at most 1032 bytes for each of its own (a 258-byte match in two bits).
constexpr uint64_t max_deflate_ratio = 1032;

// The most the entry's data can give: its compressed bytes, which the archive must hold, stored
// or inflated; nothing for a method the devices do not use. The recorded size is the header's
// claim, which is never reserved beyond this.
uint64_t entry_capacity(const zip_stat_t& st, uint64_t archive_size) {
    if (!(st.valid & ZIP_STAT_COMP_SIZE) || !(st.valid & ZIP_STAT_COMP_METHOD) ||
        st.comp_size > archive_size)
        return 0;
    if (st.comp_method == ZIP_CM_STORE) return st.comp_size;
    if (st.comp_method == ZIP_CM_DEFLATE) return st.comp_size * max_deflate_ratio;
    return 0;
}

// The whole entry, checked against its recorded size: a read stops there, and one more byte
// must give the end of the entry (which also checks its CRC).
read_result read_entry(zip_t* archive, uint64_t archive_size, zip_uint64_t index,
                       std::vector<uint8_t>& out) {
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_stat_index(archive, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_SIZE))
        return read_result::no_stat;
    if (st.size > max_correction_entry_bytes) return read_result::too_large;
    if (st.size > entry_capacity(st, archive_size)) return read_result::overclaimed;
    entry_ptr entry(zip_fopen_index(archive, index, 0));
    if (!entry) return read_result::no_open;
    out.resize(size_t(st.size));
    size_t done = 0;
    while (done < out.size()) {
        const zip_int64_t n = zip_fread(entry.get(), out.data() + done, out.size() - done);
        if (n <= 0) return read_result::bad_data;
        done += size_t(n);
    }
    uint8_t extra;
    if (zip_fread(entry.get(), &extra, 1) != 0) return read_result::bad_data;
    return read_result::ok;
}

}  // namespace

cv::Mat unzip_single_file(const uint8_t* data, size_t size) {
    archive_ptr archive = open_archive(data, size, true);
    if (!archive) return {};
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    if (entries >= 2) {
        driver_log(log_level::error, "Error: Zip contains more than one file");
        return {};
    }
    if (entries <= 0) return {};
    if (!zip_get_name(archive.get(), 0, 0)) {
        driver_log(log_level::error, "Error reading entry name");
        return {};
    }
    std::vector<uint8_t> bytes;
    switch (read_entry(archive.get(), size, 0, bytes)) {
        case read_result::ok:
            break;
        case read_result::no_stat:
            driver_log(log_level::error, "Error reading entry stat");
            return {};
        case read_result::too_large:
            driver_log(log_level::error, "Error: zip entry larger than %llu bytes",
                       static_cast<unsigned long long>(max_correction_entry_bytes));
            return {};
        case read_result::overclaimed:
            driver_log(log_level::error, "Error: zip entry claims more than its data can hold");
            return {};
        case read_result::no_open:
            driver_log(log_level::error, "Error opening entry");
            return {};
        case read_result::bad_data:
            driver_log(log_level::error, "Error reading entry data");
            return {};
    }
    if (bytes.size() == 256) {
        cv::Mat table(256, 1, CV_8UC1);
        std::copy(bytes.begin(), bytes.end(), table.data);
        return table;
    }
    cv::Mat table = finished_table_from_bytes(bytes.data(), bytes.size(), {0.0f, 0.0f, 0.0f});
    if (table.empty()) driver_log(log_level::error, "Error: zip entry is no correction level file");
    return table;
}

std::vector<std::vector<uint8_t>> read_zip_entries(const uint8_t* data, uint64_t size) {
    std::vector<std::vector<uint8_t>> blocks;
    archive_ptr archive = open_archive(data, size, false);
    if (!archive) return blocks;
    const zip_int64_t entries = zip_get_num_entries(archive.get(), 0);
    uint64_t total = 0;
    for (zip_int64_t i = 0; i < entries; ++i) {
        std::vector<uint8_t> bytes;
        if (read_entry(archive.get(), size, zip_uint64_t(i), bytes) != read_result::ok) continue;
        total += bytes.size();
        if (total > max_correction_archive_bytes) break;
        blocks.push_back(std::move(bytes));
    }
    return blocks;
}

}  // namespace qarn
