// The settings library's scheme readers on arbitrary bytes: a .cfg file (either form), the older
// "scanner.schm" file of every device, and the codecs under them. Whatever the input, nothing
// may crash, and a store's own text must load back with every scheme it holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "schemes/scanner_cfg.h"
#include "schemes/scheme_log.h"

using namespace qarn::twainui::gb;

namespace qarn::twainui::gb {
void scheme_log(const char*, ...) {}
}  // namespace qarn::twainui::gb

namespace {

scheme_converter identity_converter() {
    scheme_converter c;
    c.option_name = [](const std::string& title, void*) { return title; };
    c.option_value = [](const std::string&, std::string&, void*) {};
    return c;
}

void check_round_trip(const std::string& text, bool base64) {
    auto* cfg = new scanner_cfg();
    cfg->load_mem(text, base64);
    const std::string written = cfg->to_text(true);
    auto* again = new scanner_cfg();
    if (again->load_mem(written, true) != 0) std::abort();
    if (again->scheme_count() != cfg->scheme_count()) std::abort();
    if (sane_config_schm* s = again->find_scheme()) {
        std::string name, bytes;
        for (bool more = s->first_item(name, bytes); more; more = s->next_item(name, bytes)) {
        }
        s->release();
    }
    again->release();
    cfg->release();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    check_round_trip(text, true);
    check_round_trip(text, false);
    // A folder that does not exist: the conversion reads everything and writes nothing.
    convert_legacy_device("dev", text, "/nonexistent-fuzz-folder/", identity_converter());
    convert_legacy_device("dev", base64_decode(text), "/nonexistent-fuzz-folder/",
                          identity_converter());
    json* tree = json::attach_text(text.c_str());
    std::string value, name;
    for (bool more = tree->first_child(value, &name); more; more = tree->next_child(value, &name)) {
    }
    tree->release();
    from_hex(text);
    return 0;
}
