// Which folder's access layer a source loads, seen from a host program as TWAIN hosts load
// sources: "run-here" of a local.txt beside the host, the registry stand-in's DriverPath64,
// the source's own folder, and the build's own libraries when nothing is set up. Files that
// others may write never decide.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "name_swapper.h"
#include "support/test_env.h"

using namespace qarn::twain::test;

namespace {

const std::string k_ds_name = "QarnTwainT5516.ds";

std::string env_or_empty(const char* name) {
    const char* v = std::getenv(name);
    return v ? v : "";
}

class Folders : public ::testing::Test {
protected:
    void SetUp() override {
        fake_ = env_or_empty("QARN_FAKE_ACCESS_DIR") + "/libQarnSaneXY.so";
        lib_ = env_or_empty("QARN_TWAIN_LIB");
        built_ds_ = lib_ + "/twain/T5516/" + k_ds_name;
        host_ = env_or_empty("QARN_DS_HOST");
        env_.debug_cfg("wait-ds-times=0\n");
    }
    // A folder holding a copy of the fake access layer (and the log service beside it).
    std::string driver_folder(const char* tag) {
        std::string folder = make_program_temp_folder(tag);
        copy_file(fake_, folder + "/libQarnSaneXY.so");
        std::string log_service = lib_ + "/libQarnCommonLog.so";
        EXPECT_EQ(symlink(log_service.c_str(), (folder + "/libQarnCommonLog.so").c_str()), 0);
        return folder;
    }
    void registry(const std::string& text, mode_t mode = 0600) {
        write_text(env_.registry_file, text);
        chmod(env_.registry_file.c_str(), mode);
    }
    // Runs the host (copied into `host_folder` when given) on the source; the folder the fake
    // access layer was loaded from, or "" when the fake was not loaded.
    std::string loaded_from(const std::string& ds, const std::string& host_folder = "") {
        std::string host = host_;
        if (!host_folder.empty()) {
            host = host_folder + "/twainds-host";
            copy_file(host_, host);
        }
        write_text(env_.record_file, "");
        std::string output;
        EXPECT_EQ(run_program({host, ds}, &output), 0) << output;
        for (const std::string& line : env_.record())
            if (line.rfind("load ", 0) == 0) {
                std::string path = line.substr(5);
                return path.substr(0, path.find_last_of('/'));
            }
        return "";
    }
    source_env env_;
    std::string fake_, lib_, built_ds_, host_;
};

}  // namespace

TEST_F(Folders, RunHereBesideTheHostWinsOverTheRegistry) {
    std::string named = driver_folder("named");
    registry("[Software\\TERVANAScan]\nDriverPath64=" + named + "\n");
    std::string host = driver_folder("host");
    write_text(host + "/local.txt", "[config]\nrun-here=1\n");
    EXPECT_EQ(loaded_from(built_ds_, host), host);
}

TEST_F(Folders, RunHereOtherThanOneIsNotSet) {
    std::string named = driver_folder("named");
    registry("[Software\\TERVANAScan]\nDriverPath64=" + named + "\n");
    std::string host = driver_folder("host");
    write_text(host + "/local.txt", "[config]\nrun-here=2\n");
    EXPECT_EQ(loaded_from(built_ds_, host), named);
}

TEST_F(Folders, TheRegistryFolderWithoutTrailingSlash) {
    std::string named = driver_folder("named");
    registry("[Software\\TERVANAScan]\nDriverPath64=" + named + "\n");
    EXPECT_EQ(loaded_from(built_ds_), named);
}

TEST_F(Folders, WithoutRegistryValueOrLocalTxtTheSourcesOwnFolder) {
    std::string own = driver_folder("own");
    copy_file(built_ds_, own + "/" + k_ds_name);
    registry("[Software\\TERVANAScan]\nOther=/nowhere\n");
    EXPECT_EQ(loaded_from(own + "/" + k_ds_name), own);
    unsetenv("QARN_REGISTRY");
    EXPECT_EQ(loaded_from(own + "/" + k_ds_name), own);
    setenv("QARN_REGISTRY", env_.registry_file.c_str(), 1);
}

TEST_F(Folders, FilesOthersMayWriteAreRefused) {
    std::string own = driver_folder("own");
    copy_file(built_ds_, own + "/" + k_ds_name);
    std::string named = driver_folder("named");
    // A registry stand-in anyone may write names nothing.
    registry("[Software\\TERVANAScan]\nDriverPath64=" + named + "\n", 0666);
    EXPECT_EQ(loaded_from(own + "/" + k_ds_name), own);
    // A host folder anyone may write has no say either.
    registry("[Software\\TERVANAScan]\nDriverPath64=" + named + "\n", 0644);
    std::string host = driver_folder("host");
    write_text(host + "/local.txt", "[config]\nrun-here=1\n");
    chmod(host.c_str(), 0777);
    EXPECT_EQ(loaded_from(own + "/" + k_ds_name, host), named);
    chmod(host.c_str(), 0700);
    chmod((host + "/local.txt").c_str(), 0666);
    EXPECT_EQ(loaded_from(own + "/" + k_ds_name, host), named);
}

TEST_F(Folders, ADriverFolderOthersMayWriteIsNotLoadedFrom) {
    std::string own = driver_folder("own");
    copy_file(built_ds_, own + "/" + k_ds_name);
    std::string named = driver_folder("named");
    registry("[Software\\TERVANAScan]\nDriverPath64=" + named + "\n", 0644);
    chmod(named.c_str(), 0777);
    EXPECT_EQ(loaded_from(own + "/" + k_ds_name), own);
    chmod(named.c_str(), 0700);
    chmod((named + "/libQarnSaneXY.so").c_str(), 0666);
    EXPECT_EQ(loaded_from(own + "/" + k_ds_name), own);
    chmod((named + "/libQarnSaneXY.so").c_str(), 0755);
    EXPECT_EQ(loaded_from(own + "/" + k_ds_name), named);
}

// Another user who exchanges the DriverPath64 folder (root's, inside his folder) with his
// folder holding his access layer, again and again while sources load, never gets his library
// loaded: the folder is refused and the source's own is used.
TEST_F(Folders, ASwapOnTheWayNeverLoadsAnotherUsersAccessLayer) {
    if (geteuid() != 0) GTEST_SKIP() << "another user can be played only by root here";
    using qarn::test::other_user;
    std::string own = driver_folder("own");
    copy_file(built_ds_, own + "/" + k_ds_name);
    const std::string his = make_program_temp_folder("his");
    const std::string marker = make_program_temp_folder("seen") + "/ran.txt";
    ASSERT_EQ(rename(driver_folder("inner").c_str(), (his + "/inner").c_str()), 0);
    ASSERT_EQ(mkdir((his + "/other").c_str(), 0755), 0);
    copy_file(env_or_empty("QARN_PLANTED_HIS"), his + "/other/libQarnSaneXY.so");
    copy_file(lib_ + "/libQarnCommonLog.so", his + "/other/libQarnCommonLog.so");
    for (const std::string& path :
         {his + "/other/libQarnSaneXY.so", his + "/other/libQarnCommonLog.so", his + "/other", his})
        ASSERT_EQ(chown(path.c_str(), other_user, other_user), 0) << path;
    ASSERT_EQ(chmod((his + "/inner").c_str(), 0755), 0);
    registry("[Software\\TERVANAScan]\nDriverPath64=" + his + "/inner\n", 0644);
    setenv("QARN_PLANTED_MARKER", marker.c_str(), 1);
    {
        qarn::test::name_swapper swapper(his, "inner", "other");
        ASSERT_TRUE(swapper.started());
        for (int run = 0; run < 40 && access(marker.c_str(), F_OK) != 0; ++run) {
            std::string output;
            run_program({host_, own + "/" + k_ds_name}, &output);
        }
    }
    unsetenv("QARN_PLANTED_MARKER");
    EXPECT_NE(access(marker.c_str(), F_OK), 0) << "his access layer was loaded";
}

TEST_F(Folders, ARegistryFileOfAnotherUserIsRefused) {
    if (geteuid() != 0) GTEST_SKIP() << "giving a file to another user needs root";
    std::string own = driver_folder("own");
    copy_file(built_ds_, own + "/" + k_ds_name);
    std::string named = driver_folder("named");
    registry("[Software\\TERVANAScan]\nDriverPath64=" + named + "\n", 0644);
    ASSERT_EQ(chown(env_.registry_file.c_str(), 65534, 65534), 0);
    EXPECT_EQ(loaded_from(own + "/" + k_ds_name), own);
    ASSERT_EQ(chown(env_.registry_file.c_str(), 0, 0), 0);
    EXPECT_EQ(loaded_from(own + "/" + k_ds_name), named);
}

TEST_F(Folders, FromTheBuildTreeTheBuildsOwnAccessLayerWithNoSetup) {
    unsetenv("QARN_REGISTRY");
    // No scanner is attached: the open fails after the build's access layer was loaded.
    std::string output;
    EXPECT_EQ(run_program({host_, built_ds_}, &output), 1) << output;
    std::string log_file = env_.root + "/local/TervanaScan/log/twainds-host/twain.log";
    EXPECT_EQ(
        count_containing(read_lines(log_file), "load_sane_util: " + lib_ + "/libQarnSaneXY.so = "),
        1)
        << read_text(log_file);
    setenv("QARN_REGISTRY", env_.registry_file.c_str(), 1);
}

TEST_F(Folders, TwoHostProgramsHaveDefaultsOfTheirOwnThatTheFileOverrides) {
    struct row {
        const char* host;
        const char* cfg;
        const char* line;
    };
    const row rows[] = {
        {"TervanaScan", "", "Double check mode = 2"},
        {"TervanaScan", "double-check=1\n", "Double check mode = 1"},
        {"twacker", "", "BitDepth protocol disabled = 1"},
        {"twacker", "no-bitdepth=0\n", "BitDepth protocol disabled = 0"},
        {"twainds-host", "", "Double check mode = 1"},
        {"twainds-host", "", "BitDepth protocol disabled = 0"},
    };
    std::string named = driver_folder("named");
    registry("[Software\\TERVANAScan]\nDriverPath64=" + named + "\n");
    for (const row& r : rows) {
        env_.debug_cfg(r.cfg);
        std::string folder = make_program_temp_folder("hostname");
        std::string host = folder + "/" + r.host;
        copy_file(host_, host);
        std::string output;
        EXPECT_EQ(run_program({host, built_ds_}, &output), 0) << output;
        std::string log = env_.root + "/local/TervanaScan/log/" + r.host + "/twain.log";
        std::vector<std::string> lines = read_lines(log);
        EXPECT_EQ(count_containing(lines, r.line), 1) << r.host << " " << r.cfg;
        write_text(log, "");
    }
}

TEST_F(Folders, ASourceUnloadedWhileOpenClosesItsScannerAndTheAccessLayer) {
    std::string named = driver_folder("named");
    registry("[Software\\TERVANAScan]\nDriverPath64=" + named + "\n");
    write_text(env_.record_file, "");
    std::string output;
    EXPECT_EQ(run_program({host_, built_ds_, "1", "leave-open"}, &output), 0) << output;
    std::vector<std::string> record = env_.record();
    EXPECT_EQ(count_containing(record, "open id="), 1);
    EXPECT_EQ(count_containing(record, "closed"), 1);
    EXPECT_EQ(count_containing(record, "uninitialize"), 1);
}

TEST_F(Folders, EveryProductAnswersItsIdentity) {
    const char* products[][3] = {{"T5516", "Tervana RV41 Scanner", "T5516 Series"},
                                 {"T5513", "Tervana RV32 Scanner", "T5513 Series"},
                                 {"T5512", "Tervana RV33 Scanner", "T5512 Series"},
                                 {"T5510", "Tervana RV34 Scanner", "T5510 Series"},
                                 {"T5515", "Tervana RV45 Scanner", "T5515 Series"}};
    for (const auto& p : products) {
        std::string output;
        run_program({host_, lib_ + "/twain/" + p[0] + "/QarnTwain" + p[0] + ".ds", "0"}, &output);
        EXPECT_NE(output.find(std::string("identity rc=0 name=") + p[1] + " family=" + p[2]),
                  std::string::npos)
            << output;
    }
}
