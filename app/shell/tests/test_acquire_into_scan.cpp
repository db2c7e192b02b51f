// Scans of a simulated t72 into a folder: names that skip existing files, the even/odd filter,
// blank-page batches, colour folders, multi-page grouping checked by tiffinfo and qpdf, pages that
// cannot be written, and an OCR scheme whose files become searchable PDFs while the scan goes on.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QComboBox>
#include <QDate>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QPushButton>
#include <QTimer>
#include <cstring>
#include <fstream>
#include <map>

#include "QarnYuYanBao.h"
#include "app_config.h"
#include "aquire_into.h"
#include "device_user.h"
#include "dialogs/dialog_insert_index.h"
#include "main_window.h"
#include "qarnbase/image.h"
#include "status_bar.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

constexpr char kContinueText[] = "This scan is complete. Do you want to continue scanning?";
constexpr char kScheme[] = "default scheme";

QString run(const QString& program, const QStringList& args, int* exitCode = nullptr) {
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(program, args);
    p.waitForFinished(120000);
    if (exitCode) *exitCode = p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1;
    return QString::fromUtf8(p.readAll());
}

int tiffPages(const QString& file) {
    return run("tiffinfo", {file}).count("TIFF Directory at offset");
}

// The words of the text layer of an OFD package's pages, as unzip and xmllint read them; each
// page's content must parse.
QString ofdText(const QString& file, int pages) {
    QString text;
    for (int i = 0; i < pages; ++i) {
        const QString part = file + QString(".page%1.xml").arg(i);
        QFile out(part);
        if (!out.open(QIODevice::WriteOnly)) return QString();
        QProcess unzip;
        unzip.start("unzip", {"-p", file, QString("Doc_0/Pages/Page_%1/Content.xml").arg(i)});
        unzip.waitForFinished(60000);
        out.write(unzip.readAllStandardOutput());
        out.close();
        int code = -1;
        run("xmllint", {"--noout", part}, &code);
        EXPECT_EQ(code, 0) << part.toStdString();
        text += run("xmllint", {"--xpath", "//*[local-name()='TextCode']/text()", part}) + "\n";
        QFile::remove(part);
    }
    return text;
}

// A side of a sheet: white, or lines of large words.
QImage side(const QStringList& lines) {
    QImage image(1240, 1754, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    QFont font("DejaVu Sans");
    font.setPixelSize(64);
    font.setBold(true);
    painter.setFont(font);
    for (int i = 0; i < lines.size(); ++i) painter.drawText(120, 260 + 150 * i, lines[i]);
    return image;
}

QStringList words(const QString& word) {
    return {word + " ALPHA BRAVO", word + " CHARLIE DELTA", word + " ECHO FOXTROT",
            word + " GOLF HOTEL", word + " INDIA JULIET"};
}

// The build's language packs and a Vietnamese one (English texts under code page 1258), read by
// the language manager when it is first used: before any test.
class VietnamesePack : public ::testing::Environment {
public:
    void SetUp() override {
        const QString folder = QString::fromStdString(makeTempFolder());
        const QString built = QString::fromStdString(envOrFail("QARN_BUILD_LANG"));
        for (const QString& pak : QDir(built).entryList({"*.pak"}, QDir::Files))
            QFile::copy(built + "/" + pak, folder + "/" + pak);
        const QString data = QString::fromStdString(envOrFail("QARN_LANG_DATA"));
        int code = -1;
        const QString out = run(QString::fromStdString(envOrFail("QARN_MAKE_LANGUAGE_PACK")),
                                {data + "/english_20127.tsv", data + "/builtin_strings.tsv",
                                 folder + "/vietnamese.pak", "12", "1258", "Tiếng Việt"},
                                &code);
        ASSERT_EQ(code, 0) << out.toStdString();
        setenv("QARN_LANG_DIR", folder.toUtf8().constData(), 1);
    }
};

const auto* const kVietnamesePack = ::testing::AddGlobalTestEnvironment(new VietnamesePack);

class AcquireIntoScan : public ::testing::Test {
protected:
    void SetUp() override {
        useFreshFolders();
        chooseT72Source();
        target_ = QString::fromStdString(makeTempFolder()) + "/out/";
        sides_ = QString::fromStdString(makeTempFolder());
        prompts_.answer = [](const PromptSeen& p) {
            return p.text.contains(kContinueText) ? 1 : 0;
        };
        saveCfgValueString("aquire", "currentKeyName", kScheme);
        scheme("aquireIntoPath", target_);
    }
    void TearDown() override {
        if (window_) window_->hide();
        window_.reset();
        lang_set_code_page(936);
    }
    static void scheme(const char* key, const QString& value) {
        ASSERT_TRUE(saveCfgValueString(kScheme, key, value));
    }
    // Sheet sides for the simulator, in feeding order (front, back, front, ...).
    void sides(const std::vector<QImage>& images) {
        for (std::size_t i = 0; i < images.size(); ++i)
            ASSERT_TRUE(images[i].save(sides_ + QString("/%1.png").arg(i, 3, 10, QChar('0'))));
    }
    std::string simulatorSettings(std::size_t sheets) const {
        return "sheets=" + std::to_string(sheets) + ",sides=" + sides_.toStdString();
    }
    void openWindow(const char* language = "english") {
        window_ = std::make_unique<MainWindow>(language);
        window_->show();
        QObject::connect(
            window_.get(), &MainWindow::post_new_image, window_.get(),
            [this](const QString& f) { posted_ << f; }, Qt::QueuedConnection);
    }
    // Scan into the folder with the current scheme (no dialog), answer No and wait for the end.
    void scanIntoFolder() {
        ASSERT_NE(window_->device(), nullptr);
        ASSERT_TRUE(window_->action("act_acquireIntoLocal")->isEnabled());
        window_->action("act_acquireIntoLocal")->trigger();
        ASSERT_TRUE(waitFor([&] { return !window_->isScanning() && prompts_.saw(kContinueText); }))
            << "the scan did not end";
        runEventsFor(std::chrono::milliseconds(100));
    }
    QStringList names(const QString& folder) const {
        return QDir(folder).entryList(QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    }
    // The mean grey level of a written page, to tell the sides apart.
    static int meanLevel(const QString& file) {
        QImage image(file);
        if (image.isNull()) return -1;
        image = image.convertToFormat(QImage::Format_Grayscale8).scaled(64, 64);
        long sum = 0;
        for (int y = 0; y < 64; ++y)
            for (int x = 0; x < 64; ++x) sum += qGray(image.pixel(x, y));
        return int(sum / (64 * 64));
    }

    ScriptedPrompts prompts_;
    ForeignBoxCloser foreign_;
    std::unique_ptr<MainWindow> window_;
    QString target_, sides_;
    QStringList posted_;
};

}  // namespace

TEST_F(AcquireIntoScan, NamesSkipExistingFilesAndTheIndexIsKept) {
    QDir().mkpath(target_);
    for (const char* name : {"QARNScan001.jpg", "QARNScan002.jpg"}) {
        QFile f(target_ + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("older scan");
    }
    // Odd pages only: one page of the one sheet.
    saveCfgValueInt(kScheme, "evenOdd", 1);
    Simulator sim("sheets=1");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    scanIntoFolder();
    EXPECT_EQ(names(target_),
              QStringList({"QARNScan001.jpg", "QARNScan002.jpg", "QARNScan003.jpg"}));
    EXPECT_EQ(posted_, QStringList({target_ + "QARNScan003.jpg"}));
    EXPECT_EQ(getCfgValueInt(kScheme, "startIndex", 0), 4);
    EXPECT_EQ(window_->thumbnail()->getItemCount(), 1);
    QFile older(target_ + "QARNScan001.jpg");
    ASSERT_TRUE(older.open(QIODevice::ReadOnly));
    EXPECT_EQ(older.readAll(), "older scan");
}

TEST_F(AcquireIntoScan, EvenPagesKeepTheBackSides) {
    sides({QImage(side({})), side({}), side({}), side({})});
    // Four grey levels tell the sides apart.
    const int levels[] = {40, 100, 160, 220};
    for (int i = 0; i < 4; ++i) {
        QImage page(1240, 1754, QImage::Format_RGB32);
        page.fill(QColor(levels[i], levels[i], levels[i]));
        ASSERT_TRUE(page.save(sides_ + QString("/%1.png").arg(i, 3, 10, QChar('0'))));
    }
    saveCfgValueInt(kScheme, "evenOdd", 2);
    saveCfgValueString(kScheme, "format", "PNG - Portable Network Graphics(*.png)");
    Simulator sim(simulatorSettings(2));
    ASSERT_TRUE(sim.plugged());
    openWindow();
    scanIntoFolder();
    ASSERT_EQ(names(target_), QStringList({"QARNScan001.png", "QARNScan002.png"}));
    EXPECT_NEAR(meanLevel(target_ + "QARNScan001.png"), 100, 25);
    EXPECT_NEAR(meanLevel(target_ + "QARNScan002.png"), 220, 25);
}

TEST_F(AcquireIntoScan, BlankPagesSplitBatchesAndAreNeverWritten) {
    sides(
        {side({}), side(words("AAA")), side(words("BBB")), side({}), side({}), side(words("CCC"))});
    saveCfgValueBool(kScheme, "subFolderByBlank", true);
    Simulator sim(simulatorSettings(3));
    ASSERT_TRUE(sim.plugged());
    openWindow();
    scanIntoFolder();
    EXPECT_EQ(names(target_), QStringList({"batch1", "batch2"}));
    EXPECT_EQ(names(target_ + "batch1"), QStringList({"QARNScan001.jpg", "QARNScan002.jpg"}));
    EXPECT_EQ(names(target_ + "batch2"), QStringList({"QARNScan003.jpg"}));
    EXPECT_EQ(posted_.size(), 3);
}

TEST_F(AcquireIntoScan, PagesGoIntoTheirColourFolder) {
    saveCfgValueBool(kScheme, "subFolderByColor", true);
    Simulator sim("sheets=1");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    scanIntoFolder();
    EXPECT_EQ(names(target_), QStringList({"rgb"}));
    EXPECT_EQ(names(target_ + "rgb").size(), 2);
}

TEST_F(AcquireIntoScan, PagesPerFileGroupTiffAndPdfFiles) {
    // Eight sides, the first blank: seven kept pages, and no file is opened for the blank one.
    std::vector<QImage> images = {side({})};
    for (int i = 1; i < 8; ++i) images.push_back(side(words(QString("P%1").arg(i))));
    sides(images);
    saveCfgValueBool(kScheme, "subFolderByBlank", true);
    saveCfgValueBool(kScheme, "multiFile", true);
    saveCfgValueBool(kScheme, "multiAll", false);
    saveCfgValueBool(kScheme, "multiCustom", true);
    saveCfgValueInt(kScheme, "multiPages", 3);
    Simulator sim(simulatorSettings(4));
    ASSERT_TRUE(sim.plugged());
    openWindow();

    saveCfgValueString(kScheme, "format", "TIF - TIFF Revision 6(*.tif)");
    scanIntoFolder();
    const QStringList tiffs = {"QARNScan001.tif", "QARNScan002.tif", "QARNScan003.tif"};
    ASSERT_EQ(names(target_), tiffs);
    const int pages[] = {3, 3, 1};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(tiffPages(target_ + tiffs[i]), pages[i]) << i;
    // The last file is handed over when the run ends.
    EXPECT_EQ(posted_.size(), 2);
    EXPECT_EQ(window_->thumbnail()->getItemCount(), 7);  // one list item per page
    EXPECT_EQ(getCfgValueInt(kScheme, "startIndex", 0), 4);

    prompts_.seen.clear();
    sim.command("send t72 load 4");
    saveCfgValueString(kScheme, "format", "PDF - Portable Document Format(*.pdf)");
    scanIntoFolder();
    for (const char* name : {"QARNScan004.pdf", "QARNScan005.pdf", "QARNScan006.pdf"}) {
        int code = -1;
        const QString out = run("qpdf", {"--check", target_ + name}, &code);
        EXPECT_EQ(code, 0) << name << ": " << out.toStdString();
    }
    EXPECT_EQ(names(target_).size(), 6);
}

// A folder typed or pasted without its trailing "/" gets the pages inside it, never beside it
// under names glued to its own.
TEST_F(AcquireIntoScan, AFolderTypedWithoutItsSlashGetsThePages) {
    const QString date = QDate::currentDate().toString("yyyy-MM-dd");
    const struct {
        const char* name;
        const char* key;
        QStringList inside;
    } cases[] = {
        {"one page a file", nullptr, {"QARNScan001.jpg", "QARNScan002.jpg"}},
        {"pages in one file", "multiFile", {"QARNScan001.tif"}},
        {"a folder by date", "subFolderByTime", {date}},
        {"a folder by colour", "subFolderByColor", {"rgb"}},
    };
    const QString parent = QString::fromStdString(makeTempFolder());
    Simulator sim("sheets=0");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString typed = parent + "/" + QString::fromLatin1(c.name).replace(' ', '_');
        scheme("aquireIntoPath", typed);
        scheme("startIndex", "1");
        scheme("format", c.key && std::strcmp(c.key, "multiFile") == 0
                             ? "TIF - TIFF Revision 6(*.tif)"
                             : "JPG - JPEG / JFIF(*.jpg)");
        for (const char* key : {"multiFile", "subFolderByTime", "subFolderByColor"})
            saveCfgValueBool(kScheme, key, c.key && std::strcmp(c.key, key) == 0);
        sim.command("send t72 load 1");
        prompts_.seen.clear();
        scanIntoFolder();
        EXPECT_EQ(names(typed).join(' ').toStdString(), c.inside.join(' ').toStdString());
        // Nothing beside it under a name glued to its own.
        EXPECT_EQ(names(parent).filter(QFileInfo(typed).fileName()).join(' ').toStdString(),
                  QFileInfo(typed).fileName().toStdString());
    }
}

// A typed folder is taken as the user means it (spaces around it trimmed, "~" his home folder), and
// one the scan cannot use is refused in words that say what is wrong, before any page is fed.
TEST_F(AcquireIntoScan, TypedFoldersAreTakenAsMeantOrRefusedInWords) {
    const QString home = QString::fromStdString(makeTempFolder());
    const QByteArray oldHome = qgetenv("HOME");
    qputenv("HOME", home.toUtf8());
    const struct {
        const char* name;
        QString typed;
        QString written;  // where the pages go, or empty when the scan is refused
        const char* refusal;
    } cases[] = {
        {"home folder", "~/scans", home + "/scans", nullptr},
        {"spaces around it", "  " + target_ + "  ", target_, nullptr},
        {"relative", "scans", QString(),
         "The batch scanning folder \"scans\" is not a full path: type a full folder path, "
         "starting with \"/\"."},
        {"empty", "", QString(), "No folder is set for batch scanning: choose or type one."},
        {"only spaces", "   ", QString(),
         "No folder is set for batch scanning: choose or type one."},
    };
    Simulator sim("sheets=0");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        scheme("aquireIntoPath", c.typed);
        scheme("startIndex", "1");
        prompts_.seen.clear();
        if (c.refusal) {
            window_->action("act_acquireIntoLocal")->trigger();
            runEventsFor(std::chrono::milliseconds(100));
            EXPECT_FALSE(window_->isScanning());
            // After the question whether to clear the pages of the scans before.
            ASSERT_FALSE(prompts_.seen.empty());
            EXPECT_EQ(prompts_.seen.back().text.toStdString(), c.refusal);
            EXPECT_EQ(window_->statusBarWidget()->statusText().toStdString(), c.refusal);
            continue;
        }
        sim.command("send t72 load 1");
        scanIntoFolder();
        EXPECT_EQ(names(c.written).join(' ').toStdString(), "QARNScan001.jpg QARNScan002.jpg");
        QDir(c.written).removeRecursively();
    }
    qputenv("HOME", oldHome);
}

// What a run killed during recognition left (the recognition's folder with its page, the image
// writer's temporary of a waiting page) goes at the next start, and only when no other window of
// the program is open; what is not ours stays.
TEST_F(AcquireIntoScan, AKilledRecognitionIsClearedAtTheNextLoneStart) {
    const QStringList leftovers = {".ymocr-a1B2c3/page.pdf", ".ymocr-Zz9x8y/page.ofd",
                                   "..ocr-a1B2c3.tif.Q9w8e7", "2026-12-28/..ocr-q1w2e3.tif.R4t5y6",
                                   ".ocr-Zz9x8y.tif"};
    const QStringList kept = {".ymocr-Kp3x9Z/page.pdf", ".ymocr-Kp3x9Z/notes.txt",
                              ".ymocr-notes/page.pdf", "..ocr-notes.tif.a1b2c3",
                              "..scan.tif.a1b2c3"};
    const auto plant = [&] {
        for (const QString& name : leftovers + kept) {
            QDir().mkpath(QFileInfo(target_ + name).path());
            QFile f(target_ + name);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("page");
        }
    };
    openWindow();
    plant();
    {
        // Another window is open: its run may own them.
        MainWindow second("english");
        for (const QString& name : leftovers + kept)
            EXPECT_TRUE(QFile::exists(target_ + name)) << name.toStdString();
    }
    window_.reset();
    openWindow();
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFile::exists(target_ + name)) << name.toStdString();
    for (const char* folder : {".ymocr-a1B2c3", ".ymocr-Zz9x8y"})
        EXPECT_FALSE(QFileInfo::exists(target_ + folder)) << folder;
    for (const QString& name : kept)
        EXPECT_TRUE(QFile::exists(target_ + name)) << name.toStdString();
}

// The scanned pages a killed recognition left waiting are whole pages: the next lone start keeps
// each under the TIFF name a failed recognition gives it (never over a file that is there) and
// says how many; a page cut off while it was written, or a placeholder never written, goes.
TEST_F(AcquireIntoScan, AKilledRecognitionsWaitingPagesAreKept) {
    const QString sub = target_ + "2026-12-28/";
    QDir().mkpath(sub);
    const auto page = [](const QString& path) {
        std::vector<unsigned char> grey(320 * 240, 0x60);
        const LumoImageInfo info{320, 240, LUMO_IMAGE_GRAY, 320, 1};
        LumoImage image = nullptr;
        ASSERT_EQ(LumoBase_CreateImageFromData(grey.data(), &info, nullptr, 0, 0, &image), 0u);
        const LumoImgFmtSaveInfo save = {100, 5, 0, 1.0f};
        EXPECT_EQ(LumoImgFmt_SaveImage(image, LUMO_IMGFMT_TIFF, &save, path.toUtf8().constData()),
                  0u)
            << path.toStdString();
        LumoBase_DestroyImage(image);
    };
    page(target_ + ".QARNScan003.ocr-a1B2c3.tif");
    page(target_ + ".QARNScan004.ocr-Zz9x8y.tif");
    page(sub + ".QARNScan007.ocr-q1w2e3.tif");
    page(target_ + ".ocr-Lg0c1Y.tif");  // an earlier version's name
    // The name a kept page would have is taken already.
    page(target_ + "QARNScan004.tif");
    // A page cut off in the middle, and the placeholder of one never written.
    {
        page(target_ + ".QARNScan005.ocr-Cut123.tif");
        QFile cut(target_ + ".QARNScan005.ocr-Cut123.tif");
        ASSERT_TRUE(cut.open(QIODevice::ReadWrite));
        ASSERT_TRUE(cut.resize(cut.size() / 2));
        QFile empty(target_ + ".QARNScan006.ocr-Emp456.tif");
        ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    }
    openWindow();
    EXPECT_EQ(names(target_).join(' ').toStdString(),
              "2026-12-28 QARNScan003.tif QARNScan004 (2).tif QARNScan004.tif ocr-Lg0c1Y.tif");
    EXPECT_EQ(names(sub).join(' ').toStdString(), "QARNScan007.tif");
    for (const QString& kept : {target_ + "QARNScan003.tif", sub + "QARNScan007.tif"})
        EXPECT_EQ(tiffPages(kept), 1) << kept.toStdString();
    for (const QString& name : QDir(target_).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.contains(".ocr-")) << name.toStdString();
    EXPECT_TRUE(window_->statusBarWidget()->statusIsError());
    EXPECT_EQ(window_->statusBarWidget()->statusText().toStdString(),
              "4 scanned file(s) of an interrupted text recognition were kept as TIFF images "
              "beside their documents.");
}

TEST_F(AcquireIntoScan, PagesThatCannotBeWrittenAreCountedShownAndReported) {
    // A file where the colour folder would go: the folder cannot be made under it (ENOTDIR).
    QDir().mkpath(target_);
    QFile blocker(target_ + "rgb");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    saveCfgValueBool(kScheme, "subFolderByColor", true);
    Simulator sim("sheets=1");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    scanIntoFolder();
    EXPECT_TRUE(posted_.isEmpty());
    EXPECT_TRUE(prompts_.saw("2 page(s) could not be written into the folder."));
    EXPECT_TRUE(window_->statusBarWidget()->statusIsError());
    EXPECT_TRUE(window_->statusBarWidget()->statusText().contains("could not be written"));
}

TEST_F(AcquireIntoScan, InsertFromScanPutsThePagesAfterTheCurrentOne) {
    Simulator sim("sheets=1");
    ASSERT_TRUE(sim.plugged());
    openWindow();
    const QString listed = QString::fromStdString(makeTempFolder());
    for (const char* name : {"a.png", "b.png"}) {
        QImage page(40, 40, QImage::Format_RGB32);
        page.fill(Qt::white);
        ASSERT_TRUE(page.save(listed + "/" + name));
        ASSERT_TRUE(window_->thumbnail()->addItem(listed + "/" + name));
    }
    ASSERT_TRUE(window_->thumbnail()->setCurrItem(0));
    // The place is asked first; the answer kept from the last time is "After current page".
    saveCfgValueInt("insertScan", "insertType", Dialog_InsertIndex::AfterCurrent);
    bool asked = false;
    QTimer answer;
    QObject::connect(&answer, &QTimer::timeout, [&] {
        if (auto* where = qobject_cast<Dialog_InsertIndex*>(QApplication::activeModalWidget())) {
            asked = true;
            where->buttonBox()->button(QDialogButtonBox::Ok)->click();
        }
    });
    answer.start(20);
    ASSERT_TRUE(window_->action("act_insertFromScanner")->isEnabled());
    window_->action("act_insertFromScanner")->trigger();
    ASSERT_TRUE(waitFor([&] { return !window_->isScanning() && prompts_.saw(kContinueText); }))
        << "the scan did not end";
    runEventsFor(std::chrono::milliseconds(100));
    answer.stop();
    EXPECT_TRUE(asked);
    std::vector<LumoThumbItemInfo> items;
    window_->thumbnail()->getItemInfos(items);
    QStringList files;
    for (const LumoThumbItemInfo& item : items) files << QFileInfo(item.fileName).fileName();
    EXPECT_EQ(files, QStringList({"a.png", "QARNScan001.jpg", "QARNScan002.jpg", "b.png"}));
    EXPECT_EQ(names(target_), QStringList({"QARNScan001.jpg", "QARNScan002.jpg"}));
}

TEST_F(AcquireIntoScan, TheToolBarSchemeBecomesTheCurrentOne) {
    saveCfgValueString("aquire", "cfgNameList", "invoices,letters");
    saveCfgValueString("aquire", "currentKeyName", "invoices");
    openWindow();
    QComboBox* box = window_->acquireIntoBox();
    ASSERT_EQ(box->currentText(), "invoices");
    box->setCurrentIndex(box->findText("letters"));
    EXPECT_EQ(getCfgValueString("aquire", "currentKeyName", ""), "letters");
}

// The OCR runs: the engine's folder for the command-line program over Debian's data, with a
// wrapper that notes each run before it hands over to the real program.
class AcquireIntoOcr : public AcquireIntoScan {
protected:
    void SetUp() override {
        AcquireIntoScan::SetUp();
        saveCfgValueString(kScheme, "format", "OCR->PDF - Portable Document Format(*.pdf)");
        sides({side(words("FIRST")), side(words("SECOND")), side(words("THIRD")),
               side(words("FOURTH"))});
    }
    void addRegistry(const std::string& text) {
        std::ofstream out(std::getenv("QARN_REGISTRY"), std::ios::app);
        out << text;
    }
    void useCommandLineEngine() {
        engine_ = QString::fromStdString(makeTempFolder());
        log_ = engine_ + "/runs.log";
        QFile wrapper(engine_ + "/tesseract");
        ASSERT_TRUE(wrapper.open(QIODevice::WriteOnly));
        wrapper.write(("#!/bin/sh\necho \"$@\" >> '" + log_ + "'\nexec /usr/bin/tesseract \"$@\"\n")
                          .toUtf8());
        wrapper.close();
        wrapper.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        ASSERT_TRUE(QFile::link("/usr/share/tesseract-ocr/5/tessdata", engine_ + "/tessdata_f"));
        addRegistry("[SOFTWARE\\WOW6432Node\\Tervana\\Tervana OCR Engine V1]\nInstallPath_Fast=" +
                    engine_.toStdString() + "\n");
    }
    void expectSearchablePdfs(const QStringList& files, const QStringList& firstWords) {
        ASSERT_EQ(files.size(), firstWords.size());
        for (int i = 0; i < files.size(); ++i) {
            QFile f(files[i]);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << files[i].toStdString();
            EXPECT_TRUE(f.read(5) == "%PDF-") << files[i].toStdString();
            const QString text = run("pdftotext", {files[i], "-"});
            EXPECT_TRUE(text.contains(firstWords[i]))
                << files[i].toStdString() << ": " << text.toStdString();
        }
    }
    QString engine_, log_;
};

TEST_F(AcquireIntoOcr, EachFileBecomesASearchablePdfInPostingOrder) {
    Simulator sim(simulatorSettings(2));
    ASSERT_TRUE(sim.plugged());
    openWindow();
    scanIntoFolder();
    const QStringList files = {target_ + "QARNScan001.pdf", target_ + "QARNScan002.pdf",
                               target_ + "QARNScan003.pdf", target_ + "QARNScan004.pdf"};
    EXPECT_EQ(posted_, files);
    expectSearchablePdfs(files, {"FIRST", "SECOND", "THIRD", "FOURTH"});
    // The waiting dialog has closed and nothing is left behind.
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
    EXPECT_EQ(names(target_).size(), 4);
}

// While the pages are recognised, a visible name ending in .pdf only ever holds a PDF: the
// scanned TIFF waits under a temporary name, so a run ended by a kill leaves no image posing
// as a document. What a killed run left (its temporaries alone) goes at the next start.
TEST_F(AcquireIntoOcr, APdfNameNeverHoldsTheScannedImage) {
    const QStringList leftovers = {".ocr-a1B2c3.pdf", ".ocr-Zz9x8y.tif",
                                   "2026-12-28/batch1/.ocr-q1w2e3.tif"};
    const QStringList kept = {"notes.pdf", ".ocr-notes-1.pdf", "2026-12-28/batch1/ocr-abcdef.tif"};
    for (const QString& name : leftovers + kept) {
        QDir().mkpath(QFileInfo(target_ + name).path());
        QFile f(target_ + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(name.endsWith(".pdf") && !name.startsWith('.') ? "%PDF-1.4\n" : "II*\0");
    }
    Simulator sim(simulatorSettings(2));
    ASSERT_TRUE(sim.plugged());
    openWindow();
    for (const QString& name : leftovers)
        EXPECT_FALSE(QFile::exists(target_ + name)) << name.toStdString();
    for (const QString& name : kept)
        EXPECT_TRUE(QFile::exists(target_ + name)) << name.toStdString();

    QStringList posing;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        for (const QString& name : QDir(target_).entryList({"*.pdf"}, QDir::Files)) {
            QFile f(target_ + name);
            if (f.open(QIODevice::ReadOnly) && f.size() > 0 && f.read(5) != "%PDF-" &&
                !posing.contains(name))
                posing << name;
        }
    });
    watch.start(5);
    scanIntoFolder();
    watch.stop();
    EXPECT_TRUE(posing.isEmpty()) << posing.join(", ").toStdString();
    const QStringList files = {target_ + "QARNScan001.pdf", target_ + "QARNScan002.pdf",
                               target_ + "QARNScan003.pdf", target_ + "QARNScan004.pdf"};
    EXPECT_EQ(posted_, files);
    expectSearchablePdfs(files, {"FIRST", "SECOND", "THIRD", "FOURTH"});
    // No temporary is left once the run is done.
    for (const QString& name : QDir(target_).entryList(QDir::Files | QDir::Hidden))
        EXPECT_FALSE(name.contains(".ocr-") && name != ".ocr-notes-1.pdf") << name.toStdString();
}

TEST_F(AcquireIntoOcr, TheVietnameseInterfaceUsesTheCommandLineProgram) {
    useCommandLineEngine();
    saveCfgValueBool(kScheme, "multiFile", true);
    Simulator sim(simulatorSettings(2));
    ASSERT_TRUE(sim.plugged());
    openWindow();
    // The interface language as the Vietnamese language action leaves it.
    ASSERT_EQ(lang_set_code_page(1258), 0) << "the Vietnamese pack is needed";
    scanIntoFolder();
    expectSearchablePdfs({target_ + "QARNScan001.pdf"}, {"FIRST"});
    QFile runs(log_);
    ASSERT_TRUE(runs.open(QIODevice::ReadOnly)) << "the program never ran";
    const QByteArray lines = runs.readAll();
    EXPECT_TRUE(lines.contains("-l vie --psm 3 --oem 3 pdf")) << lines.toStdString();
    EXPECT_EQ(names(target_), QStringList({"QARNScan001.pdf"}));
}

TEST_F(AcquireIntoOcr, WithoutEngineDataTheFilesEndAsTiffImages) {
    const std::string empty = makeTempFolder();
    addRegistry("[Software\\TERVANAScan]\nTessdataPath=" + empty + "\nOcrHostPath=" + empty +
                "/none\nPellamPath=" + empty + "/none.so\n");
    Simulator sim(simulatorSettings(1));
    ASSERT_TRUE(sim.plugged());
    openWindow();
    scanIntoFolder();
    EXPECT_EQ(names(target_), QStringList({"QARNScan001.tif", "QARNScan002.tif"}));
    for (const QString& name : names(target_)) {
        EXPECT_EQ(tiffPages(target_ + name), 1) << name.toStdString();
        // The TIFF settings a user gets: LZW.
        EXPECT_TRUE(run("tiffinfo", {target_ + name}).contains("Compression Scheme: LZW"))
            << run("tiffinfo", {target_ + name}).toStdString();
    }
    EXPECT_TRUE(prompts_.saw("QARNScan001.tif"));
    EXPECT_TRUE(prompts_.saw("QARNScan002.tif"));
}

// A data folder lacking the interface language's data: the files stay TIFF images, and the
// report names the missing data and the package that brings it.
TEST_F(AcquireIntoOcr, MissingLanguageDataIsNamed) {
    const std::string data = makeTempFolder();
    for (const char* file : {"eng.traineddata", "osd.traineddata", "pdf.ttf"})
        ASSERT_TRUE(QFile::link(QString("/usr/share/tesseract-ocr/5/tessdata/") + file,
                                QString::fromStdString(data) + "/" + file));
    // The languages of the Chinese interface.
    addRegistry("[Software\\TERVANAScan]\nTessdataPath=" + data + "\nOcrHostPath=" + data +
                "/none\nPellamPath=" + data + "/none.so\nTesseractLanguages=chi_sim+eng\n");
    Simulator sim(simulatorSettings(1));
    ASSERT_TRUE(sim.plugged());
    openWindow();
    scanIntoFolder();
    EXPECT_EQ(names(target_), QStringList({"QARNScan001.tif", "QARNScan002.tif"}));
    const QString said = QString(
                             "Text recognition lacks the language data chi_sim in %1/ (Debian "
                             "packages: tesseract-ocr-chi-sim).")
                             .arg(QString::fromStdString(data));
    EXPECT_TRUE(prompts_.saw(said)) << said.toStdString();
}

TEST_F(AcquireIntoOcr, AnOfdFileNeverGetsTheCommandLineProgramsPdf) {
    useCommandLineEngine();
    saveCfgValueString(kScheme, "format", "OCR->OFD - Open Fixed-layout Document(*.ofd)");
    saveCfgValueBool(kScheme, "multiFile", true);
    Simulator sim(simulatorSettings(1));
    ASSERT_TRUE(sim.plugged());
    openWindow();
    ASSERT_EQ(lang_set_code_page(1258), 0) << "the Vietnamese pack is needed";
    scanIntoFolder();
    EXPECT_FALSE(QFile::exists(log_)) << "the command-line program ran for an OFD file";
    ASSERT_EQ(names(target_), QStringList({"QARNScan001.ofd"}));
    const QString text = ofdText(target_ + "QARNScan001.ofd", 2);
    EXPECT_TRUE(text.contains("FIRST")) << text.toStdString();
    EXPECT_TRUE(text.contains("SECOND")) << text.toStdString();
    EXPECT_FALSE(prompts_.saw("TIFF")) << "no file was kept as an image";
}

// Every format the scheme dialog offers gives that format's files, read by other tools; the
// OCR formats' files hold the pages' words.
TEST_F(AcquireIntoOcr, EveryOfferedFormatGivesThatFormatsFile) {
    const std::map<QString, QString> identified = {{"jpg", "JPEG"}, {"bmp", "BMP"}, {"png", "PNG"},
                                                   {"ppm", "PPM"},  {"pgm", "PGM"}, {"pbm", "PBM"},
                                                   {"tif", "TIFF"}, {"gif", "GIF"}, {"tga", "TGA"},
                                                   {"pcx", "PCX"},  {"ras", "SUN"}};
    const QString root = target_;
    for (int i = 0; i < kAcquireIntoFormatCount; ++i) {
        const QString entry = QString::fromLatin1(kAcquireIntoFormats[i]);
        SCOPED_TRACE(entry.toStdString());
        const QString suffix = formatSuffix(entry);
        const bool multi = entry.contains("TIF") || entry.contains("PDF") ||
                           entry.contains("OFD") || entry.contains("GIF");
        target_ = root + QString("f%1/").arg(i);
        scheme("aquireIntoPath", target_);
        scheme("format", entry);
        saveCfgValueBool(kScheme, "multiFile", multi);
        prompts_.seen.clear();
        window_.reset();
        {
            Simulator sim(simulatorSettings(1));
            ASSERT_TRUE(sim.plugged());
            openWindow();
            scanIntoFolder();
        }
        const QStringList files = names(target_);
        ASSERT_EQ(files.size(), multi ? 1 : 2) << files.join(' ').toStdString();
        for (const QString& name : files) {
            EXPECT_TRUE(name.endsWith("." + suffix)) << name.toStdString();
            const QString file = target_ + name;
            int code = -1;
            if (identified.count(suffix)) {
                const QStringList frames = run("identify", {"-format", "%m\n", file}, &code)
                                               .split('\n', Qt::SkipEmptyParts);
                EXPECT_EQ(code, 0);
                ASSERT_FALSE(frames.isEmpty());
                EXPECT_TRUE(frames[0].startsWith(identified.at(suffix))) << frames[0].toStdString();
                EXPECT_EQ(frames.size(), multi ? 2 : 1);
            } else if (suffix == "pdf") {
                run("qpdf", {"--check", file}, &code);
                EXPECT_EQ(code, 0);
                EXPECT_EQ(run("qpdf", {"--show-npages", file}).trimmed(), "2");
                if (isOcrFormat(entry)) {
                    const QString text = run("pdftotext", {file, "-"});
                    EXPECT_TRUE(text.contains("FIRST") && text.contains("SECOND"))
                        << text.toStdString();
                }
            } else {
                ASSERT_EQ(suffix, "ofd");
                run("unzip", {"-tq", file}, &code);
                EXPECT_EQ(code, 0);
                const QString text = ofdText(file, 2);
                if (isOcrFormat(entry)) {
                    EXPECT_TRUE(text.contains("FIRST") && text.contains("SECOND"))
                        << text.toStdString();
                }
            }
        }
    }
}

// A stored format that is no entry's text (letter case and white space aside) is never
// replaced without a word: the scan without the dialog does not start and says why.
TEST_F(AcquireIntoOcr, AnUnknownStoredFormatStopsTheScanWithoutTheDialog) {
    scheme("format", "OCR->PDF");
    Simulator sim(simulatorSettings(1));
    ASSERT_TRUE(sim.plugged());
    openWindow();
    window_->action("act_acquireIntoLocal")->trigger();
    runEventsFor(std::chrono::milliseconds(300));
    EXPECT_FALSE(window_->isScanning());
    EXPECT_TRUE(
        prompts_.saw("stores the format \"OCR->PDF\", which is not one of the formats "
                     "offered"));
    EXPECT_TRUE(prompts_.saw("The scan was not started."));
    EXPECT_FALSE(prompts_.saw(kContinueText));
    EXPECT_FALSE(QFileInfo::exists(target_) && !names(target_).isEmpty());
    // Spelled in another case and spacing, it names its entry and scans.
    scheme("format", "ocr->pdf - portable document format (*.pdf)");
    prompts_.seen.clear();
    scanIntoFolder();
    EXPECT_EQ(names(target_), QStringList({"QARNScan001.pdf", "QARNScan002.pdf"}));
}
