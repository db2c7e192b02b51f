// The option calls of an opened scanner that the manager hands on: option reads, setting
// dispatch and the refresh of option texts after a language change. They reach the scanner's
// schema-backed option set; a scanner without one has no options to offer.
#pragma once

#include <cstdint>

class lumo_scanner;
class scanner_option_set;

// The scanner's option set, or null when it has none.
scanner_option_set* option_set_of(lumo_scanner& scanner);
// 268 (SCANNER_ERR_OUT_OF_RANGE) when the scanner has no option of that name.
uint32_t scanner_get_option(lumo_scanner& scanner, const char* name, void* data, unsigned* length,
                            unsigned* option_index);
// Names without a handler go to the family.
uint32_t scanner_setting_dispatch(lumo_scanner& scanner, const char* name, void* data,
                                  unsigned* length);
void refresh_option_texts(lumo_scanner& scanner);
