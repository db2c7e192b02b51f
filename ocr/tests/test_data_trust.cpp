// The Tesseract data the registry names is read only when nobody but root or this user may change
// it: the engine obeys the settings a model holds, one of which writes every setting to a file
// of the model's choice. Another user's models in a folder all may write give the default data;
// another user's model in our own folder fails the start; our own models are obeyed. Engine 2
// (in process) and engine 3 (the built host over the kit) alike.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "QarnImgProc.h"
#include "name_swapper.h"
#include "support/ocr_test_support.h"

using namespace qarn::ocr::test;

namespace {

using qarn::test::other_user;
const std::string debian_data = "/usr/share/tesseract-ocr/5/tessdata/";

// Debian's model of the language with a settings part that asks for every setting to be
// written to the file.
bool make_model(const std::string& folder, const std::string& language,
                const std::string& params_file) {
    const std::string model = folder + "/" + language + ".traineddata";
    const std::string settings = folder + "/" + language + ".config";
    std::error_code ec;
    std::filesystem::copy_file(debian_data + language + ".traineddata", model,
                               std::filesystem::copy_options::overwrite_existing, ec);
    if (ec) return false;
    std::ofstream(settings) << "tessedit_write_params_to_file " << params_file << "\n";
    std::string report;
    const bool made =
        run_program({"/usr/bin/combine_tessdata", "-o", model, settings}, &report) == 0;
    unlink(settings.c_str());
    return made;
}

struct layout_case {
    const char* name;
    mode_t folder_mode;
    bool others_files;  // the models are another user's, mode 0666
    bool starts;        // the engine starts and reads the page
    bool obeyed;        // the models' settings were followed
};

class DataTrust : public quiet_test, public ::testing::WithParamInterface<LumoUInt> {
protected:
    std::string text_of_page(LumoOCRMgr mgr) {
        LumoImage page = to_image(draw_page({"Seven bright lanterns hung above the market.",
                                             "The quick brown fox jumps over the lazy dog."},
                                            "DejaVu Sans", 14, 1240, 600),
                                  LUMO_IMAGE_GRAY, LUMO_ORIGIN_TOP_LEFT);
        LumoOCRRet result = nullptr;
        std::string text = "<failed>";
        if (LumoImgProc_ImageOCR(mgr, page, &result) == 0) {
            const char* block = nullptr;
            LumoImgProc_GetOCRRetBlockText(result, 0, &block);
            text = block ? block : "";
            LumoImgProc_DestroyOCRRet(result);
        }
        LumoBase_DestroyImage(page);
        return text;
    }
};

TEST_P(DataTrust, OnlyDataNoOtherUserMayChangeIsRead) {
    if (geteuid() != 0) GTEST_SKIP() << "files of another user can be made only by root here";
    const LumoUInt engine = GetParam();
    const std::string secret = fresh_folder("secret-" + std::to_string(engine));
    ASSERT_EQ(chmod(secret.c_str(), 0700), 0);
    const layout_case cases[] = {
        {"our own data", 0755, false, true, true},
        {"another user's data in a folder all may write", 01777, true, true, false},
        {"another user's data in our folder", 0755, true, false, false},
    };
    int row = 0;
    for (const layout_case& c : cases) {
        const std::string data =
            fresh_folder("tessdata-" + std::to_string(engine) + "-" + std::to_string(row++));
        const std::string params = secret + "/params-" + std::to_string(row) + ".txt";
        for (const char* language : {"eng", "osd"}) {
            ASSERT_TRUE(make_model(data, language, params)) << c.name;
            const std::string model = data + "/" + language + ".traineddata";
            if (c.others_files) {
                ASSERT_EQ(chown(model.c_str(), other_user, other_user), 0);
                ASSERT_EQ(chmod(model.c_str(), 0666), 0);
            }
        }
        ASSERT_EQ(chmod(data.c_str(), c.folder_mode), 0);
        use_registry({"TessdataPath=" + data, "TesseractLanguages=eng"});

        LumoOCRMgr mgr = nullptr;
        const LumoUInt created = LumoImgProc_CreateOCRMgr(engine, &mgr);
        std::string text;
        if (created == 0) {
            text = text_of_page(mgr);
            EXPECT_EQ(LumoImgProc_DestroyOCRMgr(mgr), 0u) << c.name;
        }
        if (c.starts)
            EXPECT_GE(found_words(text, {"seven", "lanterns", "market", "quick", "brown"}), 4u)
                << c.name << ": " << text;
        else
            EXPECT_TRUE(created != 0 || text == "<failed>") << c.name << ": " << text;
        EXPECT_EQ(access(params.c_str(), F_OK) == 0, c.obeyed) << c.name;
        // The host says what it refused, and why, as the in-process engine does.
        if (engine == OCR_TYPE_YUNMAI && c.others_files) {
            const char* local = std::getenv("LOCALAPPDATA");
            const std::string log =
                read_file(std::string(local ? local : "") + "/TervanaScan/log/OcrHost/app.log");
            const std::string said = c.starts ? "PdfOcr: data folder " + data + "/ ignored: "
                                              : "PdfOcr: data not used datapath=" + data;
            EXPECT_NE(log.find(said), std::string::npos) << c.name << ": " << said;
        }
        clear_registry();
    }
    EXPECT_TRUE(no_children());
}

// Another user who may exchange one name on the way to the model (his file for root's model
// in his folder, which our data folder links to; or his folder for root's data folder inside
// his) does so again and again while the engine starts many times: his model, whose settings
// part writes every setting to a file, is never read.
TEST_P(DataTrust, ASwapOnTheWayNeverGetsAnotherUsersModelRead) {
    if (geteuid() != 0) GTEST_SKIP() << "another user can be played only by root here";
    const LumoUInt engine = GetParam();
    const std::string tag = std::to_string(engine);
    const std::string secret = fresh_folder("race-secret-" + tag);
    ASSERT_EQ(chmod(secret.c_str(), 0700), 0);
    const std::string his = fresh_folder("race-his-" + tag);
    ASSERT_EQ(chmod(his.c_str(), 0755), 0);
    ASSERT_EQ(chown(his.c_str(), other_user, other_user), 0);
    const auto give = [](const std::string& path) {
        ASSERT_EQ(chown(path.c_str(), other_user, other_user), 0) << path;
    };
    // Root's model in his folder, linked from our data folder; his model beside it.
    std::filesystem::copy_file(debian_data + "eng.traineddata", his + "/model");
    ASSERT_TRUE(make_model(his, "eng", secret + "/params-link.txt"));
    ASSERT_EQ(rename((his + "/eng.traineddata").c_str(), (his + "/swap").c_str()), 0);
    give(his + "/swap");
    const std::string linked = fresh_folder("race-linked-" + tag);
    ASSERT_EQ(chmod(linked.c_str(), 0755), 0);
    ASSERT_EQ(symlink((his + "/model").c_str(), (linked + "/eng.traineddata").c_str()), 0);
    // Root's data folder inside his; his folder with his model beside it.
    for (const char* name : {"/inner", "/other"}) ASSERT_EQ(mkdir((his + name).c_str(), 0755), 0);
    std::filesystem::copy_file(debian_data + "eng.traineddata", his + "/inner/eng.traineddata");
    ASSERT_TRUE(make_model(his + "/other", "eng", secret + "/params-folder.txt"));
    give(his + "/other/eng.traineddata");
    // The in-process engine starts the orientation model first.
    for (const std::string& folder : {linked, his + "/inner", his + "/other"})
        std::filesystem::copy_file(debian_data + "osd.traineddata", folder + "/osd.traineddata");
    give(his + "/other/osd.traineddata");
    give(his + "/other");

    const struct {
        const char* name;
        std::string data, first, second, params;  // params: what his model writes
    } roads[] = {
        {"a link to root's model in his folder", linked, "model", "swap",
         secret + "/params-link.txt"},
        {"root's data folder inside his", his + "/inner", "inner", "other",
         secret + "/params-folder.txt"},
    };
    LumoImage word = to_image(draw_page({"Seven"}, "DejaVu Sans", 14, 160, 48), LUMO_IMAGE_GRAY,
                              LUMO_ORIGIN_TOP_LEFT);
    for (const auto& road : roads) {
        use_registry({"TessdataPath=" + road.data, "TesseractLanguages=eng"});
        qarn::test::name_swapper swapper(his, road.first, road.second);
        ASSERT_TRUE(swapper.started()) << road.name;
        for (int run = 0; run < 20 && access(road.params.c_str(), F_OK) != 0; ++run) {
            LumoOCRMgr mgr = nullptr;
            if (LumoImgProc_CreateOCRMgr(engine, &mgr) != 0) continue;
            LumoOCRRet result = nullptr;
            if (LumoImgProc_ImageOCR(mgr, word, &result) == 0) LumoImgProc_DestroyOCRRet(result);
            EXPECT_EQ(LumoImgProc_DestroyOCRMgr(mgr), 0u) << road.name;
        }
        EXPECT_NE(access(road.params.c_str(), F_OK), 0) << road.name << ": his model was read";
        clear_registry();
    }
    LumoBase_DestroyImage(word);
    EXPECT_TRUE(no_children());
}

class HostTrust : public quiet_test {};

// The host program the registry names runs as the caller: another user who exchanges our
// folder holding it, inside a folder of his, with his folder holding his program, again and
// again while pages are read, never gets his program run (the setting is refused and the host
// beside the library reads the pages).
TEST_F(HostTrust, ASwapOnTheWayNeverRunsAnotherUsersHost) {
    if (geteuid() != 0) GTEST_SKIP() << "another user can be played only by root here";
    const std::string his = fresh_folder("host-his");
    const std::string seen = fresh_folder("host-seen") + "/seen.txt";
    for (const char* name : {"/inner", "/other"}) ASSERT_EQ(mkdir((his + name).c_str(), 0755), 0);
    const auto host = [&seen](const std::string& path, const char* who) {
        std::ofstream(path) << "#!/bin/sh\necho " << who << " >> " << seen << "\nexit 1\n";
        ASSERT_EQ(chmod(path.c_str(), 0755), 0);
    };
    host(his + "/inner/OcrHost", "ours");
    host(his + "/other/OcrHost", "his");
    for (const std::string& path : {his + "/other/OcrHost", his + "/other", his})
        ASSERT_EQ(chown(path.c_str(), other_user, other_user), 0) << path;
    ASSERT_EQ(chmod(his.c_str(), 0755), 0);
    use_registry({"OcrHostPath=" + his + "/inner/OcrHost", "TesseractLanguages=eng"});
    LumoImage word = to_image(draw_page({"Seven"}, "DejaVu Sans", 14, 160, 48), LUMO_IMAGE_GRAY,
                              LUMO_ORIGIN_TOP_LEFT);
    {
        qarn::test::name_swapper swapper(his, "inner", "other");
        ASSERT_TRUE(swapper.started());
        for (int run = 0; run < 4 && read_file(seen).find("his") == std::string::npos; ++run) {
            LumoOCRMgr mgr = nullptr;
            if (LumoImgProc_CreateOCRMgr(OCR_TYPE_YUNMAI, &mgr) != 0) continue;
            for (int page = 0; page < 5; ++page) {
                LumoOCRRet result = nullptr;
                if (LumoImgProc_ImageOCR(mgr, word, &result) == 0)
                    LumoImgProc_DestroyOCRRet(result);
            }
            EXPECT_EQ(LumoImgProc_DestroyOCRMgr(mgr), 0u);
        }
    }
    EXPECT_EQ(read_file(seen).find("his"), std::string::npos) << "his host ran";
    LumoBase_DestroyImage(word);
    clear_registry();
    EXPECT_TRUE(no_children());
}

// A data folder lacking a language the run needs: the manager answers which data is missing,
// and the engine that could not start says it in its log (the host's own log for the host).
TEST_P(DataTrust, MissingLanguageDataIsNamed) {
    const LumoUInt engine = GetParam();
    const std::string data = fresh_folder("tessdata-lacking-" + std::to_string(engine));
    for (const char* file : {"eng.traineddata", "osd.traineddata", "pdf.ttf"})
        ASSERT_EQ(symlink((debian_data + file).c_str(), (data + "/" + file).c_str()), 0) << file;
    const struct {
        const char* languages;
        const char* missing;
    } cases[] = {{"eng", ""}, {"chi_sim+eng", "chi_sim"}, {"vie+chi_tra", "vie+chi_tra"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.languages);
        use_registry({"TessdataPath=" + data, std::string("TesseractLanguages=") + c.languages});
        char missing[64] = {};
        char folder[512] = {};
        ASSERT_EQ(LumoImgProc_GetMissingOCRData(missing, sizeof missing, folder, sizeof folder),
                  0u);
        EXPECT_STREQ(missing, c.missing);
        EXPECT_EQ(std::string(folder), data + "/");
        if (*c.missing) {
            LumoOCRMgr mgr = nullptr;
            std::string text = "<failed>";
            if (LumoImgProc_CreateOCRMgr(engine, &mgr) == 0) {
                text = text_of_page(mgr);
                EXPECT_EQ(LumoImgProc_DestroyOCRMgr(mgr), 0u);
            }
            EXPECT_EQ(text, "<failed>");
            const char* local = std::getenv("LOCALAPPDATA");
            std::string logs;
            for (const auto& entry : std::filesystem::recursive_directory_iterator(
                     std::string(local ? local : "") + "/TervanaScan/log"))
                if (entry.path().filename() == "app.log" &&
                    (engine != OCR_TYPE_YUNMAI ||
                     entry.path().parent_path().filename() == "OcrHost"))
                    logs += read_file(entry.path().string());
            const std::string said =
                std::string("the language data ") + c.missing + " is missing from " + data + "/";
            EXPECT_NE(logs.find(said), std::string::npos) << said;
        }
        clear_registry();
    }
    char small[4] = {};
    char folder[512] = {};
    use_registry({"TessdataPath=" + data, "TesseractLanguages=chi_sim+chi_tra"});
    EXPECT_EQ(LumoImgProc_GetMissingOCRData(small, sizeof small, folder, sizeof folder), 3u);
    EXPECT_EQ(LumoImgProc_GetMissingOCRData(nullptr, 0, folder, sizeof folder), 3u);
    clear_registry();
    EXPECT_TRUE(no_children());
}

INSTANTIATE_TEST_SUITE_P(Engines, DataTrust, ::testing::Values(OCR_TYPE_TESSERACT, OCR_TYPE_YUNMAI),
                         [](const ::testing::TestParamInfo<LumoUInt>& info) {
                             return info.param == OCR_TYPE_TESSERACT ? std::string("InProcess")
                                                                     : std::string("Host");
                         });

}  // namespace
