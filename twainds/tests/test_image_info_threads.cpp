// Image information and layout from the first queued image or the default A4 page, and the
// extended image information that answers barcodes as none.
#include <qarn_twain/memory.h>

#include "support/scanner_session.h"

using namespace qarn::twain;
using namespace qarn::twain::test;

namespace {

using ImageInfo = ScannerSession;

// Whole is signed and Frac counts upwards in 65536ths, so -0.5 is Whole -1 with Frac 0x8000: -1 +
// 32768 / 65536.
double inches(const TW_FIX32& f) { return f.Whole + f.Frac / 65536.0; }

}  // namespace

// Each case runs a full cycle of queue, enable, ask, reset and disable, so that the gray image
// starts from the same state as the colour one. The depth follows from the channels: 3 samples of
// 8 bits give 24, 1 sample gives 8.
TEST_F(ImageInfo, DescribesTheFirstQueuedImage) {
    const struct {
        int channels;
        TW_INT16 pixel_type, samples, bits;
    } cases[] = {{3, TWPT_RGB, 3, 24}, {1, TWPT_GRAY, 1, 8}};
    for (const auto& c : cases) {
        queue_image(30, 20, c.channels);
        enable_without_ui();
        TW_IMAGEINFO info{};
        ASSERT_EQ(call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
        EXPECT_EQ(field(info.ImageWidth), 30);
        EXPECT_EQ(field(info.ImageLength), 20);
        EXPECT_EQ(field(info.PixelType), c.pixel_type);
        EXPECT_EQ(field(info.SamplesPerPixel), c.samples);
        EXPECT_EQ(field(info.BitsPerPixel), c.bits);
        EXPECT_EQ(field(info.BitsPerSample[0]), 8);
        EXPECT_EQ(field(info.XResolution.Whole), 200);
        EXPECT_EQ(field(info.Compression), TWCP_NONE);
        TW_PENDINGXFERS pending{};
        // MSG_DISABLEDS belongs to state 5, and a ready transfer holds the source in state 6.
        // MSG_RESET drops the pending images and brings it back; without it the next pass could
        // not enable.
        scanner->end_scan();
        ASSERT_EQ(call(DG_CONTROL, DAT_PENDINGXFERS, MSG_RESET, &pending), TWRC_SUCCESS);
        TW_USERINTERFACE ui{};
        ASSERT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    }
}

TEST_F(ImageInfo, WithoutAnImageItIsTheDefaultPage) {
    enable_without_ui();
    // With nothing queued and the scan ended, there is no image to describe and the answer falls
    // back to A4 at 200 dpi: 210 mm / 25.4 * 200 = 1654 and 297 mm / 25.4 * 200 = 2339, rounded.
    scanner->end_scan();
    TW_IMAGEINFO info{};
    ASSERT_EQ(call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_SUCCESS);
    EXPECT_EQ(field(info.ImageWidth), 1654);
    EXPECT_EQ(field(info.ImageLength), 2339);
    EXPECT_EQ(field(info.BitsPerPixel), 24);
    EXPECT_EQ(field(info.PixelType), TWPT_RGB);
    EXPECT_EQ(field(info.XResolution.Whole), 200);
    // The same request has just succeeded, so the refusal comes from the null data pointer and not
    // from the state.
    EXPECT_EQ(call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, nullptr), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_BADVALUE);
}

TEST_F(ImageInfo, AnUnreadableHeaderFailsTheTransferBackToEnabled) {
    queue_image(30, 20, 3);
    enable_without_ui();
    // Set only after enabling, so that the failure meets the information request. An unreadable
    // header must not be covered by the default page: the call fails and the source is back in
    // state 5.
    scanner->header_fails.store(true);
    TW_IMAGEINFO info{};
    EXPECT_EQ(call(DG_IMAGE, DAT_IMAGEINFO, MSG_GET, &info), TWRC_FAILURE);
    EXPECT_EQ(ds->state(), 5);
    EXPECT_EQ(ds->ui_mode(), 3);
}

TEST_F(ImageInfo, TheLayoutIsTheDefaultPageAndCannotBeChanged) {
    TW_IMAGELAYOUT layout{};
    ASSERT_EQ(call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &layout), TWRC_SUCCESS);
    // The frame of the default page the image information describes: A4 at 200 dpi.
    EXPECT_EQ(inches(layout.Frame.Left), 0);
    EXPECT_EQ(inches(layout.Frame.Top), 0);
    // A fraction moves in steps of 1 / 65536, about 0.000015 inch, so 8.27 is not stored exactly;
    // the tolerance of 1e-4 allows for that.
    EXPECT_NEAR(inches(layout.Frame.Right), 1654 / 200.0, 1e-4);
    EXPECT_NEAR(inches(layout.Frame.Bottom), 2339 / 200.0, 1e-4);
    EXPECT_EQ(field(layout.DocumentNumber), 1u);
    EXPECT_EQ(field(layout.PageNumber), 1u);
    EXPECT_EQ(field(layout.FrameNumber), 1u);

    TW_IMAGELAYOUT same = layout;
    EXPECT_EQ(call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &same), TWRC_SUCCESS);
    TW_IMAGELAYOUT other = layout;
    // Only the whole part changes, from 8.27 to 11.27 inches, which is enough for a refusal. The
    // layout is read again below to show that the refused set left no trace.
    other.Frame.Right.Whole = 11;
    EXPECT_EQ(call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_SET, &other), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_BADVALUE);
    TW_IMAGELAYOUT again{};
    ASSERT_EQ(call(DG_IMAGE, DAT_IMAGELAYOUT, MSG_GET, &again), TWRC_SUCCESS);
    EXPECT_EQ(field(again.Frame.Right.Whole), layout.Frame.Right.Whole);
}

TEST_F(ImageInfo, ExtendedInfoAnswersBarcodesAsNoneAndLeavesTheItemsAlone) {
    ds->set_state(7);
    // Neither Item may be treated as a handle to free: the address of a plain int would raise the
    // unknown-handle counter, and freeing the real handle would lower the live count. Both counts
    // are taken after the allocation and compared after the call.
    int not_a_handle = 0;
    TW_HANDLE owned = QarnTwain_MemAllocate(16);
    const std::uint64_t live = QarnTwain_MemLiveHandles();
    const std::uint64_t unknown = processHandles().counters().unknownHandles;
    // TW_EXTIMAGEINFO declares a single Info entry, so a structure of the same layout makes room
    // for three.
    struct {
        TW_UINT32 NumInfos;
        TW_INFO Info[3];
    } ext{};
    ext.NumInfos = 3;
    ext.Info[0] = {TWEI_BARCODECOUNT,
                   TWTY_UINT16,
                   4,
                   {TWRC_SUCCESS},
                   reinterpret_cast<TW_UINTPTR>(&not_a_handle)};
    ext.Info[1] = {
        TWEI_BARCODETYPE, TWTY_UINT32, 2, {TWRC_SUCCESS}, reinterpret_cast<TW_UINTPTR>(owned)};
    ext.Info[2] = {TWEI_PAGESIDE, TWTY_UINT16, 1, {TWRC_SUCCESS}, 0};
    ASSERT_EQ(call(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, &ext), TWRC_SUCCESS);
    // The barcode entries are overwritten whatever they held: the count's 4 items of TWTY_UINT16
    // become one TWTY_UINT32 of 0. The page side is refused in its own ReturnCode while the call
    // as a whole succeeds.
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(field(ext.Info[i].ItemType), TWTY_UINT32);
        EXPECT_EQ(field(ext.Info[i].NumItems), 1);
        EXPECT_EQ(field(ext.Info[i].Item), 0u);
    }
    EXPECT_EQ(field(ext.Info[2].ReturnCode), TWRC_INFONOTSUPPORTED);
    EXPECT_EQ(QarnTwain_MemLiveHandles(), live);
    EXPECT_EQ(processHandles().counters().unknownHandles, unknown);
    // The entry's Item is 0 by now, so the handle kept in the local variable is the one to free.
    QarnTwain_MemFree(owned);

    ds->set_state(6);
    EXPECT_EQ(call(DG_IMAGE, DAT_EXTIMAGEINFO, MSG_GET, &ext), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_SEQERROR);
}
