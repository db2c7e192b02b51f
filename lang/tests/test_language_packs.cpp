// The language manager through the library's exports: packs found in the folder of packs,
// switching, translation both ways and change notification.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "QarnYuYanBao.h"
#include "support/lang_test_support.h"

namespace qarn::lang {
namespace {

using test::make_pack;
using test::temp_dir;
using test::write_file;

// The built-in texts of the ids they are named for. The fixture's English pack has its own 601 and
// 603 but no 604, which therefore shows what happens to a text the current language lacks.
const char kText601[] = "背景移除";
const char kText603[] = "设备“";
const char kText604[] = "应用程序即将关闭。请确认所有需要的文件已被保存。";

// The library's array ends with a null pointer. Only the pointers are copied here; the entries
// stay the manager's own.
std::vector<const lang_pack_info*> languages() {
    std::vector<const lang_pack_info*> out;
    for (const lang_pack_info* const* p = lang_get_supported_languages(); p && *p; ++p)
        out.push_back(*p);
    return out;
}

// Records every notification with the thread it came on.
struct recorder {
    struct call {
        LumoUInt code_page;
        std::thread::id thread;
        // The N of the record<N> that was called, so that the order of calls can be checked.
        int which;
    };
    std::vector<call> calls;
};
// A registration is found again by its function pointer, so each N makes a separate callback, and
// several can share one recorder.
template <int N>
void record(LumoUInt code_page, void* param) {
    static_cast<recorder*>(param)->calls.push_back({code_page, std::this_thread::get_id(), N});
}

class LanguagePacks : public ::testing::Test {
protected:
    // Both files are in place before the old manager is dropped, so the one built by the test's
    // first language call finds them. tw.pak serves two code pages, of which 950 is its own.
    void SetUp() override {
        write_file(
            dir_.file("en.pak"),
            make_pack({20127}, 2, "English", {{601, "Background removal"}, {603, "Device \""}}));
        write_file(dir_.file("tw.pak"),
                   make_pack({950, 1144}, 7, "中文（繁体）", {{601, "背景移除（繁）"}}));
        test::use_pack_folder(dir_.path());
    }
    // Recorders are locals of the test bodies and gone by now, so no callback may stay registered
    // with a pointer to one. Removal goes by the callback alone, hence the null param, and a
    // callback that is not registered is passed over.
    void TearDown() override {
        for (auto cb : {record<1>, record<2>, record<3>})
            register_language_changed_notify(cb, false, nullptr);
    }
    temp_dir dir_;
};

// A folder that does not exist is no error: the manager is still built and serves the built-in
// language alone.
TEST(LanguageManager, WithoutFolderOnlyTheBuiltInLanguageIsThere) {
    test::use_pack_folder("/nonexistent/qarn-lang");
    const auto langs = languages();
    ASSERT_EQ(langs.size(), 1u);
    EXPECT_EQ(langs[0]->code_page, 936u);
    EXPECT_EQ(langs[0]->pack_id, 1u);
    EXPECT_STREQ(langs[0]->name, "中文（简体）");
    EXPECT_EQ(lang_get_cur_code_page(), 936u);

    int err = -1;
    EXPECT_STREQ(lang_load_string(1, &err, false), "中文（简体）");
    EXPECT_EQ(err, 0);
    EXPECT_STREQ(lang_load_string(3, &err, false), "");  // no such id
    EXPECT_EQ(err, LANG_ERR_NO_STRING);
    EXPECT_STREQ(lang_load_string(0xFFFFFFFFu, nullptr, true), "");

    // With 936 current there is nothing to translate, so both directions give back the caller's
    // own pointer, not a table's copy, and report the text as found.
    const char* mine = "任何文字";
    bool found = false;
    EXPECT_EQ(from_default_language(mine, &found), mine);
    EXPECT_TRUE(found);
    EXPECT_EQ(to_default_language(mine, &found), mine);
    EXPECT_TRUE(found);
    EXPECT_EQ(lang_set_code_page(1258), LANG_ERR_NO_PACK);
    EXPECT_EQ(lang_get_cur_code_page(), 936u);
}

// Leading blanks are dropped before the lookup, while a trailing one stays and makes a different
// text. At 936 the current table is the default one, so both values of the flag give id 2.
TEST(LanguageManager, StringIdsSkipLeadingBlanksOnly) {
    test::use_no_packs();
    EXPECT_EQ(lang_get_string_id("  中文（繁体）", true), 2u);
    EXPECT_EQ(lang_get_string_id("中文（繁体） ", true), LANG_NO_STRING_ID);
    EXPECT_EQ(lang_get_string_id("中文（繁体）", false), 2u);
    EXPECT_EQ(lang_get_string_id(nullptr, true), LANG_NO_STRING_ID);
    EXPECT_EQ(lang_get_string_id("model", true), LANG_NO_STRING_ID);  // case-sensitive
}

TEST(LanguageManager, InitializeBuildsOnceAndDestroyRebuilds) {
    test::use_no_packs();
    EXPECT_EQ(lang_initialize(0), 936u);
    const lang_pack_info* const* first = lang_get_supported_languages();
    EXPECT_EQ(lang_initialize(0), 936u);
    EXPECT_EQ(lang_get_supported_languages(), first);
    EXPECT_EQ(language_option_descriptor(), nullptr);
    EXPECT_EQ(lang_initialize(LANG_DESTROY_MANAGER), 0u);
    // The retired array still occupies its memory, so the rebuilt one must have another address.
    // If the old one were freed, the same address could be handed out again and this check would
    // become unreliable.
    EXPECT_NE(lang_get_supported_languages(), first);
    EXPECT_STREQ(first[0]->name, "中文（简体）");  // the old array is retired, not freed
}

TEST_F(LanguagePacks, PacksAreListedAfterTheBuiltInLanguage) {
    const auto langs = languages();
    ASSERT_EQ(langs.size(), 3u);
    EXPECT_EQ(langs[0]->code_page, 936u);
    EXPECT_EQ(langs[1]->code_page, 20127u);  // en.pak before tw.pak
    EXPECT_EQ(langs[1]->pack_id, 2u);
    EXPECT_STREQ(langs[1]->name, "English");
    EXPECT_EQ(langs[2]->code_page, 950u);  // listed once, by its first code page
    EXPECT_EQ(langs[2]->pack_id, 7u);
    EXPECT_EQ(language_option_descriptor(), nullptr);
}

// The last argument of lang_load_string picks the table: false reads the current English pack,
// true the default table. So 604 fails with the first and is found with the second.
TEST_F(LanguagePacks, SecondPackServesItsLanguageAfterASwitch) {
    ASSERT_EQ(lang_set_code_page(20127), 0);
    EXPECT_EQ(lang_get_cur_code_page(), 20127u);

    int err = -1;
    EXPECT_STREQ(lang_load_string(603, &err, false), "Device \"");
    EXPECT_EQ(err, 0);
    EXPECT_STREQ(lang_load_string(604, &err, false), "");  // the pack lacks it
    EXPECT_EQ(err, LANG_ERR_NO_STRING);
    EXPECT_STREQ(lang_load_string(604, &err, true), kText604);
    EXPECT_EQ(err, 0);

    bool found = false;
    EXPECT_STREQ(from_default_language(kText603, &found), "Device \"");
    EXPECT_TRUE(found);
    // Leading blanks are no part of the text looked up.
    const std::string indented = std::string("  ") + kText603;
    EXPECT_STREQ(from_default_language(indented.c_str(), &found), "Device \"");
    EXPECT_TRUE(found);
    // Without an English text for 604 the caller gets its own pointer back, never null, and only
    // found tells that nothing was translated.
    EXPECT_EQ(from_default_language(kText604, &found), kText604);
    EXPECT_FALSE(found);
    // Texts are paired by id in this direction too: the pack holds this text as 603, and 603 in
    // the default table is kText603.
    EXPECT_STREQ(to_default_language("Device \"", &found), kText603);
    EXPECT_TRUE(found);
    EXPECT_STREQ(to_default_language(" Background removal", nullptr), kText601);
    const char* unknown = "Nothing like it";
    EXPECT_EQ(to_default_language(unknown, &found), unknown);
    EXPECT_FALSE(found);
    EXPECT_EQ(lang_get_string_id("Device \"", false), 603u);
    EXPECT_EQ(lang_get_string_id("Device \"", true), LANG_NO_STRING_ID);
}

// 1144 is the second code page of tw.pak. Asking for it selects the pack, but both the current
// code page and the value passed to callbacks become the pack's first, 950.
TEST_F(LanguagePacks, PackServingSeveralCodePagesBecomesItsFirst) {
    recorder rec;
    register_language_changed_notify(record<1>, true, &rec);
    ASSERT_EQ(lang_set_code_page(1144), 0);
    EXPECT_EQ(lang_get_cur_code_page(), 950u);
    EXPECT_STREQ(lang_load_string(601, nullptr, false), "背景移除（繁）");
    ASSERT_EQ(rec.calls.size(), 1u);
    EXPECT_EQ(rec.calls[0].code_page, 950u);
}

// The switch runs on a second thread to show that callbacks run there and not on the thread that
// registered them. The recorder has no lock; it is read only after the join.
TEST_F(LanguagePacks, EveryCallbackIsCalledOnceInOrderOnTheSwitchingThread) {
    recorder rec;
    register_language_changed_notify(record<1>, true, &rec);
    register_language_changed_notify(record<2>, true, &rec);
    register_language_changed_notify(record<3>, true, &rec);
    std::thread::id switcher;
    std::thread t([&] {
        switcher = std::this_thread::get_id();
        EXPECT_EQ(lang_set_code_page(20127), 0);
    });
    t.join();
    ASSERT_EQ(rec.calls.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(rec.calls[i].which, i + 1);
        EXPECT_EQ(rec.calls[i].code_page, 20127u);
        EXPECT_EQ(rec.calls[i].thread, switcher);
    }

    rec.calls.clear();
    // A return of 0 does not mean that callbacks ran: asking for the language already current
    // succeeds without a notification.
    EXPECT_EQ(lang_set_code_page(20127), 0);  // already current
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(lang_set_code_page(1258), LANG_ERR_NO_PACK);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(lang_get_cur_code_page(), 20127u);

    EXPECT_EQ(lang_set_code_page(936), 0);
    ASSERT_EQ(rec.calls.size(), 3u);
    for (const auto& c : rec.calls) EXPECT_EQ(c.code_page, 936u);
    EXPECT_STREQ(lang_load_string(603, nullptr, false), kText603);

    rec.calls.clear();
    // A refresh notifies although the language stays 936, and it does so on the calling thread.
    lang_refresh_language();
    ASSERT_EQ(rec.calls.size(), 3u);
    EXPECT_EQ(rec.calls[0].code_page, 936u);
    EXPECT_EQ(rec.calls[0].thread, std::this_thread::get_id());
}

// The callback identifies a registration. Registering record<1> again replaces its param, so one
// refresh reaches second once and first not at all; the later removal works although its param
// differs from the stored one.
TEST_F(LanguagePacks, RegisteringTwiceUpdatesAndRemovingAnUnknownCallbackDoesNothing) {
    recorder first, second;
    register_language_changed_notify(record<1>, true, &first);
    register_language_changed_notify(record<1>, true, &second);
    register_language_changed_notify(record<2>, false, &first);  // never registered
    lang_refresh_language();
    EXPECT_TRUE(first.calls.empty());
    ASSERT_EQ(second.calls.size(), 1u);
    register_language_changed_notify(record<1>, false, nullptr);
    lang_refresh_language();
    EXPECT_EQ(second.calls.size(), 1u);
}

TEST_F(LanguagePacks, TextsStayValidAcrossSwitchesAndUnchangedPacksAreReused) {
    ASSERT_EQ(lang_set_code_page(20127), 0);
    const char* english = lang_load_string(603, nullptr, false);
    ASSERT_EQ(lang_set_code_page(950), 0);
    ASSERT_EQ(lang_set_code_page(936), 0);
    EXPECT_STREQ(english, "Device \"");  // still readable after two switches
    ASSERT_EQ(lang_set_code_page(20127), 0);
    // Comparing pointers asks for more than equal text: the table loaded by the first switch must
    // be used again, as a newly loaded one would hold the text at another address.
    EXPECT_EQ(lang_load_string(603, nullptr, false), english);
}

TEST_F(LanguagePacks, PackUnreadableAtSwitchTimeLeavesTheLanguage) {
    recorder rec;
    // This first language call builds the manager while en.pak is still sound. Spoiling the file
    // earlier would keep 20127 out of the list, and the switch below would return LANG_ERR_NO_PACK
    // instead.
    register_language_changed_notify(record<1>, true, &rec);
    std::vector<uint8_t> spoilt = make_pack({20127}, 2, "English", {{601, "Other"}});
    // Byte 4 is the lowest byte of the stored checksum, so the file keeps a correct size field but
    // is refused when read.
    spoilt[4] ^= 0x80;
    write_file(dir_.file("en.pak"), spoilt);
    // The code page is still listed, so the result is 0 even though the language stays. A caller
    // that must know whether the switch took place has to ask for the current code page.
    EXPECT_EQ(lang_set_code_page(20127), 0);
    EXPECT_EQ(lang_get_cur_code_page(), 936u);
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_STREQ(lang_load_string(601, nullptr, false), kText601);
}

// Two packs claim 936, yet one entry is listed. b.pak replaces the built-in table and is not
// merged with it: it has no 604, so that id yields an empty text even when the default table is
// asked.
TEST(LanguageManager, PackOf936ReplacesTheBuiltInLanguage) {
    temp_dir dir;
    write_file(dir.file("a.pak"), make_pack({936}, 11, "简体甲", {{601, "甲"}}));
    write_file(dir.file("b.pak"), make_pack({936}, 12, "简体乙", {{601, "乙"}, {603, "设备乙"}}));
    test::use_pack_folder(dir.path());
    const auto langs = languages();
    ASSERT_EQ(langs.size(), 1u);
    EXPECT_EQ(langs[0]->pack_id, 12u);  // the last one listed wins
    EXPECT_STREQ(langs[0]->name, "简体乙");
    EXPECT_EQ(lang_get_cur_code_page(), 936u);
    EXPECT_STREQ(lang_load_string(601, nullptr, false), "乙");
    EXPECT_STREQ(lang_load_string(604, nullptr, true), "");  // the built-in texts are gone
    EXPECT_EQ(lang_get_string_id("设备乙", true), 603u);
}

// Each damaged pack breaks one rule and has a code page of its own, so one accepted by mistake
// would show up as an extra language, a successful switch or, for 936, changed texts.
TEST(LanguageManager, CorruptPacksAreRejectedAndTheBuiltInTextsServed) {
    temp_dir dir;
    auto english = [](uint32_t cp) {
        return make_pack({cp}, 2, "English", {{601, "Background removal"}, {603, "Device"}});
    };
    std::vector<uint8_t> bad_size = english(936);  // would replace the built-in texts
    bad_size[0] += 1;
    std::vector<uint8_t> bad_crc = english(20127);
    bad_crc[5] ^= 0x01;
    std::vector<uint8_t> past_end = english(950);
    // The fixed header, code page, end mark and pack id take 12 + 4 + 4 + 4 = 24 bytes. The name
    // and its zero fill 24 to 31, so the table starts at 32 without padding.
    const size_t table = 32;  // one code page, 7-byte name
    // These are the lowest and highest bytes of the first entry's offset, which becomes at least
    // 0x7F0000F0 and so points far outside the image.
    past_end[table + 4] = 0xF0;
    past_end[table + 7] = 0x7F;
    // The checksum covers everything from byte 8 on, so an edit there needs a reseal for the
    // parser to get as far as the damaged entry.
    reseal_pak(past_end);
    std::vector<uint8_t> no_nul = english(1258);
    // With no zero as the last byte, the search for the end of the string stored there runs out of
    // the image.
    no_nul.back() = '!';
    reseal_pak(no_nul);
    write_file(dir.file("bad_size.pak"), bad_size);
    write_file(dir.file("bad_crc.pak"), bad_crc);
    write_file(dir.file("past_end.pak"), past_end);
    write_file(dir.file("no_nul.pak"), no_nul);
    write_file(dir.file("notes.txt"), english(932));  // not a pack name
    ASSERT_EQ(mkdir(dir.file("folder.pak").c_str(), 0700), 0);
    test::use_pack_folder(dir.path());

    EXPECT_EQ(languages().size(), 1u);
    for (uint32_t cp : {20127u, 950u, 1258u, 932u})
        EXPECT_EQ(lang_set_code_page(cp), LANG_ERR_NO_PACK);
    EXPECT_EQ(lang_get_cur_code_page(), 936u);
    EXPECT_STREQ(lang_load_string(601, nullptr, false), kText601);
    EXPECT_STREQ(lang_load_string(603, nullptr, true), kText603);
}

TEST(LanguageManager, CodePageZeroTakesTheUsersLocale) {
    temp_dir dir;
    write_file(dir.file("vi.pak"), make_pack({1258}, 5, "Tiếng Việt", {{601, "Xóa nền"}}));
    test::use_pack_folder(dir.path());
    // LC_ALL is looked at before LC_CTYPE and LANG, so the result does not depend on the machine's
    // own settings. The "vi_VN" in the name gives 1258, the code page of the only pack here.
    setenv("LC_ALL", "vi_VN.UTF-8", 1);
    EXPECT_EQ(lang_set_code_page(0), 0);
    unsetenv("LC_ALL");
    EXPECT_EQ(lang_get_cur_code_page(), 1258u);
    EXPECT_STREQ(lang_load_string(601, nullptr, false), "Xóa nền");
}

}  // namespace
}  // namespace qarn::lang
