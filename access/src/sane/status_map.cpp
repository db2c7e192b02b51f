#include "sane/status_map.h"

#include <sane/sane.h>

#include "sane/driver_calls.h"

namespace qarn::sane {

namespace {

struct status_row {
    int code;
    int status;
};

// Every status code of the driver with the SANE status nearest to it. Codes that the driver
// answers for a call that did what was asked (pending, not exact, a reload needed) are GOOD:
// the caller learns the rest through the info flags.
const status_row driver_statuses[] = {
    {drv_ok, SANE_STATUS_GOOD},         {0x100, SANE_STATUS_INVAL},  // invalid parameter
    {0x101, SANE_STATUS_CANCELLED},                                  // user cancelled
    {0x102, SANE_STATUS_NO_MEM},                                     // insufficient memory
    {0x103, SANE_STATUS_ACCESS_DENIED},                              // access denied
    {0x104, SANE_STATUS_GOOD},                                       // I/O pending
    {0x105, SANE_STATUS_GOOD},                                       // not exact
    {0x106, SANE_STATUS_GOOD},                                       // configuration changed
    {0x107, SANE_STATUS_INVAL},                                      // not open
    {0x108, SANE_STATUS_INVAL},                                      // not started
    {0x109, SANE_STATUS_INVAL},                                      // not any more
    {0x10A, SANE_STATUS_EOF},                                        // no data
    {0x10B, SANE_STATUS_DEVICE_BUSY},                                // data not read yet
    {0x10C, SANE_STATUS_INVAL},                                      // out of range
    {0x10D, SANE_STATUS_IO_ERROR},                                   // I/O
    {0x10E, SANE_STATUS_IO_ERROR},                                   // time-out
    {0x10F, SANE_STATUS_IO_ERROR},                                   // open file failed
    {0x110, SANE_STATUS_IO_ERROR},                                   // create file failed
    {0x111, SANE_STATUS_IO_ERROR},                                   // write file failed
    {0x112, SANE_STATUS_IO_ERROR},                                   // data damaged
    {0x113, SANE_STATUS_DEVICE_BUSY},                                // opened by another process
    {0x114, SANE_STATUS_IO_ERROR},                                   // language pack lost
    {0x115, SANE_STATUS_GOOD},                                       // reload image parameters
    {0x116, SANE_STATUS_GOOD},                                       // reload options
    {0x117, SANE_STATUS_IO_ERROR},                                   // image processing fatal
    {0x118, SANE_STATUS_IO_ERROR},                                   // image correction failed
    {0x119, SANE_STATUS_IO_ERROR},  // colour cast correction failed
    {0x11A, SANE_STATUS_GOOD},      // image correction finished
    {0x11C, SANE_STATUS_IO_ERROR},  // image order
    {0x11E, SANE_STATUS_IO_ERROR},      {0x11F, SANE_STATUS_INVAL},  // not initialised
    {0x120, SANE_STATUS_IO_ERROR},                                   // image shaking
    {0x5B00, SANE_STATUS_IO_ERROR},                                  // USB initialisation failed
    {0x5B01, SANE_STATUS_IO_ERROR},     // USB hot-plug registration failed
    {0x5B02, SANE_STATUS_DEVICE_BUSY},  // USB interface claim failed
    {0xDE00, SANE_STATUS_IO_ERROR},     // device not found (lost)
    {0xDE01, SANE_STATUS_UNSUPPORTED},  // not supported
    {0xDE02, SANE_STATUS_DEVICE_BUSY},  // busy
    {0xDE03, SANE_STATUS_DEVICE_BUSY},  // sleeping
    {0xDE04, SANE_STATUS_DEVICE_BUSY},  // counting mode
    {0xDE05, SANE_STATUS_CANCELLED},    // stopped on the device
    {0xDE06, SANE_STATUS_COVER_OPEN},   // cover open
    {0xDE07, SANE_STATUS_NO_DOCS},      // no paper
    {0xDE08, SANE_STATUS_JAMMED},       // feeding failed
    {0xDE09, SANE_STATUS_JAMMED},       // double feed
    {0xDE0A, SANE_STATUS_JAMMED},       // paper jam
    {0xDE0B, SANE_STATUS_JAMMED},       // staple
    {0xDE0C, SANE_STATUS_JAMMED},       // paper skew
    {0xDE0D, SANE_STATUS_IO_ERROR},     // size check
    {0xDE0E, SANE_STATUS_IO_ERROR},     // dog-ear
    {0xDE0F, SANE_STATUS_IO_ERROR},     // no image
    {0xDE10, SANE_STATUS_IO_ERROR},     // scan error
    {0xDE11, SANE_STATUS_DEVICE_BUSY},  // computer busy
    {0xDE15, SANE_STATUS_GOOD},         // automatic flat-field calibration finished
    {0xDE17, SANE_STATUS_IO_ERROR},     // not the distortion correction sheet
    {0xDE18, SANE_STATUS_IO_ERROR},     // probably a hole
    {0xDE19, SANE_STATUS_DEVICE_BUSY},  // booting
    {0xDE1A, SANE_STATUS_IO_ERROR},     // unknown device state
    {0xDE1B, SANE_STATUS_IO_ERROR},     // lens dirty
    {0xDE1C, SANE_STATUS_IO_ERROR},     // paper beyond the bounds
    {0xDE21, SANE_STATUS_IO_ERROR},     // wrong firmware information
    {0xDE22, SANE_STATUS_DEVICE_BUSY},  // upper motor hot
    {0xDE23, SANE_STATUS_DEVICE_BUSY},  // lower motor hot
    {0xDE24, SANE_STATUS_DEVICE_BUSY},  // motors hot
    {0xDE25, SANE_STATUS_IO_ERROR},     // calibration data lost
    {0xDE26, SANE_STATUS_NO_MEM},       // resources exhausted
    {0xDE27, SANE_STATUS_IO_ERROR},     // image count mismatch
};

// SANE statuses named by the driver code whose text describes them.
const status_row sane_statuses[] = {
    {SANE_STATUS_GOOD, drv_ok},
    {SANE_STATUS_UNSUPPORTED, drv_device_not_support},
    {SANE_STATUS_DEVICE_BUSY, drv_device_busy},
    {SANE_STATUS_INVAL, drv_invalid_parameter},
    {SANE_STATUS_EOF, drv_no_data},
    {SANE_STATUS_JAMMED, drv_paper_jammed},
    {SANE_STATUS_NO_DOCS, drv_no_paper},
    {SANE_STATUS_COVER_OPEN, drv_cover_open},
    {SANE_STATUS_IO_ERROR, drv_io},
    {SANE_STATUS_NO_MEM, drv_insufficient_memory},
    {SANE_STATUS_ACCESS_DENIED, drv_access_denied},
};

bool is_sane_status(int code) {
    return code >= SANE_STATUS_GOOD && code <= SANE_STATUS_ACCESS_DENIED;
}

// The calling thread's last failing driver code and the status it was answered as.
thread_local int last_failure_code = 0;
thread_local int last_failure_status = SANE_STATUS_GOOD;

}  // namespace

int sane_to_driver_status(int s) {
    for (const status_row& r : sane_statuses)
        if (r.code == s) return r.status;
    return s;
}

int driver_to_sane_status(int c) {
    if (is_sane_status(c)) return c;
    int status = SANE_STATUS_IO_ERROR;
    for (const status_row& r : driver_statuses)
        if (r.code == c) status = r.status;
    if (status != SANE_STATUS_GOOD) {
        last_failure_code = c;
        last_failure_status = status;
    }
    return status;
}

int answer_status(int code) { return driver_to_sane_status(code); }

int driver_code_for_text(int status) {
    if (!is_sane_status(status)) return status;
    if (last_failure_code && status == last_failure_status) return last_failure_code;
    return sane_to_driver_status(status);
}

}  // namespace qarn::sane
