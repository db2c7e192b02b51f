// The export worker against real files checked by other tools: every format the export dialog
// offers, one file per page, a multi-page TIFF compressed by page type, a PDF, an OFD, an animated
// GIF; what a missing page, an existing file and a stop leave behind, and what the user is told.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <condition_variable>
#include <map>
#include <mutex>

#include "QarnImgFmt.h"
#include "export/dialog_export_image_file.h"
#include "export/export_formats.h"
#include "support/page_files.h"
#include "support/recorded_prompts.h"

using namespace pages_test;

namespace {

// Runs real exports into a temporary folder and examines the files with command-line tools or the
// image reader. Constructing Dialog_ExportImageFile starts the work; exportTo() waits until the
// dialog is no longer busy and returns the text of the one prompt it showed, which the tests
// compare before looking at the files. The stop test builds the dialog itself and holds the worker
// at a page gate. runTool() joins standard output and standard error, so failures carry the tool's
// own message, and the tools must be installed where the tests run.
QString runTool(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(60000);
    if (exitCode) *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

// The count is the number of pages in the source file and the index, from 0, says which one is
// meant. The count matters for naming: a page of a longer file gets a numbered result.
LumoThumbItemInfo page(const QString& file, int count = 1, int index = 0) {
    return {file, count, index};
}

class ExportWorker : public ::testing::Test {
protected:
    void SetUp() override {
        // The message function belongs to the class and not to one dialog, so TearDown has to take
        // it back. Code 9 has a fixed text; other codes show up as "code N" in a failed
        // comparison.
        Dialog_ExportImageFile::setResultMessages([](int code) {
            return code == 9 ? QString("File does not exist") : QString("code %1").arg(code);
        });
    }
    void TearDown() override {
        // The gate is shared by all dialogs too, and the one set by the stop test refers to local
        // variables of that test, so it must not outlive it.
        Dialog_ExportImageFile::setPageGate(nullptr);
        Dialog_ExportImageFile::setResultMessages(nullptr);
    }

    // Runs one export to the end; the outcome text.
    QString exportTo(const QString& name, const QString& suffix, bool multi,
                     const std::vector<LumoThumbItemInfo>& pages, ExportWriteSettings settings = {},
                     bool ocr = false) {
        // The recorder is created before the dialog because the export starts in the constructor
        // and may report its outcome at any time after that.
        RecordedPrompts prompts;
        Dialog_ExportImageFile dialog(dir.path() + "/", name, suffix, multi, settings, ocr, pages);
        EXPECT_TRUE(waitFor([&] { return !dialog.isBusy(); }, 60000));
        // Success or failure, an export tells the user exactly once.
        EXPECT_EQ(prompts.shown.size(), 1);
        return prompts.shown.isEmpty() ? QString() : prompts.shown.last().text;
    }

    TempDir dir;
};

}  // namespace

TEST_F(ExportWorker, OneFilePerPageIsNumberedUnlessItIsTheOnlyPageOfItsFile) {
    const QString a = writeJpeg(dir.file("a.jpg"), 120, 80);
    const QString b = writeJpeg(dir.file("b.jpg"), 100, 90);
    const QString tif = writeTiff(dir.file("three.tif"), 3, 60, 40);
    EXPECT_EQ(exportTo("scan", ".png", false, {page(a), page(b), page(tif, 3, 2)}),
              "export succeed");
    // The sizes tell the source pages apart. The last is the one expected of TIFF page index 2 and
    // not the 60 by 40 passed to writeTiff, so exporting the wrong page would show.
    const QStringList sizes = {"120 80", "100 90", "80 40"};
    for (int i = 0; i < 3; ++i) {
        // The number is padded with zeros to three digits: i = 0 gives scan001.png.
        const QString file = dir.file(QString("scan%1.png").arg(i + 1, 3, 10, QChar('0')));
        EXPECT_EQ(runTool("identify", {"-format", "%m %w %h", file}), "PNG " + sizes[i])
            << file.toStdString();
    }
    EXPECT_EQ(exportTo("one", ".jpg", false, {page(a)}), "export succeed");
    EXPECT_TRUE(QFileInfo::exists(dir.file("one.jpg")));
    // A single page is exported here as well, but its file has three pages, so the name is
    // numbered where one.jpg was not.
    EXPECT_EQ(exportTo("fromtif", ".jpg", false, {page(tif, 3, 1)}), "export succeed");
    EXPECT_TRUE(QFileInfo::exists(dir.file("fromtif001.jpg")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("fromtif.jpg")));
    // No temporary name is left beside the results.
    EXPECT_TRUE(QDir(dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ExportWorker, MultiPageTiffIsCompressedByPageTypeAndSettings) {
    const QString bw = writeBmp1(dir.file("bw.bmp"), 64, 48);
    const QString colour = writeJpeg(dir.file("c.jpg"), 64, 48);
    // The black-and-white and the colour setting are separate. The value 2 gives Group 4 for the
    // first page and JPEG for the second; 1 gives LZW and 0 no compression for both.
    const struct {
        int bw, clr;
        const char* bwScheme;
        const char* clrScheme;
    } cases[] = {
        {2, 2, "CCITT Group 4", "JPEG"},
        {1, 1, "LZW", "LZW"},
        {0, 0, "None", "None"},
    };
    for (const auto& c : cases) {
        ExportWriteSettings settings;
        settings.tiffCompBW = c.bw;
        settings.tiffCompClr = c.clr;
        const QString name = QString("multi%1").arg(c.bw);
        ASSERT_EQ(exportTo(name, ".tif", true, {page(bw), page(colour)}, settings),
                  "export succeed");
        const QString info = runTool("tiffinfo", {dir.file(name + ".tif")});
        // Splitting at the heading leaves the text before the first heading as part 0, so two
        // pages give three parts and page 1 is dirs[1].
        const QStringList dirs = info.split("TIFF Directory");
        ASSERT_EQ(dirs.size(), 3) << info.toStdString();
        EXPECT_TRUE(dirs[1].contains(QString("Compression Scheme: ") + c.bwScheme))
            << dirs[1].toStdString();
        EXPECT_TRUE(dirs[2].contains(QString("Compression Scheme: ") + c.clrScheme))
            << dirs[2].toStdString();
    }
}

TEST_F(ExportWorker, PdfOfAllPagesPassesTheCheckerWithItsPageCount) {
    const QString a = writeJpeg(dir.file("a.jpg"), 200, 300);
    const QString tif = writeTiff(dir.file("t.tif"), 2, 100, 100);
    // One JPEG page and two TIFF pages make the three pages counted below.
    ASSERT_EQ(exportTo("doc", ".pdf", true, {page(a), page(tif, 2, 0), page(tif, 2, 1)}),
              "export succeed");
    int code = -1;
    runTool("qpdf", {"--check", dir.file("doc.pdf")}, &code);
    // The checker ends with 0 only when it has neither errors nor warnings to report.
    EXPECT_EQ(code, 0);
    EXPECT_EQ(runTool("qpdf", {"--show-npages", dir.file("doc.pdf")}).trimmed(), "3");
}

TEST_F(ExportWorker, OfdIsReadBackPageByPage) {
    const QString a = writeJpeg(dir.file("a.jpg"), 200, 120);
    const QString b = writeJpeg(dir.file("b.jpg"), 90, 150);
    ASSERT_EQ(exportTo("doc", ".ofd", true, {page(a), page(b)}), "export succeed");
    LumoImageReader reader = nullptr;
    ASSERT_EQ(
        LumoImgFmt_OpenImageReader(QFile::encodeName(dir.file("doc.ofd")).constData(), 0, &reader),
        LUMO_OK);
    LumoUInt count = 0;
    EXPECT_EQ(LumoImgFmt_GetImagePageCount(reader, &count), LUMO_OK);
    EXPECT_EQ(count, 2u);
    LumoImage image = nullptr;
    // Loading a page as well as counting shows that the picture inside can be decoded.
    EXPECT_EQ(LumoImgFmt_LoadImageFromReader(reader, 1, nullptr, 0, 1, &image), LUMO_OK);
    // The check above does not end the test, so the image is released only if one was loaded.
    if (image) LumoBase_DestroyImage(image);
    LumoImgFmt_CloseImageReader(reader);
}

TEST_F(ExportWorker, GifScreenHoldsTheLargestPageAndFramesAre200msApart) {
    const QString wide = writeJpeg(dir.file("wide.jpg"), 1000, 800);
    const QString tall = writeJpeg(dir.file("tall.jpg"), 600, 1200);
    ASSERT_EQ(exportTo("anim", ".gif", true, {page(wide), page(tall)}), "export succeed");
    // The width 1000 comes from the first page and the height 1200 from the second, so neither
    // page alone gives the screen size. The delay is printed in hundredths of a second: 20 is 200
    // ms. A bar ends each frame.
    EXPECT_EQ(runTool("identify", {"-format", "%W %H %T|", dir.file("anim.gif")}),
              "1000 1200 20|1000 1200 20|");
}

TEST_F(ExportWorker, AMissingSecondPageKeepsTheFirstInTheMultiPageFile) {
    const QString a = writeJpeg(dir.file("a.jpg"), 50, 40);
    const QString c = writeJpeg(dir.file("c.jpg"), 50, 40);
    // The export stops at the missing page: the third one is readable but is not added, which is
    // why one page is counted below.
    EXPECT_EQ(exportTo("part", ".tif", true, {page(a), page(dir.file("gone.jpg")), page(c)}),
              "export failed: File does not exist");
    LumoImageReader reader = nullptr;
    ASSERT_EQ(
        LumoImgFmt_OpenImageReader(QFile::encodeName(dir.file("part.tif")).constData(), 0, &reader),
        LUMO_OK);
    LumoUInt count = 0;
    LumoImgFmt_GetImagePageCount(reader, &count);
    LumoImgFmt_CloseImageReader(reader);
    EXPECT_EQ(count, 1u);

    // With the first page missing nothing has been written yet, so no file may appear, not even an
    // empty one.
    EXPECT_EQ(exportTo("none", ".tif", true, {page(dir.file("gone.jpg")), page(a)}),
              "export failed: File does not exist");
    EXPECT_FALSE(QFileInfo::exists(dir.file("none.tif")));
    EXPECT_TRUE(QDir(dir.path()).entryList({".*"}, QDir::Files | QDir::Hidden).isEmpty());
}

TEST_F(ExportWorker, AFailedPageKeepsTheFileThatWasThereBefore) {
    const QString a = writeJpeg(dir.file("a.jpg"), 50, 40);
    QFile old(dir.file("scan002.png"));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    // The contents are no image at all, so any rewriting of the file would be noticed below.
    old.write("kept");
    old.close();
    EXPECT_EQ(exportTo("scan", ".png", false, {page(a), page(dir.file("gone.jpg"))}),
              "export failed: File does not exist");
    // The page written before the failure stays; the failure does not undo it.
    EXPECT_TRUE(QFileInfo::exists(dir.file("scan001.png")));
    ASSERT_TRUE(old.open(QIODevice::ReadOnly));
    EXPECT_EQ(old.readAll(), QByteArray("kept"));
}

TEST_F(ExportWorker, AStopOnThePageInHandReportsHowManyOfHowManyWereWritten) {
    std::vector<LumoThumbItemInfo> pages;
    for (int i = 0; i < 5; ++i)
        pages.push_back(page(writeJpeg(dir.file(QString("p%1.jpg").arg(i)), 40, 30)));
    // Declared before the dialog, so they are destroyed after it and the gate can use them for as
    // long as the dialog exists.
    std::mutex mutex;
    std::condition_variable cv;
    bool held = false, released = false;
    // The gate blocks the export thread while this thread goes on. Positions count from 0, so 2 is
    // the third of the five pages. It has to be set before the dialog is built, as the work starts
    // there.
    Dialog_ExportImageFile::setPageGate([&](int position) {
        if (position != 2) return;
        std::unique_lock<std::mutex> lock(mutex);
        held = true;
        cv.notify_all();
        // The condition is tested again after each wake-up, so waking without a release does not
        // let the page through.
        cv.wait(lock, [&] { return released; });
    });
    RecordedPrompts prompts;
    Dialog_ExportImageFile dialog(dir.path() + "/", "scan", ".png", false, {}, false, pages);
    dialog.show();
    {
        std::unique_lock<std::mutex> lock(mutex);
        // Waits until the worker really stands at the gate; before that, a stop could meet an
        // earlier page and change the count.
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(30), [&] { return held; }));
    }
    // Closing is refused while the export runs, and the window stays.
    EXPECT_FALSE(dialog.close());
    EXPECT_TRUE(dialog.isVisible());
    dialog.findChild<QPushButton*>("pushButton")->click();
    // The click only asks for a stop. The worker is still held on its page, so the dialog must
    // remain busy until that page is done.
    EXPECT_TRUE(dialog.isBusy());
    {
        std::lock_guard<std::mutex> lock(mutex);
        released = true;
        cv.notify_all();
    }
    ASSERT_TRUE(waitFor([&] { return !dialog.isBusy(); }));
    ASSERT_EQ(prompts.shown.size(), 1);
    // Positions 0, 1 and 2 were written, the last after the stop was requested, because the page
    // in hand is finished. Hence scan003.png exists and scan004.png does not.
    EXPECT_EQ(prompts.shown[0].text, "export stopped: 3 of 5 pages written");
    EXPECT_TRUE(QFileInfo::exists(dir.file("scan003.png")));
    EXPECT_FALSE(QFileInfo::exists(dir.file("scan004.png")));
    // Once the worker has ended, the dialog closes itself.
    EXPECT_FALSE(dialog.isVisible());
}

namespace {

// A page with the lines drawn in black on white, large enough to be read back.
QString writeTextPage(const QString& path, const QStringList& lines) {
    QImage image(1240, 500, QImage::Format_RGB888);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    QFont font("DejaVu Sans");
    // A size in pixels keeps the letters 40 pixels high whatever the screen resolution, so
    // recognition sees the same page everywhere.
    font.setPixelSize(40);
    painter.setFont(font);
    // Baselines are 90 pixels apart: two lines stand at 120 and 210, well inside the height of
    // 500.
    for (int i = 0; i < lines.size(); ++i) painter.drawText(60, 120 + 90 * i, lines[i]);
    painter.end();
    // PNG is lossless, so the letter edges reach the recognition unchanged.
    EXPECT_TRUE(image.save(path, "PNG"));
    return path;
}

}  // namespace

TEST_F(ExportWorker, OcrDocumentsHoldTheWordsOfTheirPages) {
    const QString first = writeTextPage(dir.file("first.png"), {"Harbour cranes", "at dawn"});
    const QString second = writeTextPage(dir.file("second.png"), {"Mountain trails"});
    // The final argument turns recognition on; the empty braces before it keep the default write
    // settings.
    ASSERT_EQ(exportTo("words", ".pdf", true, {page(first), page(second)}, {}, true),
              "export succeed");
    int code = -1;
    runTool("qpdf", {"--check", dir.file("words.pdf")}, &code);
    EXPECT_EQ(code, 0);
    // The dash sends the text to standard output, where runTool() picks it up.
    const QString pdfText = runTool("pdftotext", {dir.file("words.pdf"), "-"});
    EXPECT_TRUE(pdfText.contains("Harbour")) << pdfText.toStdString();
    EXPECT_TRUE(pdfText.contains("Mountain")) << pdfText.toStdString();

    // Only one page of a single-page file is exported, so the result is words.txt without a
    // number.
    ASSERT_EQ(exportTo("words", ".txt", false, {page(second)}, {}, true), "export succeed");
    QFile text(dir.file("words.txt"));
    ASSERT_TRUE(text.open(QIODevice::ReadOnly));
    EXPECT_TRUE(text.readAll().contains("Mountain"));
}

// Every format the export dialog offers gives a file of that format, read by other tools: images
// by identify (a multi-page format holding both pages), PDF by qpdf, OFD by unzip and xmllint,
// and the recognised documents hold the pages' words.
TEST_F(ExportWorker, EveryOfferedFormatGivesThatFormatsFile) {
    const QString first = writeTextPage(dir.file("first.png"), {"Harbour cranes"});
    const QString second = writeTextPage(dir.file("second.png"), {"Mountain trails"});
    // The names are those identify prints, which can differ from the suffix: .ras is reported as
    // SUN.
    const std::map<std::string, QString> identified = {
        {".jpg", "JPEG"}, {".bmp", "BMP"}, {".png", "PNG"},  {".ppm", "PPM"},
        {".pgm", "PGM"},  {".pbm", "PBM"}, {".tif", "TIFF"}, {".gif", "GIF"},
        {".tga", "TGA"},  {".pcx", "PCX"}, {".ras", "SUN"}};
    int row = 0;
    for (const ExportFormat& format : exportFormats()) {
        // Adds the format's description to each failure inside the loop, as the same checks run
        // for all of them.
        SCOPED_TRACE(format.description);
        const bool multi = format.flags & kExportMultiPage;
        const bool ocr = format.flags & kExportOcr;
        // Several formats may share a suffix, so the row number keeps their files apart and one
        // result cannot pass for another.
        const QString name = QString("offered%1").arg(row++);
        const QString file = dir.file(name + format.suffix);
        // A format without the multi-page flag gets a single page, which keeps its name
        // unnumbered, so the path built above holds for both kinds.
        std::vector<LumoThumbItemInfo> pages = {page(first)};
        if (multi) pages.push_back(page(second));
        ASSERT_EQ(exportTo(name, format.suffix, multi, pages, {}, ocr), "export succeed");
        ASSERT_TRUE(QFileInfo::exists(file));
        const std::string suffix = format.suffix;
        int code = -1;
        QString text;
        if (identified.count(suffix)) {
            // Prints one line per frame; the empty part after the last line break is skipped, so
            // the number of lines is the number of frames.
            const QStringList frames = runTool("identify", {"-format", "%m\n", file}, &code)
                                           .split('\n', Qt::SkipEmptyParts);
            EXPECT_EQ(code, 0);
            ASSERT_FALSE(frames.isEmpty());
            EXPECT_TRUE(frames[0].startsWith(identified.at(suffix))) << frames[0].toStdString();
            // Two frames are expected of a multi-page format and one of the others.
            EXPECT_EQ(frames.size(), int(pages.size()));
        } else if (suffix == ".pdf") {
            runTool("qpdf", {"--check", file}, &code);
            EXPECT_EQ(code, 0);
            EXPECT_EQ(runTool("qpdf", {"--show-npages", file}).trimmed(), "2");
            text = runTool("pdftotext", {file, "-"});
        } else if (suffix == ".ofd") {
            // Tests the archive as a whole before single parts are taken out of it.
            runTool("unzip", {"-tq", file}, &code);
            EXPECT_EQ(code, 0);
            for (int i = 0; i < 2; ++i) {
                const QString part = dir.file(QString("content%1.xml").arg(i));
                QFile out(part);
                ASSERT_TRUE(out.open(QIODevice::WriteOnly));
                // The page's XML is unpacked to standard output and saved. Messages from unzip
                // would land in the same text and make the check by xmllint fail.
                out.write(runTool("unzip",
                                  {"-p", file, QString("Doc_0/Pages/Page_%1/Content.xml").arg(i)})
                              .toUtf8());
                out.close();
                runTool("xmllint", {"--noout", part}, &code);
                EXPECT_EQ(code, 0) << "page " << i;
                // Matching on the local name finds the text elements whatever namespace prefix the
                // document uses. The text of both pages is joined for the word check below.
                text +=
                    runTool("xmllint", {"--xpath", "//*[local-name()='TextCode']/text()", part}) +
                    "\n";
            }
        } else {
            // Any suffix not handled above must be .txt, so a newly offered format fails here
            // until it gets a check of its own.
            ASSERT_EQ(suffix, ".txt");
            QFile in(file);
            ASSERT_TRUE(in.open(QIODevice::ReadOnly));
            text = QString::fromUtf8(in.readAll());
        }
        // Only recognised documents must contain words; for the other formats the text is ignored.
        // The second page's word is asked for only if that page was exported.
        if (ocr) {
            EXPECT_TRUE(text.contains("Harbour")) << text.toStdString();
            if (multi) {
                EXPECT_TRUE(text.contains("Mountain")) << text.toStdString();
            }
        }
    }
}
