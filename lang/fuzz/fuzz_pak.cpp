// A language pack image as found in a pack folder. The size and checksum fields are set from
// the bytes first (as a pack writer would), so that the fuzzer reaches the code pages, the id
// table and the strings behind them; every text a sound pack yields lies inside the image and
// ends with its zero byte.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "pak_reader.h"

using namespace qarn::lang;

namespace {

void put_u32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<uint8_t> image(data, data + size);
    // An odd first byte keeps the bytes as they came, so that wrong sizes and checksums are
    // fuzzed too.
    if (size >= 12 && !(data[0] & 1)) {
        put_u32(image, 0, uint32_t(size));
        put_u32(image, 4, lang_crc32(image.data() + 8, size - 8, 0));
    }
    const std::optional<pak_contents> pak = parse_pak(image.data(), image.size());
    if (!pak) return 0;
    if (pak->code_pages.empty() || pak->name.empty()) std::abort();
    const char* begin = reinterpret_cast<const char*>(image.data());
    for (const auto& [id, text] : pak->texts) {
        if (text.data() < begin || text.data() + text.size() >= begin + image.size() ||
            text.data()[text.size()] != '\0')
            std::abort();
    }
    return 0;
}
