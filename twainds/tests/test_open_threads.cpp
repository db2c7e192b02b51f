// Opening and closing the real source object against the fake access layer (loaded from the
// registry stand-in's folder): the retries while the scanner is not found and their limit, the
// switches of debug.cfg, the user-interface thread, the close and the reopen.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "entry.h"
#include "loader.h"
#include "qarn_dialogkit/dialogkit.h"
#include "source.h"
#include "support/scripted_source.h"
#include "support/test_env.h"

using namespace qarn::twain;
using namespace qarn::twain::test;

namespace {

// The open waits for a scanner not found yet for a time ("wait-ds-times" in steps of 5 ms, 3 s
// by default), trying again every 5 ms; the try after the time is up is the last, and shows the
// no-scanner notice. A case whose scanner is never found makes as many tries as fit in its time:
// at least `opens`, the last one showing the notice.
struct open_case {
    const char* name;
    const char* script;
    const char* debug_cfg;
    TW_UINT16 rc;
    TW_UINT16 condition;
    int opens;          // calls of open_scanner (at least that many when never found)
    bool shown;         // the last call had the show-message flag, and no other
    int waited_logged;  // the count "OpenDS: wait and try %d times" names, 0: no such line,
                        // -1: as many as fit in the time
    int waited_ms;      // the least time the open took, in ms
};

const open_case k_cases[] = {
    {"found at once", "", "", TWRC_SUCCESS, 0, 1, false, 0, 0},
    {"found on the first further attempt", "not_found=1", "", TWRC_SUCCESS, 0, 2, false, 0, 0},
    {"found on the third further attempt", "not_found=3", "", TWRC_SUCCESS, 0, 4, false, 3, 0},
    {"never found, default time", "not_found=100000", "", TWRC_FAILURE, TWCC_NODS, 3, true, -1,
     3000},
    {"never found, no further attempts", "not_found=100000", "wait-ds-times=0\n", TWRC_FAILURE,
     TWCC_NODS, 1, false, 0, 0},
    {"never found, 10 ms", "not_found=100000", "wait-ds-times=2\n", TWRC_FAILURE, TWCC_NODS, 2,
     true, -1, 10},
    {"found within the time", "not_found=2", "wait-ds-times=400\n", TWRC_SUCCESS, 0, 3, false, 2,
     0},
    {"other error, no retry", "error=0xDE0A", "", TWRC_FAILURE, TWCC_PAPERJAM, 1, false, 0, 0},
    {"opened by another process", "error=275", "", TWRC_FAILURE, TWCC_MAXCONNECTIONS, 1, false, 0,
     0},
    {"cover open", "error=0xDE06", "", TWRC_FAILURE, TWCC_OPERATIONERROR, 1, false, 0, 0},
    {"no scanner and no error", "empty_ok=1", "", TWRC_FAILURE, TWCC_BUMMER, 1, false, 0, 0},
};

}  // namespace

TEST(OpenClose, RetriesWhileTheScannerIsNotFoundUpToTheLimit) {
    for (const open_case& c : k_cases) {
        SCOPED_TRACE(c.name);
        reset_entry();
        source_env env;
        env.script(c.script);
        if (*c.debug_cfg) env.debug_cfg(c.debug_cfg);
        ds_app app(5);
        const auto start = std::chrono::steady_clock::now();
        TW_UINT16 rc = app.open();
        EXPECT_GE(std::chrono::duration_cast<std::chrono::milliseconds>(
                      std::chrono::steady_clock::now() - start)
                      .count(),
                  c.waited_ms);
        EXPECT_EQ(rc, c.rc);
        if (rc != TWRC_SUCCESS) {
            TW_STATUS status = app.status();
            EXPECT_EQ(status.ConditionCode, c.condition);
            if (c.condition == TWCC_OPERATIONERROR) {
                EXPECT_EQ(status.Data, 0xDE06);
            }
            EXPECT_EQ(find_instance(5), nullptr);
            EXPECT_FALSE(load_sane_util_is_loaded());
        }
        std::vector<std::string> record = env.record();
        const int opens = count_containing(record, "open id=3f997200");
        if (c.waited_logged < 0) {
            EXPECT_GE(opens, c.opens);
        } else {
            EXPECT_EQ(opens, c.opens);
        }
        EXPECT_EQ(count_containing(record, "show=1"), c.shown ? 1 : 0);
        int call = 0;
        for (const std::string& line : record) {
            if (line.find("open id=") == std::string::npos) continue;
            ++call;
            if (line.find("show=1") != std::string::npos) {
                EXPECT_EQ(call, opens) << "a notice before the last try";
            }
        }
        std::vector<std::string> log = env.log_lines();
        if (c.waited_logged >= 0) {
            EXPECT_EQ(count_containing(log, "OpenDS: wait and try"), c.waited_logged ? 1 : 0);
        }
        if (c.waited_logged > 0) {
            EXPECT_EQ(count_containing(log, "OpenDS: wait and try " +
                                                std::to_string(c.waited_logged) + " times in"),
                      1);
        }
        if (rc == TWRC_SUCCESS) {
            EXPECT_EQ(app.close(), TWRC_SUCCESS);
        }
    }
}

// The open answers at once; the box stays for the user.
TEST(OpenClose, AnAccessLayerThatDoesNotLoadIsToldInABoxTheOpenDoesNotWaitFor) {
    namespace kit = qarn::dialogkit;
    reset_entry();
    source_env env;
    const std::string empty = make_program_temp_folder("no-driver");
    write_text(env.registry_file, "[Software\\TERVANAScan]\nDriverPath64=" + empty + "\n");
    kit::headless_backend boxes;
    kit::set_backend(&boxes);
    boxes.clear_boxes();
    ds_app app(7);
    EXPECT_EQ(app.open(), TWRC_FAILURE);
    const std::vector<kit::headless_backend::box> shown = boxes.boxes();
    kit::set_backend(nullptr);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].caption, "Load scanner driver failed (2):");
    EXPECT_EQ(shown[0].text, empty + "/libQarnSaneXY.so");
    EXPECT_EQ(shown[0].parent, nullptr);
    EXPECT_FALSE(shown[0].waited);
}

TEST(OpenClose, CloseStopsTheThreadsHidesTheDialogsAndUnloadsAndTheSourceReopens) {
    reset_entry();
    source_env env;
    ds_app app(6);
    ASSERT_EQ(app.open(), TWRC_SUCCESS);
    std::shared_ptr<veyra_ds> instance = find_instance(6);
    ASSERT_TRUE(instance);
    EXPECT_EQ(instance->state(), 4);
    EXPECT_EQ(instance->threads.running(), 1);
    EXPECT_TRUE(instance->both_camera_sides.load());
    EXPECT_EQ(instance->file_xfer_format.load(), TWFF_BMP);
    EXPECT_TRUE(load_sane_util_is_loaded());
    ASSERT_EQ(app.close(), TWRC_SUCCESS);
    EXPECT_EQ(instance->state(), 3);
    EXPECT_EQ(instance->threads.running(), 0);
    EXPECT_FALSE(load_sane_util_is_loaded());
    EXPECT_EQ(find_instance(6), nullptr);
    std::vector<std::string> record = env.record();
    const char* order[] = {"initialize tag=4e575400",
                           "open id=3f997200",
                           "callback set",
                           "callback cleared",
                           "ui_hide",
                           "closed",
                           "uninitialize"};
    std::size_t at = 0;
    for (const char* step : order) {
        while (at < record.size() && record[at].find(step) == std::string::npos) ++at;
        EXPECT_LT(at, record.size()) << step;
    }
    // Loaded again for the next open.
    ASSERT_EQ(app.open(), TWRC_SUCCESS);
    EXPECT_EQ(count_containing(env.record(), "initialize tag="), 2);
    ASSERT_EQ(app.close(), TWRC_SUCCESS);
}

TEST(OpenClose, DebugCfgSwitchesAndHostDefaults) {
    struct row {
        const char* cfg;
        std::uint32_t double_check;
        bool no_bitdepth, disable_whenever, no_last_hit;
        std::int32_t xferf_err;
    };
    const row rows[] = {
        {"", 1, false, false, false, 0},
        {"double-check=2\nno-bitdepth=1\n", 2, true, false, false, 0},
        {"no-bitdepth=0\ndisable-whenever=1\nno-last-hit=1\nxferf-err=-1\n", 1, false, true, true,
         -1},
        {"no-last-hit=0\ndisable-whenever=2\n", 1, false, false, false, 0},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.cfg);
        reset_entry();
        source_env env;
        env.debug_cfg(r.cfg);
        ds_app app(9);
        ASSERT_EQ(app.open(), TWRC_SUCCESS);
        std::shared_ptr<veyra_ds> s = find_instance(9);
        EXPECT_EQ(s->double_check_mode.load(), r.double_check);
        EXPECT_EQ(s->no_bitdepth.load(), r.no_bitdepth);
        EXPECT_EQ(s->disable_whenever.load(), r.disable_whenever);
        EXPECT_EQ(s->no_last_hit.load(), r.no_last_hit);
        EXPECT_EQ(s->xferf_err.load(), r.xferf_err);
        ASSERT_EQ(app.close(), TWRC_SUCCESS);
    }
}

TEST(OpenClose, OnePageSideOnlyMeansNoCameraSides) {
    reset_entry();
    source_env env;
    env.script("pages=双面|正面");
    ds_app app(10);
    ASSERT_EQ(app.open(), TWRC_SUCCESS);
    EXPECT_FALSE(find_instance(10)->both_camera_sides.load());
    ASSERT_EQ(app.close(), TWRC_SUCCESS);
}

// The language chosen in our application's config.ini; without a choice (a TWAIN host of others
// on a machine where our application never ran), the language of the user's locale: the first
// of LC_ALL, LC_MESSAGES and LANG that is set and not empty, Traditional Chinese for the
// territories that write it.
TEST(OpenClose, TheAccessLayerStartsWithTheUsersLanguage) {
    struct row {
        const char* config;       // null: no config.ini
        const char* lc_all;       // null: unset
        const char* lc_messages;  // null: unset
        const char* lang;         // null: unset
        unsigned code_page;
    };
    const row rows[] = {
        {nullptr, nullptr, nullptr, "vi_VN.UTF-8", 1258},
        {nullptr, nullptr, nullptr, "de_DE.UTF-8", 20127},
        {nullptr, nullptr, nullptr, "pt_BR.UTF-8", 20127},
        {nullptr, nullptr, nullptr, "C.UTF-8", 20127},
        {nullptr, nullptr, nullptr, "", 20127},
        {nullptr, nullptr, nullptr, nullptr, 20127},
        // Each territory, by each variable.
        {nullptr, nullptr, nullptr, "zh_CN.UTF-8", 936},
        {nullptr, nullptr, nullptr, "zh_SG.UTF-8", 936},
        {nullptr, nullptr, nullptr, "zh.UTF-8", 936},
        {nullptr, nullptr, nullptr, "zh_TW.UTF-8", 950},
        {nullptr, nullptr, nullptr, "zh_HK.UTF-8", 950},
        {nullptr, nullptr, nullptr, "zh_MO.UTF-8", 950},
        {nullptr, nullptr, nullptr, "zh_MO", 950},
        {nullptr, nullptr, "zh_CN.UTF-8", nullptr, 936},
        {nullptr, nullptr, "zh_SG.GB18030", nullptr, 936},
        {nullptr, nullptr, "zh_TW.UTF-8", nullptr, 950},
        {nullptr, nullptr, "zh_HK.BIG5-HKSCS", nullptr, 950},
        {nullptr, nullptr, "zh_MO.UTF-8", nullptr, 950},
        {nullptr, nullptr, "vi_VN", nullptr, 1258},
        {nullptr, "zh_CN.UTF-8", nullptr, nullptr, 936},
        {nullptr, "zh_TW.UTF-8", nullptr, nullptr, 950},
        {nullptr, "zh_HK.UTF-8", nullptr, nullptr, 950},
        {nullptr, "zh_MO.UTF-8@stroke", nullptr, nullptr, 950},
        {nullptr, "vi_VN.UTF-8", nullptr, nullptr, 1258},
        // The order: LC_ALL, then LC_MESSAGES, then LANG; an empty one does not count.
        {nullptr, "vi_VN.UTF-8", "zh_TW.UTF-8", "zh_CN.UTF-8", 1258},
        {nullptr, "de_DE.UTF-8", "zh_MO.UTF-8", "vi_VN.UTF-8", 20127},
        {nullptr, nullptr, "zh_HK.UTF-8", "zh_CN.UTF-8", 950},
        {nullptr, nullptr, "de_DE.UTF-8", "zh_TW.UTF-8", 20127},
        {nullptr, "", "zh_MO.UTF-8", "de_DE.UTF-8", 950},
        {nullptr, "", "", "zh_MO.UTF-8", 950},
        {nullptr, nullptr, "", "vi_VN.UTF-8", 1258},
        // A language chosen in config.ini goes first.
        {"[other]\nkey=1\n", nullptr, nullptr, "vi_VN.UTF-8", 1258},
        {"[global]\nlanguage=\n", nullptr, nullptr, "zh_TW.UTF-8", 950},
        {"[global]\nlanguage=english\n", nullptr, nullptr, "zh_CN.UTF-8", 20127},
        {"[global]\nlanguage=english\n", "zh_TW.UTF-8", "zh_TW.UTF-8", nullptr, 20127},
        {"[global]\nlanguage=English\n", nullptr, nullptr, "vi_VN.UTF-8", 936},
        {"[global]\nlanguage=chinese-trad\n", nullptr, nullptr, "C", 950},
        {"[global]\nlanguage=vietnam\n", nullptr, nullptr, "de_DE.UTF-8", 1258},
        {"[global]\nlanguage=chinese\n", nullptr, "zh_MO.UTF-8", "pt_BR.UTF-8", 936}};
    const char* const variables[] = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::vector<std::pair<std::string, std::optional<std::string>>> saved;
    for (const char* v : variables) {
        const char* value = std::getenv(v);
        saved.emplace_back(v, value ? std::optional<std::string>(value) : std::nullopt);
    }
    auto shown = [](const char* value) {
        return value ? std::string("\"") + value + "\"" : std::string("unset");
    };
    for (const row& r : rows) {
        reset_entry();
        source_env env;
        const char* const values[] = {r.lc_all, r.lc_messages, r.lang};
        for (int i = 0; i < 3; ++i)
            if (values[i])
                setenv(variables[i], values[i], 1);
            else
                unsetenv(variables[i]);
        if (r.config) write_text(env.root + "/config/TervanaScan/Cfg/config.ini", r.config);
        ds_app app(12);
        ASSERT_EQ(app.open(), TWRC_SUCCESS);
        EXPECT_EQ(count_containing(env.record(), "cp=" + std::to_string(r.code_page)), 1)
            << (r.config ? r.config : "no config.ini") << ", LC_ALL " << shown(r.lc_all)
            << ", LC_MESSAGES " << shown(r.lc_messages) << ", LANG " << shown(r.lang);
        ASSERT_EQ(app.close(), TWRC_SUCCESS);
    }
    for (const auto& [name, value] : saved)
        if (value)
            setenv(name.c_str(), value->c_str(), 1);
        else
            unsetenv(name.c_str());
}

TEST(OpenClose, AnAccessLayerLeftInitialisedIsInitialisedAgain) {
    reset_entry();
    source_env env;
    // The first open leaves the layer loaded (a second reference keeps it in the process);
    // initialize then answers "already initialised".
    std::string fake = std::string(std::getenv("QARN_FAKE_ACCESS_DIR")) + "/libQarnSaneXY.so";
    env.script("init=3");
    void* kept = dlopen(fake.c_str(), RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(kept, nullptr);
    ds_app app(13);
    EXPECT_EQ(app.open(), TWRC_SUCCESS);
    EXPECT_EQ(count_containing(env.log_lines(), "ReInitialized sane!"), 1);
    EXPECT_EQ(count_containing(env.record(), "uninitialize"), 1);
    EXPECT_EQ(app.close(), TWRC_SUCCESS);
    dlclose(kept);
}

TEST(OpenClose, TheAccessLayerStaysWhileAnotherApplicationHasTheSourceOpen) {
    reset_entry();
    source_env env;
    ds_app first(14), second(15);
    ASSERT_EQ(first.open(), TWRC_SUCCESS);
    ASSERT_EQ(second.open(), TWRC_SUCCESS);
    // A third application whose open fails leaves the layer to the two.
    env.script("error=0xDE0A");
    ds_app third(16);
    EXPECT_EQ(third.open(), TWRC_FAILURE);
    EXPECT_TRUE(load_sane_util_is_loaded());
    ASSERT_EQ(first.close(), TWRC_SUCCESS);
    EXPECT_TRUE(load_sane_util_is_loaded());
    EXPECT_EQ(count_containing(env.record(), "uninitialize"), 0);
    ASSERT_EQ(second.close(), TWRC_SUCCESS);
    EXPECT_FALSE(load_sane_util_is_loaded());
    EXPECT_EQ(count_containing(env.record(), "uninitialize"), 1);
    EXPECT_EQ(count_containing(env.record(), "closed"), 2);
}
