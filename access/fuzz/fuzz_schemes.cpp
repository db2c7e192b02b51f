// The scheme store's readers on arbitrary bytes: a scheme file, custom data of the earlier data
// source, and the value tree and codecs under them. Whatever the input, nothing may crash, and a
// store's own text must load back with every scheme it holds (a value that holds an escape as
// literal text, such as a backslash and n, may read back changed).
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "schemes/legacy_custom_data.h"
#include "schemes/scanner_cfg.h"

using namespace qarn::sane::gb;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);

    auto* cfg = new scanner_cfg();
    cfg->add_option_info(1, "mode", "Mode", "", 0, 3);
    cfg->add_option_info(2, "resolution", "Resolution", "\xC8\0\0\0", 4, 1);
    cfg->load_mem(text);
    const std::string written = cfg->to_text(true);
    cfg->to_text(false);
    auto* again = new scanner_cfg();
    again->load_mem(written);
    if (again->scheme_count() != cfg->scheme_count()) std::abort();
    again->clear_schemes();
    again->release();
    cfg->clear_schemes();
    cfg->release();

    std::string converted;
    convert_v3_custom_data(text.c_str(), converted);

    json* tree = new json(text.c_str());
    tree->to_text();
    tree->release();
    hex_decode(text);
    base64_decode(text);
    return 0;
}
