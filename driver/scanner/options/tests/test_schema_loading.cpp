// Loading the shipped schemas and override files into the option store: document order, the
// adjustments to the opened product, the cleaned conditions and the defaults.
#include <gtest/gtest.h>

#include <fstream>

#include "QarnYuYanBao.h"
#include "support/option_test_support.h"

using namespace qarn;
using namespace qarn::test;

using nlohmann::json;

namespace {

struct family_case {
    uint16_t schema;
    uint32_t pid;
};

// One product for each of the seven shipped schemas; the id matters because some removals depend
// on it.
const family_case k_families[] = {{102, PID_T72_B}, {103, PID_T74_A}, {109, PID_T74_B},
                                  {104, PID_T81_A}, {107, PID_T81_B}, {110, PID_T86_C},
                                  {106, PID_T86_D}};

bool has(const scanner_option_set& o, const char* name) { return o.document().contains(name); }

}  // namespace

TEST(SchemaLoading, EveryShippedSchemaLoadsWithItsDefaultsApplied) {
    for (const auto& f : k_families) {
        SCOPED_TRACE(f.schema);
        fake_option_host host;
        host.pid = f.pid;
        host.traits = all_features();
        scanner_option_set options(host);
        const std::string text = shipped_schema(f.schema);
        ASSERT_FALSE(text.empty());
        ASSERT_EQ(options.init_settings(text), 0u);
        EXPECT_TRUE(options.settings_ready());
        const json raw = json::parse(text);
        // Only the options every product loses are gone.
        EXPECT_FALSE(has(options, "is-rid-grid"));
        EXPECT_FALSE(has(options, "shadow-correction"));
        // The wanted count starts from the raw schema and loses one for each option this product
        // drops, counted only where the schema has it, because the schemas do not share one set of
        // options.
        size_t expected = raw.size();
        for (const char* gone : {"is-rid-grid", "shadow-correction"})
            if (raw.contains(gone)) --expected;
        // The removals from here on happen even though the host reports all features: they hang on
        // the product id.
        if (f.pid == PID_T74_A || f.pid == PID_T74_B)
            for (const char* gone : {"threshold", "auto-threshold"})
                if (raw.contains(gone)) --expected;
        if (f.pid == PID_T86_C)
            for (const char* gone :
                 {"is-wait-scan", "wait-scan-exit", "is-check-dog-ear", "dog-ear-size"})
                if (raw.contains(gone)) --expected;
        EXPECT_EQ(options.document().size(), expected);
        ASSERT_EQ(options.option_names().size(), expected);
        EXPECT_EQ(options.option_names()[0], "global");
        unsigned count = 0;
        EXPECT_EQ(options.get_option(nullptr, nullptr, &count), 0u);
        EXPECT_EQ(count, expected);
        // The names keep the document order.
        const auto ordered = nlohmann::ordered_json::parse(text);
        // json sorts its keys, so the expected order comes from a second parse with ordered_json,
        // less the options that were removed.
        std::vector<std::string> kept;
        for (auto it = ordered.begin(); it != ordered.end(); ++it)
            if (has(options, it.key().c_str())) kept.push_back(it.key());
        EXPECT_EQ(options.option_names(), kept);
        EXPECT_EQ(options.max_resolution(), 600);
        // Defaults reached the settings.
        EXPECT_EQ(options.settings().resolution, 200);
        EXPECT_EQ(options.settings().brightness, 142);
        EXPECT_EQ(options.settings().field(settings_bits::color_mode), 2u);
        EXPECT_EQ(options.settings().field(settings_bits::paper), 19u);
        EXPECT_TRUE(options.settings().bit(settings_bits::anti_skew));
        EXPECT_EQ(cur_of(options, "mode"), "24位彩色");
        // Titles and listed values became language ids where the language has them.
        EXPECT_TRUE(options.document()["mode"]["title"].is_number());
        // The document stores the number of a text, while cur_of and get_field_text give back the
        // text itself.
        EXPECT_TRUE(options.document()["mode"]["cur"].is_number());
        EXPECT_EQ(options.get_field_text("mode", "title"), "颜色模式");
    }
}

TEST(SchemaLoading, OrderOfNamesIsTheDocumentOrder) {
    fake_option_host host;
    host.traits = all_features();
    scanner_option_set options(host);
    // zeta stands before alpha in the text, so a store that sorted its names would give number 1
    // to alpha and fail below.
    ASSERT_EQ(
        options.init_settings(R"({"global":{},"zeta":{"type":"bool","cur":false,"default":false},)"
                              R"("alpha":{"type":"int","cur":1,"default":1}})"),
        0u);
    EXPECT_EQ(options.option_names(), (std::vector<std::string>{"global", "zeta", "alpha"}));
    int position = -1;
    EXPECT_EQ(options.resolve_option_name(option_ref::number(1), &position), "zeta");
    EXPECT_EQ(position, 1);
}

TEST(SchemaLoading, DeviceAdjustmentsFollowTheFirmware) {
    fake_option_host host;
    host.pid = PID_T74_A;
    scanner_option_set options(host);  // no firmware feature at all
    ASSERT_EQ(options.init_settings(shipped_schema(103)), 0u);
    for (const char* gone :
         {"is-rid-morr", "is-wait-scan", "wait-scan-exit", "is-auto-strength",
          "feed-strength-value", "feed-strength", "is-fill-color", "color-correction",
          "permeate-level", "is-lens-dirty", "maxsize-collect-height", "blank-edge-width",
          "threshold", "auto-threshold", "is-rid-grid"})
        EXPECT_FALSE(has(options, gone)) << gone;
    EXPECT_TRUE(has(options, "is-size-check"));  // removed only on the t81 main product
    EXPECT_EQ(list_of(options, "source"), (std::vector<std::string>{"ADF双面", "ADF正面"}));
    // Without the features, front and back go and single-sided stays; with all of them, further
    // down, it is the other way round.
    const auto page = list_of(options, "page");
    EXPECT_EQ(std::count(page.begin(), page.end(), "正面"), 0);
    EXPECT_EQ(std::count(page.begin(), page.end(), "背面"), 0);
    EXPECT_EQ(std::count(page.begin(), page.end(), "单面"), 1);
    // Without double-feed checking "upload and check" goes.
    EXPECT_EQ(list_of(options, "double-feed"),
              (std::vector<std::string>{"丢弃图像并停止扫描", "上传图像并停止扫描"}));
    // Removing is-wait-scan drops the condition entry that names it.
    EXPECT_EQ(options.document()["scan-mode"]["depend_or"], json::array());
    EXPECT_TRUE(options.maxsize_paper_offered());

    // The counterpart: another t74 product with all features, where "upload and check" stays in
    // the double-feed list and "upload and stop" goes.
    fake_option_host front_back;
    front_back.pid = PID_T74_B;
    front_back.traits = all_features();
    scanner_option_set with(front_back);
    ASSERT_EQ(with.init_settings(shipped_schema(109)), 0u);
    const auto page2 = list_of(with, "page");
    EXPECT_EQ(std::count(page2.begin(), page2.end(), "单面"), 0);
    EXPECT_EQ(std::count(page2.begin(), page2.end(), "背面"), 1);
    EXPECT_EQ(list_of(with, "double-feed"),
              (std::vector<std::string>{"丢弃图像并停止扫描", "上传图像并校验"}));
}

TEST(SchemaLoading, T86DoubleFeedAndPaperAdjustments) {
    fake_option_host host;
    host.pid = PID_T86_C;
    host.traits.image_quality_any_dpi = true;
    scanner_option_set options(host);
    ASSERT_EQ(options.init_settings(shipped_schema(110)), 0u);
    // Schema 110 lists "upload and check" next to this entry; it is dropped here because the
    // traits do not include double-feed checking.
    EXPECT_EQ(list_of(options, "double-feed"), (std::vector<std::string>{"丢弃图像并停止扫描"}));
    EXPECT_EQ(list_of(options, "paper"),
              (std::vector<std::string>{"A4", "A5", "A5横向", "A6", "A6横向", "B5", "B6", "B6横向",
                                        "匹配原始尺寸", "最大扫描尺寸"}));
    // A condition that loses its last entry stays as an empty array; the key itself is kept.
    EXPECT_EQ(options.document()["image-quality"]["depend_or"], json::array());
    // The default of schema 110; schema 106 of the same family has 2.
    EXPECT_EQ(cur_of(options, "period"), "5");
}

TEST(SchemaLoading, ConditionsLoseEntriesOfRemovedOptions) {
    fake_option_host host;
    host.pid = PID_T74_A;
    scanner_option_set options(host);
    // The first entry names auto-threshold, which this schema does not even contain, and is
    // dropped because the product loses that option. mode is absent too but is not a removed
    // option, so its entry stays. Entries that start with an operator name no option and go. The
    // depend expression is left as written, even though it names threshold, which this product
    // also loses.
    const char* schema = R"({"global":{},
        "threshold":{"type":"int","cur":1,"default":1},
        "is-wait-scan":{"type":"bool","cur":false,"default":false},
        "a":{"type":"bool","cur":false,"default":false,
             "depend_or":["auto-threshold==false","!=x","mode==黑白","is-wait-scan==true","==y","!=z"],
             "depend_and":["is-wait-scan==false","scan-mode==扫描指定张数"],
             "depend":"threshold>1"}})";
    ASSERT_EQ(options.init_settings(schema), 0u);
    const json& a = options.document()["a"];
    EXPECT_EQ(a["depend_or"], json({"mode==黑白"}));
    EXPECT_EQ(a["depend_and"], json({"scan-mode==扫描指定张数"}));
    EXPECT_EQ(a["depend"], "threshold>1");
    EXPECT_EQ(options.removed_options().front(), "is-wait-scan");
}

TEST(SchemaLoading, DeviceFeedModeSetsFeedStrengthOfADeviceFirstOption) {
    fake_option_host host;
    host.traits = all_features();
    // Mode 2 ends up as the third entry of the range, 强, in place of both the cur of 弱 and the
    // default of 一般.
    host.feed_mode = 2;
    scanner_option_set options(host);
    ASSERT_EQ(options.init_settings(
                  R"({"global":{},"feed-strength":{"type":"string","cur":"弱",)"
                  R"("default":"一般","size":16,"range":["弱","一般","强"],"dev-first":true}})"),
              0u);
    EXPECT_EQ(cur_of(options, "feed-strength"), "强");
    EXPECT_EQ(options.settings().feed_mode, -1);  // a device-first default is not applied
}

TEST(SchemaLoading, MalformedSchemasAreRefusedAndTheStoreStays) {
    fake_option_host host;
    host.traits = all_features();
    scanner_option_set options(host);
    ASSERT_EQ(options.init_settings(shipped_schema(103)), 0u);
    // A copy and not a reference, since a reference would follow the store and hide a change.
    const json before = options.document();
    // The cases go from text that is no JSON object, through a global of the wrong type or not in
    // first place, to options with a wrong or absent field. The last one lacks the closing brace
    // of the document.
    const char* const bad[] = {
        "",
        "not json",
        "[1,2]",
        R"({"global":1})",
        R"({"a":{"type":"bool","cur":true,"default":true},"global":{}})",
        R"({"global":{},"x":{"type":5}})",
        R"({"global":{},"x":{"type":"bool","cur":true,"default":true,"dev-first":"yes"}})",
        R"({"global":{},"x":{"type":"string","cur":"a","default":"a","size":8,"range":[1,2]}})",
        R"({"global":{},"x":{"type":"string","cur":"a","default":"a"}})",
        R"({"global":{},"x":{"type":"int","cur":"1","default":1}})",
        R"({"global":{},"x":{"type":"float","cur":1,"default":1,"range":{"min":0,"max":"9"}}})",
        R"({"global":{},"x":{"type":"int","cur":1,"default":1,"range":"all"}})",
        R"({"global":{},"x":{"type":"bool","cur":true,"default":true,"depend_or":[1]}})",
        R"({"global":{},"x":"text"})",
        R"({"global":{},"x":{"type":"bool","cur":true,"default":true})",
    };
    for (const char* text : bad) {
        SCOPED_TRACE(text);
        uint32_t status = 0;
        // The JSON library reports parse and type errors by throwing; they have to reach the
        // caller as a status instead. Starting status at 0 makes the next check fail if nothing
        // was assigned.
        EXPECT_NO_THROW(status = options.init_settings(text));
        EXPECT_EQ(status, uint32_t(SCANNER_ERR_DATA_DAMAGED));
        EXPECT_EQ(options.document(), before);
    }
}

TEST(SchemaLoading, SchemaTextsGoToTheDumpFile) {
    temp_folder dir;
    fake_option_host host;
    scanner_option_set options(host);
    // Set before the load, because the text is written during init_settings. What lands in the
    // file is the schema as it was given, not the store after its removals.
    options.set_schema_dump_file(dir.path() + "/schema.json");
    ASSERT_EQ(options.init_settings(shipped_schema(102)), 0u);
    // Binary mode keeps line ends unconverted, so the file can be compared byte for byte.
    std::ifstream in(dir.path() + "/schema.json", std::ios::binary);
    // The extra parentheses keep this from being read as a function declaration.
    std::string dumped((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(dumped, shipped_schema(102));
}

TEST(OverrideFile, ReplacesDefaultsAndRemovesOptions) {
    temp_folder dir;
    fake_option_host host;
    host.pid = PID_T74_B;
    host.traits = all_features();
    scanner_option_set options(host);
    options.set_driver_folder(dir.path());
    // ordered_json is needed to keep global in first place: with sorted keys brightness would come
    // before it, and a schema that does not start with global is refused.
    nlohmann::ordered_json schema = nlohmann::ordered_json::parse(shipped_schema(109));
    schema["brightness"]["default"] = 100;
    schema["brightness"]["cur"] = 100;
    schema["paper"]["default"] = "A4";
    schema.erase("sharpen");
    log_capture log;
    const std::string path = dir.write("settings/7410.hsc", hsc_image(schema.dump()));
    // No schema was loaded before this call, so what the store holds afterwards comes from the
    // file. An option the file leaves out is not filled in from the built-in schema.
    EXPECT_EQ(options.apply_hsc_file(PID_T74_B), 0u);
    EXPECT_TRUE(log.contains("Apply hsc file, path is " + path + ", ret is 0"));
    EXPECT_EQ(options.settings().brightness, 100);
    EXPECT_EQ(cur_of(options, "paper"), "A4");
    // A4 has code 1, while the built-in default gives 19.
    EXPECT_EQ(options.settings().field(settings_bits::paper), 1u);
    EXPECT_FALSE(options.document().contains("sharpen"));
}

TEST(OverrideFile, DamagedFilesAreRejectedAndTheBuiltInSchemaStays) {
    temp_folder dir;
    fake_option_host host;
    host.pid = PID_T74_B;
    host.traits = all_features();
    scanner_option_set options(host);
    options.set_driver_folder(dir.path());
    ASSERT_EQ(options.init_settings(shipped_schema(109)), 0u);
    const json built_in = options.document();

    nlohmann::ordered_json changed = nlohmann::ordered_json::parse(shipped_schema(109));
    // The changed default makes a partly applied file visible: brightness would read 100 instead
    // of 142.
    changed["brightness"]["default"] = 100;
    const std::vector<uint8_t> good = hsc_image(changed.dump());
    std::vector<std::vector<uint8_t>> damaged;
    // The first four variants alter the image itself: a cut after 13 bytes, one flipped bit in
    // byte 2 or in byte 10, and byte 1 set to 1.
    damaged.emplace_back(good.begin(), good.begin() + 13);
    auto size_off = good;
    size_off[2] ^= 1;
    damaged.push_back(size_off);
    auto check_off = good;
    check_off[10] ^= 0x40;
    damaged.push_back(check_off);
    auto header_off = good;
    header_off[1] = 1;
    damaged.push_back(header_off);
    // The last two are built like the good image but have unusable contents, so it is the schema
    // load that has to refuse them.
    damaged.push_back(hsc_image("{\"global\":{}, \"x\":"));               // JSON cut short
    damaged.push_back(hsc_image("{\"global\":{}, \"x\":{\"type\":7}}"));  // wrong shape
    for (size_t i = 0; i < damaged.size(); ++i) {
        SCOPED_TRACE(i);
        dir.write("settings/7410.hsc", damaged[i]);
        EXPECT_EQ(options.apply_hsc_file(PID_T74_B), uint32_t(SCANNER_ERR_DATA_DAMAGED));
        EXPECT_EQ(options.document(), built_in);
        EXPECT_EQ(options.settings().brightness, 142);
    }
    // Another product's file is not looked at; a missing file is damage too.
    EXPECT_EQ(options.apply_hsc_file(PID_T74_A), uint32_t(SCANNER_ERR_DATA_DAMAGED));
}

TEST(FamilySchemas, OverrideFirstThenTheBuiltInSchema) {
    EXPECT_EQ(family_schema_resource(option_family::t72, PID_T72_A), 102);
    // Within a family the product can choose the schema: PID_T74_A takes 103 and PID_T74_C takes
    // 109, which the other tests load for PID_T74_B as well.
    EXPECT_EQ(family_schema_resource(option_family::t74, PID_T74_A), 103);
    EXPECT_EQ(family_schema_resource(option_family::t74, PID_T74_C), 109);
    EXPECT_EQ(family_schema_resource(option_family::t81, PID_T81_A), 104);
    EXPECT_EQ(family_schema_resource(option_family::t81, PID_T81_B), 107);
    EXPECT_EQ(family_schema_resource(option_family::t86, PID_T86_C), 110);
    EXPECT_EQ(family_schema_resource(option_family::t86, PID_T86_D), 106);

    temp_folder dir;
    fake_option_host host;
    host.pid = PID_T72_A;
    host.traits = all_features();
    scanner_option_set options(host);
    options.set_driver_folder(dir.path());
    // The folder holds no override yet. apply_hsc_file reports that as damage, but
    // load_family_schema goes on to the built-in schema and returns 0.
    ASSERT_EQ(load_family_schema(options, option_family::t72, PID_T72_A), 0u);
    EXPECT_EQ(options.settings().brightness, 142);
    EXPECT_TRUE(options.document().contains("remove-line"));  // schema 102

    // The t72 family's override file is named by PID_T72_B whatever the product.
    nlohmann::ordered_json changed = nlohmann::ordered_json::parse(shipped_schema(102));
    // default is changed and cur keeps its old value, so 99 in the settings shows that the default
    // is what gets applied.
    changed["brightness"]["default"] = 99;
    dir.write("settings/7210.hsc", hsc_image(changed.dump()));
    // The same call on the same store now prefers the file, so a second load replaces the first.
    ASSERT_EQ(load_family_schema(options, option_family::t72, PID_T72_A), 0u);
    EXPECT_EQ(options.settings().brightness, 99);
}
