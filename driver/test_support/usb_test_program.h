// A driver test program that runs the USB layer against simulated devices: its private
// folders, the USB layer's end with the tests, the test clock, and the devices the layer
// reports as they are plugged.
#pragma once

#include <string>

#include "api/usb/usb_transport.h"

namespace qarn::test {

// The program's folder (made on the first call as <TMPDIR>/<stem>-XXXXXX; later calls give
// the same folder whatever their stem). XDG_RUNTIME_DIR points there, the test clock runs,
// and the USB layer ends with the tests, before the program's static objects are destroyed
// (its threads read the test clock). The folder is removed at exit.
const std::string& usb_program_folder(const char* stem);

// Starts watching the USB layer's arrivals (once a program).
void watch_usb_arrivals();
// The arrived device of that serial number, with a reference for the caller; null when none
// arrived within 10 seconds.
qarn::usb::libusb_device* wait_for_usb_arrival(const std::string& serial);

}  // namespace qarn::test
