// The table of device models and the helpers that read their settings.
#include "usbsim/models.h"

#include "usbsim/echo_device.h"
#include "usbsim/t72_device.h"
#include "usbsim/t74_device.h"
#include "usbsim/t81_device.h"
#include "usbsim/t86_device.h"

namespace qarn::usbsim {

namespace {

// Maps model names to functions that build simulated devices. make_device searches the table from
// models() and calls the matching row's function, which parses the settings into that model's own
// options and constructs the device from them. A null result means that the model is unknown or
// its settings were refused. A new model needs such a function and a table row.
std::shared_ptr<device> make_echo(const std::string& name, const settings& s, std::string& error) {
    // The options start at their defaults, and settings that are present replace them.
    echo_options o;
    if (!parse_echo_options(s, o, error)) return nullptr;
    return std::make_shared<echo_device>(name, o);
}

std::shared_ptr<device> make_t72(const std::string& name, const settings& s, std::string& error) {
    t72_options o;
    if (!parse_t72_options(s, o, error)) return nullptr;
    return std::make_shared<t72_device>(name, o);
}

std::shared_ptr<device> make_t74(const std::string& name, const settings& s, std::string& error) {
    t74_options o;
    if (!parse_t74_options(s, o, error)) return nullptr;
    return std::make_shared<t74_device>(name, o);
}

std::shared_ptr<device> make_t81(const std::string& name, const settings& s, std::string& error) {
    t81_options o;
    if (!parse_t81_options(s, o, error)) return nullptr;
    return std::make_shared<t81_device>(name, o);
}

std::shared_ptr<device> make_t86(const std::string& name, const settings& s, std::string& error) {
    t86_options o;
    if (!parse_t86_options(s, o, error)) return nullptr;
    return std::make_shared<t86_device>(name, o);
}

}  // namespace

// The table is built on the first call and lives until the program ends, so callers may keep the
// reference.
const std::vector<model_entry>& models() {
    static const std::vector<model_entry> table = {
        {"echo", "loopback test device: bulk-out comes back on bulk-in", make_echo},
        {"t72", "t72 sheet feeder: command blocks, generated duplex sheets", make_t72},
        {"t74", "t74 sheet feeder: control registers, interrupt records, one image per side",
         make_t74},
        {"t81", "t81 sheet feeder: command blocks, one image per side", make_t81},
        {"t86", "t86 sheet feeder: command blocks, sides as shuffled frames, keys", make_t86},
    };
    return table;
}

std::shared_ptr<device> make_device(const std::string& model, const std::string& name,
                                    const settings& s, std::string& error) {
    for (const auto& m : models()) {
        // The name must match exactly, case included. The first match decides: if its settings are
        // refused, no other row is tried and the error is the one its parser was given to fill.
        if (model == m.model) return m.make(name, s, error);
    }
    error = "unknown model '" + model + "'";
    return nullptr;
}

}  // namespace qarn::usbsim
