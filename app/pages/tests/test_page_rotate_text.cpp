// Automatic rotation: text pages stored at 0, 90, 180 and 270 degrees come out upright, turned by
// the text direction the OCR engine finds.
#include <gtest/gtest.h>

#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QTransform>

#include "QarnImgFmt.h"
#include "rotate/page_rotate.h"
#include "support/page_files.h"

using namespace pages_test;

namespace {

// The drawn page is both the source of the stored files and the expected result, so its format,
// RGB888, is the one the results are converted to before the comparison.
QImage drawTextPage() {
    QImage page(1240, 1000, QImage::Format_RGB888);
    // A new QImage holds undefined pixels until it is filled.
    page.fill(Qt::white);
    QPainter painter(&page);
    QFont font("DejaVu Serif");
    font.setPointSize(14);
    painter.setFont(font);
    painter.setPen(Qt::black);
    const char* lines[] = {"The quick brown fox jumps over the lazy dog.",
                           "Scanning documents with automatic rotation",
                           "keeps every page readable for its reader.",
                           "Invoices, letters and contracts are sorted",
                           "by the driver before they reach the folder.",
                           "Seven bright lanterns hung above the market."};
    int y = 200;
    for (const char* line : lines) {
        painter.drawText(150, y, QString::fromLatin1(line));
        // The height is taken from the painter's own metrics, so the spacing of one and a half
        // lines follows the font actually used, even a substitute. The y given to drawText is the
        // baseline.
        y += painter.fontMetrics().height() * 3 / 2;
    }
    return page;
}

TEST(PageRotateText, TextPagesAtEveryQuarterComeOutUpright) {
    LumoOCRMgr manager = nullptr;
    // One engine serves all four pages and is destroyed after the loop.
    ASSERT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_TESSERACT, &manager), 0u);
    const QImage upright = drawTextPage();
    TempDir dir;
    for (int degrees : {0, 90, 180, 270}) {
        const QString file = dir.file(QString("page%1.png").arg(degrees));
        // Positive angles turn clockwise in Qt, so the page stored at 90 degrees needs a
        // counter-clockwise turn. PNG is lossless, which allows an exact comparison later.
        ASSERT_TRUE(upright.transformed(QTransform().rotate(degrees)).save(file, "PNG"));
        LumoThumbItemInfo page;
        page.fileName = file;
        page.pageCount = 1;
        // The rotation number 0 would mean a clockwise turn in manual mode. In automatic mode the
        // direction found in the text decides.
        const RotateOutcome out = rotatePageFile(page, 0, true, manager);
        EXPECT_EQ(out.code, 0u) << degrees;
        // The page stored upright must be recognised as such and left unwritten.
        EXPECT_EQ(out.written, degrees != 0) << degrees;
        QImage result(file);
        // A quarter turn that was missed shows here as 1000 x 1240 instead of 1240 x 1000.
        ASSERT_EQ(result.size(), upright.size()) << degrees;
        // QImage compares unequal when the formats differ, so the loaded file is brought to RGB888
        // first.
        EXPECT_EQ(result.convertToFormat(QImage::Format_RGB888), upright) << degrees;
    }
    EXPECT_EQ(LumoImgProc_DestroyOCRMgr(manager), 0u);
}

}  // namespace
