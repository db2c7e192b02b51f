/* The types header compiles as C too: its size checks run under the C compiler as well. */
#include "qarn_twain/twain.h"
