// File transfer: the setup, the BMP file moved into place, the conversion for other formats
// and the work file names.
#include <sys/stat.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <sstream>

#include "file_transfer.h"
#include "qarn_dialogkit/dialogkit.h"
#include "support/scanner_session.h"
#include "support/test_env.h"

using namespace qarn::twain;
using namespace qarn::twain::test;

namespace {

class FileTransfer : public ScannerSession {
protected:
    void SetUp() override {
        ScannerSession::SetUp();
        folder = make_program_temp_folder("file-xfer");
    }
    TW_UINT16 setup(const std::string& name, TW_UINT16 format) {
        TW_SETUPFILEXFER s{};
        std::strncpy(s.FileName, name.c_str(), sizeof s.FileName - 1);
        s.Format = format;
        return call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &s);
    }
    TW_UINT16 transfer() { return call(DG_IMAGE, DAT_IMAGEFILEXFER, MSG_GET, nullptr); }
    static bool exists(const std::string& path) { return access(path.c_str(), F_OK) == 0; }
    static std::string bytes_of(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    std::string folder;
};

}  // namespace

TEST(ConversionWorkName, TmpGoesBeforeTheLastDotOfTheFileName) {
    const struct {
        const char* name;
        const char* work;
    } cases[] = {{"/scan/page.tif", "/scan/page_tmp.tif"},     {"/scan.d/page", "/scan.d/page_tmp"},
                 {"C:\\scan.d\\page", "C:\\scan.d\\page_tmp"}, {"/scan/page.", "/scan/page._tmp"},
                 {"page.v2.tif", "page.v2_tmp.tif"},           {"page", "page_tmp"}};
    for (const auto& c : cases) EXPECT_EQ(conversion_work_name(c.name), c.work) << c.name;
}

TEST_F(FileTransfer, SetupKeepsTheNameAndFormat) {
    TW_SETUPFILEXFER s{};
    ASSERT_EQ(setup("/tmp/a.tif", TWFF_TIFF), TWRC_SUCCESS);
    ASSERT_EQ(call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GETDEFAULT, &s), TWRC_SUCCESS);
    EXPECT_STREQ(s.FileName, "LumoTwain.bmp");
    EXPECT_EQ(field(s.Format), TWFF_BMP);
    ASSERT_EQ(call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &s), TWRC_SUCCESS);
    EXPECT_STREQ(s.FileName, "/tmp/a.tif");
    EXPECT_EQ(field(s.Format), TWFF_TIFF);
    EXPECT_EQ(call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_RESET, &s), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_BADPROTOCOL);
    ASSERT_EQ(call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &s), TWRC_SUCCESS);
    EXPECT_EQ(field(s.Format), TWFF_BMP);
    EXPECT_STREQ(s.FileName, "/tmp/a.tif");
}

TEST_F(FileTransfer, AnEmptyNameIsRefusedAndALongOneEndsWithANul) {
    EXPECT_EQ(setup("", TWFF_BMP), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_BADVALUE);
    TW_SETUPFILEXFER s{};
    std::memset(s.FileName, 'a', sizeof s.FileName);  // no NUL anywhere
    ASSERT_EQ(call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_SET, &s), TWRC_SUCCESS);
    TW_SETUPFILEXFER got{};
    ASSERT_EQ(call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &got), TWRC_SUCCESS);
    EXPECT_EQ(std::strlen(got.FileName), sizeof got.FileName - 1);
}

TEST_F(FileTransfer, AFormatTheSourceCannotWriteIsRefused) {
    ASSERT_EQ(setup("/tmp/a.tif", TWFF_TIFF), TWRC_SUCCESS);
    EXPECT_EQ(setup("/tmp/a.x", 0x7777), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_BADVALUE);
    TW_SETUPFILEXFER s{};
    ASSERT_EQ(call(DG_CONTROL, DAT_SETUPFILEXFER, MSG_GET, &s), TWRC_SUCCESS);
    EXPECT_STREQ(s.FileName, "/tmp/a.tif");
    EXPECT_EQ(field(s.Format), TWFF_TIFF);
}

TEST_F(FileTransfer, WithoutANameTheImageStaysQueued) {
    queue_image(8, 4, 3);
    enable_without_ui();
    EXPECT_EQ(transfer(), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_BADVALUE);
    EXPECT_EQ(ds->state(), 6);
    EXPECT_FALSE(exists(".src"));
    EXPECT_EQ(scanner->wait_image(0), 1);
}

TEST_F(FileTransfer, ABmpReplacesTheNamedFile) {
    queue_image(37, 11, 3);
    const std::string name = folder + "/page.bmp";
    write_text(name, "old");
    enable_without_ui();
    ASSERT_EQ(setup(name, TWFF_BMP), TWRC_SUCCESS);
    ASSERT_EQ(transfer(), TWRC_XFERDONE);
    EXPECT_EQ(ds->state(), 7);
    std::vector<unsigned char> bmp = make_bmp(37, 11, 3);
    EXPECT_EQ(bytes_of(name), std::string(bmp.begin(), bmp.end()));
    EXPECT_FALSE(exists(name + ".src"));
    EXPECT_EQ(scanner->transferred, 1);
}

TEST_F(FileTransfer, AnImageHeldInAFileIsMovedThere) {
    fake_image* image = queue_image(8, 4, 3);
    image->held_file = folder + "/held.tmp";
    write_text(image->held_file, "held image");
    const std::string name = folder + "/page.bmp";
    enable_without_ui();
    ASSERT_EQ(setup(name, TWFF_BMP), TWRC_SUCCESS);
    ASSERT_EQ(transfer(), TWRC_XFERDONE);
    EXPECT_TRUE(image->kept);
    EXPECT_EQ(bytes_of(name), "held image");
    EXPECT_FALSE(exists(image->held_file));
}

TEST_F(FileTransfer, OtherFormatsGoThroughTheConversion) {
    queue_image(8, 4, 3);
    const std::string name = folder + "/page.tif";
    enable_without_ui();
    ds->set_jpeg_quality(70);
    ASSERT_EQ(setup(name, TWFF_TIFF), TWRC_SUCCESS);
    ASSERT_EQ(transfer(), TWRC_XFERDONE);
    EXPECT_EQ(bytes_of(name), "converted");
    ASSERT_EQ(scanner->conversion_paths.size(), 2u);
    EXPECT_EQ(scanner->conversion_paths[0], name + ".src");
    EXPECT_EQ(scanner->conversion_paths[1], folder + "/page_tmp.tif");
    const std::vector<unsigned char>& r = scanner->last_conversion;
    auto at = [&](int offset) {
        std::int32_t v;
        std::memcpy(&v, &r[offset], 4);
        return v;
    };
    EXPECT_EQ(at(0), TWFF_BMP);
    EXPECT_EQ(at(24), 1);
    EXPECT_EQ(at(36), static_cast<std::int32_t>(name.size() + 4));
    EXPECT_EQ(at(40), TWFF_TIFF);
    EXPECT_EQ(at(44), 70);
    EXPECT_EQ(at(64), 1);
    EXPECT_FALSE(exists(name + ".src"));
    EXPECT_FALSE(exists(folder + "/page_tmp.tif"));
}

TEST_F(FileTransfer, AFailedConversionKeepsTheSourceFile) {
    queue_image(8, 4, 3);
    scanner->conversion_status = 0xDE01;
    const std::string name = folder + "/page.tif";
    enable_without_ui();
    ASSERT_EQ(setup(name, TWFF_TIFF), TWRC_SUCCESS);
    EXPECT_EQ(transfer(), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_OPERATIONERROR);
    EXPECT_TRUE(exists(name + ".src"));
    EXPECT_FALSE(exists(name));
}

TEST_F(FileTransfer, AnUnwritableFolderFailsAfterTheAttempts) {
    queue_image(8, 4, 3);
    const std::string name = folder + "/missing/page.bmp";
    enable_without_ui();
    ASSERT_EQ(setup(name, TWFF_BMP), TWRC_SUCCESS);
    EXPECT_EQ(transfer(), TWRC_FAILURE);
    EXPECT_EQ(condition(), TWCC_FILEWRITEERROR);
    EXPECT_EQ(scanner->wait_image(0), 1);  // still queued until MSG_ENDXFER
}

// With "xferf-err" -1 every failed final move is told in a box nobody waits for, while the
// application asked for the indicators (the default); without them and without the dialog, no
// box.
TEST_F(FileTransfer, FailedFinalMovesAreToldInBoxesOnlyWhenTheIndicatorsWereAskedFor) {
    namespace kit = qarn::dialogkit;
    for (bool indicators : {true, false}) {
        SCOPED_TRACE(indicators ? "indicators" : "no indicators");
        TearDown();
        SetUp();
        kit::headless_backend boxes;
        kit::set_backend(&boxes);
        boxes.clear_boxes();
        const std::string name = folder + "/taken.bmp";
        // A folder stands where the image should go, and in it a folder of the work file's
        // name with a file in it: the move into the folder cannot replace that.
        ASSERT_EQ(mkdir(name.c_str(), 0700), 0);
        ASSERT_EQ(mkdir((name + "/taken.bmp.src").c_str(), 0700), 0);
        write_text(name + "/taken.bmp.src/kept", "x");
        ds->xferf_err.store(-1);
        queue_image(8, 4, 3);
        ds->set_indicators(indicators);
        enable_without_ui();
        ASSERT_EQ(setup(name, TWFF_BMP), TWRC_SUCCESS);
        EXPECT_EQ(transfer(), TWRC_FAILURE);
        EXPECT_EQ(condition(), TWCC_OPERATIONERROR);
        const std::vector<kit::headless_backend::box> shown = boxes.boxes();
        kit::set_backend(nullptr);
        EXPECT_EQ(shown.size(), indicators ? 9u : 0u);
        for (const kit::headless_backend::box& box : shown) {
            EXPECT_EQ(box.caption.rfind("Error(", 0), 0u) << box.caption;
            EXPECT_EQ(box.text, name);
            EXPECT_FALSE(box.waited);
        }
    }
}
