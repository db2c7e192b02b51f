#include "cap_log.h"

#include <cstdio>

#include "loader.h"
#include "names.h"

namespace qarn::twain {

void log_cap_operation(TW_UINT16 id, TW_UINT16 msg) {
    const char* word = "Unknown Oper";
    switch (msg) {
        case MSG_GET:
        case MSG_GETCURRENT:
        case MSG_GETDEFAULT:
            return;
        case MSG_SET:
            word = "Set";
            break;
        case MSG_RESET:
            word = "Reset";
            break;
        default:
            break;
    }
    char line[127];
    std::snprintf(line, sizeof line, "%s %s", word, cap_name(id).c_str());
    ds_log_info("%s", line);
}

}  // namespace qarn::twain
