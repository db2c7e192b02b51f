// Native and memory transfers: the DIB in one block of the manager's memory, strips that cover
// every row once, and the failures that hand the application nothing half done.
#include <qarn_twain/memory.h>

#include <cstring>
#include <vector>

#include "support/scanner_session.h"

using namespace qarn::twain;
using namespace qarn::twain::test;

namespace {

class Transfers : public ScannerSession {
protected:
    // An image of `rows` rows of `row` bytes after a header of 54 bytes, plus `tail` bytes.
    fake_image* queue_rows(int row, int rows, unsigned tail = 0) {
        std::vector<unsigned char> bytes(54 + static_cast<std::size_t>(row) * rows + tail);
        for (std::size_t i = 54; i < bytes.size(); ++i)
            bytes[i] = static_cast<unsigned char>(i * 7);
        auto* image = new fake_image(bytes, row, rows, 1, 54, row);
        scanner->queue(image);
        return image;
    }
    TW_UINT16 strip(std::vector<unsigned char>& buffer, TW_IMAGEMEMXFER* xfer) {
        *xfer = TW_IMAGEMEMXFER{};
        xfer->Memory.Flags = TWMF_APPOWNS | TWMF_POINTER;
        xfer->Memory.Length = static_cast<TW_UINT32>(buffer.size());
        xfer->Memory.TheMem = buffer.data();
        return call(DG_IMAGE, DAT_IMAGEMEMXFER, MSG_GET, xfer);
    }
};

}  // namespace

TEST_F(Transfers, NativeGivesThePackedDibInPieces) {
    fake_image* image = queue_image(37, 11, 3);
    image->piece = 100;  // a file-backed image offers one window at a time
    std::vector<unsigned char> bmp = make_bmp(37, 11, 3);
    enable_without_ui();
    const std::uint64_t live = QarnTwain_MemLiveHandles();
    TW_HANDLE dib = nullptr;
    ASSERT_EQ(call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_XFERDONE);
    ASSERT_NE(dib, nullptr);
    EXPECT_EQ(ds->state(), 7);
    const auto* p = static_cast<const unsigned char*>(QarnTwain_MemLock(dib));
    std::uint32_t bi_size = 0;
    std::memcpy(&bi_size, p, 4);
    EXPECT_EQ(bi_size, 40u);
    EXPECT_EQ(std::memcmp(p, bmp.data() + 14, bmp.size() - 14), 0);
    QarnTwain_MemUnlock(dib);
    QarnTwain_MemFree(dib);
    EXPECT_EQ(QarnTwain_MemLiveHandles(), live);
    EXPECT_EQ(scanner->transferred, 1);
    EXPECT_EQ(call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_SEQERROR);  // state 7
}

TEST_F(Transfers, NativeWhoseDataEndsEarlyHandsNothing) {
    fake_image* image = queue_image(37, 11, 3);
    image->stops_at = 500;
    enable_without_ui();
    const std::uint64_t live = QarnTwain_MemLiveHandles();
    TW_HANDLE dib = nullptr;
    EXPECT_EQ(call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_BUMMER);
    EXPECT_EQ(dib, nullptr);
    EXPECT_EQ(QarnTwain_MemLiveHandles(), live);
    EXPECT_EQ(ds->state(), 6);
    EXPECT_EQ(scanner->transferred, 0);
}

TEST_F(Transfers, NoImageAfterTheScanEndedFallsBackToEnabled) {
    const struct {
        std::int32_t error;
        TW_UINT16 rc, condition;
    } cases[] = {{257, TWRC_CANCEL, TWCC_SUCCESS}, {6, TWRC_FAILURE, TWCC_PAPERJAM}};
    for (const auto& c : cases) {
        enable_without_ui();
        scanner->end_scan(c.error);
        TW_HANDLE dib = nullptr;
        EXPECT_EQ(call(DG_IMAGE, DAT_IMAGENATIVEXFER, MSG_GET, &dib), c.rc);
        EXPECT_EQ(condition(), c.condition);
        EXPECT_EQ(ds->state(), 5);
        EXPECT_EQ(ds->ui_mode(), 3);
        TW_USERINTERFACE ui{};
        ASSERT_EQ(call(DG_CONTROL, DAT_USERINTERFACE, MSG_DISABLEDS, &ui), TWRC_SUCCESS);
    }
}

TEST_F(Transfers, MemoryStripsCoverEveryRowOnce) {
    queue_rows(1000, 100);
    enable_without_ui();
    std::vector<unsigned char> buffer(35000);
    const struct {
        TW_UINT16 rc;
        TW_UINT32 rows, y;
    } strips[] = {{TWRC_SUCCESS, 35, 0}, {TWRC_SUCCESS, 35, 35}, {TWRC_XFERDONE, 30, 70}};
    for (const auto& s : strips) {
        TW_IMAGEMEMXFER xfer;
        ASSERT_EQ(strip(buffer, &xfer), s.rc);
        EXPECT_EQ(field(xfer.Rows), s.rows);
        EXPECT_EQ(field(xfer.YOffset), s.y);
        EXPECT_EQ(field(xfer.BytesPerRow), 1000u);
        EXPECT_EQ(field(xfer.BytesWritten), s.rows * 1000);
        EXPECT_EQ(buffer[0], static_cast<unsigned char>((54 + s.y * 1000) * 7));
        EXPECT_EQ(ds->state(), 7);
    }
    EXPECT_EQ(scanner->transferred, 1);
}

TEST_F(Transfers, AMemoryBufferSmallerThanARowIsRefused) {
    queue_rows(1000, 100);
    enable_without_ui();
    std::vector<unsigned char> small(999), enough(100000);
    TW_IMAGEMEMXFER xfer;
    EXPECT_EQ(strip(small, &xfer), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_BADVALUE);
    EXPECT_EQ(ds->state(), 6);
    EXPECT_EQ(strip(enough, &xfer), TWRC_XFERDONE);  // the image was not consumed
    EXPECT_EQ(field(xfer.YOffset), 0u);
}

TEST_F(Transfers, AFailedStripReadIsAFailure) {
    fake_image* image = queue_rows(1000, 100);
    image->read_status = 268;
    enable_without_ui();
    std::vector<unsigned char> buffer(35000);
    TW_IMAGEMEMXFER xfer;
    EXPECT_EQ(strip(buffer, &xfer), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_BUMMER);
    EXPECT_EQ(ds->state(), 6);
    EXPECT_EQ(scanner->transferred, 0);
}

TEST_F(Transfers, ARemainderShorterThanARowEndsTheTransfer) {
    queue_rows(1000, 10, 10);
    enable_without_ui();
    std::vector<unsigned char> buffer(10000);
    TW_IMAGEMEMXFER xfer;
    ASSERT_EQ(strip(buffer, &xfer), TWRC_SUCCESS);
    EXPECT_EQ(field(xfer.Rows), 10u);
    ASSERT_EQ(strip(buffer, &xfer), TWRC_XFERDONE);
    EXPECT_EQ(field(xfer.BytesWritten), 10u);
    EXPECT_EQ(field(xfer.YOffset), 10u);
    EXPECT_EQ(field(xfer.Rows), 1u);  // the part of a row is a row of the strip
}

TEST_F(Transfers, EndOfTransferDropsAHalfDoneMemoryTransfer) {
    queue_rows(1000, 100);
    queue_rows(1000, 100);
    enable_without_ui();
    std::vector<unsigned char> buffer(35000);
    TW_IMAGEMEMXFER xfer;
    ASSERT_EQ(strip(buffer, &xfer), TWRC_SUCCESS);
    TW_UINT16 count = 0;
    ASSERT_EQ(end_transfer(&count), TWRC_SUCCESS);
    EXPECT_EQ(count, 1);
    ASSERT_EQ(strip(buffer, &xfer), TWRC_SUCCESS);
    EXPECT_EQ(field(xfer.YOffset), 0u);  // the next image, from its first row
}

TEST_F(Transfers, SetupMemoryGivesTheBufferSizes) {
    TW_SETUPMEMXFER setup{};
    ASSERT_EQ(call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(field(setup.MinBufSize), 6000u);
    EXPECT_EQ(field(setup.MaxBufSize), 36000000u);
    EXPECT_EQ(field(setup.Preferred), 36000000u);
    auto* image = new fake_image(std::vector<unsigned char>(54 + 16), 2481, 3508, 1, 54, 2481);
    scanner->queue(image);
    ASSERT_EQ(call(DG_CONTROL, DAT_SETUPMEMXFER, MSG_GET, &setup), TWRC_SUCCESS);
    EXPECT_EQ(field(setup.MinBufSize), 2481u);
    EXPECT_EQ(field(setup.MaxBufSize), 8713872u);
    EXPECT_EQ(field(setup.Preferred), 8713872u);
}
