// Custom data of the earlier data source converted into the configuration text of one scheme "v3".
#include <gtest/gtest.h>

#include <string>

#include "schemes/legacy_custom_data.h"
#include "schemes/scanner_cfg.h"
#include "schemes/scheme_json.h"

using namespace qarn::sane::gb;

namespace {

// Checks that JSON custom data becomes base64 text around a JSON document with one scheme, and
// that unusable input is refused. The expected texts are built with hex(), since names and string
// values are stored as hex digits; v3_values() undoes the base64 and cuts out the scheme's object
// for comparison.
std::string hex(const std::string& text) { return hex_encode(text.data(), text.size()); }

// The scheme object the converted text holds for "v3", as compact JSON.
std::string v3_values(const std::string& converted) {
    const std::string plain = base64_decode(converted);
    // The scheme's key is its name in hex: "v3" is the bytes 76 33.
    const std::string head = "{\"global\":{\"ver\":\"4.61\",\"cur\":0},\"7633\":";
    EXPECT_EQ(plain.compare(0, head.size(), head), 0) << plain;
    // The last character is the outer object's closing brace, so a text ending in "{}}" yields
    // "{}".
    return plain.substr(head.size(), plain.size() - head.size() - 1);
}

}  // namespace

TEST(LegacyCustomData, ConvertsTheFixture) {
    std::string data;
    ASSERT_EQ(read_whole_file(std::string(QARN_SCHEME_FIXTURES) + "/legacy_v3.json", data), 0);
    std::string out;
    ASSERT_TRUE(convert_v3_custom_data(data.c_str(), out));
    // The base64 must be one unbroken line.
    EXPECT_EQ(out.find_first_of("\r\n"), std::string::npos);
    EXPECT_EQ(v3_values(out), "{\"is-multiout\":\"01000000\",\"multiout-type\":\"" +
                                  hex("彩色+黑白") + "\",\"mode\":\"" + hex("256级灰度") + "\"}");

    // A store reads the converted text back: one scheme "v3", current.
    auto* cfg = new scanner_cfg();
    EXPECT_EQ(cfg->load_mem(out), 0);
    EXPECT_EQ(cfg->scheme_count(), 1u);
    EXPECT_EQ(cfg->get_current_name(), "v3");
    cfg->clear_schemes();
    cfg->release();
}

TEST(LegacyCustomData, MembersAreTakenOneByOne) {
    struct row {
        const char* config;
        std::string values;
    };
    // A member of the wrong JSON type or out of range adds nothing: bMultiOut must be true, not 1,
    // and iPixType a number from 0 to 2. With colour detection set to 1, iPixType 1 gives the
    // detection mode instead.
    const row rows[] = {
        {"{\"bMultiOut\":true,\"iMultiOut\":7}",
         "{\"is-multiout\":\"01000000\",\"multiout-type\":\"" + hex("彩色+灰度+黑白") + "\"}"},
        {"{\"bMultiOut\":false,\"iMultiOut\":2}", "{}"},
        {"{\"bMultiOut\":1,\"iMultiOut\":2}", "{}"},
        {"{\"iPixType\":1,\"bAutoMaticColorDetece\":1}",
         "{\"mode\":\"" + hex("颜色自动识别") + "\"}"},
        {"{\"iPixType\":0}", "{\"mode\":\"" + hex("黑白") + "\"}"},
        {"{\"iPixType\":2}", "{\"mode\":\"" + hex("24位彩色") + "\"}"},
        {"{\"iPixType\":3}", "{}"},
        {"{\"iPixType\":-1}", "{}"},
        {"{\"iPixType\":\"1\",\"bAutoMaticColorDetece\":true}", "{}"},
        {"{}", "{}"},
    };
    for (const row& r : rows) {
        std::string out;
        // Conversion succeeds even if no member is usable; the scheme is then "{}".
        ASSERT_TRUE(
            convert_v3_custom_data((std::string("{\"Config\":") + r.config + "}").c_str(), out))
            << r.config;
        EXPECT_EQ(v3_values(out), r.values) << r.config;
    }
}

TEST(LegacyCustomData, OtherDataIsLeftAlone) {
    // "Config" must be present and hold an object; a bare iPixType at the top level is not enough.
    for (const char* data :
         {"", "not json", "{\"iPixType\":1}", "{\"Config\":3}", "{\"Config\":\"x\"}", "[1,2]"}) {
        std::string out = "unchanged";
        EXPECT_FALSE(convert_v3_custom_data(data, out)) << data;
        // A refused conversion must not touch the caller's string.
        EXPECT_EQ(out, "unchanged");
    }
    std::string out;
    EXPECT_FALSE(convert_v3_custom_data(nullptr, out));
}
