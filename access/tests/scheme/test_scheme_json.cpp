// The store's value tree: parsing through cJSON, the compact writer and its escaping, member
// lookups and writes, and the base64 and hexadecimal codecs.
#include <gtest/gtest.h>

#include <string>

#include "schemes/scheme_json.h"

using namespace qarn::sane::gb;

namespace {

// A tree that is released when the test leaves its scope.
struct tree {
    explicit tree(const char* text) : value(new json(text)) {}
    ~tree() { value->release(); }
    json* operator->() const { return value; }
    json* value;
};

}  // namespace

TEST(SchemeJson, ParsesAndWritesCompactly) {
    struct row {
        const char* in;
        const char* out;
    };
    const row rows[] = {
        {"[1,2]", "[1,2]"},
        {"[]", "{}"},
        {"{}", "{}"},
        {" {\"a\" : 2.5, \"b\": 3.0, \"c\": 3.000001, \"d\": -2.5}",
         "{\"a\":2.500000,\"b\":3,\"c\":3,\"d\":-2.500000}"},
        {"{\"t\":true,\"f\":false,\"n\":null,\"o\":{\"x\":[\"s\"]}}",
         "{\"t\":true,\"f\":false,\"o\":{\"x\":[\"s\"]}}"},
        {"{\"neg\":-7}", "{\"neg\":-7}"},
        {"{\"big\":1e999,\"a\":1}", "{\"big\":null,\"a\":1}"},  // no form of its own; reads back
        {"{\"a\":1} trailing", "{\"a\":1}"},
    };
    for (const row& r : rows) {
        tree t(nullptr);
        EXPECT_TRUE(t->parse_text(r.in)) << r.in;
        EXPECT_EQ(t->to_text(), r.out) << r.in;
    }
}

TEST(SchemeJson, UnparsableTextLeavesAnEmptyObject) {
    for (const char* bad : {"", "{", "{\"a\":}", "nonsense", "\"unterminated"}) {
        tree t("{\"keep\":1}");
        EXPECT_FALSE(t->parse_text(bad)) << bad;
        EXPECT_EQ(t->type(), json::object);
        EXPECT_EQ(t->to_text(), "{}");
    }
}

TEST(SchemeJson, EscapesStringsLikeTheStoreWriter) {
    struct row {
        std::string in;
        std::string out;
    };
    const row rows[] = {
        {"\xE4\xB8\xAD", "\\u4E2D"},               // a three-byte character as \u
        {"\xC3\xA9", "\xC3\xA9"},                  // a two-byte one raw
        {"\xF0\x9F\x98\x80", "\xF0\x9F\x98\x80"},  // so is a four-byte one
        {"a/b", "a\\/b"},
        {"\\n", "\\n"},  // a backslash before n is kept as it is
        {"\\x", "\\\\x"},
        {"\\\\", "\\\\"},
        {"q\"'", "q\\\"'"},  // the apostrophe stays: JSON readers know no \'
        {"\n\t\r\b\f", "\\n\\t\\r\\b\\f"},
        {"\a\v", "\\u0007\\u000B"},
        {"\\a\\v", "\\\\a\\\\v"},
        {"\\u4E2D", "\\u4E2D"},
        {"\\uZZ", "\\\\uZZ"},      // a \u without four digits would not read back
        {"\xE4\xB8", "\xE4\xB8"},  // a cut sequence stays raw
    };
    for (const row& r : rows) EXPECT_EQ(escape_string(r.in), r.out) << r.in;

    // Whatever the writer makes reads back.
    for (const char* nasty : {"'", "\\u", "\\u12", "\a\v\x01", "\\", "a\\", "\"\\\""}) {
        tree t("{}");
        t->set_string(nasty, nasty);
        tree back(nullptr);
        EXPECT_TRUE(back->parse_text(t->to_text().c_str())) << t->to_text();
        EXPECT_EQ(back->size(), 1u) << t->to_text();
    }

    // Every string written loads back equal: surrogate bytes and a written \u of a surrogate
    // among them.
    for (const char* text : {"\xED\xA0\x80", "a\xED\xBF\xBF\x62", "\xED\xB0\x80\xED\xA0\x80",
                             "\\uD800", "\\uDFFFx", "\\uD83D\\uDE00", "\xED\x9F\xBF"}) {
        tree t("{}");
        t->set_string("k", text);
        tree back(nullptr);
        ASSERT_TRUE(back->parse_text(t->to_text().c_str())) << t->to_text();
        std::string value;
        EXPECT_TRUE(back->read_string("k", value)) << t->to_text();
        EXPECT_EQ(value, text) << t->to_text();
    }

    tree t("{}");
    t->set_string("k", "\xE4\xB8\xAD/");
    EXPECT_EQ(t->to_text(), "{\"k\":\"\\u4E2D\\/\"}");
}

TEST(SchemeJson, WritesKeepPositionsAndOnlyObjectsTakeThem) {
    tree t("{\"a\":\"1\",\"b\":2,\"c\":\"3\"}");
    EXPECT_TRUE(t->set_string("b", "two"));
    EXPECT_TRUE(t->set_int("d", 4));
    EXPECT_EQ(t->to_text(), "{\"a\":\"1\",\"b\":\"two\",\"c\":\"3\",\"d\":4}");

    tree arr("[1,2]");
    EXPECT_FALSE(arr->set_string("x", "y"));
    EXPECT_FALSE(arr->set_int("x", 1));
    EXPECT_EQ(arr->to_text(), "[1,2]");
}

TEST(SchemeJson, TypedReadsAnswerOnlyTheirType) {
    tree t("{\"s\":\"text\",\"i\":5,\"b\":true,\"o\":{\"x\":1}}");
    std::string s = "unchanged";
    int32_t i = -1;
    bool b = false;
    EXPECT_TRUE(t->read_string("s", s));
    EXPECT_EQ(s, "text");
    EXPECT_FALSE(t->read_string("i", s));
    EXPECT_EQ(s, "text");
    EXPECT_TRUE(t->read_int("i", i));
    EXPECT_EQ(i, 5);
    EXPECT_FALSE(t->read_int("missing", i));
    EXPECT_TRUE(t->read_bool("b", b));
    EXPECT_TRUE(b);
    json* o = nullptr;
    ASSERT_TRUE(t->read_object("o", o));
    EXPECT_EQ(o->to_text(), "{\"x\":1}");
    o->release();
    EXPECT_FALSE(t->read_object("s", o));
}

TEST(SchemeJson, DetachAndCopyKeepTheTreeWhole) {
    tree t("{\"a\":{\"b\":[1,2]},\"c\":\"d\"}");
    tree copy(nullptr);
    copy->copy_from(*t.value);
    json* a = t->find_child("a", true);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(a->to_text(), "{\"b\":[1,2]}");
    a->release();
    EXPECT_EQ(t->to_text(), "{\"c\":\"d\"}");
    EXPECT_EQ(copy->to_text(), "{\"a\":{\"b\":[1,2]},\"c\":\"d\"}");

    int seen = 0;
    for (json* m = copy->first_member(); m; m = copy->next_member(), ++seen) m->release();
    EXPECT_EQ(seen, 2);
}

TEST(SchemeJson, Base64) {
    base64 codec;
    const char zero = 0;
    EXPECT_EQ(codec.encode(&zero, 1, base64::no_line_breaks, true), "AA==");
    EXPECT_EQ(codec.encode(&zero, 1, base64::no_line_breaks, false), "AA");
    EXPECT_EQ(codec.encode("", 0, base64::no_line_breaks, true), "");
    EXPECT_EQ(codec.encode("ab", 2, base64::no_line_breaks, true), "YWI=");
    EXPECT_EQ(codec.encode("abcdef", 6, 4, true), "YWJj\r\nZGVm\r\n");
    EXPECT_EQ(codec.decode("AA==", 4), std::string(1, '\0'));
    EXPECT_EQ(codec.decode("QQ", 2), "A");
    EXPECT_EQ(codec.decode("YW\r\nI=ignored", 13), "ab");
    EXPECT_EQ(codec.decode("\xFF\xFF", 2), std::string(1, '\0'));
    std::string all;
    for (int c = 0; c < 256; ++c) all += static_cast<char>(c);
    EXPECT_EQ(base64_decode(base64_encode(all)), all);

    EXPECT_FALSE(
        codec.set_alphabet("AACDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"));
    EXPECT_EQ(codec.encode("ab", 2, base64::no_line_breaks, true), "YWI=");
}

TEST(SchemeJson, Hex) {
    const unsigned char bytes[] = {0x01, 0x00, 0xAB, 0xFF};
    EXPECT_EQ(hex_encode(bytes, sizeof(bytes)), "0100ABFF");
    EXPECT_EQ(hex_encode(bytes, 0), "");
    EXPECT_EQ(hex_decode(std::string("0100abFF")), std::string("\x01\x00\xAB\xFF", 4));
    EXPECT_EQ(hex_decode(std::string("414")), "A");     // odd last digit dropped
    EXPECT_EQ(hex_decode(std::string("41G242")), "A");  // stops at the first bad pair
}
