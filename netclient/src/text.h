// Text helpers: the local code page, digests, Base64, the time stamp, the version and the
// client identity this platform reports.
#ifndef QARN_NETCLIENT_TEXT_H
#define QARN_NETCLIENT_TEXT_H

#include <cstddef>
#include <string>

namespace qarn::netclient {

// UTF-8 to the process's ANSI code page; characters it lacks become "?".
std::string utf8_to_ansi(const std::string& text);
// 32 lower-case hexadecimal digits of the MD5 of the bytes.
std::string md5_hex(const std::string& bytes);
std::string base64(const std::string& bytes);
// The local time as "YYYY-MM-DD hh:mm:ss".
std::string local_time_text();
// Seconds since a fixed day for a time stamp of that form, for comparing two of them; false for
// any other text.
bool time_stamp_seconds(const std::string& text, long long* seconds);
// "4.61.20100.26140"
std::string version_text();
// "Linux" and the machine's architecture.
const char* system_name();
std::string cpu_name();
// Copies text into a buffer of size bytes, cut so that no UTF-8 character is split, zero-ended.
void copy_utf8_bounded(const std::string& text, char* out, size_t size);
// A copy made with malloc, for the records the library hands out.
char* dup_text(const std::string& text);

}  // namespace qarn::netclient

#endif
