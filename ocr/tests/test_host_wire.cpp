// The host engine's side of the wire against a scriptable fake host: the command line and list
// file, the lines on the host's standard error however they are cut, STOP on its standard input,
// the exit code, and a host that dies or hangs.
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <thread>

#include "QarnImgProc.h"
#include "host_lines.h"
#include "support/ocr_test_support.h"

using namespace qarn::ocr;
using namespace qarn::ocr::test;

namespace {

class HostWire : public quiet_test {
protected:
    void SetUp() override {
        quiet_test::SetUp();
        folder_ = fresh_folder("host-wire");
        record_ = folder_ + "/record.txt";
        output_ = folder_ + "/stderr.bin";
        use_registry({"OcrHostPath=" + test_binary("ocr_fake_host"), "OcrHostIdleSeconds=1"});
        ASSERT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_YUNMAI, &mgr_), 0u);
        page_ = to_image(draw_page({"wire"}, "DejaVu Sans", 12, 300, 200), LUMO_IMAGE_RGB,
                         LUMO_ORIGIN_TOP_LEFT);
        ASSERT_NE(page_, nullptr);
        setenv("FAKE_HOST_RECORD", record_.c_str(), 1);
        setenv("FAKE_HOST_STDERR", output_.c_str(), 1);
        host("", {});
    }
    void TearDown() override {
        EXPECT_EQ(LumoImgProc_DestroyOCRMgr(mgr_), 0u);
        LumoBase_DestroyImage(page_);
        for (const char* name : {"FAKE_HOST_RECORD", "FAKE_HOST_STDERR", "FAKE_HOST_CHUNK",
                                 "FAKE_HOST_PAUSE_US", "FAKE_HOST_ACTION", "FAKE_HOST_EXIT"})
            unsetenv(name);
        clear_registry();
        EXPECT_TRUE(no_children()) << "a host was left behind";
        quiet_test::TearDown();
    }

    // What the next host writes on its standard error, and how.
    void host(const std::string& output,
              const std::vector<std::pair<const char*, std::string>>& settings) {
        std::ofstream(output_, std::ios::binary) << output;
        std::remove(record_.c_str());
        for (const char* name :
             {"FAKE_HOST_CHUNK", "FAKE_HOST_PAUSE_US", "FAKE_HOST_ACTION", "FAKE_HOST_EXIT"})
            unsetenv(name);
        for (const auto& [name, value] : settings) setenv(name, value.c_str(), 1);
    }
    std::string record() const { return read_file(record_); }

    // The one block of a text recognition, or the failure code as text.
    std::string text_of_page() {
        LumoOCRRet result = nullptr;
        const LumoUInt rc = LumoImgProc_ImageOCR(mgr_, page_, &result);
        if (rc != 0) return "rc=" + std::to_string(rc);
        const char* text = nullptr;
        LumoUInt count = 0;
        EXPECT_EQ(LumoImgProc_GetOCRRetBlockCount(result, &count), 0u);
        EXPECT_EQ(count, 1u);
        EXPECT_EQ(LumoImgProc_GetOCRRetBlockText(result, 0, &text), 0u);
        std::string block = text;
        LumoImgProc_DestroyOCRRet(result);
        return block;
    }

    LumoOCRMgr mgr_ = nullptr;
    LumoImage page_ = nullptr;
    std::string folder_, record_, output_;
};

std::string big_text() {
    std::string text;
    for (int line = 0; text.size() < 1024 * 1024; ++line)
        text += "line " + std::to_string(line) + " of the recognised page\n";
    return text;
}

TEST_F(HostWire, AMegabyteResultWithLineBreaksArrivesIntactHoweverItIsCut) {
    const std::string text = big_text();
    for (const char* chunk : {"0", "4096", "1"}) {
        host("\nPROGRESS: 100\n\nRESULT: " + text + "\n", {{"FAKE_HOST_CHUNK", chunk}});
        const std::string block = text_of_page();
        ASSERT_EQ(block.size(), text.size() + 2) << chunk;
        EXPECT_TRUE(block == " " + text + "\n") << chunk;
    }
}

TEST_F(HostWire, ModeOneRunsTheHostWithTheListFileInItsOwnFolder) {
    host("\nRESULT: words\n", {});
    EXPECT_EQ(text_of_page(), " words\n");
    const std::string got = record();
    const std::string program = test_binary("ocr_fake_host");
    EXPECT_EQ(got.find("arg=" + program + "\narg=1\narg=" + temp_folder()), 0u) << got;
    EXPECT_NE(got.find(".txt\ncwd=" + program.substr(0, program.rfind('/')) + "\n"),
              std::string::npos)
        << got;
    // The list names the one temporary JPEG, ended by a lone "\n".
    const size_t list = got.find("list=") + 5;
    const std::string line = got.substr(list, got.find('\n', list) - list + 1);
    EXPECT_EQ(line.rfind(temp_folder(), 0), 0u) << line;
    EXPECT_EQ(line.substr(line.size() - 5), ".jpg\n");
}

TEST_F(HostWire, TheHostHasTheCallersCodePageAndItsTextComesBackInIt) {
    const std::vector<std::pair<LumoUInt, std::string>> rows = {
        {1252, " caf\xe9\n"}, {936, " \xc9\xa8\xc3\xe8\n"}, {65001, " 扫描\n"}};
    for (const auto& [code_page, wanted] : rows) {
        ASSERT_EQ(LumoBase_SetAnsiCodePage(code_page), 0u);
        host(code_page == 1252 ? "\nRESULT: café\n" : "\nRESULT: 扫描\n", {});
        const std::string block = text_of_page();
        LumoBase_SetAnsiCodePage(65001);
        EXPECT_EQ(block, wanted) << code_page;
        EXPECT_NE(record().find("\ncodepage=" + std::to_string(code_page) + "\n"),
                  std::string::npos)
            << record();
    }
}

TEST_F(HostWire, RelativePathsAreMadeAbsoluteBeforeTheHostStarts) {
    // The caller works in the registry stand-in's folder and names both relative to it.
    const std::string registry = std::getenv("QARN_REGISTRY");
    const std::string folder = registry.substr(0, registry.rfind('/'));
    char saved[4096] = "";
    ASSERT_NE(getcwd(saved, sizeof saved), nullptr);
    ASSERT_EQ(chdir(folder.c_str()), 0);
    setenv("QARN_REGISTRY", "registry.ini", 1);
    host("", {});
    const LumoUInt rc = LumoImgProc_ImageOCRToFile(mgr_, page_, 4, "rel.pdf");
    setenv("QARN_REGISTRY", registry.c_str(), 1);
    ASSERT_EQ(chdir(saved), 0);
    EXPECT_EQ(rc, 0u);
    const std::string got = record();
    EXPECT_NE(got.find("\narg=" + folder + "/rel.pdf\narg=pdf\n"), std::string::npos) << got;
    EXPECT_NE(got.find("\nregistry=" + registry + "\n"), std::string::npos) << got;
}

TEST_F(HostWire, AStopEndsAHostThatGoesOnPrintingWithinTheGrace) {
    host("", {{"FAKE_HOST_ACTION", "chatter"}});
    ASSERT_EQ(LumoImgProc_AddToImageOCRList(mgr_, page_), 0u);
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        LumoImgProc_StopOcr(mgr_);
    });
    const auto begin = std::chrono::steady_clock::now();
    const std::string out = folder_ + "/chatter.pdf";
    EXPECT_EQ(LumoImgProc_ImageListOCRToFile(mgr_, 4, out.c_str(), nullptr, nullptr), 0x3003u);
    stopper.join();
    // The idle time never runs out here: only the bound after STOP ends the host.
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(6));
    EXPECT_TRUE(no_children());
}

TEST_F(HostWire, EachProgressLineReachesTheCallbackOnceHoweverItIsCut) {
    std::string lines;
    std::vector<int> wanted;
    for (int value = 0; value <= 100; value += 5) {
        lines += "\nPROGRESS: " + std::to_string(value) + "\n";
        wanted.push_back(value);
    }
    for (const auto& [chunk, pause] : std::vector<std::pair<const char*, const char*>>{
             {"0", "0"}, {"3", "2000"}, {"1", "300"}, {"4096", "0"}}) {
        host(lines, {{"FAKE_HOST_CHUNK", chunk}, {"FAKE_HOST_PAUSE_US", pause}});
        ASSERT_EQ(LumoImgProc_AddToImageOCRList(mgr_, page_), 0u);
        std::vector<int> seen;
        const std::string out = folder_ + "/list.pdf";
        ASSERT_EQ(LumoImgProc_ImageListOCRToFile(
                      mgr_, 0, out.c_str(),
                      [](int32_t value, void* param) {
                          static_cast<std::vector<int>*>(param)->push_back(value);
                      },
                      &seen),
                  0u);
        EXPECT_EQ(seen, wanted) << "chunk " << chunk;
    }
}

TEST_F(HostWire, TwoStopsWriteOneStopLineAndAStopBeforeTheRunIsForgotten) {
    host("", {{"FAKE_HOST_ACTION", "wait-stop"}, {"FAKE_HOST_EXIT", "3"}});
    ASSERT_EQ(LumoImgProc_AddToImageOCRList(mgr_, page_), 0u);
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(150));
        EXPECT_EQ(LumoImgProc_StopOcr(mgr_), 0u);
        EXPECT_EQ(LumoImgProc_StopOcr(mgr_), 0u);
    });
    const auto begin = std::chrono::steady_clock::now();
    const std::string out = folder_ + "/stopped.pdf";
    EXPECT_EQ(LumoImgProc_ImageListOCRToFile(mgr_, 4, out.c_str(), nullptr, nullptr), 0x3003u);
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(3));
    EXPECT_NE(record().find("\nstdin=STOP\n\n"), std::string::npos) << record();

    // Set before the next run, the flag is cleared when it starts.
    EXPECT_EQ(LumoImgProc_StopOcr(mgr_), 0u);
    host("\nRESULT: kept\n", {{"FAKE_HOST_ACTION", "listen"}});
    EXPECT_EQ(text_of_page(), " kept\n");
    EXPECT_NE(record().find("\nstdin=\n"), std::string::npos) << record();
}

TEST_F(HostWire, TheAngleGivesTheDirectionAndOthersLeaveIt) {
    const std::vector<std::pair<std::string, LumoUInt>> rows = {
        {"\nANGLE: 0\n", 1},   {"\nANGLE: 90\n", 3},  {"\nANGLE: 180\n", 4},
        {"\nANGLE: 270\n", 2}, {"\nANGLE: 45\n", 77}, {"\nPROGRESS: 3\n", 1},
        {"\nANGLE: 18", 77},   {"\nANGLE:-90\n", 77}, {"\nANGLE: +90\n", 3}};
    for (const auto& [output, direction] : rows) {
        host(output, {{"FAKE_HOST_CHUNK", "1"}});
        LumoUInt got = 77;
        EXPECT_EQ(LumoImgProc_ImageTextDirectOCR(mgr_, page_, &got), 0u) << output;
        EXPECT_EQ(got, direction) << output;
        EXPECT_NE(record().find("\narg=3\n"), std::string::npos);
    }
}

TEST_F(HostWire, FileModeSendsTheFormatNameAndThePathUnchanged) {
    const std::vector<std::pair<LumoUInt, const char*>> rows = {
        {1, "doc"}, {2, "xls"}, {3, "txt"}, {4, "pdf"},  {5, "ofd"},
        {6, "ppt"}, {7, "doc"}, {8, "xml"}, {9, "html"}, {10, "csv"}};
    const std::string out = folder_ + "/report name.rtf";
    for (const auto& [type, format] : rows) {
        host("", {});
        EXPECT_EQ(LumoImgProc_ImageOCRToFile(mgr_, page_, type, out.c_str()), 0u);
        EXPECT_NE(record().find(".txt\narg=" + out + "\narg=" + format + "\ncwd="),
                  std::string::npos)
            << record();
    }
    host("", {});
    const std::string csv = folder_ + "/table.CSV";
    EXPECT_EQ(LumoImgProc_ImageOCRToFile(mgr_, page_, 0, csv.c_str()), 0u);
    EXPECT_NE(record().find("\narg=csv\n"), std::string::npos);
    host("", {});
    EXPECT_EQ(LumoImgProc_ImageOCRToFile(mgr_, page_, 11, out.c_str()), 3u);
    EXPECT_EQ(LumoImgProc_ImageOCRToFile(mgr_, page_, 0, "/a.b/report"), 3u);
    EXPECT_EQ(record(), "") << "no host for a refused call";
}

TEST_F(HostWire, AFailingKilledOrHungHostEndsTheRunWithNothingLeft) {
    struct row {
        const char* action;
        const char* exit;
    };
    for (const row& r :
         {row{"exit", "3"}, row{"exit", "2"}, row{"kill-self", "0"}, row{"hang", "0"}}) {
        host("\nPROGRESS: 1\n\nRESULT: partial",
             {{"FAKE_HOST_ACTION", r.action}, {"FAKE_HOST_EXIT", r.exit}});
        ASSERT_EQ(LumoImgProc_AddToImageOCRList(mgr_, page_), 0u);
        ASSERT_EQ(LumoImgProc_AddToImageOCRList(mgr_, page_), 0u);
        const auto begin = std::chrono::steady_clock::now();
        const std::string out = folder_ + "/failed.pdf";
        EXPECT_EQ(LumoImgProc_ImageListOCRToFile(mgr_, 4, out.c_str(), nullptr, nullptr), 0x3003u)
            << r.action;
        // A hung host has the idle time (1 s here) and the grace after STOP.
        EXPECT_LT(std::chrono::steady_clock::now() - begin, std::chrono::seconds(6));
        EXPECT_EQ(entries(temp_folder()), std::vector<std::string>{}) << r.action;
        EXPECT_TRUE(no_children()) << r.action;
        EXPECT_EQ(LumoImgProc_ImageListOCRToFile(mgr_, 4, out.c_str(), nullptr, nullptr), 1u)
            << "the list is emptied";
        host("\nRESULT: x", {{"FAKE_HOST_ACTION", r.action}, {"FAKE_HOST_EXIT", r.exit}});
        EXPECT_EQ(text_of_page(), "rc=12291") << r.action;
    }
}

TEST_F(HostWire, AHostThatKeepsReportingProgressIsNotIdle) {
    // Progress every 300 ms for 3.6 s against an idle limit of 1 s (and 2 s of grace after
    // STOP): each line restarts the idle clock, so the result arrives.
    std::string lines;
    for (int i = 0; i < 12; ++i) lines += "\nPROGRESS: " + std::to_string(10 + 7 * i) + "\n";
    const std::string result = "\nRESULT: done\n";
    ASSERT_EQ(result.size(), 14u);
    ASSERT_EQ(lines.size(), 12 * result.size());
    host(lines + result, {{"FAKE_HOST_CHUNK", "14"}, {"FAKE_HOST_PAUSE_US", "300000"}});
    EXPECT_EQ(text_of_page(), " done\n");
}

TEST_F(HostWire, ASuccessWithoutItsLineGivesAnEmptyBlockOrUpright) {
    host("\nPROGRESS: 9\nnoise\n", {});
    EXPECT_EQ(text_of_page(), "");
    LumoUInt direction = 77;
    EXPECT_EQ(LumoImgProc_ImageTextDirectOCR(mgr_, page_, &direction), 0u);
    EXPECT_EQ(direction, 1u);
}

TEST_F(HostWire, StopToAHostThatClosedItsInputDoesNotRaiseSigpipe) {
    // The test runner may have ignored the signal; a caller may not have.
    void (*saved)(int) = signal(SIGPIPE, SIG_DFL);
    host("", {{"FAKE_HOST_ACTION", "close-stdin"}});
    ASSERT_EQ(LumoImgProc_AddToImageOCRList(mgr_, page_), 0u);
    std::thread stopper([this] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        LumoImgProc_StopOcr(mgr_);
    });
    const std::string out = folder_ + "/x.pdf";
    // With SIGPIPE's default action the test program would end here.
    EXPECT_EQ(LumoImgProc_ImageListOCRToFile(mgr_, 4, out.c_str(), nullptr, nullptr), 0u);
    stopper.join();
    signal(SIGPIPE, saved);
}

TEST_F(HostWire, AMissingOrNonExecutableHostIsNotFound) {
    const std::string plain = folder_ + "/OcrHost";
    std::ofstream(plain) << "not a program";
    chmod(plain.c_str(), 0644);
    for (const std::string& path : {folder_ + "/none/OcrHost", plain, folder_}) {
        use_registry({"OcrHostPath=" + path});
        LumoOCRMgr mgr = nullptr;
        EXPECT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_YUNMAI, &mgr), 9u) << path;
        EXPECT_EQ(mgr, nullptr);
    }
}

TEST(HostLines, LinesKeepTheirMeaningWhereverThePiecesAreCut) {
    const std::string output =
        "\nPROGRESS: 12\r\n\nPROGRESS:  34\nunknown line\n\nANGLE: 270\n\nPROGRESS: 56"
        "\nRESULT: a\nb PROGRESS: 99\n";
    for (size_t piece = 1; piece <= output.size(); ++piece) {
        std::vector<int> progress;
        std::string result;
        int angle = -1;
        OcrHostLineReader reader(OcrHostLineTargets{
            [](int32_t v, void* p) { static_cast<std::vector<int>*>(p)->push_back(v); }, &progress,
            &result, &angle});
        for (size_t at = 0; at < output.size(); at += piece)
            reader.feed(output.data() + at, std::min(piece, output.size() - at));
        reader.finish();
        EXPECT_EQ(progress, (std::vector<int>{12, 34, 56})) << piece;
        EXPECT_EQ(angle, 270) << piece;
        EXPECT_EQ(result, " a\nb PROGRESS: 99\n") << piece;
    }
}

TEST(HostLines, AnUnfinishedLastLineIsParsedWhenTheOutputEnds) {
    std::vector<int> progress;
    int angle = 0;
    OcrHostLineReader reader(OcrHostLineTargets{
        [](int32_t v, void* p) { static_cast<std::vector<int>*>(p)->push_back(v); }, &progress,
        nullptr, &angle});
    const std::string output = "\nPROGRESS: 7\n\nPROGRESS:\n\nPROGRESS: 8\n\nANGLE: 9";
    reader.feed(output.data(), output.size());
    EXPECT_EQ(angle, 0) << "an angle is read once its line is whole";
    reader.finish();
    EXPECT_EQ(progress, (std::vector<int>{7, 8})) << "a bare keyword reports nothing";
    EXPECT_EQ(angle, 90 / 10);
}

}  // namespace
