// Whether a program was asked for its usage text, before anything needs a display. The
// maintenance tool shares it.
#ifndef QARN_APP_SHELL_HELP_OPTION_H
#define QARN_APP_SHELL_HELP_OPTION_H

namespace qarn::app {

// Whether an argument after the program's name is --help, -h or -help.
bool asksForHelp(int argc, char** argv);

}  // namespace qarn::app

#endif
