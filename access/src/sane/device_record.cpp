#include "sane/device_record.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "sane/option_descriptor.h"

namespace qarn::sane {

device_record::~device_record() {
    free_options();
    for (void* p : retired) std::free(p);
}

void device_record::free_options() {
    for (option_record& r : options) free_descriptor(r.descriptor);
    options.clear();
}

option_record* device_record::find_by_name(const std::string& n) {
    for (option_record& r : options)
        if (r.name == n) return &r;
    return nullptr;
}

option_record* device_record::find_by_number(int number) {
    for (option_record& r : options)
        if (r.sane_number == number) return &r;
    return nullptr;
}

option_record* device_record::find_option(uint64_t key) {
    if (key_is_name(key)) return find_by_name(key_name(key));
    if (key < 0x8800) return find_by_number(int(key));
    for (option_record& r : options)
        if (r.fixed_id == int(key)) return &r;
    return nullptr;
}

current_value* device_record::find_value(const std::string& n) {
    for (current_value& v : values)
        if (v.name == n) return &v;
    return nullptr;
}

bool device_record::is_master(const std::string& n) const {
    return std::find(masters.begin(), masters.end(), n) != masters.end();
}

void device_record::add_master(const std::string& n, bool sorted) {
    if (is_master(n)) return;
    if (sorted)
        masters.insert(std::lower_bound(masters.begin(), masters.end(), n), n);
    else
        masters.push_back(n);
}

}  // namespace qarn::sane
