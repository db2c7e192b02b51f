/*
 * Checks the driver's helpers: paper sizes in pixels, the ids written to the log, folder creation
 * and walking, path splitting, module lookup and the conversion buffer. The paper tests compare
 * with fixed numbers, the folder tests build small trees in a temporary folder, and the module
 * tests look at the running process itself.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>
#include <thread>

#include "api/util/driver_status.h"
#include "api/util/driver_utils.h"
#include "support/util_test_support.h"

using namespace qarn;
using namespace qarn::test;

namespace {

struct paper_case {
    int32_t product;
    uint16_t paper;
    float dpi;
    bool swap;
    int32_t width;
    int32_t height;
};

TEST(PaperSizes, PixelsAtEachResolution) {
    // Sizes are in millimetres and the pixels are cut, not rounded: 210 / 25.4 * 200 = 1653.5
    // gives 1653. Resolutions of 99.5 and 1200.5 are still accepted and used as given, while 99
    // and 1201 are not. The fallback equals id 11 at 200 dpi and ignores swap, as the case with 0
    // dpi shows.
    const paper_case cases[] = {
        {0, 1, 200, false, 1653, 2338},
        {0, 1, 200, true, 2338, 1653},
        {0, 1, 100, false, 826, 1169},
        {0, 1, 150, false, 1240, 1753},
        {0, 1, 300, false, 2480, 3507},
        {0, 1, 600, false, 4960, 7015},
        {0, 1, 1200, false, 9921, 14031},
        {0, 11, 200, false, 2338, 3307},
        {0, 0, 300, false, 3507, 4960},
        {0, 3, 300, false, 2551, 3295},
        {0, 4, 200, false, 1700, 2803},
        {0, 13, 240, false, 992, 1398},
        {0, 132, 200, false, 2196, 3401},
        {0, 131, 200, false, 2125, 4409},
        {0, 1, 99.5f, false, 822, 1163},
        {0, 1, 1200.5f, false, 9925, 14037},
        // Unknown ids and resolutions outside 100..1200 give A4 at 200 dpi.
        {0, 8, 200, false, 2338, 3307},
        {0, 1, 99, false, 2338, 3307},
        {0, 1, 1201, false, 2338, 3307},
        {0, 1, 0, true, 2338, 3307},
        {0, 1, NAN, false, 2338, 3307},
        // Long paper depends on the product type.
        {1024, 54, 200, false, 2338, 4960},
        {1026, 54, 200, false, 2338, 4960},
        {768, 54, 200, false, 1653, 43307},
        {0, 54, 200, false, 2338, 6614},
        {768, 52, 200, false, 1653, 3503},
        {1024, 52, 200, false, 2338, 4960},
    };
    for (const auto& c : cases) {
        const paper_size_table table = paper_size_table_create(c.product);
        const paper_pixels p = paper_size_in_pixels(table, c.paper, c.dpi, c.swap);
        EXPECT_EQ(p.width, c.width) << "paper " << c.paper << " dpi " << c.dpi;
        EXPECT_EQ(p.height, c.height) << "paper " << c.paper << " dpi " << c.dpi;
    }
}

TEST(PaperSizes, TableHoldsSeventeenIdsAndKeepsExistingEntries) {
    paper_size_table t;
    t.product_type = 768;
    // Filling adds only the ids that are missing, so this odd size has to survive.
    t.sizes[1] = {1, 2};
    fill_paper_size_table(t);
    EXPECT_EQ(t.sizes.size(), 17u);
    EXPECT_EQ(t.sizes[1].width, 1u);
    // The long paper of type 768: 5500 / 25.4 * 200 = 43307, the height expected in the test
    // above.
    EXPECT_EQ(t.sizes[54].height, 5500u);
}

// "0x0" followed by eight lower-case hexadecimal digits.
bool is_thread_id(const std::string& s) {
    return s.size() == 11 && s.compare(0, 3, "0x0") == 0 &&
           s.find_first_not_of("0123456789abcdef", 3) == std::string::npos;
}

TEST(LogIds, ThreadIdHasEightHexDigitsAfterZero) {
    EXPECT_TRUE(is_thread_id(thread_id_string())) << thread_id_string();
    std::string other;
    std::thread([&] { other = thread_id_string(); }).join();
    EXPECT_TRUE(is_thread_id(other)) << other;
    EXPECT_NE(other, thread_id_string());
}

TEST(LogIds, PointerStringsSplitHighAndLowWords) {
    EXPECT_EQ(hex_pointer_string(0x123456789abcdef0ull), "0x123456789abcdef0");
    // The high word is printed without padding and the low word with eight digits, so 5 becomes 0
    // and 00000005.
    EXPECT_EQ(hex_pointer_string(5), "0x000000005");
    EXPECT_EQ(hex_pointer_string(0x7f0000001000ull), "0x7f0000001000");
}

TEST(Folders, MakeFolderAcceptsExistingAndRefusesUnderAFile) {
    temp_folder tmp;
    EXPECT_TRUE(make_folder(tmp.path() + "/a"));
    EXPECT_TRUE(make_folder(tmp.path() + "/a"));
    const std::string file = tmp.write("f", "x");
    EXPECT_FALSE(make_folder(file));
    EXPECT_FALSE(make_folder(file + "/b"));
    // Only the last folder of a path is made; a missing parent is a failure.
    EXPECT_FALSE(make_folder(tmp.path() + "/missing/b"));
}

TEST(Folders, WalkListsEntriesFlatOrRecursive) {
    temp_folder tmp;
    tmp.write("one.txt", "1");
    tmp.write("sub/two.txt", "2");
    tmp.write("sub/deeper/three.txt", "3");
    std::vector<std::string> flat, all;
    EXPECT_EQ(for_each_file(tmp.path().c_str(), flat, false), 0);
    EXPECT_EQ(for_each_file(tmp.path().c_str(), all, true), 0);
    // The order in which a folder gives its entries is not fixed, so both lists are sorted before
    // comparing.
    std::sort(flat.begin(), flat.end());
    std::sort(all.begin(), all.end());
    const std::string b = tmp.path() + "/";
    EXPECT_EQ(flat, (std::vector<std::string>{b + "one.txt", b + "sub"}));
    EXPECT_EQ(all, (std::vector<std::string>{b + "one.txt", b + "sub", b + "sub/deeper",
                                             b + "sub/deeper/three.txt", b + "sub/two.txt"}));
}

TEST(Folders, WalkStopsAtOnceWhenCallbackRefuses) {
    temp_folder tmp;
    tmp.write("a/b/c.txt", "1");
    tmp.write("d.txt", "1");
    int calls = 0;
    auto refuse = [](const char*, void* user) {
        ++*static_cast<int*>(user);
        return false;
    };
    // 105 is the result when the callback returns false; the single call shows that nothing was
    // visited after it.
    EXPECT_EQ(walk_folder(tmp.path().c_str(), true, refuse, &calls), 105);
    EXPECT_EQ(calls, 1);
    // A refusal deep inside a recursive walk ends the whole walk.
    struct state {
        int calls = 0;
    } s;
    // Refuses only at the file two folders down, so the refusal has to pass up through each level
    // of the walk.
    auto refuse_deep = [](const char* path, void* user) {
        ++static_cast<state*>(user)->calls;
        return std::string(path).find("c.txt") == std::string::npos;
    };
    EXPECT_EQ(walk_folder(tmp.path().c_str(), true, refuse_deep, &s), 105);
}

TEST(Folders, WalkOfMissingFolderGivesSystemError) {
    std::vector<std::string> paths;
    EXPECT_EQ(for_each_file("/nonexistent/drvutil", paths, false), ENOENT);
    EXPECT_TRUE(paths.empty());
}

TEST(Folders, WalkWithoutFolderListsLoadedModules) {
    std::vector<std::string> modules;
    // Null and an empty path mean the same: list the modules of this process.
    EXPECT_EQ(for_each_file(nullptr, modules, false), 0);
    EXPECT_EQ(for_each_file("", modules, false), 0);
    const bool has_libc = std::any_of(modules.begin(), modules.end(), [](const std::string& m) {
        return m.find("libc.so") != std::string::npos;
    });
    EXPECT_TRUE(has_libc);
}

TEST(Paths, FolderOfPathAcceptsBothSeparators) {
    EXPECT_EQ(folder_of_path("/a/b/c.txt"), "/a/b");
    EXPECT_EQ(folder_of_path("C:\\x\\y.cfg"), "C:\\x");
    // A file directly under the root keeps the slash, since an empty result means a path without a
    // folder.
    EXPECT_EQ(folder_of_path("/c.txt"), "/");
    EXPECT_EQ(folder_of_path("c.txt"), "");
}

TEST(Paths, ModuleAndDriverFolders) {
    // The address of one of the driver's functions leads to the module that holds it, whose folder
    // must be the driver's.
    const std::string module = module_path_of(reinterpret_cast<const void*>(&driver_folder));
    ASSERT_FALSE(module.empty());
    EXPECT_EQ(module.front(), '/');
    const std::string folder = driver_folder();
    EXPECT_EQ(folder, folder_of_path(module) + "/");
    EXPECT_TRUE(module_path_of(nullptr).empty());
    EXPECT_TRUE(caller_app_version().empty());
}

TEST(ConversionBuffer, SizeRoundsUpToEightBytes) {
    for (size_t n : {size_t{0}, size_t{1}, size_t{8}, size_t{13}}) {
        void* p = alloc_conversion_buffer(n);
        ASSERT_NE(p, nullptr);
        // Fills the whole rounded size, 16 bytes for a request of 13; a smaller block would be
        // overrun.
        std::memset(p, 0xAB, (n + 7) / 8 * 8);
        free_conversion_buffer(p);
    }
    // Adding 7 would wrap round and leave a size of 0, so the request has to fail instead of
    // giving a tiny buffer.
    EXPECT_EQ(alloc_conversion_buffer(SIZE_MAX), nullptr);
}

}  // namespace
