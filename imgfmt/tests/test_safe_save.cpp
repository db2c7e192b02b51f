// Saving over an existing file: the new file replaces the old one only when it is complete. A
// save that fails part way (here: the file-size limit of the process is hit) leaves the old file
// as it was and no temporary file behind.
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <string>

#include "imgfmt_test_support.h"

using namespace qarn::imgfmt::test;

namespace {

// Lowers the process's file-size limit for the life of the object; writes beyond it fail.
class FileSizeLimit {
public:
    // The order matters: the signal is ignored first, since SIGXFSZ would otherwise end the
    // process instead of letting the write fail, and the old limit is read before it is changed.
    explicit FileSizeLimit(rlim_t bytes) {
        ::signal(SIGXFSZ, SIG_IGN);
        ::getrlimit(RLIMIT_FSIZE, &saved_);
        rlimit lowered = saved_;
        // Only the soft limit goes down. The hard limit stays as it was, so the destructor may
        // raise the soft one again without privileges.
        lowered.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &lowered);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved_); }

private:
    rlimit saved_{};
};

const char* kExtensions[] = {".bmp", ".jpg", ".png", ".tif", ".ppm", ".pgm"};

}  // namespace

TEST(SafeSave, AFailedSaveLeavesTheExistingFileUntouched) {
    TempDir dir;
    ImagePtr small = make_pattern(8, 8, LUMO_IMAGE_RGB);
    // 600 * 400 * 3 is 720000 bytes of samples, meant to pass the 4096-byte limit in each format,
    // compressed ones included.
    ImagePtr large = make_pattern(600, 400, LUMO_IMAGE_RGB);
    for (const char* ext : kExtensions) {
        SCOPED_TRACE(ext);
        std::string path = dir.file(std::string("page") + ext);
        ASSERT_EQ(LumoImgFmt_SaveImage(small.get(), 0, nullptr, path.c_str()), 0u);
        std::vector<unsigned char> before = read_bytes(path);
        // Declared outside the block, so the checks and the next round run with the old limit back
        // in force.
        LumoUInt rc;
        {
            FileSizeLimit limit(4096);
            LumoImgFmtSaveInfo save{100, 1, 100, 10.0f};
            rc = LumoImgFmt_SaveImage(large.get(), 0, &save, path.c_str());
        }
        EXPECT_NE(rc, 0u);
        EXPECT_EQ(read_bytes(path), before);
        // One entry means that the temporary file is gone as well. The page is then deleted so
        // that the next extension starts from an empty folder and the count holds again.
        EXPECT_EQ(dir.entries().size(), 1u);
        ::unlink(path.c_str());
    }
}

TEST(SafeSave, ASuccessfulSaveReplacesTheFileKeepingItsPermissions) {
    TempDir dir;
    ImagePtr picture = make_pattern(20, 10, LUMO_IMAGE_GRAY);
    std::string path = dir.file("keep.png");
    // The old content need not be a picture. As it is no PNG, the check at the end can pass only
    // on the new file.
    write_bytes(path, {'o', 'l', 'd'});
    ::chmod(path.c_str(), 0640);
    ASSERT_EQ(LumoImgFmt_SavePngImage(picture.get(), nullptr, path.c_str()), 0u);
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // The mask drops the file type bits. 0640 is neither the 0644 a new file gets under the usual
    // umask of 022 nor the 0600 of mkstemp, so the mode must have been carried over from the old
    // file.
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    LumoUInt flag = 0;
    EXPECT_EQ(LumoImgFmt_CheckPngFile(path.c_str(), &flag), 0u);
    EXPECT_EQ(dir.entries().size(), 1u);
}

TEST(SafeSave, AnOpenTiffWriterLeavesTheOldFileUntilItIsClosed) {
    TempDir dir;
    ImagePtr picture = make_pattern(30, 20, LUMO_IMAGE_BINARY);
    std::string path = dir.file("doc.tif");
    ASSERT_EQ(LumoImgFmt_SaveTiffImage(picture.get(), nullptr, path.c_str()), 0u);
    std::vector<unsigned char> before = read_bytes(path);
    LumoTiffWriter writer = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenTiffWriter(path.c_str(), &writer), 0u);
    for (int i = 0; i < 2; ++i)
        ASSERT_EQ(LumoImgFmt_SaveImageToTiffWriter(writer, picture.get(), nullptr), 0u);
    // Both pages are already saved to the writer, yet the path still shows the old one-page file;
    // closing the writer is what puts the new one in place.
    EXPECT_EQ(read_bytes(path), before);
    ASSERT_EQ(LumoImgFmt_CloseTiffWriter(writer), 0u);
    LumoTiffReader reader = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenTiffReader(path.c_str(), &reader), 0u);
    LumoUInt pages = 0;
    EXPECT_EQ(LumoImgFmt_GetTiffPageCount(reader, &pages), 0u);
    // Two pages and not three: the new document replaces the old one and is not appended to it.
    EXPECT_EQ(pages, 2u);
    LumoImgFmt_CloseTiffReader(reader);
    EXPECT_EQ(dir.entries().size(), 1u);
}

TEST(SafeSave, BackslashesInPathsAreSeparators) {
    TempDir dir;
    ImagePtr picture = make_pattern(5, 5, LUMO_IMAGE_RGB);
    // On Linux a backslash is an ordinary character in a file name. Taken literally, this path
    // would create a file beside the temporary folder, and the check through dir.file would not
    // find it.
    std::string windowsStyle = dir.path() + "\\back.bmp";
    ASSERT_EQ(LumoImgFmt_SaveBmpImage(picture.get(), nullptr, windowsStyle.c_str()), 0u);
    LumoUInt flag = 0;
    EXPECT_EQ(LumoImgFmt_CheckBmpFile(dir.file("back.bmp").c_str(), &flag), 0u);
    EXPECT_EQ(flag, 1u);
    LumoImage image = nullptr;
    EXPECT_EQ(LumoImgFmt_LoadImage(windowsStyle.c_str(), 0, nullptr, 0, 0, &image), 0u);
    LumoBase_DestroyImage(image);
}
