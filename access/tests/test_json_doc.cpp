// The JSON reader of option descriptions.
#include <gtest/gtest.h>

#include <memory>

#include "json/json_doc.h"

using namespace qarn::sane;

namespace {

// Slash-separated paths are followed into one parsed document, and a read succeeds only when the
// value there suits the asked type.
TEST(JsonDoc, PathsAndTypedReads) {
    gb::json_doc doc(R"({"a":{"b":5,"s":"t","f":2.7,"on":true},"n":null})");
    int i = 0;
    EXPECT_TRUE(doc.get_int("a/b", i));
    EXPECT_EQ(i, 5);
    // Empty path segments are skipped, so this reaches the same 5 as "a/b".
    EXPECT_TRUE(doc.get_int("/a//b/", i));
    EXPECT_FALSE(doc.get_int("a/c", i));
    EXPECT_FALSE(doc.get_int("a/s", i));
    EXPECT_TRUE(doc.get_int("a/f", i));
    // The fraction is dropped, not rounded: 2.7 gives 2.
    EXPECT_EQ(i, 2);
    std::string text;
    EXPECT_TRUE(doc.get_value_text("a/f", text, false));
    // A float's text has six decimals, the form std::to_string gives.
    EXPECT_EQ(text, "2.700000");
    EXPECT_TRUE(doc.get_value_text("n", text, false));
    EXPECT_EQ(text, "null");
    bool b = false;
    EXPECT_FALSE(doc.get_bool("a/b", b));
    EXPECT_TRUE(doc.get_bool("a/on", b));
    EXPECT_TRUE(b);
    EXPECT_TRUE(doc.get_value_text("", text, true));  // the root
    EXPECT_NE(text.find("\"b\""), std::string::npos);
}

TEST(JsonDoc, IterationAndSubDocuments) {
    gb::json_doc doc(R"({"range":["x","y",3],"other":1})");
    gb::json_doc* child = nullptr;
    ASSERT_TRUE(doc.get_child_object("range", child));
    // The caller owns the child document; the holder also frees it when an ASSERT leaves the test
    // early.
    std::unique_ptr<gb::json_doc> holder(child);
    std::string t;
    ASSERT_TRUE(child->first_child(t));
    EXPECT_EQ(t, "x");
    ASSERT_TRUE(child->next_child(t));
    EXPECT_EQ(t, "y");
    ASSERT_TRUE(child->next_child(t));
    // An integer element comes out in the float form too.
    EXPECT_EQ(t, "3.000000");
    EXPECT_FALSE(child->next_child(t));
    // Running past the end clears the text as well as answering false.
    EXPECT_TRUE(t.empty());
    EXPECT_FALSE(doc.get_child_object("none", child));
    EXPECT_EQ(child, nullptr);
}

TEST(JsonDoc, TextThatIsNoJson) {
    gb::json_doc doc("{not json");
    int i;
    std::string t;
    EXPECT_FALSE(doc.get_int("a", i));
    EXPECT_FALSE(doc.first_child(t));
    EXPECT_FALSE(doc.set_text(nullptr));
    // A document that failed to parse can be filled again.
    EXPECT_TRUE(doc.set_text("\"s\""));
    EXPECT_TRUE(doc.get_root_string(t));
    EXPECT_EQ(t, "s");
}

}  // namespace
