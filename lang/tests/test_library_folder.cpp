// The library finds its packs in the folder "lang" beside its own file, wherever it is loaded
// from: a copy of the built library is loaded from a temporary folder.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include "QarnYuYanBao.h"
#include "support/lang_test_support.h"

namespace qarn::lang {
namespace {

// The library is reached only through dlopen and dlsym, so each call below runs in the copy and
// works out its folder from the copy's path.
TEST(LibraryFolder, PacksAreFoundBesideTheLoadedLibrary) {
    const char* bin = std::getenv("QARN_BINARY_DIR");
    ASSERT_NE(bin, nullptr);
    test::temp_dir dir;
    {
        // The inner braces close both streams, so the whole library is on disk before dlopen maps
        // it.
        std::ifstream in(std::string(bin) + "/lib/libQarnYuYanBao.so", std::ios::binary);
        ASSERT_TRUE(in);
        std::ofstream out(dir.file("libQarnYuYanBao.so"), std::ios::binary);
        out << in.rdbuf();
    }
    ASSERT_EQ(mkdir(dir.file("lang").c_str(), 0700), 0);
    test::write_file(dir.file("lang/en.pak"),
                     test::make_pack({20127}, 2, "English", {{601, "Background removal"}}));
    // Cleared before the library is loaded, so that the result rests on the folder beside the copy
    // and not on the environment.
    unsetenv("QARN_LANG_DIR");

    void* lib = dlopen(dir.file("libQarnYuYanBao.so").c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(lib, nullptr) << dlerror();
    // decltype takes just the function's type; the address comes from this handle.
    auto languages = reinterpret_cast<decltype(&lang_get_supported_languages)>(
        dlsym(lib, "lang_get_supported_languages"));
    auto set_code_page =
        reinterpret_cast<decltype(&lang_set_code_page)>(dlsym(lib, "lang_set_code_page"));
    auto load_string =
        reinterpret_cast<decltype(&lang_load_string)>(dlsym(lib, "lang_load_string"));
    ASSERT_TRUE(languages && set_code_page && load_string);

    const lang_pack_info* const* langs = languages();
    // The list ends with a null pointer. Entry 0 does not come from the folder, which holds one
    // pack; that pack is entry 1.
    ASSERT_NE(langs[0], nullptr);
    ASSERT_NE(langs[1], nullptr);
    EXPECT_EQ(langs[1]->code_page, 20127u);
    EXPECT_EQ(langs[2], nullptr);
    EXPECT_EQ(set_code_page(20127), 0);
    EXPECT_STREQ(load_string(601, nullptr, false), "Background removal");
    dlclose(lib);
}

}  // namespace
}  // namespace qarn::lang
