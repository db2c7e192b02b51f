// The manager's diagnostics, written to its log file of the log service; never to a console.
#ifndef QARN_TWAIN_DSM_LOG_H
#define QARN_TWAIN_DSM_LOG_H

namespace qarn::twain {

void dsm_log_debug(const char* format, ...) __attribute__((format(printf, 1, 2)));
void dsm_log_info(const char* format, ...) __attribute__((format(printf, 1, 2)));
void dsm_log_warn(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace qarn::twain

#endif
