// OFD: the package the writer makes, entry by entry and byte by byte, read back by the reader
// and by unzip; packages made by hand that the reader must follow or refuse.
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <regex>
#include <set>
#include <string>

#include "imgfmt_test_support.h"

using namespace qarn::imgfmt::test;

namespace {

// Programs independent of the library read the packages back, so a mistake shared by its writer
// and reader would still show. Tests that need them are skipped where they are not installed.
const char* const kUnzip = "/usr/bin/unzip";
const char* const kXmllint = "/usr/bin/xmllint";

// The -p option writes the entry's bare bytes to standard output, with no names or headings, which
// is what allows exact comparison of whole parts.
std::string part(const std::string& package, const std::string& name) {
    return run_program(kUnzip, {"-p", package, name}).output;
}

// A package of the given entries, each name with its text.
void make_zip(const std::string& path, const std::vector<std::pair<std::string, std::string>>& e) {
    int error = 0;
    // Truncating matters because callers write several packages to one path; entries of the one
    // before must not survive.
    zip_t* z = zip_open(path.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    ASSERT_NE(z, nullptr);
    for (const auto& [name, text] : e) {
        // libzip reads the data only when the archive is closed and then frees it itself, as the
        // last argument of zip_source_buffer asks. The copy therefore has to come from malloc and
        // must not be freed here. The extra byte keeps the request above zero for an empty text.
        void* copy = malloc(text.size() + 1);
        memcpy(copy, text.data(), text.size());
        zip_source_t* s = zip_source_buffer(z, copy, text.size(), 1);
        ASSERT_GE(zip_file_add(z, name.c_str(), s, ZIP_FL_OVERWRITE), 0);
    }
    // Nothing is written until the archive is closed, so this result covers all the entries added
    // above.
    ASSERT_EQ(zip_close(z), 0);
}

std::string jpeg_text(LumoUInt width, LumoUInt height) {
    ImagePtr picture = make_pattern(width, height, LUMO_IMAGE_RGB);
    LumoBuffer buffer = nullptr;
    EXPECT_EQ(LumoImgFmt_SaveJpegImageToBuffer(picture.get(), nullptr, &buffer), 0u);
    void* data = nullptr;
    LumoUInt64 size = 0;
    LumoBase_GetBufferData(buffer, &data);
    LumoBase_GetBufferSize(buffer, &size);
    // The string serves as a byte container and is built from pointer and length, because JPEG
    // data contains zero bytes. It copies the data before the buffer goes.
    std::string out(static_cast<const char*>(data), size_t(size));
    LumoBase_DestroyBuffer(buffer);
    return out;
}

// The hand-made parts hold only the elements the reader needs and do not declare the ofd prefix,
// and the reader is expected to take them like that.
std::string document_xml(const std::string& baseLoc) {
    return "<ofd:Document><ofd:Pages><ofd:Page ID=\"1\" BaseLoc=\"" + baseLoc +
           "\"/></ofd:Pages></ofd:Document>";
}

std::string content_xml(const std::string& layers) {
    return "<ofd:Page><ofd:Content>" + layers + "</ofd:Content></ofd:Page>";
}

// The media ID is fixed at 2, so a layer reaches this file by naming ResourceID 2.
std::string res_xml(const std::string& media) {
    return "<ofd:Res><ofd:MultiMedias><ofd:MultiMedia ID=\"2\"><ofd:MediaFile>" + media +
           "</ofd:MediaFile></ofd:MultiMedia></ofd:MultiMedias></ofd:Res>";
}

// What xmllint finds by the XPath in a part of the package (empty when nothing matches), after
// checking that the part parses.
std::string xpath(const std::string& package, const std::string& name, const std::string& path) {
    TempDir dir;
    const std::string file = dir.file("part.xml");
    FILE* f = std::fopen(file.c_str(), "wb");
    const std::string text = part(package, name);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fclose(f);
    // A part that is not well-formed is reported here with its text, since the query below would
    // otherwise just find nothing.
    EXPECT_EQ(run_program(kXmllint, {"--noout", file}, true).status, 0) << name << "\n" << text;
    // The command line gives no way to bind the ofd prefix, so expressions have to match elements
    // by local-name().
    std::string found = run_program(kXmllint, {"--xpath", path, file}).output;
    while (!found.empty() && found.back() == '\n') found.pop_back();
    return found;
}

// Returns the first capture group of each match in order, so a pattern must contain a group. The
// expression is a named local because the iterators keep pointing to it.
std::vector<std::string> matches(const std::string& text, const std::string& pattern) {
    std::vector<std::string> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it)
        found.push_back((*it)[1].str());
    return found;
}

// Every ID of the document's parts (its pages' contents and the three document parts), and its
// MaxUnitID.
std::vector<std::string> document_ids(const std::string& package, int pages, long* max_unit_id) {
    // Pages are looked up under the names the writer gives them, numbered from 0, so the page
    // count passed in must be the number written.
    std::vector<std::string> names = {"Doc_0/Document.xml", "Doc_0/DocumentRes.xml",
                                      "Doc_0/PublicRes.xml"};
    for (int n = 0; n < pages; ++n)
        names.push_back("Doc_0/Pages/Page_" + std::to_string(n) + "/Content.xml");
    std::vector<std::string> ids;
    for (const std::string& name : names) {
        // Asking for the attribute named ID first matters: on the raw text the pattern would also
        // match the end of ResourceID. Repeated values are kept, which lets callers detect
        // duplicates by comparing with a set.
        const std::vector<std::string> found =
            matches(xpath(package, name, "//@ID"), "ID=\"([0-9]+)\"");
        ids.insert(ids.end(), found.begin(), found.end());
    }
    *max_unit_id =
        std::stol(xpath(package, "Doc_0/Document.xml", "string(//*[local-name()='MaxUnitID'])"));
    return ids;
}

// Counts one line for each name in the temporary folder, hidden ones included. Taken before and
// after a write, the two counts show whether working files were left behind.
size_t temp_entries() {
    char folder[1024];
    LumoBase_GetTmpPath(folder, sizeof folder);
    RunResult r = run_program("/usr/bin/ls", {"-A", folder});
    return size_t(std::count(r.output.begin(), r.output.end(), '\n'));
}

}  // namespace

// Checks the writer's output exactly, both entry order and text, then reads the same package back.
// A deliberate change of layout, spacing or numbering in the writer has to be made here too.
TEST(OfdPackages, ThreePagesGiveTheLayoutAndReadBack) {
    if (!program_exists(kUnzip)) GTEST_SKIP() << "unzip missing";
    TempDir dir;
    std::string path = dir.file("three.ofd");
    const size_t tempBefore = temp_entries();
    LumoOfdImageWriter writer = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenOfdImageWriter(path.c_str(), &writer), 0u);
    for (LumoUInt i = 0; i < 3; ++i) {
        // 254 dpi is ten pixels to the millimetre, which makes the sizes easy to follow: the third
        // page is 62 by 40 pixels and so 6.2 by 4 mm. The widths differ so that a mixed-up page
        // would be noticed.
        ImagePtr picture = make_pattern(60 + i, 40, LUMO_IMAGE_RGB, LUMO_ORIGIN_TOP_LEFT, 254);
        ASSERT_EQ(LumoImgFmt_SaveJpegImageToOfdImageWriter(writer, picture.get(), nullptr), 0u);
    }
    ASSERT_EQ(LumoImgFmt_CloseOfdImageWriter(writer), 0u);
    EXPECT_EQ(temp_entries(), tempBefore);

    // zipinfo -1 lists bare names in archive order. Document.xml and DocumentRes.xml come last
    // because they list the pages and images, which are not all known until the writer is closed.
    RunResult list = run_program("/usr/bin/zipinfo", {"-1", path});
    EXPECT_EQ(list.output,
              "Doc_0/\nDoc_0/Pages/\nDoc_0/Res/\nOFD.xml\nDoc_0/PublicRes.xml\n"
              "Doc_0/Res/image_0.jpg\nDoc_0/Pages/Page_0/\nDoc_0/Pages/Page_0/Content.xml\n"
              "Doc_0/Res/image_1.jpg\nDoc_0/Pages/Page_1/\nDoc_0/Pages/Page_1/Content.xml\n"
              "Doc_0/Res/image_2.jpg\nDoc_0/Pages/Page_2/\nDoc_0/Pages/Page_2/Content.xml\n"
              "Doc_0/Document.xml\nDoc_0/DocumentRes.xml\n");
    const std::string ns = "xmlns:ofd=\"http://www.ofdspec.org/2016\"";
    // Without text each page takes a block of ten IDs: page n is 10n + 1, its image 10n + 2, its
    // layer 10n + 3 and the image object 10n + 4. Three pages therefore give 1, 11 and 21, and
    // MaxUnitID is 3 * 10 + 2 = 32.
    EXPECT_EQ(part(path, "Doc_0/Document.xml"),
              "<ofd:Document " + ns +
                  ">\r\n    <ofd:CommonData>\r\n"
                  "        <ofd:MaxUnitID>32</ofd:MaxUnitID>\r\n        <ofd:PageArea>\r\n"
                  "            <ofd:PhysicalBox>0.000000 0.000000 210.000000 297.000000"
                  "</ofd:PhysicalBox>\r\n        </ofd:PageArea>\r\n"
                  "        <ofd:PublicRes>PublicRes.xml</ofd:PublicRes>\r\n"
                  "        <ofd:DocumentRes>DocumentRes.xml</ofd:DocumentRes>\r\n"
                  "    </ofd:CommonData>\r\n    <ofd:Pages>\r\n"
                  "        <ofd:Page ID=\"1\" BaseLoc=\"Pages/Page_0/Content.xml\"/>\r\n"
                  "        <ofd:Page ID=\"11\" BaseLoc=\"Pages/Page_1/Content.xml\"/>\r\n"
                  "        <ofd:Page ID=\"21\" BaseLoc=\"Pages/Page_2/Content.xml\"/>\r\n"
                  "    </ofd:Pages>\r\n</ofd:Document>\r\n");
    // The third page continues the numbering with layer 23 and object 24, and ResourceID 22 names
    // its image. The CTM stretches the unit square of the image to the 6.2 by 4 mm of the page.
    EXPECT_EQ(
        part(path, "Doc_0/Pages/Page_2/Content.xml"),
        "<ofd:Page " + ns +
            ">\r\n    <ofd:Area>\r\n"
            "        <ofd:PhysicalBox>0.000000 0.000000 6.200000 4.000000</ofd:PhysicalBox>\r\n"
            "    </ofd:Area>\r\n    <ofd:Content>\r\n"
            "        <ofd:Layer ID=\"23\" Type=\"Background\">\r\n"
            "            <ofd:ImageObject ID=\"24\" Boundary=\"0.000000 0.000000 6.200000 "
            "4.000000\" ResourceID=\"22\" CTM=\"6.200000 0 0 4.000000 0 0\"/>\r\n"
            "        </ofd:Layer>\r\n    </ofd:Content>\r\n</ofd:Page>\r\n");
    // ID 12 is the second page's image, the number that page's ResourceID has to match.
    std::string res = part(path, "Doc_0/DocumentRes.xml");
    EXPECT_NE(res.find("<ofd:MultiMedia Type=\"Image\" ID=\"12\">\r\n            "
                       "<ofd:MediaFile>image_1.jpg</ofd:MediaFile>"),
              std::string::npos)
        << res;
    std::string entry = part(path, "OFD.xml");
    // Searching backwards from position 0 can only match at the very start, so this tests how the
    // part begins.
    EXPECT_EQ(entry.rfind("<ofd:OFD " + ns + " DocType=\"OFD\" Version=\"1.0\">\r\n", 0), 0u);
    EXPECT_NE(entry.find("<ofd:DocRoot>Doc_0/Document.xml</ofd:DocRoot>"), std::string::npos);
    // No page here has text, so the font list is empty; it gets an entry once words are written.
    EXPECT_EQ(part(path, "Doc_0/PublicRes.xml"),
              "<ofd:Res " + ns + " BaseLoc=\"Res\">\r\n    <ofd:Fonts/>\r\n</ofd:Res>\r\n");

    LumoOfdReader reader = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenOfdReader(path.c_str(), &reader), 0u);
    LumoUInt count = 0;
    EXPECT_EQ(LumoImgFmt_GetOfdPageCount(reader, &count), 0u);
    EXPECT_EQ(count, 3u);
    LumoPdfPageInfo info{};
    // Pages count from 0 and the size is in pixels, so index 2 gives the 62 of the third picture.
    ASSERT_EQ(LumoImgFmt_GetOfdPageInfo(reader, 2, &info), 0u);
    EXPECT_EQ(info.width, 62u);
    EXPECT_EQ(info.bitsPerPixel, 24u);
    LumoImage a = nullptr, b = nullptr;
    ASSERT_EQ(LumoImgFmt_LoadImageFromOfdReader(reader, 1, 1.0f, 1.0f, 0, 0, &a), 0u);
    // The two loads differ only in their scale factors and must give identical pixels: the page's
    // stored image is returned as it is, not drawn at a zoom.
    ASSERT_EQ(LumoImgFmt_LoadImageFromOfdReader(reader, 1, 3.0f, 3.0f, 0, 0, &b), 0u);
    ImagePtr first(a), second(b);
    EXPECT_EQ(max_difference(first.get(), second.get()), 0);
    ImagePtr original = make_pattern(61, 40, LUMO_IMAGE_RGB);
    // The second page was made 61 pixels wide. The tolerance allows for JPEG loss.
    EXPECT_LE(max_difference(original.get(), first.get()), 48);
    // With three pages index 3 is one past the end and is refused as a bad argument.
    EXPECT_EQ(LumoImgFmt_GetOfdPageInfo(reader, 3, &info), 3u);
    EXPECT_EQ(LumoImgFmt_CloseOfdReader(reader), 0u);
}

TEST(OfdPackages, PageSizesFollowTheResolutionAndAnEmptyPackageReads) {
    if (!program_exists(kUnzip)) GTEST_SKIP() << "unzip missing";
    TempDir dir;
    std::string path = dir.file("a4.ofd");
    ImagePtr page = make_pattern(2480, 3508, LUMO_IMAGE_GRAY, LUMO_ORIGIN_TOP_LEFT, 300);
    ASSERT_EQ(LumoImgFmt_SaveOfdJpegImage(page.get(), nullptr, path.c_str()), 0u);
    // 2480 pixels at 300 dpi are 2480 * 25.4 / 300 = 209.9733 mm, and 3508 are 297.0107 mm. The
    // last digits show single precision, so a change in the order of the arithmetic can alter this
    // string.
    EXPECT_NE(
        part(path, "Doc_0/Pages/Page_0/Content.xml").find("CTM=\"209.973328 0 0 297.010651 0 0\""),
        std::string::npos);
    ImagePtr small = make_pattern(236, 118, LUMO_IMAGE_GRAY, LUMO_ORIGIN_TOP_LEFT, 72);
    // The resolution in the save settings wins over the picture's own 72 dpi. 118 per centimetre
    // is first rounded to 300 dpi, so 236 pixels give 236 * 25.4 / 300 = 19.9813 mm and not an
    // even 20.
    LumoJpegSaveInfo perCentimetre{80, 2, 118, 118};
    ASSERT_EQ(LumoImgFmt_SaveOfdJpegImage(small.get(), &perCentimetre, path.c_str()), 0u);
    EXPECT_NE(part(path, "Doc_0/Pages/Page_0/Content.xml")
                  .find("<ofd:PhysicalBox>0.000000 0.000000 19.981333 9.990666</ofd:PhysicalBox>"),
              std::string::npos);
    // Each direction by its own resolution: 200 pixels at 100 DPI, 150 at 150 DPI.
    ImagePtr uneven = make_pattern(200, 150, LUMO_IMAGE_GRAY, LUMO_ORIGIN_TOP_LEFT, 100);
    // The pattern helper takes one resolution for both directions, so the uneven pair is set
    // afterwards.
    LumoBase_SetImageDpi(uneven.get(), 100, 150);
    ASSERT_EQ(LumoImgFmt_SaveOfdJpegImage(uneven.get(), nullptr, path.c_str()), 0u);
    const std::string content = part(path, "Doc_0/Pages/Page_0/Content.xml");
    const size_t box = content.find("<ofd:PhysicalBox>");
    ASSERT_NE(box, std::string::npos) << content;
    float x = 0, y = 0, width = 0, height = 0;
    // The opening tag is 17 characters long, so scanning starts at the first number.
    ASSERT_EQ(std::sscanf(content.c_str() + box + 17, "%f %f %f %f", &x, &y, &width, &height), 4);
    // 200 / 100 * 25.4 is 50.8 and 150 / 150 * 25.4 is 25.4. Swapping the two resolutions would
    // give 33.9 and 38.1.
    EXPECT_NEAR(width, 50.8f, 0.001f);
    EXPECT_NEAR(height, 25.4f, 0.001f);

    std::string empty = dir.file("empty.ofd");
    LumoOfdImageWriter writer = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenOfdImageWriter(empty.c_str(), &writer), 0u);
    ASSERT_EQ(LumoImgFmt_CloseOfdImageWriter(writer), 0u);
    std::string doc = part(empty, "Doc_0/Document.xml");
    // With no pages the formula for MaxUnitID leaves just the 2.
    EXPECT_NE(doc.find("<ofd:MaxUnitID>2</ofd:MaxUnitID>"), std::string::npos);
    EXPECT_NE(doc.find("<ofd:Pages/>"), std::string::npos);
    EXPECT_NE(part(empty, "Doc_0/DocumentRes.xml").find("<ofd:MultiMedias/>"), std::string::npos);
    LumoOfdReader reader = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenOfdReader(empty.c_str(), &reader), 0u);
    // Starting from 9 shows that the reader really stores the zero.
    LumoUInt count = 9;
    EXPECT_EQ(LumoImgFmt_GetOfdPageCount(reader, &count), 0u);
    EXPECT_EQ(count, 0u);
    LumoImgFmt_CloseOfdReader(reader);
    EXPECT_EQ(LumoImgFmt_OpenOfdImageWriter(dir.file("no/such.ofd").c_str(), &writer), 4u);
}

TEST(OfdPackages, HandMadePackagesAreFollowedOrRefused) {
    TempDir dir;
    const std::string jpeg = jpeg_text(30, 20);
    // ResourceID 9 is defined nowhere, so a reader that took the first layer it met would find no
    // image. It has to go on to the background layer.
    const std::string other =
        "<ofd:Layer Type=\"Body\"><ofd:ImageObject ResourceID=\"9\"/></ofd:Layer>";
    // The type is in lower case here while the writer uses a capital, so the reader has to compare
    // it without regard to case.
    const std::string background =
        "<ofd:Layer Type=\"background\"><ofd:ImageObject ResourceID=\"2\"/></ofd:Layer>";
    // The cases with a path leading outside, and the one with an overlong name, do contain an
    // entry under that very name. The refusal must therefore come from the name itself and not
    // from a missing entry.
    struct {
        const char* name;
        // The lower case package differs from its references in case only, down to A.JPG against
        // a.jpg, and must still be followed.
        std::vector<std::pair<std::string, std::string>> entries;
        // Checking only looks for the document part and does not parse it: the case that is not
        // XML passes the check and fails with 3 on loading.
        LumoUInt check;
        LumoUInt load;  // page 0's image
    } cases[] = {
        {"second layer",
         {{"Doc_0/Document.xml", document_xml("Pages/P/Content.xml")},
          {"Doc_0/Pages/P/Content.xml", content_xml(other + background)},
          {"Doc_0/DocumentRes.xml", res_xml("a.jpg")},
          {"Doc_0/Res/a.jpg", jpeg}},
         0,
         0},
        {"lower case names",
         {{"doc_0/document.xml", document_xml("Pages/P/Content.xml")},
          {"doc_0/pages/p/content.xml", content_xml(background)},
          {"doc_0/documentres.xml", res_xml("a.jpg")},
          {"doc_0/res/A.JPG", jpeg}},
         0,
         0},
        {"no document part", {{"OFD.xml", "<ofd:OFD/>"}}, 0x2001, 0x2001},
        {"document not XML", {{"Doc_0/Document.xml", "<<<"}}, 0, 3},
        {"page outside the package",
         {{"Doc_0/Document.xml", document_xml("../Secret/Content.xml")},
          {"Doc_0/../Secret/Content.xml", content_xml(background)},
          {"Doc_0/DocumentRes.xml", res_xml("a.jpg")},
          {"Doc_0/Res/a.jpg", jpeg}},
         0,
         0x2001},
        {"media outside the package",
         {{"Doc_0/Document.xml", document_xml("Pages/P/Content.xml")},
          {"Doc_0/Pages/P/Content.xml", content_xml(background)},
          {"Doc_0/DocumentRes.xml", res_xml("../../a.jpg")},
          {"Doc_0/Res/../../a.jpg", jpeg}},
         0,
         0x2001},
        {"name too long",
         {{"Doc_0/Document.xml", document_xml(std::string(130, 'x'))},
          {"Doc_0/" + std::string(130, 'x'), content_xml(background)},
          {"Doc_0/DocumentRes.xml", res_xml("a.jpg")},
          {"Doc_0/Res/a.jpg", jpeg}},
         0,
         0x2001},
    };
    for (const auto& c : cases) {
        std::string path = dir.file("hand.ofd");
        make_zip(path, c.entries);
        LumoUInt found = 0;
        EXPECT_EQ(LumoImgFmt_CheckOfdFile(path.c_str(), &found), c.check) << c.name;
        LumoImage image = nullptr;
        // A package that fails the check must fail the load with the same code; the load value
        // counts only once the check has passed.
        EXPECT_EQ(LumoImgFmt_LoadOfdImage(path.c_str(), nullptr, 0, 0, &image),
                  c.check ? c.check : c.load)
            << c.name;
        ImagePtr held(image);
        if (c.check == 0 && c.load == 0) {
            // 30 is the width of the JPEG put into the package, so the image found is the intended
            // one.
            EXPECT_EQ(info_of(image).width, 30u) << c.name;
        }
    }
    std::string text = dir.file("text.ofd");
    write_bytes(text, {'n', 'o', 't', ' ', 'z', 'i', 'p'});
    LumoUInt found = 0;
    // Something that is no zip at all gives 11, apart from the 0x2001 of a zip without a document
    // and the 9 of a missing file.
    EXPECT_EQ(LumoImgFmt_CheckOfdFile(text.c_str(), &found), 11u);
    EXPECT_EQ(LumoImgFmt_CheckOfdFile(dir.file("none.ofd").c_str(), &found), 9u);
}

TEST(OfdPackages, AnImageInflatedFromDeflatedFillerIsRefusedAndLoadsStored) {
    // A white page: its JPEG data deflates a hundredfold, which no photographed page does.
    LumoImage white = nullptr;
    ASSERT_EQ(LumoBase_CreateImage(4000, 4000, LUMO_IMAGE_GRAY, LUMO_ORIGIN_TOP_LEFT, &white), 0u);
    ImagePtr held_white(white);
    unsigned char* pixels = nullptr;
    LumoBase_GetImageData(white, &pixels);
    // The row stride can be larger than 4000 because of padding, so it is the stride that is
    // multiplied by the height, widened to size_t first.
    std::memset(pixels, 255, size_t(info_of(white).widthStep) * 4000);
    LumoBuffer buffer = nullptr;
    ASSERT_EQ(LumoImgFmt_SaveJpegImageToBuffer(white, nullptr, &buffer), 0u);
    void* data = nullptr;
    LumoUInt64 size = 0;
    LumoBase_GetBufferData(buffer, &data);
    LumoBase_GetBufferSize(buffer, &size);
    // The bytes are copied into a string before the buffer that owns them is destroyed on the next
    // line.
    const std::string jpeg(static_cast<const char*>(data), size_t(size));
    LumoBase_DestroyBuffer(buffer);
    const std::string background =
        "<ofd:Layer Type=\"Background\"><ofd:ImageObject ResourceID=\"2\"/></ofd:Layer>";
    TempDir dir;
    // Both packages hold the same entries and differ only in how the image is compressed, so the
    // compression alone decides between loading and refusal.
    for (const bool stored : {true, false}) {
        const std::string path = dir.file(stored ? "stored.ofd" : "deflated.ofd");
        make_zip(path, {{"Doc_0/Document.xml", document_xml("Pages/P/Content.xml")},
                        {"Doc_0/Pages/P/Content.xml", content_xml(background)},
                        {"Doc_0/DocumentRes.xml", res_xml("a.jpg")},
                        {"Doc_0/Res/a.jpg", jpeg}});
        int error = 0;
        // The package is opened again without the truncate flag, since make_zip leaves the choice
        // of compression to libzip and here it has to be fixed for one entry.
        zip_t* z = zip_open(path.c_str(), 0, &error);
        ASSERT_NE(z, nullptr);
        const zip_int64_t entry = zip_name_locate(z, "Doc_0/Res/a.jpg", 0);
        ASSERT_GE(entry, 0);
        ASSERT_EQ(zip_set_file_compression(z, zip_uint64_t(entry),
                                           stored ? ZIP_CM_STORE : ZIP_CM_DEFLATE, 9),
                  0);
        // Closing rewrites the archive with the image entry in the chosen method; until then the
        // file on disk is unchanged.
        ASSERT_EQ(zip_close(z), 0);
        LumoImage image = nullptr;
        LumoPdfPageInfo info{};
        EXPECT_EQ(LumoImgFmt_LoadOfdImage(path.c_str(), &info, 0, 0, &image), stored ? 0u : 0x2001u)
            << stored;
        ImagePtr held(image);
        EXPECT_EQ(info.width, 4000u) << stored;  // the header is read either way
        if (stored) {
            EXPECT_EQ(info_of(image).height, 4000u);
        }
    }
}

TEST(OfdPackages, ATextLayerHoldsEachWordInvisiblyOverItsBox) {
    if (!program_exists(kUnzip) || !program_exists(kXmllint)) GTEST_SKIP() << "unzip or xmllint";
    TempDir dir;
    const std::string path = dir.file("words.ofd");
    LumoOfdImageWriter writer = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenOfdImageWriter(path.c_str(), &writer), 0u);
    // At 300 dpi the page is 50.8 by 25.4 mm, and the word boxes below are given in pixels of this
    // picture as left, top, right and bottom.
    ImagePtr picture = make_pattern(600, 300, LUMO_IMAGE_RGB, LUMO_ORIGIN_TOP_LEFT, 300);
    const LumoOfdTextWord first[] = {
        {"Harbour", 30, 60, 330, 120},     {"汉字", 30, 150, 130, 200},
        {"a<b&c", 200, 150, 290, 200},     {"  ", 0, 0, 10, 10},  // no text: left out
        {nullptr, 0, 0, 10, 10},                                  // none at all
        {"empty", 40, 40, 40, 60},                                // no box
        {"tab\there", 300, 210, 500, 260},
    };
    // The count passed is 7, the full array. The writer itself drops the blank word, the null one
    // and the one whose box has no width, which leaves four.
    ASSERT_EQ(
        LumoImgFmt_SaveJpegImageToOfdImageWriterWithText(writer, picture.get(), nullptr, first, 7),
        0u);
    // A page without words sits between two with words, to show that text neither leaks into it
    // nor breaks the numbering after it.
    ASSERT_EQ(LumoImgFmt_SaveJpegImageToOfdImageWriter(writer, picture.get(), nullptr), 0u);
    const LumoOfdTextWord third[] = {{"Lighthouse", 10, 10, 210, 60}};
    ASSERT_EQ(
        LumoImgFmt_SaveJpegImageToOfdImageWriterWithText(writer, picture.get(), nullptr, third, 1),
        0u);
    ASSERT_EQ(LumoImgFmt_CloseOfdImageWriter(writer), 0u);

    const std::string code = "//*[local-name()='TextCode']/text()";
    // xmllint prints text nodes as XML, so the escapes the writer had to add for < and & are
    // visible. The tab has become a space.
    EXPECT_EQ(xpath(path, "Doc_0/Pages/Page_0/Content.xml", code),
              "Harbour\n汉字\na&lt;b&amp;c\ntab here");
    EXPECT_EQ(xpath(path, "Doc_0/Pages/Page_1/Content.xml", code), "");
    EXPECT_EQ(xpath(path, "Doc_0/Pages/Page_2/Content.xml", code), "Lighthouse");
    // Invisible, glyphs spread over the box, the box in millimetres at 300 dpi.
    const std::string page0 = part(path, "Doc_0/Pages/Page_0/Content.xml");
    // 30 and 60 pixels at 300 dpi are 2.54 and 5.08 mm. The width of 300 pixels is 25.4 mm but
    // comes out just below it in single precision, so the match stops after 25.39.
    EXPECT_NE(page0.find("Boundary=\"2.540000 5.080000 25.39"), std::string::npos) << page0;
    // The text size is the height of the box: 60 pixels, or 5.08 mm.
    EXPECT_NE(page0.find("Size=\"5.080000\""), std::string::npos) << page0;
    // Harbour has seven letters and so six steps between them, each 25.4 / 7 = 3.628571 mm; "g 6"
    // repeats the step six times.
    EXPECT_NE(page0.find("DeltaX=\"g 6 3.628571\""), std::string::npos) << page0;
    // One unfilled text object for each of the four words kept, so none of them is drawn over the
    // scan.
    EXPECT_EQ(matches(page0, "Fill=\"(false)\"").size(), 4u);
    // The words go into a second layer of type Body, which leaves the background layer the reader
    // looks for to the image.
    EXPECT_EQ(
        xpath(path, "Doc_0/Pages/Page_0/Content.xml", "string(//*[local-name()='Layer'][2]/@Type)"),
        "Body");

    // Every ID once in the document, the font's among them, none above MaxUnitID.
    long max = 0;
    const std::vector<std::string> ids = document_ids(path, 3, &max);
    // A set drops duplicates, so equal sizes mean that no ID occurs twice.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    const std::string font =
        xpath(path, "Doc_0/PublicRes.xml", "string(//*[local-name()='Font']/@ID)");
    // Two empty strings must not pass as a match below, so the font has to be declared before the
    // words' reference to it is compared.
    ASSERT_FALSE(font.empty());
    EXPECT_EQ(matches(page0, "Font=\"([0-9]+)\"")[0], font);
    for (const std::string& id : ids) EXPECT_LE(std::stol(id), max) << id;

    // The reader still finds each page's image.
    LumoOfdReader reader = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenOfdReader(path.c_str(), &reader), 0u);
    LumoUInt count = 0;
    EXPECT_EQ(LumoImgFmt_GetOfdPageCount(reader, &count), 0u);
    EXPECT_EQ(count, 3u);
    for (LumoUInt page = 0; page < 3; ++page) {
        LumoImage image = nullptr;
        ASSERT_EQ(LumoImgFmt_LoadImageFromOfdReader(reader, page, 1, 1, 0, 0, &image), 0u);
        ImagePtr loaded(image);
        EXPECT_EQ(info_of(loaded.get()).width, 600u);
    }
    LumoImgFmt_CloseOfdReader(reader);
}

// A page scanned at 200 by 300 dpi holding more words than an ID block of ten, followed by
// another page: each word's box is in millimetres along its own axis, and the next page's IDs
// follow the last one the page before took, so every ID is used once and none passes MaxUnitID
// (strict readers refuse either).
TEST(OfdPackages, ATextLayerFollowsEachAxisAndLeavesTheNextPageFreshIds) {
    if (!program_exists(kUnzip) || !program_exists(kXmllint)) GTEST_SKIP() << "unzip or xmllint";
    TempDir dir;
    const std::string path = dir.file("uneven.ofd");
    LumoOfdImageWriter writer = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenOfdImageWriter(path.c_str(), &writer), 0u);
    // The picture is given no resolution of its own; the 200 by 300 dpi come from the save
    // settings.
    ImagePtr picture = make_pattern(800, 900, LUMO_IMAGE_GRAY);
    const LumoJpegSaveInfo uneven{90, 1, 200, 300};
    std::vector<std::string> texts;
    std::vector<LumoOfdTextWord> words;
    // All the strings are in place before the next loop takes pointers to their characters. Adding
    // strings later could move them when the vector grows and leave those pointers dangling.
    for (LumoUInt i = 0; i < 12; ++i) texts.push_back("word" + std::to_string(i));
    // Each box is 200 by 60 pixels and moves 50 right and 60 down from the last. The twelfth ends
    // at 770 and 780, still inside the 800 by 900 picture.
    for (LumoUInt i = 0; i < 12; ++i)
        words.push_back({texts[i].c_str(), 20 + 50 * i, 60 + 60 * i, 220 + 50 * i, 120 + 60 * i});
    // Twelve words need more IDs than the six left in a block of ten after the page, image, layer
    // and image object.
    ASSERT_EQ(LumoImgFmt_SaveJpegImageToOfdImageWriterWithText(writer, picture.get(), &uneven,
                                                               words.data(), 12),
              0u);
    const LumoOfdTextWord next[] = {{"Lighthouse", 10, 10, 210, 60}};
    ASSERT_EQ(
        LumoImgFmt_SaveJpegImageToOfdImageWriterWithText(writer, picture.get(), &uneven, next, 1),
        0u);
    ASSERT_EQ(LumoImgFmt_CloseOfdImageWriter(writer), 0u);

    // 20 pixels across at 200 dpi and 60 down at 300 dpi are both 2.54 and 5.08 mm.
    const std::string page0 = part(path, "Doc_0/Pages/Page_0/Content.xml");
    // The width is 200 pixels at 200 dpi, or 25.4 mm. Using 300 dpi across as well would put the
    // left edge at 1.69 mm instead of 2.54.
    EXPECT_NE(page0.find("Boundary=\"2.540000 5.080000 25.4"), std::string::npos) << page0;
    EXPECT_NE(page0.find("Size=\"5.080000\""), std::string::npos) << page0;
    EXPECT_EQ(matches(page0, "<ofd:TextCode[^>]*>(word[0-9]+)<").size(), 12u);

    long max = 0;
    const std::vector<std::string> ids = document_ids(path, 2, &max);
    // Were the second page to start at 11 regardless, its IDs would collide with those of the
    // first page's words and the set would be smaller.
    EXPECT_EQ(std::set<std::string>(ids.begin(), ids.end()).size(), ids.size());
    for (const std::string& id : ids) EXPECT_LE(std::stol(id), max) << id;
}
