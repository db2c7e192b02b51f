// Custom data that an earlier generation of the data source kept with TWAIN applications (a JSON
// document whose "Config" object holds the old settings), converted into the configuration text
// of the current form: one scheme named "v3", current.
#pragma once

#include <string>

namespace qarn::sane::gb {

// True and out set when data is in the old form; false and out unchanged otherwise.
bool convert_v3_custom_data(const char* data, std::string& out);

}  // namespace qarn::sane::gb
