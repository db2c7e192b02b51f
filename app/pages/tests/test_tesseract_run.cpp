// The command-line OCR run: the install folder from the registry stand-in, the exact argument
// vector and environment the program gets (and the application keeps), its messages drained, its
// exit code and output honoured, stop and the time limit, and a real run over Debian's
// Tesseract data whose words pdftotext finds.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <QDir>
#include <QFile>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QProcess>
#include <QStringList>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <thread>

#include "name_swapper.h"
#include "ocr/tesseract_run.h"
#include "support/page_files.h"

namespace {

constexpr char kSection[] = "SOFTWARE\\WOW6432Node\\Tervana\\Tervana OCR Engine V1";

QByteArray readAll(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString& path, const QByteArray& bytes, int mode = 0600) {
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate)) << path.toStdString();
    f.write(bytes);
    f.close();
    chmod(path.toUtf8().constData(), mode);
}

// Records its arguments and environment beside itself, then behaves as "mode" says.
constexpr char kFakeProgram[] = R"(#!/bin/sh
d=$(dirname "$0")
printf '%s\n' "$@" > "$d/argv.txt"
printf '%s' "$PATH" > "$d/path.txt"
printf '%s' "$TESSDATA_PREFIX" > "$d/tessdata.txt"
mode=$(cat "$d/mode")
case "$mode" in
  noisy) head -c 1200000 /dev/zero | tr '\000' x; head -c 300000 /dev/zero | tr '\000' y >&2 ;;
  sleep) exec sleep 30 ;;
esac
[ "$mode" = nopdf ] || printf '%%PDF-1.4 fake' > "$2.pdf"
exit $(cat "$d/code")
)";

class TesseractRun : public ::testing::Test {
protected:
    void SetUp() override {
        savedRegistry_ = std::getenv("QARN_REGISTRY") ? std::getenv("QARN_REGISTRY") : "";
        registry_ = dir_.file("registry.ini");
        setenv("QARN_REGISTRY", registry_.toUtf8().constData(), 1);
        install_ = dir_.file("engine");
        QDir().mkpath(install_);
        output_ = dir_.file("out/doc.pdf");
        QDir().mkpath(dir_.file("out"));
        input_ = dir_.file("page.png");
        writeFile(input_, "not looked at by the fake");
    }
    void TearDown() override {
        if (savedRegistry_.empty())
            unsetenv("QARN_REGISTRY");
        else
            setenv("QARN_REGISTRY", savedRegistry_.c_str(), 1);
    }

    void useFolder(const QString& folder, int mode = 0600) {
        // The stand-in reads "\" as a separator too.
        QString stored = folder;
        writeFile(registry_,
                  QString("[%1]\nInstallPath_Fast=%2\\\n").arg(kSection, stored).toUtf8(), mode);
    }
    void useFake(const char* mode, int code) {
        useFolder(install_);
        writeFile(install_ + "/tesseract", kFakeProgram, 0700);
        writeFile(install_ + "/mode", mode);
        writeFile(install_ + "/code", QByteArray::number(code));
    }
    bool run(const char* language = "vie", const TesseractRunControl& control = {}) {
        return runTesseractOcr(input_, output_, language, control);
    }
    QStringList argv() const {
        QStringList lines = QString::fromUtf8(readAll(install_ + "/argv.txt")).split('\n');
        if (!lines.isEmpty() && lines.last().isEmpty()) lines.removeLast();
        return lines;
    }

    pages_test::TempDir dir_;
    std::string savedRegistry_;
    QString registry_, install_, output_, input_;
};

TEST_F(TesseractRun, WithoutTheValueNothingRunsAndTheEnvironmentStays) {
    setenv("TESSDATA_PREFIX", "/parent/value", 1);
    const std::string path = std::getenv("PATH");
    EXPECT_FALSE(run());
    writeFile(registry_, QString("[%1]\nOther=1\n").arg(kSection).toUtf8());
    EXPECT_FALSE(run());
    EXPECT_STREQ(std::getenv("TESSDATA_PREFIX"), "/parent/value");
    EXPECT_EQ(std::getenv("PATH"), path);
    unsetenv("TESSDATA_PREFIX");
}

TEST_F(TesseractRun, ARegistryFileOthersMayChangeIsIgnored) {
    useFake("", 0);
    chmod(registry_.toUtf8().constData(), 0666);
    EXPECT_TRUE(tesseractInstallPath().isEmpty());
    EXPECT_FALSE(run());
    EXPECT_FALSE(QFile::exists(install_ + "/argv.txt"));
}

// Runs the shell command as the user nobody, as another local user would act.
bool asNobody(const QString& command) {
    const QString line =
        "setpriv --reuid=65534 --regid=65534 --clear-groups -- /bin/sh -c '" + command + "'";
    return std::system(line.toUtf8().constData()) == 0;
}

// The program, its folder and its data folder are root's or this user's alone to change: one
// planted by another user in a shared folder, one given to another user, one of ours in a
// folder all may write, and data others may write are never run.
TEST_F(TesseractRun, AProgramOrFolderOthersMayChangeIsNeverRun) {
    chmod(dir_.path().toUtf8().constData(), 0755);
    const QString shared = dir_.file("shared");
    ASSERT_TRUE(QDir().mkpath(shared));
    chmod(shared.toUtf8().constData(), 01777);
    useFake("", 0);
    const QByteArray fake = (install_ + "/tesseract").toUtf8();
    const auto ranNowhere = [&](const QString& folder) {
        return !QFile::exists(folder + "/argv.txt") && !QFile::exists(output_);
    };

    // Ours in the shared folder.
    for (const char* name : {"tesseract", "mode", "code"})
        ASSERT_TRUE(QFile::copy(install_ + "/" + name, shared + "/" + name));
    chmod((shared + "/tesseract").toUtf8().constData(), 0755);
    useFolder(shared);
    EXPECT_FALSE(run());
    EXPECT_TRUE(ranNowhere(shared));

    // Our folder with a data folder others may write.
    useFolder(install_);
    ASSERT_TRUE(QDir().mkpath(install_ + "/tessdata_f"));
    chmod((install_ + "/tessdata_f").toUtf8().constData(), 0777);
    EXPECT_FALSE(run());
    EXPECT_TRUE(ranNowhere(install_));
    chmod((install_ + "/tessdata_f").toUtf8().constData(), 0755);
    EXPECT_TRUE(run());
    QFile::remove(install_ + "/argv.txt");
    QFile::remove(output_);

    if (geteuid() != 0) return;  // what another user owns can be made only by root here
    // Another user's program in our folder.
    ASSERT_EQ(chown(fake.constData(), 65534, 65534), 0);
    EXPECT_FALSE(run());
    EXPECT_TRUE(ranNowhere(install_));
    ASSERT_EQ(chown(fake.constData(), 0, 0), 0);

    // Another user's program, planted in the shared folder.
    const QString planted = dir_.file("planted");
    ASSERT_TRUE(QDir().mkpath(planted));
    chmod(planted.toUtf8().constData(), 01777);
    const QString stage = dir_.file("stage");
    ASSERT_TRUE(QDir().mkpath(stage));
    for (const char* name : {"tesseract", "mode", "code"}) {
        ASSERT_TRUE(QFile::copy(install_ + "/" + name, stage + "/" + name));
        chmod((stage + "/" + name).toUtf8().constData(), 0644);
    }
    ASSERT_TRUE(asNobody("cp " + stage + "/tesseract " + stage + "/mode " + stage + "/code " +
                         planted + "/ && chmod 755 " + planted + "/tesseract"));
    useFolder(planted);
    EXPECT_FALSE(run());
    EXPECT_TRUE(ranNowhere(planted));
}

// Inside the data folder, what the program reads is root's or this user's alone too: the "pdf"
// settings (whose folder another user may own), the language data and the PDF font. The program
// obeys those settings, one of which writes every setting to a file of their choice.
TEST_F(TesseractRun, DataFilesOthersMayChangeAreNeverRead) {
    if (geteuid() != 0) GTEST_SKIP() << "files of another user can be made only by root here";
    useFake("", 0);
    const QString data = install_ + "/tessdata_f";
    const QString configs = data + "/configs";
    ASSERT_TRUE(QDir().mkpath(configs));
    chmod(data.toUtf8().constData(), 0755);
    chmod(configs.toUtf8().constData(), 0755);
    writeFile(configs + "/pdf",
              "tessedit_create_pdf 1\ntessedit_write_params_to_file " +
                  dir_.file("params.txt").toUtf8() + "\n",
              0644);
    writeFile(data + "/eng.traineddata", "model", 0644);
    writeFile(data + "/pdf.ttf", "font", 0644);
    const struct {
        const char* name;
        QString path;
        int mode;
    } cases[] = {
        {"settings folder", configs, 0755},
        {"settings", configs + "/pdf", 0644},
        {"language data", data + "/eng.traineddata", 0666},
        {"font", data + "/pdf.ttf", 0644},
    };
    ASSERT_TRUE(run("eng")) << "our own data";
    for (const auto& c : cases) {
        QFile::remove(install_ + "/argv.txt");
        QFile::remove(output_);
        const QByteArray path = c.path.toUtf8();
        ASSERT_EQ(chown(path.constData(), 65534, 65534), 0);
        chmod(path.constData(), c.mode);
        EXPECT_FALSE(run("eng")) << c.name;
        EXPECT_FALSE(QFile::exists(install_ + "/argv.txt")) << c.name;
        ASSERT_EQ(chown(path.constData(), 0, 0), 0);
        chmod(path.constData(), 0755 & c.mode);
    }
    // Without settings in the data folder the program would read a "pdf" of the current folder.
    QFile::remove(configs + "/pdf");
    const QString cwd = QDir::currentPath();
    const QString shared = dir_.file("shared-cwd");
    ASSERT_TRUE(QDir().mkpath(shared));
    chmod(shared.toUtf8().constData(), 01777);
    ASSERT_TRUE(QDir::setCurrent(shared));
    const bool ranInShared = run("eng");
    ASSERT_TRUE(QDir::setCurrent(cwd));
    EXPECT_FALSE(ranInShared);
}

// Another user who may exchange one name on the way (our install folder inside his folder,
// swapped with his holding his program; or our model linked from a folder of his, swapped with
// his model) does so again and again while the program runs many times: his program never runs
// and his model is never read.
TEST_F(TesseractRun, ASwapOnTheWayNeverRunsOrReadsAnotherUsersFile) {
    if (geteuid() != 0) GTEST_SKIP() << "another user can be played only by root here";
    using qarn::test::other_user;
    chmod(dir_.path().toUtf8().constData(), 0755);
    const QString his = dir_.file("his");
    const QString seen = dir_.file("seen.txt");
    ASSERT_TRUE(QDir().mkpath(his + "/inner") && QDir().mkpath(his + "/other"));
    const auto give = [](const QString& path) {
        ASSERT_EQ(chown(path.toUtf8().constData(), other_user, other_user), 0);
    };
    // Says whose program ran and whose model it found.
    const auto program = [&](const QString& folder, const char* who) {
        writeFile(folder + "/tesseract",
                  QString("#!/bin/sh\necho %1 >> %2\ncat \"$TESSDATA_PREFIX/eng.traineddata\" "
                          ">> %2 2>/dev/null\nprintf x > \"$2.pdf\"\n")
                      .arg(who, seen)
                      .toUtf8(),
                  0755);
    };
    program(his + "/inner", "ours");
    program(his + "/other", "his");
    give(his + "/other/tesseract");
    give(his + "/other");
    program(install_, "ours");
    ASSERT_TRUE(QDir().mkpath(install_ + "/tessdata_f"));
    chmod(install_.toUtf8().constData(), 0755);
    chmod((install_ + "/tessdata_f").toUtf8().constData(), 0755);
    writeFile(his + "/model", "our model\n", 0644);
    writeFile(his + "/swap", "his model\n", 0644);
    give(his + "/swap");
    ASSERT_EQ(symlink((his + "/model").toUtf8().constData(),
                      (install_ + "/tessdata_f/eng.traineddata").toUtf8().constData()),
              0);
    give(his);
    chmod(his.toUtf8().constData(), 0755);

    const struct {
        const char* name;
        QString install, first, second;
    } roads[] = {
        {"our install folder inside his", his + "/inner", "inner", "other"},
        {"our model linked from his folder", install_, "model", "swap"},
    };
    for (const auto& road : roads) {
        useFolder(road.install);
        qarn::test::name_swapper swapper(his.toStdString(), road.first.toStdString(),
                                         road.second.toStdString());
        ASSERT_TRUE(swapper.started()) << road.name;
        for (int i = 0; i < 300 && !readAll(seen).contains("his"); ++i) run("eng");
        EXPECT_FALSE(readAll(seen).contains("his")) << road.name << ": " << readAll(seen).data();
        QFile::remove(seen);
    }
}

TEST_F(TesseractRun, TheProgramGetsTheExactArgumentsAndItsOwnEnvironment) {
    useFake("", 0);
    setenv("TESSDATA_PREFIX", "/parent/value", 1);
    const std::string parentPath = std::getenv("PATH");
    EXPECT_EQ(tesseractInstallPath(), install_);
    ASSERT_TRUE(run("chi_tra"));
    const QString base = dir_.file("out/doc");
    EXPECT_EQ(argv(),
              QStringList({input_, base, "-l", "chi_tra", "--psm", "3", "--oem", "3", "pdf"}));
    EXPECT_EQ(QString::fromUtf8(readAll(install_ + "/tessdata.txt")), install_ + "/tessdata_f");
    EXPECT_EQ(readAll(install_ + "/path.txt").toStdString(),
              parentPath + ":" + install_.toStdString());
    // The application's own environment never changes.
    EXPECT_STREQ(std::getenv("TESSDATA_PREFIX"), "/parent/value");
    EXPECT_EQ(std::getenv("PATH"), parentPath);
    unsetenv("TESSDATA_PREFIX");
}

TEST_F(TesseractRun, ASearchPathHoldingTheFolderIsNotExtended) {
    useFake("", 0);
    const std::string saved = std::getenv("PATH");
    const std::string withFolder = saved + ":" + install_.toStdString();
    setenv("PATH", withFolder.c_str(), 1);
    EXPECT_TRUE(run());
    setenv("PATH", saved.c_str(), 1);
    EXPECT_EQ(readAll(install_ + "/path.txt").toStdString(), withFolder);
}

TEST_F(TesseractRun, ExitCodeAndOutputDecideTheResult) {
    const struct {
        const char* mode;
        int code;
        bool result;
    } cases[] = {
        {"", 0, true}, {"", 3, false}, {"nopdf", 0, false}, {"noisy", 0, true}, {"noisy", 1, false},
    };
    for (const auto& c : cases) {
        useFake(c.mode, c.code);
        EXPECT_EQ(run(), c.result) << c.mode << " " << c.code;
        EXPECT_EQ(QFile::exists(output_), std::string(c.mode) != "nopdf") << c.mode;
    }
}

TEST_F(TesseractRun, AStaleOutputDoesNotCountAsSuccess) {
    useFake("nopdf", 0);
    writeFile(output_, "%PDF-1.4 old");
    EXPECT_FALSE(run());
    EXPECT_FALSE(QFile::exists(output_));
}

TEST_F(TesseractRun, AnOutputNotEndingInPdfIsRefusedUntouched) {
    useFake("", 0);
    for (const char* name :
         {"out/doc.txt", "out/doc.ofd", "out/doc.pdf.tif", "out/doc", "out/doc.PDF"}) {
        output_ = dir_.file(name);
        writeFile(output_, "keep me");
        writeFile(dir_.file("out/doc.pdf"), "keep me too");
        EXPECT_FALSE(run()) << name;
        EXPECT_EQ(readAll(output_), "keep me") << name;
        EXPECT_EQ(readAll(dir_.file("out/doc.pdf")), "keep me too") << name;
        EXPECT_FALSE(QFile::exists(install_ + "/argv.txt")) << name;
        QFile::remove(output_);
    }
    output_ = dir_.file("out/doc.pdf");
    EXPECT_TRUE(run());
    EXPECT_TRUE(QFile::exists(output_));
}

TEST_F(TesseractRun, StopAndTheTimeLimitEndTheProgram) {
    useFake("sleep", 0);
    std::atomic<bool> stop{false};
    std::thread stopper([&stop] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        stop = true;
    });
    const auto start = std::chrono::steady_clock::now();
    EXPECT_FALSE(run("vie", {&stop, 0}));
    stopper.join();
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));

    const auto second = std::chrono::steady_clock::now();
    EXPECT_FALSE(run("vie", {nullptr, 1}));
    EXPECT_LT(std::chrono::steady_clock::now() - second, std::chrono::seconds(20));
}

TEST_F(TesseractRun, AProgramThatCannotStartFails) {
    useFolder(install_);
    EXPECT_FALSE(run());
}

// A folder laid out as the engine's installer lays it out, over Debian's program and data.
bool makeEngineFolder(const QString& folder) {
    const QString data = "/usr/share/tesseract-ocr/5/tessdata";
    if (!QFile::exists("/usr/bin/tesseract") || !QFile::exists(data + "/vie.traineddata"))
        return false;
    QDir().mkpath(folder);
    return QFile::link("/usr/bin/tesseract", folder + "/tesseract") &&
           QFile::link(data, folder + "/tessdata_f");
}

QImage renderedWords(const QStringList& lines) {
    QImage image(1700, 220 + 160 * lines.size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    image.setDotsPerMeterX(11811);
    image.setDotsPerMeterY(11811);
    QPainter painter(&image);
    painter.setPen(Qt::black);
    QFont font("DejaVu Sans");
    font.setPixelSize(72);
    painter.setFont(font);
    for (int i = 0; i < lines.size(); ++i) painter.drawText(100, 200 + 160 * i, lines[i]);
    return image;
}

QString pdfText(const QString& pdf) {
    QProcess p;
    p.start("pdftotext", {pdf, "-"});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

TEST_F(TesseractRun, TheRealProgramWritesASearchablePdf) {
    const QString engine = dir_.file("real");
    ASSERT_TRUE(makeEngineFolder(engine)) << "tesseract-ocr and tesseract-ocr-vie are needed";
    useFolder(engine);
    ASSERT_TRUE(renderedWords({"HELLO SCANNER", "FOLDER OUTPUT"}).save(input_, "PNG"));
    for (const char* language : {"vie", "eng"}) {
        ASSERT_TRUE(run(language)) << language;
        const QString text = pdfText(output_);
        EXPECT_TRUE(text.contains("SCANNER")) << language << ": " << text.toStdString();
        EXPECT_TRUE(text.contains("OUTPUT")) << language << ": " << text.toStdString();
    }
}

}  // namespace
