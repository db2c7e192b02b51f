// log.ini, read by the base library's ini text reader in the log service's format: sections and
// keys matched without regard to case, ";" and "#" comments, "=" or ":" separators; the values
// cleaned here (end-of-line comments, quotes).
#ifndef QARNLOG_LOG_INI_H
#define QARNLOG_LOG_INI_H

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

namespace qarn::commonlog {

// Looks the key up in the section of the open file, read from its start. 1 and the cleaned
// value (at most size - 1 bytes) in out when found; 0 otherwise.
int LogIniGetString(std::FILE* file, const char* section, const char* key, char* out, size_t size);

// Cleans a value in place: cuts an end-of-line comment outside double quotes and trailing
// blanks, and removes enclosing double quotes (then *quoted is true). Returns the value's
// start.
char* LogIniCleanString(char* value, bool* quoted);

// Copies src into dest (at most size - 1 bytes and a terminator). Unquoting mode drops a
// double quote or backslash that stands before a double quote and keeps that quote.
char* LogIniCopyString(char* dest, const char* src, size_t size, bool unquote);

// The key's value as a 32-bit integer (base 16 after "0x"), or the default when the file,
// the key or a value is missing.
int32_t LogIniGetLong(const char* section, const char* key, int32_t defaultValue,
                      const std::string& path);

// 1 for a value starting with 1, T or Y; 0 for 0, F or N; otherwise the default.
int LogIniGetBool(const char* section, const char* key, int defaultValue, const std::string& path);

}  // namespace qarn::commonlog

#endif
