// Every status code's name, description and end-of-scan text, and the rules around them:
// SANE values, the holder of a device, unlisted codes and other languages. (Custom texts stay
// for the life of the process, so their tests run in a program of their own.)
#include <gtest/gtest.h>

#include <string>

#include "QarnScannerQd.h"
#include "QarnYuYanBao.h"
#include "api/status/status_codes.h"
#include "test_support/language_pack_folder.h"

using namespace qarn;
using namespace qarn::test;

namespace qarn {
namespace {

// A text as the table gives it: a string id of the built-in language or a literal text.
struct expected_text {
    // Zero here together with a null `literal` means that the table gives no text of its own; the
    // table test then works out the expected text by rule.
    unsigned id = 0;
    const char* literal = nullptr;
    std::string get() const {
        // A literal takes precedence. For an id, the last argument asks for the built-in text,
        // whichever language is current.
        return literal ? std::string(literal) : std::string(lang_load_string(id, nullptr, true));
    }
};
expected_text sid(unsigned id) { return {id, nullptr}; }
expected_text lit(const char* t) { return {0, t}; }

// These two ids must match kScanFinished and kScanCancelled in status_codes.cpp, which are not
// visible here.
constexpr unsigned kFinished = 17731;
constexpr unsigned kCancelled = 63314;

// One expected table row. An empty description stands for the unlisted text with the code in
// hexadecimal, and an empty `end` stands for the same text as the description.
struct row {
    int code;
    const char* name;  // null: unlisted
    expected_text description;
    expected_text end;  // when the user did not stop the scan
};

// Rebuilds the driver's text for codes without a description: string 22744 in the current
// language, then the code in lower-case hexadecimal, so 281 ends in ":0x119".
std::string unlisted_description(int code) {
    char hex[16];
    std::snprintf(hex, sizeof hex, ":0x%x", static_cast<unsigned>(code));
    return std::string(lang_load_string(22744, nullptr, false)) + hex;
}

class StatusCodes : public ::testing::Test {
protected:
    // Runs before each test, including one that follows a switch to code page 20127. The table
    // test compares current-language results with built-in texts, so it needs a current language
    // that gives the same ones.
    void SetUp() override { lang_initialize(0); }
};

// Walks a hand-written copy of the table, so a change to a row in status_codes.cpp needs the same
// change here. The SANE rows 1 to 11 list the string id of the driver code they stand for: 7
// expects 61284, the id of 0xDE07. No custom text may be set in this process, because it would
// replace the description of its code.
TEST_F(StatusCodes, EveryCodeHasItsNameDescriptionAndEndOfScanText) {
    const row rows[] = {
        {0, "SANE_STATUS_GOOD", sid(3249), sid(kFinished)},
        {1, "SANE_STATUS_UNSUPPORTED", sid(15726), sid(kFinished)},
        {2, "SANE_STATUS_CANCELLED", sid(48546), sid(kFinished)},
        {3, "SANE_STATUS_DEVICE_BUSY", sid(29315), sid(kFinished)},
        {4, "SANE_STATUS_INVAL", sid(6119), sid(kFinished)},
        {5, "SANE_STATUS_EOF", sid(15331), sid(kFinished)},
        {6, "SANE_STATUS_JAMMED", sid(39928), sid(kFinished)},
        {7, "SANE_STATUS_NO_DOCS", sid(61284), sid(kFinished)},
        {8, "SANE_STATUS_COVER_OPEN", sid(29725), sid(kFinished)},
        {9, "SANE_STATUS_IO_ERROR", sid(27027), sid(kFinished)},
        {10, "SANE_STATUS_NO_MEM", sid(56958), sid(kFinished)},
        {11, "SANE_STATUS_ACCESS_DENIED", sid(56275), sid(kFinished)},
        {256, "SCANNER_ERR_INVALID_PARAMETER", sid(6119), sid(kFinished)},
        {257, "SCANNER_ERR_USER_CANCELED", sid(48546), sid(kCancelled)},
        {258, "SCANNER_ERR_INSUFFICIENT_MEMORY", sid(56958), sid(56958)},
        {259, "SCANNER_ERR_ACCESS_DENIED", sid(56275), sid(kFinished)},
        {260, "SCANNER_ERR_IO_PENDING", sid(25758), sid(kFinished)},
        {261, "SCANNER_ERR_NOT_EXACT", sid(64193), sid(kFinished)},
        {262, "SCANNER_ERR_CONFIGURATION_CHANGED", sid(26730), sid(kFinished)},
        {263, "SCANNER_ERR_NOT_OPEN", sid(38521), sid(kFinished)},
        {264, "SCANNER_ERR_NOT_START", sid(5681), sid(kFinished)},
        {265, "SCANNER_ERR_NOT_ANY_MORE", sid(16267), sid(kFinished)},
        {266, "SCANNER_ERR_NO_DATA", sid(15331), sid(kFinished)},
        {267, "SCANNER_ERR_HAS_DATA_YET", sid(31030), sid(kFinished)},
        {268, "SCANNER_ERR_OUT_OF_RANGE", sid(22268), sid(kFinished)},
        {269, "SCANNER_ERR_IO", sid(27027), sid(kFinished)},
        {270, "SCANNER_ERR_TIMEOUT", sid(65371), sid(65371)},
        {271, "SCANNER_ERR_OPEN_FILE_FAILED", sid(52380), sid(kFinished)},
        {272, "SCANNER_ERR_CREATE_FILE_FAILED", sid(23361), sid(kFinished)},
        {273, "SCANNER_ERR_WRITE_FILE_FAILED", sid(22164), sid(kFinished)},
        {274, "SCANNER_ERR_DATA_DAMAGED", sid(45852), sid(kFinished)},
        {275, "SCANNER_ERR_OPENED_BY_OTHER_PROCESS", sid(62384), sid(kFinished)},
        {276, "SCANNER_ERR_LANG_PAK_LOST", lit("SCANNER_ERR_LANG_PAK_LOST"), sid(kFinished)},
        {277, "SCANNER_ERR_RELOAD_IMAGE_PARAM", sid(54637), sid(kFinished)},
        {278, "SCANNER_ERR_RELOAD_OPT_PARAM", sid(4762), sid(kFinished)},
        {279, "SCANNER_ERR_IMAGE_PROC_FATAL", sid(41603), sid(41603)},
        {280, "SCANNER_ERR_IMAGE_CORRECTION_FAIL", lit("图像校正失败"), lit("图像校正失败")},
        {281, nullptr, {}, lit("色偏校正失败")},
        {282, "SCANNER_ERR_IMAGE_CORRECTION_FINISHED", lit("图像校正完成"), lit("图像校正完成")},
        {284, "SCANNER_ERR_IMAGE_ORDER", lit("图像顺序错误"), lit("图像顺序错误")},
        {286, nullptr, {}, {}},
        {287, "SCANNER_ERR_NOT_INIT", lit("模块未初始化"), sid(kFinished)},
        {288, "SCANNER_ERR_IMAGE_SHAKING", lit("图像出现抖动错误"), lit("图像出现抖动错误")},
        {0x5B00, "SCANNER_ERR_USB_INIT_FAILED", sid(49159), sid(kFinished)},
        {0x5B01, "SCANNER_ERR_USB_REGISTER_PNP_FAILED", sid(5685), sid(kFinished)},
        {0x5B02, "SCANNER_ERR_USB_CLAIM_INTERFACE_FAILED", sid(21918), sid(kFinished)},
        {0xDE00, "SCANNER_ERR_DEVICE_NOT_FOUND", sid(43988), sid(43988)},
        {0xDE01, "SCANNER_ERR_DEVICE_NOT_SUPPORT", sid(15726), sid(kFinished)},
        {0xDE02, "SCANNER_ERR_DEVICE_BUSY", sid(29315), sid(61142)},
        {0xDE03, "SCANNER_ERR_DEVICE_SLEEPING", sid(26372), sid(26372)},
        {0xDE04, "SCANNER_ERR_DEVICE_COUNT_MODE", sid(602), sid(602)},
        {0xDE05, "SCANNER_ERR_DEVICE_STOPPED", sid(45291), sid(kFinished)},
        {0xDE06, "SCANNER_ERR_DEVICE_COVER_OPENNED", sid(29725), sid(29725)},
        {0xDE07, "SCANNER_ERR_DEVICE_NO_PAPER", sid(61284), sid(61284)},
        {0xDE08, "SCANNER_ERR_DEVICE_FEEDING_PAPER", sid(60256), sid(60256)},
        {0xDE09, "SCANNER_ERR_DEVICE_DOUBLE_FEEDING", sid(58398), sid(58398)},
        {0xDE0A, "SCANNER_ERR_DEVICE_PAPER_JAMMED", sid(39928), sid(39928)},
        {0xDE0B, "SCANNER_ERR_DEVICE_STAPLE_ON", lit("纸张上检测到有订书钉"), sid(3126)},
        {0xDE0C, "SCANNER_ERR_DEVICE_PAPER_SKEW", sid(5570), sid(5570)},
        {0xDE0D, "SCANNER_ERR_DEVICE_SIZE_CHECK", sid(32107), sid(32107)},
        {0xDE0E, "SCANNER_ERR_DEVICE_DOGEAR", sid(61565), sid(61565)},
        {0xDE0F, "SCANNER_ERR_DEVICE_NO_IMAGE", sid(41789), sid(41789)},
        {0xDE10, "SCANNER_ERR_DEVICE_SCANN_ERROR", sid(14901), sid(14901)},
        {0xDE11, "SCANNER_ERR_DEVICE_PC_BUSY", sid(61142), sid(61142)},
        {0xDE15, "SCANNER_ERR_DEVICE_AUTO_FAIL_OVER", sid(38824), sid(38824)},
        {0xDE17, nullptr, {}, sid(32402)},
        {0xDE18, "SCANNER_ERR_DEVICE_MAYBE_IS_HOLE",
         lit("疑是纸张有较大孔洞，建议改为固定幅面扫描"),
         lit("疑是纸张有较大孔洞，建议改为固定幅面扫描")},
        {0xDE19, "SCANNER_ERR_DEVICE_DEVS_BOOTING", lit("请稍等-设备正在准备中"),
         lit("请稍等-设备正在准备中")},
        {0xDE1A, "SCANNER_ERR_DEVICE_UNKNOWN_STATUS", lit("设备处于未知状态"), sid(kFinished)},
        {0xDE1B, "SCANNER_ERR_DEVICE_LENS_DIRTY",
         lit("检测到镜头脏污，请检查扫描仪镜头是否有脏污，如若脏污请用纸巾擦拭干净"),
         lit("检测到镜头脏污，请检查扫描仪镜头是否有脏污，如若脏污请用纸巾擦拭干净")},
        {0xDE1C, nullptr, {}, lit("纸张超出边界")},
        {0xDE21, "SCANNER_ERR_DEVICE_WRONG_FIRMWARE_INFO", lit("获取版本信息异常，请重启软件"),
         sid(kFinished)},
        {0xDE22, "SCANNER_ERR_MOTO_TEMP_HIGH_TOP", lit("上电机温度高"), sid(kFinished)},
        {0xDE23, "SCANNER_ERR_MOTO_TEMP_HIGH_BOT", lit("下电机温度高"), sid(kFinished)},
        {0xDE24, "SCANNER_ERR_MOTO_TEMP_HIGH_ALL", lit("电机温度高"), sid(kFinished)},
        {0xDE25, "SCANNER_ERR_LOST_CALI_DATA", lit("校正数据丢失，请重新校正后再扫描。"),
         sid(kFinished)},
        {0xDE26, "SCANNER_ERR_RESOURCE_BUSY", lit("资源紧张，不能继续任务"),
         lit("资源紧张，不能继续任务")},
        {0xDE27, "SCANNER_ERR_CHECK_IMAGE_COUNT", lit("检测到图像数量不匹配，请仔细核对！"),
         lit("检测到图像数量不匹配，请仔细核对！")},
    };
    // The results are compared with texts that are built here apart from the driver's lookups,
    // except that both load the translated strings through lang_load_string.
    for (const row& r : rows) {
        SCOPED_TRACE("code " + std::to_string(r.code));
        // The prefix with "0x" takes 17 characters, eight digits and the terminator bring it to
        // 26, so 32 is enough.
        char unlisted[32];
        std::snprintf(unlisted, sizeof unlisted, "Unknown error: 0x%X",
                      static_cast<unsigned>(r.code));
        // Names without a row print upper-case digits, unlike the lower-case ones of the
        // descriptions.
        EXPECT_STREQ(lumo_scanner_err_name(r.code), r.name ? r.name : unlisted);
        const std::string description = r.description.id || r.description.literal
                                            ? r.description.get()
                                            : unlisted_description(r.code);
        // Guards against a string id that loads as an empty text: both sides of the next
        // comparison would then be empty and agree.
        EXPECT_FALSE(description.empty());
        EXPECT_EQ(lumo_scanner_err_description(r.code), description);
        // Only 286 has neither an id nor a literal here. Its end text is its description, which is
        // the unlisted text ending in ":0x11e".
        const std::string end = r.end.id || r.end.literal ? r.end.get() : description;
        EXPECT_EQ(end_of_scan_text(r.code, false), end);
        // A stopped scan changes only the default text.
        const bool is_default = r.end.id == kFinished && r.code != 0 && r.code != 0xDE05;
        // The finished id alone does not show that a row uses the default, because 0 and 0xDE05
        // name that text explicitly and keep it after a stop. Thus 7 changes from finished to
        // cancelled, 0 stays finished, and 257 is cancelled both times.
        EXPECT_EQ(end_of_scan_text(r.code, true),
                  is_default ? std::string(lang_load_string(kCancelled, nullptr, true)) : end);
    }
}

TEST_F(StatusCodes, UnlistedCodesAndImageStatuses) {
    // 0x119 does have a row, but only for its end-of-scan text, so its name and description are
    // the unlisted ones.
    EXPECT_STREQ(lumo_scanner_err_name(0x119), "Unknown error: 0x119");
    EXPECT_EQ(std::string(lumo_scanner_err_description(0x119)),
              std::string("未知错误，请重启设备，等待设备复位成功在启动软件") + ":0x119");
    // Code -1 has a description of its own but no name, and its name shows the value as unsigned.
    EXPECT_STREQ(lumo_scanner_err_name(-1), "Unknown error: 0xFFFFFFFF");
    EXPECT_STREQ(lumo_scanner_err_description(-1), "请稍等-设备正在准备中");
    // 12 is the first value after the SANE codes 0 to 11 and has no row, so it is not turned into
    // a driver code.
    EXPECT_STREQ(lumo_scanner_err_description(12),
                 "未知错误，请重启设备，等待设备复位成功在启动软件:0xc");
    // Without a row, the stop flag alone picks the end text.
    EXPECT_STREQ(end_of_scan_text(0x4242, false), "扫描完成");
    EXPECT_STREQ(end_of_scan_text(0x4242, true), "扫描已取消");

    EXPECT_STREQ(image_status_name(0), "IMG_STATUS_OK");
    EXPECT_STREQ(image_status_name(1), "IMG_STATUS_DOUBLE");
    EXPECT_STREQ(image_status_name(2), "IMG_STATUS_JAM");
    EXPECT_STREQ(image_status_name(0x40), "IMG_STATUS_BLANK");
    // 3 combines the bits of 1 and 2 but matches neither, since statuses are compared as whole
    // values.
    EXPECT_STREQ(image_status_name(3), "Unknowned image statu: 0x3");
}

// Relies on no custom text being set for 275, which would win over the holder's.
TEST_F(StatusCodes, HolderOfTheDeviceNamesTheOtherProcess) {
    set_open_holder_text("TervanaScan(pid: 4242)");
    EXPECT_STREQ(lumo_scanner_err_description(275), "TervanaScan(pid: 4242)");
    // Besides checking the way back to the table's text, this clears the holder for the other
    // tests: it lives as long as the process, and the table test expects string 62384 for 275.
    set_open_holder_text("");
    EXPECT_STREQ(lumo_scanner_err_description(275), "设备已经被其它进程占用");
}

TEST_F(StatusCodes, DescriptionsFollowTheCurrentLanguage) {
    test::language_pack_folder packs;
    // The pack holds just three ids, so that the checks below can meet both translated strings and
    // strings the pack lacks.
    packs.add_pack("en.pak", 20127, "English",
                   {{61284, "No paper"}, {22744, "Unknown error"}, {17731, "Scanning finished"}});
    // The checks below mean nothing unless the switch worked, so a failure ends the test here.
    ASSERT_EQ(lang_set_code_page(20127), 0);

    EXPECT_STREQ(lumo_scanner_err_description(0xDE07), "No paper");
    // 7 is first turned into 0xDE07 and then translated, so both give the same text.
    EXPECT_STREQ(lumo_scanner_err_description(7), "No paper");
    // This row's end text is its description, so it follows the language as well.
    EXPECT_STREQ(end_of_scan_text(0xDE07, false), "No paper");
    EXPECT_STREQ(end_of_scan_text(0, false), "Scanning finished");
    // The pack has string 22744, so the prefix is translated and the code is appended unchanged.
    EXPECT_STREQ(lumo_scanner_err_description(0x119), "Unknown error:0x119");
    // Texts without string id are the same in every language.
    EXPECT_STREQ(lumo_scanner_err_description(280), "图像校正失败");
    // An id the pack lacks shows the built-in text.
    EXPECT_STREQ(lumo_scanner_err_description(0xDE0A), "扫描仪卡纸");
    // Names come from the table and do not depend on the language.
    EXPECT_STREQ(lumo_scanner_err_name(0xDE07), "SCANNER_ERR_DEVICE_NO_PAPER");
}

// The prefix of unlisted codes is the exception to the fallback seen in the test before: there a
// listed code whose string the pack lacks showed the built-in text, while here the missing string
// 22744 leaves just the code.
TEST_F(StatusCodes, UnlistedTextIsEmptyBeforeTheCodeWhenThePackLacksIt) {
    test::language_pack_folder packs;
    packs.add_pack("en.pak", 20127, "English", {{61284, "No paper"}});
    ASSERT_EQ(lang_set_code_page(20127), 0);
    EXPECT_STREQ(lumo_scanner_err_description(0x119), ":0x119");
}

}  // namespace
}  // namespace qarn
