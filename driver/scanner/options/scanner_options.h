// The scanner's options as the core, the manager and io-control reach them: values by option
// name as JSON, the option calls of the driver's exports, and the setting values a scan starts
// from. The schema-backed option set of the option catalogue plugs in here; until a family
// loads it, the in-memory store below serves, which has no catalogue.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QarnScannerQd.h"

namespace qarn {

struct option_settings;

// An option named by its text or by a number below 0x10000 passed in the pointer's place (the
// driver's numbered options and positions in the option order).
struct option_ref {
    const char* name = nullptr;
    option_ref(const char* n) : name(n) {}                 // NOLINT
    option_ref(const std::string& n) : name(n.c_str()) {}  // NOLINT
    static option_ref number(uint32_t n) {
        return option_ref(reinterpret_cast<const char*>(uintptr_t(n)));
    }
    bool is_number() const { return reinterpret_cast<uintptr_t>(name) < 0x10000; }
    uint32_t value() const { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name)); }
};

class scanner_options {
public:
    virtual ~scanner_options() = default;
    // False when no option has the name.
    virtual bool get(const std::string& name, nlohmann::json& value) = 0;
    // 0, or 268 (SCANNER_ERR_OUT_OF_RANGE) when the store refuses the name.
    virtual uint32_t set(const std::string& name, const nlohmann::json& value) = 0;

    // The calls below answer, without a catalogue, as a store that has no option, no setting
    // handler and no setting values.

    // The option's record as the exports hand it out; `position` receives its place in the
    // option order. 268 for an option the store does not have.
    virtual uint32_t get_option(option_ref /*name*/, void* /*buffer*/, unsigned* /*length*/,
                                int* /*position*/ = nullptr) {
        return SCANNER_ERR_OUT_OF_RANGE;
    }
    // Whether a setting handler takes the name, and the dispatch through it (a name without a
    // handler goes to the device family).
    virtual bool has_handler(const std::string& /*name*/) const { return false; }
    virtual uint32_t setting_dispatch(option_ref /*name*/, void* /*buffer*/, unsigned* /*length*/) {
        return SCANNER_ERR_OUT_OF_RANGE;
    }
    // Refreshes the option texts after a change of language.
    virtual int update_option_ranges() { return 0; }
    // The option names in the option order.
    virtual const std::vector<std::string>& option_names() const {
        static const std::vector<std::string> none;
        return none;
    }
    // Writes the option's default in the io-control form into `out`, which holds one value of
    // the option's size; false when the option is unknown or its default cannot be written.
    virtual bool write_default(const std::string& /*name*/, void* /*out*/) const { return false; }
    // The setting values the next scan starts from (io-control writes there too); null without
    // a catalogue.
    virtual option_settings* setting_values() { return nullptr; }
    // False while the catalogue is still being loaded.
    virtual bool settings_ready() const { return false; }
    // The catalogue's "global" object (facts of the product family); null without one.
    virtual const nlohmann::json* global_object() const { return nullptr; }
};

// Holds whatever is set; knows every name once it has been set.
class memory_scanner_options : public scanner_options {
public:
    bool get(const std::string& name, nlohmann::json& value) override {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = values_.find(name);
        if (it == values_.end()) return false;
        value = it->second;
        return true;
    }
    uint32_t set(const std::string& name, const nlohmann::json& value) override {
        std::lock_guard<std::mutex> lock(mutex_);
        values_[name] = value;
        return 0;
    }

private:
    std::mutex mutex_;
    std::map<std::string, nlohmann::json> values_;
};

}  // namespace qarn
