// GIF files. The reader reads the file record by record (so that every frame's size is checked
// against the page cap before its pixels are allocated), then renders frames in order onto an
// RGBA canvas, each frame's rectangle through that frame's colour map, disposing of the frame
// before as its graphics control block says. The canvas covers only the part of the screen that
// some frame covers (the rest stays transparent black), so that a huge screen over small frames
// costs no more than the image handed out. The writer collects frames in memory and writes the
// file, beside the target and renamed over it, when it is closed.
#include <gif_lib.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <new>
#include <vector>

#include "common.h"
#include "file_io.h"
#include "format.h"
#include "gif_codec.h"

struct LumoGifReaderRecord {
    GifFileType* gif = nullptr;
    int current = -1;
    int delay = -1;
    uint32_t width = 0;
    uint32_t height = 0;
    // The canvas: the screen's rectangle that frames cover, RGBA rows from the top.
    uint32_t left = 0, top = 0, columns = 0, rows = 0;
    std::vector<uint8_t> rgba;
    // What the last rendered frame leaves for the next: its disposal and, for "restore to
    // previous", the canvas as it was before that frame.
    int disposal = DISPOSAL_UNSPECIFIED;
    std::vector<uint8_t> previous;
    ~LumoGifReaderRecord() {
        if (gif) DGifCloseFile(gif, nullptr);
    }
};

struct LumoGifWriterRecord {
    qarn::imgfmt::replacing_file file;
    GifFileType* gif = nullptr;
    uint32_t width = 0;
    uint32_t height = 0;
    LumoUInt frames = 0;
    std::vector<uint8_t> red, green, blue;
    ~LumoGifWriterRecord() {
        if (gif) EGifCloseFile(gif, nullptr);
    }
};

namespace qarn::imgfmt::gif {
namespace {

// giflib's quantiser keeps its sort axis in a process-wide variable.
std::mutex g_quantiser;

// Reads every record. Extension blocks belong to the frame that follows them. A frame whose
// size is beyond the cap, or whose pixels cannot all be read, is counted but kept without pixels
// (rendering it fails); reading stops at the first damaged record.
void read_records(GifFileType* gif) {
    int count = 0;
    ExtensionBlock* blocks = nullptr;
    for (;;) {
        GifRecordType type;
        if (DGifGetRecordType(gif, &type) == GIF_ERROR) break;
        if (type == TERMINATE_RECORD_TYPE) break;
        if (type == EXTENSION_RECORD_TYPE) {
            int code = 0;
            GifByteType* data = nullptr;
            if (DGifGetExtension(gif, &code, &data) == GIF_ERROR) break;
            bool ok = true;
            if (data) GifAddExtensionBlock(&count, &blocks, code, data[0], &data[1]);
            while (data) {
                if (DGifGetExtensionNext(gif, &data) == GIF_ERROR) {
                    ok = false;
                    break;
                }
                if (data)
                    GifAddExtensionBlock(&count, &blocks, CONTINUE_EXT_FUNC_CODE, data[0],
                                         &data[1]);
            }
            if (!ok) break;
            continue;
        }
        if (type != IMAGE_DESC_RECORD_TYPE) break;
        if (DGifGetImageDesc(gif) == GIF_ERROR) break;
        SavedImage* frame = &gif->SavedImages[gif->ImageCount - 1];
        frame->ExtensionBlocks = blocks;
        frame->ExtensionBlockCount = count;
        blocks = nullptr;
        count = 0;
        const GifImageDesc& d = frame->ImageDesc;
        if (d.Width < 0 || d.Height < 0 || !size_acceptable(uint64_t(d.Width), uint64_t(d.Height)))
            break;
        // Rows are kept as they arrive, so that memory follows the data the file really holds,
        // and put in place once all are read.
        std::vector<GifByteType> rows;
        bool ok = true;
        for (int y = 0; y < d.Height && ok; ++y) {
            rows.resize(size_t(y + 1) * size_t(d.Width));
            ok = DGifGetLine(gif, rows.data() + size_t(y) * d.Width, d.Width) == GIF_OK;
        }
        if (!ok) break;
        auto* pixels = static_cast<GifByteType*>(std::malloc(rows.size() + 1));
        if (!pixels) break;
        if (!d.Interlace) {
            std::memcpy(pixels, rows.data(), rows.size());
        } else {
            static constexpr int kStart[4] = {0, 4, 2, 1}, kStep[4] = {8, 8, 4, 2};
            size_t next = 0;
            for (int pass = 0; pass < 4; ++pass)
                for (int y = kStart[pass]; y < d.Height; y += kStep[pass], ++next)
                    std::memcpy(pixels + size_t(y) * d.Width, rows.data() + next * d.Width,
                                size_t(d.Width));
        }
        frame->RasterBits = pixels;
    }
    if (blocks) GifFreeExtensions(&count, &blocks);
}

void restart(LumoGifReader r) {
    r->current = -1;
    r->disposal = DISPOSAL_UNSPECIFIED;
    std::fill(r->rgba.begin(), r->rgba.end(), uint8_t(0));
}

// A frame's rectangle on the canvas, clipped to the screen; empty when it lies outside.
struct area {
    uint32_t x = 0, y = 0, columns = 0, rows = 0;
};
area frame_area(LumoGifReader r, const GifImageDesc& d) {
    if (d.Left < 0 || d.Top < 0 || d.Width <= 0 || d.Height <= 0 || uint32_t(d.Left) >= r->width ||
        uint32_t(d.Top) >= r->height)
        return {};
    area a;
    a.columns = std::min<uint32_t>(uint32_t(d.Width), r->width - uint32_t(d.Left));
    a.rows = std::min<uint32_t>(uint32_t(d.Height), r->height - uint32_t(d.Top));
    a.x = uint32_t(d.Left) - r->left;
    a.y = uint32_t(d.Top) - r->top;
    return a;
}

// What the frame before leaves: the canvas as it was ("restore to previous") or its rectangle
// cleared ("restore to background", transparent as other viewers show it).
void dispose_previous(LumoGifReader r, int n) {
    if (n == 0) return;
    if (r->disposal == DISPOSE_PREVIOUS && r->previous.size() == r->rgba.size()) {
        r->rgba.swap(r->previous);
    } else if (r->disposal == DISPOSE_BACKGROUND) {
        const area a = frame_area(r, r->gif->SavedImages[n - 1].ImageDesc);
        for (uint32_t y = 0; y < a.rows; ++y)
            std::memset(&r->rgba[(size_t(a.y + y) * r->columns + a.x) * 4], 0,
                        size_t(a.columns) * 4);
    }
}

LumoUInt render(LumoGifReader r, int n) {
    const SavedImage& frame = r->gif->SavedImages[n];
    int transparent = NO_TRANSPARENT_COLOR;
    int disposal = DISPOSAL_UNSPECIFIED;
    int delay = r->delay;
    for (int k = 0; k < frame.ExtensionBlockCount; ++k) {
        const ExtensionBlock& b = frame.ExtensionBlocks[k];
        if (b.Function != GRAPHICS_EXT_FUNC_CODE) continue;
        GraphicsControlBlock gcb;
        if (DGifExtensionToGCB(b.ByteCount, b.Bytes, &gcb) == GIF_ERROR)
            return LUMO_ERR_FORMAT_LIBRARY;
        delay = gcb.DelayTime * 10;
        transparent = gcb.TransparentColor;
        disposal = gcb.DisposalMode;
    }
    // The first frame has nothing earlier to return to: other viewers keep it, and so do we.
    if (n == 0 && disposal == DISPOSE_PREVIOUS) disposal = DISPOSE_DO_NOT;
    const ColorMapObject* map =
        frame.ImageDesc.ColorMap ? frame.ImageDesc.ColorMap : r->gif->SColorMap;
    if (!map) return LUMO_ERR_FORMAT_LIBRARY;
    // Pixels the file did not hold are never shown as if they were there.
    if (!frame.RasterBits) return LUMO_ERR_FORMAT_LIBRARY;
    if (disposal == DISPOSE_PREVIOUS) {
        try {
            r->previous.resize(r->rgba.size());
        } catch (const std::bad_alloc&) {
            return LUMO_ERR_NO_MEMORY;
        }
    }
    dispose_previous(r, n);
    if (disposal == DISPOSE_PREVIOUS) r->previous = r->rgba;
    r->disposal = disposal;
    r->delay = delay;
    const GifImageDesc& d = frame.ImageDesc;
    const area a = frame_area(r, d);
    for (uint32_t y = 0; y < a.rows; ++y) {
        const GifByteType* index = frame.RasterBits + size_t(y) * uint32_t(d.Width);
        uint8_t* px = &r->rgba[(size_t(a.y + y) * r->columns + a.x) * 4];
        for (uint32_t x = 0; x < a.columns; ++x, px += 4) {
            if (index[x] == transparent) continue;
            if (index[x] < map->ColorCount) {
                const GifColorType& c = map->Colors[index[x]];
                px[0] = c.Red, px[1] = c.Green, px[2] = c.Blue;
            } else {
                px[0] = px[1] = px[2] = 0;  // an index beyond the map shows black
            }
            px[3] = 255;
        }
    }
    return LUMO_OK;
}

// The image of the screen: transparent black where no frame reaches, the canvas elsewhere.
LumoUInt hand_out(LumoGifReader r, LumoUInt* delay, LumoUInt imgType, LumoUInt origin,
                  LumoImage* image) {
    LumoImageInfo wrap{r->columns, r->rows, LUMO_IMAGE_RGBA, r->columns * 4, LUMO_ORIGIN_TOP_LEFT};
    scoped_image canvas, screen;
    if (LumoUInt rc = LumoBase_CreateImageWithData(r->rgba.data(), &wrap, canvas.out())) return rc;
    if (LumoUInt rc =
            LumoBase_CreateImage(r->width, r->height, imgType ? imgType : LumoUInt(LUMO_IMAGE_RGB),
                                 origin_or_default(origin), screen.out()))
        return rc;
    LumoImageInfo si;
    unsigned char* pixels = nullptr;
    LumoBase_GetImageInfo(screen.get(), &si);
    LumoBase_GetImageData(screen.get(), &pixels);
    std::memset(pixels, 0, size_t(si.widthStep) * si.height);
    const LumoImageRoi box{r->left, r->top, r->left + r->columns, r->top + r->rows};
    LumoBase_SetImageROI(screen.get(), &box);
    if (LumoUInt rc = LumoBase_CopyImage(canvas.get(), screen.get())) return rc;
    LumoBase_ResetImageROI(screen.get());
    LumoBase_SetImageDpi(screen.get(), 0, 0);
    if (delay) *delay = LumoUInt(r->delay);
    *image = screen.release();
    return LUMO_OK;
}

// The canvas is made at the first rendering, so that opening a file (as detection does) costs
// only what the file holds.
LumoUInt make_canvases(LumoGifReader r) {
    if (!r->rgba.empty()) return LUMO_OK;
    try {
        r->rgba.assign(size_t(r->columns) * r->rows * 4, 0);
    } catch (const std::bad_alloc&) {
        r->rgba.clear();
        return LUMO_ERR_NO_MEMORY;
    }
    restart(r);
    return LUMO_OK;
}

// The part of the screen that frames cover; a screen no frame reaches gets a canvas of one pixel.
void find_canvas(LumoGifReader r) {
    uint32_t left = r->width, top = r->height, right = 0, bottom = 0;
    for (int i = 0; i < r->gif->ImageCount; ++i) {
        const GifImageDesc& d = r->gif->SavedImages[i].ImageDesc;
        if (d.Left < 0 || d.Top < 0 || d.Width <= 0 || d.Height <= 0 ||
            uint32_t(d.Left) >= r->width || uint32_t(d.Top) >= r->height)
            continue;
        left = std::min(left, uint32_t(d.Left));
        top = std::min(top, uint32_t(d.Top));
        right = std::max(
            right, uint32_t(std::min<uint64_t>(uint64_t(d.Left) + uint32_t(d.Width), r->width)));
        bottom = std::max(
            bottom, uint32_t(std::min<uint64_t>(uint64_t(d.Top) + uint32_t(d.Height), r->height)));
    }
    if (right <= left || bottom <= top) left = top = 0, right = bottom = 1;
    r->left = left, r->top = top, r->columns = right - left, r->rows = bottom - top;
}

LumoUInt render_up_to(LumoGifReader r, int frame) {
    if (LumoUInt rc = make_canvases(r)) return rc;
    if (frame < r->current) restart(r);
    while (r->current < frame) {
        if (LumoUInt rc = render(r, r->current + 1)) return rc;
        ++r->current;
    }
    return LUMO_OK;
}

bool image_args_valid(LumoUInt imgType, LumoUInt origin, LumoImage* image) {
    return image && imgType <= LUMO_IMAGE_RGBA && origin <= LUMO_ORIGIN_BOTTOM_LEFT;
}

}  // namespace

LumoUInt check(const char* path, LumoUInt* isGif) {
    if (!path || !isGif) return LUMO_ERR_INVALID_ARG;
    const std::string file = native_path(path);
    if (!file_exists(file)) return LUMO_ERR_NOT_FOUND;
    int error = 0;
    GifFileType* gif = DGifOpenFileName(file.c_str(), &error);
    if (!gif) return LUMO_ERR_NOT_THIS_FORMAT;
    DGifCloseFile(gif, &error);
    *isGif = 1;
    return LUMO_OK;
}

LumoUInt open_reader(const char* path, LumoGifLoadInfo* info, LumoGifReader* reader) {
    if (!path || !reader) return LUMO_ERR_INVALID_ARG;
    const std::string file = native_path(path);
    if (!file_exists(file)) return LUMO_ERR_NOT_FOUND;
    auto r = std::unique_ptr<LumoGifReaderRecord>(new (std::nothrow) LumoGifReaderRecord);
    if (!r) return LUMO_ERR_NO_MEMORY;
    int error = 0;
    r->gif = DGifOpenFileName(file.c_str(), &error);
    if (!r->gif) return LUMO_ERR_NOT_THIS_FORMAT;
    read_records(r->gif);
    if (r->gif->ImageCount <= 0) return LUMO_ERR_NOT_THIS_FORMAT;
    if (r->gif->SWidth <= 0 || r->gif->SHeight <= 0 ||
        !size_acceptable(uint64_t(r->gif->SWidth), uint64_t(r->gif->SHeight)))
        return LUMO_ERR_NOT_THIS_FORMAT;
    r->width = uint32_t(r->gif->SWidth);
    r->height = uint32_t(r->gif->SHeight);
    find_canvas(r.get());
    if (info)
        *info = LumoGifLoadInfo{r->width, r->height, LumoUInt(r->gif->SColorResolution),
                                LumoUInt(r->gif->ImageCount)};
    *reader = r.release();
    return LUMO_OK;
}

LumoUInt load_frame(LumoGifReader reader, LumoUInt frame, LumoUInt* delay, LumoUInt imgType,
                    LumoUInt origin, LumoImage* image) {
    if (!reader || !image_args_valid(imgType, origin, image) ||
        frame >= LumoUInt(reader->gif->ImageCount))
        return LUMO_ERR_INVALID_ARG;
    if (LumoUInt rc = render_up_to(reader, int(frame))) return rc;
    return hand_out(reader, delay, imgType, origin, image);
}

LumoUInt next_frame(LumoGifReader reader, LumoUInt* frame, LumoUInt* delay, LumoUInt imgType,
                    LumoUInt origin, LumoImage* image) {
    if (!reader || !image_args_valid(imgType, origin, image)) return LUMO_ERR_INVALID_ARG;
    if (LumoUInt rc = make_canvases(reader)) return rc;
    if (reader->current + 1 >= reader->gif->ImageCount) restart(reader);
    if (LumoUInt rc = render_up_to(reader, reader->current + 1)) return rc;
    if (frame) *frame = LumoUInt(reader->current);
    return hand_out(reader, delay, imgType, origin, image);
}

LumoUInt close_reader(LumoGifReader reader) {
    if (!reader) return LUMO_ERR_INVALID_ARG;
    delete reader;
    return LUMO_OK;
}

LumoUInt load(const char* path, LumoGifLoadInfo* info, LumoUInt* delay, LumoUInt imgType,
              LumoUInt origin, LumoImage* image) {
    if (!path) return LUMO_ERR_INVALID_ARG;
    if (!image && (delay || imgType || origin)) return LUMO_ERR_INVALID_ARG;
    if (image && !image_args_valid(imgType, origin, image)) return LUMO_ERR_INVALID_ARG;
    LumoGifReader reader = nullptr;
    if (LumoUInt rc = open_reader(path, info, &reader)) return rc;
    LumoUInt rc = image ? load_frame(reader, 0, delay, imgType, origin, image) : LumoUInt(LUMO_OK);
    close_reader(reader);
    return rc;
}

namespace {

int write_to_file(GifFileType* gif, const GifByteType* data, int length) {
    FILE* f = static_cast<LumoGifWriterRecord*>(gif->UserData)->file.stream();
    return f ? int(std::fwrite(data, 1, size_t(length), f)) : 0;
}

// Gray, BGR(A) and RGB(A) pixels of the image's rows in picture order, centred on the screen.
void place(LumoGifWriter w, LumoImage image, LumoUInt background) {
    const uint32_t bg = background == 0xFFFFFFFFu ? 0xFFFFFFu : background;
    std::memset(w->red.data(), int(bg & 0xFF), w->red.size());
    std::memset(w->green.data(), int((bg >> 8) & 0xFF), w->green.size());
    std::memset(w->blue.data(), int((bg >> 16) & 0xFF), w->blue.size());
    LumoImageInfo ii;
    unsigned char* pixels = nullptr;
    LumoBase_GetImageInfo(image, &ii);
    LumoBase_GetImageData(image, &pixels);
    auto span = [](uint32_t screen, uint32_t picture, uint32_t* to, uint32_t* from) {
        *to = picture < screen ? (screen - picture) / 2 : 0;
        *from = picture < screen ? 0 : (picture - screen) / 2;
        return std::min(screen, picture);
    };
    uint32_t toX, fromX, toY, fromY;
    const uint32_t columns = span(w->width, ii.width, &toX, &fromX);
    const uint32_t rows = span(w->height, ii.height, &toY, &fromY);
    const uint32_t step = ii.type == LUMO_IMAGE_GRAY                               ? 1
                          : ii.type == LUMO_IMAGE_BGR || ii.type == LUMO_IMAGE_RGB ? 3
                                                                                   : 4;
    const bool bgr = ii.type == LUMO_IMAGE_BGR || ii.type == LUMO_IMAGE_BGRA;
    for (uint32_t y = 0; y < rows; ++y) {
        const uint32_t pictureRow = fromY + y;
        const uint32_t memRow =
            ii.origin == LUMO_ORIGIN_BOTTOM_LEFT ? ii.height - 1 - pictureRow : pictureRow;
        const unsigned char* src = pixels + size_t(memRow) * ii.widthStep + size_t(fromX) * step;
        const size_t at = size_t(toY + y) * w->width + toX;
        for (uint32_t x = 0; x < columns; ++x, src += step) {
            if (step == 1) {
                w->red[at + x] = w->green[at + x] = w->blue[at + x] = src[0];
            } else {
                w->red[at + x] = src[bgr ? 2 : 0];
                w->green[at + x] = src[1];
                w->blue[at + x] = src[bgr ? 0 : 2];
            }
        }
    }
}

LumoUInt add_colour_frame(LumoGifWriter w, LumoUInt delay, LumoUInt background, LumoImage image) {
    LumoImageInfo ii;
    if (LumoUInt rc = LumoBase_GetImageInfo(image, &ii)) return rc;
    const bool first = w->red.empty();
    if (first) {
        const uint64_t width = w->width ? w->width : ii.width;
        const uint64_t height = w->height ? w->height : ii.height;
        if (!size_acceptable(width, height) || width > 0xFFFF || height > 0xFFFF)
            return LUMO_ERR_INVALID_ARG;
        try {
            w->red.resize(size_t(width * height));
            w->green.resize(w->red.size());
            w->blue.resize(w->red.size());
        } catch (const std::bad_alloc&) {
            w->red.clear(), w->green.clear(), w->blue.clear();
            return LUMO_ERR_NO_MEMORY;
        }
        w->width = uint32_t(width);
        w->height = uint32_t(height);
    }
    {
        whole_image whole(image);
        place(w, image, background);
    }
    ColorMapObject* map = GifMakeMapObject(256, nullptr);
    if (!map) return LUMO_ERR_FORMAT_LIBRARY;
    auto* indexes = static_cast<GifByteType*>(std::malloc(w->red.size()));
    if (!indexes) {
        GifFreeMapObject(map);
        return LUMO_ERR_NO_MEMORY;
    }
    int colours = 256;
    int quantised;
    {
        std::lock_guard<std::mutex> hold(g_quantiser);
        std::memset(map->Colors, 0, sizeof(GifColorType) * 256);
        quantised = GifQuantizeBuffer(w->width, w->height, &colours, w->red.data(), w->green.data(),
                                      w->blue.data(), indexes, map->Colors);
    }
    SavedImage* frame = quantised == GIF_OK ? GifMakeSavedImage(w->gif, nullptr) : nullptr;
    if (!frame) {
        std::free(indexes);
        GifFreeMapObject(map);
        return LUMO_ERR_FORMAT_LIBRARY;
    }
    frame->ImageDesc = GifImageDesc{0, 0, int(w->width), int(w->height), false, map};
    frame->RasterBits = indexes;
    GraphicsControlBlock gcb{DISPOSAL_UNSPECIFIED, false, int(delay / 10), NO_TRANSPARENT_COLOR};
    EGifGCBToSavedExtension(&gcb, w->gif, w->gif->ImageCount - 1);
    if (w->frames == 0) {
        static const GifByteType kLoop[3] = {1, 0, 0};
        GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks,
                             APPLICATION_EXT_FUNC_CODE, 11, (unsigned char*)"NETSCAPE2.0");
        GifAddExtensionBlock(&frame->ExtensionBlockCount, &frame->ExtensionBlocks,
                             CONTINUE_EXT_FUNC_CODE, 3, const_cast<GifByteType*>(kLoop));
        w->gif->SWidth = int(w->width);
        w->gif->SHeight = int(w->height);
    }
    ++w->frames;
    return LUMO_OK;
}

}  // namespace

LumoUInt open_writer(const char* path, const LumoGifSaveInfo* info, LumoGifWriter* writer) {
    if (!path || !writer) return LUMO_ERR_INVALID_ARG;
    auto w = std::unique_ptr<LumoGifWriterRecord>(new (std::nothrow) LumoGifWriterRecord);
    if (!w) return LUMO_ERR_NO_MEMORY;
    int error = 0;
    if (!w->file.create(native_path(path)) ||
        !(w->gif = EGifOpen(w.get(), write_to_file, &error))) {
        log_error("LumoImgFmt_OpenGifWriter: EGifOpenFileName fail, %s", path);
        return LUMO_ERR_FILE_ACCESS;
    }
    w->gif->SColorResolution = 8;
    w->gif->SBackGroundColor = 0;
    if (info) {
        w->width = info->width;
        w->height = info->height;
    }
    *writer = w.release();
    return LUMO_OK;
}

LumoUInt add_frame(LumoGifWriter writer, LumoUInt delay, LumoUInt background, LumoImage image) {
    if (!writer || !image) return LUMO_ERR_INVALID_ARG;
    LumoImageInfo ii;
    if (LumoUInt rc = LumoBase_GetImageInfo(image, &ii)) return rc;
    if (ii.type != LUMO_IMAGE_BINARY) return add_colour_frame(writer, delay, background, image);
    scoped_image gray;
    {
        whole_image whole(image);
        if (LumoUInt rc = LumoBase_CloneImage(image, LUMO_IMAGE_GRAY, ii.origin, gray.out()))
            return rc;
    }
    return add_colour_frame(writer, delay, background, gray.get());
}

// The file takes the target's place only once it is written whole: 4 when it cannot be.
LumoUInt close_writer(LumoGifWriter writer) {
    if (!writer) return LUMO_ERR_INVALID_ARG;
    writer->red.clear(), writer->green.clear(), writer->blue.clear();
    if (writer->gif->SWidth == 0) {
        writer->gif->SWidth = int(writer->width);
        writer->gif->SHeight = int(writer->height);
    }
    // The write closes and frees the file record but not its frames: they are freed here.
    GifFileType frames{};
    frames.SavedImages = writer->gif->SavedImages;
    frames.ImageCount = writer->gif->ImageCount;
    const bool written = EGifSpew(writer->gif) == GIF_OK;
    writer->gif = nullptr;  // closed and freed by the write
    GifFreeSavedImages(&frames);
    LumoUInt rc = written ? writer->file.commit() : LumoUInt(LUMO_ERR_FILE_ACCESS);
    if (rc) log_error("LumoImgFmt_CloseGifWriter: write fail");
    delete writer;
    return rc;
}

LumoUInt save(LumoImage image, const LumoGifSaveInfo* info, LumoUInt delay, LumoUInt background,
              const char* path) {
    if (!path) return LUMO_ERR_INVALID_ARG;
    LumoGifWriter writer = nullptr;
    if (LumoUInt rc = open_writer(path, info, &writer)) return rc;
    LumoUInt rc = add_frame(writer, delay, background, image);
    LumoUInt closed = close_writer(writer);
    return rc ? rc : closed;
}

namespace {

class gif_pages : public page_reader {
public:
    gif_pages(LumoGifReader reader, const LumoGifLoadInfo& info) : reader_(reader), info_(info) {}
    ~gif_pages() override { close_reader(reader_); }
    LumoUInt page_count(LumoUInt* count) override {
        *count = info_.frameCount;
        return LUMO_OK;
    }
    LumoUInt load_page(LumoUInt page, LumoImgFmtLoadInfo* info, LumoUInt imgType, LumoUInt origin,
                       LumoImage* image) override {
        if (!image && (imgType || origin)) return LUMO_ERR_INVALID_ARG;
        if (page >= info_.frameCount) return LUMO_ERR_INVALID_ARG;
        if (info)
            *info = LumoImgFmtLoadInfo{info_.width, info_.height, info_.colorResolution, 0, 0};
        if (!image) return LUMO_OK;
        return load_frame(reader_, page, nullptr, imgType, origin, image);
    }

private:
    LumoGifReader reader_;
    LumoGifLoadInfo info_;
};

class gif_frames_writer : public page_writer {
public:
    explicit gif_frames_writer(LumoGifWriter writer) : writer_(writer) {}
    ~gif_frames_writer() override {
        if (writer_) close_writer(writer_);
    }
    LumoUInt add_page(LumoImage image, const LumoImgFmtSaveInfo*) override {
        return add_frame(writer_, 50, 0xFFFFFFFFu, image);
    }
    LumoUInt close() override {
        LumoUInt rc = close_writer(writer_);
        writer_ = nullptr;
        return rc;
    }

private:
    LumoGifWriter writer_;
};

class gif_image_format : public image_format {
public:
    LumoUInt type() const override { return LUMO_IMGFMT_GIF; }
    bool multi_page() const override { return true; }
    LumoUInt check(const char* path, LumoUInt* found) const override {
        return gif::check(path, found);
    }
    LumoUInt load(const char* path, LumoImgFmtLoadInfo* info, LumoUInt imgType, LumoUInt origin,
                  LumoImage* image) const override {
        LumoGifLoadInfo gi{};
        LumoUInt rc = gif::load(path, info ? &gi : nullptr, nullptr, imgType, origin, image);
        if (rc == LUMO_OK && info)
            *info = LumoImgFmtLoadInfo{gi.width, gi.height, gi.colorResolution, 0, 0};
        return rc;
    }
    LumoUInt save(LumoImage image, const LumoImgFmtSaveInfo*, const char* path) const override {
        return gif::save(image, nullptr, 50, 0xFFFFFFFFu, path);
    }
    LumoUInt open_reader(const char* path, std::unique_ptr<page_reader>* out) const override {
        LumoGifLoadInfo info{};
        LumoGifReader reader = nullptr;
        if (LumoUInt rc = gif::open_reader(path, &info, &reader)) return rc;
        out->reset(new gif_pages(reader, info));
        return LUMO_OK;
    }
    LumoUInt open_writer(const char* path, std::unique_ptr<page_writer>* out) const override {
        LumoGifWriter writer = nullptr;
        if (LumoUInt rc = gif::open_writer(path, nullptr, &writer)) return rc;
        out->reset(new gif_frames_writer(writer));
        return LUMO_OK;
    }
};

}  // namespace
}  // namespace qarn::imgfmt::gif

namespace qarn::imgfmt {
const image_format& gif_format() {
    static const gif::gif_image_format format;
    return format;
}
}  // namespace qarn::imgfmt
