// Small services of the driver: paper sizes, folders and files, ids in log lines, the driver's
// own folder, conversion buffers.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace qarn {

// Page sizes in millimetres by paper id, for one product type.
struct paper_size_table {
    struct size_mm {
        uint32_t width;
        uint32_t height;
    };
    int32_t product_type = 0;
    std::map<uint16_t, size_mm> sizes;
};

struct paper_pixels {
    int32_t width;
    int32_t height;
};

void fill_paper_size_table(paper_size_table& table);
paper_size_table paper_size_table_create(int32_t product_type);
// Page size in pixels; unknown ids and resolutions outside 100..1200 dpi give A4 at 200 dpi.
paper_pixels paper_size_in_pixels(const paper_size_table& table, uint16_t paper, float dpi,
                                  bool swap);

// True when the folder was created or already existed.
bool make_folder(const std::string& path);

// Called for every entry of a walk with its full path; false stops the walk.
using walk_callback = bool (*)(const char* path, void* user);
// Calls `callback` for every entry (files and folders) of `folder`, recursing into folders when
// asked. With a null or empty folder, walks the modules loaded in the process instead. Returns
// 0, 105 when the callback stopped the walk, or the system error number.
int walk_folder(const char* folder, bool recursive, walk_callback callback, void* user);
int for_each_file(const char* folder, std::vector<std::string>& paths, bool recursive);
// The walk callback that appends each path to a std::vector<std::string> and goes on.
bool collect_path(const char* path, void* list);

// "0x0" and the calling thread's id in eight hexadecimal digits.
std::string thread_id_string();
// "0x%x%08x" of the high and low 32 bits (object addresses in log lines).
std::string hex_pointer_string(uint64_t value);

// The folder part of a path (without trailing separator); "\" counts as a separator too.
std::string folder_of_path(const std::string& path);
// Full path of the loaded module that holds `address`; empty when none.
std::string module_path_of(const void* address);
// Folder of the driver library, with a trailing "/".
std::string driver_folder();
// The host application's version text (none in this system).
std::string caller_app_version();

// A block of `bytes` rounded up to a multiple of 8; freed with free_conversion_buffer.
void* alloc_conversion_buffer(size_t bytes);
void free_conversion_buffer(void* block);

// The calling thread's id (the decimal number in buffer names).
uint64_t current_thread_id();

}  // namespace qarn
