// Descriptors built from the t72 schema's options: every option's type, unit, size,
// capabilities, constraint and fixed id, and the builder's edge cases.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "json/json_doc.h"
#include "sane/device_record.h"
#include "sane/option_descriptor.h"
#include "support/fake_driver.h"

using namespace qarn::sane;

namespace {

// One row of the expected table: the schema entry of this name is built into a descriptor and
// compared field by field. The constraint decides how c is read: a range uses three words in the
// option's own representation, a string list uses c[0] as its number of entries, and an option
// without a constraint leaves c at zeros.
struct expected_descriptor {
    const char* name;
    SANE_Value_Type type;
    // An int rather than SANE_Unit, so the rows carry SANE's numbers: 3 is millimetres and 4 is
    // dots per inch.
    int unit;
    int size;
    // SANE capability bits. 0x15 is soft select (1), soft detect (4) and automatic (0x10), the set
    // that every row of this table expects.
    int cap;
    SANE_Constraint_Type constraint;
    int c[3];  // range: min, max, quant; lists: entry count
    // 0 stands for an option without a fixed id, which here are the buttons and the groups.
    int fixed_id;
};

// clang-format off
const expected_descriptor t72_descriptors[] = {
    {"restore", SANE_TYPE_BUTTON, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x0000},
    {"help", SANE_TYPE_BUTTON, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x0000},
    {"grp-1", SANE_TYPE_GROUP, 0, 0, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x0000},
    {"source", SANE_TYPE_STRING, 0, 32, 0x15, SANE_CONSTRAINT_STRING_LIST, {3, 0, 0}, 0x8874},
    {"is-multiout", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x8801},
    {"multiout-type", SANE_TYPE_STRING, 0, 128, 0x15, SANE_CONSTRAINT_STRING_LIST, {4, 0, 0}, 0x8802},
    {"mode", SANE_TYPE_STRING, 0, 32, 0x15, SANE_CONSTRAINT_STRING_LIST, {4, 0, 0}, 0x8803},
    {"auto-threshold", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x8880},
    {"threshold", SANE_TYPE_INT, 0, 4, 0x15, SANE_CONSTRAINT_RANGE, {1, 255, 1}, 0x8836},
    {"negative", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x887E},
    {"filter", SANE_TYPE_STRING, 0, 24, 0x15, SANE_CONSTRAINT_STRING_LIST, {7, 0, 0}, 0x8804},
    {"is-rid-multiout-red", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x8805},
    {"is-rid-answer-sheet-red", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x8806},
    {"is-erase-bkg", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x8807},
    {"bkg-color-range", SANE_TYPE_INT, 0, 4, 0x15, SANE_CONSTRAINT_RANGE, {1, 255, 1}, 0x8808},
    {"sharpen", SANE_TYPE_STRING, 0, 24, 0x15, SANE_CONSTRAINT_STRING_LIST, {5, 0, 0}, 0x8809},
    {"is-rid-morr", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x880A},
    {"is-rid-grid", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x880B},
    {"is-err-extension", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x880C},
    {"is-noise-optimize", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x880D},
    {"noise-size", SANE_TYPE_INT, 0, 4, 0x15, SANE_CONSTRAINT_RANGE, {1, 50, 1}, 0x880E},
    {"paper", SANE_TYPE_STRING, 0, 48, 0x15, SANE_CONSTRAINT_STRING_LIST, {23, 0, 0}, 0x880F},
    {"is-custom-area", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x8810},
    {"tl-x", SANE_TYPE_FIXED, 3, 4, 0x15, SANE_CONSTRAINT_RANGE, {0, 13762560, 1376256}, 0x8811},
    {"br-x", SANE_TYPE_FIXED, 3, 4, 0x15, SANE_CONSTRAINT_RANGE, {0, 13762560, 1376256}, 0x8812},
    {"tl-y", SANE_TYPE_FIXED, 3, 4, 0x15, SANE_CONSTRAINT_RANGE, {0, 19464192, 1946419}, 0x8813},
    {"br-y", SANE_TYPE_FIXED, 3, 4, 0x15, SANE_CONSTRAINT_RANGE, {0, 19464192, 1946419}, 0x8814},
    {"page", SANE_TYPE_STRING, 0, 40, 0x15, SANE_CONSTRAINT_STRING_LIST, {7, 0, 0}, 0x8816},
    {"is-exchange", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x881A},
    {"discardblank", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x8867},
    {"blank-sensitivity", SANE_TYPE_INT, 0, 4, 0x15, SANE_CONSTRAINT_RANGE, {1, 100, 1}, 0x8817},
    {"blank-edge-width", SANE_TYPE_INT, 0, 4, 0x15, SANE_CONSTRAINT_RANGE, {1, 30, 1}, 0x8872},
    {"fold-type", SANE_TYPE_STRING, 0, 50, 0x15, SANE_CONSTRAINT_STRING_LIST, {3, 0, 0}, 0x8847},
    {"resolution", SANE_TYPE_INT, 4, 4, 0x15, SANE_CONSTRAINT_RANGE, {100, 600, 1}, 0x8818},
    {"grp-2", SANE_TYPE_GROUP, 0, 0, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x0000},
    {"is-custom-gamma", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x881D},
    {"brightness", SANE_TYPE_INT, 0, 4, 0x15, SANE_CONSTRAINT_RANGE, {1, 255, 1}, 0x881E},
    {"auto-contrast", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x887F},
    {"contrast", SANE_TYPE_INT, 0, 4, 0x15, SANE_CONSTRAINT_RANGE, {1, 7, 1}, 0x881F},
    // The minimum 0.01 as the first fixed value the driver keeps (655 is below it).
    {"gamma", SANE_TYPE_FIXED, 0, 4, 0x15, SANE_CONSTRAINT_RANGE, {656, 327680, 32702}, 0x8820},
    {"grp-3", SANE_TYPE_GROUP, 0, 0, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x0000},
    {"is-anti-skew", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x881C},
    {"is-split", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x881B},
    {"is-erase-black-frame", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x8821},
    {"bkg-fill-mode", SANE_TYPE_STRING, 0, 40, 0x15, SANE_CONSTRAINT_STRING_LIST, {2, 0, 0}, 0x8826},
    {"background-fill-color", SANE_TYPE_STRING, 0, 40, 0x15, SANE_CONSTRAINT_STRING_LIST, {3, 0, 0}, 0x8882},
    {"background-fill-red", SANE_TYPE_INT, 0, 4, 0x15, SANE_CONSTRAINT_RANGE, {0, 255, 1}, 0x8883},
    {"background-fill-green", SANE_TYPE_INT, 0, 4, 0x15, SANE_CONSTRAINT_RANGE, {0, 255, 1}, 0x8884},
    {"background-fill-blue", SANE_TYPE_INT, 0, 4, 0x15, SANE_CONSTRAINT_RANGE, {0, 255, 1}, 0x8885},
    {"text-threshold", SANE_TYPE_INT, 0, 4, 0x15, SANE_CONSTRAINT_RANGE, {20, 140, 1}, 0x8823},
    {"anti-noise-level", SANE_TYPE_INT, 0, 4, 0x15, SANE_CONSTRAINT_RANGE, {1, 20, 1}, 0x8824},
    {"margin", SANE_TYPE_INT, 0, 4, 0x15, SANE_CONSTRAINT_RANGE, {2, 30, 1}, 0x8825},
    {"is-dark-sample", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x8822},
    {"is-anti-permeate", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x8827},
    {"permeate-level", SANE_TYPE_STRING, 0, 16, 0x15, SANE_CONSTRAINT_STRING_LIST, {5, 0, 0}, 0x8828},
    {"is-rid-hole-l", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x883F},
    {"search-hole-range-l", SANE_TYPE_FIXED, 0, 4, 0x15, SANE_CONSTRAINT_RANGE, {0, 32768, 3276}, 0x8840},
    {"is-rid-hole-r", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x8841},
    {"search-hole-range-r", SANE_TYPE_FIXED, 0, 4, 0x15, SANE_CONSTRAINT_RANGE, {0, 32768, 3276}, 0x8842},
    {"is-rid-hole-t", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x8843},
    {"search-hole-range-t", SANE_TYPE_FIXED, 0, 4, 0x15, SANE_CONSTRAINT_RANGE, {0, 32768, 3276}, 0x8844},
    {"is-rid-hole-b", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x8845},
    {"search-hole-range-b", SANE_TYPE_FIXED, 0, 4, 0x15, SANE_CONSTRAINT_RANGE, {0, 32768, 3276}, 0x8846},
    {"remove-line", SANE_TYPE_STRING, 0, 24, 0x15, SANE_CONSTRAINT_STRING_LIST, {4, 0, 0}, 0x8881},
    {"grp-4", SANE_TYPE_GROUP, 0, 0, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x0000},
    {"scan-mode", SANE_TYPE_STRING, 0, 32, 0x15, SANE_CONSTRAINT_STRING_LIST, {2, 0, 0}, 0x882E},
    {"scan-count", SANE_TYPE_INT, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x882F},
    {"direction", SANE_TYPE_STRING, 0, 40, 0x15, SANE_CONSTRAINT_STRING_LIST, {5, 0, 0}, 0x8830},
    {"is-rotate-bkg-180", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x8831},
    {"is-ultrosonic", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x882C},
    {"is-staple", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x882D},
    {"is-check-askew", SANE_TYPE_BOOL, 0, 4, 0x15, SANE_CONSTRAINT_NONE, {0, 0, 0}, 0x8834},
    {"askew-range", SANE_TYPE_INT, 0, 4, 0x15, SANE_CONSTRAINT_RANGE, {1, 5, 1}, 0x8835},
};
// clang-format on

SANE_Option_Descriptor* build(const std::string& name, const std::string& json_text,
                              qarn::sane::device_record* dev = nullptr) {
    // The parsed document dies when this function returns, while the callers go on to read the
    // descriptor's name, title and lists. The descriptor must therefore hold its own copies of the
    // texts and must not point into the JSON.
    gb::json_doc json(json_text.c_str());
    return qarn::sane::build_option_descriptor(dev, name, json);
}

TEST(OptionDescriptors, EveryT72OptionMatchesItsTable) {
    std::ifstream in(fake::t72_schema_path());
    // Parsed with nlohmann rather than with the layer's own json_doc, so the expected titles and
    // the option count come from an independent reader.
    nlohmann::ordered_json schema = nlohmann::ordered_json::parse(in);
    size_t count = 0;
    for (const expected_descriptor& e : t72_descriptors) {
        // operator[] below would add a missing name to the schema as null, so the name is checked
        // first and the test stops there.
        ASSERT_TRUE(schema.contains(e.name)) << e.name;
        // The builder takes one option's object, not the whole schema, so the entry is turned back
        // into text and parsed again by build().
        SANE_Option_Descriptor* d = build(e.name, schema[e.name].dump());
        // An ASSERT, because every check below reads through the pointer.
        ASSERT_NE(d, nullptr) << e.name;
        // The help button's SANE name is none that front ends take for their own options.
        EXPECT_STREQ(d->name, std::string(e.name) == "help" ? "open-help" : e.name);
        EXPECT_EQ(d->type, e.type) << e.name;
        EXPECT_EQ(int(d->unit), e.unit) << e.name;
        EXPECT_EQ(d->size, e.size) << e.name;
        EXPECT_EQ(d->cap, e.cap) << e.name;
        EXPECT_EQ(d->constraint_type, e.constraint) << e.name;
        if (e.constraint == SANE_CONSTRAINT_RANGE) {
            // Fixed options hold 16.16 words here: a maximum of 210 mm is 210 * 65536 = 13762560.
            // A step that is not exact is cut down: 29.7 * 65536 = 1946419.2 gives the quant
            // 1946419 of tl-y and br-y.
            EXPECT_EQ(d->constraint.range->min, e.c[0]) << e.name;
            EXPECT_EQ(d->constraint.range->max, e.c[1]) << e.name;
            EXPECT_EQ(d->constraint.range->quant, e.c[2]) << e.name;
        } else if (e.constraint == SANE_CONSTRAINT_WORD_LIST) {
            // A SANE word list begins with its own length, so the first word is the number of
            // entries.
            EXPECT_EQ(d->constraint.word_list[0], e.c[0]) << e.name;
        } else if (e.constraint == SANE_CONSTRAINT_STRING_LIST) {
            // String lists carry no length and end with a null pointer, so the entries are counted
            // by walking to it.
            int n = 0;
            while (d->constraint.string_list[n]) {
                // Every item fits the value with its terminator.
                EXPECT_LT(std::strlen(d->constraint.string_list[n]), size_t(d->size)) << e.name;
                ++n;
            }
            EXPECT_EQ(n, e.c[0]) << e.name;
        }
        // Starts at 0 for each option, so a name without a fixed id compares equal to its row's 0
        // even if the call leaves the output alone.
        int id = 0;
        // The map of ids is optional: a null pointer asks for the id alone, without registering
        // the option number 1.
        qarn::sane::option_fixed_id_by_name(e.name, 1, nullptr, &id);
        EXPECT_EQ(id, e.fixed_id) << e.name;
        std::string title;
        // An option without a title is expected to carry an empty text, not a null pointer, which
        // std::string could not be built from.
        EXPECT_EQ(std::string(d->title), schema[e.name].value("title", "")) << e.name;
        // A built descriptor belongs to the caller and goes back through free_descriptor, together
        // with what its constraint refers to.
        qarn::sane::free_descriptor(d);
        ++count;
    }
    // The other direction of the contains() check above: an option added to the schema without a
    // row in the table makes the sizes differ.
    EXPECT_EQ(count + 1, schema.size());  // every option but "global"
}

TEST(OptionDescriptors, BuilderEdgeCases) {
    // Each row is one small JSON object and what the builder must make of it, independent of the
    // t72 schema. Here c holds three words of a word list as they lie in memory: [100,200,300]
    // expects {3, 100, 200}, the length and the first two entries, and [0.5,1.5] expects {2,
    // 32768, 98304}, with the entries in fixed point.
    struct row {
        const char* name;
        const char* json;
        SANE_Value_Type type;
        // The size is 0 where the JSON names none, since the builder does not fill one in from the
        // type; the rows that name one are strings. The unit is given only by the last two rows:
        // an option called "resolution" gets dots per inch even where its JSON says "None".
        int size, cap, unit;
        SANE_Constraint_Type constraint;
        int c[3];
    } rows[] = {
        {"x",
         R"({"type":"float","range":{"min":0.0,"max":210.0,"step":21.0}})",
         SANE_TYPE_FIXED,
         0,
         0x15,
         0,
         SANE_CONSTRAINT_RANGE,
         {0, 13762560, 1376256}},
        {"x",
         R"({"type":"float","range":{"min":0.0,"max":10.0}})",
         SANE_TYPE_FIXED,
         0,
         0x15,
         0,
         SANE_CONSTRAINT_RANGE,
         {0, 655360, 65536}},
        {"x",
         R"({"type":"int","range":{"min":1,"max":5}})",
         SANE_TYPE_INT,
         0,
         0x15,
         0,
         SANE_CONSTRAINT_RANGE,
         {1, 5, 1}},
        {"x",
         R"({"type":"int","range":[100,200,300]})",
         SANE_TYPE_INT,
         0,
         0x15,
         0,
         SANE_CONSTRAINT_WORD_LIST,
         {3, 100, 200}},
        {"x",
         R"({"type":"float","range":[0.5,1.5]})",
         SANE_TYPE_FIXED,
         0,
         0x15,
         0,
         SANE_CONSTRAINT_WORD_LIST,
         {2, 32768, 98304}},
        {"x",
         R"({"type":"string","size":32,"range":["0123456789012345678901234567890123456789"]})",
         SANE_TYPE_STRING,
         44,
         0x15,
         0,
         SANE_CONSTRAINT_STRING_LIST,
         {1, 0, 0}},
        // An item exactly as long as the size still needs its terminator.
        {"x",
         R"({"type":"string","size":40,"range":["0123456789012345678901234567890123456789"]})",
         SANE_TYPE_STRING,
         44,
         0x15,
         0,
         SANE_CONSTRAINT_STRING_LIST,
         {1, 0, 0}},
        {"x",
         R"({"type":"string","size":41,"range":["0123456789012345678901234567890123456789"]})",
         SANE_TYPE_STRING,
         41,
         0x15,
         0,
         SANE_CONSTRAINT_STRING_LIST,
         {1, 0, 0}},
        {"x",
         R"({"type":"string","size":16,"range":[]})",
         SANE_TYPE_STRING,
         16,
         0x15,
         0,
         SANE_CONSTRAINT_NONE,
         {0, 0, 0}},
        {"x",
         R"({"type":"bool","readonly":true})",
         SANE_TYPE_BOOL,
         0,
         0x14,
         0,
         SANE_CONSTRAINT_NONE,
         {0, 0, 0}},
        {"x",
         R"({"type":"bool","visible":false,"enable":true})",
         SANE_TYPE_BOOL,
         0,
         0x35,
         0,
         SANE_CONSTRAINT_NONE,
         {0, 0, 0}},
        {"x",
         R"({"type":"bool","auto":false,"cat":"advanced","enable":false})",
         SANE_TYPE_BOOL,
         0,
         0x65,
         0,
         SANE_CONSTRAINT_NONE,
         {0, 0, 0}},
        {"resolution",
         R"({"type":"int","unit":"None"})",
         SANE_TYPE_INT,
         0,
         0x15,
         SANE_UNIT_DPI,
         SANE_CONSTRAINT_NONE,
         {0, 0, 0}},
        {"x",
         R"({"type":"int","unit":"microsec"})",
         SANE_TYPE_INT,
         0,
         0x15,
         SANE_UNIT_MICROSECOND,
         SANE_CONSTRAINT_NONE,
         {0, 0, 0}},
    };
    for (const row& r : rows) {
        // No device record is passed, so the builder has to work without a place to register
        // dependencies.
        SANE_Option_Descriptor* d = build(r.name, r.json);
        ASSERT_NE(d, nullptr) << r.json;
        EXPECT_EQ(d->type, r.type) << r.json;
        // A string's size grows only when its longest item does not fit with the terminator. The
        // 40-character item needs 41 bytes: sizes 32 and 40 both become 44, while 41 is enough and
        // stays as given.
        EXPECT_EQ(d->size, r.size) << r.json;
        // Starting from 0x15, "readonly" takes away soft select and leaves 0x14. "visible":false
        // adds inactive (0x20) although "enable" is true, which gives 0x35. The row with
        // "auto":false loses automatic (0x10) and gains inactive and advanced (0x40), which gives
        // 0x65.
        EXPECT_EQ(d->cap, r.cap) << r.json;
        EXPECT_EQ(int(d->unit), r.unit) << r.json;
        // The constraint is a union, and the branches below choose its member by the expected
        // type. A mismatch has to end the test here, or the wrong pointer would be followed. An
        // empty "range" array expects no constraint at all rather than an empty list.
        ASSERT_EQ(d->constraint_type, r.constraint) << r.json;
        if (r.constraint == SANE_CONSTRAINT_RANGE) {
            EXPECT_EQ(d->constraint.range->min, r.c[0]) << r.json;
            EXPECT_EQ(d->constraint.range->max, r.c[1]) << r.json;
            // A range without "step" still gets a quant: 65536, which is 1.0, for the float range
            // 0 to 10, and 1 for the int range 1 to 5.
            EXPECT_EQ(d->constraint.range->quant, r.c[2]) << r.json;
        } else if (r.constraint == SANE_CONSTRAINT_WORD_LIST) {
            // Three words exist even in the shortest list used here: the length 2 and its two
            // entries.
            for (int i = 0; i < 3; ++i) EXPECT_EQ(d->constraint.word_list[i], r.c[i]) << r.json;
        }
        qarn::sane::free_descriptor(d);
    }
    // An unknown type and a missing type both give no descriptor, so there is nothing to free.
    EXPECT_EQ(build("x", R"({"type":"color"})"), nullptr);
    EXPECT_EQ(build("x", R"({"title":"no type"})"), nullptr);
}

TEST(OptionDescriptors, FixedIdFromTableOrSchema) {
    // Maps a fixed id to the option number it was found under, so that a call naming the id can be
    // led to the option.
    std::map<int, int> ids;
    int id = 0;
    // The id comes back as the return value, and the same call enters it in the map with the
    // option number, here 7.
    EXPECT_EQ(qarn::sane::option_fixed_id_by_name("reverse-bw", 7, &ids, &id), 0x883E);
    EXPECT_EQ(ids[0x883E], 7);
    EXPECT_EQ(qarn::sane::option_fixed_id_by_name("is-rid-hole-l", 8, &ids, &id), 0x883F);
    EXPECT_EQ(qarn::sane::option_fixed_id_by_name("color-correction", 9, &ids, &id), 0x8848);
    EXPECT_EQ(qarn::sane::option_fixed_id_by_name("negative", 9, &ids, &id), 0x887E);
    EXPECT_EQ(qarn::sane::option_fixed_id_by_name("background-fill-blue", 9, &ids, &id), 0x8885);
    // 0 means that the name has no fixed id, so 0 can be no option's id.
    EXPECT_EQ(qarn::sane::option_fixed_id_by_name("nothing", 9, &ids, &id), 0);
}

TEST(OptionDescriptors, RegistersDependencies) {
    // One record is shared by the three builds below, so its dependency list grows from one to the
    // next: 1 entry, then 2, then still 2.
    qarn::sane::device_record dev;
    SANE_Option_Descriptor* d = build(
        "threshold",
        R"({"type":"int","depend":"(multiout-type!=x&&mode==y)||auto-threshold==false"})", &dev);
    // Checked with ASSERT because the next line indexes the list. The whole expression makes one
    // dependency, however many conditions it has.
    ASSERT_EQ(dev.dependencies.size(), 1u);
    // The conditions are kept in one flat list: two from inside the parentheses and one from
    // outside.
    EXPECT_EQ(dev.dependencies[0].conditions.size(), 3u);
    // Every option named on the left of a comparison is recorded as a master, in the order of the
    // expression. A set of one of them is what can change the state of "threshold".
    EXPECT_EQ(dev.masters, (std::vector<std::string>{"multiout-type", "mode", "auto-threshold"}));
    qarn::sane::free_descriptor(d);
    d = build("f", R"({"type":"bool","depend_and":["mode!=a","!=b","9bad==1","mode!=c"]})", &dev);
    ASSERT_EQ(dev.dependencies.size(), 2u);
    // "mode!=a" and the nameless "!=b" are taken. "9bad==1" starts with a digit, which no option
    // name may, and ends the list, so "mode!=c" behind it is not reached.
    EXPECT_EQ(dev.dependencies[1].conditions.size(), 2u);  // stops at the invalid condition
    // "depend_and" asks for all its conditions together, so the dependency must not be marked as
    // satisfied by any single one.
    EXPECT_FALSE(dev.dependencies[1].any_of);
    qarn::sane::free_descriptor(d);
    // The trailing "&&" lacks its right side. The valid "a==1" before it is not kept either, since
    // half an expression would switch the option on the wrong terms.
    d = build("g", R"({"type":"bool","depend":"a==1&&"})", &dev);
    EXPECT_EQ(dev.dependencies.size(), 2u);  // an invalid expression registers nothing
    qarn::sane::free_descriptor(d);
}

}  // namespace
