/*
 * Forwards decoding, writing and encoding to a table of functions that a separately loaded library
 * supplies. The first call of a wrapper loads the library and asks its entry point for the table;
 * later calls reuse the same pointer. When that pointer is null, the wrappers return an empty
 * matrix or false instead of calling through it.
 */
#include "api/util/image_codecs.h"

#include "api/util/codec_plugin.h"
#include "api/util/driver_log.h"
#include "api/util/plugin_library.h"

namespace qarn {

namespace {

struct codec_plugin {
    plugin_library library{QARN_CODEC_PLUGIN_FILE};
    // Stays null when the library fails to load, the symbol is missing or the entry point returns
    // null, so one test in each wrapper covers all three.
    const codec_plugin_calls* calls = nullptr;

    codec_plugin() {
        if (!library.loaded()) {
            driver_log(log_level::error, "The image codecs %s cannot be loaded: %s",
                       QARN_CODEC_PLUGIN_FILE, library.error().c_str());
            return;
        }
        auto entry =
            reinterpret_cast<decltype(&QarnDriverCodecs)>(library.symbol("QarnDriverCodecs"));
        calls = entry ? entry() : nullptr;
        if (!calls)
            driver_log(log_level::error, "The image codecs %s have no entry point.",
                       QARN_CODEC_PLUGIN_FILE);
    }
};

// Loaded on the first call, once; a plug-in that failed to load is not tried again. Never
// unloaded: an image thread may still decode while the process exits.
const codec_plugin_calls* codecs() {
    static const codec_plugin* plugin = new codec_plugin;
    return plugin->calls;
}

}  // namespace

cv::Mat decode_image(const std::vector<uint8_t>& bytes, int flags) {
    const codec_plugin_calls* c = codecs();
    return c ? c->decode(bytes, flags) : cv::Mat();
}

bool write_image(const std::string& path, const cv::Mat& image, const std::vector<int>& params) {
    const codec_plugin_calls* c = codecs();
    return c && c->write(path, image, params);
}

bool encode_image(const std::string& extension, const cv::Mat& image, std::vector<uint8_t>& encoded,
                  const std::vector<int>& params) {
    const codec_plugin_calls* c = codecs();
    return c && c->encode(extension, image, encoded, params);
}

}  // namespace qarn
