// The scheme store of the settings library: the .cfg text it writes and reads (the same files
// as the access layer's store, from the shared fixtures), the current index, naming, values
// against the device defaults, edits, bad files, and the one-time conversion of the older
// "scanner.schm" file.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "schemes/scanner_cfg.h"

using namespace qarn::twainui::gb;
namespace fs = std::filesystem;

namespace {

// The text of a store without named schemes: "cur" -1 selects the default scheme, whose member is
// present even when it has no items.
const char fresh_store_text[] =
    R"({"global":{"ver":"4.61","cur":-1},"E9BB98E8AEA4E8AEBEE7BDAE":{}})";

std::string fixture(const char* name) {
    std::string text;
    // EXPECT is used because the ASSERT macros return without a value and do not compile in a
    // function that returns one. After a failure the test goes on with whatever was read.
    EXPECT_EQ(read_whole_file(std::string(QARN_SCHEME_FIXTURES) + "/" + name, text), 0) << name;
    return text;
}

// Owns one reference and releases it at the end of the scope. It takes over the reference it is
// given without adding one, which suits both new objects and the results of find_scheme. A scheme
// added to a store is released here as well, so the store has to keep a reference of its own.
template <typename T>
struct held {
    explicit held(T* p = nullptr) : ptr(p) {}
    ~held() {
        // A lookup that finds nothing gives null, which is a valid content.
        if (ptr) ptr->release();
    }
    // A copy would release the same reference twice.
    held(const held&) = delete;
    T* operator->() const { return ptr; }
    // Lends the pointer; the holder still releases it.
    T* get() const { return ptr; }
    T* ptr;
};

// A folder of its own for a test, removed with everything in it at the end. The path ends in a
// slash so that file names can be appended directly, and is empty if the folder could not be made.
struct temp_folder {
    temp_folder() {
        const char* tmp = std::getenv("TMPDIR");
        // mkdtemp replaces the six X characters in this buffer, so the pattern must be a writable
        // string and must end with them before the slash is added. An empty TMPDIR counts as
        // unset.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ui-schemes-XXXXXX";
        path = mkdtemp(pattern.data()) ? pattern + "/" : std::string();
    }
    ~temp_folder() {
        std::error_code ec;
        // The overload with an error code reports a failed removal without throwing, which matters
        // in a destructor.
        fs::remove_all(path, ec);
    }
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        // The stores' lock file stays, as the folder's own.
        for (const auto& e : fs::directory_iterator(path))
            if (e.path().filename() != ".rewrite.lock")
                names.push_back(e.path().filename().string());
        // Directory iteration has no fixed order; sorting lets the tests compare with a literal
        // list.
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string path;
};

void write_file(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::string hex(const std::string& text) { return to_hex(text); }

// The named schemes in the store's order. The listing puts the default scheme first, even in an
// empty store, so there is always an element to erase.
std::vector<std::string> names_of(scanner_cfg* store) {
    std::vector<std::string> names;
    store->scheme_names(names);
    names.erase(names.begin());  // the translated default name
    return names;
}

}  // namespace

// The flag of to_text chooses between the plain JSON and its Base64 form. Many tests below use the
// plain form because it shows order and content directly.
TEST(SchemeStore, NewStoreWritesTheBase64OfTheFreshDocument) {
    held<scanner_cfg> store(new scanner_cfg());
    EXPECT_EQ(store->to_text(false), fresh_store_text);
    EXPECT_EQ(store->to_text(true), base64_encode(fresh_store_text));
    // Padded, one line.
    EXPECT_EQ(store->to_text(true).find('\n'), std::string::npos);
    EXPECT_EQ(base64_encode("ab"), "YWI=");
    // Decoding ends at the first padding: the second group would add another "a", but the result
    // stays "ab".
    EXPECT_EQ(base64_decode("YWI=\r\nYQ=="), "ab");
}

TEST(SchemeStore, ReadsBothFormsOfTheSharedFixtures) {
    // The access layer's form: plain JSON, each scheme the Base64 text of its items.
    held<scanner_cfg> plain(new scanner_cfg());
    // The flag is true for this fixture too although its text is plain JSON, so loading has to
    // accept text that is not Base64.
    ASSERT_EQ(plain->load_mem(fixture("two_schemes.cfg"), true), 0);
    ASSERT_EQ(plain->scheme_count(), 2u);
    EXPECT_EQ(plain->current_scheme_name(), "256级灰度");
    held<sane_config_schm> current(plain->find_scheme());
    std::string bytes;
    // The value comes out as bytes, so the scheme's own Base64 layer and the hex of the item have
    // both been undone.
    ASSERT_TRUE(current->get_value("is-custom-gamma_data", bytes));
    EXPECT_EQ(bytes, std::string("\x01\x02", 2));

    // Our own form, written back byte for byte.
    const std::string ours = fixture("ui_form.cfg");
    held<scanner_cfg> store(new scanner_cfg());
    ASSERT_EQ(store->load_mem(ours, true), 0);
    EXPECT_EQ(names_of(store.get()), (std::vector<std::string>{"A", "手写"}));
    EXPECT_EQ(store->current_scheme_name(), "手写");
    // List positions count the default scheme as 0, so the second named scheme is at 2 here while
    // its current index is 1.
    EXPECT_EQ(store->current_list_index(), 2);
    held<sane_config_schm> def(store->find_scheme("默认设置"));
    ASSERT_TRUE(def->get_value("is-split", bytes));
    EXPECT_EQ(bytes, std::string("\x01\0\0\0", 4));
    // Equal text requires the order of schemes and items to survive loading, not only their
    // values.
    EXPECT_EQ(store->to_text(true), ours);
}

// With two named schemes the valid values are 0, 1 and -1 for the default. The cases take the
// first value past the end, one further out and one below -1. The bad number is not kept: the
// store writes -1 back, and adds the default member the text lacked.
TEST(SchemeStore, CurrentIndexOutOfRangeMeansTheDefaultScheme) {
    for (const char* cur : {"5", "2", "-3"}) {
        const std::string text =
            std::string(R"({"global":{"ver":"4.61","cur":)") + cur + R"(},"41":{},"42":{}})";
        held<scanner_cfg> store(new scanner_cfg());
        ASSERT_EQ(store->load_mem(base64_encode(text), true), 0) << cur;
        // Without a name, find_scheme returns the current scheme.
        held<sane_config_schm> found(store->find_scheme());
        EXPECT_EQ(found->get_name(), "默认设置") << cur;
        EXPECT_EQ(
            store->to_text(false),
            R"({"global":{"ver":"4.61","cur":-1},"41":{},"42":{},"E9BB98E8AEA4E8AEBEE7BDAE":{}})")
            << cur;
    }
}

// In the third case "cur" 1 counts the default member as position 0 and so names "41". Once the
// default is taken out of the list, that scheme moves to 0 and the index has to move with it.
TEST(SchemeStore, DefaultMemberIsTakenOnceAndWrittenLast) {
    const std::string def = hex("默认设置");
    struct {
        std::string text;
        std::vector<std::string> named;
        std::string default_items;
        int cur_after;
    } cases[] = {
        // No default member: an empty default scheme is added last.
        {R"({"global":{"cur":0},"41":{"x":"01"}})", {"A"}, "{}", 0},
        // Two of them: the first is the default, the second stays a named scheme.
        {"{\"global\":{\"cur\":-1},\"" + def + "\":{\"x\":\"01\"},\"" + def + "\":{\"y\":\"02\"}}",
         {"默认设置"},
         R"({"x":"01"})",
         -1},
        // A default listed before the current scheme: "cur" follows the scheme it named.
        {"{\"global\":{\"cur\":1},\"" + def + "\":{},\"41\":{}}", {"A"}, "{}", 0},
    };
    for (const auto& c : cases) {
        held<scanner_cfg> store(new scanner_cfg());
        ASSERT_EQ(store->load_mem(c.text, false), 0) << c.text;
        EXPECT_EQ(names_of(store.get()), c.named) << c.text;
        held<sane_config_schm> found(store->find_scheme("默认设置"));
        EXPECT_EQ(found->items_text(), c.default_items) << c.text;
        EXPECT_EQ(store->current_index(), c.cur_after) << c.text;
        // The default member must close the document. Its tail is the hex name in two quotes, a
        // colon, the items and the closing brace, so it starts at the total length minus the name,
        // the items and those 4 extra characters.
        const std::string out = store->to_text(false);
        EXPECT_EQ(out.rfind("\"" + def + "\":" + c.default_items + "}"),
                  out.size() - def.size() - c.default_items.size() - 4)
            << out;
    }
}

TEST(SchemeStore, SchemeNamesAreDecodedFromHexUpToTheFirstBadPair) {
    held<scanner_cfg> store(new scanner_cfg());
    // "414" gives "A" and drops the lone last digit, "41G2" stops at the bad pair, and "4a4B"
    // shows that both letter cases are read. Two schemes may end up with the same name when they
    // come from a file; add_scheme refuses that.
    ASSERT_EQ(store->load_mem(R"({"global":{},"414":{},"41G2":{},"4a4B":{}})", false), 0);
    EXPECT_EQ(names_of(store.get()), (std::vector<std::string>{"A", "A", "JK"}));
    EXPECT_EQ(from_hex("4"), "");
}

// "global" is the name of the header member in the file, the default name is reserved for the
// store's own scheme, and an empty or repeated name could not be told apart by a lookup.
TEST(SchemeStore, AddSchemeRefusesNamesNoLookupCouldReach) {
    held<scanner_cfg> store(new scanner_cfg());
    held<sane_config_schm> first(new sane_config_schm());
    ASSERT_TRUE(store->add_scheme(first.get(), "mine"));
    for (const char* name : {"global", "", "mine", "默认设置"}) {
        held<sane_config_schm> s(new sane_config_schm());
        s->set_name("own");
        EXPECT_FALSE(store->add_scheme(s.get(), name)) << name;
        // A refused scheme keeps its own name, so the caller can try again with another one.
        EXPECT_EQ(s->get_name(), "own") << name;
    }
    // The count covers named schemes only; the default one is not included.
    EXPECT_EQ(store->scheme_count(), 1u);
    // A name the list lacks falls back to the default scheme; never null.
    EXPECT_EQ(store->find_scheme("global"), nullptr);
    held<sane_config_schm> fallback(store->find_scheme_or_default("global"));
    ASSERT_NE(fallback.get(), nullptr);
    EXPECT_EQ(fallback->get_name(), "默认设置");
}

// Starting at "c" with index 2: removing "a" before it shifts the index to 1, removing "c" itself
// falls back to the default at -1, and removing "d" behind it changes nothing.
TEST(SchemeStore, RemovingASchemeMovesTheCurrentIndex) {
    struct {
        const char* removed;
        int cur_after;
    } cases[] = {{"a", 1}, {"c", -1}, {"d", 2}};
    for (const auto& c : cases) {
        held<scanner_cfg> store(new scanner_cfg());
        for (const char* n : {"a", "b", "c", "d"}) {
            held<sane_config_schm> s(new sane_config_schm());
            ASSERT_TRUE(store->add_scheme(s.get(), n));
        }
        store->select_scheme("c");
        ASSERT_EQ(store->current_index(), 2);
        EXPECT_TRUE(store->remove_scheme(c.removed));
        EXPECT_EQ(store->current_index(), c.cur_after) << c.removed;
    }
    // Removing a name the store does not have reports false.
    held<scanner_cfg> store(new scanner_cfg());
    EXPECT_FALSE(store->remove_scheme("none"));
}

TEST(SchemeStore, ValuesEqualToTheDefaultAreDropped) {
    const unsigned char dpi200[4] = {0xC8, 0, 0, 0};
    const unsigned char dpi300[4] = {0x2C, 0x01, 0, 0};
    held<sane_config_schm> s(new sane_config_schm());
    // Records the name and the default bytes under option number 5; the calls by id below depend
    // on this link.
    s->set_default(5, "resolution", dpi200, 4);
    s->set_value_by_id(5, dpi300, 4, false);
    // The last argument selects the companion value, which is stored under the option's name with
    // "_data" appended.
    s->set_value("resolution", "\x01\x02", 2, true);
    EXPECT_EQ(s->items_text(), R"({"resolution":"2C010000","resolution_data":"0102"})");
    // Setting the default value removes the item and its companion together, so no companion is
    // left without its option.
    s->set_value_by_id(5, dpi200, 4, false);
    EXPECT_EQ(s->items_text(), "{}");
    // Without a recorded option there is no name to store the value under, so the call changes
    // nothing.
    s->set_value_by_id(6, dpi300, 4, false);  // no option 6 recorded
    EXPECT_EQ(s->items_text(), "{}");
    // No recorded default: the empty value is the default.
    s->set_value("mode", "x", 1, false);
    s->set_value("mode", "x", 1, true);
    s->set_value("mode", "", 0, false);
    EXPECT_EQ(s->items_text(), "{}");
    std::string bytes;
    // An item that is absent reads as the recorded default, so the caller cannot tell a dropped
    // value from a stored one.
    ASSERT_TRUE(s->get_value("resolution", bytes));
    EXPECT_EQ(bytes, std::string(reinterpret_cast<const char*>(dpi200), 4));
}

TEST(SchemeStore, CancelledEditRestoresTheItems) {
    held<sane_config_schm> a(new sane_config_schm());
    a->set_value_raw("x", "\x01", 1, false);
    // Keeps the present items so that end_setting can bring them back. Passing true cancels the
    // edit and false keeps it, which is easy to read the wrong way round.
    a->begin_setting();
    a->set_value_raw("y", "\x02", 1, false);
    a->remove_value("x");
    a->end_setting(true);
    EXPECT_EQ(a->items_text(), R"({"x":"01"})");
    a->begin_setting();
    a->set_value_raw("y", "\x02", 1, false);
    a->end_setting(false);
    EXPECT_EQ(a->items_text(), R"({"x":"01","y":"02"})");
    held<sane_config_schm> b(new sane_config_schm());
    b->set_value_raw("y", "\x02", 1, false);
    b->set_value_raw("x", "\x01", 1, false);
    // The items were added in opposite orders, so the comparison goes by name and value and
    // ignores the order.
    EXPECT_TRUE(sane_config_schm::equals(a.get(), b.get()));
    b->set_value_raw("x", "\x03", 1, false);
    EXPECT_FALSE(sane_config_schm::equals(a.get(), b.get()));
}

TEST(SchemeStore, TextThatIsNotJsonIsCopiedIntoTheSchemeFolderOnly) {
    temp_folder folder;
    // The Base64 layer is valid here; it is the decoded text that fails to parse, and that decoded
    // text is what the copy must hold.
    const std::string garbage = base64_encode("not json at all");
    write_file(folder.path + "dev 1.cfg", garbage);
    held<scanner_cfg> store(new scanner_cfg());
    held<sane_config_schm> s(new sane_config_schm());
    ASSERT_TRUE(store->add_scheme(s.get(), "kept"));
    // The result is 0 even though nothing was taken over, so a return of 0 does not prove that
    // schemes were read.
    EXPECT_EQ(store->load_file(folder.path + "dev 1.cfg"), 0);
    EXPECT_EQ(store->scheme_count(), 1u);  // the store keeps its content
    std::string copy;
    ASSERT_EQ(read_whole_file(folder.path + "err_cfg.txt", copy), 0);
    EXPECT_EQ(copy, "not json at all");
    // The path is recorded despite the bad content, and a later save would go to that file.
    EXPECT_EQ(store->file_path(), folder.path + "dev 1.cfg");

    // Without a folder the text goes to the log, not into the current directory.
    temp_folder cwd;
    char old[4096];
    // The old directory is needed at the end: the test process must leave the temporary folder
    // before it is deleted.
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(cwd.path.c_str()), 0);
    held<scanner_cfg> bare(new scanner_cfg());
    // 22 is EINVAL on Linux. Loading from memory reports the bad text, unlike load_file above.
    EXPECT_EQ(bare->load_mem(garbage, true), 22);
    EXPECT_TRUE(cwd.files().empty());
    ASSERT_EQ(chdir(old), 0);
}

// A store needs a path before save works without an argument, and load_file supplies it even when
// the file is missing.
TEST(SchemeStore, SavesToItsOwnFileAndKeepsTheOldOneOnFailure) {
    temp_folder folder;
    held<scanner_cfg> store(new scanner_cfg());
    // No file was ever named, so there is nothing to write to and save returns EINVAL.
    EXPECT_EQ(store->save(), 22);
    store->load_file(folder.path + "Scanner 12ab.cfg");  // missing: folder and name recorded
    held<sane_config_schm> s(new sane_config_schm());
    // The length is passed because the value contains zero bytes.
    s->set_value_raw("resolution", "\x2C\x01\0\0", 4, false);
    ASSERT_TRUE(store->add_scheme(s.get(), "A"));
    store->select_scheme("A");
    ASSERT_EQ(store->save(), 0);
    // The list also shows that no temporary file is left after a successful save.
    EXPECT_EQ(folder.files(), (std::vector<std::string>{"Scanner 12ab.cfg"}));
    held<scanner_cfg> again(new scanner_cfg());
    again->load_file(folder.path + "Scanner 12ab.cfg");
    EXPECT_EQ(again->to_text(false), store->to_text(false));

    // A target folder that is not writable: the error number, the old file whole.
    const std::string locked = folder.path + "locked/";
    fs::create_directory(locked);
    write_file(locked + "x.cfg", "old");
    // Read and search permission only: no new file can be created in this folder, so a save has to
    // fail before it touches the old file.
    chmod(locked.c_str(), 0500);
    // Root is not held back by the mode bits, so the check would fail there for no fault of the
    // store.
    if (geteuid() != 0) {
        EXPECT_EQ(store->save((locked + "x.cfg").c_str()), EACCES);
        std::string old;
        read_whole_file(locked + "x.cfg", old);
        EXPECT_EQ(old, "old");
    }
    // Write permission must return, or the folder's destructor could not delete the file inside.
    chmod(locked.c_str(), 0700);
}

// ---------------------------------------------------------------------------------------------
// The older single file.

namespace {

scheme_converter plain_converter() {
    scheme_converter c;
    c.option_name = [](const std::string& title, void*) {
        return title == "分辨率" ? std::string("resolution") : title;
    };
    c.option_value = [](const std::string& option, std::string& value, void*) {
        if (option == "resolution") value = std::string("\x2C\x01\0\0", 4);
    };
    return c;
}

// One device in the older layout: a header whose "cur_sel" 1 selects "two", then the schemes. The
// "extra" text names a file whose bytes become the option's companion value, and the entry without
// a name must be skipped. The argument goes into the JSON unescaped, so a backslash has to arrive
// already doubled.
std::string legacy_device(const std::string& extra) {
    return R"([{"cur_sel":1},{"scheme":"one","opts":[{"name":"分辨率","value":"300"}]},)"
           R"({"scheme":"two","opts":[{"name":"mode","value":"x","extra":")" +
           extra + R"("},{"value":"no name"}]}])";
}

std::string legacy_file(const std::string& devices) { return base64_encode(devices); }

}  // namespace

// Two programs adding schemes to one file at once keep each other's schemes, and a save clears
// the temporary file a writer killed in the middle left behind.
TEST(SchemeStore, WritersAtOnceKeepEachOthersSchemesAndClearStaleTemporaries) {
    temp_folder folder;
    const std::string path = folder.path + "dev.cfg";
    // A killed writer's temporary goes; the user's own files named like the file stay.
    write_file(folder.path + ".dev.cfg.rewrite.Ab12Cd", "cut short");
    // These names are close to a temporary's, down to the six characters of ".orig01", but lack
    // the leading dot and the "rewrite" part. A cleanup that matched too loosely would delete
    // them.
    write_file(path + ".backup", "the user's");
    write_file(path + ".orig01", "the user's");
    const int each = 100;
    // Runs in a forked child and never returns. It leaves through _exit because a normal exit path
    // could run the folder's destructor and delete the files the other writer is still using.
    auto writer = [&](const std::string& tag) {
        for (int i = 0; i < each; ++i) {
            held<scanner_cfg> store(new scanner_cfg());
            // Loaded anew in each round, yet the other process may save between this load and the
            // save below. The save must therefore merge with what is in the file by then instead
            // of replacing it.
            store->load_file(path);
            held<sane_config_schm> s(new sane_config_schm());
            s->set_value_raw("resolution", "\x2C\x01\0\0", 4, false);
            store->add_scheme(s.get(), (tag + std::to_string(i)).c_str());
            // The child cannot report a test failure to the parent, so it passes it on as its exit
            // status.
            if (store->save() != 0) _exit(1);
        }
        _exit(0);
    };
    const pid_t a = fork();
    if (a == 0) writer("a");
    const pid_t b = fork();
    if (b == 0) writer("b");
    // Both children must be finished before the file is read. A crash counts as a failure too,
    // because WIFEXITED is then false.
    for (pid_t child : {a, b}) {
        int status = -1;
        ASSERT_EQ(waitpid(child, &status, 0), child);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    }
    held<scanner_cfg> store(new scanner_cfg());
    store->load_file(path);
    // All 200 schemes have to be there; a smaller number means that one writer overwrote the
    // other's addition. The tags "a" and "b" keep the names distinct, since a repeated name would
    // be refused.
    EXPECT_EQ(store->scheme_count(), size_t(2 * each));
    EXPECT_EQ(folder.files(),
              (std::vector<std::string>{"dev.cfg", "dev.cfg.backup", "dev.cfg.orig01"}));
}

TEST(LegacySchemes, EveryDeviceConvertedMovesTheOldFileAside) {
    temp_folder folder;
    // Serves as the "extra" file of the second scheme; its two bytes come back below as
    // "mode_data":"0506".
    write_file(folder.path + "gamma.dat", "\x05\x06");
    write_file(folder.path + "scanner.schm",
               legacy_file(R"({"Dev A":)" + legacy_device("gamma.dat") + "}"));
    // With every device converted, the old file and the extra file it used are renamed with "_bk",
    // so the next open finds nothing left to convert.
    EXPECT_TRUE(convert_legacy_schemes(folder.path + "scanner.schm", plain_converter()));
    EXPECT_EQ(folder.files(),
              (std::vector<std::string>{"Dev A.cfg", "gamma.dat_bk", "scanner.schm_bk"}));
    held<scanner_cfg> store(new scanner_cfg());
    store->load_file(folder.path + "Dev A.cfg");
    // "cur_sel" 1 counts from zero after the header, which gives the second scheme.
    EXPECT_EQ(store->current_scheme_name(), "two");
    held<sane_config_schm> one(store->find_scheme("one"));
    EXPECT_EQ(one->items_text(), R"({"resolution":"2C010000"})");
    held<sane_config_schm> two(store->find_scheme("two"));
    EXPECT_EQ(two->items_text(), R"({"mode":"78","mode_data":"0506"})");
}

// The "Bad" device has no "cur_sel" and fails, while "Good" gets its file. The old file keeps its
// name so that a later run can try again, and the function still returns true.
TEST(LegacySchemes, AFailedDeviceKeepsTheOldFileAndARepeatedRunKeepsNewerFiles) {
    temp_folder folder;
    const std::string path = folder.path + "scanner.schm";
    write_file(path,
               legacy_file(R"({"Good":)" + legacy_device("") + R"(,"Bad":[{"no_cur_sel":1}]})"));
    EXPECT_TRUE(convert_legacy_schemes(path, plain_converter()));
    EXPECT_EQ(folder.files(), (std::vector<std::string>{"Good.cfg", "scanner.schm"}));

    // The user edits the converted file; the conversion runs again at the next open.
    held<scanner_cfg> store(new scanner_cfg());
    store->load_file(folder.path + "Good.cfg");
    // Makes the converted file differ from what a second conversion would write, so an overwrite
    // would bring "one" back and show up in the comparison.
    ASSERT_TRUE(store->remove_scheme("one"));
    ASSERT_EQ(store->save(), 0);
    std::string edited;
    read_whole_file(folder.path + "Good.cfg", edited);
    EXPECT_TRUE(convert_legacy_schemes(path, plain_converter()));
    std::string after;
    read_whole_file(folder.path + "Good.cfg", after);
    // The second run finds Good.cfg already there and leaves it byte for byte as edited.
    EXPECT_EQ(after, edited);
    EXPECT_EQ(folder.files(), (std::vector<std::string>{"Good.cfg", "scanner.schm"}));
}

TEST(LegacySchemes, MalformedDeviceEntriesWriteNothing) {
    // In order: text that is not JSON, a "cur_sel" that is a string, a scheme without a name, a
    // scheme without "opts", and a scheme that is not an object. Each gives 22, and no partly
    // filled file may remain.
    const char* entries[] = {
        "not json",
        R"([{"cur_sel":"1"}])",
        R"([{"cur_sel":0},{"opts":[]}])",
        R"([{"cur_sel":0},{"scheme":"x"}])",
        R"([{"cur_sel":0},"not json"])",
    };
    for (const char* entry : entries) {
        temp_folder folder;
        EXPECT_EQ(convert_legacy_device("Dev", entry, folder.path, plain_converter()), 22) << entry;
        EXPECT_TRUE(folder.files().empty()) << entry;
    }
    temp_folder folder;
    // An empty list is no error, but without a header there is no store to write either.
    EXPECT_EQ(convert_legacy_device("Dev", "[]", folder.path, plain_converter()), 0);
    EXPECT_TRUE(folder.files().empty());
    // False means that there was no old file at all; a file with a failing device still gives
    // true.
    EXPECT_FALSE(convert_legacy_schemes(folder.path + "missing", plain_converter()));
}

TEST(LegacySchemes, ExtraFilesAreReadOnlyInsideTheSchemeFolder) {
    temp_folder outside;
    write_file(outside.path + "secret", "top secret");
    temp_folder folder;
    fs::create_directory(folder.path + "sub");
    write_file(folder.path + "sub/inner.dat", "\x07");
    // The link itself lies in the scheme folder but its target does not, so checking the name
    // alone would let it through.
    fs::create_symlink(outside.path + "secret", folder.path + "link.dat");
    struct {
        std::string extra;
        // Whether the file's bytes are expected as "mode_data". Backslashes count as separators
        // and an absolute path is accepted if it stays inside the folder. The "../" case works
        // because both temporary folders have the same parent; parent_path first drops the
        // trailing slash so that filename gives the folder's name.
        bool read;
    } cases[] = {
        {"sub\\\\inner.dat", true},  // a backslash, escaped in JSON
        {folder.path + "sub/inner.dat", true},
        {outside.path + "secret", false},
        {"../" + fs::path(outside.path).parent_path().filename().string() + "/secret", false},
        {"link.dat", false},
    };
    for (const auto& c : cases) {
        // An existing device file is kept by the conversion, so the result of the previous case
        // has to go first.
        fs::remove(folder.path + "Dev.cfg");
        ASSERT_EQ(
            convert_legacy_device("Dev", legacy_device(c.extra), folder.path, plain_converter()), 0)
            << c.extra;
        held<scanner_cfg> store(new scanner_cfg());
        store->load_file(folder.path + "Dev.cfg");
        held<sane_config_schm> two(store->find_scheme("two"));
        std::string bytes;
        // A refused extra file does not fail the device: the conversion returns 0 and only the
        // companion value is missing.
        EXPECT_EQ(two->get_value("mode_data", bytes), c.read) << c.extra;
        if (c.read) {
            EXPECT_EQ(bytes, "\x07");
            // The conversion renames an extra file it has used, so the name is put back for the
            // next case that reads it.
            fs::rename(folder.path + "sub/inner.dat_bk", folder.path + "sub/inner.dat");
        }
    }
    // Still under its own name, so the refused file was not moved aside either.
    EXPECT_TRUE(fs::exists(outside.path + "secret"));
}

TEST(LegacySchemes, DeviceNamesBecomeOneFileInTheFolder) {
    // Both kinds of slash and a leading dot become underscores, which keeps the file in the
    // folder. For the last two the older prefix is replaced: one model also gets a new model name,
    // while the other keeps its own suffix.
    struct {
        const char* legacy;
        const char* file;
    } cases[] = {
        {"../../evil", "_._.._evil.cfg"},
        {"a/b\\c", "a_b_c.cfg"},
        {"特瓦纳扫描仪-G100", "Tervana Scanner T7200.cfg"},
        {"特瓦纳扫描仪-X9", "Tervana Scanner X9.cfg"},
    };
    for (const auto& c : cases) {
        temp_folder folder;
        // A header with no schemes is enough for a file to be written, unlike the empty list in
        // the test of malformed entries.
        ASSERT_EQ(
            convert_legacy_device(c.legacy, "[{\"cur_sel\":-1}]", folder.path, plain_converter()),
            0)
            << c.legacy;
        EXPECT_EQ(folder.files(), (std::vector<std::string>{c.file})) << c.legacy;
    }
}
