// What a front end reads of every option through SANE's own dll loader (libsane) is a value the
// option offers and takes back unchanged: a front end that saves its settings and restores them
// later, or that writes back the value the backend handed it, must never be refused, told the
// value was rounded, or see another value come back. Every family of the simulator.
#include <gtest/gtest.h>
#include <sane/sane.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "support/client_support.h"

namespace {

using qarn::sane::test::read_file;
using qarn::sane::test::sane_calls;
using qarn::sane::test::simulator;
using qarn::sane::test::start_sane_session;
using qarn::sane::test::temp_folder;

// The option's number by name, 0 when it has none.
SANE_Int option_number(const sane_calls& sane, SANE_Handle h, const char* name) {
    // Option 0 holds the number of options and counts itself, so a count of 5 means options 1 to
    // 4. The loops over options in this file all start at 1 and stop before the count.
    SANE_Int count = 0;
    if (sane.control(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) return 0;
    for (SANE_Int n = 1; n < count; ++n) {
        const SANE_Option_Descriptor* d = sane.descriptor(h, n);
        if (d && d->name && std::strcmp(d->name, name) == 0) return n;
    }
    // 0 can stand for "none" because option 0 is the count, which the search never looks at.
    return 0;
}

using session_body = std::function<void(const sane_calls&, SANE_Handle, std::ostream& report)>;

// Runs `body` on the opened device in a child process of its own, as a front end does through
// SANE's dll loader; the lines it reported, or one line saying why the session failed.
std::vector<std::string> in_session(const std::string& device, const std::vector<std::string>& env,
                                    const session_body& body) {
    // The body runs in another process, so a GoogleTest failure raised there would not reach this
    // one. Faults therefore travel as lines of a file that both processes can name.
    temp_folder scratch;
    const std::string report_file = scratch.file("report");
    const pid_t child = start_sane_session(device, env, [&](const sane_calls& sane, SANE_Handle h) {
        std::ofstream report(report_file);
        body(sane, h, report);
        // The stream buffers, so a failed write may show only after the flush. Status 4 then makes
        // the parent add a line; otherwise a lost report would look like a session without faults.
        report.flush();
        if (!report) _exit(4);
    });
    // Stays -1 when waitpid fails, which does not read as a normal exit, so the session counts as
    // failed.
    int status = -1;
    waitpid(child, &status, 0);
    std::vector<std::string> lines;
    // Read only after the wait, when the child has finished writing.
    std::istringstream in(read_file(report_file));
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    // A child ended by a signal has no exit code and gets -1, so a crash of the backend is
    // reported even when the report file is empty.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == 2)
        lines.push_back("libsane.so.1 cannot be loaded");
    else if (code == 3)
        lines.push_back(device + " cannot be opened");
    // Prints the raw wait status, not the exit code: an exit with 3 shows as 768, an end by signal
    // 11 without a core dump as 11. Codes 2 and 3 thus give two lines, the reason and this one.
    if (code != 0) lines.push_back("the session ended with status " + std::to_string(status));
    return lines;
}

std::string joined(const std::vector<std::string>& lines) {
    std::string out;
    for (const std::string& l : lines) out += l + "\n";
    return out;
}

// A value as a front end shows it.
std::string shown(const SANE_Option_Descriptor* d, const std::vector<SANE_Word>& value) {
    // Text lies in the word buffer as plain bytes and must end in a zero; the callers here that
    // read strings allocate spare zero words for that.
    if (d->type == SANE_TYPE_STRING)
        return "'" + std::string(reinterpret_cast<const char*>(value.data())) + "'";
    std::ostringstream out;
    // A fixed value is the number times 65536, so 13926400 shows as "212.5 (13926400)". The raw
    // word tells apart two values that print alike after rounding.
    if (d->type == SANE_TYPE_FIXED)
        out << SANE_UNFIX(value[0]) << " (" << value[0] << ")";
    else
        out << value[0];
    return out.str();
}

// Whether the value is one the option's constraint offers.
bool offered(const SANE_Option_Descriptor* d, const std::vector<SANE_Word>& value) {
    switch (d->constraint_type) {
        // The list ends with a null pointer, and a string must match an entry exactly, case
        // included.
        case SANE_CONSTRAINT_STRING_LIST: {
            const char* text = reinterpret_cast<const char*>(value.data());
            for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
                if (std::strcmp(*s, text) == 0) return true;
            return false;
        }
        // Word 0 of the list is its length and the values follow it, hence the loop from 1 up to
        // and including the length: {3, 100, 200, 300} offers 100, 200 and 300.
        case SANE_CONSTRAINT_WORD_LIST:
            for (SANE_Int i = 1; i <= d->constraint.word_list[0]; ++i)
                if (d->constraint.word_list[i] == value[0]) return true;
            return false;
        case SANE_CONSTRAINT_RANGE:
            // Within its ends: the steps are the schemas' hints, the driver takes every value
            // between them.
            return value[0] >= d->constraint.range->min && value[0] <= d->constraint.range->max;
        // An option without a constraint has nothing to be checked against, so its value passes.
        default:
            return true;
    }
}

// The value of every active option a front end may read, by name.
std::map<std::string, std::string> current_values(const sane_calls& api, SANE_Handle h) {
    std::map<std::string, std::string> out;
    // Stays 0 when the count cannot be read, which gives an empty map.
    SANE_Int count = 0;
    api.control(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr);
    for (SANE_Int n = 1; n < count; ++n) {
        const SANE_Option_Descriptor* d = api.descriptor(h, n);
        // Groups and buttons carry no value, and an option without a name has no key for the map.
        if (!d || !d->name || d->type == SANE_TYPE_GROUP || d->type == SANE_TYPE_BUTTON ||
            !SANE_OPTION_IS_ACTIVE(d->cap))
            continue;
        // The size is in bytes. Dividing drops a remainder, and the two extra words make up for it
        // and leave a zero after the text: 30 bytes give 7 + 2 = 9 words, or 36 bytes. A size of 0
        // or less is taken as one word.
        std::vector<SANE_Word> value(size_t(d->size > 0 ? d->size : 4) / sizeof(SANE_Word) + 2, 0);
        // An option that fails to read is left out, so every_value_set_back, comparing two of
        // these maps, shows it as "inactive".
        if (api.control(h, n, SANE_ACTION_GET_VALUE, value.data(), nullptr) == SANE_STATUS_GOOD)
            out[d->name] = shown(d, value);
    }
    return out;
}

// Every active option a front end may set: its value, set back, is taken as it is, reads the
// same and leaves every other option as it was; each fault a line.
void every_value_set_back(const sane_calls& api, SANE_Handle h, std::ostream& report) {
    SANE_Int count = 0;
    if (api.control(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr) != SANE_STATUS_GOOD) {
        report << "the option count cannot be read\n";
        return;
    }
    // Counts the options whose value could be read; the check after the loop uses it so that a
    // device with hardly any options does not pass for lack of anything to test.
    int checked = 0;
    for (SANE_Int n = 1; n < count; ++n) {
        const SANE_Option_Descriptor* d = api.descriptor(h, n);
        if (!d || d->type == SANE_TYPE_GROUP || d->type == SANE_TYPE_BUTTON ||
            !SANE_OPTION_IS_ACTIVE(d->cap) || !SANE_OPTION_IS_SETTABLE(d->cap))
            continue;
        // A copy, because the name is needed to find the option again after the set. An option
        // without a name is reported by its number.
        const std::string name = d->name ? d->name : std::to_string(n);
        const size_t words = size_t(d->size > 0 ? d->size : 4) / sizeof(SANE_Word) + 2;
        std::vector<SANE_Word> value(words, 0), again(words, 0);
        SANE_Status s = api.control(h, n, SANE_ACTION_GET_VALUE, value.data(), nullptr);
        if (s != SANE_STATUS_GOOD) {
            report << name << ": reading it answers " << api.strstatus(s) << "\n";
            continue;
        }
        ++checked;
        if (!offered(d, value))
            report << name << ": reads " << shown(d, value) << ", not offered\n";
        // Taken just before the set, so that a difference found afterwards belongs to this option
        // and not to one handled earlier in the loop.
        const std::map<std::string, std::string> before = current_values(api, h);
        // The set gets a copy because a backend may write the value it really took into the
        // buffer; the value first read must stay intact for the comparison.
        std::vector<SANE_Word> back = value;
        SANE_Int info = 0;
        s = api.control(h, n, SANE_ACTION_SET_VALUE, back.data(), &info);
        if (s != SANE_STATUS_GOOD) {
            report << name << ": setting back " << shown(d, value) << " answers "
                   << api.strstatus(s) << "\n";
            continue;
        }
        // The status is good even when the backend rounded the value; only this flag tells, and
        // the buffer then holds the value it took.
        if (info & SANE_INFO_INEXACT)
            report << name << ": setting back " << shown(d, value) << " is inexact ("
                   << shown(d, back) << ")\n";
        // The option may have moved when the set reloaded the options.
        const SANE_Int m = option_number(api, h, name.c_str());
        // Number 0 means the name is gone, and the null descriptor leads to the report below.
        const SANE_Option_Descriptor* after = m ? api.descriptor(h, m) : nullptr;
        if (!after ||
            api.control(h, m, SANE_ACTION_GET_VALUE, again.data(), nullptr) != SANE_STATUS_GOOD) {
            report << name << ": cannot be read after setting it back\n";
            continue;
        }
        // Strings are compared up to their zero, as the bytes behind it mean nothing. Other values
        // are compared over the full size, so an option holding several words is checked in each
        // of them, though only the first is shown.
        const bool same = d->type == SANE_TYPE_STRING
                              ? std::strcmp(reinterpret_cast<const char*>(value.data()),
                                            reinterpret_cast<const char*>(again.data())) == 0
                              : std::memcmp(value.data(), again.data(), size_t(d->size)) == 0;
        if (!same)
            report << name << ": set back to " << shown(d, value) << ", reads "
                   << shown(after, again) << "\n";
        const std::map<std::string, std::string> now = current_values(api, h);
        // Walks the earlier values only: an option that changed or vanished is a fault, one that
        // newly became active is not. The option itself is left out because it was compared above.
        for (const auto& [other, was] : before) {
            const auto it = now.find(other);
            if (other != name && (it == now.end() || it->second != was))
                report << name << ": setting back " << shown(d, value) << " turns " << other
                       << " from " << was << " to " << (it == now.end() ? "inactive" : it->second)
                       << "\n";
        }
    }
    if (checked < 10) report << "only " << checked << " options were read\n";
}

// Both ends of every active range are values the option keeps: set, they are exact and read
// back as they are. Each option gets its value back afterwards.
void range_ends_kept(const sane_calls& api, SANE_Handle h, std::ostream& report) {
    SANE_Int count = 0;
    api.control(h, 0, SANE_ACTION_GET_VALUE, &count, nullptr);
    for (SANE_Int n = 1; n < count; ++n) {
        const SANE_Option_Descriptor* d = api.descriptor(h, n);
        // Only options of a single word, since the buffers below hold just one.
        if (!d || (d->type != SANE_TYPE_INT && d->type != SANE_TYPE_FIXED) || d->size != 4 ||
            d->constraint_type != SANE_CONSTRAINT_RANGE || !SANE_OPTION_IS_ACTIVE(d->cap) ||
            !SANE_OPTION_IS_SETTABLE(d->cap))
            continue;
        const std::string name = d->name ? d->name : std::to_string(n);
        // Both ends are copied before the first set, which may change the descriptor. For a range
        // of 100 to 600 the loop sets 100, then 600, and the old value follows.
        const std::vector<SANE_Word> ends = {d->constraint.range->min, d->constraint.range->max};
        std::vector<SANE_Word> old(1, 0);
        api.control(h, n, SANE_ACTION_GET_VALUE, old.data(), nullptr);
        for (SANE_Word end : ends) {
            std::vector<SANE_Word> value(1, end), read(1, 0);
            SANE_Int info = 0;
            SANE_Status s = api.control(h, n, SANE_ACTION_SET_VALUE, value.data(), &info);
            // Read back even after a refused set; the result is used only when the set was good.
            api.control(h, n, SANE_ACTION_GET_VALUE, read.data(), nullptr);
            if (s != SANE_STATUS_GOOD)
                report << name << ": its range end " << shown(d, {end}) << " answers "
                       << api.strstatus(s) << "\n";
            else if ((info & SANE_INFO_INEXACT) || read[0] != end)
                report << name << ": its range end " << shown(d, {end})
                       << ((info & SANE_INFO_INEXACT) ? " is inexact" : "") << ", reads "
                       << shown(d, read) << "\n";
        }
        // Restored before the next option, whose ends are then tried under the former settings and
        // not with this one at its maximum.
        api.control(h, n, SANE_ACTION_SET_VALUE, old.data(), nullptr);
    }
}

// One parameter of the suite, pairing the name the simulator uses with the one a SANE front end
// opens.
struct family_case {
    const char* model;   // the simulator's model, its device named after it
    const char* device;  // the SANE device name
};

// GoogleTest finds this by its name and argument type. Without it a failure would print the bytes
// of the struct, which are only two pointers.
void PrintTo(const family_case& c, std::ostream* out) { *out << c.model; }

// GoogleTest makes a new object for each test and family, so no test sees option values, a
// configuration or a simulator left by another. SetUp prepares the folder and the simulator that
// session() then hands to the child through its environment.
class SaneOptionValues : public ::testing::TestWithParam<family_case> {
protected:
    void SetUp() override {
        ASSERT_FALSE(config_.path().empty());
        // The dll loader loads the backends this file names, here only the one under test. The
        // temporary stream closes at the end of the statement, so the file is complete before a
        // session starts.
        std::ofstream(config_.file("dll.conf")) << "qarnsane\n";
        const family_case c = GetParam();
        // For t72 this is "t72:t72,sheets=1": the device's name, then its model and settings.
        ASSERT_TRUE(sim_.start_devices({std::string(c.model) + ":" + c.model + ",sheets=1"}));
    }
    // The three variables lead the child to the dll.conf above, to the libraries of this build and
    // to this fixture's simulator.
    std::vector<std::string> session(const session_body& body) {
        return in_session(GetParam().device,
                          {"SANE_CONFIG_DIR=" + config_.path(),
                           "LD_LIBRARY_PATH=" + qarn::sane::test::binary_dir() + "/lib",
                           "QARN_USBSIM_DIR=" + sim_.dir()},
                          body);
    }

    temp_folder config_;
    simulator sim_;
};

// Every option as the device opens, and again after each source: a source chooses the pages
// ("page") and with them other options' values.
TEST_P(SaneOptionValues, EveryOptionTakesBackTheValueItReads) {
    const std::vector<std::string> faults =
        session([](const sane_calls& api, SANE_Handle h, std::ostream& report) {
            // The values found on opening are checked first, before range_ends_kept writes values
            // of its own.
            every_value_set_back(api, h, report);
            range_ends_kept(api, h, report);
            const SANE_Int source = option_number(api, h, "source");
            const SANE_Option_Descriptor* d = source ? api.descriptor(h, source) : nullptr;
            if (!d || d->constraint_type != SANE_CONSTRAINT_STRING_LIST) {
                report << "no source list\n";
                return;
            }
            // Copied because setting a source may reload the options, and the descriptor's list
            // with them.
            std::vector<std::string> sources;
            for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s)
                sources.push_back(*s);
            for (const std::string& text : sources) {
                // One byte more than the option's size, all zero, and strncpy fills at most all
                // but the last, so the text always ends in a zero.
                std::vector<char> value(size_t(d->size) + 1, 0);
                std::strncpy(value.data(), text.c_str(), value.size() - 1);
                SANE_Status s = api.control(h, option_number(api, h, "source"),
                                            SANE_ACTION_SET_VALUE, value.data(), nullptr);
                // After a refused source the device still has the previous one, so checking its
                // options would blame the wrong source.
                if (s != SANE_STATUS_GOOD) {
                    report << "source '" << text << "' answers " << api.strstatus(s) << "\n";
                    continue;
                }
                // Only "ADF Duplex" scans both sides.
                SANE_Word duplex = -1;
                // Starts at -1, which is neither 0 nor 1, so a failed read is reported as well.
                api.control(h, option_number(api, h, "duplex"), SANE_ACTION_GET_VALUE, &duplex,
                            nullptr);
                if (duplex != (text == "ADF Duplex" ? 1 : 0))
                    report << "source '" << text << "': duplex reads " << duplex << "\n";
                // Collected apart so that each line can be given the source it was found under.
                std::ostringstream faults;
                every_value_set_back(api, h, faults);
                std::istringstream in(faults.str());
                for (std::string line; std::getline(in, line);)
                    report << "with source '" << text << "': " << line << "\n";
            }
        });
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

// The page size of every paper of a fixed size in millimetres, by its English name; the others
// read as the driver's fall-back page, A4.
const std::map<std::string, std::pair<int, int>>& paper_sizes() {
    // The keys must match the device's strings exactly, "LEGAL" included. Sizes are whole
    // millimetres: Letter, 215.9 x 279.4, stands as 216 x 279. A3 and 8K share one size, so the
    // size alone does not tell which paper is selected.
    static const std::map<std::string, std::pair<int, int>> sizes = {
        {"A3", {297, 420}},
        {"8K", {297, 420}},
        {"A4", {210, 297}},
        {"A4 landscape", {297, 210}},
        {"16K", {210, 285}},
        {"16K landscape", {285, 210}},
        {"A5", {148, 210}},
        {"A5 landscape", {210, 148}},
        {"A6", {105, 148}},
        {"A6 landscape", {148, 105}},
        {"B4", {257, 364}},
        {"B5", {176, 250}},
        {"B5 landscape", {250, 176}},
        {"B6", {125, 176}},
        {"B6 landscape", {176, 125}},
        {"Letter", {216, 279}},
        {"Letter landscape", {279, 216}},
        {"Double Letter", {279, 432}},
        {"LEGAL", {216, 356}},
    };
    return sizes;
}

// Every paper the device offers reads as its own page size; that width and height written back
// keep the paper.
TEST_P(SaneOptionValues, EveryPaperReadsAsItsPageSizeAndKeepsItWhenWrittenBack) {
    const std::vector<std::string> faults = session([](const sane_calls& api, SANE_Handle h,
                                                       std::ostream& report) {
        // Without a "paper" option this asks for option 0, the count, which has no string list and
        // so ends in the report below.
        const SANE_Option_Descriptor* d = api.descriptor(h, option_number(api, h, "paper"));
        if (!d || d->constraint_type != SANE_CONSTRAINT_STRING_LIST) {
            report << "no paper list\n";
            return;
        }
        std::vector<std::string> papers;
        for (const SANE_String_Const* s = d->constraint.string_list; *s; ++s) papers.push_back(*s);
        // Keeps a nearly empty list from passing with little tested.
        if (papers.size() < 8) report << "only " << papers.size() << " papers\n";
        const size_t size = size_t(d->size) + 1;
        // Looks the number up on each call, as a set may have moved the option. A failed read
        // leaves the text empty, which then differs from the paper expected.
        auto paper = [&]() {
            std::vector<char> text(size, 0);
            api.control(h, option_number(api, h, "paper"), SANE_ACTION_GET_VALUE, text.data(),
                        nullptr);
            return std::string(text.data());
        };
        // -1 marks a failed read and equals no page size, so it surfaces as a wrong width or
        // height.
        auto word = [&](const char* name) {
            SANE_Word v = -1;
            SANE_Status s =
                api.control(h, option_number(api, h, name), SANE_ACTION_GET_VALUE, &v, nullptr);
            return s == SANE_STATUS_GOOD ? v : -1;
        };
        for (const std::string& p : papers) {
            std::vector<char> text(size, 0);
            std::strncpy(text.data(), p.c_str(), size - 1);
            SANE_Status s = api.control(h, option_number(api, h, "paper"), SANE_ACTION_SET_VALUE,
                                        text.data(), nullptr);
            if (s != SANE_STATUS_GOOD) {
                report << p << ": answers " << api.strstatus(s) << "\n";
                continue;
            }
            const auto known = paper_sizes().find(p);
            const bool fixed = known != paper_sizes().end();
            const std::pair<int, int> want = fixed ? known->second : std::make_pair(210, 297);
            // Both are read before either is written, so the height written back is the one that
            // came with the paper, whatever writing the width does.
            const int width = word("page-width"), height = word("page-height");
            if (width != want.first || height != want.second)
                report << p << ": reads " << width << " x " << height << " mm, not " << want.first
                       << " x " << want.second << "\n";
            // The paper is checked after each write, not only after both. Writing 297 as the width
            // of "A4 landscape" must not turn it into A3, which is as wide, and writing the size
            // of 8K must not select A3 either.
            for (const char* name : {"page-width", "page-height"}) {
                SANE_Word v = std::strcmp(name, "page-width") == 0 ? width : height;
                s = api.control(h, option_number(api, h, name), SANE_ACTION_SET_VALUE, &v, nullptr);
                if (s != SANE_STATUS_GOOD)
                    report << p << ": writing back " << name << " answers " << api.strstatus(s)
                           << "\n";
                else if (paper() != p)
                    report << p << ": writing back " << name << " " << v << " selects '" << paper()
                           << "'\n";
            }
        }
    });
    EXPECT_TRUE(faults.empty()) << joined(faults);
}

// Each test runs once per family, so the two tests make eight.
INSTANTIATE_TEST_SUITE_P(EveryFamily, SaneOptionValues,
                         ::testing::Values(family_case{"t72", "qarnsane:Tervana Scanner T7200"},
                                           family_case{"t74", "qarnsane:Tervana Scanner T7400"},
                                           family_case{"t81", "qarnsane:Tervana Scanner T8100"},
                                           family_case{"t86", "qarnsane:Tervana Scanner T8640"}),
                         [](const ::testing::TestParamInfo<family_case>& info) {
                             // The model ends the test's name, as in ".../t72" in place of
                             // ".../0", which makes one family easy to select with a filter.
                             // GoogleTest needs these names to be unique and made of letters,
                             // digits and underscores.
                             return std::string(info.param.model);
                         });

}  // namespace
