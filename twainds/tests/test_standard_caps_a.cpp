// Standard and maker capabilities served by the source itself: device online and page sizes,
// the feeder flag, automatic colour, multi-output, language, threshold, hole-search range,
// colour enhancement, image file format, camera side, automatic rotation, physical height, the
// extended image information list, page fold, sleep time, the option overrides, the device
// information and the maintenance capabilities, each against a scripted scanner.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>

#include "registration.h"
#include "support/caps_host.h"

using namespace qarn::twain;
using namespace qarn::twain::test;

namespace {

using i32 = std::int32_t;

// The returned function keeps its own copy of the texts and builds a new array container on each
// call, so one table row can be asked repeatedly. Whoever calls it owns the container in the
// returned TW_CAPABILITY, because release() gives it up.
request_fn texts(std::vector<std::string> items) {
    return [items](TW_UINT16 id) {
        std::vector<Str32> fields;
        for (const std::string& t : items) {
            // The zero fill ends each text that is shorter than the field. The login reply
            // expected below gives a Str32 34 bytes, so the over-long texts of 32 and 33 bytes in
            // the refusal rows still arrive whole and ended; a field cut to 32 bytes would hide
            // what those rows test.
            char field[Str32::storage] = {};
            std::memcpy(field, t.data(), std::min(t.size(), sizeof field));
            fields.push_back(Str32::fromField(field));
        }
        return Capability::createArray(static_cast<CapType>(id), fields, processMemory()).release();
    };
}

// Spells out the expected bytes of a UInt16 array container by hand: two bytes of item type, four
// bytes of item count, then two bytes an item, with no padding between them. The four barcode
// entries of the extended image information give 2 + 4 + 8 = 14 bytes.
bytes array16(const std::vector<TW_UINT16>& items) {
    bytes b = {TWTY_UINT16, 0};
    // The count goes out low byte first, so 4 items become 04 00 00 00. The items below follow the
    // same byte order.
    for (int i = 0; i < 4; ++i) b.push_back((items.size() >> (8 * i)) & 0xFF);
    for (TW_UINT16 v : items) {
        b.push_back(v & 0xFF);
        b.push_back(v >> 8);
    }
    return b;
}

// Base of the option builders below. The trailing arguments default to empty, so a list option
// leaves out the range and a range option passes {} for its list.
fake_option opt(std::int32_t type, std::int32_t flags, fake_value current, fake_value def,
                std::vector<fake_value> list = {}, fake_value min = {}, fake_value max = {},
                fake_value step = {}) {
    fake_option o;
    o.type = type;
    o.flags = flags;
    // A size in bytes: text options get room for 64, while int, fixed and bool options each take
    // one four-byte word.
    o.size = type == qarn::sane::option_type_string ? 64 : 4;
    o.current = std::move(current);
    o.def = std::move(def);
    o.list = std::move(list);
    o.min = std::move(min);
    o.max = std::move(max);
    o.step = std::move(step);
    return o;
}
fake_option int_list(i32 current, i32 def, std::vector<fake_value> list) {
    return opt(qarn::sane::option_type_int, qarn::sane::option_flag_list, current, def,
               std::move(list));
}
fake_option text_list(const std::string& current, const std::string& def,
                      std::vector<fake_value> list) {
    return opt(qarn::sane::option_type_string, qarn::sane::option_flag_list, current, def,
               std::move(list));
}
// No list and no range: flags are 0, so the two bool values are all that the option describes.
fake_option switch_option(bool current, bool def) {
    return opt(qarn::sane::option_type_bool, 0, current, def);
}

// The access layer's own numbers of the extended options and of the overridden options.
enum : i32 {
    // Only the first number is chosen, the rest count up from it, so scan_count is 0x30B. The
    // source under test learns them through the names in script_scanner's getters. They must stay
    // distinct from the fixed option numbers, since both kinds are keys of the same options table.
    ex_paper = 0x301,
    ex_color_mode,
    ex_multiout,
    ex_color_enhance,
    ex_image_format,
    ex_direction,
    ex_page_fold,
    auto_contrast,
    auto_threshold,
    remove_line,
    scan_count,
};
// These options are reached by fixed number and so have no entry in the getters, unlike the enum
// above.
constexpr TW_UINT16 k_page = 0x8816, k_sleep = 0x883B, k_threshold = 0x8836;
// The order matters to HoleRangeWritesAllFourSides, which makes the second side refuse and then
// looks at the fourth.
constexpr TW_UINT16 k_hole_sides[] = {0x8840, 0x8842, 0x8844, 0x8846};
// Option texts exactly as the scanner reports and takes them; a set is compared with them
// character by character. The text in single stands for no camera side: the list below offers it,
// but the capability leaves it out.
const std::string both = "双面", front = "正面", back = "背面", single = "单面";
// The sleep capability answers ids in place of these texts: in this order 0, 1, 2, 4, 5, 6 and 7.
// Id 3 is missing from the reply but accepted in a set, where it writes half_hour and reads back
// as 4.
const std::string no_sleep = "不休眠", five = "五分钟", ten = "十分钟", half_hour = "半小时",
                  hour = "一小时", two_hours = "两小时", four_hours = "四小时";

// A scanner with every setting these capabilities reach, at the values the rows expect.
void script_scanner(fake_invoker& s) {
    using namespace qarn::sane;
    auto& o = s.options;
    // Maps each name to the option number the fake gives it. An option in this list can be
    // renumbered in the enum without touching a test, but a changed name would cut the capability
    // off from its option.
    s.getters = {{"ex_paper", ex_paper},
                 {"ex_color_mode", ex_color_mode},
                 {"ex_multiout_type", ex_multiout},
                 {"ex_color_enhance", ex_color_enhance},
                 {"ex_image_format", ex_image_format},
                 {"ex_text_direction", ex_direction},
                 {"ex_page_fold", ex_page_fold},
                 {"auto_contrast", auto_contrast},
                 {"auto_threshold", auto_threshold},
                 {"remove_line", remove_line},
                 {"scan_count", scan_count}};
    // "A4", "A4 landscape", "A3": the access layer reports each size once.
    o[ex_paper] = int_list(1, 1, {i32(1), i32(11)});
    // Automatic colour is one value of this option and not an option of its own: 0x0A0C means on,
    // and switching it off writes 2, the 24-bit colour that is also current here.
    o[ex_color_mode] = int_list(2, 2, {i32(0), i32(1), i32(2), i32(0x0A0C)});
    o[ex_multiout] = int_list(-1, -1, {i32(-1), i32(0), i32(1), i32(2), i32(3)});
    o[0x885C] = text_list("简体中文", "简体中文", {});  // the language option exists
    o[CAP_LANGUAGE] = int_list(41, 41, {i32(41), i32(43), i32(2)});
    // Current 100 and default 128 differ on purpose of the rows: a reply that mixed up
    // MSG_GETCURRENT and MSG_GETDEFAULT would show. The sleep time and the two automatic switches
    // below differ in the same way.
    o[k_threshold] =
        opt(option_type_int, option_flag_range, i32(100), i32(128), {}, i32(0), i32(255), i32(1));
    // The capability shows these fractions times 100 as whole numbers: 0.5 becomes 50, 0.25
    // becomes 25, and the step 0.125 becomes 12 because 12.5 is cut. A set divides again, so 60
    // would be 0.6, above the maximum, and is refused.
    for (TW_UINT16 side : k_hole_sides)
        o[side] = opt(option_type_fixed, option_flag_range, 0.25f, 0.25f, {}, 0.0f, 0.5f, 0.125f);
    o[ex_color_enhance] = int_list(0, 0, {i32(0), i32(1), i32(2), i32(3)});
    // The scanner's list holds 13 as well, which the expected reply lacks. This shows that the
    // reply is limited to formats the transfer writes and is no plain copy of the list.
    o[ex_image_format] = int_list(2, 2, {i32(2), i32(0), i32(4), i32(7), i32(13)});
    o[k_page] = text_list(both, both, {single, both, front, back});
    // The last value is not an angle to turn by but the scanner's mark for automatic rotation:
    // ICAP_AUTOMATICROTATE writes it for true and answers true when it is current.
    o[ex_direction] = opt(option_type_fixed, option_flag_list, 0.0f, 0.0f,
                          {0.0f, 90.0f, 180.0f, 270.0f, 123.456f});
    o[ex_page_fold] = switch_option(false, false);
    // The current text is at index 1 and the default at index 3, which are the two indexes the
    // enumeration reply must carry.
    o[k_sleep] =
        text_list(five, half_hour, {no_sleep, five, ten, half_hour, hour, two_hours, four_hours});
    o[auto_contrast] = switch_option(true, false);
    o[auto_threshold] = switch_option(false, true);
    o[remove_line] = text_list("none", "none", {std::string("none"), std::string("all")});
    o[scan_count] = opt(option_type_int, 0, i32(-1), i32(-1));
    o[0x8855] =
        opt(option_type_string, option_flag_read_only, std::string("RV41"), std::string("RV41"));
    // With no default reported, MSG_GETDEFAULT has only the current text to answer with, which the
    // row on a device fact being its own default relies on.
    o[0x8855].reports_default = false;
    // Current and default are both 1234, so the 0 that a MSG_RESET leaves behind can only come
    // from clearing the counter, not from writing the default back.
    o[0x9902] = opt(option_type_int, 0, i32(1234), i32(1234));
}

// Gives each test a freshly scripted scanner, an open source and registered capabilities. A test
// changes host.scanner or host.source directly, sends a message, and then checks both the answer
// and what the fake recorded, so a capability that answers well but writes the wrong option still
// fails.
class StandardCapsA : public ::testing::Test {
protected:
    // The order counts: the scanner is scripted before the source opens on it, and the source's
    // flags are set before the capabilities register. A failed open ends SetUp, and googletest
    // then does not run the test body.
    void SetUp() override {
        script_scanner(host.scanner);
        ASSERT_EQ(host.open(), TWRC_SUCCESS);
        // The test open skips what the real one does besides registering: it looks at the page
        // option (both sides offered: the camera side registers) and starts with BMP files.
        host.source->both_camera_sides.store(true);
        host.source->set_file_xfer_format(TWFF_BMP);
        // Has to come after both_camera_sides is stored, because registration decides by that flag
        // whether CAP_CAMERASIDE exists.
        register_capabilities(*host.source, host.source->caps);
    }
    // Builds the request, sends it and clears up after it. Passing nullptr sends a capability with
    // no container, as the reset rows do.
    cap_answer send(TW_UINT16 id, TW_UINT16 msg, const request_fn& request) {
        TW_CAPABILITY r = request ? request(id) : TW_CAPABILITY{id, TWON_DONTCARE16, nullptr};
        cap_answer a = host.ask(id, msg, r);
        // When the answer carries a container of its own, as after a reset, the request's is no
        // longer reachable through it and is taken here. If the answer still carries the request's
        // container, it is left to the caller; taking it here too would leave a dead handle in the
        // answer.
        if (a.cap.hContainer != r.hContainer) caps_host::take(r.hContainer);
        return a;
    }
    // Asks for MSG_GETCURRENT and takes the reply's container, leaving plain bytes to compare with
    // one_value.
    bytes current(TW_UINT16 id) {
        return caps_host::take(host.ask(id, MSG_GETCURRENT).cap.hContainer);
    }
    // Reads the fake's stored value directly, without going through the source, so a test can tell
    // what the scanner holds from what the capability claims.
    fake_value value(i32 id) { return host.scanner.options[id].current; }
    caps_host host;
};

// A Fix32 counts its fraction in 65536ths, so fix(5, 0x8000) is 5.5. The paper sizes in the rows
// come from this: A3 is 420 mm long, 420 / 25.4 = 16.5354 inches, and 0.5354 * 65536 gives 35090;
// its 297 mm width gives 11 and 45411.
TW_UINT32 fix(TW_INT16 whole, TW_UINT16 frac = 0) { return fix32_item(whole, frac); }

}  // namespace

// What every get message answers with the scanner as scripted, and the query-support masks.
TEST_F(StandardCapsA, GetMessagesAnswerTheScannersValues) {
    // Replies are compared byte for byte, so item type, indexes and order all count. Enumerations
    // name the current index, then the default index, then the items: auto contrast is 1, 0, {0,
    // 1} because it is on now and off by default. Ranges give minimum, maximum, step, default and
    // current, so the threshold ends in 128, 100.
    struct row {
        const char* label;
        TW_UINT16 id, msg;
        bytes reply;
    } rows[] = {
        {"online", CAP_DEVICEONLINE, MSG_GET, one_value(TWTY_BOOL, 1)},
        {"sizes: each code once", ICAP_SUPPORTEDSIZES, MSG_GET,
         enumeration16(TWTY_UINT16, 0, 0, {1, 11})},
        {"sizes: current", ICAP_SUPPORTEDSIZES, MSG_GETCURRENT, one_value(TWTY_UINT16, 1)},
        {"feeder enabled from the start", CAP_FEEDERENABLED, MSG_GET, one_value(TWTY_BOOL, 1)},
        {"automatic colour off in 24-bit colour", ICAP_AUTOMATICCOLORENABLED, MSG_GET,
         enumeration16(TWTY_BOOL, 0, 0, {0, 1})},
        {"multi-output off: -1 first", 0x8113, MSG_GET,
         enumeration32(TWTY_INT32, 0, 0, {0xFFFFFFFF, 0, 1, 2, 3})},
        {"multi-output current", 0x8113, MSG_GETCURRENT, one_value(TWTY_INT32, 0xFFFFFFFF)},
        {"languages in the scanner's order", CAP_LANGUAGE, MSG_GET,
         enumeration16(TWTY_UINT16, 0, 0, {41, 43, 2})},
        {"threshold as a real range", ICAP_THRESHOLD, MSG_GET,
         range32(TWTY_FIX32, fix(0), fix(255), fix(1), fix(128), fix(100))},
        {"threshold default", ICAP_THRESHOLD, MSG_GETDEFAULT, one_value(TWTY_FIX32, fix(128))},
        {"hole range scaled by 100", 0x8092, MSG_GET, range32(TWTY_UINT32, 0, 50, 12, 25, 25)},
        {"colour enhancement codes", 0x8007, MSG_GET,
         enumeration32(TWTY_UINT32, 0, 0, {0, 1, 2, 3})},
        {"file formats the transfer writes, PNG among them", ICAP_IMAGEFILEFORMAT, MSG_GET,
         enumeration16(TWTY_UINT16, 0, 0, {TWFF_BMP, TWFF_TIFF, TWFF_JFIF, TWFF_PNG})},
        {"file format default", ICAP_IMAGEFILEFORMAT, MSG_GETDEFAULT,
         one_value(TWTY_UINT16, TWFF_BMP)},
        {"extended image information", ICAP_SUPPORTEDEXTIMAGEINFO, MSG_GET,
         array16({TWEI_BARCODECOUNT, TWEI_BARCODETEXT, TWEI_BARCODETYPE, TWEI_BARCODETEXTLENGTH})},
        {"camera sides without the single-side text", CAP_CAMERASIDE, MSG_GET,
         enumeration16(TWTY_UINT16, 0, 0, {TWCS_BOTH, TWCS_TOP, TWCS_BOTTOM})},
        {"no automatic rotation at 0 degrees", ICAP_AUTOMATICROTATE, MSG_GET,
         one_value(TWTY_BOOL, 0)},
        {"height before any scan: the feeder's, A3 the longest paper", ICAP_PHYSICALHEIGHT, MSG_GET,
         one_value(TWTY_FIX32, fix(16, 35090))},
        {"width before any scan: the feeder's, A3 the widest paper", ICAP_PHYSICALWIDTH, MSG_GET,
         one_value(TWTY_FIX32, fix(11, 45411))},
        {"page fold off", 0x8037, MSG_GET, one_value(TWTY_INT32, 0)},
        {"sleep ids, empty text as half an hour", 0x8104, MSG_GET,
         enumeration32(TWTY_UINT32, 1, 3, {0, 1, 2, 4, 5, 6, 7})},
        {"sleep default", 0x8104, MSG_GETDEFAULT, one_value(TWTY_UINT32, 4)},
        {"auto contrast as a Bool", 0x887F, MSG_GET, enumeration16(TWTY_BOOL, 1, 0, {0, 1})},
        {"auto threshold default", 0x8880, MSG_GETDEFAULT, one_value(TWTY_BOOL, 1)},
        {"line removal as a text list", 0x8881, MSG_GET, enumeration_str255(0, 0, {"none", "all"})},
        {"device model", 0x8855, MSG_GET, one_str255("RV41")},
        {"a device fact is its own default", 0x8855, MSG_GETDEFAULT, one_str255("RV41")},
        {"roller count", 0x9902, MSG_GETCURRENT, one_value(TWTY_INT32, 1234)},
        {"login: two empty texts", 0x9900, MSG_GET,
         [] {
             // Item type 9 is the 32-character text and the count is 2, both low byte first. Two
             // zeroed fields of 34 bytes follow, 74 bytes in all.
             bytes b = {9, 0, 2, 0, 0, 0};
             b.resize(6 + 2 * 34, 0);
             return b;
         }()},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        // Sent without a container; the source has to supply the one that is taken below.
        cap_answer a = host.ask(r.id, r.msg);
        EXPECT_EQ(a.rc, TWRC_SUCCESS);
        EXPECT_EQ(a.cap.Cap, r.id);
        EXPECT_EQ(caps_host::take(a.cap.hContainer), r.reply);
    }
    // Checked once after all rows, so a write by any of them fails the test. The fake records
    // writes in two places, and both have to stay empty.
    EXPECT_TRUE(host.scanner.writes.empty()) << "a get message wrote to the scanner";
    EXPECT_TRUE(host.scanner.raw_writes.empty()) << "a get message wrote to the scanner";

    // A mask adds up TWAIN's support bits: get 1, set 2, get default 4, get current 8, reset 16.
    // So 31 is all five, 13 is get-only (1 + 4 + 8), 3 is get and set for the login pair, and 25
    // is get, get current and reset for the roller count.
    const struct {
        TW_UINT16 id;
        TW_UINT32 mask;
    } masks[] = {{CAP_DEVICEONLINE, 13},
                 {ICAP_SUPPORTEDSIZES, 31},
                 {CAP_FEEDERENABLED, 31},
                 {ICAP_AUTOMATICCOLORENABLED, 31},
                 {0x8113, 31},
                 {CAP_LANGUAGE, 31},
                 {ICAP_THRESHOLD, 31},
                 {0x8092, 31},
                 {0x8007, 31},
                 {ICAP_IMAGEFILEFORMAT, 31},
                 {ICAP_SUPPORTEDEXTIMAGEINFO, 13},
                 {CAP_CAMERASIDE, 31},
                 {ICAP_AUTOMATICROTATE, 31},
                 {ICAP_PHYSICALHEIGHT, 13},
                 {0x8037, 31},
                 {0x8104, 31},
                 {0x887F, 31},
                 {0x8880, 31},
                 {0x8881, 31},
                 {0x8855, 13},
                 {0x9900, 3},
                 {0x9901, 3},
                 {0x9902, 25}};
    for (const auto& m : masks) {
        // The trace prints the id in decimal, so a failure for 0x8113 is reported under 33043.
        SCOPED_TRACE(m.id);
        cap_answer q = host.ask(m.id, MSG_QUERYSUPPORT);
        EXPECT_EQ(caps_host::take(q.cap.hContainer), one_value(TWTY_INT32, m.mask));
    }
}

// Each setting written the way the scanner takes it, read back through the capability.
TEST_F(StandardCapsA, SetsReachTheScanner) {
    // All rows run on one scanner in table order and each starts from what the last one left. The
    // reset rows depend on this: the camera side is reset after the front was chosen, so the text
    // for both sides is a real change.
    struct row {
        const char* label;
        TW_UINT16 id, msg;
        request_fn request;
        i32 option;  // the option written (0: none)
        // The value in the scanner's own form, which may differ from the item sent: page fold 5 is
        // written as true, and sleep id 3 as the text for half an hour. An enumeration request
        // writes the item at its current index, so {41, 2} with index 1 writes 2.
        fake_value written;
        bytes read_back;  // MSG_GETCURRENT afterwards (empty: not checked)
        // A value the scanner takes in another form answers TWRC_CHECKSTATUS.
        TW_UINT16 rc = TWRC_SUCCESS;
    } rows[] = {
        {"size A3", ICAP_SUPPORTEDSIZES, MSG_SET, one(UInt16(TWSS_A3)), ex_paper, i32(TWSS_A3),
         one_value(TWTY_UINT16, TWSS_A3)},
        {"automatic colour on", ICAP_AUTOMATICCOLORENABLED, MSG_SET, one(Bool(true)), ex_color_mode,
         i32(0x0A0C), one_value(TWTY_BOOL, 1)},
        {"automatic colour off: 24-bit colour", ICAP_AUTOMATICCOLORENABLED, MSG_SET,
         one(Bool(false)), ex_color_mode, i32(2), one_value(TWTY_BOOL, 0)},
        {"colour + grey from an unsigned item", 0x8113, MSG_SET, one(UInt32(1)), ex_multiout,
         i32(1), one_value(TWTY_INT32, 1)},
        {"multi-output reset to its default", 0x8113, MSG_RESET, nullptr, ex_multiout, i32(-1), {}},
        {"multi-output off from the Int32 it answers", 0x8113, MSG_SET, one(Int32(-1)), ex_multiout,
         i32(-1), one_value(TWTY_INT32, 0xFFFFFFFF)},
        {"traditional Chinese", CAP_LANGUAGE, MSG_SET, one(UInt16(43)), CAP_LANGUAGE, i32(43),
         one_value(TWTY_UINT16, 43)},
        {"language from an enumeration",
         CAP_LANGUAGE,
         MSG_SET,
         enumeration<UInt16>({41, 2}, 1),
         CAP_LANGUAGE,
         i32(2),
         {}},
        {"language reset", CAP_LANGUAGE, MSG_RESET, nullptr, CAP_LANGUAGE, i32(41), {}},
        {"threshold truncated", ICAP_THRESHOLD, MSG_SET, one(Fix32(200, 0xC000)), k_threshold,
         i32(200), one_value(TWTY_FIX32, fix(200)), TWRC_CHECKSTATUS},
        {"threshold just under the top",
         ICAP_THRESHOLD,
         MSG_SET,
         one(Fix32(255, 0xE666)),
         k_threshold,
         i32(255),
         {},
         TWRC_CHECKSTATUS},
        {"threshold whole", ICAP_THRESHOLD, MSG_SET, one(Fix32(90, 0)), k_threshold, i32(90), {}},
        {"threshold from a range",
         ICAP_THRESHOLD,
         MSG_SET,
         range(Fix32(7, 0)),
         k_threshold,
         i32(7),
         {}},
        {"colour enhancement green", 0x8007, MSG_SET, one(UInt32(2)), ex_color_enhance, i32(2),
         one_value(TWTY_UINT32, 2)},
        {"front side only", CAP_CAMERASIDE, MSG_SET, one(UInt16(TWCS_TOP)), k_page, front,
         one_value(TWTY_UINT16, TWCS_TOP)},
        {"camera side reset: both", CAP_CAMERASIDE, MSG_RESET, nullptr, k_page, both, {}},
        {"automatic rotation on", ICAP_AUTOMATICROTATE, MSG_SET, one(Bool(true)), ex_direction,
         123.456f, one_value(TWTY_BOOL, 1)},
        {"page fold on from any non-zero", 0x8037, MSG_SET, one(Int32(5)), ex_page_fold, true,
         one_value(TWTY_INT32, 1)},
        {"sleep id 3 is half an hour", 0x8104, MSG_SET, one(UInt32(3)), k_sleep, half_hour,
         one_value(TWTY_UINT32, 4)},
        {"sleep reset to the default text", 0x8104, MSG_RESET, nullptr, k_sleep, half_hour, {}},
        {"auto threshold on", 0x8880, MSG_SET, one(Bool(true)), auto_threshold, true,
         one_value(TWTY_BOOL, 1)},
        {"auto contrast from an enumeration",
         0x887F,
         MSG_SET,
         enumeration<Bool>({Bool(false), Bool(true)}, 0),
         auto_contrast,
         false,
         {}},
        {"line removal text",
         0x8881,
         MSG_SET,
         one(Str255::fromAnsi("all")),
         0x8881,
         std::string("all"),
         {}},
    };
    // The line removal text is written under the capability's own number and not under
    // remove_line, so the fake gets the same option there too. The row expects the write at
    // 0x8881.
    host.scanner.options[0x8881] = host.scanner.options[remove_line];
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        // Without this, a row that wrote nothing could pass on the write of the row before it.
        host.scanner.writes.clear();
        cap_answer a = send(r.id, r.msg, r.request);
        // The threshold rows show the two outcomes. 200 + 0xC000 / 65536 is 200.75, which is cut
        // to 200 and answered with TWRC_CHECKSTATUS, while a whole 90 is plain success. Cutting
        // comes before the range check: 255.9 is taken as 255, though 256 is refused in the next
        // test.
        EXPECT_EQ(a.rc, r.rc);
        // Must be an ASSERT, since back() on an empty list is undefined. A failure here ends the
        // whole test, so later rows are not run.
        ASSERT_FALSE(host.scanner.writes.empty());
        // Only the last write of the row is compared. A handler that writes a second option after
        // its main one would fail here, while an earlier extra write goes unnoticed.
        EXPECT_EQ(host.scanner.writes.back().first, r.option);
        EXPECT_EQ(host.scanner.writes.back().second, r.written);
        if (!r.read_back.empty()) {
            EXPECT_EQ(current(r.id), r.read_back);
        }
    }
}

// Values outside what a capability offers, containers it cannot read and refusals: a failure
// with the condition the capability answers, and nothing written that should not be.
TEST_F(StandardCapsA, RefusalsAnswerTheirConditionAndWriteNothing) {
    // Two conditions divide the rows: TWCC_CAPBADOPERATION when the capability does not support
    // the message at all, and TWCC_BADVALUE when it does but the container, item type or value is
    // unacceptable. Item types are matched strictly, so TWFF_TIFF is refused as a UInt32 although
    // it is valid as a UInt16.
    struct row {
        const char* label;
        TW_UINT16 id, msg;
        request_fn request;
        TW_UINT16 cc;
    } rows[] = {
        {"online is get-only", CAP_DEVICEONLINE, MSG_SET, one(Bool(true)), TWCC_CAPBADOPERATION},
        {"online reset", CAP_DEVICEONLINE, MSG_RESET, nullptr, TWCC_CAPBADOPERATION},
        {"size from a signed item", ICAP_SUPPORTEDSIZES, MSG_SET, one(Int32(11)), TWCC_BADVALUE},
        {"feeder flag from a signed item", CAP_FEEDERENABLED, MSG_SET, one(Int32(0)),
         TWCC_BADVALUE},
        {"automatic colour from a range", ICAP_AUTOMATICCOLORENABLED, MSG_SET, range(Bool(true)),
         TWCC_BADVALUE},
        {"multi-output from a UInt16 item", 0x8113, MSG_SET, one(UInt16(1)), TWCC_BADVALUE},
        {"multi-output type not offered", 0x8113, MSG_SET, one(Int32(7)), TWCC_BADVALUE},
        {"colour enhancement not offered", 0x8007, MSG_SET, one(UInt32(9)), TWCC_BADVALUE},
        {"unknown language", CAP_LANGUAGE, MSG_SET, one(UInt16(9)), TWCC_BADVALUE},
        {"language from a range", CAP_LANGUAGE, MSG_SET, range(UInt16(43)), TWCC_BADVALUE},
        {"threshold above the range", ICAP_THRESHOLD, MSG_SET, one(Fix32(256, 0)), TWCC_BADVALUE},
        {"negative threshold", ICAP_THRESHOLD, MSG_SET, one(Fix32(-1, 0)), TWCC_BADVALUE},
        {"hole range above its maximum", 0x8092, MSG_SET, one(UInt32(60)), TWCC_BADVALUE},
        {"PICT is not written", ICAP_IMAGEFILEFORMAT, MSG_SET, one(UInt16(TWFF_PICT)),
         TWCC_BADVALUE},
        {"format code 8", ICAP_IMAGEFILEFORMAT, MSG_SET, one(UInt16(8)), TWCC_BADVALUE},
        {"format 0xFFFF", ICAP_IMAGEFILEFORMAT, MSG_SET, one(UInt16(0xFFFF)), TWCC_BADVALUE},
        {"format from an unsigned 32-bit item", ICAP_IMAGEFILEFORMAT, MSG_SET,
         one(UInt32(TWFF_TIFF)), TWCC_BADVALUE},
        {"extended image information is get-only", ICAP_SUPPORTEDEXTIMAGEINFO, MSG_SET,
         one(UInt16(0)), TWCC_CAPBADOPERATION},
        {"extended image information reset", ICAP_SUPPORTEDEXTIMAGEINFO, MSG_RESET, nullptr,
         TWCC_CAPBADOPERATION},
        {"camera side 3", CAP_CAMERASIDE, MSG_SET, one(UInt16(3)), TWCC_BADVALUE},
        {"camera side from a signed item", CAP_CAMERASIDE, MSG_SET, one(Int32(1)), TWCC_BADVALUE},
        {"automatic rotation from a UInt16", ICAP_AUTOMATICROTATE, MSG_SET, one(UInt16(1)),
         TWCC_BADVALUE},
        {"height is get-only", ICAP_PHYSICALHEIGHT, MSG_SET, one(Fix32(1, 0)),
         TWCC_CAPBADOPERATION},
        {"height reset", ICAP_PHYSICALHEIGHT, MSG_RESET, nullptr, TWCC_CAPBADOPERATION},
        {"page fold from a Bool", 0x8037, MSG_SET, one(Bool(true)), TWCC_BADVALUE},
        {"sleep id beyond the table", 0x8104, MSG_SET, one(UInt32(9)), TWCC_BADVALUE},
        {"sleep from a signed item", 0x8104, MSG_SET, one(Int32(1)), TWCC_BADVALUE},
        {"override from a UInt16", 0x887F, MSG_SET, one(UInt16(1)), TWCC_BADVALUE},
        {"device fact set", 0x8855, MSG_SET, one(Str255::fromAnsi("x")), TWCC_CAPBADOPERATION},
        {"login from a one value", 0x9900, MSG_SET, one(Str255::fromAnsi("admin")), TWCC_BADVALUE},
        {"login of one text", 0x9900, MSG_SET, texts({"admin"}), TWCC_BADVALUE},
        {"user name of 32 bytes", 0x9900, MSG_SET, texts({std::string(32, 'u'), "pw"}),
         TWCC_BADVALUE},
        {"password of 33 bytes", 0x9900, MSG_SET, texts({"u", std::string(33, 'p')}),
         TWCC_BADVALUE},
        {"logout of 32 bytes", 0x9901, MSG_SET, texts({std::string(32, 'u'), ""}), TWCC_BADVALUE},
        {"logout reset", 0x9901, MSG_RESET, nullptr, TWCC_CAPBADOPERATION},
    };
    // Kept from before the rows, so the check after the loop can show that none of the refused
    // format requests changed the transfer's format.
    const std::int32_t format = host.source->file_xfer_format.load();
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        // Built here and not through send(), because the handle has to survive the call for the
        // comparison with the one in the answer.
        TW_CAPABILITY request =
            r.request ? r.request(r.id) : TW_CAPABILITY{r.id, TWON_DONTCARE16, nullptr};
        cap_answer a = host.ask(r.id, r.msg, request);
        EXPECT_EQ(a.rc, TWRC_FAILURE);
        EXPECT_EQ(a.cc, r.cc);
        // EXPECT_EQ binds its arguments by reference, and a handle inside a packed TWAIN structure
        // need not be aligned for that. The casts compare copies.
        EXPECT_EQ(TW_HANDLE(a.cap.hContainer), TW_HANDLE(request.hContainer))
            << "the request's container was replaced";
        caps_host::take(request.hContainer);
    }
    // One check for all rows together: since nothing was written in the loop, no row can have
    // written before it failed. The login rows would show up in text_records.
    EXPECT_TRUE(host.scanner.writes.empty());
    EXPECT_TRUE(host.scanner.raw_writes.empty());
    EXPECT_TRUE(host.scanner.text_records.empty());
    EXPECT_EQ(host.source->file_xfer_format.load(), format);
    // The flag starts out true, and the row that asks for 0 as a signed item must not have cleared
    // it.
    EXPECT_TRUE(host.source->feeder_enabled.load());
}

// A write the scanner refuses is never answered as success.
TEST_F(StandardCapsA, ScannerRefusalsAreAnswered) {
    // Here the requests are acceptable and it is the scanner that says no. The option in refusing
    // answers with an error status, and the capability has to turn that into cc: TWCC_SEQERROR for
    // the two automatic overrides, TWCC_BADVALUE for the others.
    struct row {
        const char* label;
        TW_UINT16 id, msg;
        request_fn request;
        i32 refusing;
        TW_UINT16 cc;
    } rows[] = {
        {"automatic colour", ICAP_AUTOMATICCOLORENABLED, MSG_SET, one(Bool(true)), ex_color_mode,
         TWCC_BADVALUE},
        {"size", ICAP_SUPPORTEDSIZES, MSG_SET, one(UInt16(TWSS_JISB5)), ex_paper, TWCC_BADVALUE},
        {"multi-output", 0x8113, MSG_RESET, nullptr, ex_multiout, TWCC_BADVALUE},
        {"threshold reset", ICAP_THRESHOLD, MSG_RESET, nullptr, k_threshold, TWCC_BADVALUE},
        {"camera side", CAP_CAMERASIDE, MSG_SET, one(UInt16(TWCS_BOTTOM)), k_page, TWCC_BADVALUE},
        {"page fold", 0x8037, MSG_RESET, nullptr, ex_page_fold, TWCC_BADVALUE},
        {"automatic contrast", 0x887F, MSG_SET, one(Bool(true)), auto_contrast, TWCC_SEQERROR},
        {"automatic threshold reset", 0x8880, MSG_RESET, nullptr, auto_threshold, TWCC_SEQERROR},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        host.scanner.options[r.refusing].refuse = 0xDE02;
        cap_answer a = send(r.id, r.msg, r.request);
        EXPECT_EQ(a.rc, TWRC_FAILURE);
        EXPECT_EQ(a.cc, r.cc);
        // Lifted again straight away, so that each row meets only its own refusal.
        host.scanner.options[r.refusing].refuse = 0;
        if (a.cap.hContainer) caps_host::take(a.cap.hContainer);
    }
    // The refused size is remembered all the same.
    EXPECT_EQ(host.source->supported_size.load(), TWSS_JISB5);
}

// Get and get current follow the stored flag, while the default stays 1 whatever was set. A reset
// both answers 1 and stores it, which the MSG_GETCURRENT after it confirms. The scanner takes no
// part, so its write list stays empty.
TEST_F(StandardCapsA, FeederFlagIsTheSourcesOwn) {
    EXPECT_EQ(send(CAP_FEEDERENABLED, MSG_SET, one(Bool(false))).rc, TWRC_SUCCESS);
    EXPECT_EQ(caps_host::take(host.ask(CAP_FEEDERENABLED, MSG_GET).cap.hContainer),
              one_value(TWTY_BOOL, 0));
    EXPECT_EQ(caps_host::take(host.ask(CAP_FEEDERENABLED, MSG_GETDEFAULT).cap.hContainer),
              one_value(TWTY_BOOL, 1));
    EXPECT_EQ(current(CAP_FEEDERENABLED), one_value(TWTY_BOOL, 0));
    EXPECT_EQ(caps_host::take(host.ask(CAP_FEEDERENABLED, MSG_RESET).cap.hContainer),
              one_value(TWTY_BOOL, 1));
    EXPECT_EQ(current(CAP_FEEDERENABLED), one_value(TWTY_BOOL, 1));
    EXPECT_TRUE(host.scanner.writes.empty());
}

// Even the default is the live state. The scanner goes offline and back within one open source, so
// an answer remembered from the first request would fail the last check.
TEST_F(StandardCapsA, DeviceOnlineAsksTheScannerEachTime) {
    host.scanner.online = false;
    for (TW_UINT16 msg : {MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT})
        EXPECT_EQ(caps_host::take(host.ask(CAP_DEVICEONLINE, msg).cap.hContainer),
                  one_value(TWTY_BOOL, 0));
    host.scanner.online = true;
    EXPECT_EQ(current(CAP_DEVICEONLINE), one_value(TWTY_BOOL, 1));
}

// While automatic size is on, a chosen size is only remembered and shown as current.
TEST_F(StandardCapsA, SizesAreRememberedWhileAutomaticSizeIsOn) {
    // -1 means that no size has been chosen or asked for yet.
    EXPECT_EQ(host.source->supported_size.load(), -1);
    // The reply itself is not of interest, only that a get changes the source's state: it fills in
    // the remembered size.
    caps_host::take(host.ask(ICAP_SUPPORTEDSIZES, MSG_GET).cap.hContainer);
    EXPECT_EQ(host.source->supported_size.load(), 1) << "the first request takes the default";
    host.source->auto_size.store(true);
    EXPECT_EQ(send(ICAP_SUPPORTEDSIZES, MSG_SET, one(UInt16(TWSS_A3))).rc, TWRC_SUCCESS);
    EXPECT_TRUE(host.scanner.writes.empty());
    EXPECT_EQ(current(ICAP_SUPPORTEDSIZES), one_value(TWTY_UINT16, TWSS_A3));
    // Index 1 is A3, the remembered size. The scanner's own current is still 1, as nothing was
    // written, so an index taken from the scanner would be 0.
    EXPECT_EQ(caps_host::take(host.ask(ICAP_SUPPORTEDSIZES, MSG_GET).cap.hContainer),
              enumeration16(TWTY_UINT16, 1, 0, {1, 11}));
    // Needed before the reset: with automatic size off, the default goes to the scanner again, as
    // exactly one write of 1.
    host.source->auto_size.store(false);
    cap_answer reset = host.ask(ICAP_SUPPORTEDSIZES, MSG_RESET);
    EXPECT_EQ(reset.rc, TWRC_SUCCESS);
    EXPECT_EQ(caps_host::take(reset.cap.hContainer), one_value(TWTY_UINT16, 1));
    ASSERT_EQ(host.scanner.writes.size(), 1u);
    EXPECT_EQ(host.scanner.writes[0].second, fake_value(i32(1)));
}

// Every side gets the value, and the first side that refuses decides the answer.
TEST_F(StandardCapsA, HoleRangeWritesAllFourSides) {
    // The item counts hundredths, so 20 has to arrive as 0.2 on each side.
    EXPECT_EQ(send(0x8092, MSG_SET, one(UInt32(20))).rc, TWRC_SUCCESS);
    for (TW_UINT16 side : k_hole_sides) EXPECT_EQ(value(side), fake_value(0.2f)) << side;
    host.scanner.writes.clear();
    // The second side refuses, so there is one side before the refusal and two after it.
    host.scanner.options[k_hole_sides[1]].refuse = 0xDE02;
    cap_answer a = send(0x8092, MSG_RESET, nullptr);
    EXPECT_EQ(a.rc, TWRC_FAILURE);
    EXPECT_EQ(a.cc, TWCC_BADVALUE);
    // The fake records a refused write too, which is why four are expected and not three.
    EXPECT_EQ(host.scanner.writes.size(), 4u) << "a refusal stopped the other sides";
    // The fourth side stood at 0.2 from the set above, so 0.25 proves that the reset reached it
    // after the refusal.
    EXPECT_EQ(value(k_hole_sides[3]), fake_value(0.25f));
}

// The format is held by the source in file_xfer_format, which this capability and the file
// transfer setup share. The test changes it from either end and expects the other to follow: a set
// shows in the field, and a direct change shows in the next reply.
TEST_F(StandardCapsA, ImageFileFormatIsTheTransfersFormat) {
    EXPECT_EQ(current(ICAP_IMAGEFILEFORMAT), one_value(TWTY_UINT16, TWFF_BMP));
    EXPECT_EQ(send(ICAP_IMAGEFILEFORMAT, MSG_SET, one(UInt16(TWFF_PNG))).rc, TWRC_SUCCESS);
    EXPECT_EQ(host.source->file_xfer_format.load(), TWFF_PNG);
    EXPECT_EQ(caps_host::take(host.ask(ICAP_IMAGEFILEFORMAT, MSG_GET).cap.hContainer),
              enumeration16(TWTY_UINT16, 3, 0, {TWFF_BMP, TWFF_TIFF, TWFF_JFIF, TWFF_PNG}));
    // For an enumeration the item at the current index is the one chosen: index 1 is TWFF_JFIF.
    EXPECT_EQ(send(ICAP_IMAGEFILEFORMAT, MSG_SET, enumeration<UInt16>({TWFF_BMP, TWFF_JFIF}, 1)).rc,
              TWRC_SUCCESS);
    EXPECT_EQ(host.source->file_xfer_format.load(), TWFF_JFIF);
    host.source->set_file_xfer_format(TWFF_TIFF);  // as DAT_SETUPFILEXFER sets it
    EXPECT_EQ(current(ICAP_IMAGEFILEFORMAT), one_value(TWTY_UINT16, TWFF_TIFF));
    cap_answer reset = host.ask(ICAP_IMAGEFILEFORMAT, MSG_RESET);
    EXPECT_EQ(caps_host::take(reset.cap.hContainer), one_value(TWTY_UINT16, TWFF_BMP));
    EXPECT_EQ(host.source->file_xfer_format.load(), TWFF_BMP);
    EXPECT_TRUE(host.scanner.writes.empty()) << "the scanner's own format is never set";
    // A scanner that leaves PNG out: the transfer writes it all the same, so it is offered.
    host.scanner.options[ex_image_format].list = {i32(2), i32(0), i32(4)};
    host.source->set_file_xfer_format(TWFF_PNG);
    EXPECT_EQ(caps_host::take(host.ask(ICAP_IMAGEFILEFORMAT, MSG_GET).cap.hContainer),
              enumeration16(TWTY_UINT16, 3, 0, {TWFF_BMP, TWFF_TIFF, TWFF_JFIF, TWFF_PNG}));
}

// Switching automatic rotation off goes back to 0 degrees only from automatic rotation: a fixed
// rotation stays.
TEST_F(StandardCapsA, AutomaticRotationOffKeepsAFixedRotation) {
    // A fixed quarter turn, for which the capability already answers false.
    host.scanner.options[ex_direction].current = 90.0f;
    for (TW_UINT16 msg : {MSG_SET, MSG_RESET}) {
        cap_answer a = send(ICAP_AUTOMATICROTATE, msg, one(Bool(false)));
        EXPECT_EQ(a.rc, TWRC_SUCCESS) << msg;
        // Only the reset answers with a container of its own to be read.
        if (msg == MSG_RESET) {
            EXPECT_EQ(caps_host::take(a.cap.hContainer), one_value(TWTY_BOOL, 0));
        }
    }
    // Neither message may write at all, not even the same 90 degrees again.
    EXPECT_TRUE(host.scanner.writes.empty());
    EXPECT_EQ(value(ex_direction), fake_value(90.0f));
    // Now the automatic mark is current, so the same request has something to switch off and
    // writes 0 degrees.
    host.scanner.options[ex_direction].current = 123.456f;
    EXPECT_EQ(send(ICAP_AUTOMATICROTATE, MSG_SET, one(Bool(false))).rc, TWRC_SUCCESS);
    EXPECT_EQ(value(ex_direction), fake_value(0.0f));
}

// The sheet count follows the transfer count whichever side is chosen: one side scans a sheet
// an image, both sides two.
TEST_F(StandardCapsA, EitherSideFollowsTheTransferCount) {
    // Four images are wanted: one side needs 4 sheets, both sides 4 / 2 = 2. The option starts at
    // 2 below, so choosing the front has to write it and cannot pass by leaving it alone.
    host.source->set_xfer_count(4);
    host.scanner.options[scan_count].current = i32(2);  // as both sides left it
    EXPECT_EQ(send(CAP_CAMERASIDE, MSG_SET, one(UInt16(TWCS_TOP))).rc, TWRC_SUCCESS);
    EXPECT_EQ(value(scan_count), fake_value(i32(4))) << "one side kept the halved sheet count";
    EXPECT_EQ(send(CAP_CAMERASIDE, MSG_SET, one(UInt16(TWCS_BOTH))).rc, TWRC_SUCCESS);
    EXPECT_EQ(value(k_page), fake_value(both));
    EXPECT_EQ(value(scan_count), fake_value(i32(2)));
    // A current text of no row reads as both sides.
    host.scanner.options[k_page].current = single;
    EXPECT_EQ(current(CAP_CAMERASIDE), one_value(TWTY_UINT16, TWCS_BOTH));
}

// The height is lines divided by resolution: 1100 / 200 = 5.5 inches and 600 / 300 = 2. A
// resolution of 0 is not divided by; 200 dpi is used in its place, so 2200 lines give 11.
TEST_F(StandardCapsA, PhysicalHeightOfTheWaitingImage) {
    const struct {
        i32 lines, dpi;
        TW_UINT32 item;
    } rows[] = {{1100, 200, fix(5, 0x8000)}, {2200, 0, fix(11)}, {600, 300, fix(2)}};
    for (const auto& r : rows) {
        host.scanner.image_lines = r.lines;
        host.scanner.image_dpi = r.dpi;
        EXPECT_EQ(current(ICAP_PHYSICALHEIGHT), one_value(TWTY_FIX32, r.item)) << r.lines;
    }
}

// The record is 64 bytes, two fields of 32, with the user name at 0 and the password at 32. Each
// text must leave a zero at the end of its field, so 31 bytes is the longest accepted; the refusal
// rows cover 32 and more.
TEST_F(StandardCapsA, LoginRecordHoldsBothTextsInZeroFilledFields) {
    EXPECT_EQ(send(0x9900, MSG_SET, texts({"abc", std::string(31, 'p')})).rc, TWRC_SUCCESS);
    std::vector<unsigned char> expected(64, 0);
    std::memcpy(expected.data(), "abc", 3);
    std::memset(expected.data() + 32, 'p', 31);
    EXPECT_EQ(host.scanner.text_records[0x9900], expected);
    // Empty texts are valid for the logout and give a record of zeros, which is still sent.
    EXPECT_EQ(send(0x9901, MSG_SET, texts({"", ""})).rc, TWRC_SUCCESS);
    EXPECT_EQ(host.scanner.text_records[0x9901], std::vector<unsigned char>(64, 0));
    // A refusal of the record by the scanner must come back as a failure, although the texts
    // themselves are acceptable.
    host.scanner.raw_refuse[0x9900] = 0xDE04;
    EXPECT_EQ(send(0x9900, MSG_SET, texts({"a", "b"})).rc, TWRC_FAILURE);
}

// A reset of all settings resets what the new handlers serve, but never clears the roller
// counter or the logs.
TEST_F(StandardCapsA, ResetAllLeavesCounterAndLogsAlone) {
    // Moves two scanner options and two of the source's own values off their defaults, so the
    // checks after the reset cannot pass on values that never changed.
    host.scanner.options[CAP_LANGUAGE].current = i32(2);
    host.scanner.options[k_page].current = front;
    host.source->set_file_xfer_format(TWFF_PNG);
    host.source->feeder_enabled.store(false);
    // Each single reset answers with a container, but MSG_RESETALL has no one to hand them to. The
    // equal count afterwards shows that every one made on the way was released.
    const TW_UINT32 live = QarnTwain_MemLiveHandles();
    EXPECT_EQ(host.ask(0, MSG_RESETALL).rc, TWRC_SUCCESS);
    EXPECT_EQ(QarnTwain_MemLiveHandles(), live);
    EXPECT_EQ(value(CAP_LANGUAGE), fake_value(i32(41)));
    EXPECT_EQ(value(k_page), fake_value(both));
    EXPECT_EQ(host.source->file_xfer_format.load(), TWFF_BMP);
    EXPECT_TRUE(host.source->feeder_enabled.load());
    // 0x9902 to 0x9904 are the roller counter and the two logs. Both lists of writes are searched,
    // since a clear could reach the scanner by either way.
    for (i32 id : host.scanner.raw_writes)
        EXPECT_TRUE(id < 0x9902 || id > 0x9904) << std::hex << id;
    for (const auto& w : host.scanner.writes)
        EXPECT_TRUE(w.first < 0x9902 || w.first > 0x9904) << std::hex << w.first;
    // Each one alone still clears.
    EXPECT_EQ(host.ask(0x9902, MSG_RESET).rc, TWRC_SUCCESS);
    EXPECT_EQ(value(0x9902), fake_value(i32(0)));
}

// The logs go into the file the request names, a log the scanner does not write is an error of
// the operation, and a refused clear of a log or of the roller counter keeps the scanner's
// reason.
TEST_F(StandardCapsA, LogsAndCounterHandTheirRequestsOn) {
    EXPECT_EQ(caps_host::take(host.ask(0x9903, MSG_GET).cap.hContainer), one_str255(""));
    // The casts give the braced list a single type; bare literals would make it a list of int.
    for (TW_UINT16 id : {TW_UINT16(0x9903), TW_UINT16(0x9904)}) {
        SCOPED_TRACE(id);
        const std::string path = "/tmp/log-" + std::to_string(id) + ".txt";
        host.scanner.log_written = true;
        TW_CAPABILITY request = one(Str255::fromAnsi(path))(id);
        // Here MSG_GETCURRENT takes input: the request's container carries the file name. The same
        // container is sent again for the refused case, so the source must leave it intact, and it
        // is taken once at the end.
        cap_answer written = host.ask(id, MSG_GETCURRENT, request);
        EXPECT_EQ(written.rc, TWRC_SUCCESS);
        ASSERT_FALSE(host.scanner.log_requests.empty());
        EXPECT_EQ(host.scanner.log_requests.back(), std::make_pair(std::int32_t(id), path));
        host.scanner.log_written = false;
        cap_answer refused = host.ask(id, MSG_GETCURRENT, request);
        EXPECT_EQ(refused.rc, TWRC_FAILURE);
        EXPECT_EQ(refused.cc, TWCC_OPERATIONERROR);
        caps_host::take(request.hContainer);
    }
    // A clear that fails answers by the scanner's status: 259 becomes TWCC_DENIED and 0xDE01
    // becomes TWCC_BADPROTOCOL, for a log and the roller counter alike.
    const struct {
        TW_UINT16 id;
        i32 status;
        TW_UINT16 cc;
    } refusals[] = {{0x9903, 259, TWCC_DENIED},
                    {0x9904, 0xDE01, TWCC_BADPROTOCOL},
                    {0x9902, 259, TWCC_DENIED},
                    {0x9902, 0xDE01, TWCC_BADPROTOCOL}};
    for (const auto& r : refusals) {
        SCOPED_TRACE(::testing::Message() << std::hex << r.id << " " << r.status);
        // The logs refuse by the raw way and the counter by its option, so both are set in each
        // row. In the log rows the second has no effect, since the counter is not asked for.
        host.scanner.raw_refuse[r.id] = r.status;
        host.scanner.options[0x9902].refuse = r.status;
        cap_answer a = host.ask(r.id, MSG_RESET);
        EXPECT_EQ(a.rc, TWRC_FAILURE);
        EXPECT_EQ(a.cc, r.cc);
    }
}

// A current value the scanner does not flag names no item: the list points at its first item,
// not at an item equal to the collector's preset (0, listed after the first here).
TEST_F(StandardCapsA, AnUnflaggedCurrentPointsAtTheFirstItem) {
    // Each current value (7, 9, 99 and 5) is missing from its list. In three of the lists 0 stands
    // second, so matching a preset of 0 would give index 1; in the multi-output list 0 is second
    // as well, after -1. The expected current index is 0 in each row.
    const struct {
        const char* label;
        TW_UINT16 id;
        i32 option;
        fake_option values;  // its current value not listed, so never flagged
        bytes reply;
    } rows[] = {
        {"multi-output", 0x8113, ex_multiout,
         int_list(7, -1, {i32(-1), i32(0), i32(1), i32(2), i32(3)}),
         enumeration32(TWTY_INT32, 0, 0, {0xFFFFFFFF, 0, 1, 2, 3})},
        {"colour enhancement", 0x8007, ex_color_enhance,
         int_list(9, 1, {i32(1), i32(0), i32(2), i32(3)}),
         enumeration32(TWTY_UINT32, 0, 0, {1, 0, 2, 3})},
        {"language", CAP_LANGUAGE, CAP_LANGUAGE, int_list(99, 41, {i32(41), i32(0), i32(2)}),
         enumeration16(TWTY_UINT16, 0, 0, {41, 0, 2})},
        {"paper", ICAP_SUPPORTEDSIZES, ex_paper, int_list(5, 1, {i32(1), i32(0), i32(11)}),
         enumeration16(TWTY_UINT16, 0, 0, {1, 0, 11})},
    };
    for (const auto& r : rows) {
        SCOPED_TRACE(r.label);
        // Replaces the whole option, so list, default and current change together and nothing of
        // the scripted one remains.
        host.scanner.options[r.option] = r.values;
        EXPECT_EQ(caps_host::take(host.ask(r.id, MSG_GET).cap.hContainer), r.reply);
    }
}
