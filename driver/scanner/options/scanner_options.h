// The scanner's option values as the core reads and writes them: get and set by option name
// with a JSON value. The schema-backed store of the option catalogue plugs in here; until then
// the in-memory store below serves.
#pragma once

#include <cstdint>
#include <map>
#include <mutex>
#include <nlohmann/json.hpp>
#include <string>

class scanner_options {
public:
    virtual ~scanner_options() = default;
    // False when no option has the name.
    virtual bool get(const std::string& name, nlohmann::json& value) = 0;
    // 0, or 268 (SCANNER_ERR_OUT_OF_RANGE) when the store refuses the name.
    virtual uint32_t set(const std::string& name, const nlohmann::json& value) = 0;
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
