// Conditions and logical expressions of option dependencies, and their evaluation.
#include <gtest/gtest.h>

#include <map>
#include <string>

#include "sane/dependency.h"

using qarn::sane::condition;
using qarn::sane::logic_expression;

namespace {

TEST(Conditions, ParseAndTest) {
    struct row {
        const char* text;
        const char* previous;
        bool valid;
        const char* master;
        const char* current;
        bool holds;
    } rows[] = {
        {"mode!=256级灰度", "", true, "mode", "黑白", true},
        {"!=黑白", "mode", true, "mode", "黑白", false},
        {"  resolution > 200", "", true, "resolution", "1200", true},  // numbers, not texts
        {"resolution>200", "", true, "resolution", "30", false},
        {"resolution>=200", "", true, "resolution", "200", true},
        {"resolution<500", "", true, "resolution", "1200", false},
        {"resolution<=500", "", true, "resolution", "500", true},
        {"x==[100,200]", "", true, "x", "100", false},
        {"x==[100,200]", "", true, "x", "150", true},
        {"x==[100,200]", "", true, "x", "200", false},
        {"x!=[100,200]", "", true, "x", "200", true},
        {"x==[100 200]", "", false, "", "", false},
        {"x==[100,200", "", false, "", "", false},
        {"res2==1", "", false, "", "", false},
        {"==1", "", false, "", "", false},
        {"page==跳过空白页（发票纸）", "", true, "page", "跳过空白页（发票纸）", true},
        {"name>b", "", true, "name", "abc", false},  // texts compare in byte order
    };
    for (const row& r : rows) {
        condition c;
        ASSERT_EQ(qarn::sane::parse_condition(r.text, c, r.previous), r.valid) << r.text;
        if (!r.valid) continue;
        EXPECT_EQ(c.master, r.master) << r.text;
        EXPECT_EQ(qarn::sane::condition_holds(c, r.current), r.holds)
            << r.text << " @ " << r.current;
    }
}

TEST(Expressions, ParseTreesAndErrors) {
    struct row {
        const char* text;
        bool ok;
        int error_pos;
        const char* tree;
    } rows[] = {
        {"(multiout-type!=彩色+灰度&&mode==黑白)||auto-threshold==false", true, 0,
         "(('multiout-type!=彩色+灰度'&&'mode==黑白')||'auto-threshold==false')"},
        {"a==1&&b==2^c==3", true, 0, "(('a==1'&&'b==2')^'c==3')"},
        {"a==1^b==2&&c==3", true, 0, "(('a==1'^'b==2')&&'c==3')"},
        {"a==1&&b==2||c==3&&d==4", true, 0, "(('a==1'&&'b==2')||('c==3'&&'d==4'))"},
        {"!(a==1||b==2)", true, 0, "!('a==1'||'b==2')"},
        {"!!(a==1||b==2)&&c==1", true, 0, "(('a==1'||'b==2')&&'c==1')"},
        {" a==1 && b==2", true, 0, "('a==1'&&'b==2')"},
        {"single leaf", true, 0, "'single leaf'"},
        {"a==1&&", false, 6, ""},
        {"&&a==1", false, 0, ""},
        {"a==1 & b==2||c==1", false, 6, ""},
        {"a==1 & b==2", true, 0, "'a==1 & b==2'"},  // no operator: one leaf
        {"a==1 | b==2||c", false, 6, ""},
        {"   ", false, 0, ""},
        {"(a==1||b==2", false, 11, ""},
        {"(a==1||b==2)(c==1||d)", false, 12, ""},
        {"(a==1||b==2)x", false, 12, ""},
        {"a==1||x(b==1||c)", false, 6, ""},
        {"c==1||(a==1&&)", false, 13, ""},
    };
    for (const row& r : rows) {
        logic_expression e;
        int pos = -1;
        ASSERT_EQ(e.parse(r.text, pos), r.ok) << r.text << " pos " << pos;
        if (r.ok)
            EXPECT_EQ(e.dump(), r.tree) << r.text;
        else
            EXPECT_EQ(pos, r.error_pos) << r.text;
    }
}

struct values_context : qarn::sane::dependency_context {
    std::map<std::string, std::string> values;
    std::map<std::string, bool> inactive;
    const std::string* current_value(const std::string& n) override {
        auto it = values.find(n);
        return it == values.end() ? nullptr : &it->second;
    }
    bool is_inactive(const std::string& n) override { return inactive[n]; }
    bool default_leaf_value(const std::string&) override { return true; }
};

bool evaluate(const char* text, values_context& ctx) {
    qarn::sane::dependency_record r;
    r.option = "dependent";
    r.expression.reset(new logic_expression);
    int pos = 0;
    EXPECT_TRUE(r.expression->parse(text, pos)) << text;
    return qarn::sane::evaluate_dependency(r, ctx);
}

TEST(Expressions, Evaluate) {
    values_context ctx;
    ctx.values = {{"a", "1"}, {"b", "2"}, {"c", "3"}, {"dpi", "1200"}};
    EXPECT_FALSE(evaluate("a==1&&b==2^c==3", ctx));  // (true && true) ^ true
    EXPECT_TRUE(evaluate("a==1&&b==2^c==4", ctx));
    EXPECT_FALSE(evaluate("!(a==1||b==5)", ctx));
    EXPECT_TRUE(evaluate("dpi>200&&a==1", ctx));  // numbers compare as numbers
    EXPECT_TRUE(evaluate("dpi>=1200&&dpi<2000", ctx));
    EXPECT_TRUE(evaluate("missing==1&&a==1", ctx));  // no current value: the default, true
    EXPECT_TRUE(evaluate("!a==1&&b==2", ctx));       // "!" before a leaf: empty master, default
    ctx.inactive["a"] = true;
    EXPECT_FALSE(evaluate("a==1&&b==2", ctx));  // an inactive master's test is false
}

TEST(Conditions, ArrayFormsSkipOrFailOnMissingAndInactiveMasters) {
    values_context ctx;
    ctx.values = {{"mode", "黑白"}, {"page", "单面"}};
    qarn::sane::dependency_record all, any;
    condition c;
    qarn::sane::parse_condition("mode!=256级灰度", c, "");
    all.conditions.push_back(c);
    qarn::sane::parse_condition("!=黑白", c, "mode");
    all.conditions.push_back(c);
    EXPECT_FALSE(qarn::sane::evaluate_dependency(all, ctx));
    ctx.values["mode"] = "24位彩色";
    EXPECT_TRUE(qarn::sane::evaluate_dependency(all, ctx));
    ctx.inactive["mode"] = true;
    EXPECT_FALSE(qarn::sane::evaluate_dependency(all, ctx));

    any.any_of = true;
    qarn::sane::parse_condition("unknown==1", c, "");
    any.conditions.push_back(c);
    qarn::sane::parse_condition("mode==24位彩色", c, "");
    any.conditions.push_back(c);
    EXPECT_FALSE(qarn::sane::evaluate_dependency(any, ctx));  // missing: false; inactive: skipped
    ctx.inactive["mode"] = false;
    EXPECT_TRUE(qarn::sane::evaluate_dependency(any, ctx));
}

}  // namespace
