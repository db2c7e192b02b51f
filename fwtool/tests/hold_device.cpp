// Holds the first device of the simulator open through the access layer until its standard
// input ends: the other process the tool's tests meet. Prints "held" once the device is open.
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <thread>

#include "QarnSaneXY.h"

int main() {
    SANE_Int version = 0;
    if (sane_qarnsane_init(&version, nullptr) != SANE_STATUS_GOOD) return 1;
    const SANE_Device** devices = nullptr;
    for (int i = 0; i < 100; ++i) {
        if (sane_qarnsane_get_devices(&devices, SANE_FALSE) == SANE_STATUS_GOOD && devices[0])
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    SANE_Handle handle = nullptr;
    if (!devices || !devices[0] ||
        sane_qarnsane_open(devices[0]->name, &handle) != SANE_STATUS_GOOD)
        return 2;
    std::printf("held\n");
    std::fflush(stdout);
    char c;
    while (read(0, &c, 1) > 0) {
    }
    sane_qarnsane_close(handle);
    sane_qarnsane_exit();
    return 0;
}
