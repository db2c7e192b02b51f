// Libraries loaded at run time by full path.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../src/library_log.h"
#include "qarnbase/path.h"
#include "test_thread_log_sandbox.h"

namespace {

// The full path of the loaded maths library, found through the address of one of its exports.
std::string maths_library_path() {
    void* cosine = dlsym(RTLD_DEFAULT, "cos");
    char out[4096] = {};
    if (!cosine || LumoBase_GetModuleName(cosine, out, sizeof out) != 0) return std::string();
    return out;
}

TEST(BaseLibrary, LoadsByFullPathAndFindsExports) {
    const std::string path = maths_library_path();
    ASSERT_FALSE(path.empty());
    LumoDll dll = nullptr;
    ASSERT_EQ(LumoBase_CreateDll(path.c_str(), &dll), 0u);
    ASSERT_NE(dll, nullptr);
    void* proc = nullptr;
    ASSERT_EQ(LumoBase_GetDllProcAddress(dll, "cos", &proc), 0u);
    ASSERT_NE(proc, nullptr);
    EXPECT_EQ(reinterpret_cast<double (*)(double)>(proc)(0.0), 1.0);

    proc = reinterpret_cast<void*>(&maths_library_path);
    EXPECT_EQ(LumoBase_GetDllProcAddress(dll, "no_such_export_here", &proc), 1u);
    EXPECT_EQ(proc, nullptr);
    EXPECT_EQ(LumoBase_DestroyDll(dll), 0u);
}

TEST(BaseLibrary, RefusesMissingAndRelativeLibrariesWithTen) {
    std::vector<std::string> lines;
    qarn::base::set_error_line_watcher([&](const std::string& line) { lines.push_back(line); });
    LumoDll dll = nullptr;
    EXPECT_EQ(LumoBase_CreateDll("/nonexistent/libnothing.so", &dll), 10u);
    EXPECT_EQ(LumoBase_CreateDll("libm.so.6", &dll), 10u);  // only full paths
    qarn::base::set_error_line_watcher(nullptr);
    EXPECT_EQ(dll, nullptr);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(
        lines[0].rfind(
            "LumoBase_CreateDll: LoadLibraryExA fail, /nonexistent/libnothing.so GetLastError=", 0),
        0u)
        << lines[0];
}

TEST(BaseLibrary, NullArgumentsGiveInvalidArgument) {
    LumoDll dll = nullptr;
    void* proc = nullptr;
    EXPECT_EQ(LumoBase_CreateDll(nullptr, &dll), 3u);
    EXPECT_EQ(LumoBase_CreateDll("", &dll), 3u);
    EXPECT_EQ(LumoBase_CreateDll("/lib/x.so", nullptr), 3u);
    EXPECT_EQ(LumoBase_GetDllProcAddress(nullptr, "cos", &proc), 3u);
    EXPECT_EQ(LumoBase_DestroyDll(nullptr), 3u);
}

}  // namespace
