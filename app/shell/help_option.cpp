/*
 * Compares each argument after the program name exactly, so "--helpme" does not count as a
 * request.
 */
#include "help_option.h"

#include <cstring>

namespace qarn::app {

bool asksForHelp(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0 ||
            std::strcmp(argv[i], "-help") == 0)
            return true;
    return false;
}

}  // namespace qarn::app
