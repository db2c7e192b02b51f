// The SANE exports over a fake driver that serves the t72 schema: option descriptors, values,
// dependencies between options, the extended actions and the refusals of bad calls.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "QarnSaneXY.h"
#include "sane/middleware.h"
#include "support/fake_driver.h"

using namespace qarn::sane;

namespace {

// Drives the C exports from end to end: a call goes through the middleware to the fake driver,
// whose state the tests use on both sides. They set its schema, results, status and pages
// beforehand, and afterwards look at the sets, state records and start counts it noted. The
// library is initialised once for the suite, while each test opens its own handle in SetUp and
// TearDown closes whatever h then holds, so a test that reopens the device must store the new
// handle there.
class SaneOptions : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The fake has to be in place before init, which may already turn to the driver.
        fake::install();
        SANE_Int version = 0;
        ASSERT_EQ(sane_qarnsane_init(&version, nullptr), SANE_STATUS_GOOD);
        // SANE packs the version as major, minor and build in 8, 8 and 16 bits: 0x01, 0x00 and
        // 0x661C read as 1.0.26140.
        EXPECT_EQ(version, 0x0100661C);
    }
    static void TearDownTestSuite() {
        sane_qarnsane_exit();
        fake::uninstall();
    }
    void SetUp() override {
        // Tests change the fake's schema, results and pages without undoing it. Installing it
        // again before each open is what gives the next test a fresh driver.
        fake::install();
        ASSERT_EQ(sane_qarnsane_open("FAKE-T72", &h), SANE_STATUS_GOOD);
    }
    void TearDown() override { sane_qarnsane_close(h); }

    SANE_Int number(const char* name) {
        for (SANE_Int n = 1; n < 200; ++n) {
            const SANE_Option_Descriptor* d = sane_qarnsane_get_option_descriptor(h, n);
            if (d && std::strcmp(d->name, name) == 0) return n;
        }
        return 0;
    }
    bool inactive(const char* name) {
        const SANE_Option_Descriptor* d = sane_qarnsane_get_option_descriptor_ex(h, name);
        // An unknown name is reported as a failure but does not crash: the return below then
        // answers false.
        EXPECT_NE(d, nullptr) << name;
        return d && (d->cap & SANE_CAP_INACTIVE);
    }
    // Results are ints: driver codes beyond the SANE values are no SANE_Status enumerators.
    int set_text(const char* name, const char* text, SANE_Int* info = nullptr) {
        const SANE_Option_Descriptor* d = sane_qarnsane_get_option_descriptor_ex(h, name);
        // As large as the descriptor says, because a set may write the applied value back into the
        // caller's buffer. The extra zero byte keeps the text terminated even when strncpy fills
        // all the bytes before it.
        std::vector<char> buf(size_t(d->size) + 1, 0);
        std::strncpy(buf.data(), text, buf.size() - 1);
        return sane_qarnsane_control_option_ex(h, name, SANE_ACTION_SET_VALUE, buf.data(), info);
    }
    int set_word(const char* name, SANE_Word v, SANE_Int* info = nullptr) {
        // v is this function's own copy, so a value written back by the set is lost here. Tests
        // that look at the written-back value call the export directly.
        return sane_qarnsane_control_option_ex(h, name, SANE_ACTION_SET_VALUE, &v, info);
    }

    SANE_Handle h = nullptr;
};

TEST_F(SaneOptions, HandleIsTheDriverHandleFoldedWithItsUpperHalf) {
    uint64_t v = uint64_t(reinterpret_cast<uintptr_t>(h));
    // The upper half is XORed into the lower one and itself stays as it was: 0x0000000200000005
    // would become 0x0000000200000007. The two handles differ only if the upper half is not zero,
    // and the check of the raw handle below depends on that.
    EXPECT_EQ(v, fake::device_handle ^ (fake::device_handle >> 32));
    // The driver handle itself is no SANE handle.
    SANE_Handle raw = reinterpret_cast<SANE_Handle>(uintptr_t(fake::device_handle));
    EXPECT_EQ(sane_qarnsane_get_option_descriptor(raw, 1), nullptr);
}

TEST_F(SaneOptions, OptionCountAndTheSharedCountDescriptor) {
    SANE_Int count = 0;
    ASSERT_EQ(sane_qarnsane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr), 0);
    // The options, option 0 and the emulated duplex, page width and page height.
    EXPECT_EQ(count, SANE_Int(fake::state().order.size() + 1 + 3));
    for (const char* name : {"duplex", "page-width", "page-height"}) {
        bool listed = false;
        // The emulated options must be found by number below the count, since a front end walks
        // the options that way.
        for (SANE_Int n = 1; n < count; ++n) {
            const SANE_Option_Descriptor* e = sane_qarnsane_get_option_descriptor(h, n);
            listed = listed || (e && e->name && std::strcmp(e->name, name) == 0);
        }
        EXPECT_TRUE(listed) << name;
    }
    const SANE_Option_Descriptor* d = sane_qarnsane_get_option_descriptor(h, 0);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, "option-count");
    EXPECT_EQ(d->type, SANE_TYPE_INT);
    // Soft detect alone: the count can be read but not set.
    EXPECT_EQ(d->cap, SANE_CAP_SOFT_DETECT);
}

TEST_F(SaneOptions, ReadsEveryOptionValueOfItsType) {
    SANE_Int count = 0;
    sane_qarnsane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr);
    for (SANE_Int n = 1; n < count; ++n) {
        const SANE_Option_Descriptor* d = sane_qarnsane_get_option_descriptor(h, n);
        ASSERT_NE(d, nullptr) << n;
        // Filled with 0x7f rather than zeros, so that a string the layer leaves without its
        // terminator is noticed by the strnlen check below.
        std::vector<char> buf(size_t(d->size) + 8, '\x7f');
        int s = sane_qarnsane_control_option(h, n, SANE_ACTION_GET_VALUE, buf.data(), nullptr);
        if (d->type == SANE_TYPE_BUTTON || d->type == SANE_TYPE_GROUP) {
            // Buttons and groups hold no value, so reading one is refused rather than answered
            // with an empty value.
            EXPECT_EQ(s, SANE_STATUS_UNSUPPORTED) << d->name;
            continue;
        }
        ASSERT_EQ(s, SANE_STATUS_GOOD) << d->name;
        if (d->type == SANE_TYPE_STRING) {
            // Strictly less: strnlen returns d->size itself when no terminator lies within the
            // value.
            EXPECT_LT(strnlen(buf.data(), size_t(d->size)), size_t(d->size)) << d->name;
        }
    }
    SANE_Int dpi = 0;
    ASSERT_EQ(
        sane_qarnsane_control_option_ex(h, "resolution", SANE_ACTION_GET_VALUE, &dpi, nullptr), 0);
    EXPECT_EQ(dpi, 200);
    SANE_Word gamma = 0;
    ASSERT_EQ(sane_qarnsane_control_option_ex(h, "gamma", SANE_ACTION_GET_VALUE, &gamma, nullptr),
              0);
    // Gamma is a fixed option, so 65536 is 1.0.
    EXPECT_EQ(gamma, 65536);
}

TEST_F(SaneOptions, SetsSendTheDriverItsOwnForms) {
    SANE_Word two = 2;  // only 1 counts as true
    ASSERT_EQ(
        sane_qarnsane_control_option_ex(h, "is-multiout", SANE_ACTION_SET_VALUE, &two, nullptr), 0);
    ASSERT_FALSE(fake::state().sets.empty());
    // The driver takes a bool as a single byte, not as the four-byte word of SANE.
    EXPECT_EQ(fake::state().sets.back().length, 1u);
    EXPECT_EQ(fake::state().sets.back().data[0], 0);
    // The caller's word is corrected as well, so it shows what was really set: 2 has become 0.
    EXPECT_EQ(two, 0);

    SANE_Word fixed = SANE_FIX(1.5);
    ASSERT_EQ(sane_qarnsane_control_option_ex(h, "gamma", SANE_ACTION_SET_VALUE, &fixed, nullptr),
              0);
    double sent;
    // Fixed options reach the driver as an eight-byte double. The bytes are copied out because the
    // recorded buffer promises no alignment for a double. 1.5 is exact in 16.16 (98304), so the
    // comparison needs no tolerance.
    std::memcpy(&sent, fake::state().sets.back().data.data(), 8);
    EXPECT_DOUBLE_EQ(sent, 1.5);
}

TEST_F(SaneOptions, InexactFixedPointSetWritesBackTheAppliedValue) {
    // The driver's answer for a value it took only approximately; the SANE caller sees success
    // together with the inexact flag.
    fake::state().set_results["gamma"] = 261;
    SANE_Word fixed = SANE_FIX(1.23), info = 0;
    ASSERT_EQ(sane_qarnsane_control_option_ex(h, "gamma", SANE_ACTION_SET_VALUE, &fixed, &info), 0);
    // The caller's word goes from 80609, which is 1.23, to 78643, which is the 1.2 that the driver
    // applied.
    EXPECT_EQ(fixed, SANE_Word(std::lround(1.2 * 65536)));
    EXPECT_TRUE(info & SANE_INFO_INEXACT);
}

// A value the driver holds at its bound reads as the end of the range the option shows: the
// gamma's minimum 0.01 cut to fixed point (655) lies below the range's 656.
TEST_F(SaneOptions, AFixedPointValueAtTheDriversBoundReadsInsideTheRange) {
    const SANE_Option_Descriptor* d = sane_qarnsane_get_option_descriptor_ex(h, "gamma");
    ASSERT_TRUE(d && d->constraint_type == SANE_CONSTRAINT_RANGE && d->constraint.range);
    for (double held : {0.01, 5.0}) {
        // Written straight into the fake's schema, so the read starts from the driver's own bound
        // and no set can adjust it first. 0.01 is 655.36 in fixed point and has to read as 656;
        // 5.0 is exactly the maximum, 327680.
        fake::state().schema["gamma"]["cur"] = held;
        SANE_Word read = 0;
        ASSERT_EQ(
            sane_qarnsane_control_option_ex(h, "gamma", SANE_ACTION_GET_VALUE, &read, nullptr),
            SANE_STATUS_GOOD);
        EXPECT_GE(read, d->constraint.range->min) << held;
        EXPECT_LE(read, d->constraint.range->max) << held;
    }
}

TEST_F(SaneOptions, DriverResultsBecomeInfoFlags) {
    // One answer of the driver to a set, and the info flags and status the caller must get. Codes
    // 262, 277 and 278 are successes that ask for reloads, while the last three rows are refusals,
    // which carry no flags.
    struct row {
        int driver_result;
        SANE_Int info;
        int status;
    } rows[] = {// the page's size follows the resolution: a plain set reloads the parameters
                {0, SANE_INFO_RELOAD_PARAMS, SANE_STATUS_GOOD},
                {262, SANE_INFO_RELOAD_OPTIONS, SANE_STATUS_GOOD},
                {277, SANE_INFO_RELOAD_PARAMS, SANE_STATUS_GOOD},
                {278, SANE_INFO_RELOAD_OPTIONS | SANE_INFO_RELOAD_PARAMS, SANE_STATUS_GOOD},
                {259, 0, SANE_STATUS_ACCESS_DENIED},
                {0xDE02, 0, SANE_STATUS_DEVICE_BUSY},
                {0xDE0B, 0, SANE_STATUS_JAMMED}};
    const SANE_Option_Descriptor* before = sane_qarnsane_get_option_descriptor_ex(h, "negative");
    for (const row& r : rows) {
        fake::state().set_results["resolution"] = r.driver_result;
        // -1 has every bit set, so the check fails unless the call writes info, also when it
        // refuses the set.
        SANE_Int info = -1;
        EXPECT_EQ(set_word("resolution", 300, &info), r.status) << r.driver_result;
        EXPECT_EQ(info, r.info) << r.driver_result;
    }
    // Reloads keep the descriptor objects that callers hold.
    EXPECT_EQ(sane_qarnsane_get_option_descriptor_ex(h, "negative"), before);
    EXPECT_STREQ(before->name, "negative");
}

// Setting an option that others depend on changes their state, also down a chain, raises
// SANE_INFO_RELOAD_OPTIONS and tells the driver once per changed option.
TEST_F(SaneOptions, DependencyChainsFollowASet) {
    // The steps run in order on one open device, each starting from the state the one before left.
    // For example "is-rid-morr" is off in step four because "is-multiout" is still 1, comes back
    // in step five, and goes off again once the resolution reaches 600.
    struct step {
        const char* option;
        const char* text;  // for string options
        SANE_Word word;    // otherwise
        SANE_Int info;
        std::vector<std::pair<const char*, bool>> inactive_after;
        // The options the driver must be told about, in order. An empty list means that the
        // records are not checked for this step, not that none are expected.
        std::vector<const char*> state_records;
    } steps[] = {
        // background-fill-color -> background-fill-red
        {"background-fill-color",
         "自定义颜色",
         0,
         SANE_INFO_RELOAD_OPTIONS,
         {{"background-fill-red", false}, {"background-fill-blue", false}},
         {"background-fill-red", "background-fill-green", "background-fill-blue"}},
        // is-erase-black-frame -> background-fill-color -> background-fill-red (A -> B -> C)
        {"is-erase-black-frame",
         nullptr,
         0,
         SANE_INFO_RELOAD_OPTIONS,
         {{"background-fill-color", true}, {"bkg-fill-mode", true}, {"background-fill-red", true}},
         {"bkg-fill-mode", "background-fill-color", "background-fill-red", "background-fill-green",
          "background-fill-blue"}},
        // is-multiout -> mode -> auto-threshold; multiout-type comes on
        {"is-multiout",
         nullptr,
         1,
         SANE_INFO_RELOAD_OPTIONS,
         {{"multiout-type", false}, {"mode", true}, {"filter", true}},
         {}},
        // a value that changes nobody's state (only the page's size)
        {"resolution", nullptr, 300, SANE_INFO_RELOAD_PARAMS, {{"is-rid-morr", true}}, {}},
        // resolution below 500 again: "resolution<500" compares numbers (600 > 500 > 200)
        {"is-multiout", nullptr, 0, SANE_INFO_RELOAD_OPTIONS, {{"is-rid-morr", false}}, {}},
        {"resolution",
         nullptr,
         600,
         SANE_INFO_RELOAD_OPTIONS | SANE_INFO_RELOAD_PARAMS,
         {{"is-rid-morr", true}},
         {"is-rid-morr", "is-rid-grid"}},
    };
    EXPECT_FALSE(inactive("is-erase-black-frame"));
    EXPECT_TRUE(inactive("background-fill-red"));
    for (const step& s : steps) {
        // Drops the records of earlier steps and of opening the device, so that what follows
        // belongs to this set alone.
        fake::state().states.clear();
        SANE_Int info = -1;
        int st = s.text ? set_text(s.option, s.text, &info) : set_word(s.option, s.word, &info);
        ASSERT_EQ(st, SANE_STATUS_GOOD) << s.option;
        EXPECT_EQ(info, s.info) << s.option;
        for (auto& e : s.inactive_after)
            EXPECT_EQ(inactive(e.first), e.second) << s.option << " -> " << e.first;
        if (!s.state_records.empty()) {
            std::vector<std::string> got;
            for (auto& r : fake::state().states) got.push_back(r.option);
            // Compares the whole list with its order, so an option reported twice or ahead of the
            // master it follows fails here too. In step two "background-fill-color" comes before
            // the three colour options that hang on it.
            EXPECT_EQ(got, std::vector<std::string>(s.state_records.begin(), s.state_records.end()))
                << s.option;
        }
    }
}

TEST_F(SaneOptions, StateRecordNamesTheMastersAndTheNewState) {
    ASSERT_EQ(set_text("background-fill-color", "自定义颜色"), SANE_STATUS_GOOD);
    ASSERT_FALSE(fake::state().states.empty());
    // The colour choice switches on three options; the first record is the one for red.
    const fake::state_record& r = fake::state().states.front();
    EXPECT_EQ(r.option, "background-fill-red");
    EXPECT_EQ(r.active, 1u);
    // The record carries the masters' names, which lets the driver see which option caused the
    // change.
    EXPECT_EQ(r.masters, std::vector<std::string>{"background-fill-color"});
}

TEST_F(SaneOptions, ExpressionDependenciesFollowTheirMasters) {
    EXPECT_FALSE(inactive("brightness"));
    SANE_Int info = 0;
    ASSERT_EQ(set_word("is-custom-gamma", 1, &info), SANE_STATUS_GOOD);
    // Exactly this flag: a plain set with dependents asks for the options to be read again but
    // leaves the scan parameters alone.
    EXPECT_EQ(info, SANE_INFO_RELOAD_OPTIONS);
    EXPECT_TRUE(inactive("brightness"));
    EXPECT_TRUE(inactive("gamma"));
    EXPECT_TRUE(inactive("contrast"));
}

TEST_F(SaneOptions, ExtendedActions) {
    SANE_Int id = 0;
    EXPECT_EQ(sane_qarnsane_control_option_ex(h, "resolution", QARNSANE_ACTION_GET_FIXED_ID, &id,
                                              nullptr),
              0);
    EXPECT_EQ(id, 0x8818);
    // "help" has no fixed id. The call says so with a status rather than handing out 0 as if it
    // were one.
    EXPECT_EQ(
        sane_qarnsane_control_option_ex(h, "help", QARNSANE_ACTION_GET_FIXED_ID, &id, nullptr),
        SANE_STATUS_UNSUPPORTED);
    // Starts at a value that neither answer uses, so the 0 for "restore" must have been written by
    // the call.
    unsigned char rights = 9;
    EXPECT_EQ(
        sane_qarnsane_control_option_ex(h, "restore", QARNSANE_ACTION_GET_RIGHTS, &rights, nullptr),
        0);
    EXPECT_EQ(rights, 0);
    EXPECT_EQ(
        sane_qarnsane_control_option_ex(h, "mode", QARNSANE_ACTION_GET_RIGHTS, &rights, nullptr),
        0);
    EXPECT_EQ(rights, 1);
    // Larger than the 32 bytes the t72 schema gives "mode"; the default arrives as text in the
    // same form as a value.
    char text[64] = {};
    EXPECT_EQ(
        sane_qarnsane_control_option_ex(h, "mode", QARNSANE_ACTION_GET_DEFAULT, text, nullptr), 0);
    EXPECT_STREQ(text, "24位彩色");
    // A fixed id reaches the option through the plain call.
    SANE_Int dpi = 0;
    // 0x8818 lies far above the option numbers in use, so the plain call can tell a fixed id from
    // a number in the same argument.
    EXPECT_EQ(sane_qarnsane_control_option(h, 0x8818, SANE_ACTION_GET_VALUE, &dpi, nullptr), 0);
    EXPECT_EQ(dpi, 200);
}

TEST_F(SaneOptions, SetAutomaticTakesTheDefault) {
    // Moves the value away from its default first, as the automatic set could otherwise succeed
    // without doing anything.
    ASSERT_EQ(set_word("resolution", 600), SANE_STATUS_GOOD);
    SANE_Int v = 0;
    ASSERT_EQ(sane_qarnsane_control_option_ex(h, "resolution", SANE_ACTION_SET_AUTO, &v, nullptr),
              0);
    // The default is also written back into the caller's word.
    EXPECT_EQ(v, 200);
    fake::state().schema["negative"]["auto"] = false;
    // Reopened so that the descriptors are made from the changed schema; the one of the open
    // device still allows the automatic set.
    sane_qarnsane_close(h);
    ASSERT_EQ(sane_qarnsane_open("FAKE-T72", &h), SANE_STATUS_GOOD);
    EXPECT_EQ(sane_qarnsane_control_option_ex(h, "negative", SANE_ACTION_SET_AUTO, &v, nullptr),
              SANE_STATUS_UNSUPPORTED);
}

TEST_F(SaneOptions, EmulatedDuplexAndPageSize) {
    SANE_Int count = 0;
    sane_qarnsane_control_option(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr);
    // Numbered after the driver's options, in the order their base options come, and within
    // the count.
    const SANE_Int first = count - 3;
    const SANE_Option_Descriptor* d = sane_qarnsane_get_option_descriptor(h, first + 2);
    ASSERT_NE(d, nullptr);
    EXPECT_STREQ(d->name, "duplex");
    EXPECT_STREQ(sane_qarnsane_get_option_descriptor(h, first)->name, "page-width");
    EXPECT_STREQ(sane_qarnsane_get_option_descriptor(h, first + 1)->name, "page-height");
    // The count itself is already one past the last option.
    EXPECT_EQ(sane_qarnsane_get_option_descriptor(h, count), nullptr);
    SANE_Word duplex = -1;
    ASSERT_EQ(sane_qarnsane_control_option(h, first + 2, SANE_ACTION_GET_VALUE, &duplex, nullptr),
              0);
    EXPECT_EQ(duplex, 1);
    duplex = 0;
    SANE_Int info = 0;
    ASSERT_EQ(sane_qarnsane_control_option_ex(h, "duplex", SANE_ACTION_SET_VALUE, &duplex, &info),
              0);
    EXPECT_EQ(info, SANE_INFO_RELOAD_OPTIONS);
    // The duplex option keeps no value of its own: setting it to 0 moves the driver's "page"
    // option to single-sided. Others depend on "page", which is why the set asks for a reload of
    // the options.
    EXPECT_EQ(fake::state().schema["page"]["cur"], "单面");
    EXPECT_TRUE(inactive("is-exchange"));  // "page!=单面"
    // Every paper of a fixed size reads as its own size.
    const struct {
        // Sizes are whole millimetres, rounded to the nearest: Letter is 215.9 by 279.4 mm and
        // reads as 216 by 279, LEGAL is 355.6 mm long and reads as 356. The landscape entries have
        // the two sides exchanged.
        const char* paper;
        SANE_Word width, height;
    } papers[] = {
        {"A3", 297, 420},     {"8开", 297, 420},        {"A4横向", 297, 210},
        {"B4", 257, 364},     {"B5横向", 250, 176},     {"A4", 210, 297},
        {"16开", 210, 285},   {"A5横向", 210, 148},     {"B5", 176, 250},
        {"B6横向", 176, 125}, {"A5", 148, 210},         {"A6横向", 148, 105},
        {"B6", 125, 176},     {"A6", 105, 148},         {"16开横向", 285, 210},
        {"Letter", 216, 279}, {"Letter横向", 279, 216}, {"Double Letter", 279, 432},
        {"LEGAL", 216, 356},
    };
    SANE_Word w = 0, hgt = 0;
    for (const auto& p : papers) {
        ASSERT_EQ(set_text("paper", p.paper), SANE_STATUS_GOOD) << p.paper;
        ASSERT_EQ(
            sane_qarnsane_control_option_ex(h, "page-width", SANE_ACTION_GET_VALUE, &w, nullptr),
            0);
        ASSERT_EQ(
            sane_qarnsane_control_option_ex(h, "page-height", SANE_ACTION_GET_VALUE, &hgt, nullptr),
            0);
        EXPECT_EQ(w, p.width) << p.paper;
        EXPECT_EQ(hgt, p.height) << p.paper;
    }
    ASSERT_EQ(set_text("paper", "A4"), SANE_STATUS_GOOD);
    ASSERT_EQ(sane_qarnsane_control_option_ex(h, "page-width", SANE_ACTION_GET_VALUE, &w, nullptr),
              0);
    ASSERT_EQ(
        sane_qarnsane_control_option_ex(h, "page-height", SANE_ACTION_GET_VALUE, &hgt, nullptr), 0);
    EXPECT_EQ(w, 210);
    EXPECT_EQ(hgt, 297);
    // A paper of no fixed size reads as the fall-back page, in millimetres too.
    ASSERT_EQ(set_text("paper", "匹配原始尺寸"), SANE_STATUS_GOOD);
    ASSERT_EQ(sane_qarnsane_control_option_ex(h, "page-width", SANE_ACTION_GET_VALUE, &w, nullptr),
              0);
    ASSERT_EQ(
        sane_qarnsane_control_option_ex(h, "page-height", SANE_ACTION_GET_VALUE, &hgt, nullptr), 0);
    EXPECT_EQ(w, 210);
    EXPECT_EQ(hgt, 297);
    ASSERT_EQ(set_text("paper", "A4"), SANE_STATUS_GOOD);
    // Setting one side keeps the other and looks for the paper that has both. From A4 the width
    // stays 210, and 210 by 148 is A5 landscape; A6 is 148 high too, but only 105 wide.
    hgt = 148;
    ASSERT_EQ(
        sane_qarnsane_control_option_ex(h, "page-height", SANE_ACTION_SET_VALUE, &hgt, nullptr), 0);
    EXPECT_EQ(fake::state().schema["paper"]["cur"], "A5横向");
    // A reload keeps the emulated descriptors too.
    fake::state().set_results["resolution"] = 262;
    ASSERT_EQ(set_word("resolution", 300), SANE_STATUS_GOOD);
    // The same object as at the start of the test, although sets and a reload lie between.
    EXPECT_EQ(sane_qarnsane_get_option_descriptor(h, first + 2), d);
    EXPECT_STREQ(d->name, "duplex");
}

TEST_F(SaneOptions, DeviceInformationIdsReadTheirParameters) {
    // The caller provides the whole record's room, since this call has no argument for a length.
    // The first and the last byte together show that it was filled to its end.
    std::vector<unsigned char> gamma(1312, 0);
    ASSERT_EQ(sane_qarnsane_control_option(h, 0x885A, SANE_ACTION_GET_VALUE, gamma.data(), nullptr),
              0);
    EXPECT_EQ(gamma[0], 0x33);
    EXPECT_EQ(gamma[1311], 0x33);  // the whole 1312-byte record
    char sn[255];
    // No zero byte is left in the buffer, so the terminator found below must come from the call. A
    // length of 254 means that the text was cut to leave room for it.
    std::memset(sn, 'x', sizeof(sn));
    ASSERT_EQ(sane_qarnsane_control_option(h, 0x8856, SANE_ACTION_GET_VALUE, sn, nullptr), 0);
    EXPECT_EQ(strnlen(sn, sizeof(sn)), sizeof(sn) - 1);  // ends inside the caller's 255 bytes
    // In and out: the room on entry, the bytes delivered on return. This is the same size of
    // record, reached through the control code instead of an option id.
    unsigned int len = 1312;
    ASSERT_EQ(sane_qarnsane_io_control(h, 0x0C0DE120, gamma.data(), &len), 0);
    EXPECT_EQ(len, 1312u);
}

TEST_F(SaneOptions, BadCallsAnswerStatusCodes) {
    SANE_Int v = 0;
    // A value that no open has handed out; the calls must look a handle up before they use it.
    SANE_Handle unknown = reinterpret_cast<SANE_Handle>(uintptr_t(0x77));
    EXPECT_EQ(sane_qarnsane_control_option(unknown, 1, SANE_ACTION_GET_VALUE, &v, nullptr),
              SANE_STATUS_INVAL);
    EXPECT_EQ(sane_qarnsane_control_option(nullptr, 1, SANE_ACTION_GET_VALUE, &v, nullptr),
              SANE_STATUS_INVAL);
    EXPECT_EQ(sane_qarnsane_get_option_descriptor(unknown, 1), nullptr);
    // Negative numbers, the first number beyond 16 bits and the largest int: none is an option
    // number or a fixed id.
    for (SANE_Int bad : {-1, -0x7FFFFFFF, 0x10000, 0x7FFFFFFF}) {
        EXPECT_EQ(sane_qarnsane_control_option(h, bad, SANE_ACTION_GET_VALUE, &v, nullptr),
                  SANE_STATUS_INVAL)
            << bad;
        EXPECT_EQ(sane_qarnsane_get_option_descriptor(h, bad), nullptr) << bad;
    }
    EXPECT_EQ(sane_qarnsane_control_option(h, 5, SANE_ACTION_GET_VALUE, nullptr, nullptr),
              SANE_STATUS_INVAL);
    EXPECT_EQ(
        sane_qarnsane_control_option_ex(h, "resolution", SANE_ACTION_SET_VALUE, nullptr, nullptr),
        SANE_STATUS_INVAL);
    EXPECT_EQ(sane_qarnsane_control_option_ex(h, "resolution", SANE_Action(55), &v, nullptr),
              SANE_STATUS_INVAL);
    // A missing name is an invalid argument, whereas a well-formed name that the device does not
    // have, as in the next check, is merely unsupported.
    EXPECT_EQ(sane_qarnsane_control_option_ex(h, nullptr, SANE_ACTION_GET_VALUE, &v, nullptr),
              SANE_STATUS_INVAL);
    EXPECT_EQ(
        sane_qarnsane_control_option_ex(h, "no-such-option", SANE_ACTION_SET_VALUE, &v, nullptr),
        SANE_STATUS_UNSUPPORTED);
    EXPECT_EQ(sane_qarnsane_get_parameters(h, nullptr), SANE_STATUS_INVAL);
    SANE_Parameters p;
    EXPECT_EQ(sane_qarnsane_get_parameters(unknown, &p), SANE_STATUS_INVAL);
    EXPECT_EQ(sane_qarnsane_start(unknown), SANE_STATUS_INVAL);
    SANE_Byte buf[16];
    // Starts at 5, so the check for 0 below shows that a refused read also clears the length. A
    // front end that ignores the status then takes no bytes from the buffer.
    SANE_Int got = 5;
    EXPECT_EQ(sane_qarnsane_read(unknown, buf, 16, &got), SANE_STATUS_INVAL);
    EXPECT_EQ(sane_qarnsane_read(h, buf, -1, &got), SANE_STATUS_INVAL);
    EXPECT_EQ(got, 0);
    EXPECT_EQ(sane_qarnsane_read(h, nullptr, 16, &got), SANE_STATUS_INVAL);
    EXPECT_EQ(sane_qarnsane_get_devices(nullptr, SANE_FALSE), SANE_STATUS_INVAL);
    EXPECT_EQ(sane_qarnsane_open("FAKE-T72", nullptr), SANE_STATUS_INVAL);
    // Non-blocking mode and the select descriptor are optional in SANE, so front ends must accept
    // this answer and fall back to blocking reads.
    EXPECT_EQ(sane_qarnsane_set_io_mode(h, SANE_TRUE), SANE_STATUS_UNSUPPORTED);
    EXPECT_EQ(sane_qarnsane_get_select_fd(h, &v), SANE_STATUS_UNSUPPORTED);
    // These two return nothing; they only have to come back without harm for an unknown handle.
    sane_qarnsane_close(unknown);
    sane_qarnsane_cancel(unknown);
    // A device the driver reports gone answers an I/O error, described by the driver's text.
    fake::state().status = 0xDE00;
    EXPECT_EQ(sane_qarnsane_control_option(h, 1, SANE_ACTION_GET_VALUE, &v, nullptr),
              SANE_STATUS_IO_ERROR);
    // Relies on the call just before it: the description of the general I/O error is the driver's
    // text for the code last mapped to it. strstatus gets the raw code instead and needs no such
    // call.
    EXPECT_STREQ(sane_qarnsane_err_desc(SANE_STATUS_IO_ERROR), "driver text 0xDE00");
    EXPECT_STREQ(sane_qarnsane_strstatus(SANE_Status(0xDE00)), "driver text 0xDE00");
}

TEST_F(SaneOptions, ReadsUntilEndOfFrameAndCancelledAfterCancel) {
    // Four bytes a line, four pixels, three lines of 8 bits: 4 * 3 = 12 bytes of data.
    fake::driver_state::page page{0, 4, 4, 3, 8, std::vector<unsigned char>(12, 7)};
    fake::state().pages = {page, page};
    ASSERT_EQ(sane_qarnsane_start(h), SANE_STATUS_GOOD);
    SANE_Parameters p;
    ASSERT_EQ(sane_qarnsane_get_parameters(h, &p), SANE_STATUS_GOOD);
    EXPECT_EQ(p.lines, 3);
    // Smaller than the page and no divisor of its 12 bytes, so the page comes as 5, 5 and 2 bytes
    // and the end of the frame as a read of its own.
    SANE_Byte buf[5];
    SANE_Int got = 0, total = 0;
    int s;
    while ((s = sane_qarnsane_read(h, buf, 5, &got)) == SANE_STATUS_GOOD) total += got;
    EXPECT_EQ(s, SANE_STATUS_EOF);
    EXPECT_EQ(got, 0);  // the end of the image comes without data
    EXPECT_EQ(total, 12);
    // The second page, then the end of the batch.
    ASSERT_EQ(sane_qarnsane_get_parameters(h, &p), SANE_STATUS_GOOD);
    total = 0;
    while ((s = sane_qarnsane_read(h, buf, 5, &got)) == SANE_STATUS_GOOD) total += got;
    // No second start was needed: the parameters call after the end of a page moves on to the next
    // one, and the reads then deliver that page.
    EXPECT_EQ(total, 12);
    // With both pages read, the same call reports that the feeder is empty.
    EXPECT_EQ(sane_qarnsane_get_parameters(h, &p), SANE_STATUS_NO_DOCS);
    sane_qarnsane_cancel(h);
    // After a cancel the reads say so, rather than repeating the end of the frame, until a new
    // start.
    EXPECT_EQ(sane_qarnsane_read(h, buf, 5, &got), SANE_STATUS_CANCELLED);
    EXPECT_EQ(got, 0);
}

// A driver that has none of the image's bytes yet in the middle of a page: the page goes on
// once they come, and ends only when all of them went out.
TEST_F(SaneOptions, AReadWithoutDataMidPageIsNoEndOfThePage) {
    fake::driver_state::page page{0, 4, 4, 3, 8, std::vector<unsigned char>(12, 7)};
    fake::state().pages = {page};
    // 5 is where the page stands after the first five-byte read. The count of 3 has to be used up
    // there, which the last check confirms by finding 0: the layer asked again instead of taking
    // the empty answer for the end.
    fake::state().not_yet = {{5, 3}};
    ASSERT_EQ(sane_qarnsane_start(h), SANE_STATUS_GOOD);
    SANE_Byte buf[5];
    SANE_Int got = 0, total = 0;
    int s;
    while ((s = sane_qarnsane_read(h, buf, 5, &got)) == SANE_STATUS_GOOD) total += got;
    EXPECT_EQ(s, SANE_STATUS_EOF);
    EXPECT_EQ(total, 12);
    EXPECT_EQ(fake::state().not_yet[5], 0);
}

// After a cancel the estimate is of the next scan: the current settings, not the page the
// cancel left in the driver.
TEST_F(SaneOptions, ParametersAfterACancelAreThoseOfTheNewSettings) {
    // An A4 colour page at 300 dpi: 2480 pixels of three bytes make the 7440 bytes of a line.
    fake::driver_state::page page{1, 7440, 2480, 3507, 8, std::vector<unsigned char>(64, 7)};
    fake::state().pages = {page};
    // Keeps the unread page in the driver over the cancel, the very page that the parameters call
    // must not describe.
    fake::state().pages_after_stop = true;
    ASSERT_EQ(set_text("paper", "A4"), SANE_STATUS_GOOD);
    ASSERT_EQ(set_word("resolution", 300), SANE_STATUS_GOOD);
    ASSERT_EQ(sane_qarnsane_start(h), SANE_STATUS_GOOD);
    sane_qarnsane_cancel(h);
    ASSERT_EQ(set_word("resolution", 150), SANE_STATUS_GOOD);
    SANE_Parameters p{};
    ASSERT_EQ(sane_qarnsane_get_parameters(h, &p), SANE_STATUS_GOOD);
    // A4 at the new 150 dpi: 210 / 25.4 * 150 = 1240.2 pixels and 297 / 25.4 * 150 = 1753.9 lines,
    // rounded to the nearest. The page left behind would have given 2480 and 3507.
    EXPECT_EQ(p.pixels_per_line, 1240);
    EXPECT_EQ(p.lines, 1754);
}

// Page-at-a-time front ends: a run of starts opens with one sheet, a start without a cancel
// before it takes the rest of the feeder, a cancel opens a new run; "a given number of
// sheets" scans as the user asked.
TEST_F(SaneOptions, ARunOfStartsOpensWithOneSheet) {
    fake::driver_state::page page{0, 4, 4, 3, 8, std::vector<unsigned char>(12, 7)};
    fake::state().pages = {page, page, page};
    ASSERT_EQ(sane_qarnsane_start(h), SANE_STATUS_GOOD);
    ASSERT_EQ(sane_qarnsane_start(h), SANE_STATUS_GOOD);
    sane_qarnsane_cancel(h);
    ASSERT_EQ(sane_qarnsane_start(h), SANE_STATUS_GOOD);
    sane_qarnsane_cancel(h);
    // 1 is a single sheet and -1 sets no limit. The second start had no cancel before it and takes
    // the rest; the cancel then makes the third start open a new run.
    EXPECT_EQ(fake::state().start_counts, (std::vector<int>{1, -1, 1}));
    // The pages a cancel left unread are thrown away at the next start, and counted.
    fake::state().pages_after_stop = true;
    ASSERT_EQ(sane_qarnsane_start(h), SANE_STATUS_GOOD);
    sane_qarnsane_cancel(h);
    // The count of discarded pages has no export, so the test looks into the middleware's own
    // record of this handle.
    const qarn::sane::device_record* dev =
        qarn::sane::lumo_sane_middleware::instance()->device_for_tests(
            uint64_t(reinterpret_cast<uintptr_t>(h)));
    ASSERT_NE(dev, nullptr);
    EXPECT_EQ(dev->pages_discarded, 3u);
    fake::state().pages_after_stop = false;
    // Forgets the earlier starts, so the comparison below sees just the one made in the new scan
    // mode.
    fake::state().start_counts.clear();
    ASSERT_EQ(set_text("scan-mode", "扫描指定张数"), SANE_STATUS_GOOD);
    ASSERT_EQ(sane_qarnsane_start(h), SANE_STATUS_GOOD);
    sane_qarnsane_cancel(h);
    // A cancel came before this start too, yet it is not cut to one sheet: in this mode the user's
    // own sheet count decides.
    EXPECT_EQ(fake::state().start_counts, (std::vector<int>{-1}));
}

// A fault a parameters call took from the driver after a page is the next start's answer, but
// not after a cancel (the front end ended that run), and a driver still busy with the next page
// is no fault: that start waits for the page.
TEST_F(SaneOptions, AFaultAfterAPageIsTheNextStartsAnswerUnlessCancelledOrBusy) {
    // One fault the driver shows after a page, whether a cancel follows, and what the next start
    // must then answer.
    const struct {
        int driver_status;
        bool cancel;
        int start;
    } rows[] = {
        {drv_paper_jammed, false, SANE_STATUS_JAMMED},
        {drv_paper_jammed, true, SANE_STATUS_GOOD},
        {drv_device_busy, false, SANE_STATUS_GOOD},
    };
    const fake::driver_state::page page{0, 4, 4, 3, 8, std::vector<unsigned char>(12, 7)};
    for (const auto& row : rows) {
        // Each row gets a fresh driver and a fresh device, so a fault remembered from the row
        // before cannot leak into it. The first round closes the handle that SetUp opened.
        sane_qarnsane_close(h);
        fake::install();
        ASSERT_EQ(sane_qarnsane_open("FAKE-T72", &h), SANE_STATUS_GOOD);
        fake::state().pages = {page};
        ASSERT_EQ(sane_qarnsane_start(h), SANE_STATUS_GOOD);
        SANE_Byte buf[16];
        SANE_Int got = 0;
        // Reads the page to its end, because the fault has to turn up between two pages.
        while (sane_qarnsane_read(h, buf, sizeof buf, &got) == SANE_STATUS_GOOD) {
        }
        fake::state().status = row.driver_status;
        SANE_Parameters p{};
        // The call hands the fault out in its SANE form, and the layer has to remember that it did
        // so.
        EXPECT_EQ(sane_qarnsane_get_parameters(h, &p), driver_to_sane_status(row.driver_status))
            << std::hex << row.driver_status;
        if (row.cancel) sane_qarnsane_cancel(h);
        // The next sheet is there and the driver well.
        fake::state().status = 0;
        fake::state().pages.push_back(page);
        EXPECT_EQ(sane_qarnsane_start(h), row.start)
            << std::hex << row.driver_status << (row.cancel ? " after a cancel" : "");
    }
}

// A 1-bit row holds eight pixels a byte, the last byte partly: a driver that counts whole bytes
// only would shear the page.
TEST_F(SaneOptions, OneBitRowsHoldEveryPixel) {
    // The driver's own count of bytes per line against the one to expect, the pixels divided by 8
    // and rounded up. 1240 / 8 is exactly 155; 1241 needs (1241 + 7) / 8 = 156 although the driver
    // may say 155. A reported 0 is replaced by the computed count as well.
    const struct {
        int pixels, reported, expected;
    } rows[] = {
        {1240, 155, 155}, {1241, 155, 156}, {1241, 156, 156}, {1247, 0, 156}, {1248, 156, 156}};
    fake::state().pages.clear();
    for (const auto& r : rows)
        fake::state().pages.push_back({0, r.reported, r.pixels, 2, 1,
                                       std::vector<unsigned char>(size_t(r.expected) * 2, 0x55)});
    // One start serves all the pages; each parameters call in the loop moves on to the next.
    ASSERT_EQ(sane_qarnsane_start(h), SANE_STATUS_GOOD);
    for (const auto& r : rows) {
        SCOPED_TRACE(r.pixels);
        SANE_Parameters p;
        ASSERT_EQ(sane_qarnsane_get_parameters(h, &p), SANE_STATUS_GOOD);
        EXPECT_EQ(p.pixels_per_line, r.pixels);
        EXPECT_EQ(p.depth, 1);
        EXPECT_EQ(p.bytes_per_line, r.expected);
        SANE_Byte buf[64];
        SANE_Int got = 0;
        // The page has to be read out before the next round, or the parameters call would not yet
        // go on to the following page.
        while (sane_qarnsane_read(h, buf, sizeof buf, &got) == SANE_STATUS_GOOD) {
        }
    }
    sane_qarnsane_cancel(h);
}

TEST_F(SaneOptions, DeviceListHoldsTheDriversDevices) {
    const SANE_Device** list = nullptr;
    ASSERT_EQ(sane_qarnsane_get_devices(&list, SANE_FALSE), SANE_STATUS_GOOD);
    ASSERT_NE(list, nullptr);
    ASSERT_NE(list[0], nullptr);
    EXPECT_STREQ(list[0]->name, "FAKE-T72");
    EXPECT_STREQ(list[0]->model, "T72");
    // A null entry ends the list, so the fake's single device fills just the first place.
    EXPECT_EQ(list[1], nullptr);
}

TEST_F(SaneOptions, OpenRefusalsReachTheCaller) {
    // 275 is 0x113, the number that the driver's text below shows in hexadecimal.
    fake::state().open_result = 275;
    SANE_Handle other = nullptr;
    EXPECT_EQ(sane_qarnsane_open("FAKE-T72", &other), SANE_STATUS_DEVICE_BUSY);
    // The driver's own text of the refusal stays readable.
    EXPECT_STREQ(sane_qarnsane_err_desc(SANE_STATUS_DEVICE_BUSY), "driver text 0x113");
    fake::state().open_result = 259;
    EXPECT_EQ(sane_qarnsane_open("FAKE-T72", &other), SANE_STATUS_ACCESS_DENIED);
}

// Pairs of a driver code and its SANE status. 261 and 262 count as success because they only add
// information to a set, an unknown code such as 0x7777 becomes an I/O error, and a number that is
// already a SANE status stays as it is.
TEST(SaneStatus, EveryDriverCodeBecomesTheNearestSaneStatus) {
    const struct {
        int code;
        int status;
    } rows[] = {
        {266, SANE_STATUS_EOF},
        {262, SANE_STATUS_GOOD},
        {261, SANE_STATUS_GOOD},
        {270, SANE_STATUS_IO_ERROR},
        {269, SANE_STATUS_IO_ERROR},
        {257, SANE_STATUS_CANCELLED},
        {0xDE00, SANE_STATUS_IO_ERROR},
        {0xDE02, SANE_STATUS_DEVICE_BUSY},
        {0xDE06, SANE_STATUS_COVER_OPEN},
        {0xDE07, SANE_STATUS_NO_DOCS},
        {0xDE09, SANE_STATUS_JAMMED},
        {0xDE0A, SANE_STATUS_JAMMED},
        {0xDE0B, SANE_STATUS_JAMMED},
        {275, SANE_STATUS_DEVICE_BUSY},
        {287, SANE_STATUS_INVAL},
        {0x7777, SANE_STATUS_IO_ERROR},
        {SANE_STATUS_NO_DOCS, SANE_STATUS_NO_DOCS},
    };
    for (const auto& r : rows)
        EXPECT_EQ(qarn::sane::driver_to_sane_status(r.code), r.status) << r.code;
    // No code of the driver's range reaches a SANE caller as a number SANE does not know.
    for (int code = 0; code <= 0xFFFF; ++code) {
        int s = qarn::sane::driver_to_sane_status(code);
        ASSERT_TRUE(s >= SANE_STATUS_GOOD && s <= SANE_STATUS_ACCESS_DENIED) << code;
    }
}

TEST(SaneStatus, MapsBothWays) {
    // The way back is no exact inverse: the driver's 257 becomes CANCELLED, but CANCELLED stays at
    // SANE's own 2, while NO_DOCS does get its driver code again.
    EXPECT_EQ(qarn::sane::sane_to_driver_status(SANE_STATUS_CANCELLED), 2);
    EXPECT_EQ(qarn::sane::sane_to_driver_status(SANE_STATUS_NO_DOCS), 0xDE07);
    // A value that is already a driver code passes through unchanged.
    EXPECT_EQ(qarn::sane::sane_to_driver_status(0x10A), 0x10A);
}

}  // namespace
