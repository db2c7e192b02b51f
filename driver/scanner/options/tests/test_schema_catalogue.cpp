// The shipped schemas against the option catalogue (tests/data/option_catalogue.md, one table
// row per option with the differences of the other schemas in parentheses).
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "scanner/options/schema_resources.h"
#include "support/option_test_support.h"

using namespace qarn;
using namespace qarn::test;

using ordered = nlohmann::ordered_json;

namespace {

const int k_schemas[] = {102, 103, 104, 106, 107, 109, 110};

// Cuts a table line at its pipes. The loop skips the first and last characters, which are the
// outer pipes, and a pipe inside quotes stays in its cell: | "a|b" | int | gives "a|b" and int.
std::vector<std::string> split_cells(const std::string& line) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (size_t i = 1; i + 1 < line.size(); ++i) {
        const char c = line[i];
        if (c == '"') quoted = !quoted;
        if (c == '|' && !quoted) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    // Trims blanks. In a cell of blanks alone the first search returns npos and the erase empties
    // it; the second then returns npos as well, and npos + 1 wraps to 0, which is valid for an
    // empty string.
    for (auto& s : out) {
        s.erase(0, s.find_first_not_of(' '));
        s.erase(s.find_last_not_of(' ') + 1);
    }
    return out;
}

// Cuts at a separator of one or more characters unless it stands inside quotes: default "a; b";
// size 64 cut at "; " gives default "a; b" and size 64. The quotes stay in the pieces, because
// quoted_texts needs them later.
std::vector<std::string> split_outside_quotes(const std::string& text, const std::string& sep) {
    std::vector<std::string> out;
    std::string cur;
    bool quoted = false;
    for (size_t i = 0; i < text.size();) {
        if (text[i] == '"') quoted = !quoted;
        if (!quoted && text.compare(i, sep.size(), sep) == 0) {
            out.push_back(cur);
            cur.clear();
            i += sep.size();
            continue;
        }
        cur += text[i++];
    }
    out.push_back(cur);
    for (auto& s : out) {
        s.erase(0, s.find_first_not_of(' '));
        s.erase(s.find_last_not_of(' ') + 1);
    }
    return out;
}

// Collects what stands between pairs of quotes, without the quotes. Resuming after the closing
// quote keeps it from being read as the next opening one; an unpaired quote ends the scan, and
// there is no escape form.
std::vector<std::string> quoted_texts(const std::string& s) {
    std::vector<std::string> out;
    size_t at = 0;
    while ((at = s.find('"', at)) != std::string::npos) {
        const size_t end = s.find('"', at + 1);
        if (end == std::string::npos) break;
        out.push_back(s.substr(at + 1, end - at - 1));
        at = end + 1;
    }
    return out;
}

// One option as the catalogue gives it for one schema.
struct expected_option {
    std::string name, type, group, title;
    ordered value;          // default (and cur); null for groups
    ordered range;          // array of texts, or {"min","max"}; null when none
    int size = -1;          // -1: none
    std::string condition;  // "", "depend_or", "depend_and" or "depend"
    ordered condition_value;
};

// The JSON type follows the option's type, so the later comparison works on real values. Text
// without quotes makes at(0) throw, and a cell with no number makes stod or stoi throw, which
// fails the test instead of passing on a made-up value.
ordered parse_value(const std::string& s, const std::string& type) {
    if (type == "string" || type == "button") return quoted_texts(s).at(0);
    if (type == "bool") return s == "true";
    if (type == "float") return std::stod(s);
    return std::stoi(s);
}

// No text gives null, a leading quote gives an array of texts, and the rest is read as min..max:
// 0.01..5 for a float becomes min 0.01 and max 5.0. The search looks for a double dot, so the
// decimal point before it does not split the number.
ordered parse_range(const std::string& s, const std::string& type) {
    if (s.empty()) return nullptr;
    if (s[0] == '"') return ordered(quoted_texts(s));
    const size_t dots = s.find("..");
    return ordered{{"min", parse_value(s.substr(0, dots), type)},
                   {"max", parse_value(s.substr(dots + 2), type)}};
}

void parse_condition(const std::string& s, expected_option& o) {
    // Cleared first because the function also runs on a copy that already carries the row's own
    // condition, and "no condition" among a schema's differences has to wipe it.
    o.condition.clear();
    o.condition_value = nullptr;
    if (s.empty() || s == "no condition") return;
    const std::string kind = s.substr(0, s.find(':'));
    const auto texts = quoted_texts(s);
    if (kind == "expr") {
        o.condition = "depend";
        o.condition_value = texts.at(0);
    } else {
        o.condition = kind == "or" ? "depend_or" : "depend_and";
        o.condition_value = texts;
    }
}

struct catalogue_row {
    expected_option base;
    std::vector<int> schemas;
    std::map<int, std::vector<std::string>> changes;
};

std::vector<catalogue_row> read_catalogue() {
    std::vector<catalogue_row> rows;
    std::istringstream in(source_file("driver/scanner/options/tests/data/option_catalogue.md"));
    std::string line;
    while (std::getline(in, line)) {
        // Lines whose first cell opens with a quote are options; this skips the headings, the
        // separator and the prose.
        if (line.rfind("| \"", 0) != 0) continue;
        const auto c = split_cells(line);
        EXPECT_EQ(c.size(), 8u) << line;
        if (c.size() != 8) continue;
        catalogue_row row;
        expected_option& o = row.base;
        o.name = quoted_texts(c[0]).at(0);
        o.type = c[1].substr(0, c[1].find(' '));
        o.group = quoted_texts(c[1]).at(0);
        o.title = quoted_texts(c[2]).at(0);
        o.value = c[3].empty() ? ordered() : parse_value(c[3], o.type);
        o.range = parse_range(c[4], o.type);
        o.size = c[5].empty() ? -1 : std::stoi(c[5]);
        parse_condition(c[6], o);
        std::string schemas = c[7];
        // Worked case: 102,103 (102: size 128 / 103: default 5; range 1..9) is cut at the blank
        // and bracket, and the closing bracket is dropped. The slash separates groups of schemas
        // and the semicolon the changes within a group, so 102 gets one change and 103 gets two.
        const size_t open = schemas.find(" (");
        if (open != std::string::npos) {
            const std::string diffs = schemas.substr(open + 2, schemas.size() - open - 3);
            schemas = schemas.substr(0, open);
            for (const auto& group : split_outside_quotes(diffs, " / ")) {
                const size_t colon = group.find(':');
                const auto changes = split_outside_quotes(group.substr(colon + 1), "; ");
                std::istringstream ids(group.substr(0, colon));
                std::string id;
                while (std::getline(ids, id, ','))
                    for (const auto& ch : changes) row.changes[std::stoi(id)].push_back(ch);
            }
        }
        if (schemas == "all") {
            row.schemas.assign(std::begin(k_schemas), std::end(k_schemas));
        } else {
            std::istringstream ids(schemas);
            std::string id;
            while (std::getline(ids, id, ',')) row.schemas.push_back(std::stoi(id));
        }
        rows.push_back(row);
    }
    return rows;
}

// Rows keep the catalogue's order, which the order check depends on. Changes are made to a copy of
// the base, so the same rows can be used for the next schema.
std::vector<expected_option> expected_schema(const std::vector<catalogue_row>& rows, int id) {
    std::vector<expected_option> out;
    for (const auto& row : rows) {
        bool in = false;
        for (int s : row.schemas) in = in || s == id;
        if (!in) continue;
        expected_option o = row.base;
        auto it = row.changes.find(id);
        if (it != row.changes.end()) {
            // Changes apply in the order written, so a later one wins over an earlier one for the
            // same field. Text without one of the three prefixes is taken as a condition.
            for (const auto& ch : it->second) {
                if (ch.rfind("size ", 0) == 0)
                    o.size = std::stoi(ch.substr(5));
                else if (ch.rfind("range ", 0) == 0)
                    o.range = parse_range(ch.substr(6), o.type);
                else if (ch.rfind("default ", 0) == 0)
                    o.value = parse_value(ch.substr(8), o.type);
                else
                    parse_condition(ch, o);
            }
        }
        out.push_back(o);
    }
    return out;
}

// Step sizes that the catalogue rows do not carry. check_option expects 1.0 for a float option
// that is not listed here.
const std::map<std::string, double> k_steps = {{"tl-x", 21},
                                               {"br-x", 21},
                                               {"tl-y", 29.7},
                                               {"br-y", 29.7},
                                               {"gamma", 0.499},
                                               {"search-hole-range-l", 0.05},
                                               {"search-hole-range-r", 0.05},
                                               {"search-hole-range-t", 0.05},
                                               {"search-hole-range-b", 0.05},
                                               {"feed-strength-value", 0.08}};

void check_option(int id, const expected_option& e, const ordered& o) {
    SCOPED_TRACE("schema " + std::to_string(id) + " option " + e.name);
    ASSERT_TRUE(o.is_object());
    EXPECT_EQ(o.value("type", ""), e.type);
    EXPECT_EQ(o.value("group", ""), e.group);
    std::string title = o.value("title", "");
    title.erase(0, title.find_first_not_of(' '));
    EXPECT_EQ(title, e.title);
    EXPECT_EQ(o.value("cat", ""), "base");
    // The fallbacks passed to value() differ from what is expected, so an absent key fails the
    // check just as a wrong value would.
    EXPECT_EQ(o.value("readonly", true), false);
    EXPECT_EQ(o.value("affect", -1), 0);
    EXPECT_EQ(o.value("field", ""), "Common");
    EXPECT_EQ(o.value("pos", -1), 0);
    EXPECT_EQ(o.value("unit", ""), "None");
    if (id == 102 && e.name == "blank-edge-width")
        EXPECT_FALSE(o.contains("visible"));
    else
        EXPECT_EQ(o.value("visible", false), true);
    // Groups carry no value, and the return is needed because the checks below read default and
    // cur.
    if (e.type == "group") {
        for (const char* absent : {"cur", "default", "size", "range", "desc"})
            EXPECT_FALSE(o.contains(absent)) << absent;
        return;
    }
    EXPECT_TRUE(o.contains("desc") && o["desc"].is_string() &&
                !o["desc"].get<std::string>().empty());
    EXPECT_EQ(o["default"], e.value);
    EXPECT_EQ(o["cur"], e.value);
    // The library compares 1 and 1.0 as equal, so the kind of number needs a check of its own.
    if (e.type == "float") {
        EXPECT_TRUE(o["default"].is_number_float());
    }
    if (e.type == "string")
        EXPECT_EQ(o.value("size", -1), e.size);
    else
        EXPECT_EQ(o.value("size", -1), 4);
    if (e.range.is_null()) {
        EXPECT_FALSE(o.contains("range"));
    } else if (e.range.is_array()) {
        EXPECT_EQ(o["range"], e.range);
    } else {
        // Asserted before the lookups, because operator[] on a const object requires the key to
        // exist.
        ASSERT_TRUE(o.contains("range") && o["range"].is_object());
        EXPECT_EQ(o["range"]["min"], e.range["min"]);
        EXPECT_EQ(o["range"]["max"], e.range["max"]);
        auto step = k_steps.find(e.name);
        if (e.type == "float")
            EXPECT_DOUBLE_EQ(o["range"]["step"].get<double>(),
                             step == k_steps.end() ? 1.0 : step->second);
        else
            EXPECT_EQ(o["range"]["step"], 1);
    }
    // The condition key that the catalogue names must be present and the others absent; with an
    // empty condition all three must be absent.
    for (const char* key : {"depend_or", "depend_and", "depend"}) {
        if (e.condition == key)
            EXPECT_EQ(o[key], e.condition_value) << key;
        else
            EXPECT_FALSE(o.contains(key)) << key;
    }
}

}  // namespace

TEST(OptionCatalogue, EmbeddedSchemasAreTheJsonSources) {
    for (int id : k_schemas) {
        const std::string source =
            source_file("driver/scanner/options/schemas/schema_" + std::to_string(id) + ".json");
        // Two empty texts would compare equal, so an unreadable source has to stop the test here.
        ASSERT_FALSE(source.empty()) << id;
        EXPECT_EQ(shipped_schema(static_cast<uint16_t>(id)), source) << id;
    }
}

TEST(SchemaResources, UnknownIdsGiveEmptyText) {
    EXPECT_TRUE(load_config_resource(0).empty());
    EXPECT_TRUE(load_config_resource(65535).empty());
    for (uint16_t id : config_resource_ids()) {
        const std::string text = load_config_resource(id);
        EXPECT_FALSE(text.empty()) << id;
    }
}

TEST(OptionCatalogue, EverySchemaMatchesTheCatalogueOptionByOption) {
    const auto rows = read_catalogue();
    ASSERT_EQ(rows.size(), 90u);
    for (int id : k_schemas) {
        // ordered_json keeps the keys as written; plain json would sort them, and the order check
        // would lose its meaning.
        const ordered doc = ordered::parse(shipped_schema(static_cast<uint16_t>(id)));
        const auto expected = expected_schema(rows, id);
        std::vector<std::string> names;
        for (auto it = doc.begin(); it != doc.end(); ++it) names.push_back(it.key());
        ASSERT_FALSE(names.empty());
        EXPECT_EQ(names.front(), "global");
        std::vector<std::string> wanted{"global"};
        for (const auto& e : expected) wanted.push_back(e.name);
        EXPECT_EQ(names, wanted) << "order of schema " << id;
        // A name mismatch above does not stop the test, so an absent option is skipped here
        // instead of being looked up.
        for (const auto& e : expected)
            if (doc.contains(e.name)) check_option(id, e, doc[e.name]);
        const ordered& global = doc["global"];
        EXPECT_TRUE(global["device_type"].is_string());
        EXPECT_TRUE(global["button_count"] == 0 || global["button_count"] == 5);
        EXPECT_TRUE(global["option_count"].is_number_integer());
    }
}

TEST(OptionCatalogue, PerSchemaDifferencesStandOut) {
    // operator[] on the temporary document adds a null for an unknown key, so is_null() below
    // means that the schema has no such option. The value is returned as a copy and outlives the
    // document.
    auto option = [](int id, const char* name) {
        return ordered::parse(shipped_schema(static_cast<uint16_t>(id)))[name];
    };
    EXPECT_EQ(option(110, "period")["default"], 5);
    EXPECT_EQ(option(106, "period")["default"], 2);
    EXPECT_EQ(option(110, "double-feed")["range"],
              ordered({"丢弃图像并停止扫描", "上传图像并校验"}));
    EXPECT_EQ(option(102, "multiout-type")["size"], 128);
    EXPECT_EQ(option(102, "threshold")["range"]["min"], 1);
    EXPECT_TRUE(option(103, "auto-threshold").is_null());
}
