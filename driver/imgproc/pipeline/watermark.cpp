// The text watermark export: a caption rendered with FreeType and blended into the image's
// region at one of nine places or at a given point.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_GLYPH_H
#include FT_OUTLINE_H
#include <iconv.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <string>
#include <vector>

#include "QarnBase.h"
#include "QarnScannerQd.h"
#include "imgproc/pipeline/image_exports.h"

namespace qarn {

namespace {

// The caller's text from the ANSI code page of the base library as code points.
std::vector<uint32_t> code_points(const char* text) {
    std::vector<uint32_t> out;
    LumoUInt page = 0;
    LumoBase_GetAnsiCodePage(&page);
    // Page 0 and page 65001 are read as UTF-8; another number becomes an iconv name, so 936 gives
    // "CP936". When iconv does not know that name, UTF-8 is tried instead.
    const std::string from =
        page == 0 || page == 65001 ? std::string("UTF-8") : "CP" + std::to_string(page);
    iconv_t cd = iconv_open("UTF-32LE", from.c_str());
    if (cd == iconv_t(-1)) cd = iconv_open("UTF-32LE", "UTF-8");
    // An empty result is the failure signal, both here and when the conversion fails below;
    // LumoImgProc_AddImageWatermark turns it into LUMO_ERR_INVALID_ARG.
    if (cd == iconv_t(-1)) return out;
    std::string in(text);
    // A code point takes four bytes here and at least one byte of UTF-8 input, so four times the
    // input size holds the whole text: "abc" gets 20 bytes and uses 12.
    std::vector<char> buffer(in.size() * 4 + 8);
    char* src = in.data();
    size_t src_left = in.size();
    char* dst = buffer.data();
    size_t dst_left = buffer.size();
    const size_t r = iconv(cd, &src, &src_left, &dst, &dst_left);
    iconv_close(cd);
    if (r == size_t(-1)) return out;
    const size_t n = (buffer.size() - dst_left) / 4;
    for (size_t i = 0; i < n; ++i) {
        uint32_t c = 0;
        // Copied because the buffer is an array of char, not of uint32_t. The value comes out
        // right on a little-endian host, matching the UTF-32LE requested above.
        std::memcpy(&c, buffer.data() + 4 * i, 4);
        out.push_back(c);
    }
    return out;
}

// Owns both FreeType handles, so an early return releases whatever was opened. The face must go
// first: FT_Done_FreeType also frees the library's faces, which would leave FT_Done_Face with a
// dead handle.
struct face_holder {
    FT_Library library = nullptr;
    FT_Face face = nullptr;
    ~face_holder() {
        if (face) FT_Done_Face(face);
        if (library) FT_Done_FreeType(library);
    }
};

// Pixel box relative to the text's own origin, with y growing downwards. FreeType's y grows
// upwards, hence the negated values in measure_text.
struct glyph_box {
    int left, top, right, bottom;
};

// Call measure_text before draw and with the same text: it fills boxes_, which draw reads by
// character index. The face is borrowed and must outlive the renderer. Its one glyph slot is
// overwritten by each render, so draw renders every character again.
class watermark_renderer {
public:
    watermark_renderer(FT_Face face, unsigned size, bool bold, bool italic)
        : face_(face), size_(size), bold_(bold), italic_(italic) {}

    // Loads and renders one character into the face's glyph slot; false when it has none.
    bool render(uint32_t c) {
        FT_Set_Pixel_Sizes(face_, size_, size_);
        // A character the face does not map gives index 0, the missing-glyph shape, and is still
        // rendered; false comes from a load or render error.
        const FT_UInt index = FT_Get_Char_Index(face_, c);
        if (FT_Load_Glyph(face_, index, FT_LOAD_DEFAULT) != 0) return false;
        FT_GlyphSlot slot = face_->glyph;
        if (slot->format == FT_GLYPH_FORMAT_OUTLINE) {
            // Outline units are 1/64 pixel, so a strength of 2 * size is size / 32 pixels, or 1
            // pixel at size 32. Bold and italic must be applied before FT_Render_Glyph turns the
            // outline into a bitmap.
            if (bold_) FT_Outline_Embolden(&slot->outline, FT_Pos(2 * size_));
            if (italic_) {
                // In 16.16 fixed point 0x6666 is about 0.4: a point 10 pixels above the baseline
                // moves 4 pixels to the right, and the baseline stays put.
                FT_Matrix shear{0x10000, 0x6666, 0, 0x10000};
                FT_Outline_Transform(&slot->outline, &shear);
            }
        }
        if (slot->format != FT_GLYPH_FORMAT_BITMAP &&
            FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) != 0)
            return false;
        return true;
    }

    // Boxes of every character, shifted down so that the line's top is row 0.
    void measure_text(const std::vector<uint32_t>& text, bool underline) {
        boxes_.clear();
        int pen = 0, top = 0, bottom = 0;
        bool first = true;
        for (const uint32_t c : text) {
            // A character that fails to render keeps this zero box and is still stored, so that
            // boxes_[i] stays matched to text[i].
            FT_BBox box{0, 0, 0, 0};
            if (render(c)) {
                FT_Glyph glyph = nullptr;
                if (FT_Get_Glyph(face_->glyph, &glyph) == 0) {
                    FT_Glyph_Get_CBox(glyph, FT_GLYPH_BBOX_TRUNCATE, &box);
                    FT_Done_Glyph(glyph);
                }
            }
            const int x_min = int(box.xMin), x_max = int(box.xMax);
            const int y_min = int(box.yMin), y_max = int(box.yMax);
            boxes_.push_back({pen + x_min, -y_max, pen + x_max, -y_min});
            top = first ? y_max : std::max(top, y_max);
            bottom = first ? y_min : std::min(bottom, y_min);
            first = false;
            // The test against 255 comes first so that isprint gets only values it accepts.
            const bool printable = c >= 255 || (std::isprint(int(c)) && c != ' ');
            // The left margin is repeated on the right: a box from 1 to 11 moves the pen by 12. A
            // space moves it by half the font size, 10 at size 20.
            pen += printable ? x_max + x_min : int(size_ / 2);
        }
        width_ = uint32_t(std::max(pen, 0));
        height_ = uint32_t(std::max(top - bottom, 0)) + (underline ? 1 : 0);
        for (glyph_box& b : boxes_) {
            // With one glyph spanning 14 to 0 and another 10 to -4, top is 14 and the text height
            // 18; their box tops of -14 and -10 become 0 and 4.
            b.top += top;
            b.bottom += top;
        }
    }

    // Blends every glyph's coverage into the region at (x, y) of the picture.
    void draw(cv::Mat& region, bool bottom_left, const std::vector<uint32_t>& text, int64_t x,
              int64_t y, const cv::Scalar& colour, uint32_t opacity) {
        for (size_t i = 0; i < text.size() && i < boxes_.size(); ++i) {
            if (!render(text[i])) continue;
            const FT_Bitmap& bitmap = face_->glyph->bitmap;
            const int64_t left = x + boxes_[i].left, top = y + boxes_[i].top;
            for (unsigned r = 0; r < bitmap.rows; ++r) {
                const int64_t py = top + r;
                if (py < 0 || py >= region.rows) continue;
                // py counts from the top of the picture, while a bottom-up image keeps its lowest
                // line in row 0: with 100 rows, py 0 is row 99.
                const int row = bottom_left ? region.rows - 1 - int(py) : int(py);
                uint8_t* dst = region.ptr<uint8_t>(row);
                // FreeType's pitch can be negative, so the offset is computed in signed 64 bits
                // rather than with the unsigned r.
                const uint8_t* src = bitmap.buffer + int64_t(r) * bitmap.pitch;
                for (unsigned c = 0; c < bitmap.width; ++c) {
                    const int64_t px = left + c;
                    if (px < 0 || px >= region.cols) continue;
                    const int a = int(src[c]) * int(opacity) / 255;
                    uint8_t* p = dst + px * region.channels();
                    for (int ch = 0; ch < std::min(region.channels(), 3); ++ch) {
                        const int old = p[ch];
                        // Multiplying by 257 and shifting by 16 stands in for a division by 255:
                        // old 100, colour 200 and a = 128 give 100 + 50 = 150. A fourth channel is
                        // left as it was.
                        p[ch] = uint8_t(old + ((a * (int(colour[ch]) - old) * 257) >> 16));
                    }
                }
            }
        }
    }

    uint32_t width() const { return width_; }
    uint32_t height() const { return height_; }

private:
    FT_Face face_;
    unsigned size_;
    bool bold_;
    bool italic_;
    std::vector<glyph_box> boxes_;
    uint32_t width_ = 0;
    uint32_t height_ = 0;
};

// Places 1 .. 9 inside a W x H region for a w x h text (unsigned, as the halving is).
void place(uint32_t location, uint32_t W, uint32_t H, uint32_t w, uint32_t h, uint32_t& x,
           uint32_t& y) {
    // Places 1 to 4 are the middles of the left, top, right and bottom edges, 5 to 8 the corners
    // from top left to bottom right, and 9 the centre. With W 200 and w 50, cx is 75 and the
    // right-hand x is 150.
    const uint32_t cx = (W - w) / 2, cy = (H - h) / 2;
    const uint32_t xs[] = {0, cx, W - w, cx, 0, W - w, 0, W - w, cx};
    const uint32_t ys[] = {cy, 0, cy, H - h, 0, 0, H - h, H - h, cy};
    x = xs[location - 1];
    y = ys[location - 1];
}

uint32_t draw_watermark(LumoImage image, const std::vector<uint32_t>& text, uint32_t colour,
                        uint32_t location, uint32_t x, uint32_t y, const LumoImgWatermarkParam& p,
                        FT_Face face) {
    image_region region;
    uint32_t r = describe(image, region);
    if (r != LUMO_OK) return r;
    const unsigned size = p.font_size ? p.font_size : 20;
    watermark_renderer renderer(face, size, p.bold != 0, p.italic != 0);
    renderer.measure_text(text, p.underline != 0);
    const uint32_t W = region.roi.right - region.roi.left, H = region.roi.bottom - region.roi.top;
    const uint32_t w = renderer.width(), h = renderer.height();
    // Location 10 skips this and keeps the caller's x and y.
    if (location <= 9) place(location, W, H, w, h, x, y);
    const bool bottom_left = region.info.origin == LUMO_ORIGIN_BOTTOM_LEFT;
    r = on_region(image, [&](cv::Mat& m) {
        renderer.draw(m, bottom_left, text, int64_t(x), int64_t(y),
                      colour_for(region.info.type, colour), colour >> 24);
        return uint32_t(LUMO_OK);
    });
    if (r != LUMO_OK) return r;
    // The top byte of the colour is the opacity of the glyphs only; it is removed here before the
    // lines are drawn.
    const uint32_t line_colour = colour & 0xFFFFFFu;
    if (p.underline)
        LumoImgProc_ImageDrawLine(image, int(x), int(y + h - 1), int(x + w), int(y + h - 1),
                                  line_colour, 1, 1);
    if (p.strikeout) {
        // The underline adds a row to h, which is taken off again so that the strikeout stays
        // level: glyphs 18 rows high give y + 9 with or without it.
        const uint32_t at = p.underline ? y + (h - 1) / 2 : y + h / 2;
        LumoImgProc_ImageDrawLine(image, int(x), int(at), int(x + w), int(at), line_colour, 1, 1);
    }
    return LUMO_OK;
}

}  // namespace

}  // namespace qarn

using namespace qarn;

uint32_t LumoImgProc_AddImageWatermark(LumoImage image, const char* text, uint32_t colour,
                                       uint32_t location, uint32_t x, uint32_t y,
                                       const LumoImgWatermarkParam* param) {
    if (!image || !text || !*text || location < 1 || location > 10) return LUMO_ERR_INVALID_ARG;
    LumoImgWatermarkParam p{};
    // Without a param the zeroed record stands, meaning plain text at size 20. The name checked
    // below and the one looked up later are this same copy.
    if (param) p = *param;
    // A font is chosen by name only: no path may reach the font lookup.
    if (!std::memchr(p.font_name, '\0', sizeof p.font_name) || std::strchr(p.font_name, '/') ||
        std::strchr(p.font_name, '\\'))
        return LUMO_ERR_INVALID_ARG;
    return guarded("LumoImgProc_AddImageWatermark", [&]() -> uint32_t {
        const std::vector<uint32_t> points = code_points(text);
        if (points.empty()) return LUMO_ERR_INVALID_ARG;
        char path[260] = {};
        if (LumoBase_GetFontFileName(p.font_name, path, sizeof path) != LUMO_OK || !path[0])
            return LUMO_ERR_FAIL;
        face_holder font;
        if (FT_Init_FreeType(&font.library) != 0 ||
            FT_New_Face(font.library, path, 0, &font.face) != 0)
            return LUMO_ERR_FAIL;
        uint32_t type = 0;
        const uint32_t r = image_type(image, type);
        if (r != LUMO_OK) return r;
        if (type != LUMO_IMAGE_BINARY)
            return draw_watermark(image, points, colour, location, x, y, p, font.face);
        LumoImage clone = nullptr;
        // The blend writes a byte for each channel of a pixel, so a binary image is drawn on
        // through a gray clone. The clone is copied back only if drawing succeeded, and it is
        // destroyed either way.
        uint32_t c = LumoBase_CloneImage(image, LUMO_IMAGE_GRAY, 0, &clone);
        if (c != LUMO_OK) return c;
        c = draw_watermark(clone, points, colour, location, x, y, p, font.face);
        if (c == LUMO_OK) c = LumoBase_CopyImage(clone, image);
        LumoBase_DestroyImage(clone);
        return c;
    });
}
