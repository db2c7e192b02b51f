// Helpers shared by the path, name, folder, process and library calls of the base library.
#ifndef QARNBASE_PATH_INTERNAL_H
#define QARNBASE_PATH_INTERNAL_H

#include <string>

#include "qarnbase/types.h"

namespace qarn::base {

// Copies the text with its terminator when it fits whole: 0, else 1 with nothing copied.
LumoUInt copy_text_out(const std::string& text, char* out, LumoUInt size);

bool is_separator(char c);

// A caller's path with every "\" turned into "/", ready for the system calls.
std::string system_path(const char* path);

namespace mbcs {
// The process's ANSI code page (65001 = UTF-8 by default). Under a double-byte code page the
// trail byte of a character is never taken for a separator or a dot.
unsigned current_code_page();
void set_current_code_page(unsigned codePage);

// Position of the last character equal to one of `chars`, scanning whole characters of the
// current code page; npos when there is none.
size_t find_last_of(const std::string& text, const char* chars, size_t from = 0);
}  // namespace mbcs

// The running executable's full path (from /proc/self/exe).
bool program_path(std::string* path);
// The executable's file name without folder and extension, at most 63 characters.
bool program_base_name(std::string* name);
// The per-user temporary folder (private to the user, made when missing), ending with "/".
bool temp_folder(std::string* folder);

}  // namespace qarn::base

#endif
