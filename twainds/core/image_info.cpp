// What the source tells about an image before it moves it: DAT_IMAGEINFO and DAT_IMAGELAYOUT
// describe the first queued image (or a default A4 page before there is one), DAT_EXTIMAGEINFO
// answers the barcode entries as empty and every other entry as not supported.
#include <cmath>

#include "loader.h"
#include "source.h"

namespace qarn::twain {

namespace {

// The page described while no image is queued: A4 at 200 dots per inch.
constexpr SANE_Parameters k_default_header = {SANE_FRAME_RGB, 1, 4962, 1654, 2339, 8};
constexpr std::int32_t k_default_dpi = 200;

TW_FIX32 to_fix32(double value) {
    auto v = static_cast<std::int32_t>(std::lround(value * 65536.0));
    TW_FIX32 fix{};
    fix.Whole = static_cast<TW_INT16>(v >> 16);
    fix.Frac = static_cast<TW_UINT16>(v & 0xFFFF);
    return fix;
}

bool same_fix(const TW_FIX32& a, const TW_FIX32& b) {
    return a.Whole == b.Whole && a.Frac == b.Frac;
}

bool is_barcode_count(TW_UINT16 id) {
    return id == TWEI_BARCODECOUNT || id == TWEI_BARCODETYPE || id == TWEI_BARCODETEXTLENGTH;
}

}  // namespace

Result veyra_ds::imageInfoGet(pTW_IMAGEINFO data) {
    sane::ISaneInvoker* invoker = invoker_ref();
    if (!invoker) return Result::failure(ConditionCode::SeqError);
    SANE_Parameters header = k_default_header;
    std::int32_t dpi = k_default_dpi;
    bool from_flow = false;
    {
        std::lock_guard<std::mutex> lock(mutex);
        if (flow && flow->header.lines != 0) {
            header = flow->header;
            flow->header.lines = 0;  // it serves once
            from_flow = true;
        }
    }
    if (from_flow) {
        dpi = resolution.load();
    } else if (invoker->wait_image(-1) > 0) {
        std::uint32_t bytes = 0;
        if (!invoker->get_first_image_header(&header, &bytes, &dpi)) {
            ds_log("imageInfoGet is false");
            data->ImageLength = 0;
            set_ui_mode(3);
            std::int32_t error = invoker->last_error();
            release(invoker);
            return set_state_enabled_on_error(error, "imageInfoGet", ReturnCode::Failure);
        }
        resolution.store(dpi);
    }
    release(invoker);

    if (header.format == SANE_FRAME_RGB) {
        data->SamplesPerPixel = 3;
        data->BitsPerPixel = static_cast<TW_INT16>(3 * header.depth);
        for (int i = 0; i < 3; ++i) data->BitsPerSample[i] = static_cast<TW_INT16>(header.depth);
        data->PixelType = TWPT_RGB;
    } else {
        data->SamplesPerPixel = 1;
        data->BitsPerPixel = static_cast<TW_INT16>(header.depth);
        data->BitsPerSample[0] = static_cast<TW_INT16>(header.depth);
        if (header.format == SANE_FRAME_GRAY)
            data->PixelType = header.depth == 1 ? TWPT_BW : TWPT_GRAY;
    }
    data->ImageWidth = header.pixels_per_line;
    data->ImageLength = header.lines;
    data->Planar = 0;
    data->XResolution = data->YResolution = to_fix32(dpi);
    data->Compression = compression.load();
    ds_log("imageInfoGet: (%d * %d * %d), dpi = %d, compression-->%d pixelType-->%d planar-->%d",
           data->ImageWidth, data->ImageLength, data->BitsPerPixel, dpi, data->Compression,
           data->PixelType, 0);
    return Result::success();
}

Result veyra_ds::imageLayoutGet(TW_UINT16, pTW_IMAGELAYOUT data) {
    sane::ISaneInvoker* invoker = invoker_ref();
    if (!invoker) return Result::failure(ConditionCode::SeqError);
    // The frame of the page the image information describes.
    std::int32_t width = k_default_header.pixels_per_line, height = k_default_header.lines;
    std::int32_t dpi = k_default_dpi;
    if (invoker->wait_image(-1) > 0) {
        SANE_Parameters header{};
        std::uint32_t bytes = 0;
        std::int32_t got_dpi = 0;
        if (invoker->get_first_image_header(&header, &bytes, &got_dpi) && got_dpi > 0) {
            width = header.pixels_per_line;
            height = header.lines;
            dpi = got_dpi;
        }
    }
    release(invoker);
    data->Frame.Left = to_fix32(0);
    data->Frame.Top = to_fix32(0);
    data->Frame.Right = to_fix32(static_cast<double>(width) / dpi);
    data->Frame.Bottom = to_fix32(static_cast<double>(height) / dpi);
    data->DocumentNumber = data->PageNumber = data->FrameNumber = 1;
    return Result::success();
}

Result veyra_ds::imageLayoutSet(pTW_IMAGELAYOUT data) {
    // Nothing is stored: the scan area is set through the capabilities. Only the layout the
    // source would give is accepted.
    TW_IMAGELAYOUT now{};
    Result got = imageLayoutGet(MSG_GETDEFAULT, &now);
    if (!got.succeeded()) return got;
    const TW_FRAME& a = now.Frame;
    const TW_FRAME& b = data->Frame;
    bool same = same_fix(a.Left, b.Left) && same_fix(a.Top, b.Top) && same_fix(a.Right, b.Right) &&
                same_fix(a.Bottom, b.Bottom);
    return same ? Result::success() : Result::failure(ConditionCode::BadValue);
}

Result veyra_ds::imageLayoutReset(pTW_IMAGELAYOUT data) { return imageLayoutGet(MSG_GET, data); }

Result veyra_ds::extImageInfoGet(pTW_EXTIMAGEINFO data) {
    // The entries' Item fields are the application's: a barcode entry gets its value in place
    // and nothing the application put there is freed.
    for (TW_UINT32 i = 0; i < data->NumInfos; ++i) {
        TW_INFO& info = data->Info[i];
        if (is_barcode_count(info.InfoID)) {
            info.ItemType = TWTY_UINT32;
            info.NumItems = 1;
            info.Item = 0;
        } else if (info.InfoID != TWEI_BARCODETEXT) {
            info.ReturnCode = TWRC_INFONOTSUPPORTED;
        }
    }
    return Result::success();
}

}  // namespace qarn::twain
