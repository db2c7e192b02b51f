// Configuration schemes of an opened scanner over the fake driver: a scheme applied after the
// driver's defaults (strings in the user's language, the custom gamma data), the stored scheme
// applied at open from the local store or by the settings library, and the scheme text the data
// source reads and hands back.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "QarnSaneXY.h"
#include "QarnYuYanBao.h"
#include "common/texts.h"
#include "invoker/access_folders.h"
#include "invoker/scanner_schemes.h"
#include "invoker/ui_binding.h"
#include "sane/middleware.h"
#include "schemes/legacy_custom_data.h"
#include "schemes/scanner_cfg.h"
#include "support/fake_driver.h"
#include "support/fake_ui/fake_twain_ui.h"
#include "support/layer_test_env.h"

using namespace qarn::sane;

namespace {

// Runs apply_scheme, apply_stored_scheme, get_config and apply_config against a fake SANE driver
// and checks them by what fake::state() recorded: control calls, set values and the current value
// of each option. The fixture gives each test an open device and a local scheme store whose
// catalogue holds four of the driver's options. A driver test fills a scheme, empties the records
// so that earlier traffic does not count, makes the call and compares. Tests of the settings
// library bind a fake one and read its own call list instead. Driver state, language and library
// binding are shared by the whole process, so what a test changes has to be put back.
constexpr unsigned int io_restore_defaults = 0x0C0DE113;
constexpr unsigned int io_custom_gamma = 0x0C0DE121;
const char grey[] = "256级灰度";

// A store released at the end of the test (its schemes hold references of it).
struct store_ref {
    // Takes over the caller's reference without adding one, so the store must not be released
    // elsewhere.
    explicit store_ref(gb::scanner_cfg* s) : cfg(s) {}
    ~store_ref() {
        // Schemes go first: while they hold references, release() alone would not bring the
        // store's count to zero.
        cfg->clear_schemes();
        cfg->release();
    }
    gb::scanner_cfg* cfg;
};

// Owns the one reference that new_scheme() hands out, and accepts null. It is not meant to be
// copied, since each copy would release the same reference.
struct scheme_ref {
    explicit scheme_ref(gb::sane_config_schm* s) : scheme(s) {}
    ~scheme_ref() {
        if (scheme) scheme->release();
    }
    gb::sane_config_schm* scheme;
};

// Keeps the order of the calls, so that comparing the whole list also catches a repeated or
// additional control call, not just a missing one.
std::vector<unsigned int> control_codes() {
    std::vector<unsigned int> codes;
    // Leaving out the dependency records the middleware sends after a value changed.
    for (const auto& c : fake::state().control_calls)
        if (c.code != io_dependency_state) codes.push_back(c.code);
    return codes;
}

// Finds the first call with the code, or null. The pointer leads into the fake's own records, so
// use it before they are cleared or added to.
const fake::control_call* control_of(unsigned int code) {
    for (const auto& c : fake::state().control_calls)
        if (c.code == code) return &c;
    return nullptr;
}

// The value comes back as JSON text: a number reads 200, while a string keeps its quotes, which is
// why the mode is compared with \" on both sides.
std::string cur_text(const char* option) { return fake::state().schema[option]["cur"].dump(); }

class ScannerSchemes : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The temporary data folder and the fake driver are in place before the layer starts, so
        // that initialisation already works with them.
        test::use_temp_local_app_data();
        fake::install();
        SANE_Int version = 0;
        ASSERT_EQ(sane_qarnsane_init(&version, nullptr), SANE_STATUS_GOOD);
    }
    static void TearDownTestSuite() {
        // The reverse of the setup: the layer ends while the fake driver is still installed.
        sane_qarnsane_exit();
        fake::uninstall();
    }
    void SetUp() override {
        fake::install();
        mw = lumo_sane_middleware::existing();
        ASSERT_NE(mw, nullptr);
        ASSERT_EQ(mw->open_device("FAKE-T72", &handle), 0);
        store = create_local_scheme_store();
        // The catalogue the scanner fills while it builds its option ids.
        for (const char* name : {"mode", "resolution", "is-custom-gamma", "paper"}) {
            // The store is keyed by the option numbers the middleware reports, looked up here by
            // name and not fixed in the test. A name the driver lacks gives -1 and stops the
            // setup.
            const int n = number(name);
            ASSERT_GT(n, 0) << name;
            store->add_option_info(n, name, name, nullptr, 0, 0);
        }
        // apply_scheme is told by this number which option's extra data is gamma data; -1 stands
        // for a device without one.
        gamma_option = number("is-custom-gamma");
    }
    void TearDown() override {
        unbind_ui_library();
        // Some tests switch the language to 20127, and that setting outlives the fixture object,
        // so it is put back for the tests that compare the Chinese texts.
        lang_set_code_page(936);
        store->clear_schemes();
        store->release();
        mw->close_device(handle);
    }

    // Starts at 1 because SANE option 0 holds the option count. A null descriptor or name is
    // passed over and does not end the search, so gaps in the numbering do no harm; beyond 199
    // nothing is looked for.
    int number(const char* name) {
        for (int n = 1; n < 200; ++n) {
            const SANE_Option_Descriptor* d = mw->get_option_descriptor(handle, n);
            if (d && d->name && std::strcmp(d->name, name) == 0) return n;
        }
        return -1;
    }
    // The caller owns the reference returned, normally through scheme_ref.
    gb::sane_config_schm* new_scheme() { return new gb::sane_config_schm(store); }
    // Stores the four raw bytes of the number. The last argument, false, marks them as the
    // option's value; true marks extra data such as the gamma table.
    static void set_int(gb::sane_config_schm* s, const char* name, std::int32_t v) {
        s->set_value(name, &v, 4, false);
    }
    // The length leaves out the terminating zero, so the scheme is given the characters alone.
    static void set_text(gb::sane_config_schm* s, const char* name, const char* text) {
        s->set_value(name, text, std::strlen(text), false);
    }
    // Call this right before the action under test: the setup and earlier steps of the same test
    // use the same driver and would be counted too.
    void clear_records() {
        fake::state().sets.clear();
        fake::state().control_calls.clear();
    }

    lumo_sane_middleware* mw = nullptr;
    std::uint64_t handle = 0;
    gb::scanner_cfg* store = nullptr;
    int gamma_option = -1;
    // Stays empty; where a test looks at it, only its address is compared.
    SaneEntryTable table{};
};

TEST_F(ScannerSchemes, DefaultsAreRestoredBeforeTheValuesAreSet) {
    // Moves the resolution off its default first. Otherwise the 200 expected below would also be
    // seen if nothing had been restored.
    std::int32_t dpi = 600;
    ASSERT_EQ(
        mw->control_option(handle, number("resolution"), SANE_ACTION_SET_VALUE, &dpi, nullptr), 0);
    scheme_ref s(new_scheme());
    set_text(s.scheme, "mode", grey);
    // This name is not in the store's catalogue. The single recorded set below is the mode, so an
    // unknown option is skipped without stopping the rest.
    set_int(s.scheme, "unknown-option", 5);
    clear_records();
    apply_scheme(handle, s.scheme, gamma_option);
    EXPECT_EQ(control_codes(), (std::vector<unsigned int>{io_restore_defaults}));
    // The default came back; the scheme's value went in after it.
    EXPECT_EQ(cur_text("resolution"), "200");
    EXPECT_EQ(cur_text("mode"), "\"" + std::string(grey) + "\"");
    ASSERT_EQ(fake::state().sets.size(), 1u);

    // Without a scheme only the defaults.
    set_text(s.scheme, "mode", "黑白");
    clear_records();
    // A null scheme still restores the defaults, and the mode just changed in the unused scheme
    // must not reach the driver.
    apply_scheme(handle, nullptr, gamma_option);
    EXPECT_EQ(control_codes(), (std::vector<unsigned int>{io_restore_defaults}));
    EXPECT_TRUE(fake::state().sets.empty());
}

TEST_F(ScannerSchemes, StringValuesAreSetInTheUsersLanguage) {
    ASSERT_EQ(lang_set_code_page(20127), 0);
    // The scheme keeps the text in the default language, and this translation is what the driver
    // has to receive.
    const std::string english = from_default(grey);
    ASSERT_NE(english, grey) << "the English pack translates the colour mode";
    // The driver serves its texts in the user's language.
    mw->close_device(handle);
    // The texts are changed while the device is closed, so they are in place when it is opened
    // again. Range, current and default value change together to stay consistent.
    auto& mode = fake::state().schema["mode"];
    for (auto& item : mode["range"]) item = from_default(item.get<std::string>());
    mode["cur"] = mode["default"] = from_default(mode["default"].get<std::string>());
    ASSERT_EQ(mw->open_device("FAKE-T72", &handle), 0);
    scheme_ref s(new_scheme());
    set_text(s.scheme, "mode", grey);
    set_int(s.scheme, "resolution", 300);
    clear_records();
    apply_scheme(handle, s.scheme, gamma_option);
    ASSERT_EQ(fake::state().sets.size(), 2u);
    // The values arrive in the order they were put into the scheme, so sets[0] is the mode.
    // Reading it as a C string relies on a terminator, which set_text did not store.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fake::state().sets[0].data.data())),
              english);
    EXPECT_EQ(cur_text("resolution"), "300");
}

TEST_F(ScannerSchemes, CustomGammaDataOfTheRightLengthGoesToTheDriver) {
    // Only the exact length passes: one byte less, one byte more and no data at all are each
    // refused with a logged error.
    const struct {
        size_t bytes;
        bool sent;
    } cases[] = {{1312, true}, {1311, false}, {1313, false}, {0, false}};
    for (const auto& c : cases) {
        std::vector<unsigned char> data(c.bytes);
        // A running pattern instead of a constant fill, so that shifted or reordered bytes would
        // show up in the comparison; i = 37 gives 259, stored as 3.
        for (size_t i = 0; i < data.size(); ++i) data[i] = static_cast<unsigned char>(i * 7);
        scheme_ref s(new_scheme());
        std::int32_t on = 1;
        s.scheme->set_value("is-custom-gamma", &on, 4, false);
        // The same option name carries both the switch set above and the table; the last argument
        // keeps the two apart.
        s.scheme->set_value("is-custom-gamma", data.data(), data.size(), true);
        clear_records();
        test::log_mark mark;
        apply_scheme(handle, s.scheme, gamma_option);
        const fake::control_call* sent = control_of(io_custom_gamma);
        EXPECT_EQ(sent != nullptr, c.sent) << c.bytes;
        if (sent) {
            EXPECT_EQ(sent->length, 1312u);
            EXPECT_EQ(sent->data, data);
        } else {
            EXPECT_NE(mark.text().find("ERROR: custom gamma data length is " +
                                       std::to_string(c.bytes) + ", but we expect 1312."),
                      std::string::npos)
                << c.bytes;
        }
    }
}

TEST_F(ScannerSchemes, GammaDataIsSentOnlyForTheCustomGammaOption) {
    std::vector<unsigned char> data(1312, 0x11);
    scheme_ref s(new_scheme());
    // Extra data of the right length on another option, which must not be taken for a gamma table.
    s.scheme->set_value("paper", data.data(), data.size(), true);
    s.scheme->set_value("is-custom-gamma", data.data(), data.size(), true);
    clear_records();
    apply_scheme(handle, s.scheme, -1);  // a device without the option
    EXPECT_EQ(control_of(io_custom_gamma), nullptr);
    // The records are not cleared between the two calls, so the total of 1 covers both: none for
    // -1, and one for the gamma option but not for the paper.
    apply_scheme(handle, s.scheme, gamma_option);
    size_t sent = 0;
    for (const auto& c : fake::state().control_calls) sent += c.code == io_custom_gamma;
    EXPECT_EQ(sent, 1u);
}

TEST_F(ScannerSchemes, ShortStoredValueIsNoOverrun) {
    // A scheme file may hold fewer bytes than the option reads.
    scheme_ref s(new_scheme());
    // The bytes that are not stored must count as zero: 0xFA alone becomes 0x000000FA, which is
    // the 250 expected below.
    const unsigned char one_byte = 0xFA;
    s.scheme->set_value("resolution", &one_byte, 1, false);
    clear_records();
    apply_scheme(handle, s.scheme, gamma_option);
    ASSERT_EQ(fake::state().sets.size(), 1u);
    EXPECT_EQ(cur_text("resolution"), "250");
}

TEST_F(ScannerSchemes, StoredSchemeOfTheLocalStoreIsAppliedAtOpen) {
    const std::string cfg = access_config_folder() + "FAKE-T72.cfg";
    {
        // This store lives only inside the block. It is gone before the scheme is applied, so the
        // values can reach the fixture's store only through the file.
        store_ref saved(create_local_scheme_store());
        for (const char* name : {"mode", "resolution"})
            saved.cfg->add_option_info(number(name), name, name, nullptr, 0, 0);
        gb::sane_config_schm* s = saved.cfg->create_scheme(true);
        set_int(s, "resolution", 300);
        set_text(s, "mode", grey);
        // create_scheme hands out a reference of its own, given back here; the store keeps the
        // scheme and still saves it.
        s->release();
        ASSERT_EQ(saved.cfg->save(cfg.c_str()), 0);
    }
    clear_records();
    apply_stored_scheme(handle, "FAKE-T72", store, cfg, &table, gamma_option);
    EXPECT_EQ(store->scheme_count(), 1u);
    EXPECT_EQ(control_codes(), (std::vector<unsigned int>{io_restore_defaults}));
    EXPECT_EQ(cur_text("resolution"), "300");
    EXPECT_EQ(cur_text("mode"), "\"" + std::string(grey) + "\"");
}

TEST_F(ScannerSchemes, MissingSchemeFileLeavesTheDriversSettings) {
    clear_records();
    // Unlike apply_scheme with a null scheme, a missing file does not even restore the defaults:
    // no control call and no set is recorded.
    apply_stored_scheme(handle, "FAKE-T72", store, access_config_folder() + "absent.cfg", &table,
                        gamma_option);
    EXPECT_TRUE(fake::state().control_calls.empty());
    EXPECT_TRUE(fake::state().sets.empty());
}

TEST_F(ScannerSchemes, WithTheLibraryItAppliesItsOwnSchemeAndTheNameIsFreed) {
    bind_ui_library(QARN_FAKE_UI_DIR);
    test::fake_ui_steering fake(ui_lib().module);
    fake.reset();
    fake.set_current_config_name("office");
    clear_records();
    // With the library bound, neither a store nor a file path is needed. The full device name is
    // handed on, not just the prefix before " - ".
    apply_stored_scheme(handle, "FAKE-T72 - T7200", nullptr, "", &table, gamma_option);
    char expected[128];
    std::snprintf(expected, sizeof expected, "apply_current_config|FAKE-T72 - T7200|0x%llx|%p",
                  static_cast<unsigned long long>(handle), static_cast<void*>(&table));
    // The configuration name returned by the library is its own allocation, so twain_ui_free must
    // follow the call; live_texts() counts those not yet given back.
    EXPECT_EQ(fake.calls(), (std::vector<std::string>{expected, "twain_ui_free|text"}));
    EXPECT_EQ(fake.live_texts(), 0);
    // The layer itself set nothing.
    EXPECT_TRUE(fake::state().control_calls.empty());
}

TEST_F(ScannerSchemes, FilePrefixIsTheNameBeforeItsModel) {
    // The cut is at the first " - " with its spaces: "A - B - C" gives "A", whereas "A-B" stays
    // whole.
    const struct {
        const char* name;
        const char* prefix;
    } cases[] = {
        {"T72 - USB", "T72"}, {"T72", "T72"}, {"A - B - C", "A"}, {"", ""}, {"A-B", "A-B"}};
    for (const auto& c : cases) EXPECT_EQ(scheme_file_prefix(c.name), c.prefix) << c.name;
}

TEST_F(ScannerSchemes, LocalStoreNamesInTheUsersLanguage) {
    ASSERT_EQ(lang_set_code_page(20127), 0);
    EXPECT_EQ(store->converted_default_name(), from_default(gb::default_scheme_name));
    // With false the conversion runs backwards, from the user's language to the default text that
    // schemes store.
    EXPECT_EQ(store->convert(from_default(grey), false), grey);
}

TEST_F(ScannerSchemes, WithoutTheLibraryNoConfigText) {
    char buffer[64] = {};
    std::uint32_t length = sizeof buffer;
    // The same 266 is returned when a bound library has no text to give, and the same 274 when it
    // refuses a configuration.
    EXPECT_EQ(get_config("FAKE-T72", buffer, &length), 266);
    EXPECT_EQ(apply_config(handle, &table, "{}", 2), 274);
}

TEST_F(ScannerSchemes, ConfigTextIsCopiedWhenTheBufferHasRoomForItsTerminator) {
    bind_ui_library(QARN_FAKE_UI_DIR);
    test::fake_ui_steering fake(ui_lib().module);
    const std::string text = "{\"global\":{\"ver\":\"4.61\",\"cur\":-1}}";
    const std::uint32_t n = std::uint32_t(text.size());
    // The text has 34 characters. Capacity 35 succeeds and reports 34, without the terminator;
    // capacity 34 fails with 258 and reports 38, which is enough for a second try.
    const struct {
        std::uint32_t capacity;
        int status;
        std::uint32_t length;
    } cases[] = {{n + 1, 0, n}, {n + 100, 0, n}, {n, 258, n + 4}, {0, 258, n + 4}};
    for (const auto& c : cases) {
        fake.reset();
        fake.set_config_content(text.c_str());
        // One byte more than the capacity told, so that there is storage even for capacity 0. The
        // 'x' filling means the text comparison holds only if a terminator was written.
        std::vector<char> buffer(size_t(c.capacity) + 1, 'x');
        std::uint32_t length = c.capacity;
        EXPECT_EQ(get_config("FAKE-T72", buffer.data(), &length), c.status) << c.capacity;
        EXPECT_EQ(length, c.length) << c.capacity;
        if (c.status == 0) {
            EXPECT_EQ(std::string(buffer.data()), text);
        }
        EXPECT_EQ(fake.calls_of("get_config_content"),
                  (std::vector<std::string>{"get_config_content|FAKE-T72|0"}));
        EXPECT_EQ(fake.live_texts(), 0) << "the text goes back to the library";
    }
    fake.set_config_content(nullptr);
    std::uint32_t length = 10;
    char small[10];
    EXPECT_EQ(get_config("FAKE-T72", small, &length), 266);
}

TEST_F(ScannerSchemes, GivenConfigIsAppliedByTheLibrary) {
    bind_ui_library(QARN_FAKE_UI_DIR);
    test::fake_ui_steering fake(ui_lib().module);
    // Any answer but 0 from the library becomes 274; its own number is not passed on.
    const struct {
        std::int32_t answer;
        int status;
    } cases[] = {{0, 0}, {1, 274}, {-1, 274}};
    for (const auto& c : cases) {
        fake.reset();
        fake.set_apply_given_result(c.answer);
        EXPECT_EQ(apply_config(handle, &table, "eyJnbG9iYWwiOnt9fQ==", 20), c.status);
        ASSERT_EQ(fake.calls().size(), 1u);
        // rfind with position 0 tests for a prefix; the arguments recorded after the text are left
        // unchecked.
        EXPECT_EQ(fake.calls()[0].rfind("apply_given_config|eyJnbG9iYWwiOnt9fQ==|", 0), 0u);
    }
    // Only the given length is the text.
    fake.reset();
    EXPECT_EQ(apply_config(handle, &table, "abcdef", 3), 0);
    EXPECT_EQ(fake.calls()[0].rfind("apply_given_config|abc|", 0), 0u);
    // A null text has a status of its own, 256, even with a length above zero.
    EXPECT_EQ(apply_config(handle, &table, nullptr, 3), 256);
}

TEST_F(ScannerSchemes, EarlierGenerationConfigIsConvertedFirst) {
    bind_ui_library(QARN_FAKE_UI_DIR);
    test::fake_ui_steering fake(ui_lib().module);
    std::string legacy;
    // The fixture file is found through this environment variable, so the test fails when run
    // without it.
    const char* source = std::getenv("QARN_SOURCE_DIR");
    ASSERT_NE(source, nullptr);
    ASSERT_EQ(gb::read_whole_file(
                  std::string(source) + "/access/tests/scheme/fixtures/legacy_v3.json", legacy),
              0);
    std::string converted;
    // The expected text comes from the same converter, so this test covers the detection, the
    // hand-over and the log line, not the conversion itself.
    ASSERT_TRUE(gb::convert_v3_custom_data(legacy.c_str(), converted));
    fake.reset();
    test::log_mark mark;
    EXPECT_EQ(apply_config(handle, &table, legacy.c_str(), std::uint32_t(legacy.size())), 0);
    ASSERT_EQ(fake.calls().size(), 1u);
    EXPECT_EQ(fake.calls()[0].rfind("apply_given_config|" + converted + "|", 0), 0u);
    EXPECT_NE(
        mark.text().find("convert " + std::to_string(legacy.size()) + " bytes of v3 config to " +
                         std::to_string(converted.size()) + " bytes of newest version"),
        std::string::npos);
}

}  // namespace
