// The driver's status codes: symbolic names, descriptions in the user's language and the texts
// with which a scan ends (event 12). The exports lumo_scanner_err_name and
// lumo_scanner_err_description are declared in QarnScannerQd.h.
#pragma once

namespace qarn {

// The name of an image status (bits 0-3 of a finished image's flags): "IMG_STATUS_OK", ...
const char* image_status_name(int status);

// Stores `text` (null = empty) as the description of `code` for the rest of the process,
// replacing an earlier one. Texts already handed out stay valid: every stored text is kept.
void set_custom_error_text(int code, const char* text);

// The holder text of the last open that failed with 275 (names the process that holds the
// device); the scanner manager sets it, and clears it with an empty text at every open.
void set_open_holder_text(const char* text);

// The text of event 12 for a scan that ended with `status`.
const char* end_of_scan_text(int status, bool stopped_by_user);

}  // namespace qarn
