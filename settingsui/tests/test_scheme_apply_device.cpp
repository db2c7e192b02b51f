// Schemes applied to a device through the access layer's entry table: the device's file in the
// scheme folder, its reset through "restore", the values written (strings cut to the option's
// buffer, the tone-curve companion through its fixed id), the text exports, and the converters
// of the older "scanner.schm" file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "QarnTwainUI.h"
#include "schemes/scheme_apply.h"

using namespace qarn::twainui;
namespace fs = std::filesystem;

namespace {

// A device of five options behind a SANE-style table; it records every write.
struct fake_device {
    // One control call that was not a read. The bytes hold a string up to its terminator, the
    // whole tone-curve record, or four bytes for another kind of option. They stay empty when the
    // caller passed no value.
    struct write {
        SANE_Int option;
        std::string bytes;
    };
    // The position in this vector is the option number, so the order of the add calls below fixes
    // the numbers the tests expect: 1 restore, 3 resolution, 4 mode, 5 is-split.
    std::vector<SANE_Option_Descriptor> options;
    std::vector<write> writes;
    // Answered to a read of option_dev_pid. Zero makes the device file take the full device name
    // instead of the first word and the id.
    std::uint32_t product_id = 0;

    fake_device() {
        auto add = [this](const char* name, SANE_Value_Type type, SANE_Int size) {
            SANE_Option_Descriptor d{};
            d.name = name;
            d.title = name;
            d.type = type;
            d.size = size;
            options.push_back(d);
        };
        add("", SANE_TYPE_INT, 4);  // option 0, the count
        add("restore", SANE_TYPE_BUTTON, 0);
        add("group", SANE_TYPE_GROUP, 0);
        add("resolution", SANE_TYPE_INT, 4);
        add("mode", SANE_TYPE_STRING, 8);
        add("is-split", SANE_TYPE_BOOL, 4);
    }
    std::vector<SANE_Int> written_options() const {
        std::vector<SANE_Int> ids;
        for (const write& w : writes) ids.push_back(w.option);
        return ids;
    }
    std::string bytes_of(SANE_Int option) const {
        for (const write& w : writes)
            if (w.option == option) return w.bytes;
        return "<none>";
    }
};

// The two callbacks ignore their handle and reach the device through this pointer, so it must be
// set before the table is used. The fixture sets and clears it around each test.
fake_device* device = nullptr;

const SANE_Option_Descriptor* get_descriptor(SANE_Handle, SANE_Int option) {
    if (option < 0 || std::size_t(option) >= device->options.size()) return nullptr;
    return &device->options[std::size_t(option)];
}

SANE_Status control(SANE_Handle, SANE_Int option, SANE_Action action, void* value, SANE_Int*) {
    if (action == SANE_ACTION_GET_VALUE) {
        // A read fills the buffer for option 0 and the product id alone; for any other option it
        // reports success and leaves the buffer as it was.
        if (option == 0) *static_cast<SANE_Int*>(value) = SANE_Int(device->options.size());
        if (option == option_dev_pid) std::memcpy(value, &device->product_id, 4);
        return SANE_STATUS_GOOD;
    }
    std::string bytes;
    // The tone-curve id is handled before the descriptor lookup because the device lists no option
    // for it. The record is binary, so it is copied by its fixed length and not up to a zero byte.
    if (option == option_custom_gamma) {
        bytes.assign(static_cast<const char*>(value), custom_gamma_record_size);
    } else if (value && std::size_t(option) < device->options.size()) {
        const SANE_Option_Descriptor& d = device->options[std::size_t(option)];
        // A string is read up to its zero byte, so the caller must terminate it after cutting it.
        // The other types are taken as four bytes, the size given to the INT and BOOL options
        // above.
        bytes = d.type == SANE_TYPE_STRING ? std::string(static_cast<const char*>(value))
                                           : std::string(static_cast<const char*>(value), 4);
    }
    // Recorded even when there was no value, which is how a press of the restore button shows up
    // in the list.
    device->writes.push_back({option, bytes});
    return SANE_STATUS_GOOD;
}

qarn::sane::SaneEntryTable table_of() {
    // The entries not set here stay null, so applying a scheme in these tests can go through
    // descriptor lookup and control only.
    qarn::sane::SaneEntryTable t{};
    t.get_option_descriptor = get_descriptor;
    t.control_option = control;
    return t;
}

// The value's four bytes in the machine's own order. On a little-endian machine le(300) is 2C 01
// 00 00, the same bytes as the "2C010000" in the scheme texts.
std::string le(std::int32_t v) { return std::string(reinterpret_cast<const char*>(&v), 4); }

// The returned texts belong to the caller and go back through twain_ui_free, so the text is copied
// first. A null becomes "<null>", which makes the comparison fail with a readable message.
std::string take(char* text) {
    std::string s = text ? text : "<null>";
    twain_ui_free(text);
    return s;
}

void write_file(const std::string& path, const std::string& text) {
    // The unnamed stream is closed at the end of this statement, so the file is complete before
    // the code under test opens it.
    std::ofstream(path, std::ios::binary) << text;
}

// A store file of one current scheme holding the given items.
std::string store_file(const std::string& items) {
    // With "cur" 0 the first named scheme is current. Its member name 41 is the hex form of "A",
    // the name the apply calls return. The items go in as raw JSON, so the caller passes a
    // complete object.
    return gb::base64_encode(R"({"global":{"ver":"4.61","cur":0},"41":)" + items +
                             R"(,"E9BB98E8AEA4E8AEBEE7BDAE":{}})");
}

// Each test gets a new device and an emptied scheme folder. The library's globals, such as
// current_cfg and custom_area_unit, live on from one test to the next.
class SchemeApply : public ::testing::Test {
protected:
    void SetUp() override {
        device = &dev;
        folder = scheme_folder();
        // Stops the test before the removal below and before the tests append file names to the
        // folder; with an empty folder those names would be relative to the current directory.
        ASSERT_FALSE(folder.empty());
        std::error_code ec;
        fs::remove_all(folder, ec);
        fs::create_directories(folder);
    }
    void TearDown() override { device = nullptr; }
    fake_device dev;
    qarn::sane::SaneEntryTable table = table_of();
    std::string folder;
};

// Only a non-null token: the fake callbacks never look at it.
const SANE_Handle handle = reinterpret_cast<SANE_Handle>(0x1234);

}  // namespace

// Runs first: nothing was applied yet in this process.
TEST_F(SchemeApply, ContentBeforeAnyApplyIsAnEmptyObject) {
    // This depends on the tests running in the order they are defined; after an earlier apply in
    // the same process the content would be that store's text.
    EXPECT_EQ(take(get_config_content(nullptr, 0)), "{}");
}

TEST_F(SchemeApply, TheDeviceFileIsNamedByFirstWordAndProductId) {
    // A product id other than zero gives the first word plus the id in lowercase hex; zero keeps
    // the whole name. Slashes and a leading dot become underscores, so "../../up" turns into
    // "_._.._up" and cannot leave the folder.
    struct {
        const char* name;
        std::uint32_t pid;
        const char* stem;
    } cases[] = {
        {"Scanner ABC", 0x12AB, "Scanner 12ab"},
        {"Scanner ABC", 0, "Scanner ABC"},
        {"Single", 0x7200, "Single 7200"},
        {"../../up", 0, "_._.._up"},
        {"a/b c", 0x1, "a_b 1"},
    };
    for (const auto& c : cases) EXPECT_EQ(device_file_stem(c.name, c.pid), c.stem) << c.name;

    // The file of that name is the one applied.
    write_file(folder + "Scanner 12ab.cfg", store_file(R"({"resolution":"C8000000"})"));
    dev.product_id = 0x12AB;
    EXPECT_EQ(take(apply_current_config("Scanner ABC", handle, &table)), "A");
    EXPECT_EQ(dev.written_options(), (std::vector<SANE_Int>{1, 3}));
    EXPECT_EQ(dev.bytes_of(3), le(200));

    dev.writes.clear();
    // Now the name looked for is "Scanner ABC.cfg", which does not exist, so the default scheme's
    // name comes back and only the reset is written.
    dev.product_id = 0;
    EXPECT_EQ(take(apply_current_config("Scanner ABC", handle, &table)), "默认设置");
    EXPECT_EQ(dev.written_options(), (std::vector<SANE_Int>{1}));
}

TEST_F(SchemeApply, WithoutAFileTheDeviceIsOnlyReset) {
    EXPECT_EQ(take(apply_current_config("Nobody", handle, &table)), "默认设置");
    EXPECT_EQ(dev.written_options(), (std::vector<SANE_Int>{1}));
    EXPECT_EQ(dev.bytes_of(1), "");  // the button pressed without a value
    EXPECT_EQ(
        take(get_config_content("ignored", 7)),
        gb::base64_encode(R"({"global":{"ver":"4.61","cur":-1},"E9BB98E8AEA4E8AEBEE7BDAE":{}})"));
    // The store remembers its file: a save creates it.
    ASSERT_NE(current_cfg, nullptr);
    // The apply recorded the path although no file was there, so save needs no argument.
    EXPECT_EQ(current_cfg->save(), 0);
    EXPECT_TRUE(fs::exists(folder + "Nobody.cfg"));
}

TEST_F(SchemeApply, ItemsAreWrittenByOptionName) {
    std::string gamma(custom_gamma_record_size, '\x11');
    // The sixteen letters for "mode" exceed the buffer: size 8 plus 3 leaves the eleven checked
    // below. The custom area item ends up in custom_area_unit and not in a device write, and
    // "other_data" causes no write.
    const std::string items = std::string(R"({"unknown":"01000000","mode":")") +
                              gb::to_hex("ABCDEFGHIJKLMNOP") + R"(","is-split":"01000000",)" +
                              R"("is-custom-gamma_data":")" + gb::to_hex(gamma) +
                              R"(","is-custom-area_data":"02000000","other_data":"05"})";
    write_file(folder + "Dev.cfg", store_file(items));
    // Cleared first because it is a global; the 2 found at the end can then only come from this
    // scheme's "02000000".
    custom_area_unit = 0;
    EXPECT_EQ(take(apply_current_config("Dev", handle, &table)), "A");
    // Restore first, then the items in their order; names the device lacks are passed over.
    EXPECT_EQ(dev.written_options(), (std::vector<SANE_Int>{1, 4, 5, option_custom_gamma}));
    // A string is cut to the option's size + 3 bytes before it is written.
    EXPECT_EQ(dev.bytes_of(4), "ABCDEFGHIJK");
    EXPECT_EQ(dev.bytes_of(5), le(1));
    EXPECT_EQ(dev.bytes_of(option_custom_gamma), gamma);
    EXPECT_EQ(custom_area_unit, 2);
}

TEST_F(SchemeApply, AGivenTextIsAppliedWithoutReplacingTheCurrentStore) {
    EXPECT_EQ(take(apply_current_config("Kept", handle, &table)), "默认设置");
    // Only the address is kept for the comparison; the library still owns the store.
    gb::scanner_cfg* kept = current_cfg;
    dev.writes.clear();
    EXPECT_EQ(
        apply_given_config(store_file(R"({"resolution":"2C010000"})").c_str(), handle, &table), 0);
    EXPECT_EQ(current_cfg, kept);
    EXPECT_EQ(dev.written_options(), (std::vector<SANE_Int>{1, 3}));
    EXPECT_EQ(dev.bytes_of(3), le(300));

    // Text that does not decode: the device is reset, nothing lands in the current directory.
    const fs::path cwd = fs::path(folder) / "cwd";
    fs::create_directories(cwd);
    const fs::path old = fs::current_path();
    // The current directory is moved to an empty folder so that a file written under a relative
    // name would be seen there. It is moved back before the checks.
    fs::current_path(cwd);
    dev.writes.clear();
    EXPECT_EQ(apply_given_config("%%% not a store %%%", handle, &table), 0);
    fs::current_path(old);
    EXPECT_EQ(dev.written_options(), (std::vector<SANE_Int>{1}));
    EXPECT_TRUE(fs::is_empty(cwd));
}

TEST_F(SchemeApply, TheOlderFileIsConvertedBeforeTheDeviceFileIsRead) {
    // The first object is the header and "cur_sel" counts the schemes after it from zero, so 0
    // selects "s". The first title keeps its leading spaces, which the name converter has to strip
    // before it finds "resolution".
    const std::string legacy =
        R"({"Old Dev":[{"cur_sel":0},{"scheme":"s","opts":[{"name":"  分辨率","value":"300"},)"
        R"({"name":"交换正反面","value":"true"}]}]})";
    write_file(folder + "scanner.schm", gb::base64_encode(legacy));
    EXPECT_EQ(take(apply_current_config("Old Dev", handle, &table)), "s");
    EXPECT_TRUE(fs::exists(folder + "scanner.schm_bk"));
    EXPECT_EQ(dev.bytes_of(3), le(300));
}

TEST_F(SchemeApply, WithoutASchemeFolderNothingIsReadOrWrittenInTheCurrentDirectory) {
    // A folder name too long for the scheme folder's buffer: there is no scheme folder.
    const std::string saved = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
    const fs::path cwd = fs::path(folder) / "cwd";
    fs::create_directories(cwd);
    // A bait: if the missing folder were treated as an empty prefix, this file would be found and
    // resolution 200 written.
    write_file((cwd / "Dev.cfg").string(), store_file(R"({"resolution":"C8000000"})"));
    const fs::path old = fs::current_path();
    fs::current_path(cwd);
    setenv("XDG_CONFIG_HOME", ("/tmp/" + std::string(600, 'a')).c_str(), 1);
    const std::string applied = take(apply_current_config("Dev", handle, &table));
    // Called while the environment and the directory are still changed, so that a save under a
    // relative name would land in the watched folder.
    const int saved_status = current_cfg ? current_cfg->save() : -1;
    setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
    fs::current_path(old);
    EXPECT_EQ(applied, "默认设置");
    EXPECT_EQ(dev.written_options(), (std::vector<SANE_Int>{1}));
    // 22 is EINVAL on Linux: the store has no file to save to.
    EXPECT_EQ(saved_status, 22);
    // One entry means that only the bait is there and nothing was added.
    EXPECT_EQ(std::distance(fs::directory_iterator(cwd), fs::directory_iterator()), 1);
}

// Leading spaces are dropped but a tab is kept, as the last case shows, and a title the table does
// not know comes back as it is.
TEST(LegacyConverters, TitlesBecomeOptionNames) {
    struct {
        const char* title;
        const char* option;
    } cases[] = {
        {"  分辨率", "resolution"},
        {"黑白图像反色输出（正常颜色为：0-黑色；1-白色）", "reverse-bw"},
        {"恢复默认设置", "restore"},
        {"对折模式", "fold-type"},
        {"搓纸阈值", "feed-strength-value"},
        {"abc", "abc"},
        {" \tx", "\tx"},
    };
    for (const auto& c : cases) EXPECT_EQ(legacy_option_name(c.title), c.option) << c.title;
}

// Coordinates and gamma become 16.16 fixed point: 10.5 * 65536 = 688128 = 0x000A8000, stored as 00
// 80 0A 00. Values too large for 32 bits stop at INT32_MAX, true and false become four-byte 1 and
// 0, and the mode text stays as it is.
TEST(LegacyConverters, ValueTextsBecomeValueBytes) {
    struct {
        const char* option;
        const char* text;
        std::string bytes;
    } cases[] = {
        {"tl-x", "10.5", std::string("\x00\x80\x0A\x00", 4)},
        {"gamma", "-1", le(-65536)},
        {"br-y", "1e30", le(INT32_MAX)},
        {"resolution", "300", std::string("\x2C\x01\x00\x00", 4)},
        {"resolution", "99999999999", le(INT32_MAX)},
        {"is-split", "true", le(1)},
        {"is-split", "false", le(0)},
        {"mode", "24位彩色", "24位彩色"},
    };
    for (const auto& c : cases) {
        std::string value = c.text;
        legacy_option_value(c.option, value);
        EXPECT_EQ(value, c.bytes) << c.option << " " << c.text;
    }
}
