// The Pellam engine against a fake SDK: the functions it calls by name, their output codes, the
// temporary files and working folders around them, and an SDK that is missing or fails.
#include <unistd.h>

#include <fstream>

#include "QarnImgProc.h"
#include "support/ocr_test_support.h"

using namespace qarn::ocr::test;

namespace {

class Pellam : public quiet_test {
protected:
    void SetUp() override {
        quiet_test::SetUp();
        folder_ = fresh_folder("pellam");
        record_ = folder_ + "/calls.txt";
        setenv("FAKE_PELLAM_RECORD", record_.c_str(), 1);
        use_registry({"PellamPath=" + test_binary("libocr_fake_pellam.so")});
        ASSERT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_PELLAM, &mgr_), 0u);
        page_ = to_image(draw_page({"pellam"}, "DejaVu Sans", 12, 300, 200), LUMO_IMAGE_RGB,
                         LUMO_ORIGIN_TOP_LEFT);
        calls();
    }
    void TearDown() override {
        if (mgr_) {
            EXPECT_EQ(LumoImgProc_DestroyOCRMgr(mgr_), 0u);
        }
        LumoBase_DestroyImage(page_);
        for (const char* name : {"FAKE_PELLAM_RECORD", "FAKE_PELLAM_FAIL", "FAKE_PELLAM_TEXT",
                                 "FAKE_PELLAM_DIRECTION"})
            unsetenv(name);
        clear_registry();
        quiet_test::TearDown();
    }
    // The SDK calls since the last look.
    std::string calls() {
        const std::string got = read_file(record_);
        std::remove(record_.c_str());
        return got;
    }

    LumoOCRMgr mgr_ = nullptr;
    LumoImage page_ = nullptr;
    std::string folder_, record_;
};

TEST_F(Pellam, EachOutputTypeHasItsSdkCodeAndTheWorkingFolderGoesWhole) {
    const std::vector<std::pair<LumoUInt, int>> rows = {{1, 2}, {2, 5}, {3, 100}, {4, 0}, {5, 300}};
    const std::string out = folder_ + "/doc.out";
    for (const auto& [type, code] : rows) {
        EXPECT_EQ(LumoImgProc_ImageOCRToFile(mgr_, page_, type, out.c_str()), 0u);
        EXPECT_EQ(calls(), "RecognizeFile out=" + out + " code=" + std::to_string(code) +
                               " reserved=0 ext=.jpg\n");
        // The SDK left a file and a folder in its working folder: all of it is gone.
        EXPECT_EQ(entries(temp_folder()), std::vector<std::string>{}) << type;
    }
    EXPECT_EQ(LumoImgProc_ImageOCRToFile(mgr_, page_, 0, (folder_ + "/x.OFD").c_str()), 0u);
    EXPECT_NE(calls().find("code=300"), std::string::npos);
}

TEST_F(Pellam, TypesWithoutAnSdkCodeAreRefusedBeforeAnyFileIsWritten) {
    for (const auto& [type, name] : std::vector<std::pair<LumoUInt, std::string>>{
             {0, "table.csv"}, {0, "a.b/report"}, {6, "x.ppt"}, {11, "x.pdf"}}) {
        EXPECT_EQ(LumoImgProc_ImageOCRToFile(mgr_, page_, type, (folder_ + "/" + name).c_str()), 3u)
            << name;
        EXPECT_EQ(entries(temp_folder()), std::vector<std::string>{}) << name;
    }
    EXPECT_EQ(calls(), "");
}

TEST_F(Pellam, AListBecomesOneBatchCallAndIsEmptiedAfterwards) {
    const std::string out = folder_ + "/list.ofd";
    ASSERT_EQ(LumoImgProc_AddToImageOCRList(mgr_, page_), 0u);
    ASSERT_EQ(LumoImgProc_AddToImageOCRList(mgr_, page_), 0u);
    EXPECT_EQ(LumoImgProc_ImageListOCRToFile(mgr_, 6, out.c_str(), nullptr, nullptr), 3u);
    EXPECT_EQ(entries(temp_folder()).size(), 2u) << "a refused type keeps the list";
    EXPECT_EQ(LumoImgProc_ImageListOCRToFile(mgr_, 5, out.c_str(), nullptr, nullptr), 0u);
    EXPECT_EQ(calls(), "RecognizeFileBatch n=2 out=" + out + " code=300 reserved=0 callbacks=0\n");
    EXPECT_EQ(entries(temp_folder()), std::vector<std::string>{});
    EXPECT_EQ(LumoImgProc_ImageListOCRToFile(mgr_, 5, out.c_str(), nullptr, nullptr), 1u);
}

TEST_F(Pellam, AFailedBatchStillEmptiesTheList) {
    setenv("FAKE_PELLAM_FAIL", "PLOCR_RecognizeFileBatch", 1);
    ASSERT_EQ(LumoImgProc_AddToImageOCRList(mgr_, page_), 0u);
    const std::string out = folder_ + "/list.pdf";
    EXPECT_EQ(LumoImgProc_ImageListOCRToFile(mgr_, 4, out.c_str(), nullptr, nullptr), 0x3003u);
    EXPECT_EQ(entries(temp_folder()), std::vector<std::string>{});
    EXPECT_EQ(LumoImgProc_ImageListOCRToFile(mgr_, 4, out.c_str(), nullptr, nullptr), 1u);
    setenv("FAKE_PELLAM_FAIL", "PLOCR_RecognizeFile", 1);
    EXPECT_EQ(LumoImgProc_ImageOCRToFile(mgr_, page_, 4, out.c_str()), 0x3003u);
    EXPECT_EQ(entries(temp_folder()), std::vector<std::string>{});
}

TEST_F(Pellam, TextComesAsOneBlockAndTheSdkStringIsGivenBack) {
    setenv("FAKE_PELLAM_TEXT", "pellam words", 1);
    LumoOCRRet result = nullptr;
    ASSERT_EQ(LumoImgProc_ImageOCR(mgr_, page_, &result), 0u);
    const char* text = nullptr;
    ASSERT_EQ(LumoImgProc_GetOCRRetBlockText(result, 0, &text), 0u);
    EXPECT_STREQ(text, "pellam words");
    LumoImgProc_DestroyOCRRet(result);
    EXPECT_EQ(calls(), "RecognizeFile2Str file\nFreeStrRst\n");
    setenv("FAKE_PELLAM_FAIL", "PLOCR_RecognizeFile2Str", 1);
    result = nullptr;
    EXPECT_EQ(LumoImgProc_ImageOCR(mgr_, page_, &result), 0x3003u);
    EXPECT_EQ(result, nullptr);
}

TEST_F(Pellam, SdkDirectionsMapToTextDirectionsAndOthersLeaveIt) {
    const std::vector<std::pair<const char*, LumoUInt>> rows = {
        {"0", 1}, {"1", 2}, {"2", 4}, {"3", 3}, {"4", 77}, {"-1", 77}, {"none", 77}};
    for (const auto& [sdk, direction] : rows) {
        setenv("FAKE_PELLAM_DIRECTION", sdk, 1);
        LumoUInt got = 77;
        EXPECT_EQ(LumoImgProc_ImageTextDirectOCR(mgr_, page_, &got), 0u);
        EXPECT_EQ(got, direction) << sdk;
    }
    setenv("FAKE_PELLAM_FAIL", "PLOCR_GetFileDirect", 1);
    LumoUInt got = 77;
    EXPECT_EQ(LumoImgProc_ImageTextDirectOCR(mgr_, page_, &got), 0x3003u);
    EXPECT_EQ(got, 77u);
}

TEST_F(Pellam, ReleaseCallsTheSdkExitWhenItHasOneAndWorksWithoutIt) {
    ASSERT_EQ(LumoImgProc_AddToImageOCRList(mgr_, page_), 0u);
    EXPECT_EQ(LumoImgProc_DestroyOCRMgr(mgr_), 0u);
    mgr_ = nullptr;
    EXPECT_EQ(calls(), "SDKExit\n");
    EXPECT_EQ(entries(temp_folder()), std::vector<std::string>{});
    use_registry({"PellamPath=" + test_binary("libocr_fake_pellam_noexit.so")});
    LumoOCRMgr mgr = nullptr;
    ASSERT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_PELLAM, &mgr), 0u);
    EXPECT_EQ(LumoImgProc_DestroyOCRMgr(mgr), 0u);
}

TEST_F(Pellam, AnSdkThatDoesNotStartOrIsMissingFailsItsStart) {
    setenv("FAKE_PELLAM_FAIL", "PLOCR_SDKInitialize", 1);
    LumoOCRMgr mgr = nullptr;
    EXPECT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_PELLAM, &mgr), 0x3002u);
    use_registry({"PellamPath=" + folder_ + "/pellanOCRdetect.so"});
    EXPECT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_PELLAM, &mgr), 10u);
    EXPECT_EQ(mgr, nullptr);
    EXPECT_EQ(LumoImgProc_StopOcr(mgr_), 7u);
}

}  // namespace
