// Correction data that devices hand back as ZIP archives held in memory. Nothing is written to
// disk: entries are read into memory, each capped in size.
#pragma once

#include <cstddef>
#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

namespace qarn {

// The largest entry the readers take (a colour table of 36 blocks of 432 is 4 MB).
constexpr uint64_t max_correction_entry_bytes = uint64_t(64) << 20;
// The most that all entries of one archive may hold together.
constexpr uint64_t max_correction_archive_bytes = uint64_t(256) << 20;

// The table of a one-entry archive: a 256 x 1 image for a plain 256-byte table, the finished
// table (no white balance) for a level file; empty on any failure.
cv::Mat unzip_single_file(const uint8_t* data, size_t size);

// Every entry of the archive that reads whole, in entry order; empty when the bytes are no
// archive.
std::vector<std::vector<uint8_t>> read_zip_entries(const uint8_t* data, uint64_t size);

}  // namespace qarn
