// The output-type rule, the engine choice and the result codes of the manager interface.
#include <sys/stat.h>

#include <cstdlib>
#include <fstream>

#include "QarnImgProc.h"
#include "engine_settings.h"
#include "support/ocr_test_support.h"

using namespace qarn::ocr;
using namespace qarn::ocr::test;

namespace {

// The suffix starts at the last dot of the whole path, folders included: "dir.pdf/x" ends in
// ".pdf/x", which matches nothing and gives 0. Case is ignored, but the suffix must match in full,
// so "x.htm" and "x.docx" give 0 as well.
TEST(OutputType, FollowsTheLastSuffixOfTheWholePath) {
    const struct {
        const char* name;
        LumoUInt type;
    } cases[] = {
        {nullptr, 0},     {"report", 0}, {"a.b/report", 0}, {"x.pdf", 4},
        {"x.PDF", 4},     {"x.Pdf", 4},  {"x.rtf", 1},      {"x.xls", 2},
        {"x.txt", 3},     {"x.ofd", 5},  {"x.ppt", 6},      {"x.doc", 7},
        {"x.xml", 8},     {"x.html", 9}, {"x.csv", 10},     {"x.htm", 0},
        {"x.docx", 0},    {"x.xlsx", 0}, {"x.pdf.txt", 3},  {"x.txt.pdf", 4},
        {"dir.pdf/x", 0}, {"x.", 0},     {".pdf", 4},       {"C:\\scans\\p.TXT", 3},
    };
    for (const auto& c : cases) {
        // 99 is no type in the table, so a call that succeeds without writing its answer fails the
        // test, even where 0 is expected.
        LumoUInt type = 99;
        EXPECT_EQ(GetOcrOutTypeFromFileName(c.name, &type), 0u);
        EXPECT_EQ(type, c.type) << (c.name ? c.name : "(null)");
    }
    EXPECT_EQ(GetOcrOutTypeFromFileName("x.pdf", nullptr), 3u);
}

// English is part of each answer. Code pages without a language of their own here, such as 65001,
// give English alone.
TEST(TextLanguages, DefaultFollowsTheAnsiCodePage) {
    const struct {
        unsigned code_page;
        const char* languages;
    } cases[] = {{936, "chi_sim+eng"}, {950, "chi_tra+eng"}, {1258, "vie+eng"},
                 {1252, "eng"},        {65001, "eng"},       {20127, "eng"}};
    for (const auto& c : cases)
        EXPECT_STREQ(default_text_languages(c.code_page), c.languages) << c.code_page;
}

// One manager and one image serve the whole suite, so the engine starts once. The tests share the
// manager's image list: each must leave it empty, because another expects the answer for an empty
// list.
class ManagerCodes : public quiet_test {
protected:
    // This runs before the first SetUp, so what the engine prints while starting is outside the
    // capture.
    static void SetUpTestSuite() {
        ASSERT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_TESSERACT, &mgr), 0u);
        ASSERT_NE(mgr, nullptr);
        image = to_image(draw_page({"codes"}, "DejaVu Sans", 12, 300, 200), LUMO_IMAGE_RGB,
                         LUMO_ORIGIN_TOP_LEFT);
    }
    static void TearDownTestSuite() {
        EXPECT_EQ(LumoImgProc_DestroyOCRMgr(mgr), 0u);
        LumoBase_DestroyImage(image);
    }
    static LumoOCRMgr mgr;
    static LumoImage image;
};

LumoOCRMgr ManagerCodes::mgr = nullptr;
LumoImage ManagerCodes::image = nullptr;

TEST_F(ManagerCodes, NullManagerGivesInvalidArgumentEverywhere) {
    LumoOCRRet result = nullptr;
    LumoUInt direction = 0;
    // The calls in the braces run in the order written, so the index printed on a failure tells
    // which one it was.
    const LumoUInt codes[] = {
        LumoImgProc_DestroyOCRMgr(nullptr),
        LumoImgProc_ImageOCR(nullptr, image, &result),
        LumoImgProc_ImageOCRToFile(nullptr, image, 4, "x.pdf"),
        LumoImgProc_ImageTextDirectOCR(nullptr, image, &direction),
        LumoImgProc_AddToImageOCRList(nullptr, image),
        LumoImgProc_ClearImageOCRList(nullptr),
        LumoImgProc_ImageListOCRToFile(nullptr, 4, "x.pdf", nullptr, nullptr),
        LumoImgProc_StopOcr(nullptr),
    };
    for (size_t i = 0; i < sizeof codes / sizeof codes[0]; ++i) EXPECT_EQ(codes[i], 3u) << i;
    // A rejected call must not write to its output.
    EXPECT_EQ(result, nullptr);
}

TEST_F(ManagerCodes, RejectedCallsAnswerTheirCodes) {
    LumoOCRRet result = nullptr;
    LumoUInt direction = 77;
    // A marker that is compared but not dereferenced: it shows that a failed creation leaves the
    // caller's pointer alone.
    LumoOCRMgr other = reinterpret_cast<LumoOCRMgr>(0x1);
    EXPECT_EQ(LumoImgProc_CreateOCRMgr(4, &other), 3u);
    EXPECT_EQ(other, reinterpret_cast<LumoOCRMgr>(0x1));
    EXPECT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_TESSERACT, nullptr), 3u);
    // The Tesseract engine cannot be stopped and answers 7; the EngineChoice tests use this to
    // tell the engines apart.
    EXPECT_EQ(LumoImgProc_StopOcr(mgr), 7u);
    EXPECT_EQ(LumoImgProc_ImageOCR(mgr, nullptr, &result), 3u);
    EXPECT_EQ(LumoImgProc_ImageOCR(mgr, image, nullptr), 3u);
    EXPECT_EQ(LumoImgProc_ImageTextDirectOCR(mgr, nullptr, &direction), 3u);
    EXPECT_EQ(LumoImgProc_ImageTextDirectOCR(mgr, image, nullptr), 3u);
    // Both rejected direction calls are behind us, and the starting value 77 must still be there.
    EXPECT_EQ(direction, 77u);
    EXPECT_EQ(LumoImgProc_AddToImageOCRList(mgr, nullptr), 3u);
    // Single image: type above 5 or no name 3; a type the engine lacks 7, also from the name.
    EXPECT_EQ(LumoImgProc_ImageOCRToFile(mgr, nullptr, 4, "x.pdf"), 3u);
    EXPECT_EQ(LumoImgProc_ImageOCRToFile(mgr, image, 6, "x.pdf"), 3u);
    EXPECT_EQ(LumoImgProc_ImageOCRToFile(mgr, image, 4, nullptr), 3u);
    EXPECT_EQ(LumoImgProc_ImageOCRToFile(mgr, image, 1, "x.rtf"), 7u);
    EXPECT_EQ(LumoImgProc_ImageOCRToFile(mgr, image, 0, "a.b/report"), 7u);
    // A type of 0 takes the type from the name. "x.doc" means 7, which is above 5, yet the answer
    // is 7 and not the 3 that a passed type of 6 gets.
    EXPECT_EQ(LumoImgProc_ImageOCRToFile(mgr, image, 0, "x.doc"), 7u);
    // An empty list answers 1 before its type and name are looked at.
    EXPECT_EQ(LumoImgProc_ImageListOCRToFile(mgr, 99, nullptr, nullptr, nullptr), 1u);
    // Clearing a list that is already empty succeeds.
    EXPECT_EQ(LumoImgProc_ClearImageOCRList(mgr), 0u);
}

// Four rejected calls and a stop must leave the added image in place; its one entry in the temp
// folder is the evidence.
TEST_F(ManagerCodes, ARejectedListCallKeepsTheList) {
    ASSERT_EQ(LumoImgProc_AddToImageOCRList(mgr, image), 0u);
    EXPECT_EQ(entries(temp_folder()).size(), 1u);
    // The list call answers 3 for a type the engine lacks, where the single-image call answers 7.
    EXPECT_EQ(LumoImgProc_ImageListOCRToFile(mgr, 1, "x.rtf", nullptr, nullptr), 3u);
    EXPECT_EQ(LumoImgProc_ImageListOCRToFile(mgr, 0, "a.b/report", nullptr, nullptr), 3u);
    EXPECT_EQ(LumoImgProc_ImageListOCRToFile(mgr, 6, "x.pdf", nullptr, nullptr), 3u);
    EXPECT_EQ(LumoImgProc_ImageListOCRToFile(mgr, 4, nullptr, nullptr, nullptr), 3u);
    EXPECT_EQ(LumoImgProc_StopOcr(mgr), 7u);
    EXPECT_EQ(entries(temp_folder()).size(), 1u);
    // Clearing must also remove the entry from the temp folder, or TearDown fails the test.
    EXPECT_EQ(LumoImgProc_ClearImageOCRList(mgr), 0u);
    // The same name and type are valid, so 1 can only mean that the list is now empty.
    EXPECT_EQ(LumoImgProc_ImageListOCRToFile(mgr, 4, "x.pdf", nullptr, nullptr), 1u);
}

TEST(ResultBlocks, CountTextAndDestroyCheckTheirArguments) {
    // 9 is a marker: the rejected count call must leave it alone.
    LumoUInt count = 9;
    const char* text = nullptr;
    EXPECT_EQ(LumoImgProc_GetOCRRetBlockCount(nullptr, &count), 3u);
    EXPECT_EQ(LumoImgProc_GetOCRRetBlockText(nullptr, 0, &text), 3u);
    EXPECT_EQ(LumoImgProc_DestroyOCRRet(nullptr), 3u);
    EXPECT_EQ(count, 9u);
}

class EngineChoice : public quiet_test {};

TEST_F(EngineChoice, AutomaticChoiceFallsBackToTesseract) {
    // Neither the host program nor the Pellam library where the settings say.
    const std::string folder = fresh_folder("no-engines");
    // Both paths lie in a folder that was just emptied, so neither file exists.
    use_registry({"OcrHostPath=" + folder + "/OcrHost/OcrHost",
                  "PellamPath=" + folder + "/pellanOCRdetect.so"});
    LumoOCRMgr mgr = nullptr;
    // Asked for by name, a missing engine gives its own code, 9 for the host and 10 for Pellam;
    // the automatic choice below passes over both.
    EXPECT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_YUNMAI, &mgr), 9u);
    EXPECT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_PELLAM, &mgr), 10u);
    EXPECT_EQ(mgr, nullptr);
    ASSERT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_AUTO, &mgr), 0u);
    ASSERT_NE(mgr, nullptr);
    // 7 shows that Tesseract was chosen, since the host engine answers 0 here.
    EXPECT_EQ(LumoImgProc_StopOcr(mgr), 7u);
    EXPECT_EQ(LumoImgProc_DestroyOCRMgr(mgr), 0u);
    // The variable belongs to the process, so without this later tests would read these settings.
    clear_registry();
}

TEST_F(EngineChoice, WhatOthersMayChangeNamesNoProgram) {
    const std::string folder = fresh_folder("planted");
    const std::string host = folder + "/OcrHost";
    // One small script plays both the host program and the library. That is enough because the
    // test asks which path is chosen and neither runs nor loads it.
    std::ofstream(host) << "#!/bin/sh\n";
    chmod(host.c_str(), 0755);
    use_registry({"OcrHostPath=" + host, "PellamPath=" + host, "TesseractLanguages=deu"});
    // These three show that the settings are obeyed while others may not write; without them the
    // refusals below would prove nothing.
    ASSERT_EQ(host_program_path(), host);
    ASSERT_EQ(pellam_library_path(), host);
    ASSERT_EQ(text_languages(), "deu");
    // The program others may write, its folder others may write, or a registry file others
    // may write: the built-in choices hold.
    for (const std::string& open : {host, folder, std::string(std::getenv("QARN_REGISTRY"))}) {
        chmod(open.c_str(), 0777);
        EXPECT_NE(host_program_path(), host) << open;
        EXPECT_NE(pellam_library_path(), host) << open;
        // The languages are expected to fall back when the registry file itself is open to others,
        // as they do not depend on the program or its folder.
        if (open != host && open != folder) {
            EXPECT_NE(text_languages(), "deu");
        }
        // Closed again before the next round, so that one path at a time is open and each refusal
        // has a single cause.
        chmod(open.c_str(), open == folder ? 0755 : 0644);
    }
    // The script is now at 0644, without its execute bits, and is still chosen: this choice rests
    // on who may write.
    EXPECT_EQ(host_program_path(), host);
    clear_registry();
}

TEST_F(EngineChoice, ByDefaultTheBuiltHostIsChosenAndNoPellamLibraryIsThere) {
    // Also drops a registry variable the test program was started with, so the built-in paths are
    // the ones tested.
    clear_registry();
    // The build puts the host program at <library folder>/OcrHost/OcrHost; the Pellam SDK is
    // never shipped.
    LumoOCRMgr mgr = nullptr;
    // Code 10 and an untouched null pointer show that the default path holds no Pellam library.
    EXPECT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_PELLAM, &mgr), 10u);
    EXPECT_EQ(mgr, nullptr);
    ASSERT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_AUTO, &mgr), 0u);
    // This answer is what tells the host from the Tesseract fallback, since creation returns 0 for
    // both.
    EXPECT_EQ(LumoImgProc_StopOcr(mgr), 0u) << "the host engine is the one that stops";
    EXPECT_EQ(LumoImgProc_DestroyOCRMgr(mgr), 0u);
}

TEST_F(EngineChoice, AMissingDataFolderFailsTheStart) {
    const std::string folder = fresh_folder("registry");
    const std::string registry = folder + "/registry.ini";
    // The host path is missing as well, so the automatic choice has to end at Tesseract and meet
    // the same missing data folder.
    std::ofstream(registry) << "[Software\\TERVANAScan]\nTessdataPath=" << folder << "/none\n"
                            << "OcrHostPath=" << folder << "/none\n";
    setenv("QARN_REGISTRY", registry.c_str(), 1);
    LumoOCRMgr mgr = nullptr;
    EXPECT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_TESSERACT, &mgr), 0x3002u);
    // The automatic choice passes on the start error of its last engine and leaves the pointer
    // null.
    EXPECT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_AUTO, &mgr), 0x3002u);
    EXPECT_EQ(mgr, nullptr);
    // The setting names the folder: Debian's, given with backslashes and no closing separator.
    std::ofstream(registry) << "[Software\\TERVANAScan]\n"
                               "TessdataPath=\\usr\\share\\tesseract-ocr\\5\\tessdata\n";
    // The file was rewritten under the same path, so this also shows that the setting is read
    // again and not kept from the failed starts. Backslashes become slashes, and the closing one
    // is added.
    EXPECT_EQ(tessdata_folder(), "/usr/share/tesseract-ocr/5/tessdata/");
    // This start needs the Tesseract 5 data installed in that folder.
    ASSERT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_TESSERACT, &mgr), 0u);
    EXPECT_EQ(LumoImgProc_DestroyOCRMgr(mgr), 0u);
    unsetenv("QARN_REGISTRY");
    // Without a registry the built-in folder is used again.
    EXPECT_EQ(tessdata_folder(), default_tessdata_folder);
}

}  // namespace
