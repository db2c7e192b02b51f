#include "devsim_pages/page_generator.h"

#include <algorithm>
#include <opencv2/imgproc.hpp>

namespace qarn::usbsim::pages {

namespace {

// A colour as the sheet stores it: B, G, R for colour sheets, its luminance for grey ones.
cv::Scalar sample(const sheet_options& options, const cv::Scalar& bgr) {
    if (options.colour) return bgr;
    const double grey = 0.114 * bgr[0] + 0.587 * bgr[1] + 0.299 * bgr[2];
    return cv::Scalar::all(grey);
}

int channels(const sheet_options& options) { return options.colour ? 3 : 1; }

// Lines of "words": dark blocks of random widths with gaps, like a page of printed text.
void draw_text(cv::Mat& page, const sheet_options& options, int top, cv::RNG& rng,
               sheet_layout& layout) {
    const cv::Scalar ink = sample(options, options.ink);
    const int left = options.margin;
    const int right = options.page.width - options.margin;
    const int longest =
        options.line_length > 0 ? std::min(options.line_length, right - left) : right - left;
    for (int line = 0; line < options.text_lines; ++line) {
        const int y = top + line * options.line_spacing;
        if (y + options.line_height > options.page.height - options.margin) break;
        // Paragraph ends: some lines stop early.
        const int end = left + (line % 7 == 6 ? longest / 2 : longest);
        int x = left;
        while (x < end) {
            const int width = std::min(rng.uniform(12, 90), end - x);
            if (width < 6) break;
            const cv::Rect word(x, y, width, options.line_height);
            cv::rectangle(page, word, ink, cv::FILLED);
            layout.text_blocks.push_back(word);
            x += width + rng.uniform(8, 16);
        }
    }
}

}  // namespace

cv::Mat render_page(const sheet_options& options, sheet_layout* layout) {
    sheet_layout local;
    sheet_layout& out = layout ? *layout : local;
    out = sheet_layout{};
    cv::Mat page(options.page, CV_8UC(channels(options)), sample(options, options.paper));
    cv::RNG rng(options.seed);

    int text_top = options.margin;
    if (options.corner_marks) {
        const double y = options.margin * 0.6;
        const double half = options.mark_size / 2.0;
        for (double x : {double(options.margin), double(options.page.width - options.margin)}) {
            cv::rectangle(page, cv::Point2d(x - half, y - half), cv::Point2d(x + half, y + half),
                          sample(options, options.ink), cv::FILLED);
            // The filled square covers whole pixels from x - half to x + half - 1.
            out.mark_centres.emplace_back(x - 0.5, y - 0.5);
        }
        text_top = int(y + half) + 30;
    }
    draw_text(page, options, text_top, rng, out);
    for (const punch_hole& hole : options.holes)
        cv::circle(page, hole.centre, int(hole.radius), sample(options, options.background),
                   cv::FILLED, cv::LINE_AA);
    return page;
}

sheet make_sheet(const sheet_options& options) {
    sheet result;
    const cv::Mat page = render_page(options, &result.layout);
    const cv::Point2d page_centre(options.page.width / 2.0, options.page.height / 2.0);
    const cv::Point2d canvas_centre(options.canvas.width / 2.0 + options.offset.x,
                                    options.canvas.height / 2.0 + options.offset.y);
    // Page coordinates to canvas: turn about the page centre, then move it to its place.
    cv::Mat m = cv::getRotationMatrix2D(page_centre, options.tilt_degrees, 1.0);
    m.at<double>(0, 2) += canvas_centre.x - page_centre.x;
    m.at<double>(1, 2) += canvas_centre.y - page_centre.y;
    cv::warpAffine(page, result.image, m, options.canvas, cv::INTER_LINEAR, cv::BORDER_CONSTANT,
                   sample(options, options.background));
    // cv::RotatedRect turns clockwise on screen, the tilt counter-clockwise.
    result.layout.page =
        cv::RotatedRect(canvas_centre, cv::Size2f(options.page), float(-options.tilt_degrees));

    if (options.noise_sigma > 0) {
        cv::RNG rng(options.seed ^ 0x9E3779B9u);
        cv::Mat noise(result.image.size(), CV_32FC(channels(options)));
        rng.fill(noise, cv::RNG::NORMAL, 0.0, options.noise_sigma);
        cv::Mat wide;
        result.image.convertTo(wide, CV_32F);
        wide += noise;
        wide.convertTo(result.image, CV_8U);
    }
    return result;
}

sheet_options text_page(double tilt_degrees) {
    sheet_options options;
    options.tilt_degrees = tilt_degrees;
    return options;
}

sheet_options blank_page(double noise_sigma) {
    sheet_options options;
    options.text_lines = 0;
    options.corner_marks = false;
    options.noise_sigma = noise_sigma;
    return options;
}

sheet_options one_line_page() {
    sheet_options options;
    options.text_lines = 1;
    options.corner_marks = false;
    options.line_length = 240;
    options.margin = 300;
    options.noise_sigma = 2.0;
    return options;
}

std::vector<punch_hole> left_edge_holes(cv::Size page, double inset, double radius) {
    std::vector<punch_hole> holes;
    for (double share : {0.25, 0.5, 0.75}) holes.push_back({{inset, page.height * share}, radius});
    return holes;
}

std::vector<punch_hole> mirrored(const std::vector<punch_hole>& holes, cv::Size page) {
    std::vector<punch_hole> out = holes;
    for (punch_hole& hole : out) hole.centre.x = page.width - 1 - hole.centre.x;
    return out;
}

}  // namespace qarn::usbsim::pages
