// Flat-field correction and the distortion commands against the real access layer and the
// simulated families that take them (t81, t74, t86): progress texts and the end by status,
// factors read and written as the driver takes them, the old factor back after a failed count,
// and a calibration that ends when its device goes or no end comes in time.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTabWidget>
#include <QTextBrowser>

#include "main_window.h"
#include "support/tool_test_env.h"
#include "tool_config.h"
#include "tool_startup.h"

using namespace qarn::fwtool;

namespace {

template <class W>
W* child(QWidget& w, const char* name) {
    W* c = w.findChild<W*>(name);
    EXPECT_NE(c, nullptr) << name;
    return c;
}

QString log(QWidget& w, const char* name) { return child<QTextBrowser>(w, name)->toPlainText(); }

// Sets the factor through the window and reads it back; the text read.
QString setAndGetFactor(MainWindow& window, const QString& text) {
    child<QLineEdit>(window, "lineEdit_getDistortion")->setText(text);
    child<QPushButton>(window, "pushButton_setDistortion")->click();
    child<QPushButton>(window, "pushButton_getDistortion")->click();
    return child<QLineEdit>(window, "lineEdit_getDistortion")->text();
}

// Whether the window takes a close request (no calibration running).
bool closes(MainWindow& window) {
    QApplication::setQuitOnLastWindowClosed(false);
    window.show();
    const bool closed = window.close();
    return closed;
}

}  // namespace

class Calibration : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { test::useFreshFolders(); }
    Translators english = installTranslators(languageChoice("english"));
};

INSTANTIATE_TEST_SUITE_P(Families, Calibration, ::testing::Values("t81", "t74", "t86"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(Calibration, FlatFieldLogsItsTextsAndEndsCorrected) {
    test::Simulator sim(std::string(GetParam()) + ":" + GetParam());
    ASSERT_TRUE(sim.plugged());
    MainWindow window(20127);
    auto* correct = child<QPushButton>(window, "pushButton_correct");
    ASSERT_TRUE(test::waitFor([&] { return correct->isEnabled(); }));
    test::MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::Yes);
    correct->click();
    ASSERT_TRUE(test::waitFor([&] {
        return child<QLabel>(window, "label_correct")->text() == "Corrected";
    })) << child<QLabel>(window, "label_correct")->text().toStdString()
        << "\n"
        << answerer.texts().toStdString();
    // The warnings written at start-up went with the clearing; the device's texts are there.
    const QString texts = log(window, "textBrowser_flatcorrect");
    EXPECT_FALSE(texts.contains("calibration sheet")) << texts.toStdString();
    EXPECT_GE(texts.split('\n', Qt::SkipEmptyParts).size(), 1) << texts.toStdString();
    EXPECT_TRUE(correct->isEnabled());
    EXPECT_TRUE(child<QCheckBox>(window, "checkBox_colorCorrect")->isEnabled());
    EXPECT_TRUE(closes(window));
}

TEST_P(Calibration, NoSendsNothing) {
    test::Simulator sim(std::string(GetParam()) + ":" + GetParam());
    ASSERT_TRUE(sim.plugged());
    MainWindow window(20127);
    auto* correct = child<QPushButton>(window, "pushButton_correct");
    ASSERT_TRUE(test::waitFor([&] { return correct->isEnabled(); }));
    const QString before = log(window, "textBrowser_flatcorrect");
    test::MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::No);
    correct->click();
    test::waitFor([] { return false; }, std::chrono::milliseconds(500));
    EXPECT_EQ(log(window, "textBrowser_flatcorrect"), before);
    EXPECT_EQ(child<QLabel>(window, "label_correct")->text(), QString("Not corrected"));
}

TEST_P(Calibration, TheFactorIsWrittenAndReadAsTheDriverTakesIt) {
    test::Simulator sim(std::string(GetParam()) + ":" + GetParam());
    ASSERT_TRUE(sim.plugged());
    MainWindow window(20127);
    ASSERT_TRUE(test::waitFor(
        [&] { return child<QPushButton>(window, "pushButton_setDistortion")->isEnabled(); }));
    test::MessageBoxAnswerer answerer;
    EXPECT_EQ(setAndGetFactor(window, "1.25"), QString("1.2500")) << answerer.texts().toStdString();
    EXPECT_TRUE(log(window, "textBrowser_disCorrect").contains("Setting successful"));
    EXPECT_EQ(setAndGetFactor(window, "0.9975"), QString("0.9975"));
    // Texts that are no factor reach no device: the factor in place stays.
    for (const char* bad : {"abc", "0", "-2", "nan"}) {
        EXPECT_EQ(setAndGetFactor(window, bad), QString("0.9975")) << bad;
    }
    EXPECT_TRUE(answerer.texts().contains("The distortion value must be a number above 0."));
}

TEST_P(Calibration, AFailedCountPutsTheOldFactorBack) {
    test::Simulator sim(std::string(GetParam()) + ":" + GetParam() + ",sheets=0");
    ASSERT_TRUE(sim.plugged());
    MainWindow window(20127);
    auto* count = child<QPushButton>(window, "pushButton_countDistortion");
    ASSERT_TRUE(test::waitFor([&] { return count->isEnabled(); }));
    test::MessageBoxAnswerer answerer;
    ASSERT_EQ(setAndGetFactor(window, "1.125"), QString("1.1250"));
    count->click();
    // The empty feeder fails the count at its start or at its end (the prompt then says why):
    // either way the log says the count failed.
    ASSERT_TRUE(test::waitFor([&] {
        return log(window, "textBrowser_disCorrect").contains("Failed to calculate");
    })) << log(window, "textBrowser_disCorrect").toStdString();
    EXPECT_TRUE(test::waitFor([&] { return !answerer.texts().isEmpty(); }));
    EXPECT_TRUE(child<QLineEdit>(window, "lineEdit_countDistortion")->text().isEmpty());
    EXPECT_TRUE(closes(window));
    child<QPushButton>(window, "pushButton_getDistortion")->click();
    EXPECT_EQ(child<QLineEdit>(window, "lineEdit_getDistortion")->text(), QString("1.1250"))
        << log(window, "textBrowser_disCorrect").toStdString();
}

// Fed the distortion test sheet, the count measures its frame and gives the factor; the frame
// is the sheet's width less 8 mm by two thirds of its height.
class DistortionSheet : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override { test::useFreshFolders(); }
    Translators english = installTranslators(languageChoice("english"));
};

INSTANTIATE_TEST_SUITE_P(Families, DistortionSheet, ::testing::Values("t81", "t86"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(DistortionSheet, TheCountGivesItsFactor) {
    test::Simulator sim(std::string(GetParam()) + ":" + GetParam() + ",distortion-sheet=1");
    ASSERT_TRUE(sim.plugged());
    MainWindow window(20127);
    auto* count = child<QPushButton>(window, "pushButton_countDistortion");
    ASSERT_TRUE(test::waitFor([&] { return count->isEnabled(); }));
    test::MessageBoxAnswerer answerer;
    count->click();
    auto* value = child<QLineEdit>(window, "lineEdit_countDistortion");
    ASSERT_TRUE(test::waitFor([&] {
        return !value->text().isEmpty() || answerer.texts().contains("Failed to calculate");
    })) << log(window, "textBrowser_disCorrect").toStdString();
    EXPECT_FALSE(answerer.texts().contains("Failed to calculate"))
        << log(window, "textBrowser_disCorrect").toStdString();
    // (210 - 8) mm by 297 * 2 / 3 mm, less the pixel the measurement takes off each edge.
    bool number = false;
    const double factor = value->text().toDouble(&number);
    ASSERT_TRUE(number) << value->text().toStdString();
    EXPECT_NEAR(factor, 202.0 / 198.0, 0.01);
    EXPECT_TRUE(log(window, "textBrowser_disCorrect")
                    .contains("Distortion value calculated successfully: " + value->text()))
        << log(window, "textBrowser_disCorrect").toStdString();
    EXPECT_TRUE(closes(window));
}

class CalibrationEnd : public ::testing::Test {
protected:
    void SetUp() override { test::useFreshFolders(); }
    Translators english = installTranslators(languageChoice("english"));
};

TEST_F(CalibrationEnd, ACountWithoutItsEndStopsAfterTheTimeOut) {
    ASSERT_TRUE(writeConfigValue("fwtool", "calibrationTimeout", "2"));
    test::Simulator sim("t81:t81,sheets=2,hold=1");
    ASSERT_TRUE(sim.plugged());
    MainWindow window(20127);
    auto* count = child<QPushButton>(window, "pushButton_countDistortion");
    ASSERT_TRUE(test::waitFor([&] { return count->isEnabled(); }));
    test::MessageBoxAnswerer answerer;
    count->click();
    EXPECT_FALSE(closes(window));
    EXPECT_TRUE(answerer.texts().contains("Device is running!")) << answerer.texts().toStdString();
    ASSERT_TRUE(test::waitFor(
        [&] { return log(window, "textBrowser_disCorrect").contains("did not end in time"); }));
    EXPECT_TRUE(closes(window));
    sim.command("send t81 release");
}

// The scan's end with "device not found" and the device's departure come on threads of their
// own, in either order: the count ends with the same reason whichever comes first.
TEST_F(CalibrationEnd, ACountEndsWhenItsDeviceGoes) {
    for (const bool endFirst : {false, true}) {
        SCOPED_TRACE(endFirst ? "the scan's end first" : "the departure first");
        test::Simulator sim("t81:t81,sheets=2,hold=1");
        ASSERT_TRUE(sim.plugged());
        MainWindow window(20127);
        auto* count = child<QPushButton>(window, "pushButton_countDistortion");
        ASSERT_TRUE(test::waitFor([&] { return count->isEnabled(); }));
        test::MessageBoxAnswerer answerer;
        count->click();
        EXPECT_FALSE(closes(window));
        if (endFirst) emit window.scan_finish("Device not found", 0xDE00);
        EXPECT_EQ(sim.command("unplug t81").rfind("ok", 0), 0u);
        ASSERT_TRUE(test::waitFor([&] {
            return child<QLabel>(window, "label_deviceError")->text() == "No device opened";
        }));
        EXPECT_TRUE(log(window, "textBrowser_disCorrect").contains("closed before the calibration"))
            << log(window, "textBrowser_disCorrect").toStdString() << "\n"
            << answerer.texts().toStdString();
        EXPECT_TRUE(closes(window));
    }
}

TEST_F(CalibrationEnd, TheTestSheetReplacesTheFileTheDialogAllowed) {
    test::Simulator sim("t81:t81");
    ASSERT_TRUE(sim.plugged());
    MainWindow window(20127);
    auto* exportSheet = child<QPushButton>(window, "pushButton_exportTestPaper");
    ASSERT_TRUE(
        test::waitFor([&] { return child<QTabWidget>(window, "tabWidget")->isTabEnabled(2); }));
    const QString target = QString::fromUtf8(qgetenv("XDG_CONFIG_HOME")) + "/sheet.jpg";
    {
        QFile old(target);
        ASSERT_TRUE(old.open(QIODevice::WriteOnly));
        old.write("an older file");
    }
    QFile sheet(":images/image_rsc/distortion/testPaper.jpg");
    ASSERT_TRUE(sheet.open(QIODevice::ReadOnly));
    const QByteArray expected = sheet.readAll();
    ASSERT_GT(expected.size(), 1000);
    test::MessageBoxAnswerer answerer;
    answerer.answerWith(QMessageBox::Yes);
    test::FileDialogAnswerer files(target);
    exportSheet->click();
    EXPECT_TRUE(files.answered());
    QFile written(target);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), expected);
    EXPECT_FALSE(answerer.texts().contains("failed")) << answerer.texts().toStdString();
}
