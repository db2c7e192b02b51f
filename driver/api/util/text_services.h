// Texts and paths of the host process: language texts, program paths, the private temporary
// folder, wide-text conversion.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>

namespace qarn {

// The source of language texts by string id (the language library once attached; until then
// the driver's built-in Simplified Chinese texts). Returns the previous source.
using language_text_source = std::function<std::string(uint32_t id)>;
language_text_source set_language_text_source(language_text_source source);
// The text for the id in the current language; empty when the language has none.
std::string load_string_by_id(uint32_t id);
// Translates a text written in the default language (Simplified Chinese) into the current one.
using default_text_translator = std::function<std::string(const std::string&)>;
default_text_translator set_default_text_translator(default_text_translator translator);
std::string from_default_language(const std::string& text);

// Full path of the running program (from /proc/self/exe); empty when it cannot be read.
std::string executable_path();
// The program's folder (no trailing separator) and its file name; `file_name` may be null.
void module_folder(std::string& folder, std::string* file_name);

// The user's private temporary folder of the base library (($TMPDIR or /tmp)/qarn-<euid>,
// mode 0700, made when missing; no trailing separator); files the driver writes for later
// reading (device logs) go there, never under predictable names in a shared folder. Empty when
// the folder cannot be had (another user or a link holds its name).
std::string temp_folder_name();
// Creates a new file for writing (0600), refusing an existing file or a symbolic link.
// Returns the descriptor, or -1 with errno set.
int create_private_file(const std::string& path);
// create_private_file wrapped in a stdio stream opened "wb"; null with errno set on failure.
FILE* open_private_file(const std::string& path);

// `text` converted to the code page (65001 UTF-8, 20127 ASCII, 936 GBK, ...; 0 the process's
// ANSI code page of the base library); empty for a null text or an unknown code page.
std::string wide_to_code_page_text(const wchar_t* text, int code_page);
std::string utf8_from_wide(const wchar_t* text);

}  // namespace qarn
