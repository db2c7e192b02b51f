/*
 * Builds test inputs in memory and measures corrected charts: named byte arrays become a ZIP,
 * chart levels become the text of a config section, and a stripe is reduced to one flatness
 * number. The functions share no state. A ZIP is complete only once its archive is closed, so its
 * bytes are read from the source buffer after that.
 */
#include "support/correction_support.h"

#include <zip.h>

#include <algorithm>
#include <sstream>
#include <stdexcept>

namespace qarn::test {

std::vector<uint8_t> make_zip(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries) {
    if (entries.empty()) {
        // libzip writes nothing for an empty archive: its end record alone.
        std::vector<uint8_t> end(22, 0);
        end[0] = 'P', end[1] = 'K', end[2] = 5, end[3] = 6;
        return end;
    }
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t* buffer = zip_source_buffer_create(nullptr, 0, 0, &error);
    if (!buffer) throw std::runtime_error("zip buffer");
    // Closing the archive drops its reference to the source; this extra one keeps the buffer alive
    // to be read below.
    zip_source_keep(buffer);
    zip_t* archive = zip_open_from_source(buffer, ZIP_TRUNCATE, &error);
    if (!archive) throw std::runtime_error("zip open");
    for (const auto& e : entries) {
        // The final 0 leaves the data with the caller, and libzip reads it only in zip_close, so
        // `entries` must live until then.
        zip_source_t* s = zip_source_buffer(archive, e.second.data(), e.second.size(), 0);
        if (!s || zip_file_add(archive, e.first.c_str(), s, ZIP_FL_OVERWRITE) < 0)
            throw std::runtime_error("zip add");
    }
    if (zip_close(archive) != 0) throw std::runtime_error("zip close");
    std::vector<uint8_t> bytes;
    zip_stat_t st;
    zip_stat_init(&st);
    if (zip_source_stat(buffer, &st) != 0 || zip_source_open(buffer) != 0)
        throw std::runtime_error("zip read");
    bytes.resize(size_t(st.size));
    if (zip_source_read(buffer, bytes.data(), bytes.size()) != zip_int64_t(bytes.size()))
        throw std::runtime_error("zip read");
    zip_source_close(buffer);
    zip_source_free(buffer);
    zip_error_fini(&error);
    return bytes;
}

std::string chart_level_section(const std::string& section, const std::vector<cv::Scalar>& levels) {
    std::ostringstream s;
    s << "[" << section << "]\nchannels=3\n";
    for (const char* k : {"h", "s", "v"}) s << k << "_x=0,255\n" << k << "_y=0,255\n";
    for (size_t i = 0; i < levels.size(); ++i)
        s << "level_refer_" << i << "=" << levels[i][0] << ", " << levels[i][1] << ", "
          << levels[i][2] << "\n";
    return s.str();
}

double stripe_column_spread(const cv::Mat& chart, const cv::Rect& stripe, int channel) {
    // Leaves out a quarter of the stripe at the top and about as much at the bottom: y = 100 and
    // height 40 give rows 110 to 129. A height below 2 would leave no row to average.
    const cv::Rect middle(stripe.x, stripe.y + stripe.height / 4, stripe.width, stripe.height / 2);
    double lo = 1e9, hi = -1e9;
    for (int x = middle.x; x < middle.x + middle.width; ++x) {
        double sum = 0;
        for (int y = middle.y; y < middle.y + middle.height; ++y)
            sum += chart.ptr<uint8_t>(y)[x * chart.channels() + channel];
        const double mean = sum / middle.height;
        lo = std::min(lo, mean);
        hi = std::max(hi, mean);
    }
    return hi - lo;
}

}  // namespace qarn::test
