// The main window's file actions on real files: save of a scanned page and of an opened file,
// automatic saving, a failed save, save as, export through its dialogs, close, delete, open and
// insert.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QDialogButtonBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QRadioButton>
#include <QTimer>

#include "QarnImgFmt.h"
#include "app_config.h"
#include "export/dialog_export.h"
#include "export/dialog_export_image_file.h"
#include "main_window.h"
#include "saveas/dialog_save_as.h"
#include "saveas/my_file_dialog.h"
#include "support/shell_session.h"
#include "support/window_fixture.h"

using namespace qarn::app;
using namespace qarn::app::test;

namespace {

// A w x h page of the type written to the path with the settings (null: the format's defaults).
QString writePlainPage(const QString& path, LumoUInt type, int w, int h,
                       const LumoImgFmtSaveInfo* save = nullptr) {
    LumoImage image = nullptr;
    // EXPECT is used because ASSERT returns without a value and does not compile in a function
    // that returns one. A failure is therefore recorded and the function goes on.
    EXPECT_EQ(LumoBase_CreateImage(w, h, type, LUMO_ORIGIN_TOP_LEFT, &image), LUMO_OK);
    EXPECT_EQ(LumoImgFmt_SaveImage(image, 0, save, QFile::encodeName(path).constData()), LUMO_OK);
    LumoBase_DestroyImage(image);
    // Tests compare this path as text with the list's entries and the current file, so doubled
    // slashes and dot parts are removed.
    return QDir::cleanPath(path);
}

// Shows the folder in the embedded file dialog of the modal dialog T shown next, optionally
// chooses a filter, types the name, runs the last step given and presses the accept button.
template <class T>
void answerNextDialog(const QString& folder, const QString& name, const QString& filter,
                      std::function<void(T&)> beforeAccept = nullptr) {
    // Only queues the work, so it is called before the action that opens the dialog: the timer
    // fires inside that dialog's event loop while the trigger is still blocked. The arguments are
    // captured by copy because this function has returned by then. References held inside
    // beforeAccept must stay valid until the dialog has closed.
    QTimer::singleShot(0, [=] {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog) {
            ADD_FAILURE() << "no dialog of the expected kind";
            // A modal dialog of another kind is closed, or its event loop would keep the test
            // waiting without end.
            if (QApplication::activeModalWidget()) QApplication::activeModalWidget()->close();
            return;
        }
        auto* files = dialog->template findChild<MyFileDialog*>("fileDialog");
        files->setDirectory(folder);
        files->selectNameFilter(filter);
        // Qt emits filterSelected and editingFinished for a user's input, not for
        // selectNameFilter() or setText(). Both are sent by hand so that the dialog's handlers run
        // as they would for a user.
        emit files->filterSelected(filter);
        auto* edit = files->template findChild<QLineEdit*>("fileNameEdit");
        edit->setText(name);
        emit edit->editingFinished();
        if (beforeAccept) beforeAccept(*dialog);
        auto* box = files->template findChild<QDialogButtonBox*>("buttonBox");
        // The button is found by its role, so its text and language do not matter.
        for (QAbstractButton* b : box->buttons())
            if (box->buttonRole(b) == QDialogButtonBox::AcceptRole) b->click();
        // A dialog that refuses the name stays visible. Rejecting it lets the blocked trigger
        // return, and the test fails instead of hanging.
        if (dialog->isVisible()) {
            ADD_FAILURE() << "the dialog stayed open";
            dialog->reject();
        }
    });
}

// Adds to the window fixture a page in the cache folder and the file name behind a list entry.
// Tests use cache pages for scans not saved yet and files in the temporary folder for ones the
// user owns.
class FileActions : public WindowFixture {
protected:
    void TearDown() override {
        WindowFixture::TearDown();
        // The chooser is static and outlives the window. The one set by the open test refers to
        // local variables of that test, which are gone by now, so it must not stay installed.
        MainWindow::setOpenFileChooser(nullptr);
    }
    QString cachePage(const char* name) {
        // The folder may not exist yet, and the image could not be written without it.
        QDir().mkpath(getCachePath());
        return writePlainPage(getCachePath() + name, LUMO_IMAGE_RGB, 64, 48);
    }
    QString listedFile(int index) {
        LumoThumbItemInfo info;
        list().getItemInfo(index, info);
        return info.fileName;
    }
};

}  // namespace

TEST_F(FileActions, AScannedPageSavedAsPngStopsBeingACachePageAndTheFormatIsRemembered) {
    const QString page = cachePage("scan-1.jpg");
    show(page);
    // Checked first, so that the opposite result after the save shows a change.
    ASSERT_TRUE(list().isCacheItem(page, 0));
    answerNextDialog<Dialog_SaveAs>(folder, "scan", "PNG - Portable Network Graphics(*.png)");
    trigger("act_save");
    const QString target = folder + "/scan.png";
    EXPECT_EQ(identify("%m", target), "PNG");
    // The list entry now points to the saved file, so a further save goes to the user's copy and
    // not back to the cache.
    EXPECT_EQ(listedFile(0), target);
    EXPECT_FALSE(list().isCacheItem(target, 0));
    EXPECT_EQ(window->currentFile(), target);
    EXPECT_TRUE(prompts.saw("save succeed"));
    // The default of -1 tells a setting that was not stored from the stored index 2.
    EXPECT_EQ(getCfgValueInt("saveAs", "suffix", -1), 2);
}

TEST_F(FileActions, AutomaticSavingRewritesTheCacheFileWithoutADialog) {
    trigger("act_autoSave");
    ASSERT_TRUE(window->isAutoSave());
    EXPECT_TRUE(getCfgValueBool("save", "autoSave", false));
    const QString page = cachePage("scan-2.jpg");
    show(page);
    const QDateTime past = QDateTime::currentDateTime().addDays(-1);
    // A file time one day back makes a rewrite visible whatever the resolution of the file
    // system's clock. The macro is needed because a fatal failure inside a helper ends only the
    // helper.
    ASSERT_NO_FATAL_FAILURE(setPast(page, past));
    window->markModified();
    // An unexpected modal dialog would block the trigger below. This timer keeps running inside
    // that dialog's event loop, reports the dialog and closes it.
    QTimer guard;
    QObject::connect(&guard, &QTimer::timeout, [] {
        if (QWidget* modal = QApplication::activeModalWidget()) {
            ADD_FAILURE() << "a dialog was shown";
            modal->close();
        }
    });
    guard.start(50);
    trigger("act_save");
    EXPECT_FALSE(window->isModified());
    EXPECT_GT(QFileInfo(page).lastModified(), past.addSecs(60));
    // Automatic saving rewrites the page in place, so it still counts as a cache page.
    EXPECT_TRUE(list().isCacheItem(page, 0));
    EXPECT_FALSE(prompts.saw("save succeed"));
    EXPECT_TRUE(prompts.seen.empty());
}

TEST_F(FileActions, AnOpenedTiffKeepsItsCompression) {
    for (LumoUInt compression : {1u, 4u}) {
        LumoImgFmtSaveInfo save{};
        save.tiffCompression = compression;
        // The page is black and white because CCITT Group 4 can encode nothing else.
        const QString file = writePlainPage(folder + QString("/opened%1.tif").arg(compression),
                                            LUMO_IMAGE_BINARY, 64, 48, &save);
        show(file);
        window->markModified();
        trigger("act_save");
        EXPECT_FALSE(window->isModified());
        // The compression is read back with a separate tool, so the result does not rest on the
        // image library that wrote the file.
        const QString info = runTool("tiffinfo", {file});
        EXPECT_TRUE(info.contains(compression == 1 ? "Compression Scheme: None"
                                                   : "Compression Scheme: CCITT Group 4"))
            << info.toStdString();
    }
    EXPECT_TRUE(prompts.saw("save succeed"));
}

TEST_F(FileActions, ASaveIntoAFolderUnderAFileFailsAndKeepsTheChange) {
    const QString page = cachePage("scan-3.jpg");
    show(page);
    window->markModified();
    // The folder shown in the dialog turns into a file before the name is confirmed.
    ASSERT_TRUE(QDir(folder).mkdir("sub"));
    answerNextDialog<Dialog_SaveAs>(folder + "/sub", "scan",
                                    "PNG - Portable Network Graphics(*.png)", [&](Dialog_SaveAs&) {
                                        // The name "sub" then belongs to a plain file, so
                                        // "sub/scan.png" cannot be created by any user, whereas a
                                        // folder made read-only would not stop a privileged one.
                                        QDir(folder).rmdir("sub");
                                        QFile file(folder + "/sub");
                                        file.open(QIODevice::WriteOnly);
                                    });
    trigger("act_save");
    // Fatal, because back() on an empty vector is undefined.
    ASSERT_FALSE(prompts.seen.empty());
    EXPECT_EQ(prompts.seen.back().kind, PromptKind::Critical);
    EXPECT_TRUE(prompts.seen.back().text.startsWith("save image doc failed: "))
        << prompts.seen.back().text.toStdString();
    // After the failure the edit, the cache page and the current file are all as before, so the
    // user can try again without losing work.
    EXPECT_TRUE(window->isModified());
    EXPECT_TRUE(list().isCacheItem(page, 0));
    EXPECT_EQ(window->currentFile(), page);
}

TEST_F(FileActions, SaveAsWritesACopyAndLeavesTheListAlone) {
    const QString page = cachePage("scan-4.jpg");
    show(page);
    answerNextDialog<Dialog_SaveAs>(folder, "copy", "BMP - Windows Bitmap(*.bmp)");
    trigger("act_saveAs");
    // The tool may add a version to the name, such as BMP3, so only the start is compared.
    EXPECT_TRUE(identify("%m", folder + "/copy.bmp").startsWith("BMP"));
    EXPECT_EQ(listedFile(0), page);
    EXPECT_TRUE(list().isCacheItem(page, 0));
    // Onto a listed file: refused.
    answerNextDialog<Dialog_SaveAs>(QFileInfo(page).absolutePath(), QFileInfo(page).fileName(),
                                    "JPG - JPEG / JFIF(*.jpg)");
    prompts.answer = [](const PromptSeen&) { return 0; };
    trigger("act_saveAs");
    EXPECT_TRUE(prompts.saw("find savePath in thumbnail"));
}

TEST_F(FileActions, ExportWritesOneFilePerChosenPage) {
    // With an empty list the action ends silently; the request to select a picture comes only when
    // there are pictures.
    trigger("act_Export");
    EXPECT_TRUE(prompts.seen.empty());
    std::vector<QString> files;
    for (int i = 0; i < 3; ++i)
        files.push_back(
            writePlainPage(folder + QString("/in%1.jpg").arg(i), LUMO_IMAGE_RGB, 40, 30));
    list().addItems(files);
    list().setCurrItem(-1);
    std::vector<int> none;
    list().getSelectedItemIndexs(none);
    // Clearing the current item may still leave a selection, and the message is expected only
    // without one, so this part runs only when nothing is selected.
    if (none.empty()) {
        trigger("act_Export");
        EXPECT_TRUE(prompts.saw("Please select at least one picture before export"));
    }
    // One page is current while the dialog is set to all pages, so three files show that the radio
    // button decides and not the current item.
    list().setCurrItem(1);
    answerNextDialog<Dialog_Export>(
        folder, "scan", "PNG - Portable Network Graphics(*.png)",
        [](Dialog_Export& d) { d.findChild<QRadioButton*>("radio_allPages")->click(); });
    trigger("act_Export");
    // The typed name is extended by a three-digit number that starts at 1, so "scan" gives scan001
    // to scan003.
    for (const char* name : {"scan001.png", "scan002.png", "scan003.png"})
        EXPECT_EQ(identify("%m", folder + "/" + name), "PNG") << name;
    EXPECT_TRUE(prompts.saw("export succeed"));
}

TEST_F(FileActions, CloseAndDeleteAskTheirQuestions) {
    const QString page = cachePage("scan-5.jpg");
    list().addItem(page);
    list().setCurrItem(0);
    prompts.answer = [](const PromptSeen&) { return 1; };  // No
    trigger("act_closeFile");
    EXPECT_TRUE(prompts.saw(
        "There are pictures that have not been saved.\nAre you sure to close this image?"));
    EXPECT_EQ(list().getItemCount(), 1);
    prompts.answer = [](const PromptSeen&) { return 0; };  // Yes
    trigger("act_closeFile");
    EXPECT_EQ(list().getItemCount(), 0);
    // Closing takes the page off the list only; the file on disk stays.
    EXPECT_TRUE(QFileInfo::exists(page));

    const QString tif = writeTiff(folder + "/three.tif", 3);
    // Stops here if writing the file, or any check before it, has failed, since the steps below
    // depend on a proper three-page file.
    ASSERT_FALSE(HasFailure());
    list().addItem(tif);
    ASSERT_EQ(list().getItemCount(), 3);
    // The middle page of three is chosen. Deleting works on the file and not on one page, hence
    // the special warning, and No must keep all three entries.
    list().setCurrItem(1);
    prompts.answer = [](const PromptSeen&) { return 1; };  // No
    trigger("act_deleteFile");
    EXPECT_TRUE(prompts.saw("When deleting a selected item, the entire file will be deleted."));
    EXPECT_EQ(list().getItemCount(), 3);
    EXPECT_TRUE(QFileInfo::exists(tif));

    list().removeAllItems(false);
    // A file with one page gets the shorter question, and Yes removes both the entry and the file.
    const QString single = writePlainPage(folder + "/single.jpg", LUMO_IMAGE_RGB, 20, 20);
    list().addItem(single);
    list().setCurrItem(0);
    prompts.answer = [](const PromptSeen&) { return 0; };  // Yes
    trigger("act_deleteFile");
    EXPECT_TRUE(prompts.saw("Are you sure to delete selected file?"));
    EXPECT_EQ(list().getItemCount(), 0);
    EXPECT_FALSE(QFileInfo::exists(single));
}

TEST_F(FileActions, OpenAppendsAndInsertAddsAtTheCurrentItem) {
    const QString a = writePlainPage(folder + "/a.jpg", LUMO_IMAGE_RGB, 20, 20);
    const QString b = writePlainPage(folder + "/b.jpg", LUMO_IMAGE_RGB, 20, 20);
    const QString c = writePlainPage(folder + "/c.jpg", LUMO_IMAGE_RGB, 20, 20);
    QStringList next;
    QString caption;
    // The lambda reads "next" by reference at the time of the call, so the test changes the answer
    // by assigning to it and need not install another chooser.
    MainWindow::setOpenFileChooser([&](const QString& cap, const QString& filter) {
        caption = cap;
        EXPECT_TRUE(filter.contains("*.tiff"));
        return next;
    });
    next = QStringList{a, b};
    trigger("act_open");
    EXPECT_EQ(caption, "Open images");
    ASSERT_EQ(list().getItemCount(), 2);
    // With b current at index 1, the inserted file takes index 1 and b moves to 2, which gives a,
    // c, b.
    list().setCurrItem(1);
    next = QStringList{c};
    trigger("act_insert");
    EXPECT_EQ(caption, "Insert images");
    ASSERT_EQ(list().getItemCount(), 3);
    EXPECT_EQ(listedFile(0), a);
    EXPECT_EQ(listedFile(1), c);
    EXPECT_EQ(listedFile(2), b);
    // An empty result stands for a cancelled dialog and must leave the list unchanged.
    next.clear();
    trigger("act_open");
    EXPECT_EQ(list().getItemCount(), 3);
}

// Every action that replaces an edited single-page image offers to save it first: Yes writes
// the file, No keeps it as it was and drops the edit.
TEST_F(FileActions, AnEditedPageIsOfferedForSavingBeforeAnActionReplacesIt) {
    const char* const actions[] = {"act_closeFile", "act_closeAll", "act_deleteFile", "act_acquire",
                                   "act_acquireSingle"};
    const QString question = "modified, save it?";  // the key: the window has no table here
    for (const char* name : actions) {
        for (const bool yes : {true, false}) {
            SCOPED_TRACE(std::string(name) + (yes ? " Yes" : " No"));
            // Each round starts with an empty list and no recorded prompts, so the question
            // counted below belongs to this action and answer.
            list().removeAllItems(false);
            prompts.seen.clear();
            const QString page = writePlainPage(folder + "/edited.png", LUMO_IMAGE_RGB, 40, 30);
            show(page);
            ASSERT_EQ(window->currentFile(), page);
            const QDateTime past = QDateTime::currentDateTime().addDays(-1);
            ASSERT_NO_FATAL_FAILURE(setPast(page, past));
            window->markModified();
            // Yes to the save question as asked; No to deleting; the first button otherwise
            // ("Clear, then start scan").
            prompts.answer = [&](const PromptSeen& p) {
                if (p.text == question) return yes ? 0 : 1;
                // Refusing the deletion keeps the file on disk, which the check of its time below
                // needs.
                return p.text.contains("delete") ? 1 : 0;
            };
            trigger(name);
            int asked = 0;
            for (const PromptSeen& p : prompts.seen) asked += p.text == question;
            // Exactly one question: an action that passes through several steps must not ask again
            // after the answer.
            EXPECT_EQ(asked, 1);
            EXPECT_FALSE(window->isModified());
            ASSERT_TRUE(QFileInfo::exists(page));
            // The file time must be recent for Yes and still a day old for No. One minute of
            // margin separates the two.
            EXPECT_EQ(QFileInfo(page).lastModified() > past.addSecs(60), yes);
        }
    }
}
