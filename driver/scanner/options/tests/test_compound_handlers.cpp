// Handlers that keep several options consistent: paper and resolution, moire removal, page and
// source, colour mode, double feed, scan count, sleep, restore and help.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "support/option_test_support.h"

using namespace qarn;
using namespace qarn::test;

using nlohmann::json;

namespace {

// Loads one shipped schema into a fresh option set. The set goes on consulting the host
// afterwards, so set the pid and traits before calling this and keep the host alive longer than
// the result. A failed load is recorded, but the test goes on.
std::unique_ptr<scanner_option_set> load(fake_option_host& host, uint16_t schema) {
    auto o = std::make_unique<scanner_option_set>(host);
    EXPECT_EQ(o->init_settings(shipped_schema(schema)), 0u);
    return o;
}

// Exact comparison with the list the option offers at this moment; other options can shorten or
// extend that list, so ask again after each change.
bool holds(scanner_option_set& o, const char* option, const char* value) {
    for (const auto& v : list_of(o, option))
        if (v == value) return true;
    return false;
}

}  // namespace

TEST(PaperAndResolution, SixHundredDpiExcludesTheLargestPaper) {
    fake_option_host host;
    host.pid = PID_T74_C;  // no exemption: the rule applies
    auto o = load(host, 103);
    // The reload status tells the caller that other options may have changed along with the
    // resolution, so it counts as success here.
    ASSERT_EQ(set_int(*o, "resolution", 600), uint32_t(SCANNER_ERR_RELOAD_OPT_PARAM));
    std::string out;
    // The refused text is replaced in the caller's buffer by the paper still in force. The buffer,
    // the document and the settings word (code 19) must all agree on it.
    EXPECT_EQ(set_text(*o, "paper", "最大扫描尺寸", &out),
              uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
    EXPECT_EQ(out, "匹配原始尺寸");
    EXPECT_EQ(cur_of(*o, "paper"), "匹配原始尺寸");
    EXPECT_EQ(o->settings().field(settings_bits::paper), 19u);

    // The same rule from the other side: at 200 dpi the largest paper is accepted, and then it is
    // the resolution that has to give way. The 600 asked for comes back as 200.
    ASSERT_EQ(set_int(*o, "resolution", 200), uint32_t(SCANNER_ERR_RELOAD_OPT_PARAM));
    ASSERT_EQ(set_text(*o, "paper", "最大扫描尺寸"), uint32_t(SCANNER_ERR_RELOAD_OPT_PARAM));
    int32_t dpi = 0;
    set_int(*o, "resolution", 600, &dpi);
    EXPECT_EQ(dpi, 200);
    EXPECT_EQ(o->settings().resolution, 200);
    EXPECT_EQ(o->document()["resolution"]["cur"], 200);
    EXPECT_EQ(o->document()["margin"]["cur"], 15);  // the margin followed before the refusal

    fake_option_host exempt;
    exempt.pid = PID_T74_A;
    exempt.traits.maxsize_collect_height = true;
    auto e = load(exempt, 103);
    // For this host the two go together: 600 dpi stays set and the largest paper is still
    // accepted, as code 20 instead of the 19 kept above.
    set_int(*e, "resolution", 600);
    EXPECT_EQ(set_text(*e, "paper", "最大扫描尺寸"), uint32_t(SCANNER_ERR_RELOAD_OPT_PARAM));
    EXPECT_EQ(e->settings().field(settings_bits::paper), 20u);
}

TEST(PaperAndResolution, LimitedMaximumSizeDpi) {
    fake_option_host host;
    host.pid = PID_T86_D;
    host.traits = all_features();
    host.traits.maxsize_dpi_limited = true;
    auto o = load(host, 106);
    // Choosing the largest paper lowers the upper end of the resolution range to 300. The current
    // 200 already fits and is left alone.
    ASSERT_EQ(set_text(*o, "paper", "最大扫描尺寸"), uint32_t(SCANNER_ERR_RELOAD_OPT_PARAM));
    EXPECT_EQ(o->document()["resolution"]["range"]["max"], 300);
    EXPECT_EQ(o->document()["resolution"]["cur"], 200);
    int32_t dpi = 0;
    // This is more than a clamp to the range: 250 lies below the maximum of 300 and still becomes
    // 200, while 400 comes down to 300.
    set_int(*o, "resolution", 250, &dpi);
    EXPECT_EQ(dpi, 200);
    set_int(*o, "resolution", 400, &dpi);
    EXPECT_EQ(dpi, 300);
    EXPECT_EQ(o->settings().resolution, 300);
}

TEST(PaperAndResolution, LargestPapersFollowTheResolution) {
    fake_option_host host;
    host.pid = PID_T81_B;
    host.traits = all_features();
    auto o = load(host, 107);
    // The list is taken at 300 dpi, where the large papers are on offer, to have something to
    // compare with after the trip to 600 and back.
    set_int(*o, "resolution", 300);
    const auto before = list_of(*o, "paper");
    set_int(*o, "resolution", 600);
    for (const char* p : {"最大扫描尺寸", "最大扫描尺寸自动裁切", "三联试卷"})
        EXPECT_FALSE(holds(*o, "paper", p)) << p;
    set_int(*o, "resolution", 300);
    const auto after = list_of(*o, "paper");
    // The three papers come back at the end of the list in this fixed order. The equal size shows
    // that none was added twice or left out.
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(std::vector<std::string>(after.end() - 3, after.end()),
              (std::vector<std::string>{"最大扫描尺寸", "最大扫描尺寸自动裁切", "三联试卷"}));

    // The maximum-size rule of the t74 main products moves the collection height instead.
    fake_option_host t74;
    t74.pid = PID_T74_A;
    t74.traits = all_features();
    auto t = load(t74, 103);
    // At 600 dpi the collection height may run from 420 to 690; back at 300 dpi its upper end is
    // 2030 again.
    set_int(*t, "resolution", 600);
    EXPECT_EQ(t->document()["maxsize-collect-height"]["range"]["min"], 420);
    EXPECT_EQ(t->document()["maxsize-collect-height"]["range"]["max"], 690);
    set_int(*t, "resolution", 300);
    EXPECT_EQ(t->document()["maxsize-collect-height"]["range"]["max"], 2030);
    EXPECT_TRUE(holds(*t, "paper", "最大扫描尺寸"));
}

TEST(PaperAndResolution, MoireRemovalCapsTheResolution) {
    fake_option_host host;
    host.pid = PID_T81_B;
    host.traits = all_features();
    auto o = load(host, 107);
    // Moire removal is a plain switch, yet it answers with the reload status because it also
    // rewrites the resolution range, whose maximum drops to 499.
    EXPECT_EQ(set_bool(*o, "is-rid-morr", true), uint32_t(SCANNER_ERR_RELOAD_OPT_PARAM));
    EXPECT_EQ(o->document()["resolution"]["range"]["max"], 499);
    int32_t dpi = 0;
    // A value above the cap is cut to it and not refused: 600 is asked for and 499 is written
    // back.
    set_int(*o, "resolution", 600, &dpi);
    EXPECT_EQ(dpi, 499);
    set_text(*o, "paper", "A4");  // the paper keeps the cap while moire removal is on
    EXPECT_EQ(o->document()["resolution"]["range"]["max"], 499);
    // Switching moire removal off must give the full range back, so the maximum returns from 499
    // to 600.
    set_bool(*o, "is-rid-morr", false);
    EXPECT_EQ(o->document()["resolution"]["range"]["max"], 600);
}

TEST(PaperAndResolution, CustomAreaFollowsThePaper) {
    fake_option_host host;
    host.traits = all_features();
    auto o = load(host, 109);
    // A corner away from zero, so that the checks below can tell whether a change of paper really
    // resets the area.
    set_real(*o, "tl-x", 5);
    set_text(*o, "paper", "A3");
    // The lower right corner takes the size of the paper in millimetres: 297 by 420 for A3, then
    // 210 by 297 for A4.
    EXPECT_EQ(o->settings().area_br_x, 297);
    EXPECT_EQ(o->settings().area_br_y, 420);
    set_text(*o, "paper", "A4");
    const option_settings& s = o->settings();
    EXPECT_EQ(s.area_tl_x, 0);
    EXPECT_EQ(s.area_tl_y, 0);
    EXPECT_EQ(s.area_br_x, 210);
    EXPECT_EQ(s.area_br_y, 297);
    // The ranges follow as well. Both x options are bounded by the paper width and both y options
    // by its height, so tl-y may go up to 297 on A4.
    EXPECT_EQ(o->document()["br-x"]["range"]["max"], 210.0);
    EXPECT_EQ(o->document()["tl-y"]["range"]["max"], 297.0);
    EXPECT_EQ(o->document()["tl-x"]["range"]["min"], 0.0);
    EXPECT_EQ(o->document()["br-y"]["cur"], 297.0);
    EXPECT_EQ(o->document()["tl-x"]["cur"], 0.0);
}

TEST(PaperAndResolution, FamilyRefusalKeepsTheOldPaper) {
    fake_option_host host;
    host.traits = all_features();
    auto o = load(host, 109);
    // Set only after loading, so that the defaults are applied while the host still accepts every
    // paper.
    host.paper_status = SCANNER_ERR_DEVICE_NOT_SUPPORT;
    std::string out;
    // Unlike the 600 dpi rule, a refusal by the host is not passed on as the status. The caller
    // gets the reload status and learns from the buffer that the old paper stayed.
    EXPECT_EQ(set_text(*o, "paper", "A5", &out), uint32_t(SCANNER_ERR_RELOAD_OPT_PARAM));
    EXPECT_EQ(out, "匹配原始尺寸");
    EXPECT_EQ(cur_of(*o, "paper"), "匹配原始尺寸");
    EXPECT_EQ(o->settings().field(settings_bits::paper), 19u);
}

TEST(PaperAndResolution, SizeCheckIsAskedAgainForANewPaper) {
    fake_option_host host;
    host.traits = all_features();
    auto o = load(host, 109);
    set_bool(*o, "is-size-check", true);
    ASSERT_TRUE(o->settings().size_check);
    // Capturing starts after the size check was switched on, so the message found below can only
    // come from the change of paper.
    log_capture log;
    set_text(*o, "paper", "A4");
    EXPECT_TRUE(log.contains("Change paper size-checking: enabled, result is: "));
}

TEST(PageAndSource, SourceAndPageFollowEachOther) {
    fake_option_host host;
    host.traits = all_features();
    auto o = load(host, 109);
    // Choosing the back side of the feeder moves the page option too: its text becomes 背面, its
    // code 6, and the host is told source 3.
    EXPECT_EQ(set_text(*o, "source", "ADF背面"), uint32_t(SCANNER_ERR_RELOAD_OPT_PARAM));
    EXPECT_EQ(cur_of(*o, "page"), "背面");
    EXPECT_EQ(o->settings().field(settings_bits::page), 6u);
    EXPECT_TRUE(host.called("source:3"));
    set_text(*o, "source", "ADF正面");
    EXPECT_EQ(cur_of(*o, "page"), "正面");
    EXPECT_EQ(o->settings().field(settings_bits::page), 0u);

    // Now the page leads. Skipping blank pages needs both sides, so the source turns to duplex,
    // and the setting also notes that blank pages are dropped.
    EXPECT_EQ(set_text(*o, "page", "跳过空白页（发票纸）"), uint32_t(SCANNER_ERR_RELOAD_OPT_PARAM));
    EXPECT_EQ(cur_of(*o, "source"), "ADF双面");
    EXPECT_TRUE(o->settings().page_discards_blank);
    ASSERT_TRUE(holds(*o, "page", "对折"));
    // The effect of this call depends on the page chosen before it. Right after the blank-skipping
    // page it leaves 对折 out of the page list; the same call made with the page at 背面 finds 对折 on
    // offer.
    set_bool(*o, "discardblank", false);
    EXPECT_FALSE(holds(*o, "page", "对折"));
    set_text(*o, "page", "背面");
    EXPECT_EQ(cur_of(*o, "source"), "ADF背面");
    EXPECT_EQ(o->settings().field(settings_bits::page), 6u);
    set_bool(*o, "discardblank", false);
    EXPECT_TRUE(holds(*o, "page", "对折"));
    // Rebuilding the list must not disturb the selected page.
    EXPECT_EQ(cur_of(*o, "page"), "背面");
    set_text(*o, "page", "正面");
    EXPECT_EQ(cur_of(*o, "source"), "ADF正面");
}

TEST(PageAndSource, SingleSideBecomesFrontWhenTheFirmwareTellsThemApart) {
    fake_option_host host;
    host.pid = PID_T72_B;
    auto o = load(host, 102);  // no front/back pages: "单面" stays
    std::string out;
    // Without separate front and back pages the text stays as it was given, and the source still
    // moves to the front side.
    EXPECT_EQ(set_text(*o, "page", "单面", &out), uint32_t(SCANNER_ERR_RELOAD_OPT_PARAM));
    EXPECT_EQ(out, "单面");
    EXPECT_EQ(cur_of(*o, "source"), "ADF正面");

    fake_option_host fb;
    fb.traits = all_features();
    auto f = load(fb, 109);
    // Here front and back are separate pages, so the general text is replaced by 正面 with code 0.
    // The caller sees the replacement in its own buffer.
    EXPECT_EQ(set_text(*f, "page", "单面", &out), uint32_t(SCANNER_ERR_RELOAD_OPT_PARAM));
    EXPECT_EQ(out, "正面");
    EXPECT_EQ(cur_of(*f, "page"), "正面");
    EXPECT_EQ(f->settings().field(settings_bits::page), 0u);
}

TEST(ColourMode, FamilyAnswersDecideTheMode) {
    fake_option_host host;
    host.traits = all_features();
    auto o = load(host, 109);
    // Automatic recognition is chosen first so that a refused change has a mode to fall back to
    // that differs from the one asked for.
    EXPECT_EQ(set_text(*o, "mode", "颜色自动识别"), uint32_t(SCANNER_ERR_RELOAD_OPT_PARAM));
    EXPECT_TRUE(o->settings().auto_color);
    for (uint32_t refusal :
         {uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT), uint32_t(SCANNER_ERR_NOT_EXACT)}) {
        // Either answer of the host must leave everything at automatic: the buffer, the document
        // and code 3 in the settings word. The caller gets the reload status, not the host's code.
        host.color_status = refusal;
        std::string out;
        EXPECT_EQ(set_text(*o, "mode", "黑白", &out), uint32_t(SCANNER_ERR_RELOAD_OPT_PARAM));
        EXPECT_EQ(out, "颜色自动识别");
        EXPECT_EQ(cur_of(*o, "mode"), "颜色自动识别");
        EXPECT_EQ(o->settings().field(settings_bits::color_mode), 3u);
    }
    // With the host accepting again the same request goes through. The mode code becomes 0, and
    // the separate automatic flag has to be cleared with it.
    host.color_status = 0;
    set_text(*o, "mode", "黑白");
    EXPECT_FALSE(o->settings().auto_color);
    EXPECT_EQ(o->settings().field(settings_bits::color_mode), 0u);
}

TEST(DoubleFeed, RefusalReportsTheHandlingInForce) {
    fake_option_host host;
    host.traits = all_features();
    auto o = load(host, 109);
    ASSERT_EQ(set_text(*o, "double-feed", "上传图像并校验"), 0u);
    // The option keeps its own code 3, while the host only receives a 1 for this handling.
    EXPECT_EQ(o->settings().double_feed, 3);
    EXPECT_TRUE(host.called("double-feed:1"));
    // The handler looks at the traits on each call, so taking this one away after loading is
    // enough to make the next request fail.
    host.traits.double_img = false;
    // A handling that remains possible is put in force first, so the refusal has a value to report
    // that is not the one refused.
    set_text(*o, "double-feed", "丢弃图像并停止扫描");
    std::string out;
    EXPECT_EQ(set_text(*o, "double-feed", "上传图像并校验", &out),
              uint32_t(SCANNER_ERR_DEVICE_NOT_SUPPORT));
    EXPECT_EQ(out, "丢弃图像并停止扫描");
    EXPECT_EQ(cur_of(*o, "double-feed"), "丢弃图像并停止扫描");
    EXPECT_EQ(o->settings().double_feed, 0);
}

TEST(WriteBack, ShortBuffersLearnTheSizeNeeded) {
    fake_option_host host;
    host.traits = all_features();
    auto o = load(host, 109);
    value_buffer b = value_buffer::text("x", 1);
    // Room for one character and its terminator, while the text to write back needs more. In UTF-8
    // 无 takes three bytes, so with the terminator the length is raised from 2 to 4.
    b.length = 2;
    EXPECT_EQ(o->setting_dispatch("sharpen", b.data(), &b.length),
              uint32_t(SCANNER_ERR_INSUFFICIENT_MEMORY));
    EXPECT_EQ(b.length, 4u);  // "无" and its terminator
    EXPECT_EQ(cur_of(*o, "sharpen"), "无");
}

TEST(FeedingAndSleep, ScanCountSleepAndDirection) {
    fake_option_host host;
    host.traits = all_features();
    auto o = load(host, 103);
    set_int(*o, "scan-count", 5);
    // The count is remembered but not used while scanning is continuous: the settings keep -1.
    // Changing the scan mode below picks up the stored 5 without setting it again.
    EXPECT_EQ(o->settings().scan_count, -1);
    set_text(*o, "scan-mode", "扫描指定张数");
    EXPECT_EQ(o->settings().scan_count, 5);
    // In the counted mode a new number reaches the settings at once. Returning to continuous
    // scanning puts -1 back.
    set_int(*o, "scan-count", 7);
    EXPECT_EQ(o->settings().scan_count, 7);
    set_text(*o, "scan-mode", "连续扫描");
    EXPECT_EQ(o->settings().scan_count, -1);

    std::string out;
    EXPECT_EQ(set_text(*o, "time-to-sleep", "五分钟", &out), 0u);
    // One choice, two units: the host gets 300 seconds while the settings keep 5 minutes.
    EXPECT_TRUE(host.called("sleep:300"));
    EXPECT_EQ(o->settings().sleep_minutes, 5);
    EXPECT_EQ(out, "五分钟");
    set_text(*o, "time-to-sleep", "不休眠");
    // No sleep is -1 for the host but 0 in the settings, so the two numbers cannot be compared
    // directly.
    EXPECT_TRUE(host.called("sleep:-1"));
    EXPECT_EQ(o->settings().sleep_minutes, 0);

    set_text(*o, "direction", "自动文本方向识别");
    EXPECT_EQ(o->settings().field(settings_bits::direction), 4u);
    // Text recognition is switched on in the host along with the choice, and any fixed angle has
    // to switch it off again, as 90° does below.
    EXPECT_TRUE(host.called("text-direction:1"));
    set_text(*o, "direction", "90°");
    EXPECT_TRUE(host.called("text-direction:0"));

    EXPECT_EQ(set_text(*o, "feed-strength", "强"), 0u);
    EXPECT_EQ(o->settings().feed_mode, 2);
    set_bool(*o, "is-auto-strength", true);
    // The call reports success although the strength does not change, so the status alone does not
    // show whether the value took effect.
    EXPECT_EQ(set_text(*o, "feed-strength", "弱"), 0u);
    EXPECT_EQ(o->settings().feed_mode, 2);  // ignored while the strength is automatic
}

TEST(Restore, AppliesEveryDefaultAgain) {
    fake_option_host host;
    host.traits = all_features();
    auto o = load(host, 103);
    // Three options and one table entry are moved off their defaults, so that each check below
    // fails if restore leaves it out.
    set_int(*o, "brightness", 10);
    set_text(*o, "mode", "黑白");
    set_text(*o, "paper", "A4");
    o->settings().custom_gamma_table[40] = 99;
    unsigned len = 0;
    // Restore takes no value, hence the null buffer and zero length. Its status tells the caller
    // that the whole configuration is to be read again.
    EXPECT_EQ(o->setting_dispatch("restore", nullptr, &len),
              uint32_t(SCANNER_ERR_CONFIGURATION_CHANGED));
    EXPECT_TRUE(o->settings_ready());
    EXPECT_EQ(o->settings().brightness, 142);
    EXPECT_EQ(cur_of(*o, "mode"), "24位彩色");
    EXPECT_EQ(cur_of(*o, "paper"), "匹配原始尺寸");
    const auto& gamma = o->settings().custom_gamma_table;
    // The checks fit 32 leading entries followed by repeated ramps from 0 to 255. Entry 40 is 40 -
    // 32 = 8, which replaces the 99 written above, and entry 332 is 300 % 256 = 44.
    ASSERT_EQ(gamma.size(), 1312u);
    EXPECT_EQ(gamma[31], 0);
    EXPECT_EQ(gamma[32], 0);
    EXPECT_EQ(gamma[40], 8);
    EXPECT_EQ(gamma[32 + 300], 300 % 256);
}

TEST(Help, OpensAnExistingDocumentOnly) {
    fake_option_host host;
    auto o = load(host, 109);
    log_capture log;
    host.help_path = "/nonexistent/help.pdf";
    unsigned len = 0;
    // A missing document is found before the host is asked to open it, so the host's list of
    // opened files stays empty.
    EXPECT_EQ(o->setting_dispatch("help", nullptr, &len), uint32_t(SCANNER_ERR_OPEN_FILE_FAILED));
    EXPECT_TRUE(log.contains("Open help file fail, not find file: /nonexistent/help.pdf."));
    EXPECT_TRUE(host.opened.empty());
    temp_folder dir;
    host.help_path = dir.write("help.pdf", "%PDF");
    EXPECT_EQ(o->setting_dispatch("help", nullptr, &len), 0u);
    EXPECT_EQ(host.opened, std::vector<std::string>{host.help_path});
    EXPECT_TRUE(log.contains("ScanSettings help document path is: " + host.help_path));
}

namespace {

// Waits (bounded) for a file the opener writes; its text, or empty.
std::string wait_for_text(const std::string& path) {
    std::string content;
    // Up to 500 tries with 10 ms between them, about five seconds in all. An empty file counts as
    // not written yet, so this cannot tell an empty record from a missing one.
    for (int i = 0; i < 500 && content.empty(); ++i) {
        std::ifstream in(path);
        content.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        if (content.empty()) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return content;
}

void write_text(const temp_folder& dir, const std::string& name, const std::string& text) {
    dir.write(name, std::vector<uint8_t>(text.begin(), text.end()));
}

// An opener script that records its arguments in `record`.
std::string recording_opener(temp_folder& dir, const std::string& name, const std::string& record) {
    // The script writes the number of arguments and the first one to a temporary name, then
    // renames it, so a waiting reader never sees half a record. The mv has a full path because one
    // test replaces PATH. The record path stands in single quotes and must not contain one.
    const std::string opener = "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" > '" + record +
                               ".tmp'\n/bin/mv '" + record + ".tmp' '" + record + "'\n";
    const std::string script = dir.write(name, std::vector<uint8_t>(opener.begin(), opener.end()));
    // The script has to be executable to be started, and 0755 also keeps it writable by its owner
    // alone, whatever the umask.
    chmod(script.c_str(), 0755);
    return script;
}

}  // namespace

// first.cfg and the opener it names are root's or this user's alone to change, in folders
// likewise: a first.cfg others may change is not read, and an opener planted by another user in
// a shared folder, given to another user, or of ours in a folder all may write is refused.
TEST(Help, AnOpenerOrFirstCfgOthersMayChangeIsRefused) {
    temp_folder dir;
    // The folder itself must give no ground for refusal, and the other user in the root branch has
    // to be able to pass through it.
    chmod(dir.path().c_str(), 0755);
    const std::string shared = dir.path() + "/shared";
    ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
    // The mode given to mkdir is cut by the umask, so it is set again here: writable by everyone,
    // with the sticky bit, like the usual shared temporary folder.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    const std::string record = dir.path() + "/args.txt";
    const std::string ours = recording_opener(dir, "bin/opener", record);
    ASSERT_EQ(chmod((dir.path() + "/bin").c_str(), 0755), 0);
    // Each program is paired with the reason the log must give. The first is our own file, so only
    // its folder speaks against it.
    std::vector<std::pair<std::string, std::string>> refused = {
        {recording_opener(dir, "shared/mine", record), "folder writable by others"}};
    if (geteuid() == 0) {  // what another user owns can be made only by root here
        // This file lies in a folder only we may write to, so its owner alone leads to the
        // refusal.
        const std::string given = recording_opener(dir, "bin/given", record);
        ASSERT_EQ(chown(given.c_str(), 65534, 65534), 0);
        refused.push_back({given, "owned by another user"});
        const std::string planted = shared + "/planted";
        // The copy runs as the other user, so that user really creates the file. Its folder is
        // writable by everyone too, but the reason expected below is the owner.
        const std::string plant =
            "setpriv --reuid=65534 --regid=65534 --clear-groups -- /bin/cp " + ours + " " + planted;
        ASSERT_EQ(std::system(plant.c_str()), 0);
        refused.push_back({planted, "owned by another user"});
    }
    const std::string cfg = dir.path() + "/first.cfg";
    for (const auto& [program, why] : refused) {
        // A new capture for each program, so a message left by the previous one cannot satisfy the
        // check.
        log_capture log;
        write_text(dir, "first.cfg", "[programs]\nopen=" + program + "\n");
        EXPECT_EQ(desktop_opener_program(cfg), "") << program;
        EXPECT_TRUE(log.contains("The desktop opener '" + program +
                                 "' ([programs] open) is refused: " + why + "."))
            << program;
        // A refused opener yields an empty path, and opening with an empty path must fail without
        // falling back to another program.
        EXPECT_FALSE(open_with_program(desktop_opener_program(cfg), "/some/manual.pdf")) << program;
    }
    EXPECT_NE(access(record.c_str(), F_OK), 0) << "no refused opener ran";

    // The counterpart: our own script in a folder of mode 0755 is accepted, which shows that the
    // refusals come from the ownership and the modes.
    write_text(dir, "first.cfg", "[programs]\nopen=" + ours + "\n");
    EXPECT_EQ(desktop_opener_program(cfg), ours);
    ASSERT_EQ(chmod(cfg.c_str(), 0666), 0);
    log_capture log;
    // An ignored first.cfg counts as no setting, so the default opener is used. A refused opener
    // inside a readable first.cfg gives an empty path instead.
    EXPECT_EQ(desktop_opener_program(cfg), "/usr/bin/xdg-open");
    EXPECT_TRUE(
        log.contains("'" + cfg + "' is not read for the desktop opener: writable by others."));
}

TEST(Help, TheDesktopOpenerGetsThePathAsOneArgumentWithoutAShell) {
    temp_folder dir;
    const std::string record = dir.path() + "/args.txt";
    const std::string script = recording_opener(dir, "bin/opener", record);
    // Spaces, a semicolon and a command substitution would all be interpreted by a shell. The
    // record must show a count of 1 and the name unchanged.
    const std::string odd = dir.path() + "/manual; touch injected $(id).pdf";
    EXPECT_TRUE(open_with_program(script, odd));
    EXPECT_EQ(wait_for_text(record), "1\n" + odd + "\n");
    EXPECT_NE(access((dir.path() + "/injected").c_str(), F_OK), 0);
}

TEST(Help, TheOpenerIsAnAbsolutePathFromTheSettingNeverOnePathFinds) {
    temp_folder dir;
    // The default a user gets, and a setting of first.cfg.
    const std::string cfg = dir.path() + "/first.cfg";
    // No first.cfg exists yet at this point, so this is the built-in default.
    EXPECT_EQ(desktop_opener_program(cfg), "/usr/bin/xdg-open");
    write_text(dir, "first.cfg", "[programs]\nopen=/opt/viewer/open\n");
    // The test puts no program at this path; the setting still comes back as written.
    EXPECT_EQ(desktop_opener_program(cfg), "/opt/viewer/open");
    log_capture log;
    write_text(dir, "first.cfg", "[programs]\nopen=xdg-open\n");
    // A bare name does not lead to the default opener. The result is empty, and the log says why.
    EXPECT_EQ(desktop_opener_program(cfg), "");
    EXPECT_TRUE(
        log.contains("The desktop opener 'xdg-open' ([programs] open) is not an "
                     "absolute path."));

    // A bare name is not looked up on PATH, even where PATH holds a program of that name.
    const std::string record = dir.path() + "/args.txt";
    recording_opener(dir, "bin/xdg-open", record);
    const char* old_path = std::getenv("PATH");
    // Copied before the change, because the pointer from getenv need not stay valid after setenv.
    const std::string saved = old_path ? old_path : "";
    setenv("PATH", (dir.path() + "/bin").c_str(), 1);
    const bool started = open_with_program("xdg-open", "/some/manual.pdf");
    // PATH is put back before anything is checked, so later tests run with the usual one whatever
    // the result.
    setenv("PATH", saved.c_str(), 1);
    EXPECT_FALSE(started);
    // A program started by mistake would run beside the test, so it gets a moment to leave its
    // record before the absence is checked.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NE(access(record.c_str(), F_OK), 0);
}
