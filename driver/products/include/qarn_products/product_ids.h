// The scanners of the product line: the vendor id, the model codes (the product ids that choose
// the image pipeline, the option schema and the model rules), and the device table with the USB
// ids, the names the device list shows, the model texts and the device family with its internal
// product code. The one place for these numbers: the driver and the USB simulator, which plays
// these devices, both read them. Header only, no dependencies, so that the simulator can include
// it without the driver.
#pragma once

#include <cstddef>
#include <cstdint>

namespace qarn {

// Model codes.
enum : uint32_t {
    PID_T72_A = 0x7200,
    PID_T72_B = 0x7210,
    PID_T74_A = 0x7400,
    PID_T74_B = 0x7410,
    PID_T74_C = 0x7420,
    PID_T81_A = 0x8100,
    PID_T81_B = 0x8110,
    PID_T86_A = 0x8610,
    PID_T86_B = 0x8620,
    PID_T86_C = 0x8630,
    PID_T86_D = 0x8640,
    PID_EXTRA = 0x9000,
};

inline bool is_t74_model(uint32_t model) { return model == PID_T74_A || model == PID_T74_B; }
inline bool is_t86_model(uint32_t model) {
    return model == PID_T86_A || model == PID_T86_B || model == PID_T86_C || model == PID_T86_D;
}

namespace devices {

// The vendor id of every scanner of the product line.
constexpr uint16_t vendor_id = 0x3f99;

enum class family : uint8_t { t72, t74, t81, t86 };

struct supported_device {
    uint16_t vendor_id;
    uint16_t product_id;
    const char* name;   // shown in the device list
    const char* model;  // reported as the model, and the device name source of the scanner
    family kind;
    uint32_t code;  // internal product code handed to the family object
};

// The rows the manager creates family objects for, in lookup order.
constexpr supported_device device_table[] = {
    {vendor_id, 0x7400, "Tervana Scanner T7400", "T7400", family::t74, 0x7400},
    {vendor_id, 0x7401, "Tervana Scanner T7401", "T7401", family::t74, 0x7400},
    {vendor_id, 0x7410, "Tervana Scanner T7410", "T7410", family::t74, 0x7410},
    {vendor_id, 0x8610, "Tervana Scanner T8610", "T8610", family::t86, 0x8610},
    {vendor_id, 0x8611, "Tervana Scanner T8611", "T8611", family::t86, 0x8610},
    {vendor_id, 0x8620, "Tervana Scanner T8620", "T8620", family::t86, 0x8620},
    {vendor_id, 0x8630, "Tervana Scanner T8630", "T8630", family::t86, PID_T86_C},
    {vendor_id, 0x8640, "Tervana Scanner T8640", "T8640", family::t86, PID_T86_D},
    {vendor_id, 0x7200, "Tervana Scanner T7200", "T7200", family::t72, 0x7200},
    {vendor_id, 0x8100, "Tervana Scanner T8100", "T8100", family::t81, PID_T81_A},
    {vendor_id, 0x8110, "Tervana Scanner T8110", "T8110", family::t81, PID_T81_B},
};
constexpr size_t device_table_size = sizeof(device_table) / sizeof(device_table[0]);

// Product ids chosen by family for a row without its own family: the family and the code of
// each list. With the table above every row has its family and the lists are not consulted.
struct product_id_list {
    family kind;
    uint32_t code;
    uint16_t ids[10];
    size_t count;
};

constexpr product_id_list product_id_lists[] = {
    {family::t72, 0x7200, {0x7200, 0x7201, 0x7202, 0x7203}, 4},
    {family::t74,
     0x7420,
     {0x7420, 0x7421, 0x7422, 0x7423, 0x7424, 0x7425, 0x7426, 0x7427, 0x7428, 0x7429},
     10},
    {family::t81, 0x8100, {0x8100, 0x8101, 0x8102}, 3},
    {family::t81, 0x8110, {0x8110, 0x8111, 0x8112}, 3},
};

// Devices a service process may hold and give up on request: the ZYNQ rows and the range of
// product ids 0x8600..0x86FF of our vendor.
constexpr bool supports_yield(uint16_t vid, uint16_t pid) {
    return vid == vendor_id && pid >= 0x8600 && pid <= 0x86FF;
}

// Products that need a second after power-up before they answer.
constexpr uint16_t slow_starting_products[] = {0x7410, 0x8620, 0x7200, 0x7201, 0x8100, 0x8110};

// The product whose scanner writes its device log itself.
constexpr uint16_t self_logging_product = 0x8620;

}  // namespace devices
}  // namespace qarn
