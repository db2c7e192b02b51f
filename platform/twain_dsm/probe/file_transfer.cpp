/*
 * Has the source write one image to a file and checks the result. take_file first sends the name
 * and format, then starts the transfer, and at last opens the file to compare its first bytes. The
 * first step that fails ends it with a reason in *error.
 */
#include "file_transfer.h"

#include <cstdio>
#include <cstring>

namespace qarn::twain::probe {

namespace {

// The first bytes of a file of the format: "BM" for BMP, "II*\0" or "MM\0*" for TIFF.
bool has_signature(const std::string& path, TW_UINT16 format) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    unsigned char head[4] = {};
    size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    // Two bytes decide for BMP, while TIFF needs all four. memcmp is used because the TIFF marks
    // contain a zero byte.
    if (format == TWFF_BMP) return n >= 2 && head[0] == 'B' && head[1] == 'M';
    return n == 4 && (std::memcmp(head, "II*\0", 4) == 0 || std::memcmp(head, "MM\0*", 4) == 0);
}

}  // namespace

std::string file_name(const std::string& folder, int index, TW_UINT16 format) {
    char name[64];
    // Image 7 becomes /image-007.bmp, or .tif for a format other than BMP.
    std::snprintf(name, sizeof name, "/image-%03d.%s", index, format == TWFF_BMP ? "bmp" : "tif");
    return folder + name;
}

bool take_file(const SourceCall& call, const std::string& folder, int index, TW_UINT16 format,
               std::string* path, std::string* error) {
    *path = file_name(folder, index, format);
    TW_SETUPFILEXFER setup{};
    // An equal length is refused too, as the copy below adds the terminating zero.
    if (path->size() >= sizeof setup.FileName) {
        *error = "file name longer than " + std::to_string(sizeof setup.FileName - 1) + " bytes";
        return false;
    }
    std::memcpy(setup.FileName, path->c_str(), path->size() + 1);
    setup.Format = format;
    TW_UINT16 rc = call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &setup);
    if (rc != TWRC_SUCCESS) {
        *error = "DAT_SETUPFILEXFER answered " + std::to_string(rc);
        return false;
    }
    rc = call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr);
    // Plain success is not enough here: a finished file transfer answers TWRC_XFERDONE.
    if (rc != TWRC_XFERDONE) {
        *error = "DAT_IMAGEFILEXFER answered " + std::to_string(rc);
        return false;
    }
    if (!has_signature(*path, format)) {
        *error = *path + " is not a " + (format == TWFF_BMP ? "BMP" : "TIFF") + " file";
        return false;
    }
    return true;
}

}  // namespace qarn::twain::probe
