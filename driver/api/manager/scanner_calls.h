// The option calls of an opened scanner that the manager hands on: option reads, setting
// dispatch and the refresh of option texts after a language change. They go through the
// scanner's option interface; a scanner whose family has not loaded its option catalogue has no
// options to offer.
#pragma once

#include <cstdint>

namespace qarn {

class lumo_scanner;

// 268 (SCANNER_ERR_OUT_OF_RANGE) when the scanner has no option of that name.
uint32_t scanner_get_option(lumo_scanner& scanner, const char* name, void* data, unsigned* length,
                            unsigned* option_index);
// Names without a handler go to the family.
uint32_t scanner_setting_dispatch(lumo_scanner& scanner, const char* name, void* data,
                                  unsigned* length);
void refresh_option_texts(lumo_scanner& scanner);

}  // namespace qarn
