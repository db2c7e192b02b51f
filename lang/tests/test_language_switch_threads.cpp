// Lookups on several threads while another thread switches the language: every text handed
// out stays readable and is one of the texts of the languages involved, and each switch
// notifies every callback once on the switching thread.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "QarnYuYanBao.h"
#include "support/lang_test_support.h"

namespace qarn::lang {
namespace {

const char kDefault603[] = "设备“";
const char kEnglish603[] = "Device \"";
const char kTraditional603[] = "裝置“";

struct notifications {
    std::mutex mutex;
    std::vector<std::pair<LumoUInt, std::thread::id>> calls;
};

void on_change(LumoUInt code_page, void* param) {
    auto* n = static_cast<notifications*>(param);
    // A callback may look texts up.
    EXPECT_NE(lang_load_string(603, nullptr, false), nullptr);
    std::lock_guard<std::mutex> lock(n->mutex);
    n->calls.emplace_back(code_page, std::this_thread::get_id());
}

bool is_603(const char* text) {
    return std::strcmp(text, kDefault603) == 0 || std::strcmp(text, kEnglish603) == 0 ||
           std::strcmp(text, kTraditional603) == 0;
}

TEST(LanguageSwitchThreads, LookupsRacingSwitchesStayValid) {
    test::temp_dir dir;
    test::write_file(dir.file("en.pak"),
                     test::make_pack({20127}, 2, "English", {{603, kEnglish603}}));
    test::write_file(dir.file("tw.pak"),
                     test::make_pack({950}, 3, "中文（繁体）", {{603, kTraditional603}}));
    test::use_pack_folder(dir.path());
    ASSERT_EQ(lang_initialize(0), 936u);  // built before the threads start

    notifications note;
    register_language_changed_notify(on_change, true, &note);

    std::atomic<bool> stop{false};
    std::atomic<long> bad{0};
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            std::vector<const char*> held;  // texts kept across later switches
            while (!stop.load()) {
                const char* text = lang_load_string(603, nullptr, false);
                // "" only when the wait for a running switch gave up.
                if (*text && !is_603(text)) ++bad;
                if (*text && held.size() < 64) held.push_back(text);
                const char* translated = from_default_language(kDefault603, nullptr);
                if (!is_603(translated)) ++bad;
                // Back to the default text, or the input itself when the language changed
                // in between.
                if (!is_603(to_default_language(translated, nullptr))) ++bad;
                (void)lang_get_string_id(kDefault603, true);
                (void)lang_get_supported_languages();
            }
            for (const char* t : held)
                if (!is_603(t)) ++bad;
        });
    }

    const LumoUInt sequence[] = {20127, 950, 936, 950, 20127, 936, 20127, 950};
    std::thread::id switcher;
    std::thread switching([&] {
        switcher = std::this_thread::get_id();
        for (LumoUInt cp : sequence) EXPECT_EQ(lang_set_code_page(cp), 0);
    });
    switching.join();
    stop = true;
    for (auto& t : readers) t.join();
    register_language_changed_notify(on_change, false, nullptr);

    EXPECT_EQ(bad.load(), 0);
    ASSERT_EQ(note.calls.size(), std::size(sequence));
    for (size_t i = 0; i < std::size(sequence); ++i) {
        EXPECT_EQ(note.calls[i].first, sequence[i]);
        EXPECT_EQ(note.calls[i].second, switcher);
    }
    EXPECT_STREQ(lang_load_string(603, nullptr, false), kTraditional603);
}

}  // namespace
}  // namespace qarn::lang
