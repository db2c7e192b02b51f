#include "api/manager/scanner_calls.h"

#include "QarnScannerQd.h"
#include "scanner/lumo_scanner.h"
#include "scanner/options/scanner_option_set.h"

scanner_option_set* option_set_of(lumo_scanner& scanner) {
    return dynamic_cast<scanner_option_set*>(&scanner.options());
}

uint32_t scanner_get_option(lumo_scanner& scanner, const char* name, void* data, unsigned* length,
                            unsigned* option_index) {
    scanner_option_set* set = option_set_of(scanner);
    if (!set) return SCANNER_ERR_OUT_OF_RANGE;
    int position = -1;
    const uint32_t ret = set->get_option(option_ref(name), data, length, &position);
    if (option_index && position >= 0) *option_index = unsigned(position);
    return ret;
}

uint32_t scanner_setting_dispatch(lumo_scanner& scanner, const char* name, void* data,
                                  unsigned* length) {
    scanner_option_set* set = option_set_of(scanner);
    if (set) return set->setting_dispatch(option_ref(name), data, length);
    if (option_ref(name).is_number()) return SCANNER_ERR_OUT_OF_RANGE;
    return scanner.set_family_option(name, data, length);
}

void refresh_option_texts(lumo_scanner& scanner) {
    if (scanner_option_set* set = option_set_of(scanner)) set->update_option_ranges();
}
