// What this test program's own log files say: the test wrapper gives each test program account
// folders of its own, so a log file there is written by this program alone.
#ifndef QARN_TEST_SUPPORT_PROGRAM_LOG_H
#define QARN_TEST_SUPPORT_PROGRAM_LOG_H

#include <errno.h>

#include <cstddef>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

namespace qarn::test {

// The number of times `text` stands in this program's log file `name` (at its default level)
// from the offset `from` on; with `from` npos, the file's size, the offset to count from later.
inline std::size_t times_in_program_log(const std::string& name, const std::string& text,
                                        std::size_t from) {
    const char* local = std::getenv("LOCALAPPDATA");
    std::ifstream in(std::string(local ? local : "") + "/TervanaScan/log/" +
                     program_invocation_short_name + "/" + name);
    const std::string log(std::istreambuf_iterator<char>(in), {});
    if (from == std::string::npos) return log.size();
    std::size_t times = 0;
    for (std::size_t at = log.find(text, from); at != std::string::npos;
         at = log.find(text, at + text.size()))
        ++times;
    return times;
}

}  // namespace qarn::test

#endif
