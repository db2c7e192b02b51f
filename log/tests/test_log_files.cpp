// The log-file management calls: the log folder text, the module and file lists, deleting and
// exporting a module's files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <set>

#include "QarnCommonLog.h"
#include "support/log_test_support.h"

using qarn::commonlog::test::FileExists;
using qarn::commonlog::test::ReadFile;
using qarn::commonlog::test::WriteFile;

namespace {

// Copies the texts up to the null pointer that ends the list, so the list may be released while
// the copies are still in use. A null list gives an empty vector.
std::vector<std::string> ToVector(char** list) {
    std::vector<std::string> texts;
    for (char** p = list; p && *p; ++p) texts.push_back(*p);
    return texts;
}

// The tests pass a null root, which leads to root_ through $LOCALAPPDATA. The log folder is made
// beforehand so that files can be placed in it before the log service has opened anything.
class LogFiles : public ::testing::Test {
protected:
    void SetUp() override {
        folder_ = root_.LogFolder("TervanaScan");
        qarn::commonlog::test::MakeFolders(folder_);
    }
    // Lines written without the time and process pieces, so files compare as text.
    void PlainLines() {
        // Leaves only the level and the message, as in "[I] newer". The settings are read when a
        // log file is opened, so this has to come before EnableLog.
        root_.WriteSettings("TervanaScan", "[file]\nshowTime=0\nshowProcThreadId=0\n");
    }
    qarn::commonlog::test::TempRoot root_;
    std::string folder_;
};

}  // namespace

TEST_F(LogFiles, LogFolderTextFitsOrLeavesTheBuffer) {
    size_t length = folder_.size();
    // Larger than the size passed to the next two calls and filled with a marker, so bytes that a
    // call leaves alone can be recognised.
    std::vector<char> buffer(length + 8, 'z');
    // The size must count the terminating zero: a folder text of 40 characters needs 41, and with
    // 40 the call below returns 0 and leaves the buffer as it was.
    EXPECT_EQ(
        GetLogFileDir(nullptr, "TervanaScan", buffer.data(), static_cast<unsigned>(length + 1)), 1);
    EXPECT_EQ(std::string(buffer.data()), folder_);

    // The first call wrote into the buffer, so the marker has to be put back before the check that
    // nothing changes.
    std::fill(buffer.begin(), buffer.end(), 'z');
    EXPECT_EQ(GetLogFileDir(nullptr, "TervanaScan", buffer.data(), static_cast<unsigned>(length)),
              0);
    EXPECT_TRUE(std::all_of(buffer.begin(), buffer.end(), [](char c) { return c == 'z'; }));
    EXPECT_EQ(GetLogFileDir(nullptr, "TervanaScan", nullptr, 100), 0);
    EXPECT_EQ(GetLogFileDir(nullptr, "TervanaScan", buffer.data(), 0), 0);
    EXPECT_EQ(GetLogFileDir(nullptr, "Bad Name", buffer.data(), 1000), 0);

    char other[512];
    // A root given by the caller takes the place of $LOCALAPPDATA and its double slash becomes
    // one; the null application becomes the default name.
    ASSERT_EQ(GetLogFileDir("/srv//logs", nullptr, other, sizeof other), 1);
    EXPECT_EQ(std::string(other),
              "/srv/logs/VeyroScan/log/" + qarn::commonlog::test::ProgramName() + "/");
}

TEST_F(LogFiles, ModuleListNamesEachModuleWithLogFilesOnce) {
    // "app" has both files and must appear once, while "driver" counts with a backup alone. "App"
    // is a module of its own because case matters here. "x.log.1" and "1.log.x" do not end in
    // ".log", and ".log" has no module name before it.
    for (const char* name : {"app.log", "app.1.log", "driver.1.log", "notes.txt", "x.log.1",
                             "1.log.x", ".log", "y.log", "App.log"}) {
        WriteFile(folder_ + name, "line\r\n");
    }
    // A folder whose name looks like a log file must not be listed.
    qarn::commonlog::test::MakeFolders(folder_ + "folder.log");
    char** list = GetLogFileModuleList(nullptr, "TervanaScan");
    std::vector<std::string> modules = ToVector(list);
    EXPECT_EQ(ReleaseStringList(list), 1);
    // A multiset ignores the order of the list but keeps duplicates, so a second "app" would fail
    // the comparison.
    std::multiset<std::string> found(modules.begin(), modules.end());
    EXPECT_EQ(found, (std::multiset<std::string>{"app", "App", "driver", "y"}));
}

// Having nothing to list, an unknown application and an invalid name (the underscore is not
// allowed) all give null, not an empty list. Releasing null is harmless but returns 0.
TEST_F(LogFiles, ModuleListIsNullWithoutLogFiles) {
    EXPECT_EQ(GetLogFileModuleList(nullptr, "TervanaScan"), nullptr);
    WriteFile(folder_ + "notes.txt", "");
    EXPECT_EQ(GetLogFileModuleList(nullptr, "TervanaScan"), nullptr);
    EXPECT_EQ(GetLogFileModuleList(nullptr, "NoSuchApp"), nullptr);
    EXPECT_EQ(GetLogFileModuleList(nullptr, "Bad_Name"), nullptr);
    EXPECT_EQ(ReleaseStringList(nullptr), 0);
}

// The backup holds the older lines, so reading the files in list order gives the lines in the
// order they were written. A module without files, or an empty module name, gives null.
TEST_F(LogFiles, FileListHoldsTheBackupFirst) {
    EXPECT_EQ(GetLogFileNameList(nullptr, "TervanaScan", "app"), nullptr);
    WriteFile(folder_ + "app.log", "new\r\n");
    char** list = GetLogFileNameList(nullptr, "TervanaScan", "app");
    EXPECT_EQ(ToVector(list), std::vector<std::string>{folder_ + "app.log"});
    ReleaseStringList(list);
    WriteFile(folder_ + "app.1.log", "old\r\n");
    list = GetLogFileNameList(nullptr, "TervanaScan", "app");
    EXPECT_EQ(ToVector(list),
              (std::vector<std::string>{folder_ + "app.1.log", folder_ + "app.log"}));
    ReleaseStringList(list);
    EXPECT_EQ(GetLogFileNameList(nullptr, "TervanaScan", ""), nullptr);
}

TEST_F(LogFiles, DeleteRemovesBothFilesAndLoggingGoesOnInANewFile) {
    PlainLines();
    LumoLogHandle log = EnableLog(nullptr, "TervanaScan", "app");
    InfoLog(log, "before");
    WriteFile(folder_ + "app.1.log", "older\r\n");
    // The settings are read again when the file is reopened.
    root_.WriteSettings("TervanaScan", "[file]\nshowTime=0\nshowProcThreadId=0\nlogLevel=1\n");

    // With a handle still open, the module's file is started anew after the deletion, so the
    // handle stays usable.
    EXPECT_EQ(DeleteLogFile(nullptr, "TervanaScan", "app"), 1);
    EXPECT_FALSE(FileExists(folder_ + "app.1.log"));
    EXPECT_EQ(ReadFile(folder_ + "app.log"), "");
    // A debug line is below the default file level and appears only because the reopening read
    // logLevel=1 from the new settings.
    DebugLog(log, "after");
    DisableLog(log);
    EXPECT_EQ(ReadFile(folder_ + "app.log"), "[D] after\r\n");

    // No handle is open now, so the file is not made again. Deleting once more, with nothing left
    // to delete, still counts as success; only the invalid name gives 0.
    EXPECT_EQ(DeleteLogFile(nullptr, "TervanaScan", "app"), 1);
    EXPECT_FALSE(FileExists(folder_ + "app.log"));
    EXPECT_EQ(DeleteLogFile(nullptr, "TervanaScan", "app"), 1);
    EXPECT_EQ(DeleteLogFile(nullptr, "TervanaScan", "a_b"), 0);
}

TEST_F(LogFiles, ExportWritesTheBackupAndThenTheCurrentFile) {
    PlainLines();
    WriteFile(folder_ + "app.1.log", "older\r\n");
    LumoLogHandle log = EnableLog(nullptr, "TervanaScan", "app");
    InfoLog(log, "newer");
    std::string destination = root_.path() + "export.txt";
    // The export must replace this text, not add to it.
    WriteFile(destination, "previous content");

    EXPECT_EQ(ExportLogFile(nullptr, "TervanaScan", "app", destination.c_str()), 1);
    EXPECT_EQ(ReadFile(destination), "older\r\n[I] newer\r\n");
    // The export copies and does not move: the open handle goes on in the same file, and both log
    // files keep their lines.
    InfoLog(log, "still logging");
    DisableLog(log);
    EXPECT_EQ(ReadFile(folder_ + "app.log"), "[I] newer\r\n[I] still logging\r\n");
    EXPECT_EQ(ReadFile(folder_ + "app.1.log"), "older\r\n");
}

// A valid module without log files is not an error: the destination is still created, empty.
TEST_F(LogFiles, ExportWithoutFilesGivesAnEmptyDestination) {
    std::string destination = root_.path() + "empty.txt";
    EXPECT_EQ(ExportLogFile(nullptr, "TervanaScan", "nothing", destination.c_str()), 1);
    EXPECT_TRUE(FileExists(destination));
    EXPECT_EQ(ReadFile(destination), "");
}

// Each refused export returns 0 and must leave both the log files and the open handle as they
// were.
TEST_F(LogFiles, ExportFailuresLeaveLoggingAlone) {
    PlainLines();
    LumoLogHandle log = EnableLog(nullptr, "TervanaScan", "app");
    InfoLog(log, "one");
    // The export does not create missing folders for its destination.
    std::string missingFolder = root_.path() + "no/such/folder/out.txt";
    EXPECT_EQ(ExportLogFile(nullptr, "TervanaScan", "app", missingFolder.c_str()), 0);
    EXPECT_EQ(ExportLogFile(nullptr, "TervanaScan", "app", ""), 0);
    EXPECT_EQ(ExportLogFile(nullptr, "TervanaScan", "app", nullptr), 0);
    EXPECT_EQ(ExportLogFile(nullptr, "Bad Name", "app", "/tmp/x"), 0);
    // Exporting a module onto its own files would empty them.
    std::string current = folder_ + "app.log";
    EXPECT_EQ(ExportLogFile(nullptr, "TervanaScan", "app", current.c_str()), 0);
    WriteFile(folder_ + "app.1.log", "older\r\n");
    std::string backup = folder_ + "app.1.log";
    EXPECT_EQ(ExportLogFile(nullptr, "TervanaScan", "app", backup.c_str()), 0);
    // Written through the same handle after all the refusals; finding it behind "one" shows that
    // the file was neither emptied nor replaced.
    InfoLog(log, "two");
    DisableLog(log);
    EXPECT_EQ(ReadFile(current), "[I] one\r\n[I] two\r\n");
    EXPECT_EQ(ReadFile(backup), "older\r\n");
}
