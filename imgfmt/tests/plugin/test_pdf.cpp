// PDF through the shared library and its renderer plug-in: multi-page documents written and
// checked by other programs, pages read back at their zoom, files made by another program, and
// pages and sizes outside what the document holds.
#include <string>

#include "imgfmt_test_support.h"

using namespace qarn::imgfmt::test;

namespace {

// A one-page document with the given media box, its cross-reference left for the reader to
// rebuild.
std::string page_document(const std::string& mediaBox, int claimedPages = 1) {
    // The file has objects and a trailer but no xref table or startxref. claimedPages goes into
    // /Count alone, while /Kids holds one page whatever is claimed, so 1000 yields a page tree
    // whose count and content disagree. The media box is given in points, 72 to the inch.
    return "%PDF-1.4\n1 0 obj<</Type/Catalog/Pages 2 0 R>>endobj\n"
           "2 0 obj<</Type/Pages/Kids[3 0 R]/Count " +
           std::to_string(claimedPages) + ">>endobj\n3 0 obj<</Type/Page/Parent 2 0 R/MediaBox[" +
           mediaBox + "]>>endobj\ntrailer<</Root 1 0 R>>\n%%EOF\n";
}

void write_text(const std::string& path, const std::string& text) {
    write_bytes(path, std::vector<unsigned char>(text.begin(), text.end()));
}

// An ASSERT cannot be used in a function that returns a value, so a failure is only recorded here.
// Callers must test the handle for null before using it, and close it themselves.
LumoPdfReader open(const std::string& path) {
    LumoPdfReader reader = nullptr;
    EXPECT_EQ(LumoImgFmt_OpenPdfReader(path.c_str(), &reader), 0u) << path;
    return reader;
}

}  // namespace

// Four pages go through the page writer, then outside programs, the PDF reader and the generic
// image reader each look at the same closed file.
TEST(PdfDocuments, PagesAreWrittenInOrderAndReadBackAtTheirZoom) {
    TempDir dir;
    std::string path = dir.file("four.pdf");
    LumoPdfImageWriter writer = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenPdfImageWriter(path.c_str(), &writer), 0u);
    // Width, height, x and y resolution: the last page's directions differ.
    const LumoUInt sizes[4][4] = {
        {200, 100, 100, 100}, {300, 150, 150, 150}, {144, 72, 72, 72}, {200, 150, 100, 150}};
    // A page measures pixels * 72 / dpi points, so all four come out at 144 x 72: 200 * 72 / 100 =
    // 144 for the first, and 150 * 72 / 150 = 72 for the height of the last.
    for (const auto& s : sizes) {
        ImagePtr picture = make_pattern(s[0], s[1], LUMO_IMAGE_RGB, LUMO_ORIGIN_TOP_LEFT, s[2]);
        // make_pattern gives both directions one resolution, so y is set again here for the last
        // picture: 200 pixels at 100 dpi by 150 pixels at 150 dpi.
        LumoBase_SetImageDpi(picture.get(), s[2], s[3]);
        ASSERT_EQ(LumoImgFmt_SaveJpegImageToPdfImageWriter(writer, picture.get(), nullptr), 0u);
    }
    // The writer is closed first, since everything below reads the finished file by its path.
    ASSERT_EQ(LumoImgFmt_ClosePdfImageWriter(writer), 0u);
    std::vector<unsigned char> bytes = read_bytes(path);
    EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 8), "%PDF-1.4");

    // The outside programs are optional: where one is not installed its block is skipped and the
    // remaining checks still run.
    if (program_exists("/usr/bin/qpdf")) {
        EXPECT_EQ(run_program("/usr/bin/qpdf", {"--check", path}).status, 0);
    }
    if (program_exists("/usr/bin/pdfimages")) {
        RunResult r = run_program("/usr/bin/pdfimages", {"-list", path});
        EXPECT_EQ(r.status, 0);
        // Each row holds page, image number, type, width and height, spaced as pdfimages prints
        // its columns. The pixel sizes differ although the pages are equally large, which shows
        // that each picture was stored at its own size.
        for (const char* row : {"   1     0 image     200   100", "   2     1 image     300   150",
                                "   3     2 image     144    72", "   4     3 image     200   150"})
            EXPECT_NE(r.output.find(row), std::string::npos) << r.output;
    }
    if (program_exists("/usr/bin/pdftotext")) {
        EXPECT_EQ(run_program("/usr/bin/pdftotext", {path, dir.file("four.txt")}).status, 0);
    }

    LumoPdfReader reader = open(path);
    ASSERT_NE(reader, nullptr);
    LumoUInt count = 0;
    EXPECT_EQ(LumoImgFmt_GetPdfPageCount(reader, &count), 0u);
    EXPECT_EQ(count, 4u);
    for (LumoUInt i = 0; i < 4; ++i) {
        LumoPdfPageInfo info{};
        ASSERT_EQ(LumoImgFmt_GetPdfPageInfo(reader, i, &info), 0u);
        EXPECT_EQ(info.width, 144u) << i;  // every page is 2 x 1 inches
        EXPECT_EQ(info.height, 72u) << i;
        EXPECT_EQ(info.bitsPerPixel, 24u);
    }
    LumoImage image = nullptr;
    // Zoom 1 makes one pixel per point, so the page is 144 pixels wide at 72 dpi although its
    // stored picture is 300 wide.
    ASSERT_EQ(LumoImgFmt_LoadImageFromPdfReader(reader, 1, 1.0f, 1.0f, 0, 0, &image), 0u);
    ImagePtr page(image);
    EXPECT_EQ(info_of(page.get()).width, 144u);
    EXPECT_EQ(info_of(page.get()).type, LUMO_IMAGE_RGB);
    EXPECT_EQ(dpi_of(page.get()), 72u);
    // A zoom of 100 / 72 turns 144 x 72 points into 200 x 100 pixels, the size of the first
    // picture, so the two can be compared pixel by pixel. The previous image is already owned by
    // its ImagePtr, so the raw handle can be reused.
    ASSERT_EQ(LumoImgFmt_LoadImageFromPdfReader(reader, 0, 100.0f / 72, 100.0f / 72, 0, 0, &image),
              0u);
    ImagePtr full(image);
    ImagePtr original = make_pattern(200, 100, LUMO_IMAGE_RGB);
    // The page went through lossy JPEG coding and was rendered again, so the bytes may differ
    // within this tolerance.
    EXPECT_LE(max_difference(original.get(), full.get()), 64);
    LumoPdfPageInfo info{};
    // Page indexes start at 0, so 4 is the first one past the end.
    EXPECT_EQ(LumoImgFmt_GetPdfPageInfo(reader, 4, &info), 0x2001u);
    EXPECT_EQ(LumoImgFmt_LoadImageFromPdfReader(reader, 4, 1.0f, 1.0f, 0, 0, &image), 0x2001u);
    EXPECT_EQ(LumoImgFmt_ClosePdfReader(reader), 0u);

    LumoImageReader generic = nullptr;
    // The generic reader is given no zoom and renders at 200 dpi: 144 points * 200 / 72 = 400
    // pixels.
    ASSERT_EQ(LumoImgFmt_OpenImageReader(path.c_str(), 0, &generic), 0u);
    LumoImgFmtLoadInfo load{};
    ASSERT_EQ(LumoImgFmt_LoadImageFromReader(generic, 2, &load, 0, 0, &image), 0u);
    ImagePtr third(image);
    EXPECT_EQ(dpi_of(third.get()), 200u);
    EXPECT_EQ(info_of(third.get()).width, 400u);
    LumoImgFmt_CloseImageReader(generic);
}

// Pictures smaller than the smallest page (3 points: about 12 pixels at 300 dpi) are written on a
// page of that size, which other programs read; the picture keeps its pixels.
TEST(PdfDocuments, TinyPicturesArePaddedToTheSmallestPage) {
    TempDir dir;
    std::string path = dir.file("tiny.pdf");
    LumoPdfImageWriter writer = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenPdfImageWriter(path.c_str(), &writer), 0u);
    // At 300 dpi a pixel is 0.24 points. The first two pictures fall below 3 points in both
    // directions, while 20 x 1 is 4.8 x 0.24 points and needs padding in height only.
    const LumoUInt sizes[][2] = {{1, 1}, {3, 2}, {20, 1}};
    for (const auto& s : sizes) {
        ImagePtr picture = make_pattern(s[0], s[1], LUMO_IMAGE_RGB, LUMO_ORIGIN_TOP_LEFT, 300);
        EXPECT_EQ(LumoImgFmt_SaveJpegImageToPdfImageWriter(writer, picture.get(), nullptr), 0u)
            << s[0] << " x " << s[1];
    }
    ASSERT_EQ(LumoImgFmt_ClosePdfImageWriter(writer), 0u);
    if (program_exists("/usr/bin/qpdf")) {
        EXPECT_EQ(run_program("/usr/bin/qpdf", {"--check", path}).status, 0);
    }
    if (program_exists("/usr/bin/pdfimages")) {
        RunResult r = run_program("/usr/bin/pdfimages", {"-list", path});
        EXPECT_EQ(r.status, 0);
        for (const char* row : {"   1     0 image       1     1", "   2     1 image       3     2",
                                "   3     2 image      20     1"})
            EXPECT_NE(r.output.find(row), std::string::npos) << r.output;
    }
    LumoPdfReader reader = open(path);
    ASSERT_NE(reader, nullptr);
    LumoUInt count = 0;
    EXPECT_EQ(LumoImgFmt_GetPdfPageCount(reader, &count), 0u);
    EXPECT_EQ(count, 3u);
    LumoPdfPageInfo info{};
    ASSERT_EQ(LumoImgFmt_GetPdfPageInfo(reader, 2, &info), 0u);
    EXPECT_EQ(info.width, 5u);  // 20 pixels at 300 dpi: 4.8 points
    EXPECT_EQ(info.height, 3u);
    EXPECT_EQ(LumoImgFmt_ClosePdfReader(reader), 0u);
}

TEST(PdfDocuments, FilesOfAnotherProgramAndHandMadePagesAreRead) {
    TempDir dir;
    std::string ours = dir.file("ours.pdf");
    // At 72 dpi a pixel is one point, so this page is 80 x 40 points.
    ImagePtr picture = make_pattern(80, 40, LUMO_IMAGE_GRAY, LUMO_ORIGIN_TOP_LEFT, 72);
    ASSERT_EQ(LumoImgFmt_SavePdfJpegImage(picture.get(), nullptr, ours.c_str()), 0u);
    if (program_exists("/usr/bin/qpdf")) {
        std::string theirs = dir.file("theirs.pdf");
        // qpdf packs objects into compressed streams, which requires a cross-reference stream, and
        // reorders the file for linear reading. The reader thus meets a structure quite unlike the
        // plain objects of page_document.
        ASSERT_EQ(
            run_program("/usr/bin/qpdf", {"--object-streams=generate", "--linearize", ours, theirs})
                .status,
            0);
        LumoImage image = nullptr;
        LumoPdfPageInfo info{};
        ASSERT_EQ(LumoImgFmt_LoadPdfImage(theirs.c_str(), &info, 0, 0, &image), 0u);
        ImagePtr page(image);
        // The info describes the page in points, while the image is rendered at 200 dpi.
        EXPECT_EQ(info.width, 80u);
        EXPECT_EQ(dpi_of(page.get()), 200u);
    }
    std::string a4 = dir.file("a4.pdf");
    write_text(a4, page_document("0 0 595.28 841.89"));
    LumoPdfReader reader = open(a4);
    ASSERT_NE(reader, nullptr);
    LumoPdfPageInfo info{};
    ASSERT_EQ(LumoImgFmt_GetPdfPageInfo(reader, 0, &info), 0u);
    // Sizes are rounded up to whole points: 595.28 gives 596, where rounding to nearest would give
    // 595.
    EXPECT_EQ(info.width, 596u);
    EXPECT_EQ(info.height, 842u);
    LumoImgFmt_ClosePdfReader(reader);
}

// Text without the full %PDF mark is refused with 11, and text that has the mark but no usable
// document with 0x2001. Cases that open are rendered, then asked for pages that do not exist.
TEST(PdfDocuments, PagesOutsideTheDocumentOrBeyondThePageCapAreRefused) {
    TempDir dir;
    struct {
        const char* name;
        std::string text;
        LumoUInt open;  // the result of opening, then of rendering page 0 at 200 DPI
        LumoUInt render;
    } cases[] = {
        {"text.pdf", "hello, no document here\n", 11, 0},
        {"short.pdf", "%PD", 11, 0},
        {"broken.pdf", "%PDF-1.4 nothing else", 0x2001, 0},
        // 17000 x 17000 pixels at 200 DPI: beyond the cap, though the renderer could make it.
        {"huge.pdf", page_document("0 0 6120 6120"), 0, 0x2001},
        {"claims.pdf", page_document("0 0 100 100", 1000), 0, 0},
    };
    for (const auto& c : cases) {
        std::string path = dir.file(c.name);
        write_text(path, c.text);
        LumoPdfReader reader = nullptr;
        ASSERT_EQ(LumoImgFmt_OpenPdfReader(path.c_str(), &reader), c.open) << c.name;
        // There is no reader to use or close after a refused open, so the render value of such a
        // case is not looked at.
        if (c.open) continue;
        LumoImage image = nullptr;
        EXPECT_EQ(
            LumoImgFmt_LoadImageFromPdfReader(reader, 0, 200.0f / 72, 200.0f / 72, 0, 0, &image),
            c.render)
            << c.name;
        LumoBase_DestroyImage(image);
        // The count comes from the reader, because claims.pdf announces 1000 pages and holds one.
        // Whatever number is reported, the index equal to it lies past the end.
        LumoUInt count = 0;
        LumoImgFmt_GetPdfPageCount(reader, &count);
        EXPECT_EQ(LumoImgFmt_LoadImageFromPdfReader(reader, count, 1.0f, 1.0f, 0, 0, &image),
                  0x2001u)
            << c.name;
        // Index 500 is below the 1000 that claims.pdf announces, yet no page object stands behind
        // it, so the claimed count alone must not let it through.
        EXPECT_EQ(LumoImgFmt_LoadImageFromPdfReader(reader, 500, 1.0f, 1.0f, 0, 0, &image), 0x2001u)
            << c.name;
        LumoImgFmt_ClosePdfReader(reader);
    }
    LumoUInt found = 0;
    EXPECT_EQ(LumoImgFmt_CheckPdfFile(dir.file("missing.pdf").c_str(), &found), 9u);
    EXPECT_EQ(found, 0u);
    LumoPdfImageWriter writer = nullptr;
    // The folder "no" does not exist in the fresh temporary folder, so the failure has to show on
    // opening, before a page is added.
    EXPECT_EQ(LumoImgFmt_OpenPdfImageWriter(dir.file("no/such.pdf").c_str(), &writer), 4u);
}
