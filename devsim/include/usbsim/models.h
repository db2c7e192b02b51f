// The device models the simulator can play, by name, and the settings text they read.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "usbsim/device.h"
#include "usbsim/text.h"

namespace qarn::usbsim {

// Makes a device of a model; null with `error` set for an unknown model or bad settings.
using model_factory = std::shared_ptr<device> (*)(const std::string& name, const settings& s,
                                                  std::string& error);

struct model_entry {
    const char* model;
    const char* summary;
    model_factory make;
};

// Every model, in listing order (each device family adds its row to the table in models.cpp).
const std::vector<model_entry>& models();
std::shared_ptr<device> make_device(const std::string& model, const std::string& name,
                                    const settings& s, std::string& error);

}  // namespace qarn::usbsim
