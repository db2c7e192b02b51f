#include "invoker/scanner_schemes.h"

#include <sane/sane.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "common/layer_log.h"
#include "common/texts.h"
#include "invoker/ui_binding.h"
#include "sane/driver_calls.h"
#include "sane/middleware.h"
#include "schemes/legacy_custom_data.h"
#include "schemes/scanner_cfg.h"

namespace qarn::sane {

namespace {

constexpr unsigned int io_restore_defaults = 0x0C0DE113;
constexpr unsigned int io_custom_gamma = 0x0C0DE121;
constexpr size_t custom_gamma_bytes = 1312;

std::string convert_scheme_name(const std::string& text, bool to_user, void*) {
    return to_user ? from_default(text) : to_default(text);
}

// The option an extra-data key ("<option>_data") belongs to; false for any other key.
bool strip_data_suffix(std::string& key) {
    static const char suffix[] = "_data";
    const size_t at = key.find(suffix);
    if (at == std::string::npos || at + sizeof(suffix) - 1 != key.size()) return false;
    key.erase(at);
    return true;
}

// The value as the driver takes it. Strings: the text in the user's language in a zeroed buffer
// of the descriptor's size + 4. Other options: the stored bytes, in a zeroed buffer never
// shorter than the value the option reads, so that a short value in a scheme file is no overrun.
std::vector<char> option_buffer(const SANE_Option_Descriptor& d, const std::string& stored) {
    const size_t size = d.size > 0 ? size_t(d.size) : 0;
    if (d.type == SANE_TYPE_STRING) {
        const std::string text = from_default(stored);
        std::vector<char> buffer(size + 4, 0);
        std::memcpy(buffer.data(), text.data(), std::min(text.size(), buffer.size() - 1));
        return buffer;
    }
    std::vector<char> buffer(std::max(size, stored.size()) + 4, 0);
    std::memcpy(buffer.data(), stored.data(), stored.size());
    return buffer;
}

void send_custom_gamma(lumo_sane_middleware& mw, std::uint64_t handle, const std::string& data) {
    if (data.size() != custom_gamma_bytes) {
        QS_LOG(CriticalLog, "ERROR: custom gamma data length is %u, but we expect %u.",
               unsigned(data.size()), unsigned(custom_gamma_bytes));
        return;
    }
    std::vector<char> table(data.begin(), data.end());
    unsigned int length = unsigned(table.size());
    mw.io_control(handle, io_custom_gamma, table.data(), &length);
}

}  // namespace

gb::scanner_cfg* create_local_scheme_store() {
    auto* store = new gb::scanner_cfg();
    store->set_name_converter(convert_scheme_name, nullptr);
    return store;
}

std::string scheme_file_prefix(const std::string& display_name) {
    const size_t at = display_name.find(" - ");
    return at == std::string::npos ? display_name : display_name.substr(0, at);
}

void apply_scheme(std::uint64_t sane_handle, gb::sane_config_schm* scheme,
                  std::int32_t custom_gamma_option) {
    const middleware_call mw;
    if (!mw) return;
    mw->io_control(sane_handle, io_restore_defaults, nullptr, nullptr);
    if (!scheme) return;
    std::string key, value;
    for (bool more = scheme->first_item(key, value); more; more = scheme->next_item(key, value)) {
        const int number = scheme->get_option_id(key.c_str());
        const SANE_Option_Descriptor* d =
            number == -1 ? nullptr : mw->get_option_descriptor(sane_handle, number);
        if (d) {
            std::vector<char> buffer = option_buffer(*d, value);
            // A value the device refuses is left at its default.
            mw->control_option(sane_handle, number, SANE_ACTION_SET_VALUE, buffer.data(), nullptr);
            continue;
        }
        if (custom_gamma_option != -1 && strip_data_suffix(key) &&
            scheme->get_option_id(key.c_str()) == custom_gamma_option)
            send_custom_gamma(*mw, sane_handle, value);
    }
}

void apply_stored_scheme(std::uint64_t sane_handle, const std::string& display_name,
                         gb::scanner_cfg* store, const std::string& cfg_path,
                         const SaneEntryTable* table, std::int32_t custom_gamma_option) {
    // A missing or unreadable file leaves the device at the driver's settings.
    if (store) store->load_file(cfg_path);
    const ui_library& lib = ui_lib();
    if (lib.apply_current_config) {
        char* name = lib.apply_current_config(display_name.c_str(),
                                              reinterpret_cast<SANE_Handle>(sane_handle), table);
        if (name && lib.twain_ui_free) lib.twain_ui_free(name);
        return;
    }
    if (!store) return;
    if (gb::sane_config_schm* scheme = store->find_scheme(nullptr)) {
        apply_scheme(sane_handle, scheme, custom_gamma_option);
        scheme->release();
    }
}

std::int32_t get_config(const std::string& display_name, char* buffer, std::uint32_t* length) {
    const ui_library& lib = ui_lib();
    if (!lib.get_config_content) return drv_no_data;
    if (!length) return drv_invalid_parameter;
    char* text = lib.get_config_content(display_name.c_str(), 0);
    if (!text) return drv_no_data;
    const size_t n = std::strlen(text);
    std::int32_t ret = drv_ok;
    if (buffer && n < *length) {
        std::memcpy(buffer, text, n + 1);
        *length = std::uint32_t(n);
    } else {
        // Room for the terminator and more.
        *length = std::uint32_t(n + 4);
        ret = drv_insufficient_memory;
    }
    if (lib.twain_ui_free) lib.twain_ui_free(text);
    return ret;
}

std::int32_t apply_config(std::uint64_t sane_handle, const SaneEntryTable* table, const char* text,
                          std::uint32_t length) {
    const ui_library& lib = ui_lib();
    if (!lib.apply_given_config) return drv_data_damaged;
    if (!text) return drv_invalid_parameter;
    // The data source's custom data need not end with a terminator within its length; no length
    // means a terminated text.
    std::string config(text, length ? strnlen(text, length) : std::strlen(text));
    std::string converted;
    if (gb::convert_v3_custom_data(config.c_str(), converted)) {
        QS_LOG(InfoLog, "convert %u bytes of v3 config to %u bytes of newest version", length,
               unsigned(converted.size()));
        config.swap(converted);
    }
    return lib.apply_given_config(config.c_str(), reinterpret_cast<SANE_Handle>(sane_handle),
                                  table) == 0
               ? drv_ok
               : drv_data_damaged;
}

}  // namespace qarn::sane
