// Custom status texts: they come before the table's texts, in every language, and a text a
// caller got stays valid when a new one is stored for the same code.
#include <gtest/gtest.h>

#include "QarnScannerQd.h"
#include "QarnYuYanBao.h"
#include "api/status/status_codes.h"
#include "test_support/language_pack_folder.h"

using namespace qarn;
using namespace qarn::test;

namespace qarn {
namespace {

TEST(CustomTexts, ComeFirstAndStayValidWhenReplaced) {
    lang_initialize(0);
    set_custom_error_text(286, "Failed to start USB thread");
    const char* first = lumo_scanner_err_description(286);
    EXPECT_STREQ(first, "Failed to start USB thread");
    EXPECT_STREQ(end_of_scan_text(286, false), "Failed to start USB thread");
    set_custom_error_text(286, "Failed to start Image thread");
    EXPECT_STREQ(lumo_scanner_err_description(286), "Failed to start Image thread");
    EXPECT_STREQ(first, "Failed to start USB thread");  // a caller's earlier text is intact
    set_custom_error_text(0x9999, "paper-size");
    EXPECT_STREQ(lumo_scanner_err_description(0x9999), "paper-size");
    set_custom_error_text(0x9999, nullptr);
    EXPECT_STREQ(lumo_scanner_err_description(0x9999), "");
    // SANE values map to their driver code before the custom texts are asked.
    set_custom_error_text(0xDE0A, "jam!");
    EXPECT_STREQ(lumo_scanner_err_description(6), "jam!");
    set_custom_error_text(6, "never asked");
    EXPECT_STREQ(lumo_scanner_err_description(6), "jam!");
    set_custom_error_text(0xDE26, "busy: 3 tasks");
    EXPECT_STREQ(end_of_scan_text(0xDE26, false), "busy: 3 tasks");
}

TEST(CustomTexts, StayAcrossLanguageChanges) {
    test::language_pack_folder packs;
    packs.add_pack("en.pak", 20127, "English", {{61284, "No paper"}});
    set_custom_error_text(286, "Failed to start USB thread");
    ASSERT_EQ(lang_set_code_page(20127), 0);
    EXPECT_STREQ(lumo_scanner_err_description(286), "Failed to start USB thread");
    EXPECT_STREQ(end_of_scan_text(286, true), "Failed to start USB thread");
    ASSERT_EQ(lang_set_code_page(936), 0);
    EXPECT_STREQ(lumo_scanner_err_description(286), "Failed to start USB thread");
}

}  // namespace
}  // namespace qarn
