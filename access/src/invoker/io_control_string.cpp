#include "invoker/io_control_string.h"

#include <sane/sane.h>

#include <vector>

#include "sane/middleware.h"

namespace qarn::sane {

int io_control_string(std::uint64_t sane_handle, unsigned int code, std::string& text) {
    text.clear();
    const middleware_call mw;
    if (!mw) return SANE_STATUS_INVAL;
    unsigned int length = 0;
    int ret = mw->io_control(sane_handle, code, nullptr, &length);
    // The driver says "too small" with the no-memory status and the length it needs.
    if (ret != SANE_STATUS_NO_MEM) return ret;
    std::vector<char> buffer(size_t(length) + 4, 0);
    length = unsigned(buffer.size()) - 4;
    ret = mw->io_control(sane_handle, code, buffer.data(), &length);
    if (ret == SANE_STATUS_GOOD) text.assign(buffer.data());
    return ret;
}

}  // namespace qarn::sane
