// Which language a locale name means.
#include <gtest/gtest.h>

#include <cstdlib>

#include "locale_code_page.h"

namespace qarn::lang {
namespace {

// A known number after the dot outranks the language name: "French_France.1252" gives 20127, while
// "fr_FR.UTF-8" has no number and gives 863 by its name. In a list of categories LC_CTYPE decides,
// so 932 wins over the 936 of its neighbours. 99999999999 does not fit in 32 bits, and with the
// unknown name "xx_YY" the result is the default, 936.
TEST(LocaleCodePage, NamesMapToLanguages) {
    const struct {
        const char* name;
        uint32_t code_page;
    } cases[] = {
        {"zh_CN.UTF-8", 936},
        {"zh_TW.UTF-8", 950},
        {"zh_HK.Big5", 950},
        {"en_US.UTF-8", 20127},
        {"English_United States.1252", 20127},
        {"Japanese_Japan.932", 932},
        {"French_France.1252", 20127},  // 1252 folds into English
        {"fr_FR.UTF-8", 863},
        {"it_CH.UTF-8", 1144},
        {"de_DE", 1141},
        {"ru_RU.UTF-8", 855},
        {"C", 936},
        {"C.UTF-8", 936},
        {"POSIX", 936},
        {"", 936},
        {nullptr, 936},
        {"LC_COLLATE=zh_CN.936;LC_CTYPE=ja_JP.932;LC_MONETARY=zh_CN.936", 932},
        {"LC_CTYPE=xx.437;LC_NUMERIC=zh_CN.936", 20127},
        {"Korean_Korea.949", 949},
        {"xx_YY.99999999999", 936},  // no sound number
        // Vietnamese, however it is spelt, is Vietnamese (not English).
        {"vi_VN.UTF-8", 1258},
        {"vi_VN", 1258},
        {"Vietnamese_Vietnam.1258", 1258},
        {"vietnam", 1258},
        {"xx_YY.1258", 1258},
    };
    for (const auto& c : cases)
        EXPECT_EQ(code_page_from_locale_name(c.name), c.code_page) << (c.name ? c.name : "null");
}

TEST(LocaleCodePage, UserLocaleFollowsTheEnvironmentLikeTheCLibrary) {
    // A value inherited from the host would outrank LANG. Each step below then sets a stronger
    // variable and leaves the weaker ones in place, so 932, 1258 and 1141 also show that the
    // environment is read anew on each call.
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    setenv("LANG", "ja_JP.UTF-8", 1);
    EXPECT_EQ(lang_code_page_from_locale(), 932u);
    setenv("LC_CTYPE", "vi_VN.UTF-8", 1);
    EXPECT_EQ(lang_code_page_from_locale(), 1258u);
    setenv("LC_ALL", "de_DE.UTF-8", 1);
    EXPECT_EQ(lang_code_page_from_locale(), 1141u);
    unsetenv("LC_ALL");
    unsetenv("LC_CTYPE");
    unsetenv("LANG");
    EXPECT_EQ(user_locale_name(), "C");
    EXPECT_EQ(lang_code_page_from_locale(), 936u);
}

}  // namespace
}  // namespace qarn::lang
