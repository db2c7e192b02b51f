/*
 * Reads the umask from the octal "Umask:" line of /proc/self/status, since umask() can report it
 * only by changing it; 022 is the answer when the file or line is absent.
 */
#include "qarnbase_core/file_mode.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace qarn::base {

mode_t current_umask() {
    mode_t mask = 022;
    std::FILE* status = std::fopen("/proc/self/status", "re");
    if (!status) return mask;
    char line[256];
    while (std::fgets(line, sizeof line, status)) {
        if (std::strncmp(line, "Umask:", 6) == 0) {
            mask = mode_t(std::strtoul(line + 6, nullptr, 8));
            break;
        }
    }
    std::fclose(status);
    return mask;
}

}  // namespace qarn::base
