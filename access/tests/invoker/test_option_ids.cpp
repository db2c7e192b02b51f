// The option tables of an opened scanner: getters and derived option numbers by schema order,
// the fixed answers of get_option_info, the walk of the fixed ids, the hole-removal substitutes.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "options_fixture.h"
#include "schemes/scanner_cfg.h"
#include "schemes/scheme_json.h"

using namespace qarn::sane;
using namespace qarn::sane::test;

namespace {

// Adds nothing to the shared fixture; it only gives these tests a suite name of their own.
class OptionIds : public OptionsTest {};

// The order of the keys matters: the tests below count on "mode" being option 1, "resolution"
// option 2 and "paper" option 3. "paper" carries a landscape entry besides the plain sizes.
json mode_then_paper() {
    return {{"mode", text_option("24位彩色", {"24位彩色", "256级灰度", "黑白"})},
            {"resolution", int_option(200, 200, 100, 600, 1)},
            {"paper", text_option("A4", {"A4", "A4横向", "A3"})}};
}

// Derived numbers start at 0x300 and are handed out while the schema is walked, so an option's
// block depends on what stands before it. With "mode" first it takes 0x300 and 0x301, "resolution"
// takes none and "paper" goes on at 0x302. With "paper" first its four numbers come to 0x300 to
// 0x303 and "mode" follows at 0x304. Position 134 lies eight above 126, and so does its number:
// 0x306 + 8 = 0x30E.
TEST_F(OptionIds, DerivedNumbersFollowTheSchemaOrder) {
    struct row {
        const char* label;
        json schema;
        std::vector<std::pair<int, std::int32_t>> expected;  // position, number
    } rows[] = {
        {"mode first",
         mode_then_paper(),
         {{112, 0x300},
          {111, 0x301},
          {114, 0x302},
          {115, 0x303},
          {116, 0x304},
          {117, 0x305},
          // io-control values after the options, then the hole substitutes
          {126, 0x306},
          {134, 0x30E},
          {65, 0x30F},
          {66, 0x310}}},
        {"paper first",
         {{"paper", text_option("A4", {"A4", "A3"})},
          {"mode", text_option("黑白", {"24位彩色", "黑白"})}},
         {{114, 0x300}, {115, 0x301}, {116, 0x302}, {117, 0x303}, {112, 0x304}, {111, 0x305}}},
    };
    for (const row& r : rows) {
        SCOPED_TRACE(r.label);
        open(r.schema);
        for (const auto& e : r.expected) EXPECT_EQ(options.getter(e.first), e.second) << e.first;
        // The fixture is closed by hand and its flag cleared, so that the next row can open
        // another schema within the same test.
        TearDown();
        opened = false;
    }
}

// Driver options are numbered from 1 in schema order. A getter position whose option is not in the
// schema answers -1, and so do 22 and 136, which lie just outside the positions 23 to 135.
TEST_F(OptionIds, GettersAnswerOptionNumbersAndMinusOneForMissingOptions) {
    open(mode_then_paper());
    EXPECT_EQ(options.getter(27), 1);  // mode
    EXPECT_EQ(options.getter(48), 2);  // resolution
    EXPECT_EQ(options.getter(39), 3);  // paper
    for (int position : {23, 24, 33, 46, 110, 113, 118, 119, 124, 135, 22, 136})
        EXPECT_EQ(options.getter(position), -1) << position;
    // No "threshold": its getter answers the fixed id, which get_option_info does not know.
    EXPECT_EQ(options.getter(78), 0x8836);
    EXPECT_FALSE(options.get_option_info(0x8836, nullptr, nullptr, nullptr));
    // The fixed ids of the options map to their numbers.
    EXPECT_EQ(options.fixed_ids().at(0x8803), 1);
    EXPECT_EQ(options.fixed_ids().at(0x880F), 3);
    // No schema option belongs to this id, so it stands for itself instead of an option number.
    EXPECT_EQ(options.fixed_ids().at(0x8849), 0x8849);  // self-mapped
}

// An id that would map to itself gives way once the schema brings its option: 0x8868 then leads to
// option 1, the same number the getter answers.
TEST_F(OptionIds, OptionOfASelfMappedIdReplacesTheEntry) {
    open({{"is-lens-dirty", bool_option(false, false)}});
    EXPECT_EQ(options.fixed_ids().at(0x8868), 1);
    EXPECT_EQ(options.getter(98), 1);
}

TEST_F(OptionIds, FixedAnswersOfGetOptionInfo) {
    open(mode_then_paper());
    struct row {
        std::int32_t id, type, flags, size;
    } rows[] = {
        {0x8849, 2, 256, 4},   {0x8853, 2, 256, 4},   {0x885B, 2, 256, 4},   {0x8871, 2, 256, 4},
        {0x884A, 4, 256, 255}, {0x8855, 4, 256, 255}, {0x8866, 4, 256, 255}, {0x8851, 2, 0, 4},
        {0x9902, 2, 0, 4},     {0x8868, 1, 0, 4},     {0x8872, 4, 0, 255},   {0x8885, 4, 0, 255},
        {0x9900, 4, 0, 255},   {0x9904, 4, 0, 255},
    };
    for (const row& r : rows) {
        // None of the expected values is -1, so an out parameter that was left unwritten fails the
        // comparison.
        std::int32_t type = -1, flags = -1, size = -1;
        ASSERT_TRUE(options.get_option_info(r.id, &type, &flags, &size)) << std::hex << r.id;
        EXPECT_EQ(type, r.type) << std::hex << r.id;
        EXPECT_EQ(flags, r.flags) << std::hex << r.id;
        EXPECT_EQ(size, r.size) << std::hex << r.id;
    }
    EXPECT_TRUE(options.get_option_info(0x8868, nullptr, nullptr, nullptr));  // outs may be null
}

// The schema's option wins over the fixed table: 0x8883 is described as a ranged integer of 4
// bytes. Its neighbour 0x8884 has no option here and keeps the string answer of 255 bytes.
TEST_F(OptionIds, AnOptionUnderAFixedIdDescribesItselfNotTheFixedAnswer) {
    open({{"background-fill-red", int_option(10, 0, 0, 255, 1)},
          {"is-lens-dirty", bool_option(false, false)}});
    std::int32_t type = -1, flags = -1, size = -1;
    ASSERT_TRUE(options.get_option_info(0x8883, &type, &flags, &size));
    EXPECT_EQ(type, option_type_int);
    EXPECT_EQ(flags, option_flag_range);
    EXPECT_EQ(size, 4);
    ASSERT_TRUE(options.get_option_info(0x8868, &type, &flags, &size));
    EXPECT_EQ(type, option_type_bool);
    // Without the option the fixed answer stays.
    ASSERT_TRUE(options.get_option_info(0x8884, &type, &flags, &size));
    EXPECT_EQ(type, option_type_string);
    EXPECT_EQ(size, 255);
}

TEST_F(OptionIds, InfoOfOptionsAndOfDerivedOptionsDescribesTheDriverOption) {
    open(mode_then_paper());
    std::int32_t type = -1, flags = -1, size = -1;
    ASSERT_TRUE(options.get_option_info(0x8818, &type, &flags, &size));  // resolution
    EXPECT_EQ(type, option_type_int);
    EXPECT_EQ(flags, option_flag_range);
    EXPECT_EQ(size, 4);
    // The landscape switch describes "paper", a text list.
    ASSERT_TRUE(options.get_option_info(options.getter(115), &type, &flags, &size));
    EXPECT_EQ(type, option_type_string);
    EXPECT_EQ(flags, option_flag_list);
    EXPECT_GE(size, 64);
    // A derived option without a base option has nothing to describe; unknown ids neither.
    type = -7;
    // Position 127 has a derived number, but no driver option behind it. The refusal must also
    // leave the caller's variable alone, which the -7 shows.
    EXPECT_FALSE(options.get_option_info(options.getter(127), &type, nullptr, nullptr));
    EXPECT_FALSE(options.get_option_info(0x8804, &type, nullptr, nullptr));
    EXPECT_EQ(type, -7);
}

TEST_F(OptionIds, FixedIdsAreWalkedInAscendingOrderUntilTheCallbackStops) {
    open({{"source", text_option("ADF双面", {"ADF双面"})},
          {"paper", text_option("A4", {"A4"})},
          {"is-multiout", bool_option(false, false)}});
    std::vector<std::int32_t> seen;
    // The lambda captures nothing and collects through the user pointer. Returning true asks for
    // the next id.
    auto take = [](std::int32_t id, void* user) {
        static_cast<std::vector<std::int32_t>*>(user)->push_back(id);
        return true;
    };
    EXPECT_EQ(options.enum_fixed_ids(take, &seen), 0);
    ASSERT_FALSE(seen.empty());
    EXPECT_TRUE(std::is_sorted(seen.begin(), seen.end()));
    EXPECT_EQ(seen.front(), 0x8801);
    // An id that was not walked gives seen.size(). The last comparison therefore proves that
    // 0x9900 was met, and the two before it that the smaller ids were met ahead of it.
    auto at = [&](std::int32_t id) {
        return std::find(seen.begin(), seen.end(), id) - seen.begin();
    };
    EXPECT_LT(at(0x8801), at(0x8849));
    EXPECT_LT(at(0x8849), at(0x9900));
    EXPECT_LT(at(0x9900), std::ptrdiff_t(seen.size()));

    std::vector<std::int32_t> first_two;
    auto two = [](std::int32_t id, void* user) {
        auto* v = static_cast<std::vector<std::int32_t>*>(user);
        v->push_back(id);
        // The id is stored before the answer is given: after the first 1 < 2 goes on, after the
        // second 2 < 2 is false and stops. Stopping early still makes enum_fixed_ids return 0.
        return v->size() < 2;
    };
    EXPECT_EQ(options.enum_fixed_ids(two, &first_two), 0);
    EXPECT_EQ(first_two.size(), 2u);
}

TEST_F(OptionIds, HoleRemovalSubstitutesStandForAMissingGeneralOption) {
    // The t72 schema has the edge options but no "is-rid-hole".
    open();
    const std::int32_t left = options.getter(88), range_left = options.getter(89);
    ASSERT_GT(left, 0);
    ASSERT_GE(options.getter(65), 0x300);
    ASSERT_GE(options.getter(66), 0x300);
    const auto& ex = options.extended();
    // The substitutes are the last two entries of the extended table: position 65 stands on the
    // left edge option, position 66 on its range.
    EXPECT_EQ(ex[ex.size() - 2].base_option, left);
    EXPECT_EQ(ex.back().base_option, range_left);

    // Without any edge option they are still registered, without base option.
    TearDown();
    opened = false;
    open(mode_then_paper());
    EXPECT_EQ(options.extended().back().id, options.getter(66));
    EXPECT_EQ(options.extended().back().base_option, -1);
    EXPECT_EQ(options.extended()[options.extended().size() - 2].base_option, -1);
    bool answer = true;
    // With base option -1 the substitute keeps its number but has nothing to act on: reading
    // answers false and writing is refused with 0xDE01.
    get<bool>(options.getter(65), &answer);
    EXPECT_FALSE(answer);
    bool on = true;
    EXPECT_EQ(options.set_value(options.getter(65), &on), 0xDE01);
}

TEST_F(OptionIds, WithoutTheSettingsLibraryTheOptionsGoToTheSchemeStore) {
    language_guard english(20127);
    ASSERT_TRUE(english.ok);
    open({{"mode", text_option("Color", {"Color", "Gray"})},
          {"resolution", int_option(200, 200, 100, 600, 1)},
          {"grp", {{"title", "g"}, {"type", "group"}}}});
    // The test keeps a reference of its own, so the store can still be read after init_option_ids
    // and is given up by release() at the end.
    auto* store = new gb::scanner_cfg();
    options.init_option_ids(handle(), store);
    EXPECT_EQ(store->get_option_type("mode"), SANE_TYPE_STRING);
    EXPECT_EQ(store->get_option_type("resolution"), SANE_TYPE_INT);
    // A group is a heading without a value, so the store has no type for it.
    EXPECT_EQ(store->get_option_type("grp"), -1);
    EXPECT_EQ(store->get_option_title("resolution"), "t");
    // Texts are kept in the default language.
    std::string mode, dpi;
    ASSERT_TRUE(store->catalogue()->read_string("mode_val", mode));
    ASSERT_TRUE(store->catalogue()->read_string("resolution_val", dpi));
    EXPECT_EQ(mode, "3234E4BD8DE5BDA9E889B2");  // "24位彩色"
    // Values are stored as the hex digits of their bytes in memory order: 200 is 0xC8, which as a
    // little-endian 32-bit integer reads C8 00 00 00.
    EXPECT_EQ(dpi, "C8000000");
    store->release();
}

// When the driver has the general option itself, position 65 answers its number, 1, instead of a
// substitute from 0x300 on, and position 66 has nothing to offer.
TEST_F(OptionIds, GeneralHoleOptionLeavesTheGettersToIt) {
    open({{"is-rid-hole", bool_option(false, false)}});
    EXPECT_EQ(options.getter(65), 1);
    EXPECT_EQ(options.getter(66), -1);
}

TEST_F(OptionIds, OpeningSwitchesReverseBlackAndWhiteOffAndCloseEmptiesTheTables) {
    open(mode_then_paper());
    // The open already ran; run it again to see its writes.
    fake::state().sets.clear();
    // The scheme store may be null. The write is looked for by key, and it comes although this
    // schema has no such option.
    options.init_option_ids(handle(), nullptr);
    bool reverse_set = false;
    for (const auto& s : fake::state().sets) reverse_set = reverse_set || s.key == "reverse-bw";
    EXPECT_TRUE(reverse_set);
    EXPECT_EQ(options.getter(112), 0x300);  // a second build starts the numbers afresh

    options.reset();
    EXPECT_TRUE(options.fixed_ids().empty());
    EXPECT_TRUE(options.extended().empty());
    // After the reset even the positions that answered without a schema option, such as 78 and 65,
    // give -1.
    for (int p = 23; p <= 135; ++p) EXPECT_EQ(options.getter(p), -1) << p;
}

}  // namespace
