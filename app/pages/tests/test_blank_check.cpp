// The blank-page test over a set of pages: only the blank ones are found.
#include <gtest/gtest.h>

#include <QFile>
#include <cstring>

#include "QarnImgFmt.h"
#include "blank/blank_check.h"
#include "support/page_files.h"

using namespace pages_test;

namespace {

// Writes small sample pages to a temporary folder and asks isBlankPage about each by file name and
// page index. writeWhite supplies the blank one, an evenly light grey PNG, while the support
// helpers supply pages with content.
QString writeWhite(const QString& path, int w, int h) {
    ImagePtr image = makeImage(w, h, LUMO_IMAGE_GRAY);
    LumoImageInfo info{};
    unsigned char* data = nullptr;
    LumoBase_GetImageInfo(image.get(), &info);
    LumoBase_GetImageData(image.get(), &data);
    // Fills whole rows, padding included. The value 250 is slightly below full white, so the check
    // must accept paper that is not perfectly white.
    std::memset(data, 250, size_t(info.widthStep) * info.height);
    EXPECT_EQ(LumoImgFmt_SaveImage(image.get(), LUMO_IMGFMT_PNG, nullptr,
                                   QFile::encodeName(path).constData()),
              LUMO_OK);
    return path;
}

TEST(BlankCheck, OnlyTheBlankPagesOfASetAreFound) {
    TempDir dir;
    const struct {
        QString file;
        int index;
        bool blank;
    } pages[] = {
        {writeJpeg(dir.file("content.jpg"), 800, 600), 0, false},
        {writeWhite(dir.file("white.png"), 800, 600), 0, true},
        {writeTiff(dir.file("ramp.tif"), 2, 800, 600), 1, false},
        {dir.file("missing.jpg"), 0, false},
    };
    // The TIFF is asked for index 1, its second page. The last file is never created: a page that
    // cannot be read must count as not blank.
    for (const auto& p : pages) {
        LumoThumbItemInfo info;
        info.fileName = p.file;
        info.pageIndex = p.index;
        EXPECT_EQ(isBlankPage(info), p.blank) << p.file.toStdString();
    }
}

}  // namespace
