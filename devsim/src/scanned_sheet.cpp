// The sides of simulated sheets and their trailer.
#include "usbsim/scanned_sheet.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <opencv2/imgproc.hpp>
#include <sstream>

#include "devsim_pages/page_generator.h"
#include "devsim_pages/stripe_chart.h"

namespace qarn::usbsim {

namespace {

// The bed shows around the sheet: the scan is this much wider and longer on each side.
constexpr double bed_margin_mm = 5.0;

// A named sheet size in millimetres, listed in portrait with the shorter side first.
struct paper_name {
    const char* name;
    double width_mm, height_mm;
};
const paper_name paper_names[] = {
    {"A3", 297, 420},  {"A4", 210, 297},     {"A5", 148, 210},    {"A6", 105, 148},
    {"B4", 250, 353},  {"B5", 176, 250},     {"B6", 125, 176},    {"8K", 270, 390},
    {"16K", 190, 270}, {"Letter", 216, 279}, {"Legal", 216, 356},
};

// Adding 0.5 before the cut to int rounds sizes from zero up to the nearest pixel: at 300 dpi, 210
// mm is 2480.3 and gives 2480, 297 mm is 3507.9 and gives 3508.
int mm_to_pixels(double mm, int dpi) { return int(mm / 25.4 * dpi + 0.5); }

// The distortion test sheet: the front a frame 4 mm inside the sheet's edges and two thirds of
// its height, the back a dark area 4 mm and 5 mm inside its edges.
cv::Mat distortion_side(cv::Size canvas, cv::Size page, int dpi, bool colour, int side) {
    // Equal values in the three channels let the same scalars serve grey and colour images.
    const cv::Scalar dark(30, 30, 30), paper(250, 250, 250);
    cv::Mat m(canvas, colour ? CV_8UC3 : CV_8UC1, dark);
    const cv::Rect sheet((canvas.width - page.width) / 2, (canvas.height - page.height) / 2,
                         page.width, page.height);
    cv::rectangle(m, sheet, paper, cv::FILLED);
    const int side_margin = mm_to_pixels(4, dpi);
    if (side == 0) {
        // A page 3508 pixels high gets a frame of 2338, starting 585 below the sheet's top edge.
        const int height = page.height * 2 / 3;
        const cv::Rect frame(sheet.x + side_margin, sheet.y + (page.height - height) / 2,
                             page.width - 2 * side_margin, height);
        // The frame is a dark block with a smaller paper block drawn over it, which leaves a ring
        // 3 mm wide. At low resolutions the ring keeps at least 2 pixels.
        const int ring = std::max(2, mm_to_pixels(3, dpi));
        cv::rectangle(m, frame, dark, cv::FILLED);
        cv::rectangle(m,
                      cv::Rect(frame.x + ring, frame.y + ring, frame.width - 2 * ring,
                               frame.height - 2 * ring),
                      paper, cv::FILLED);
    } else {
        const int end_margin = mm_to_pixels(5, dpi);
        cv::rectangle(m,
                      cv::Rect(sheet.x + side_margin, sheet.y + end_margin,
                               page.width - 2 * side_margin, page.height - 2 * end_margin),
                      dark, cv::FILLED);
    }
    return m;
}

}  // namespace

// Ignores case. An unknown name returns false and leaves mm as it was, which scanned_side relies
// on for its A4 default.
bool paper_size_mm(const std::string& name, cv::Size2d& mm) {
    for (const auto& p : paper_names) {
        // The lengths are compared first because std::equal gets no end for the table's name and
        // would otherwise read past it. The casts are needed since tolower is undefined for
        // negative char values.
        if (name.size() == std::strlen(p.name) &&
            std::equal(name.begin(), name.end(), p.name, [](char a, char b) {
                return std::tolower(static_cast<unsigned char>(a)) ==
                       std::tolower(static_cast<unsigned char>(b));
            })) {
            mm = cv::Size2d(p.width_mm, p.height_mm);
            return true;
        }
    }
    return false;
}

// Settles the canvas and the page size first, then draws one of three pictures: the distortion
// sheet, the stripe chart or a page of text, in that order of precedence. Sheets count from 1, and
// side 0 is the front.
cv::Mat scanned_side(const sheet_layout& o, int sheet, int side) {
    int sheet_key = sheet;
    // With a variety of 3, sheets 1 to 7 get the keys 1, 2, 3, 1, 2, 3, 1, so page contents
    // repeat.
    if (o.variety > 0) sheet_key = (sheet - 1) % o.variety + 1;
    qarn::usbsim::pages::sheet_options p = qarn::usbsim::pages::text_page(0);
    cv::Size canvas, page;
    // A width in pixels overrides the paper name and dpi. The page then takes nine tenths of the
    // canvas, so 1000 pixels hold a page of 900.
    if (o.width) {
        canvas = cv::Size(o.width, o.height);
        page = cv::Size(std::max(8, int(o.width * 0.9)), std::max(8, int(o.height * 0.9)));
    } else {
        cv::Size2d mm(210, 297);
        paper_size_mm(o.paper, mm);  // checked when the settings were read
        page = cv::Size(mm_to_pixels(mm.width, o.dpi), mm_to_pixels(mm.height, o.dpi));
        // A4 at 300 dpi gets 59 pixels of bed on each side, so the canvas is 2598 wide around a
        // page of 2480.
        const int bed = mm_to_pixels(bed_margin_mm, o.dpi);
        canvas = cv::Size(page.width + 2 * bed, page.height + 2 * bed);
        // A fixed frame replaces the canvas but not the page, and only when both its measures are
        // positive.
        if (o.frame_mm.width > 0 && o.frame_mm.height > 0)
            canvas = cv::Size(mm_to_pixels(o.frame_mm.width, o.dpi),
                              mm_to_pixels(o.frame_mm.height, o.dpi));
    }
    if (o.crop_to_sheet) canvas = page;
    if (o.distortion_sheet) return distortion_side(canvas, page, o.dpi, o.colour, side);
    if (o.chart) {
        qarn::usbsim::pages::stripe_chart_options chart;
        chart.width = canvas.width;
        chart.colour = o.colour;
        chart.levels = qarn::usbsim::pages::default_chart_levels();
        chart.phase = 1.3 * side;
        return qarn::usbsim::pages::make_stripe_chart(chart);
    }
    // Must be read before p.page is replaced below: the template's margins and line sizes belong
    // to its original page width.
    const double scale = page.width / double(p.page.width);
    p.canvas = canvas;
    p.page = page;
    p.margin = std::max(2, int(p.margin * scale));
    p.line_height = std::max(2, int(p.line_height * scale));
    // At least one pixel more than the line height, so that lines stay apart at small scales and
    // the division below never meets zero.
    p.line_spacing = std::max(p.line_height + 1, int(p.line_spacing * scale));
    p.mark_size = std::max(2, int(p.mark_size * scale));
    p.text_lines = std::max(0, (p.page.height - 2 * p.margin) / p.line_spacing);
    p.colour = o.colour;
    // Each side gets its own seed offset: sheet 1 uses 0 and 1, sheet 2 uses 2 and 3. Sheets with
    // the same key thus share their seeds.
    p.seed = o.seed + uint32_t(2 * (sheet_key - 1) + side);
    return qarn::usbsim::pages::make_sheet(p).image;
}

bytes undecodable_image(size_t length) { return bytes(length, 0x5A); }

bytes side_trailer(int sheet, int side, int dpi) {
    std::ostringstream text;
    text << "stamp:" << sheet << "\nside:" << (side == 0 ? "front" : "back")
         << "\npaper-id:" << sheet << "\ndpi:" << dpi;
    const std::string info = text.str();
    // The length covers the whole trailer: the text plus two opening bytes, four length bytes and
    // two closing ones. Sheet 1, front, at 300 dpi has 37 characters of text, so the length is 45,
    // stored high byte first as 00 00 00 2D.
    const uint32_t l = uint32_t(info.size() + 8);
    bytes out;
    out.reserve(l);
    out.push_back(0xFB);  // the two opening bytes, not interpreted by the reader
    out.push_back(0x36);
    out.insert(out.end(), info.begin(), info.end());
    out.push_back(uint8_t(l >> 24));
    out.push_back(uint8_t(l >> 16));
    out.push_back(uint8_t(l >> 8));
    out.push_back(uint8_t(l));
    out.push_back(0xFB);
    out.push_back(0x36);
    return out;
}

}  // namespace qarn::usbsim
