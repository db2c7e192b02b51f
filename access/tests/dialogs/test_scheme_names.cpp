// The names the prompts, the input and the manager refuse: those the store would refuse or could
// not load back.
#include <gtest/gtest.h>

#include "dialogs/dlg_base.h"
#include "dialogs/dlg_prompts.h"
#include "schemes/scanner_cfg.h"

using namespace qarn::sane;
using namespace qarn::sane::dialogs;

// Matching is on the whole name and by case: "grey" is taken but "Grey" is free, and "global" is
// reserved but "globally" is not.
TEST(SchemeNames, TheStoresOwnNamesEmptyAndTakenNamesAreRefused) {
    const std::vector<std::string> existing = {"Default", "grey", "light"};
    const struct {
        const char* name;
        bool refused;
    } table[] = {
        {"", true},     {"global", true}, {"Default", true}, {gb::default_scheme_name, true},
        {"grey", true}, {"Grey", false},  {"dark", false},   {"globally", false},
    };
    for (const auto& c : table) {
        // An empty text means the name is accepted.
        const std::string why = refuse_scheme_name(c.name, existing, "Default");
        EXPECT_EQ(!why.empty(), c.refused) << c.name;
    }
    EXPECT_EQ(refuse_scheme_name("", existing, "Default"), tr("请输入新配置方案名称。"));
    EXPECT_EQ(refuse_scheme_name("grey", existing, "Default"), taken_name_text("grey"));
    // The name must stand in curved quotation marks, spelt as bytes. The hex escape ends at "g",
    // which is no hex digit.
    EXPECT_NE(taken_name_text("grey").find("\xE2\x80\x9Cgrey\xE2\x80\x9D"), std::string::npos);
}
