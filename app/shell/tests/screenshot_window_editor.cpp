// Saves pictures of the image editor opened from the main window on its viewed page (run on a
// display, under xvfb-run), into build/artifacts/app/: main_window_image_editor.png with the
// page annotated (a rectangle, an arrow, a stroke, a mask and a text box), and
// main_window_edited.png with the window's viewer showing the page after OK.
#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QTranslator>

#include "editor/dialog_image_editor.h"
#include "main_window.h"
#include "support/editor_annotations.h"
#include "support/shell_session.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// The letter page in a file of its own.
QString writeLetterPage(const QString& folder) {
    const QString path = folder + "/letter.png";
    EXPECT_TRUE(pages_test::letterPage().save(path, "PNG"));
    return path;
}

QString artifact(const char* name) {
    const QString folder = QString::fromUtf8(envOrFail("QARN_ARTIFACTS").c_str());
    EXPECT_TRUE(QDir().mkpath(folder));
    return folder + "/" + name;
}

}  // namespace

TEST(Screenshot, ImageEditorOpenedFromTheMainWindow) {
    useFreshFolders();
    QTranslator english;
    ASSERT_TRUE(english.load(QString::fromUtf8(envOrFail("QARN_SHELL_ENGLISH").c_str())));
    QCoreApplication::installTranslator(&english);
    ScriptedPrompts prompts;
    ForeignBoxCloser foreign;
    {
        MainWindow window("english");
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        const QString page = writeLetterPage(QString::fromStdString(makeTempFolder()));
        ASSERT_TRUE(window.thumbnail()->addItem(page));
        ASSERT_TRUE(window.thumbnail()->setCurrItem(0));
        ASSERT_EQ(window.currentFile(), QDir::cleanPath(page));

        const QString editorShot = artifact("main_window_image_editor.png");
        bool shot = false;
        QTimer::singleShot(0, [&] {
            auto* dialog = qobject_cast<Dialog_ImageEditor*>(QApplication::activeModalWidget());
            if (!dialog) return;
            pages_test::annotateLetterPage(*dialog, {470, 640}, "Checked 12.03");
            runEventsFor(std::chrono::milliseconds(1500));
            shot = dialog->grab().save(editorShot);
            dialog->findChild<QPushButton*>("btn_ok")->click();
        });
        window.action("act_imageEdit")->trigger();
        ASSERT_TRUE(shot);
        EXPECT_GT(QFileInfo(editorShot).size(), 10000);
        EXPECT_TRUE(window.isModified());

        runEventsFor(std::chrono::milliseconds(1000));
        const QString windowShot = artifact("main_window_edited.png");
        ASSERT_TRUE(window.grab().save(windowShot));
        EXPECT_GT(QFileInfo(windowShot).size(), 10000);
    }
    QCoreApplication::removeTranslator(&english);
}
