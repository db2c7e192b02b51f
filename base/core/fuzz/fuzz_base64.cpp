// libFuzzer target: the Base64 decoder under both rule sets, with the standard alphabet and an
// alphabet chosen from the input; a count-only pass must agree with the decoding pass, and
// encoded bytes must decode back. Built and run by scripts/fuzz-base-core.sh.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "qarnbase_core/base64.h"

namespace b64 = qarn::base::base64;

namespace {

void decode_both_ways(const char* text, size_t size, const b64::alphabet& table) {
    for (const b64::decode_rules& rules : {b64::group_rules, b64::stream_rules}) {
        const uint64_t count = b64::decode(text, size, table, rules, nullptr);
        std::vector<uint8_t> out(count);
        if (b64::decode(text, size, table, rules, out.data()) != count) __builtin_trap();
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const char* text = reinterpret_cast<const char*>(data);
    decode_both_ways(text, size, b64::standard_alphabet());

    // The first 65 bytes, when there are as many, as an alphabet for the rest.
    if (size > 65) {
        const std::string characters(text, 64);
        b64::alphabet table;
        if (b64::choose_alphabet(table, characters.c_str()))
            decode_both_ways(text + 65, size - 65, table);
    }

    std::string encoded((size + 2) / 3 * 4, '\0');
    b64::encode(data, size, b64::standard_alphabet(), &encoded[0]);
    if (b64::decode(encoded.data(), encoded.size(), b64::standard_alphabet(), b64::group_rules) !=
        std::string(text, size))
        __builtin_trap();
    return 0;
}
