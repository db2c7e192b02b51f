// The one map between the driver's status codes and SANE statuses. SANE callers only ever see
// SANE statuses; the driver's code behind the last failure a thread was answered with stays
// readable through the layer's error-text export.
#pragma once

namespace qarn::sane {

// SANE status -> driver code, for the driver's texts (codes 256 and up pass unchanged).
int sane_to_driver_status(int status);
// Driver code -> the nearest SANE status (SANE values 0-11 pass unchanged; a code the table
// does not know is an I/O error). A failing driver code is remembered for the calling thread.
int driver_to_sane_status(int code);
// What an export answers for a result that may still be a driver code.
int answer_status(int code);
// The driver code behind the SANE status `status` when the calling thread's last answer of
// that status came from one; otherwise the plain map.
int driver_code_for_text(int status);

}  // namespace qarn::sane
