// Documents: image lists and single images rendered to PDF (image and invisible text) and plain
// text, checked by qpdf and pdftotext; output names kept exactly, neighbours left alone, and
// nothing left behind by a failure.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QImage>
#include <fstream>
#include <functional>

#include "QarnImgProc.h"
#include "ocr_tesseract.h"
#include "support/ocr_test_support.h"

using namespace qarn::ocr;
using namespace qarn::ocr::test;

namespace {

// Renders drawn pages through one shared manager, either a single image directly or a list
// gathered by add calls and rendered by one list call, and then reads the results back with
// command line tools and an OFD reader. The list lives in the manager between calls, so a test
// that adds images must also render them, or they would end up in the next test's document. The
// failure tests compare return codes and folder contents, and run as an unprivileged user where
// file permissions have to count.
const std::vector<std::vector<std::string>> pages = {
    {"First page about harbour cranes", "loading containers at dawn"},
    {"Second page about mountain trails", "walked by careful hikers"},
    {"Third page about library shelves", "holding forgotten atlases"},
};

class Documents : public quiet_test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_TESSERACT, &mgr), 0u);
        // Kept in page order, since tests rely on the position: images[1] is the page that starts
        // with "Second".
        for (const auto& lines : pages)
            images.push_back(to_image(draw_page(lines, "DejaVu Sans", 14, 1240, 500),
                                      LUMO_IMAGE_RGB, LUMO_ORIGIN_TOP_LEFT));
        word = to_image(draw_page({"Lighthouse"}, "DejaVu Sans", 16, 700, 420), LUMO_IMAGE_GRAY,
                        LUMO_ORIGIN_TOP_LEFT);
    }
    static void TearDownTestSuite() {
        EXPECT_EQ(LumoImgProc_DestroyOCRMgr(mgr), 0u);
        // Adding an image to a list does not hand over the handle: the same images go into several
        // lists and are destroyed once, here.
        for (LumoImage image : images) LumoBase_DestroyImage(image);
        LumoBase_DestroyImage(word);
    }

    static std::string pdf_text(const std::string& path) {
        std::string text;
        // The final "-" makes pdftotext write to standard output, which is collected in text. A
        // failing tool is recorded as a test failure, but the function still returns what it has.
        EXPECT_EQ(run_program({"/usr/bin/pdftotext", "-layout", path, "-"}, &text), 0);
        return text;
    }
    static void expect_valid_pdf(const std::string& path) {
        std::string report;
        // qpdf answers 0 only when it has neither errors nor warnings, so a file it merely had to
        // repair fails too.
        EXPECT_EQ(run_program({"/usr/bin/qpdf", "--check", path}, &report), 0) << report;
    }

    static LumoOCRMgr mgr;
    static std::vector<LumoImage> images;
    static LumoImage word;
};

LumoOCRMgr Documents::mgr = nullptr;
std::vector<LumoImage> Documents::images;
LumoImage Documents::word = nullptr;

TEST_F(Documents, AListBecomesOneSearchablePdfWithEachPageInOrder) {
    const std::string folder = fresh_folder("list-pdf");
    const std::string out = folder + "/scan.pdf";
    for (LumoImage image : images) ASSERT_EQ(LumoImgProc_AddToImageOCRList(mgr, image), 0u);
    EXPECT_EQ(entries(temp_folder()).size(), 1u) << "the list is one temporary file";
    // Type 0 leaves the format to the ending of the name. The two null arguments are the progress
    // callback and its data, which may be left out.
    ASSERT_EQ(LumoImgProc_ImageListOCRToFile(mgr, 0, out.c_str(), nullptr, nullptr), 0u);
    EXPECT_EQ(entries(folder), std::vector<std::string>{"scan.pdf"});
    expect_valid_pdf(out);
    std::string info;
    EXPECT_EQ(run_program({"/usr/bin/pdfinfo", out}, &info), 0);
    EXPECT_NE(info.find("Pages:           3"), std::string::npos) << info;
    const std::vector<std::string> words = words_of(pdf_text(out));
    // Each search starts where the previous marker was found, so a word that occurs only earlier
    // counts as missing. With "first" at position 0, "harbour" is sought from 0 on and "second"
    // from the place of "harbour".
    size_t at = 0;
    for (const char* marker : {"first", "harbour", "second", "mountain", "third", "library"}) {
        const auto found = std::find(words.begin() + long(at), words.end(), marker);
        ASSERT_NE(found, words.end()) << marker << " missing or out of order";
        at = size_t(found - words.begin());
    }
    // The list is gone once rendered.
    EXPECT_EQ(LumoImgProc_ImageListOCRToFile(mgr, 4, out.c_str(), nullptr, nullptr), 1u);
}

TEST_F(Documents, AListBecomesOneSearchableOfdWithEachPagesWordsOverItsImage) {
    const std::string folder = fresh_folder("list-ofd");
    const std::string out = folder + "/scan.ofd";
    for (LumoImage image : images) ASSERT_EQ(LumoImgProc_AddToImageOCRList(mgr, image), 0u);
    ASSERT_EQ(LumoImgProc_ImageListOCRToFile(mgr, 0, out.c_str(), nullptr, nullptr), 0u);
    EXPECT_EQ(entries(folder), std::vector<std::string>{"scan.ofd"});
    // One marker from each of the page's two lines, so a page with only one line recognised does
    // not pass.
    const char* const markers[][2] = {
        {"harbour", "containers"}, {"mountain", "hikers"}, {"library", "atlases"}};
    for (unsigned page = 0; page < 3; ++page) {
        const std::string text = ofd_page_text(out, page);
        EXPECT_EQ(found_words(text, {markers[page][0], markers[page][1]}), 2u) << text;
    }
    LumoOfdReader reader = nullptr;
    ASSERT_EQ(LumoImgFmt_OpenOfdReader(out.c_str(), &reader), 0u);
    LumoUInt count = 0;
    EXPECT_EQ(LumoImgFmt_GetOfdPageCount(reader, &count), 0u);
    EXPECT_EQ(count, 3u);
    LumoPdfPageInfo info{};
    // Pages count from 0, so 2 is the last of three. The expected width is the 1240 the page was
    // drawn with.
    EXPECT_EQ(LumoImgFmt_GetOfdPageInfo(reader, 2, &info), 0u);
    EXPECT_EQ(info.width, 1240u);
    LumoImgFmt_CloseOfdReader(reader);
    // One image alone, its type from the name.
    const std::string one = folder + "/one.OFD";
    ASSERT_EQ(LumoImgProc_ImageOCRToFile(mgr, word, 0, one.c_str()), 0u);
    EXPECT_EQ(found_words(ofd_page_text(one, 0), {"lighthouse"}), 1u);
}

TEST_F(Documents, OutputNamesAreKeptExactlyAndNeighboursSurvive) {
    const std::string folder = fresh_folder("names");
    // These two files hold the names that "report" would get if a renderer added its own suffix;
    // such a slip would overwrite them and show in the comparison at the end.
    std::ofstream(folder + "/report.pdf") << "the user's own file";
    std::ofstream(folder + "/report.txt") << "another file of the user";
    const struct {
        const char* name;
        LumoUInt type;
        bool pdf;
    } cases[] = {
        {"x.PDF", 0, true},       // type from the name, upper case: exactly that name
        {"report", 4, true},      // no suffix: "report", not "report.pdf"
        {"notes.txt", 0, false},  // the text renderer
        {"report.", 3, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string out = folder + "/" + c.name;
        ASSERT_EQ(LumoImgProc_ImageOCRToFile(mgr, word, c.type, out.c_str()), 0u);
        if (c.pdf) {
            expect_valid_pdf(out);
            EXPECT_NE(words_of(pdf_text(out)), std::vector<std::string>{});
            EXPECT_EQ(found_words(pdf_text(out), {"lighthouse"}), 1u);
        } else {
            EXPECT_EQ(found_words(read_file(out), {"lighthouse"}), 1u) << read_file(out);
        }
    }
    EXPECT_EQ(read_file(folder + "/report.pdf"), "the user's own file");
    EXPECT_EQ(read_file(folder + "/report.txt"), "another file of the user");
    std::vector<std::string> names = entries(folder);
    // Sorted so that the order in which the folder is listed does not matter; "report" comes
    // before "report." and that before "report.pdf".
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"notes.txt", "report", "report.", "report.pdf",
                                               "report.txt", "x.PDF"}));
}

TEST_F(Documents, AListOfTextBecomesOneTextFile) {
    const std::string folder = fresh_folder("list-txt");
    const std::string out = folder + "/all.txt";
    ASSERT_EQ(LumoImgProc_AddToImageOCRList(mgr, images[1]), 0u);
    ASSERT_EQ(LumoImgProc_AddToImageOCRList(mgr, word), 0u);
    ASSERT_EQ(LumoImgProc_ImageListOCRToFile(mgr, 3, out.c_str(), nullptr, nullptr), 0u);
    const std::vector<std::string> words = words_of(read_file(out));
    const auto second = std::find(words.begin(), words.end(), "second");
    ASSERT_NE(second, words.end()) << read_file(out);
    // The search begins at "second", so the single word page must follow the list's first image in
    // the text.
    EXPECT_NE(std::find(second, words.end(), "lighthouse"), words.end()) << read_file(out);
}

// As root every folder is writable: then the call runs as another user, in a child, which
// hands back its result and whether its own temp folder was left empty.
LumoUInt as_nobody(const std::function<LumoUInt()>& call, const std::string& temp_root,
                   bool* temp_empty) {
    // An ordinary user is already bound by the folder's permissions, so the call can run in this
    // process.
    if (geteuid() != 0) {
        const LumoUInt rc = call();
        *temp_empty = entries(temp_folder()).empty();
        return rc;
    }
    int link[2];
    if (pipe(link) != 0) return 0xdead;
    const pid_t pid = fork();
    if (pid == 0) {
        close(link[0]);
        // Changes only the child's copy of the environment; the parent keeps its own temp folder.
        setenv("TMPDIR", temp_root.c_str(), 1);
        LumoUInt answer[2] = {0xdead, 0};
        // The group goes first, because after giving up root the process may no longer change it.
        // If either step fails the call is not made and the answer stays 0xdead.
        if (setresgid(65534, 65534, 65534) == 0 && setresuid(65534, 65534, 65534) == 0) {
            answer[0] = call();
            answer[1] = entries(temp_folder()).empty();
        }
        // _exit leaves without running the exit handlers and static destructors the child
        // inherited from the test program.
        _exit(write(link[1], answer, sizeof answer) == sizeof answer ? 0 : 1);
    }
    // The parent must close its writing end before reading. Otherwise a child that died without an
    // answer would leave read waiting forever instead of reporting the end of the pipe.
    close(link[1]);
    LumoUInt answer[2] = {0xdead, 0};
    // A short or empty read becomes 0xdead, which matches no result a test expects.
    if (read(link[0], answer, sizeof answer) != sizeof answer) answer[0] = 0xdead;
    close(link[0]);
    waitpid(pid, nullptr, 0);
    *temp_empty = answer[1] != 0;
    return answer[0];
}

TEST_F(Documents, AnUnwritableFolderFailsAndLeavesNothing) {
    const std::string folder = fresh_folder("locked");
    const std::string temp_root = fresh_folder("nobody-temp");
    // Anyone may create files here, as in /tmp, so the other user's temp files do not fail; only
    // the output folder, set to 0555 next, refuses new entries.
    chmod(temp_root.c_str(), 01777);
    chmod(folder.c_str(), 0555);
    const std::string out = folder + "/page.pdf";
    bool temp_empty = false;
    EXPECT_EQ(as_nobody([&] { return LumoImgProc_ImageOCRToFile(mgr, word, 4, out.c_str()); },
                        temp_root, &temp_empty),
              0x3003u);
    EXPECT_TRUE(temp_empty);
    const std::string list_out = folder + "/list.txt";
    EXPECT_EQ(as_nobody(
                  [&] {
                      // Adding, rendering and asking again must share one call: in a forked child
                      // they work on a copy of the manager, and the parent never sees that list.
                      if (LumoUInt rc = LumoImgProc_AddToImageOCRList(mgr, word)) return rc;
                      // This result is kept and should be 0x3003. The second render must then
                      // answer 1 for an empty list; if it does not, 0xbad replaces the result,
                      // which sets that case apart from a wrong first code.
                      const LumoUInt rc = LumoImgProc_ImageListOCRToFile(mgr, 0, list_out.c_str(),
                                                                         nullptr, nullptr);
                      // A failed list run still empties the list.
                      return LumoImgProc_ImageListOCRToFile(mgr, 3, list_out.c_str(), nullptr,
                                                            nullptr) == 1
                                 ? rc
                                 : LumoUInt(0xbad);
                  },
                  temp_root, &temp_empty),
              0x3003u);
    EXPECT_TRUE(temp_empty);
    EXPECT_EQ(entries(folder), std::vector<std::string>{});
    chmod(folder.c_str(), 0755);
}

TEST_F(Documents, AnUnreadableInputFailsQuietlyAndLeavesNothing) {
    // The image readers' complaints about a broken file go to the log, never to the output.
    const std::string folder = fresh_folder("broken");
    const std::string input = folder + "/broken.tif";
    std::ofstream(input) << "II*\0 not really a TIFF file";
    // The file based method is not part of the handle's plain interface, so the test casts to the
    // concrete class to pass a broken file by name.
    auto* adapter = dynamic_cast<LumoOCRTesseract*>(mgr);
    ASSERT_NE(adapter, nullptr);
    const std::string out = folder + "/out.txt";
    EXPECT_EQ(adapter->TesseractOcrToFile(input.c_str(), 3, out.c_str()), 0x3003u);
    // Only the type differs from the call above, yet the answer is 7 and not 0x3003: the type is
    // refused ahead of the unreadable input.
    EXPECT_EQ(adapter->TesseractOcrToFile(input.c_str(), 1, out.c_str()), 7u);
    EXPECT_EQ(entries(folder), std::vector<std::string>{"broken.tif"});
}

TEST_F(Documents, AFailedFinalMoveFailsAndLeavesNothing) {
    // The output name is taken by a folder: the rendered file cannot take its place.
    const std::string folder = fresh_folder("taken");
    const std::string out = folder + "/taken.pdf";
    mkdir(out.c_str(), 0755);
    EXPECT_EQ(LumoImgProc_ImageOCRToFile(mgr, word, 0, out.c_str()), 0x3003u);
    EXPECT_EQ(entries(folder), std::vector<std::string>{"taken.pdf"});
    // Looking inside matters as well, because a move onto a folder's name could also drop the
    // rendered file into that folder.
    EXPECT_EQ(entries(out), std::vector<std::string>{});
    rmdir(out.c_str());
}

}  // namespace
