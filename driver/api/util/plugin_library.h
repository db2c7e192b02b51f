// A library of the suite that the driver loads only when a call needs it, so that the process
// does not map it (and what it pulls in) otherwise.
#pragma once

#include <string>

namespace qarn {

class plugin_library {
public:
    // Loads the file by its name alone, found as the driver's own libraries are (through the
    // driver's run path or the system's library folders); the name is always one of ours.
    explicit plugin_library(const char* file);
    // Never unloaded: the library keeps its state until the process ends, as a linked one
    // does, and no late call finds its code gone.
    ~plugin_library() = default;
    plugin_library(const plugin_library&) = delete;
    plugin_library& operator=(const plugin_library&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    // The loader's reason when the file did not load.
    const std::string& error() const { return error_; }
    // The named entry point, or null.
    void* symbol(const char* name) const;

private:
    void* handle_ = nullptr;
    std::string error_;
};

}  // namespace qarn
