// A fresh main window over page files written to disk, as the shell's page tests use it: the
// window built in English on private folders, its page list and actions at hand, the page files
// it opens and the tools that read them back.
#ifndef QARN_APP_SHELL_TESTS_WINDOW_FIXTURE_H
#define QARN_APP_SHELL_TESTS_WINDOW_FIXTURE_H

#include <gtest/gtest.h>

#include <QApplication>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <functional>
#include <memory>
#include <vector>

#include "QarnBase.h"
#include "main_window.h"
#include "support/shell_session.h"

namespace qarn::app::test {

// A w x h page of the type at the resolutions given, its bytes a pattern that is never blank, or
// all `fill` when fill is 0 to 255. The caller destroys it.
LumoImage makePage(int w, int h, LumoUInt xDpi = 200, LumoUInt yDpi = 200,
                   LumoUInt type = LUMO_IMAGE_RGB, int fill = -1);

// makePage written to the path (the format by its suffix); the path cleaned.
QString writePage(const QString& path, int w, int h, LumoUInt xDpi = 200, LumoUInt yDpi = 200,
                  LumoUInt type = LUMO_IMAGE_RGB, int fill = -1);
// An all-white colour page at 200 dpi.
QString writeWhitePage(const QString& path, int w, int h);

// A blank 32x24 grey page.
LumoImage blankGreyPage(int index);
// A TIFF of the pages given by pageAt (each destroyed once written), uncompressed at 200 dpi.
QString writeTiff(const QString& path, int pages,
                  const std::function<LumoImage(int)>& pageAt = blankGreyPage);

// Sets the file's modification time.
void setPast(const QString& file, const QDateTime& when);

// What the program printed on standard output (it may run a minute).
QString runTool(const QString& program, const QStringList& args);
// identify's -format answer for the file, resolutions in pixels per inch.
QString identify(const QString& format, const QString& file);

// The file names of the records without folder and suffix.
QStringList baseNames(const std::vector<LumoThumbItemInfo>& records);

// Runs what is given on the modal dialog of type T shown next, once it is up; *came tells
// whether one came.
template <typename T>
void onModal(const std::function<void(T*)>& act, bool* came) {
    *came = false;
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) return;
        *came = true;
        act(dialog);
    });
}

// Answers the next modal "modified, save it?" box with the button named; *asked tells whether
// one came.
void answerSaveQuestion(const char* button, bool* asked);

// The window, built after fresh folders, with a private folder for the test's files; what it
// said at start (no scanner) is forgotten.
class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;
    LumoThumbnail& list() { return *window->thumbnail(); }
    void trigger(const char* name);
    // Lists the file and shows its page in the viewer.
    void show(const QString& file, int pageCount = 1, int pageIndex = 0);
    std::vector<LumoThumbItemInfo> items();
    QStringList listed() { return baseNames(items()); }

    ScriptedPrompts prompts;  // answers the first button: Yes, or OK
    ForeignBoxCloser foreign;
    QString folder;
    std::unique_ptr<MainWindow> window;
};

}  // namespace qarn::app::test

#endif
