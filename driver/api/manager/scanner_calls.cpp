#include "api/manager/scanner_calls.h"

#include "QarnScannerQd.h"
#include "scanner/lumo_scanner.h"
#include "scanner/options/scanner_options.h"

namespace qarn {

uint32_t scanner_get_option(lumo_scanner& scanner, const char* name, void* data, unsigned* length,
                            unsigned* option_index) {
    int position = -1;
    const uint32_t ret = scanner.options().get_option(option_ref(name), data, length, &position);
    if (option_index && position >= 0) *option_index = unsigned(position);
    return ret;
}

uint32_t scanner_setting_dispatch(lumo_scanner& scanner, const char* name, void* data,
                                  unsigned* length) {
    scanner_options& options = scanner.options();
    // The catalogue's dispatcher hands names without a handler to the family itself; without a
    // catalogue, names go to the family directly and numbered options do not exist.
    if (options.setting_values()) return options.setting_dispatch(option_ref(name), data, length);
    if (option_ref(name).is_number()) return SCANNER_ERR_OUT_OF_RANGE;
    return scanner.set_family_option(name, data, length);
}

void refresh_option_texts(lumo_scanner& scanner) { scanner.options().update_option_ranges(); }

}  // namespace qarn
