// A tiny SANE-style back end for the back-end choice: "tiny" exports all thirteen calls the
// choice binds, "partial" every one but control_option. None of them does anything.
#include <sane/sane.h>

// C linkage keeps the plain symbol name, so a lookup by a string such as "sane_tiny_init" can find
// it; default visibility exports it even when the build hides symbols by default.
#define TINY_API extern "C" __attribute__((visibility("default")))

// Pastes N into twelve function names. Init reports success, so a caller gets past the start,
// while the calls that would reach a device answer unsupported and leave their output arguments
// untouched; callers must go by the status. control_option is left out on purpose, as it is what
// separates the two sets.
#define BACKEND_CALLS(N)                                                                   \
    TINY_API SANE_Status sane_##N##_init(SANE_Int*, SANE_Auth_Callback) {                  \
        return SANE_STATUS_GOOD;                                                           \
    }                                                                                      \
    TINY_API void sane_##N##_exit() {}                                                     \
    TINY_API SANE_Status sane_##N##_get_devices(const SANE_Device***, SANE_Bool) {         \
        return SANE_STATUS_UNSUPPORTED;                                                    \
    }                                                                                      \
    TINY_API SANE_Status sane_##N##_open(SANE_String_Const, SANE_Handle*) {                \
        return SANE_STATUS_UNSUPPORTED;                                                    \
    }                                                                                      \
    TINY_API void sane_##N##_close(SANE_Handle) {}                                         \
    TINY_API SANE_Status sane_##N##_start(SANE_Handle) { return SANE_STATUS_UNSUPPORTED; } \
    TINY_API SANE_Status sane_##N##_read(SANE_Handle, SANE_Byte*, SANE_Int, SANE_Int*) {   \
        return SANE_STATUS_UNSUPPORTED;                                                    \
    }                                                                                      \
    TINY_API void sane_##N##_cancel(SANE_Handle) {}                                        \
    TINY_API SANE_Status sane_##N##_set_io_mode(SANE_Handle, SANE_Bool) {                  \
        return SANE_STATUS_UNSUPPORTED;                                                    \
    }                                                                                      \
    TINY_API SANE_String_Const sane_##N##_strstatus(SANE_Status) { return "tiny"; }        \
    TINY_API SANE_Status sane_##N##_get_parameters(SANE_Handle, SANE_Parameters*) {        \
        return SANE_STATUS_UNSUPPORTED;                                                    \
    }                                                                                      \
    TINY_API const SANE_Option_Descriptor* sane_##N##_get_option_descriptor(SANE_Handle,   \
                                                                            SANE_Int) {    \
        return nullptr;                                                                    \
    }

// Both sets can live in one library because the pasted name keeps their symbols apart, for example
// sane_tiny_open and sane_partial_open.
BACKEND_CALLS(tiny)
BACKEND_CALLS(partial)

TINY_API SANE_Status sane_tiny_control_option(SANE_Handle, SANE_Int, SANE_Action, void*,
                                              SANE_Int*) {
    // Defined by hand for tiny alone, which brings it to thirteen calls against twelve for
    // partial. Moving it into the macro would complete partial too and leave no incomplete back
    // end to test with.
    return SANE_STATUS_UNSUPPORTED;
}
