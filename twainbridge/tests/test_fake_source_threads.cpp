// The bridge against this folder's fake source through our manager: capabilities of every item
// type, the device operations, enables and their refusals, the one-page enable, the transfer
// loop and a disable from inside the image callback.
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <qarn_twain/memory.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bridge_fake.h"
#include "qarnbase/image.h"
#include "qarnbase/image_exchange.h"
#include "qarnbase/image_ops.h"
#include "qarnbase/path.h"
#include "qarnbase/profile.h"
#include "support/bridge_session.h"

using namespace qarn::twainbridge::test;
namespace wm = qarn::winmsg;

namespace {

// Builds the container as the fake keeps it in its table and hands it out: two type bytes, then
// the item. A TWTY_INT16 takes 4 bytes, which is the least user_interface() in the fake needs to
// read a transfer count.
std::vector<unsigned char> one_value(TW_UINT16 type, const void* item, std::size_t size) {
    std::vector<unsigned char> bytes(2 + size);
    std::memcpy(bytes.data(), &type, 2);
    std::memcpy(bytes.data() + 2, item, size);
    return bytes;
}

// The field has its full wire width whatever the text's length, with zeros behind the text. A text
// that fills the field is stored without a terminator.
std::vector<unsigned char> text_value(TW_UINT16 type, std::size_t field, const std::string& text) {
    std::vector<unsigned char> item(field, 0);
    std::memcpy(item.data(), text.data(), std::min(field, text.size()));
    return one_value(type, item.data(), item.size());
}

// Starting from zeros makes the four-byte comparisons below meaningful for narrow types. Type 0 in
// a value passed for output shows whether the bridge wrote one.
LumoTwainCapValue cap_value(LumoUInt type) {
    LumoTwainCapValue v;
    std::memset(&v, 0, sizeof v);
    v.type = type;
    return v;
}

// Reads the choice the bridge keeps between runs. The file name is appended without a separator,
// so the folder has to come back with one at its end; a missing entry gives an empty text.
std::string remembered_source() {
    char folder[4096] = {}, value[512] = {};
    LumoBase_GetConfigPath(folder, sizeof folder);
    LumoBase_GetProfileString((std::string(folder) + "config.ini").c_str(), "twain", "source", "",
                              value, sizeof value);
    return value;
}

// Plants a choice as if an earlier run had made it. The folder is created first because nothing
// may have written a setting yet.
void remember_source(const char* name) {
    char folder[4096] = {};
    LumoBase_GetConfigPath(folder, sizeof folder);
    LumoBase_CreateDir(folder);
    LumoBase_SetProfileString((std::string(folder) + "config.ini").c_str(), "twain", "source",
                              name);
}

// Opens the fake through the manager for each test and gives access to its control record. The
// helpers hold the record's mutex only while they copy or change something, so the bridge's
// threads can go on sending triplets between two calls.
class FakeSource : public ::testing::Test {
protected:
    // The registry and sources path must be in place before CreateDSM, which picks the manager. A
    // skip or a failed assertion leaves the later handles null, and TearDown checks for that.
    void SetUp() override {
        const std::string manager = session_manager();
        if (manager.empty()) GTEST_SKIP() << kNoReferenceManager;
        use_manager(manager, env_or_fail("QARN_BRIDGE_FAKES"));
        window_ = wm::create_window();
        ownProc_ = wm::get_window_proc(window_);
        ASSERT_EQ(LumoTwain_CreateDSM(window_, &dsm_), 0u);
        ASSERT_EQ(LumoTwain_CreateDS(dsm_, 0, &ds_), 0u);
        ASSERT_EQ(LumoTwain_OpenDS(ds_), 0u);
        attach_fake();
        // -1 asks for every page. The entry has to exist, because the fake refuses capabilities
        // that are not in its table.
        const TW_INT16 all = -1;
        set(CAP_XFERCOUNT, one_value(TWTY_INT16, &all, 2));
    }
    // The fake's control record, valid while the manager holds the source open.
    void attach_fake() {
        const std::string path =
            env_or_fail("QARN_BRIDGE_FAKES") + "/TervanaBridgeFake/TervanaBridgeFake.ds";
        // RTLD_NOLOAD finds the library only if the manager has loaded it already, so the symbol
        // leads to the very globals that receive the triplets. The dlclose below gives back just
        // this reference; the manager's own keeps the library, and with it fake_, alive. After the
        // source is closed and opened again the record must be fetched anew.
        void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_NOLOAD);
        ASSERT_NE(module, nullptr) << "the manager has not loaded " << path;
        auto control = reinterpret_cast<FakeControlFn>(dlsym(module, kFakeControlSymbol));
        dlclose(module);
        ASSERT_NE(control, nullptr);
        fake_ = control();
    }
    // The source goes before its manager, since DestroyDSM answers 1 while handles made from it
    // exist, and the window goes last because the manager was created on it.
    void TearDown() override {
        if (ds_) {
            EXPECT_EQ(LumoTwain_DestroyDS(ds_), 0u);
        }
        if (dsm_) {
            EXPECT_EQ(LumoTwain_DestroyDSM(dsm_), 0u);
        }
        wm::destroy_window(window_);
    }
    void set(TW_UINT16 cap, std::vector<unsigned char> bytes) {
        std::lock_guard<std::mutex> lock(fake_->mutex);
        fake_->values[cap] = std::move(bytes);
    }
    // operator[] adds an empty entry for a capability that is not in the table, and the fake would
    // accept it from then on; ask only for those that were set.
    std::vector<unsigned char> stored(TW_UINT16 cap) {
        std::lock_guard<std::mutex> lock(fake_->mutex);
        return fake_->values[cap];
    }
    // Returns a copy, so a test can walk it while the image thread adds more.
    std::vector<FakeTriplet> triplets() {
        std::lock_guard<std::mutex> lock(fake_->mutex);
        return fake_->triplets;
    }
    void clear_triplets() {
        std::lock_guard<std::mutex> lock(fake_->mutex);
        fake_->triplets.clear();
    }
    std::size_t count(TW_UINT16 dat, TW_UINT16 msg) {
        std::size_t n = 0;
        for (const FakeTriplet& t : triplets()) n += t.dat == dat && t.msg == msg;
        return n;
    }
    template <typename F>
    void with_fake(F change) {
        // DS_Entry takes the same mutex, which is not recursive: a change that calls into the
        // bridge from here could wait for itself. Set fields only.
        std::lock_guard<std::mutex> lock(fake_->mutex);
        change(*fake_);
    }
    int state() {
        std::lock_guard<std::mutex> lock(fake_->mutex);
        return fake_->state;
    }
    // Asks through the bridge, not the table, so it also proves that the capability can be read in
    // the present state. Each call adds triplets, which matters to tests that look at the last
    // one.
    std::int16_t xfer_count() {
        LumoTwainCapValue v = cap_value(0);
        EXPECT_EQ(LumoTwain_GetCapbility(ds_, CAP_XFERCOUNT, &v), 0u);
        EXPECT_EQ(v.type, 3u);
        return v.value.int16Value;
    }

    wm::window_handle window_ = nullptr;
    wm::window_proc ownProc_ = nullptr;
    LumoTwainDSM* dsm_ = nullptr;
    LumoTwainDS* ds_ = nullptr;
    // Belongs to the fake's library; the fixture neither creates nor frees it.
    FakeControl* fake_ = nullptr;
};

// Compares a delivered image with the formulas the fake drew it from, on every third row and
// second column. A failed assertion leaves this function only, and the calling test goes on.
void expect_page(LumoImage image, const FakePage& page) {
    LumoImageInfo info{};
    ASSERT_EQ(LumoBase_GetImageInfo(image, &info), 0u);
    EXPECT_EQ(info.width, LumoUInt(page.width));
    EXPECT_EQ(info.height, LumoUInt(page.height));
    // Expected image types: 1 for 1-bit pages, 2 for 8-bit gray and 3 for 24-bit colour.
    EXPECT_EQ(info.type, page.bits == 1 ? 1u : page.bits == 8 ? 2u : 3u);
    for (int y = 0; y < page.height; y += 3)
        for (int x = 0; x < page.width; x += 2) {
            unsigned char rgba[4];
            ASSERT_EQ(LumoBase_GetImagePixel(image, x, y, rgba), 0u);
            if (page.bits == 1) {
                ASSERT_EQ(rgba[0], page_white(x, y) ? 255 : 0) << x << "," << y;
            } else if (page.bits == 8) {
                ASSERT_EQ(rgba[0], page_value(x, y, 0)) << x << "," << y;
            } else {
                // The fake writes channel 0 first in each pixel and a DIB stores blue first, so
                // red is channel 2. At x = 2, y = 3 red is 14 + 9 + 100 = 123 and blue is 23.
                ASSERT_EQ(rgba[0], page_value(x, y, 2)) << x << "," << y;  // red
                ASSERT_EQ(rgba[2], page_value(x, y, 0)) << x << "," << y;  // blue
            }
        }
}

}  // namespace

TEST(BridgeHandles, EveryExportRefusesANullHandle) {
    LumoTwainDSM* dsm = nullptr;
    LumoTwainDS* ds = nullptr;
    char name[64];
    LumoUInt count = 0;
    LumoTwainCapValue value = cap_value(5);
    LumoTwainDeviceCustomInfo info;
    // Each call is wrapped so that one loop can run them all and name a failing one by its index.
    // The remaining arguments are mostly usable, which leaves the null handle as the reason for
    // the answer 3.
    const std::vector<std::function<LumoUInt()>> calls = {
        [&] { return LumoTwain_CreateDSM(nullptr, &dsm); },
        [&] { return LumoTwain_DestroyDSM(nullptr); },
        [&] { return LumoTwain_GetDSCount(nullptr, &count); },
        [&] { return LumoTwain_GetDSNameWithIndex(nullptr, 0, name, sizeof name); },
        [&] { return LumoTwain_CreateDS(nullptr, 0, &ds); },
        [&] { return LumoTwain_CreateDefaultDS(nullptr, &ds); },
        [&] { return LumoTwain_CreateSelectedDS(nullptr, &ds); },
        [&] { return LumoTwain_CreateSelectedDSEx(nullptr, &ds); },
        [&] { return LumoTwain_DestroyDS(nullptr); },
        [&] { return LumoTwain_GetDSName(nullptr, name, sizeof name); },
        [&] { return LumoTwain_OpenDS(nullptr); },
        [&] { return LumoTwain_CloseDS(nullptr); },
        [&] { return LumoTwain_EnableDS(nullptr, 0, nullptr, nullptr, nullptr, nullptr, nullptr); },
        [&] { return LumoTwain_EnableDSUIOnly(nullptr, nullptr, nullptr, nullptr); },
        [&] {
            return LumoTwain_EnableDSWithSingleScan(nullptr, nullptr, nullptr, nullptr, nullptr,
                                                    nullptr);
        },
        [&] { return LumoTwain_DisableDS(nullptr); },
        [&] { return LumoTwain_GetCapbility(nullptr, CAP_XFERCOUNT, &value); },
        [&] { return LumoTwain_SetCapbility(nullptr, CAP_XFERCOUNT, &value, 0); },
        [&] { return LumoTwain_LoginDS(nullptr, "a", "b"); },
        [&] { return LumoTwain_LogoutDS(nullptr); },
        [&] { return LumoTwain_ClearDSRollerCount(nullptr); },
        [&] { return LumoTwain_GetDSDeviceLog(nullptr, "/tmp/x"); },
        [&] { return LumoTwain_GetDSDriverLog(nullptr, "/tmp/x"); },
        [&] { return LumoTwain_ClearDSDeviceLog(nullptr); },
        [&] { return LumoTwain_ClearDSDriverLog(nullptr); },
        [&] { return LumoTwain_GetDSDeviceCustomInfo(nullptr, &info); },
        [&] { return LumoTwain_GetDSDeviceName(nullptr, name, sizeof name); },
        [&] { return LumoTwain_SetCustomData(nullptr, name); },
        [&] { return LumoTwain_GetDSEndCondition(nullptr, &count); },
    };
    // Keeps the list from growing or shrinking unnoticed: the number has to be changed together
    // with the lines above.
    ASSERT_EQ(calls.size(), 29u);
    for (std::size_t i = 0; i < calls.size(); ++i) EXPECT_EQ(calls[i](), 3u) << "export " << i;
    // The create calls were given these two for output and must not have touched them.
    EXPECT_EQ(dsm, nullptr);
    EXPECT_EQ(ds, nullptr);
}

// Where a conforming Linux manager installs itself: what the bridge's default tries first.
const char* const kSystemManagers[] = {
    "/usr/local/lib/libtwaindsm.so",
    "/usr/lib/x86_64-linux-gnu/libtwaindsm.so",
    "/usr/lib/libtwaindsm.so",
    "/usr/lib64/libtwaindsm.so",
};
// Set for the child run only. reran_without_system_managers() sees it and lets the test body run
// instead of starting another child.
constexpr char kManagersHidden[] = "QARN_BRIDGE_TEST_MANAGERS_HIDDEN";

// Runs this test again in a private mount namespace where every installed system manager is
// covered by /dev/null (no regular file), so that the default is ours whatever the machine has;
// false with the reason when no such namespace can be made here.
bool rerun_without_system_managers(int* status, std::string* why) {
    // Collects one bind mount for each path that exists. Each piece ends in "&&", so the shell
    // reaches the test program only if every mount worked; with none to hide the text stays empty.
    std::string hide;
    for (const char* path : kSystemManagers)
        if (access(path, F_OK) == 0) hide += std::string("mount --bind /dev/null ") + path + " && ";
    char self[4096] = {};
    // readlink adds no terminator. Reading one byte less than the zeroed buffer holds leaves one
    // in place.
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    if (n <= 0) {
        *why = "the test program's path is unknown";
        return false;
    }
    const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
    // Root needs only a new mount namespace; another user also gets a user namespace in which it
    // is mapped to root, since mounting needs that right. The program's path is passed as the
    // shell's $0, outside the quoted script, and the filter limits the child to the test now
    // running.
    const std::string command = std::string("unshare ") + (geteuid() == 0 ? "-m" : "-rm") +
                                " sh -c '" + hide + "exec env " + kManagersHidden + "=1 \"$0\" " +
                                "--gtest_filter=" + test->test_suite_name() + "." + test->name() +
                                "' '" + self + "'";
    *status = std::system(command.c_str());
    // The last command is an exec, so status 0 means that the mounts worked and the test passed in
    // the child.
    if (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) return true;
    *why = "'" + command + "' gave status " + std::to_string(*status);
    return false;
}

// The default tries the system's managers first: a test of the default that finds one
// installed runs again where none is (true then, and the caller returns).
bool reran_without_system_managers() {
    // Returns false when the body should run here: no system manager is present, or this is
    // already the child. Otherwise the child has done the work and true is returned even if it
    // failed, because the expectation below has then recorded the failure.
    bool installed = false;
    for (const char* path : kSystemManagers) installed = installed || access(path, F_OK) == 0;
    if (!installed || std::getenv(kManagersHidden)) return false;
    int status = 0;
    std::string why;
    EXPECT_TRUE(rerun_without_system_managers(&status, &why)) << why;
    return true;
}

// An empty path makes use_manager write the section without a ManagerLibrary line, which leaves
// the bridge to its default.
TEST(BridgeManager, WithoutASettingTheManagerBesideTheBridgeIsLoaded) {
    if (reran_without_system_managers()) return;
    use_manager("", env_or_fail("QARN_BRIDGE_FAKES"));
    wm::window_handle window = wm::create_window();
    LumoTwainDSM* dsm = nullptr;
    ASSERT_EQ(LumoTwain_CreateDSM(window, &dsm), 0u);
    // With RTLD_NOLOAD this is a question, not a load: a null result means the bridge took some
    // other library. A hit adds a reference, which the dlclose gives back.
    void* ours = dlopen(our_manager().c_str(), RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(ours, nullptr) << "ours beside the bridge is loaded";
    if (ours) dlclose(ours);
    LumoUInt count = 0;
    EXPECT_EQ(LumoTwain_GetDSCount(dsm, &count), 0u);
    EXPECT_EQ(count, 1u) << "our manager reads the test's sources folder";
    EXPECT_EQ(LumoTwain_DestroyDSM(dsm), 0u);
    wm::destroy_window(window);
}

// The manager the setting names runs in the caller's process: a copy of ours in a folder all
// may write, one given to another user, and one another user planted in a shared folder are
// never loaded; the same copy in a folder of this user's is.
TEST(BridgeManager, AManagerOthersMayChangeIsNeverLoaded) {
    const std::string folder = make_program_temp_folder("bridge");
    // User 65534 has to be able to pass through this folder to write its copy into the shared one.
    ASSERT_EQ(chmod(folder.c_str(), 0755), 0);
    const std::string shared = folder + "/shared";
    const std::string own = folder + "/own";
    ASSERT_EQ(mkdir(shared.c_str(), 0755), 0);
    // mkdir's mode is cut by the umask, so the write bits for everyone are set by chmod. 01777 is
    // the mode usual for /tmp: all may add files, but only a file's owner, the folder's owner or
    // root may remove or rename one.
    ASSERT_EQ(chmod(shared.c_str(), 01777), 0);
    ASSERT_EQ(mkdir(own.c_str(), 0755), 0);
    // The prefix runs the copy as another user; it has to end in a space, or be empty for a copy
    // as the present user.
    const auto copy = [](const std::string& to, const char* as) {
        const std::string command = std::string(as) + "/bin/cp " + our_manager() + " " + to;
        return std::system(command.c_str()) == 0;
    };
    std::vector<std::string> refused = {shared + "/libMine.so"};
    ASSERT_TRUE(copy(refused.back(), ""));
    if (geteuid() == 0) {  // what another user owns can be made only by root here
        // The folder is this user's own, so it is the file's owner alone that has to make the
        // bridge refuse it.
        refused.push_back(own + "/libGiven.so");
        ASSERT_TRUE(copy(refused.back(), ""));
        ASSERT_EQ(chown(refused.back().c_str(), 65534, 65534), 0);
        // Here the file is created by user 65534 itself, so it belongs to that user from the
        // start.
        refused.push_back(shared + "/libPlanted.so");
        ASSERT_TRUE(copy(refused.back(), "setpriv --reuid=65534 --regid=65534 --clear-groups -- "));
    }
    const std::string trusted = own + "/libOurs.so";
    ASSERT_TRUE(copy(trusted, ""));
    for (const std::string& library : refused) {
        use_manager(library, env_or_fail("QARN_BRIDGE_FAKES"));
        wm::window_handle window = wm::create_window();
        LumoTwainDSM* dsm = nullptr;
        // Creating may succeed, by falling back to another manager, or fail; both are accepted.
        // What counts is that the named library is not in the process afterwards, and a manager
        // that was created still has to be destroyed before the next round.
        const LumoUInt created = LumoTwain_CreateDSM(window, &dsm);
        void* loaded = dlopen(library.c_str(), RTLD_LAZY | RTLD_NOLOAD);
        EXPECT_EQ(loaded, nullptr) << library;
        if (loaded) dlclose(loaded);
        if (created == 0) {
            EXPECT_EQ(LumoTwain_DestroyDSM(dsm), 0u);
        }
        wm::destroy_window(window);
    }
    // The counterpart of the loop: the same bytes in a folder and file only this user may write
    // are loaded, so the refusals above were about owner and mode, not about the library's
    // contents.
    use_manager(trusted, env_or_fail("QARN_BRIDGE_FAKES"));
    wm::window_handle window = wm::create_window();
    LumoTwainDSM* dsm = nullptr;
    ASSERT_EQ(LumoTwain_CreateDSM(window, &dsm), 0u);
    void* loaded = dlopen(trusted.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    EXPECT_NE(loaded, nullptr);
    if (loaded) dlclose(loaded);
    EXPECT_EQ(LumoTwain_DestroyDSM(dsm), 0u);
    wm::destroy_window(window);
}

TEST(BridgeManager, OnlyTheBrandsSourcesAreKept) {
    use_manager(our_manager(), env_or_fail("QARN_BRIDGE_FAKES"));
    wm::window_handle window = wm::create_window();
    wm::window_proc own = wm::get_window_proc(window);
    LumoTwainDSM* dsm = nullptr;
    ASSERT_EQ(LumoTwain_CreateDSM(window, &dsm), 0u);
    // Creating the manager puts another procedure on the window. The end of the test expects the
    // saved one back after the last DestroyDSM.
    EXPECT_NE(wm::get_window_proc(window), own);
    LumoUInt count = 0;
    ASSERT_EQ(LumoTwain_GetDSCount(dsm, &count), 0u);
    EXPECT_EQ(count, 1u) << "'Tervana Old Fake' (version 3) and 'Other Tervana Fake' are not kept";
    // sizeof counts the terminator, so this buffer fits the name exactly. The next one is a byte
    // short and must be refused with 1 and left as it was, not filled with a cut name.
    char name[sizeof kFakeProductName] = {};
    EXPECT_EQ(LumoTwain_GetDSNameWithIndex(dsm, 0, name, sizeof name), 0u);
    EXPECT_STREQ(name, kFakeProductName);
    char small[sizeof kFakeProductName - 1];
    std::memset(small, '#', sizeof small);
    EXPECT_EQ(LumoTwain_GetDSNameWithIndex(dsm, 0, small, sizeof small), 1u);
    EXPECT_EQ(small[0], '#');
    // Only index 0 exists, and an index out of range answers 3, unlike the 1 for a small buffer.
    EXPECT_EQ(LumoTwain_GetDSNameWithIndex(dsm, 1, name, sizeof name), 3u);

    // The remembered choice: a name no source has gives the first one, which replaces it.
    remember_source("Tervana Gone Scanner");
    LumoTwainDS* a = nullptr;
    LumoTwainDS* b = nullptr;
    // Looking up the default also writes it: the stale name is replaced by that of the source
    // actually given.
    ASSERT_EQ(LumoTwain_CreateDefaultDS(dsm, &a), 0u);
    EXPECT_EQ(remembered_source(), kFakeProductName);
    ASSERT_EQ(LumoTwain_CreateDS(dsm, 0, &b), 0u);
    // Both handles stand for the same source, yet each is separate and has to be destroyed by
    // itself.
    EXPECT_NE(a, b);
    EXPECT_EQ(LumoTwain_CreateDS(dsm, 1, &b), 3u);
    // Handles keep their manager alive.
    EXPECT_EQ(LumoTwain_DestroyDSM(dsm), 1u);
    EXPECT_EQ(LumoTwain_DestroyDS(a), 0u);
    char kept[64];
    EXPECT_EQ(LumoTwain_GetDSName(b, kept, sizeof kept), 0u);
    EXPECT_EQ(LumoTwain_DestroyDSM(dsm), 1u);
    EXPECT_EQ(LumoTwain_DestroyDS(b), 0u);
    EXPECT_EQ(LumoTwain_DestroyDSM(dsm), 0u);
    EXPECT_EQ(wm::get_window_proc(window), own);
    wm::destroy_window(window);
}

// The sources folder is new and empty. A request for the default source then answers 1, because
// there is nothing to choose, while an index answers 3 because it is out of range.
TEST(BridgeManager, AManagerWithNoKeptSourceOffersNone) {
    use_manager(our_manager(), make_program_temp_folder("bridge"));
    wm::window_handle window = wm::create_window();
    LumoTwainDSM* dsm = nullptr;
    ASSERT_EQ(LumoTwain_CreateDSM(window, &dsm), 0u);
    // Starts at 9 so that the 0 expected below must have been written by the call.
    LumoUInt count = 9;
    EXPECT_EQ(LumoTwain_GetDSCount(dsm, &count), 0u);
    EXPECT_EQ(count, 0u);
    LumoTwainDS* ds = nullptr;
    EXPECT_EQ(LumoTwain_CreateDefaultDS(dsm, &ds), 1u);
    EXPECT_EQ(LumoTwain_CreateSelectedDSEx(dsm, &ds), 1u);
    EXPECT_EQ(LumoTwain_CreateDS(dsm, 0, &ds), 3u);
    EXPECT_EQ(LumoTwain_DestroyDSM(dsm), 0u);
    // A manager library that cannot be loaded leaves nothing behind.
    use_manager("/nonexistent/libtwaindsm.so", make_program_temp_folder("bridge"));
    // Null before and after: a failed create must not hand out a handle that the caller would then
    // have to destroy.
    LumoTwainDSM* none = nullptr;
    EXPECT_EQ(LumoTwain_CreateDSM(window, &none), 1u);
    EXPECT_EQ(none, nullptr);
    wm::destroy_window(window);
}

// Sends each value to the fake with MSG_SET and reads it back, so that encoding, the manager's
// memory and decoding are all passed in both directions. Types 9 to 12 are texts, compared up to
// the terminator; the others are compared by their first four bytes.
TEST_F(FakeSource, TwelveItemTypesRoundTrip) {
    struct Row {
        LumoUInt type;
        void (*fill)(LumoTwainCapValue&);
    };
    const Row rows[] = {
        {1, [](LumoTwainCapValue& v) { v.value.int8Value = -7; }},
        {2, [](LumoTwainCapValue& v) { v.value.uint8Value = 250; }},
        {3, [](LumoTwainCapValue& v) { v.value.int16Value = -1234; }},
        {4, [](LumoTwainCapValue& v) { v.value.uint16Value = 65000; }},
        {5, [](LumoTwainCapValue& v) { v.value.int32Value = -70000; }},
        {6, [](LumoTwainCapValue& v) { v.value.uint32Value = 3000000000u; }},
        {7, [](LumoTwainCapValue& v) { v.value.boolValue = 1; }},
        {8, [](LumoTwainCapValue& v) { v.value.floatValue = -1.5f; }},
        {9,
         [](LumoTwainCapValue& v) {
             std::strcpy(v.value.stringValue, "thirty-one chars at most");
         }},
        {10, [](LumoTwainCapValue& v) { std::strcpy(v.value.stringValue, "sixty-three"); }},
        {11, [](LumoTwainCapValue& v) { std::strcpy(v.value.stringValue, "一百二十七"); }},
        {12, [](LumoTwainCapValue& v) { std::strcpy(v.value.stringValue, "256级灰度"); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.type);
        // Gives each type a capability of its own, 0x8801 to 0x880C. It is entered in the table
        // with an empty container first, because the fake refuses to set one it does not know.
        const TW_UINT16 cap = static_cast<TW_UINT16>(0x8800 + row.type);
        set(cap, {});
        LumoTwainCapValue in = cap_value(row.type);
        row.fill(in);
        ASSERT_EQ(LumoTwain_SetCapbility(ds_, cap, &in, 0), 0u);
        EXPECT_EQ(triplets().back().msg, MSG_SET);
        EXPECT_EQ(triplets().back().conType, TWON_ONEVALUE);
        LumoTwainCapValue out = cap_value(0);
        ASSERT_EQ(LumoTwain_GetCapbility(ds_, cap, &out), 0u);
        EXPECT_EQ(out.type, row.type);
        if (row.type >= 9)
            EXPECT_STREQ(out.value.stringValue, in.value.stringValue);
        else
            EXPECT_EQ(std::memcmp(&out.value, &in.value, 4), 0);
    }
    // The source's wire value of a real: Whole -2, Frac 0x8000.
    const std::vector<unsigned char> wire = stored(0x8808);
    ASSERT_EQ(wire.size(), 6u);
    // The bytes are joined low byte first. 0xFFFE as a signed 16-bit number is -2 and 0x8000 /
    // 65536 is 0.5, so the source received -1.5.
    EXPECT_EQ(wire[2] | wire[3] << 8, 0xFFFE);
    EXPECT_EQ(wire[4] | wire[5] << 8, 0x8000);
    // Counts the containers the bridge sent as well as those the fake allocated for its answers,
    // which the bridge has to free.
    EXPECT_EQ(QarnTwain_MemLiveHandles(), 0u) << "no container is left behind";
}

// A 32-character text fits its 34-byte field but passes the reader's limit of 31, and gives 3 with
// nothing written. A type outside the table gives 1. 0x8903 is not in the fake's table at all, so
// the source itself refuses and the answer is 0x1001.
TEST_F(FakeSource, AnswersBeyondTheirLimitsAreRefused) {
    set(0x8900, text_value(TWTY_STR32, 34, std::string(32, 'a')));
    set(0x8901, text_value(TWTY_STR32, 34, std::string(31, 'a')));
    const TW_FRAME frame{};
    set(0x8902, one_value(TWTY_FRAME, &frame, sizeof frame));
    LumoTwainCapValue out = cap_value(0);
    EXPECT_EQ(LumoTwain_GetCapbility(ds_, 0x8900, &out), 3u);
    EXPECT_EQ(out.type, 0u);
    EXPECT_EQ(LumoTwain_GetCapbility(ds_, 0x8901, &out), 0u);
    EXPECT_EQ(out.type, 9u);
    EXPECT_EQ(std::strlen(out.value.stringValue), 31u);
    EXPECT_EQ(LumoTwain_GetCapbility(ds_, 0x8902, &out), 1u);
    EXPECT_EQ(LumoTwain_GetCapbility(ds_, 0x8903, &out), 0x1001u);
    EXPECT_EQ(QarnTwain_MemLiveHandles(), 0u);
}

TEST_F(FakeSource, AResetTextGoesOutAsZeros) {
    set(0x8810, text_value(TWTY_STR255, 256, "before"));
    LumoTwainCapValue v = cap_value(12);
    std::strcpy(v.value.stringValue, "not sent");
    // The last argument turns the request into MSG_RESET. The type still decides the container's
    // size, 2 + 256 = 258 bytes, but the text in the value is dropped.
    ASSERT_EQ(LumoTwain_SetCapbility(ds_, 0x8810, &v, 1), 0u);
    const FakeTriplet last = triplets().back();
    EXPECT_EQ(last.msg, MSG_RESET);
    ASSERT_EQ(last.container.size(), 258u);
    // Starts at 2 to pass over the item type, which is not zero.
    for (std::size_t i = 2; i < last.container.size(); ++i) ASSERT_EQ(last.container[i], 0);
}

// Both texts travel in one array: 2 type bytes, a 4-byte count and two fields of 34, so 74 bytes
// with the texts at offsets 6 and 40. 33 characters still leave room for the terminator and 34 do
// not.
TEST_F(FakeSource, LoginTextsAreBoundedAndSentAsTwoFields) {
    set(0x9900, {});
    set(0x9901, {});
    const std::string longest(33, 'p');
    ASSERT_EQ(LumoTwain_LoginDS(ds_, "admin", longest.c_str()), 0u);
    FakeTriplet sent = triplets().back();
    EXPECT_EQ(sent.cap, 0x9900);
    EXPECT_EQ(sent.conType, TWON_ARRAY);
    ASSERT_EQ(sent.container.size(), 74u);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent.container[6])), "admin");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&sent.container[40])), longest);
    // The refused calls below must not add to this number: the texts are checked before a triplet
    // goes out.
    const std::size_t before = triplets().size();
    const std::string tooLong(34, 'p');
    EXPECT_EQ(LumoTwain_LoginDS(ds_, "admin", tooLong.c_str()), 3u);
    EXPECT_EQ(LumoTwain_LoginDS(ds_, tooLong.c_str(), "x"), 3u);
    EXPECT_EQ(LumoTwain_LoginDS(ds_, nullptr, "x"), 3u);
    EXPECT_EQ(triplets().size(), before) << "nothing is sent";
    // Logging out uses the next capability with the same two fields, both empty.
    ASSERT_EQ(LumoTwain_LogoutDS(ds_), 0u);
    sent = triplets().back();
    EXPECT_EQ(sent.cap, 0x9901);
    EXPECT_EQ(sent.container[6], 0);
    EXPECT_EQ(sent.container[40], 0);
}

TEST_F(FakeSource, DeviceOperationsSendTheirCapabilities) {
    set(0x9902, {});
    set(0x9903, {});
    set(0x9904, {});
    ASSERT_EQ(LumoTwain_ClearDSRollerCount(ds_), 0u);
    FakeTriplet t = triplets().back();
    EXPECT_EQ(t.cap, 0x9902);
    EXPECT_EQ(t.msg, MSG_RESET);
    // The roller count is reset by sending a 32-bit zero.
    EXPECT_EQ(t.container, one_value(TWTY_INT32, "\0\0\0\0", 4));
    ASSERT_EQ(LumoTwain_GetDSDriverLog(ds_, "/tmp/driver.log"), 0u);
    t = triplets().back();
    EXPECT_EQ(t.cap, 0x9903);
    // A log is fetched with a read request that carries the target file's name in its own
    // container. The fake answers such a request without replacing the container, so the name can
    // be checked in the record.
    EXPECT_EQ(t.msg, MSG_GETCURRENT);
    EXPECT_EQ(t.container, text_value(TWTY_STR255, 256, "/tmp/driver.log"));
    ASSERT_EQ(LumoTwain_ClearDSDeviceLog(ds_), 0u);
    t = triplets().back();
    EXPECT_EQ(t.cap, 0x9904);
    EXPECT_EQ(t.msg, MSG_RESET);
    EXPECT_EQ(t.container, text_value(TWTY_STR255, 256, ""));
    // The 256-byte field holds 255 characters and a terminator. One more, or no name, is refused
    // with 3.
    EXPECT_EQ(LumoTwain_GetDSDeviceLog(ds_, std::string(255, 'l').c_str()), 0u);
    EXPECT_EQ(LumoTwain_GetDSDeviceLog(ds_, std::string(256, 'l').c_str()), 3u);
    EXPECT_EQ(LumoTwain_GetDSDeviceLog(ds_, nullptr), 3u);
    EXPECT_EQ(QarnTwain_MemLiveHandles(), 0u);
}

TEST_F(FakeSource, TheDeviceNameFitsItsBufferOrIsLeftOut) {
    const std::string name = "RV41-0042";
    set(0x8854, text_value(TWTY_STR255, 256, name));
    // Nine characters and the terminator fill these 10 bytes exactly; the 9-byte buffer below gets
    // 1 and keeps its contents.
    char exact[10];
    ASSERT_EQ(LumoTwain_GetDSDeviceName(ds_, exact, sizeof exact), 0u);
    EXPECT_EQ(std::string(exact), name);
    char small[9];
    std::memset(small, '#', sizeof small);
    EXPECT_EQ(LumoTwain_GetDSDeviceName(ds_, small, sizeof small), 1u);
    EXPECT_EQ(small[0], '#');
    const TW_INT32 number = 5;
    set(0x8854, one_value(TWTY_INT32, &number, 4));
    // An answer of the wrong kind is not an error: the call returns 0 and leaves the buffer alone,
    // so a caller has to prepare the buffer to notice it.
    EXPECT_EQ(LumoTwain_GetDSDeviceName(ds_, small, sizeof small), 0u);
    EXPECT_EQ(small[0], '#');
}

TEST_F(FakeSource, APartialDeviceRecordFillsOnlyWhatWasAnswered) {
    const TW_INT32 vid = 0x3f99, roller = 1234;
    set(0x8852, one_value(TWTY_INT32, &vid, 4));
    set(0x9902, one_value(TWTY_INT32, &roller, 4));
    set(0x8855, text_value(TWTY_STR255, 256, std::string(40, 'm')));  // wider than its field
    set(0x884B, text_value(TWTY_STR255, 256, "Tervana"));
    set(0x8853, text_value(TWTY_STR32, 34, "not a number"));  // the other kind: stays 0
    set(0x8857, one_value(TWTY_INT32, &vid, 4));              // the other kind: stays empty
    LumoTwainDeviceCustomInfo info;
    // A pattern that is neither 0 nor an empty text shows every field the bridge forgets to clear.
    // Fields whose capability is missing or of the other kind must read 0 or empty, while the call
    // as a whole succeeds.
    std::memset(&info, 0x5A, sizeof info);
    ASSERT_EQ(LumoTwain_GetDSDeviceCustomInfo(ds_, &info), 0u);
    EXPECT_EQ(info.vid, vid);
    EXPECT_EQ(info.pid, 0);
    EXPECT_EQ(info.rollerCount, roller);
    EXPECT_EQ(info.totalCount, 0);
    // 40 characters are cut to 31 so that the field keeps its terminator. Here a long text is
    // shortened, whereas GetDSDeviceName refuses one.
    EXPECT_EQ(std::string(info.model), std::string(31, 'm'));
    EXPECT_STREQ(info.company, "Tervana");
    EXPECT_STREQ(info.firmwareVersion, "");
    EXPECT_STREQ(info.mac, "");
    EXPECT_STREQ(info.gps, "");
    EXPECT_EQ(QarnTwain_MemLiveHandles(), 0u);
}

TEST_F(FakeSource, RefusedEnablesMapTheirCondition) {
    const struct {
        TW_UINT16 cc;
        LumoUInt rc;
    } cases[] = {
        {TWCC_CHECKDEVICEONLINE, 0x1003}, {TWCC_NODS, 0x1003}, {TWCC_OPERATIONERROR, 0x1001}};
    // A refused enable must leave the bridge as if it had not been asked: the disable that follows
    // answers 0x1001, as for a source that is not enabled, and the next round can enable again.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cc);
        with_fake([&](FakeControl& f) { f.enableRefusal = c.cc; });
        ScanLog log;
        EXPECT_EQ(LumoTwain_EnableDS(ds_, 0, window_, on_event, &log, on_image, &log), c.rc);
        EXPECT_EQ(LumoTwain_DisableDS(ds_), 0x1001u) << "not enabled after a refusal";
    }
    with_fake([](FakeControl& f) { f.enableRefusal = 0; });
    ScanLog log;
    ASSERT_EQ(LumoTwain_EnableDSUIOnly(ds_, window_, on_event, &log), 0u);
    // Set on the window while the source is enabled.
    EXPECT_EQ(wm::get_property(window_, "NO-DS-EVENT-FROM-PROCESS-EVENT"), 1u);
    // Neither a second enable nor an open is accepted while the first enable lasts.
    EXPECT_EQ(LumoTwain_EnableDS(ds_, 0, window_, on_event, &log, on_image, &log), 0x1001u);
    EXPECT_EQ(LumoTwain_OpenDS(ds_), 0x1001u);
    // Closing an enabled source disables it first (the fake refuses to close while enabled, and
    // the manager would then keep it open, refusing the next open).
    EXPECT_EQ(LumoTwain_CloseDS(ds_), 0u);
    EXPECT_EQ(LumoTwain_CloseDS(ds_), 0x1001u);
    ASSERT_EQ(LumoTwain_OpenDS(ds_), 0u);
    // Closing may have unloaded the fake's library, so the earlier pointer must not be used again;
    // state() below reads through the new one.
    attach_fake();
    EXPECT_EQ(state(), 4);
}

// The single-page enable works by lowering CAP_XFERCOUNT to 1 before the enable. The fake then
// stops after one of its three pages, and the disable writes the earlier -1 back.
TEST_F(FakeSource, OnePageEnableSetsTheCountAndPutsItBack) {
    with_fake([](FakeControl& f) { f.pages = {{8, 20, 10}, {8, 20, 10}, {8, 20, 10}}; });
    ScanLog log;
    ASSERT_EQ(LumoTwain_EnableDSWithSingleScan(ds_, window_, on_event, &log, on_image, &log), 0u);
    // Event 2 marks the end of the scan. The count is still 1 here, as it is restored only by the
    // disable.
    EXPECT_EQ(xfer_count(), 1);
    ASSERT_TRUE(pump_until_event(log, 2));
    EXPECT_EQ(log.image_count(), 1u);
    ASSERT_EQ(LumoTwain_DisableDS(ds_), 0u);
    EXPECT_EQ(xfer_count(), -1);

    // A refused enable puts the count back at once.
    with_fake([](FakeControl& f) { f.enableRefusal = TWCC_CHECKDEVICEONLINE; });
    EXPECT_EQ(LumoTwain_EnableDSWithSingleScan(ds_, window_, on_event, &log, on_image, &log),
              0x1003u);
    // No disable follows a refused enable, so the count has to be restored before the call
    // returns.
    EXPECT_EQ(xfer_count(), -1);

    // A source without the capability: no enable is asked for.
    with_fake([](FakeControl& f) {
        f.enableRefusal = 0;
        f.values.erase(CAP_XFERCOUNT);
    });
    // Drops the enables recorded so far, so that the count of 0 below speaks for the last call
    // alone. Without the capability the scan could not be held to one page, and the call ends with
    // 0x1005 before any enable.
    clear_triplets();
    EXPECT_EQ(LumoTwain_EnableDSWithSingleScan(ds_, window_, on_event, &log, on_image, &log),
              0x1005u);
    EXPECT_EQ(count(DAT_USERINTERFACE, MSG_ENABLEDS), 0u);
}

TEST_F(FakeSource, TheTransferLoopTakesEveryPage) {
    // One page of each depth, in sizes whose rows need padding where it matters: 37 bits take 5
    // bytes padded to 8, and 33 colour pixels take 99 bytes padded to 100.
    const std::vector<FakePage> pages = {{1, 37, 20}, {8, 40, 31}, {24, 33, 17}};
    const struct {
        const char* name;
        bool unknownCount;
        int cancelAt;
        int refuseInfoAt;
        // Passes count from 0. A cancel at pass 1 loses page 1 and leaves 0 and 2; a refused image
        // info at pass 0 loses page 0 and leaves 1 and 2. Neither ends the scan.
        std::vector<std::size_t> delivered;  // indexes of the pages that reach the callback
    } cases[] = {
        {"three pages", false, -1, -1, {0, 1, 2}},
        {"count unknown", true, -1, -1, {0, 1, 2}},
        {"second cancelled", false, 1, -1, {0, 2}},
        {"first refused", false, -1, 0, {1, 2}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        with_fake([&](FakeControl& f) {
            f.pages = pages;
            f.unknownCount = c.unknownCount;
            f.cancelAt = c.cancelAt;
            f.refuseInfoAt = c.refuseInfoAt;
        });
        clear_triplets();
        ScanLog log;
        ASSERT_EQ(LumoTwain_EnableDS(ds_, 0, window_, on_event, &log, on_image, &log), 0u);
        ASSERT_TRUE(pump_until_event(log, 2));
        {
            // The image thread fills the log, so it is read under its mutex. The block ends before
            // DisableDS is called, and callbacks still on their way can then take the mutex.
            std::lock_guard<std::mutex> lock(log.mutex);
            EXPECT_EQ(log.events, (std::vector<LumoUInt>{1, 2}));
            EXPECT_EQ(log.eventsOnImageThread, (std::vector<bool>{true, true}));
            ASSERT_EQ(log.images.size(), c.delivered.size());
            for (std::size_t i = 0; i < c.delivered.size(); ++i)
                expect_page(log.images[i], pages[c.delivered[i]]);
        }
        // Lost pages need their MSG_ENDXFER as well, since without it the fake would not move on
        // to the next page.
        EXPECT_EQ(count(DAT_PENDINGXFERS, MSG_ENDXFER), 3u) << "one end of transfer per pass";
        // The end of the scan leaves the source enabled in state 5; only the caller's disable
        // takes it back to 4.
        EXPECT_EQ(state(), 5);
        ASSERT_EQ(LumoTwain_DisableDS(ds_), 0u);
        EXPECT_EQ(state(), 4);
        EXPECT_EQ(QarnTwain_MemLiveHandles(), 0u) << "every DIB is freed";
    }
}

// A Linux manager hands its memory entry points only to a TWAIN 2 application.
TEST_F(FakeSource, TheBridgeOpensAsATwain2Application) {
    TW_IDENTITY app{};
    // Copied out under the lock. The fake stored this identity when MSG_OPENDS arrived in SetUp.
    with_fake([&](FakeControl& f) { app = f.app; });
    EXPECT_NE(app.SupportedGroups & DF_APP2, 0u);
    EXPECT_EQ(app.ProtocolMajor, 2);
    EXPECT_EQ(app.ProtocolMinor, 4);
}

// Page 0 arrives normally; page 1 is transferred with a zeroed header. The bridge reports it
// between events 1 and 2, ends that transfer and resets the rest, so there are two MSG_ENDXFER,
// one MSG_RESET and a single image, and page 2 is never asked for.
TEST_F(FakeSource, APageThatCannotBeReadIsHeardAndEndsTheScan) {
    const std::vector<FakePage> pages = {{8, 40, 31}, {8, 40, 31}, {8, 40, 31}};
    with_fake([&](FakeControl& f) {
        f.pages = pages;
        f.unreadableAt = 1;
    });
    ScanLog log;
    ASSERT_EQ(LumoTwain_EnableDS(ds_, 0, window_, on_event, &log, on_image, &log), 0u);
    ASSERT_TRUE(pump_until_event(log, 2));
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        EXPECT_EQ(log.events, (std::vector<LumoUInt>{1, LUMO_TWAIN_EVENT_PAGE_UNREADABLE, 2}));
        EXPECT_EQ(log.images.size(), 1u);
    }
    EXPECT_EQ(count(DAT_PENDINGXFERS, MSG_ENDXFER), 2u);
    EXPECT_EQ(count(DAT_PENDINGXFERS, MSG_RESET), 1u) << "the pages left are dropped";
    EXPECT_EQ(state(), 5);
    ASSERT_EQ(LumoTwain_DisableDS(ds_), 0u);
    EXPECT_EQ(QarnTwain_MemLiveHandles(), 0u) << "the unreadable DIB is freed";
}

// The source's own progress window tells the user why a feed stopped; without one, the bridge
// does, and only when the last transfer was the one refused.
TEST_F(FakeSource, AScanThatEndsOnARefusedTransferIsHeardWhenTheSourceShowsNoProgress) {
    // Pass 2 is the last of three pages. Refused there, the scan ends on the failure and its
    // condition is kept; refused at pass 0, two good pages follow and the condition reads 0 at the
    // end.
    const std::vector<FakePage> pages = {{8, 40, 31}, {8, 40, 31}, {8, 40, 31}};
    const struct {
        const char* name;
        int indicators;  // CAP_INDICATORS' value; -1: not answered
        int refuseInfoAt;
        std::vector<LumoUInt> events;
        LumoUInt condition;
    } cases[] = {
        {"no progress window, last refused",
         0,
         2,
         {1, LUMO_TWAIN_EVENT_SCAN_FAULT, 2},
         TWCC_OPERATIONERROR},
        {"progress window, last refused", 1, 2, {1, 2}, TWCC_OPERATIONERROR},
        {"indicators not answered", -1, 2, {1, 2}, TWCC_OPERATIONERROR},
        {"no progress window, first refused", 0, 0, {1, 2}, 0},
        {"no progress window, normal end", 0, -1, {1, 2}, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // For -1 this value is not used: the capability is taken out of the table instead, and the
        // expected events show that no answer counts like a progress window that is shown.
        const TW_BOOL indicators = static_cast<TW_BOOL>(c.indicators);
        with_fake([&](FakeControl& f) {
            f.pages = pages;
            f.refuseInfoAt = c.refuseInfoAt;
            if (c.indicators < 0)
                f.values.erase(CAP_INDICATORS);
            else
                f.values[CAP_INDICATORS] = one_value(TWTY_BOOL, &indicators, sizeof indicators);
        });
        ScanLog log;
        ASSERT_EQ(LumoTwain_EnableDS(ds_, 0, window_, on_event, &log, on_image, &log), 0u);
        ASSERT_TRUE(pump_until_event(log, 2));
        {
            std::lock_guard<std::mutex> lock(log.mutex);
            EXPECT_EQ(log.events, c.events);
        }
        // 99 is none of the expected conditions, so the call has to write the 0 of a normal end as
        // well.
        LumoUInt condition = 99;
        ASSERT_EQ(LumoTwain_GetDSEndCondition(ds_, &condition), 0u);
        EXPECT_EQ(condition, c.condition);
        ASSERT_EQ(LumoTwain_DisableDS(ds_), 0u);
    }
}

// The callback runs while a transfer is open, when the source cannot accept a disable. The call
// therefore answers 0 at once, and the loop carries it out after the page: end the transfer, reset
// the three pages left, then disable.
TEST_F(FakeSource, DisablingInsideTheImageCallbackStopsAfterThePage) {
    with_fake([](FakeControl& f) { f.pages = {{8, 16, 8}, {8, 16, 8}, {8, 16, 8}, {8, 16, 8}}; });
    ScanLog log;
    std::vector<LumoUInt> disabled;
    // The answers are collected, not checked here, so that the list also shows how often the
    // callback ran: one entry, for one page.
    log.inside = [&](LumoTwainDS* ds, std::size_t) { disabled.push_back(LumoTwain_DisableDS(ds)); };
    clear_triplets();
    ASSERT_EQ(LumoTwain_EnableDS(ds_, 0, window_, on_event, &log, on_image, &log), 0u);
    ASSERT_TRUE(pump_until_event(log, 2));
    EXPECT_EQ(log.image_count(), 1u);
    EXPECT_EQ(disabled, (std::vector<LumoUInt>{0}));
    // After the page: end of transfer, the pending pages dropped, then the disable, accepted.
    std::vector<std::pair<TW_UINT16, TW_UINT16>> after;
    bool seen = false;
    for (const FakeTriplet& t : triplets()) {
        seen = seen || t.dat == DAT_IMAGENATIVEXFER;
        // Recording starts with the first native transfer, so the enable and the image info before
        // it are left out. Events and status queries may come at any point and would make the
        // order unsteady.
        if (seen && t.dat != DAT_EVENT && t.dat != DAT_STATUS) after.emplace_back(t.dat, t.msg);
        if (t.dat == DAT_USERINTERFACE && t.msg == MSG_DISABLEDS) {
            // The fake accepts MSG_DISABLEDS only in state 5, so success here also proves that the
            // reset came first.
            EXPECT_EQ(t.rc, TWRC_SUCCESS);
        }
    }
    const std::vector<std::pair<TW_UINT16, TW_UINT16>> expected = {
        {DAT_IMAGENATIVEXFER, MSG_GET},
        {DAT_PENDINGXFERS, MSG_ENDXFER},
        {DAT_PENDINGXFERS, MSG_RESET},
        {DAT_USERINTERFACE, MSG_DISABLEDS}};
    EXPECT_EQ(after, expected);
    EXPECT_EQ(state(), 4);
    EXPECT_EQ(LumoTwain_DisableDS(ds_), 0x1001u) << "the loop finished the disable";

    // The next scan works.
    ScanLog next;
    // A disable request left over from the first scan would cut this one short; all four pages
    // must arrive.
    ASSERT_EQ(LumoTwain_EnableDS(ds_, 0, window_, on_event, &next, on_image, &next), 0u);
    ASSERT_TRUE(pump_until_event(next, 2));
    EXPECT_EQ(next.image_count(), 4u);
    ASSERT_EQ(LumoTwain_DisableDS(ds_), 0u);
    EXPECT_EQ(state(), 4);
}

// The fake sends MSG_CLOSEDSREQ from inside its last MSG_ENDXFER, so the request arises on the
// thread that runs the transfers. Event 3 must nevertheless reach the callback on the thread that
// owns the window, where an application can close the source.
TEST_F(FakeSource, ACloseRequestReachesTheWindowsThread) {
    with_fake([](FakeControl& f) {
        f.pages = {{24, 8, 8}};
        f.closeRequestAtEnd = true;
    });
    ScanLog log;
    ASSERT_EQ(LumoTwain_EnableDS(ds_, 0, window_, on_event, &log, on_image, &log), 0u);
    ASSERT_TRUE(pump_until_event(log, 3));
    {
        std::lock_guard<std::mutex> lock(log.mutex);
        for (std::size_t i = 0; i < log.events.size(); ++i)
            if (log.events[i] == 3) {
                EXPECT_FALSE(log.eventsOnImageThread[i]);
            }
    }
    // The image thread may still be raising its finished event into the log: wait for it, so
    // that the log outlives the thread's last call.
    EXPECT_TRUE(pump_until_event(log, 2));
    // The result is not checked: this test is about where the request arrives.
    LumoTwain_DisableDS(ds_);
}

// Five bytes go out and the fake records as many as the length sent with them. The block is freed
// by the test afterwards, which succeeds only if the bridge left it to its owner.
TEST_F(FakeSource, CustomDataTravelsAsACopy) {
    LumoHGlobal block = nullptr;
    ASSERT_EQ(LumoBase_GlobalAlloc(5, &block), 0u);
    void* bytes = nullptr;
    ASSERT_EQ(LumoBase_GlobalLock(block, &bytes), 0u);
    std::memcpy(bytes, "abcde", 5);
    LumoBase_GlobalUnlock(block);
    ASSERT_EQ(LumoTwain_SetCustomData(ds_, block), 0u);
    EXPECT_EQ(triplets().back().container, (std::vector<unsigned char>{'a', 'b', 'c', 'd', 'e'}));
    EXPECT_EQ(LumoBase_GlobalFree(block), 0u) << "the caller's block stays the caller's";
}

TEST(BridgeManager, ARegistryFileOthersMayWriteNamesNoManager) {
    // The setting names code to load: a file that others may change does not count, and the
    // default manager is loaded instead of the one it names.
    if (reran_without_system_managers()) return;
    use_manager("/nonexistent/libtwaindsm.so", env_or_fail("QARN_BRIDGE_FAKES"));
    const char* registry = std::getenv("QARN_REGISTRY");
    ASSERT_NE(registry, nullptr);
    // The file names a library that does not exist. Creating a manager can thus succeed only if
    // the setting is passed over, and with the mode back at 0600 the same file makes it fail with
    // 1.
    ASSERT_EQ(chmod(registry, 0666), 0);
    wm::window_handle window = wm::create_window();
    LumoTwainDSM* dsm = nullptr;
    ASSERT_EQ(LumoTwain_CreateDSM(window, &dsm), 0u);
    EXPECT_EQ(LumoTwain_DestroyDSM(dsm), 0u);
    ASSERT_EQ(chmod(registry, 0600), 0);
    EXPECT_EQ(LumoTwain_CreateDSM(window, &dsm), 1u) << "the owner's own file counts";
    wm::destroy_window(window);
}

// Value 1 leaves the fake in state 5 with a count of 2, where another transfer would be refused.
// Value 2 leaves it in state 6 with a count of 0, where MSG_DISABLEDS would be refused until
// MSG_RESET has brought it to state 5. Both must end with one image and a disabled source.
TEST_F(FakeSource, ASourceWhoseStateDisagreesWithItsCountEndsTheScanDisabled) {
    // After MSG_ENDXFER the source says pages remain but is back in state 5, or says none remain
    // but stays in state 6: the loop ends after the page and the disable brings the source back
    // to state 4 (a source left enabled cannot be closed and would outlive the manager).
    for (int wrong : {1, 2}) {
        SCOPED_TRACE(wrong);
        with_fake([&](FakeControl& f) {
            f.pages = {{8, 16, 8}, {8, 16, 8}, {8, 16, 8}};
            f.wrongStateAfterEnd = wrong;
        });
        ScanLog log;
        ASSERT_EQ(LumoTwain_EnableDS(ds_, 0, window_, on_event, &log, on_image, &log), 0u);
        ASSERT_TRUE(pump_until_event(log, 2));
        EXPECT_EQ(log.image_count(), 1u);
        EXPECT_EQ(LumoTwain_DisableDS(ds_), 0u);
        EXPECT_EQ(state(), 4) << "disabled, so that it can be closed before the manager goes";
        EXPECT_EQ(QarnTwain_MemLiveHandles(), 0u);
        // Cleared before the next scan, which has to deliver all three pages over the same open
        // source.
        with_fake([](FakeControl& f) { f.wrongStateAfterEnd = 0; });
    }
    // The next scan works.
    ScanLog next;
    ASSERT_EQ(LumoTwain_EnableDS(ds_, 0, window_, on_event, &next, on_image, &next), 0u);
    ASSERT_TRUE(pump_until_event(next, 2));
    EXPECT_EQ(next.image_count(), 3u);
    ASSERT_EQ(LumoTwain_DisableDS(ds_), 0u);
    EXPECT_EQ(state(), 4);
}
