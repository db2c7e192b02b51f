// Which attached devices answer a data source's device id (USB vendor id << 16 | product id),
// and the choice among several of them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace qarn::sane {

// Whether a device the driver lists (record vendor and product id) answers the request.
bool device_matches(std::uint16_t record_vid, std::uint16_t record_pid, std::uint32_t device_id);

// The names of the attached devices that answer `device_id`, in the driver's order. *status, when
// given, receives the driver's enumeration answer (0 on success).
std::vector<std::string> enumerate_matching_devices(std::uint32_t device_id, int* status = nullptr);

// More than one matching device: each is opened for its serial number; devices without one are
// left out. None with a serial number: the first name; one: its name; several: the settings
// library's choose_scanner decides. Empty when the user chose none (or there is no library).
std::string choose_device(const std::vector<std::string>& names);

}  // namespace qarn::sane
