// What every simulated sheet feeder shares: the papers it knows, the side it scans for a sheet
// (a generated page lying on the darker bed) and the image-information trailer the boards
// append to an encoded side.
#pragma once

#include <cstdint>
#include <opencv2/core.hpp>
#include <string>

#include "usbsim/device.h"

namespace qarn::usbsim {

// How the sides of a stack look.
struct sheet_layout {
    int dpi = 200;
    std::string paper = "A4";  // a name known to paper_size_mm
    int width = 0;             // the scanned side in pixels, the page 90 % of it; 0: the paper
    int height = 0;            // and 5 mm of bed around it
    bool colour = true;
    uint32_t seed = 1;  // sheet k side s is made from seed + 2(k - 1) + s
    int variety = 0;    // > 0: only this many different sheets, repeated
    // Every sheet is the flat-field correction chart, seen through sensor columns of differing
    // gain and offset (the back's sensor differs from the front's).
    bool chart = false;
    // Every sheet is the distortion test sheet on the bed: a dark frame on the front, a dark
    // area over nearly the whole back, as the distortion count measures them (sides of a
    // paper's size only).
    bool distortion_sheet = false;
    // What a board that crops itself sends of the bed: the sheet alone (its automatic crop), or
    // a paper's size in millimetres about the sheet's centre; neither: the sheet on the bed.
    bool crop_to_sheet = false;
    cv::Size2d frame_mm{0, 0};
};

// The size in millimetres of a paper name (A3, A4, A5, A6, B4, B5, B6, 8K, 16K, Letter, Legal;
// any letter case); false for an unknown name.
bool paper_size_mm(const std::string& name, cv::Size2d& mm);

// The side scanned for sheet `sheet` (1-based), `side` 0 front, 1 back.
cv::Mat scanned_side(const sheet_layout& layout, int sheet, int side);

// The image-information trailer: 0xFB 0x36, the text "stamp:K\nside:front|back\npaper-id:K\n
// dpi:D", its length (with the eight framing bytes) big-endian, 0xFB 0x36.
bytes side_trailer(int sheet, int side, int dpi);

// What a board sends for a side whose image was spoilt on the way: `length` bytes that no image
// decoder takes (no image's signature, no JPEG's markers).
bytes undecodable_image(size_t length);

}  // namespace qarn::usbsim
