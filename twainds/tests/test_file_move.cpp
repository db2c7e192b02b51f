// Moving a transferred file into place.
#include <gtest/gtest.h>
#include <unistd.h>

#include "file_move.h"
#include "support/test_env.h"

using namespace qarn::twain;
using namespace qarn::twain::test;

TEST(FileMove, SamePathsFoldersAndLetterCase) {
    std::string dir = make_program_temp_folder("move");
    std::string a = dir + "/image.bmp";
    write_text(a, "pixels");
    // The very same string: nothing to do, also for a file that does not exist.
    EXPECT_EQ(move_file_quiet(dir + "/none.bmp", dir + "/none.bmp"), 0);
    // The same file spelled with backslashes and doubled separators.
    std::string spelled = dir + "\\\\image.bmp";
    EXPECT_EQ(move_file_quiet(a, spelled), 0);
    EXPECT_EQ(read_text(a), "pixels");
    // Letter case makes another file: it is moved, not taken for the same.
    std::string upper = dir + "/IMAGE.BMP";
    EXPECT_EQ(move_file_quiet(a, upper), 0);
    EXPECT_NE(access(a.c_str(), F_OK), 0);
    EXPECT_EQ(read_text(upper), "pixels");
    // Into an existing folder.
    std::string folder = make_program_temp_folder("into");
    EXPECT_EQ(move_file_quiet(upper, folder), 0);
    EXPECT_EQ(read_text(folder + "/IMAGE.BMP"), "pixels");
    // A missing source is an error, and nothing appears.
    EXPECT_NE(move_file_quiet(dir + "/gone.bmp", dir + "/there.bmp"), 0);
    EXPECT_NE(access((dir + "/there.bmp").c_str(), F_OK), 0);
}
