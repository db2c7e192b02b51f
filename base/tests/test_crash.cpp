// The crash hook in child processes that crash: the registered function is called once, on
// the crashing thread, and may write dumps; the child then ends by its signal.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "QarnBase.h"
#include "temp_folders.h"

namespace {

std::string g_folder;

std::string text_of(const std::string& path) {
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

void count_call(const char* name) {
    std::string path = g_folder + "/" + name;
    FILE* f = std::fopen(path.c_str(), "a");
    std::fputs("called\n", f);
    std::fclose(f);
}

void first_func(void*, void*) { count_call("first"); }
void second_func(void* address, void* param) {
    count_call(static_cast<const char*>(param));
    const std::string a = g_folder + "/a.dmp", b = g_folder + "/b.dmp";
    LumoBase_MakeCrashFile(a.c_str());
    LumoBase_MakeCrashFile(b.c_str());
    if (LumoBase_MakeCrashFile((g_folder + "/no/such/folder.dmp").c_str()) == 4)
        count_call("refused");
}

// An exception that nothing catches, on a thread of its own: it ends the process through
// std::terminate.
void throw_out() {
    std::thread([] { throw 1; }).join();
}

// Runs the crash in a child; its wait status.
template <typename F>
int in_child(F&& body) {
    pid_t pid = fork();
    if (pid == 0) {
        body();
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

class CrashHook : public ::testing::Test {
protected:
    void SetUp() override {
        g_folder = qarn::test::make_temp_folder("qarn-crash");
        ASSERT_FALSE(g_folder.empty());
    }
    void TearDown() override {
        for (const char* name : {"first", "second", "refused", "a.dmp", "b.dmp"})
            std::remove((g_folder + "/" + name).c_str());
        rmdir(g_folder.c_str());
    }
};

}  // namespace

TEST_F(CrashHook, OutsideACrashNoDumpIsWritten) {
    EXPECT_EQ(LumoBase_MakeCrashFile((g_folder + "/a.dmp").c_str()), 1u);
    struct stat st;
    EXPECT_NE(stat((g_folder + "/a.dmp").c_str(), &st), 0);
    EXPECT_EQ(LumoBase_RegisterCrashFunc(nullptr, nullptr), 3u);
}

namespace {
// A real memory fault (the undefined-behaviour checker would stop the plain null store first).
__attribute__((no_sanitize("undefined"))) void fault() { *static_cast<volatile int*>(nullptr) = 1; }
}  // namespace

TEST_F(CrashHook, ACrashingChildCallsTheLastRegisteredFunctionOnceAndWritesItsDumps) {
    static char name[] = "second";
    const struct {
        const char* what;
        int signal;
        void (*crash)();
    } cases[] = {
        {"fault", SIGSEGV, fault},
        {"abort", SIGABRT, [] { std::abort(); }},
        {"uncaught exception", SIGABRT, [] { throw_out(); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        int status = in_child([&] {
            LumoBase_RegisterCrashFunc(first_func, nullptr);
            LumoBase_RegisterCrashFunc(second_func, name);
            c.crash();
        });
        ASSERT_TRUE(WIFSIGNALED(status));
        EXPECT_EQ(WTERMSIG(status), c.signal);
        EXPECT_EQ(text_of(g_folder + "/second"), "called\n");
        EXPECT_EQ(text_of(g_folder + "/first"), "");
        EXPECT_EQ(text_of(g_folder + "/refused"), "called\n");
        for (const char* dump : {"/a.dmp", "/b.dmp"}) {
            std::string text = text_of(g_folder + dump);
            EXPECT_EQ(text.rfind("qarn crash dump 1\n", 0), 0u) << dump;
            EXPECT_NE(text.find("modules\n"), std::string::npos) << dump;
            EXPECT_NE(text.find("base_crash"), std::string::npos) << dump;
        }
        TearDown();
        SetUp();
    }
}
