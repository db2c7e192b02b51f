// Synthetic scanned sheets: a page of text-like blocks on the darker scanner background, tilted
// by a few degrees, with punch holes near an edge, or a blank page with faint noise. Every sheet
// is made from a seed, so the same options always give the same pixels.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <vector>

namespace qarn::usbsim::pages {

// A punch hole in page coordinates (pixels from the page's top-left corner).
struct punch_hole {
    cv::Point2d centre;
    double radius = 0;
};

struct sheet_options {
    cv::Size page{1000, 1400};    // the paper, in pixels
    cv::Size canvas{1300, 1700};  // the whole scan, in pixels
    cv::Point2d offset{0, 0};     // the page centre's distance from the canvas centre
    double tilt_degrees = 0;      // counter-clockwise on screen, about the page centre
    bool colour = true;           // three channels B, G, R, else one grey channel
    cv::Scalar paper{232, 236, 240, 0};
    cv::Scalar background{28, 30, 32, 0};
    cv::Scalar ink{20, 20, 20, 0};
    int text_lines = 30;  // lines of text-like blocks; 0 for a blank page
    int line_height = 12;
    int line_spacing = 30;
    int line_length = 0;       // longest line in pixels; 0: the text width of the page
    int margin = 100;          // text margin inside the page
    bool corner_marks = true;  // two square marks near the top corners of the page
    int mark_size = 30;
    std::vector<punch_hole> holes;
    double noise_sigma = 0;  // Gaussian noise over the whole scan
    uint32_t seed = 1;
};

// Where the page and its marks landed on the canvas.
struct sheet_layout {
    cv::RotatedRect page;                   // on the canvas, angle as given (degrees)
    std::vector<cv::Point2d> mark_centres;  // page coordinates (left mark first)
    std::vector<cv::Rect> text_blocks;      // page coordinates
};

struct sheet {
    cv::Mat image;
    sheet_layout layout;
};

// The page alone (untilted, no background), holes showing the background colour.
cv::Mat render_page(const sheet_options& options, sheet_layout* layout = nullptr);
// The page placed on the scanner background with its tilt and the noise.
sheet make_sheet(const sheet_options& options);

// The options of a typical text page, of a blank page with faint noise, and of a page with
// one short line of text.
sheet_options text_page(double tilt_degrees = 0);
sheet_options blank_page(double noise_sigma = 2.0);
sheet_options one_line_page();
// Three holes along the left edge of the page, `inset` pixels from it.
std::vector<punch_hole> left_edge_holes(cv::Size page, double inset = 45, double radius = 18);
// The same holes as seen from the back of the sheet (mirrored left to right).
std::vector<punch_hole> mirrored(const std::vector<punch_hole>& holes, cv::Size page);

}  // namespace qarn::usbsim::pages
