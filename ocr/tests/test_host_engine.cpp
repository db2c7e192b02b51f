// The host engine with the defaults a user gets: the built OcrHost over the kit's Tesseract
// stand-in reads a page's words, finds the same direction as the in-process engine, writes
// searchable PDF, OFD and text documents, and stops a long list when asked.
#include <iconv.h>

#include <QImage>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "QarnImgFmt.h"
#include "QarnImgProc.h"
#include "support/ocr_test_support.h"

using namespace qarn::ocr::test;

namespace {

// Drives the host engine through the same public calls as the in-process one, on pages drawn for
// each test, and compares words, directions and written files. Every test gets a new manager, and
// the fixture destroys it before checking that no child process is left. Tests release their own
// images and any further manager they create. Progress and stopping are observed through a
// callback that receives a plain pointer to the test's own data.
const std::vector<std::string> lines = {
    "The quick brown fox jumps over the lazy dog.", "Scanning documents with automatic rotation",
    "keeps every page readable for its reader.",    "Invoices, letters and contracts are sorted",
    "by the driver before they reach the folder.",  "Seven bright lanterns hung above the market.",
};

std::string gbk_to_utf8(const std::string& gbk) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    // Room for the growth from two bytes in GBK to three in UTF-8: eight Chinese characters are 16
    // bytes in and 24 out, with 36 reserved.
    std::string out(gbk.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(gbk.data());
    size_t in_left = gbk.size();
    char* dst = out.data();
    size_t dst_left = out.size();
    // Moves dst forward and lowers dst_left as it writes. It stops at a byte sequence it cannot
    // convert, so the result is then the part before it.
    iconv(cd, &in, &in_left, &dst, &dst_left);
    iconv_close(cd);
    // Cuts off what was not used: 36 reserved with 12 left gives 24 bytes.
    out.resize(out.size() - dst_left);
    return out;
}

class HostEngine : public quiet_test {
protected:
    void SetUp() override {
        quiet_test::SetUp();
        // Comes before the manager is created, so that the manager starts from the defaults.
        clear_registry();
        ASSERT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_YUNMAI, &mgr_), 0u);
    }
    void TearDown() override {
        // The manager has to go before the check for children, since its host process may live as
        // long as it does.
        EXPECT_EQ(LumoImgProc_DestroyOCRMgr(mgr_), 0u);
        EXPECT_TRUE(no_children());
        quiet_test::TearDown();
    }
    static std::string text_of(LumoOCRMgr mgr, LumoImage image) {
        LumoOCRRet result = nullptr;
        // A failed call gives an empty string, which later shows up as no words found.
        if (LumoImgProc_ImageOCR(mgr, image, &result) != 0) return "";
        const char* text = nullptr;
        LumoImgProc_GetOCRRetBlockText(result, 0, &text);
        // Copied before the result is destroyed, because the text pointer comes from that result.
        std::string block = text ? text : "";
        LumoImgProc_DestroyOCRRet(result);
        return block;
    }
    LumoOCRMgr mgr_ = nullptr;
};

TEST_F(HostEngine, EngineThreeAndTheAutomaticChoiceReadAPagesWords) {
    LumoImage page = to_image(draw_page(lines, "DejaVu Sans", 14, 1240, 900), LUMO_IMAGE_GRAY,
                              LUMO_ORIGIN_TOP_LEFT);
    const std::vector<std::string> wanted = {"quick",    "brown",     "scanning", "documents",
                                             "invoices", "contracts", "lanterns", "market"};
    // One word may be misread: seven of the eight are enough.
    EXPECT_GE(found_words(text_of(mgr_, page), wanted), wanted.size() - 1);
    LumoOCRMgr automatic = nullptr;
    ASSERT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_AUTO, &automatic), 0u);
    EXPECT_EQ(LumoImgProc_StopOcr(automatic), 0u) << "the automatic choice is the host engine";
    EXPECT_GE(found_words(text_of(automatic, page), wanted), wanted.size() - 1);
    EXPECT_EQ(LumoImgProc_DestroyOCRMgr(automatic), 0u);
    LumoBase_DestroyImage(page);
}

TEST_F(HostEngine, AChinesePageUnderCodePage936IsReadAndAnsweredInThatCodePage) {
    // Without languages of its own, the host reads by the caller's code page.
    const std::vector<std::string> chinese = {"扫描文档自动旋转", "发票和合同整理归档",
                                              "每一页都清楚可读"};
    LumoImage page = to_image(draw_page(chinese, "WenQuanYi Micro Hei", 24, 1240, 700),
                              LUMO_IMAGE_GRAY, LUMO_ORIGIN_TOP_LEFT);
    // The code page is not tied to a manager, so it is set back to 65001, UTF-8, right after the
    // reading and before any further check. The block is still in GBK and needs converting before
    // the comparison.
    ASSERT_EQ(LumoBase_SetAnsiCodePage(936), 0u);
    const std::string block = text_of(mgr_, page);
    LumoBase_SetAnsiCodePage(65001);
    LumoBase_DestroyImage(page);
    const std::string text = gbk_to_utf8(block);
    // The three lines hold 25 characters, each three bytes long in UTF-8, hence the step of 3.
    // Half must be found: 13 pass, while 12 fail because 24 is less than 25. A character of
    // another length in these lines would break the step.
    size_t wanted = 0, found = 0;
    for (const std::string& line : chinese)
        for (size_t at = 0; at < line.size(); at += 3) {
            ++wanted;
            found += text.find(line.substr(at, 3)) != std::string::npos;
        }
    // Read as English the page gives no Chinese character at all.
    EXPECT_GE(found * 2, wanted) << text;
}

TEST_F(HostEngine, TheFourTurnsGiveTheDirectionsOfTheInProcessEngine) {
    LumoOCRMgr tesseract = nullptr;
    ASSERT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_TESSERACT, &tesseract), 0u);
    const QImage upright = draw_page(lines, "DejaVu Serif", 14, 1240, 1000);
    // The order must follow the angles in the loop below. Each name tells the turn that puts the
    // page right, so a page turned 90 degrees clockwise expects a turn to the left.
    const LumoUInt expected[] = {TEXT_DIRECT_UPRIGHT, TEXT_DIRECT_TURN_LEFT,
                                 TEXT_DIRECT_UPSIDE_DOWN, TEXT_DIRECT_TURN_RIGHT};
    int index = 0;
    for (int degrees : {0, 90, 180, 270}) {
        LumoImage image = to_image(turned(upright, degrees), LUMO_IMAGE_RGB, LUMO_ORIGIN_TOP_LEFT);
        LumoUInt host = 0, in_process = 0;
        EXPECT_EQ(LumoImgProc_ImageTextDirectOCR(mgr_, image, &host), 0u);
        EXPECT_EQ(LumoImgProc_ImageTextDirectOCR(tesseract, image, &in_process), 0u);
        // Agreement alone would let both engines be wrong in the same way, so the fixed value is
        // checked as well.
        EXPECT_EQ(host, in_process) << degrees;
        EXPECT_EQ(host, expected[index++]) << degrees;
        LumoBase_DestroyImage(image);
    }
    EXPECT_EQ(LumoImgProc_DestroyOCRMgr(tesseract), 0u);
}

TEST_F(HostEngine, AThreePageListBecomesACheckedSearchablePdfAndText) {
    const std::vector<std::vector<std::string>> pages = {
        {"First page about harbour cranes"},
        {"Second page about mountain trails"},
        {"Third page about library shelves"},
    };
    const std::string folder = fresh_folder("host-documents");
    std::vector<LumoImage> images;
    for (const auto& page : pages)
        images.push_back(to_image(draw_page(page, "DejaVu Sans", 14, 1240, 400), LUMO_IMAGE_RGB,
                                  LUMO_ORIGIN_TOP_LEFT));
    for (const char* name : {"scan.pdf", "scan.txt", "scan.ofd"}) {
        const std::string out = folder + "/" + name;
        // Added afresh for each name, because rendering uses up the list.
        for (LumoImage image : images) ASSERT_EQ(LumoImgProc_AddToImageOCRList(mgr_, image), 0u);
        std::vector<int> progress;
        ASSERT_EQ(LumoImgProc_ImageListOCRToFile(
                      mgr_, 0, out.c_str(),
                      [](int32_t value, void* seen) {
                          // A lambda handed over as a plain function pointer cannot capture, so
                          // the vector travels through the callback's data argument.
                          static_cast<std::vector<int>*>(seen)->push_back(value);
                      },
                      &progress),
                  0u);
        ASSERT_FALSE(progress.empty());
        EXPECT_EQ(progress.back(), 100);
        // Equal neighbours are allowed, so a repeated value passes and only a step backwards
        // fails.
        EXPECT_TRUE(std::is_sorted(progress.begin(), progress.end()));
        std::string text = read_file(out);
        // The last letter tells the formats apart: f for pdf, d for ofd. For txt neither branch
        // runs and the file's own content is compared.
        if (out.back() == 'f') {
            std::string report;
            EXPECT_EQ(run_program({"/usr/bin/qpdf", "--check", out}, &report), 0) << report;
            std::string info;
            EXPECT_EQ(run_program({"/usr/bin/pdfinfo", out}, &info), 0);
            EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
            EXPECT_EQ(run_program({"/usr/bin/pdftotext", out, "-"}, &text), 0);
        }
        if (out.back() == 'd') {
            // The page texts are appended, so the raw file content read above has to go first.
            text.clear();
            for (unsigned page = 0; page < 3; ++page) text += ofd_page_text(out, page) + "\n";
            LumoOfdReader reader = nullptr;
            ASSERT_EQ(LumoImgFmt_OpenOfdReader(out.c_str(), &reader), 0u);
            LumoUInt count = 0;
            EXPECT_EQ(LumoImgFmt_GetOfdPageCount(reader, &count), 0u);
            EXPECT_EQ(count, 3u);
            LumoImgFmt_CloseOfdReader(reader);
        }
        for (const char* word : {"harbour", "mountain", "library"})
            EXPECT_EQ(found_words(text, {word}), 1u) << name << ": " << word;
    }
    std::vector<std::string> written = entries(folder);
    std::sort(written.begin(), written.end());
    EXPECT_EQ(written, (std::vector<std::string>{"scan.ofd", "scan.pdf", "scan.txt"}))
        << "nothing beside";
    // The stand-in writes pdf, ofd and txt only.
    EXPECT_EQ(LumoImgProc_ImageOCRToFile(mgr_, images[0], 0, (folder + "/x.doc").c_str()), 0x3003u);
    for (LumoImage image : images) LumoBase_DestroyImage(image);
}

TEST_F(HostEngine, StopEndsALongListWithinASecond) {
    LumoImage page = to_image(draw_page(lines, "DejaVu Sans", 14, 1240, 700), LUMO_IMAGE_RGB,
                              LUMO_ORIGIN_TOP_LEFT);
    for (int i = 0; i < 40; ++i) ASSERT_EQ(LumoImgProc_AddToImageOCRList(mgr_, page), 0u);
    // The image may go before the list is rendered: adding it 40 times has already stored what the
    // list needs.
    LumoBase_DestroyImage(page);
    const std::string out = fresh_folder("host-stop") + "/long.pdf";
    std::atomic<bool> started{false};
    // Ends the wait below if the run returns before it has reported any progress; without it the
    // loop would never finish.
    std::atomic<bool> done{false};
    LumoUInt rc = 0;
    std::chrono::steady_clock::time_point stopped, ended;
    std::thread run([&] {
        // rc and ended need no lock, because the test reads them only after the join.
        rc = LumoImgProc_ImageListOCRToFile(
            mgr_, 4, out.c_str(),
            [](int32_t, void* flag) { static_cast<std::atomic<bool>*>(flag)->store(true); },
            &started);
        ended = std::chrono::steady_clock::now();
        done = true;
    });
    while (!started && !done) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    // Taken before the stop call, so the time that call needs counts towards the second.
    stopped = std::chrono::steady_clock::now();
    EXPECT_EQ(LumoImgProc_StopOcr(mgr_), 0u);
    run.join();
    EXPECT_EQ(rc, 0x3003u);
    EXPECT_LT(ended - stopped, std::chrono::seconds(1));
    EXPECT_EQ(read_file(out), "") << "no document from a stopped run";
}

}  // namespace
