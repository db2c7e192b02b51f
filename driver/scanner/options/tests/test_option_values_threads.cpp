// Conversions while another thread switches the language and reloads the value texts: every
// conversion sees one whole language.
#include <gtest/gtest.h>

#include <atomic>
#include <thread>

#include "QarnYuYanBao.h"
#include "api/util/option_texts.h"
#include "api/util/text_services.h"
#include "scanner/options/option_values.h"
#include "test_support/language_pack_folder.h"

using namespace qarn;
using namespace qarn::test;

TEST(OptionValueThreads, ConversionsDuringLanguageReloads) {
    lang_initialize(0);
    qarn::test::language_pack_folder packs;
    const LumoUInt a5 = lang_get_string_id("A5", true);
    const LumoUInt colour = lang_get_string_id("24位彩色", true);
    ASSERT_NE(a5, LANG_NO_STRING_ID);
    packs.add_pack("en.pak", 20127, "English", {{a5, "EN:A5"}, {colour, "EN:24位彩色"}});
    // The text is copied into a std::string before returning, so the caller does not hold a
    // pointer across a language switch; a failed lookup gives an empty string.
    auto previous = set_language_text_source([](uint32_t id) {
        int err = 0;
        const char* t = lang_load_string(id, &err, false);
        return err == 0 && t ? std::string(t) : std::string();
    });
    ASSERT_EQ(lang_get_cur_code_page(), 936u);  // the manager is built before the threads start
    std::atomic<bool> stop{false};
    std::thread switcher([&] {
        // Even rounds switch to 20127 and odd ones to 936, so the last round, 39, leaves 936 set.
        for (int i = 0; i < 40; ++i) {
            lang_set_code_page(i % 2 ? 936 : 20127);
            reload_option_value_texts();
        }
        stop = true;
    });
    std::vector<std::thread> readers;
    std::atomic<int> bad{0};
    for (int r = 0; r < 3; ++r) {
        readers.emplace_back([&] {
            while (!stop) {
                // One of the two texts belongs to the language not in use, so a conversion either
                // returns 2 and keeps the text, or returns 1 and leaves a non-empty text. Another
                // combination counts as bad.
                for (const char* text : {"A5", "EN:A5"}) {
                    std::string t = text;
                    const int code = option_values::paper(t);
                    // A5 in the language that knows the text, else the fallback A4.
                    if (!((code == 2 && t == text) || (code == 1 && !t.empty()))) ++bad;
                }
                if (option_values::color_mode_text(2).empty()) ++bad;
            }
        });
    }
    // The switcher is joined first because it sets stop, which is what ends the readers' loops.
    switcher.join();
    for (auto& t : readers) t.join();
    EXPECT_EQ(bad.load(), 0);
    lang_set_code_page(936);
    set_language_text_source(previous);
    // The reload comes last so that the value texts are rebuilt from the restored language and
    // source.
    reload_option_value_texts();
}
