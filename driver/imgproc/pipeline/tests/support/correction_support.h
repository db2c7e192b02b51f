// Helpers of the flat-field correction tests: ZIP archives in memory, the level section that
// matches the synthetic stripe chart, and column statistics of a corrected chart.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>
#include <utility>
#include <vector>

#include "devsim_pages/stripe_chart.h"

namespace qarn::test {

// A ZIP archive (deflated entries) of the named entries, in order.
std::vector<uint8_t> make_zip(
    const std::vector<std::pair<std::string, std::vector<uint8_t>>>& entries);

// Section `section` of a config.ini for the chart levels: three point pairs of the identity
// and one level_refer_ line per stripe.
std::string chart_level_section(const std::string& section, const std::vector<cv::Scalar>& levels);

// Per stripe and channel, the spread (largest minus smallest) over the columns of the mean of
// each column inside the stripe's middle rows.
double stripe_column_spread(const cv::Mat& chart, const cv::Rect& stripe, int channel);

}  // namespace qarn::test
