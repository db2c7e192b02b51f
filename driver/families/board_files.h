// What the families whose boards are small computers share on the host side: reading a local
// file whole, naming files, saving the device log into the user's log folder and checking a
// firmware package before any of it goes to the board.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qarn {

// The part of a path after its last "/" or "\".
std::string file_name_of(const std::string& path);
// The text in lower case (ASCII letters only).
std::string lower_ascii(std::string text);
// The file's bytes; false when it cannot be read or is larger than `limit`.
bool read_whole_file(const std::string& path, std::vector<uint8_t>& content, uint64_t limit);
// Writes the device's log into a new file of the user's log folder (never an existing name,
// never through a link, mode 0600) and gives its path; 0, or the failure's status (nothing is
// left behind on failure).
uint32_t save_device_log(const std::vector<uint8_t>& log, std::string& path);
// Writes `content` as the file at `path`, replacing it whole: a new private file beside it
// ("<path>.XXXXXX", mode 0600) renamed over it, so that a link at the path is replaced, never
// written through, and a failed write leaves the old file as it was. 0, or the failure's status.
uint32_t replace_private_file(const std::string& path, const std::vector<uint8_t>& content);
// Reads the firmware package at `path` (at most 256 MiB) into `content` and checks that it is
// a zip archive holding an entry for the board family `family` (the firmware version's first
// four characters, compared without case); 0, SCANNER_ERR_NO_DATA or SCANNER_ERR_DATA_DAMAGED.
uint32_t check_firmware_package(const std::string& path, const std::string& family,
                                std::vector<uint8_t>& content);

}  // namespace qarn
