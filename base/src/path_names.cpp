// New names (GUIDs and temporary file names) and the names of the running program and modules.
#include <dlfcn.h>
#include <link.h>
#include <sys/random.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "path_internal.h"
#include "qarnbase/path.h"

using qarn::base::copy_text_out;

namespace {

constexpr size_t kUuidDigits = 32;
constexpr size_t kMaxTmpFileName = 255;

struct Guid {
    uint32_t data1;
    uint16_t data2;
    uint16_t data3;
    uint8_t data4[8];
};

bool fill_random(void* buffer, size_t length) {
    auto* bytes = static_cast<uint8_t*>(buffer);
    size_t done = 0;
    while (done < length) {
        ssize_t got = getrandom(bytes + done, length - done, 0);
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(got);
    }
    return true;
}

// A new random (version 4) GUID as 32 lower-case hexadecimal digits.
bool new_uuid_text(std::string* text) {
    Guid guid;
    if (!fill_random(&guid, sizeof guid)) return false;
    guid.data3 = static_cast<uint16_t>((guid.data3 & 0x0FFF) | 0x4000);
    guid.data4[0] = static_cast<uint8_t>((guid.data4[0] & 0x3F) | 0x80);
    char digits[kUuidDigits + 1];
    snprintf(digits, sizeof digits, "%08x%04x%04x%02x%02x%02x%02x%02x%02x%02x%02x", guid.data1,
             guid.data2, guid.data3, guid.data4[0], guid.data4[1], guid.data4[2], guid.data4[3],
             guid.data4[4], guid.data4[5], guid.data4[6], guid.data4[7]);
    text->assign(digits, kUuidDigits);
    return true;
}

// The path of the shared object holding the address; false for the program itself or for an
// address in no module.
bool shared_object_path(const void* address, std::string* path) {
    Dl_info info;
    struct link_map* map = nullptr;
    if (!dladdr1(address, &info, reinterpret_cast<void**>(&map), RTLD_DL_LINKMAP) || !map)
        return false;
    if (!map->l_name || !map->l_name[0]) return false;  // the program's own map has no name
    if (map->l_name[0] == '/') {
        *path = map->l_name;
        return true;
    }
    char resolved[PATH_MAX];
    if (!realpath(map->l_name, resolved)) return false;
    *path = resolved;
    return true;
}

}  // namespace

LumoUInt LumoBase_GetTmpFileName(const char* suffix, char* out, LumoUInt size) {
    if (!out || !size) return LUMO_ERR_INVALID_ARG;
    std::string folder;
    std::string uuid;
    if (!qarn::base::temp_folder(&folder) || !new_uuid_text(&uuid)) return LUMO_ERR_FAIL;
    std::string name = folder + uuid;
    if (suffix && *suffix) name += std::string(".") + suffix;
    if (name.size() > kMaxTmpFileName) return LUMO_ERR_FAIL;
    return copy_text_out(name, out, size);
}

LumoUInt LumoBase_GetUuid(char* out, LumoUInt size) {
    if (!out || !size) return LUMO_ERR_INVALID_ARG;
    if (size < kUuidDigits + 1) return LUMO_ERR_FAIL;
    std::string uuid;
    if (!new_uuid_text(&uuid)) return LUMO_ERR_FAIL;
    return copy_text_out(uuid, out, size);
}

LumoUInt LumoBase_GetModuleName(const void* address, char* out, LumoUInt size) {
    if (!out || !size) return LUMO_ERR_INVALID_ARG;
    std::string path;
    if (!address || !shared_object_path(address, &path)) {
        if (!qarn::base::program_path(&path)) return LUMO_ERR_FAIL;
    }
    return copy_text_out(path, out, size);
}

LumoUInt LumoBase_GetProcessName(char* out, LumoUInt size) {
    if (!out || !size) return LUMO_ERR_INVALID_ARG;
    std::string name;
    if (!qarn::base::program_base_name(&name)) return LUMO_ERR_FAIL;
    return copy_text_out(name, out, size);
}
