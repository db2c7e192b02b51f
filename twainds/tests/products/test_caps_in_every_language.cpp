// The capabilities answer alike whatever the user's language: a TWAIN application on a desktop in
// Chinese, English or Vietnamese (the locale, no config.ini) or with the language chosen in our
// application's config.ini asks each of the five sources, on its simulated scanner through the
// manager, every capability it lists (the mask, MSG_GET, MSG_GETCURRENT, MSG_GETDEFAULT and a
// MSG_SET of the current value). Each language is a child program of its own
// (caps_child/twain_caps_child.cpp), the five products at once; every answer but the texts of
// a text capability is the same as under Simplified Chinese.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "support/twain_app.h"

extern char** environ;

using namespace qarn::twain::products;

namespace {

struct language_run {
    const char* label;
    const char* lang;    // LANG, with no LC_ALL nor LC_MESSAGES
    const char* chosen;  // config.ini's [global] language; null: no config.ini
    bool chinese;        // the language the run speaks is a Chinese one
};

// The first is the one the others are compared with.
const language_run k_runs[] = {
    {"zh_CN", "zh_CN.UTF-8", nullptr, true},
    {"C", "C.UTF-8", nullptr, false},
    {"en_US", "en_US.UTF-8", nullptr, false},
    {"vi_VN", "vi_VN.UTF-8", nullptr, false},
    {"zh_TW", "zh_TW.UTF-8", nullptr, true},
    {"zh_CN, english chosen", "zh_CN.UTF-8", "english", false},
    {"C, vietnam chosen", "C.UTF-8", "vietnam", false},
    {"en_US, chinese chosen", "en_US.UTF-8", "chinese", true},
};

// The maker's words a run answered ("words" lines of the child): by id, the text.
bool words_line(const std::string& key) { return key.rfind("words ", 0) == 0; }

// Whether a UTF-8 text holds a character of the CJK unified ideographs (U+4E00 to U+9FFF,
// lead bytes E4 to E9).
bool has_han(const std::string& text) {
    for (unsigned char c : text)
        if (c >= 0xE4 && c <= 0xE9) return true;
    return false;
}

struct child_run {
    pid_t pid = -1;
    std::string output;
};

std::string read_all(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The answers by "id message" (the list of ids under "supported"), each the rest of its line.
std::map<std::string, std::string> answers_of(const std::string& text) {
    std::map<std::string, std::string> answers;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        const std::size_t first = line.find(' ');
        const std::size_t key_end = line.rfind("supported", 0) == 0 || first == std::string::npos
                                        ? first
                                        : line.find(' ', first + 1);
        answers[line.substr(0, key_end)] =
            key_end == std::string::npos ? std::string() : line.substr(key_end + 1);
    }
    return answers;
}

// Waits for the child to end until `deadline`, a hung child killed then.
bool ended(pid_t pid, int* status, std::chrono::steady_clock::time_point deadline) {
    while (std::chrono::steady_clock::now() < deadline) {
        const pid_t got = waitpid(pid, status, WNOHANG);
        if (got == pid) return true;
        if (got < 0) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    kill(pid, SIGKILL);
    waitpid(pid, status, 0);
    return false;
}

bool language_variable(const std::string& entry) {
    for (const char* name : {"LANG=", "LANGUAGE=", "LC_ALL=", "LC_MESSAGES=", "XDG_CONFIG_HOME=",
                             "LOCALAPPDATA=", "TMPDIR=", "QARN_PRODUCTS_CHILD="})
        if (entry.rfind(name, 0) == 0) return true;
    return false;
}

class CapsInEveryLanguage : public ::testing::Test {
protected:
    void SetUp() override {
        const char* named = std::getenv("QARN_TEST_TWAIN_DSM");
        if (named && *named && access(named, R_OK) != 0)
            GTEST_SKIP() << "the reference TWAIN manager was not built (no ../shared/peers): "
                         << named;
        start_simulator();
        child_ = std::getenv("QARN_TWAIN_CAPS_CHILD") ? std::getenv("QARN_TWAIN_CAPS_CHILD") : "";
        ASSERT_FALSE(child_.empty()) << "QARN_TWAIN_CAPS_CHILD not set";
        const char* tmp = std::getenv("TMPDIR");
        char pattern[256];
        std::snprintf(pattern, sizeof pattern, "%s/languages.XXXXXX", tmp && *tmp ? tmp : "/tmp");
        ASSERT_TRUE(mkdtemp(pattern));
        root_ = pattern;
    }
    void TearDown() override {
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }

    // A child asking `p`'s source in the language of `run`, with folders of its own (below
    // `folder`, which the test removes): a config.ini only when the run chooses a language.
    child_run spawn(const product& p, const language_run& run, const std::string& folder) {
        child_run child;
        const std::string config = folder + "/config", local = folder + "/local";
        std::filesystem::create_directories(config + "/TervanaScan/Cfg");
        std::filesystem::create_directories(local + "/TervanaScan/config");
        // Five sources open at once on a busy machine: the driver may take longer to find its
        // device than a single application allows.
        std::ofstream(local + "/TervanaScan/config/debug.cfg")
            << "[twain-app]\nwait-ds-times=2000\n";
        if (run.chosen)
            std::ofstream(config + "/TervanaScan/Cfg/config.ini")
                << "[global]\nlanguage=" << run.chosen << "\n";
        child.output = folder + "/answers.txt";
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            if (!language_variable(*e)) env.push_back(*e);
        env.push_back(std::string("LANG=") + run.lang);
        env.push_back("XDG_CONFIG_HOME=" + config);
        env.push_back("LOCALAPPDATA=" + local);
        env.push_back("TMPDIR=" + folder);
        // The child shares this program's simulator.
        env.push_back("QARN_PRODUCTS_CHILD=1");
        std::vector<std::string> args = {child_, p.folder};
        std::vector<char*> argv, envp;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        for (std::string& e : env) envp.push_back(e.data());
        envp.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 1, child.output.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, (folder + "/errors.txt").c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (posix_spawn(&child.pid, child_.c_str(), &actions, nullptr, argv.data(), envp.data()) !=
            0)
            child.pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        return child;
    }

    // The answers of every product in the language of `run`, in the order of all_products();
    // empty for a product whose child failed (the failure is reported).
    std::vector<std::string> answers_in(const language_run& run, int index) {
        std::vector<child_run> children;
        std::vector<std::string> folders;
        for (const product& p : all_products()) {
            folders.push_back(root_ + "/" + std::to_string(index) + "-" + p.folder);
            children.push_back(spawn(p, run, folders.back()));
        }
        // A bound far above a run's few seconds, for the whole round.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(5);
        std::vector<std::string> answers;
        for (std::size_t i = 0; i < children.size(); ++i) {
            const std::string label = std::string(all_products()[i].folder) + " " + run.label;
            int status = 0;
            answers.emplace_back();
            if (children[i].pid <= 0) {
                ADD_FAILURE() << label << ": the child did not start";
            } else if (!ended(children[i].pid, &status, deadline)) {
                ADD_FAILURE() << label << ": did not end within 5 minutes";
            } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                ADD_FAILURE() << label << ": status " << status << "\n"
                              << read_all(folders[i] + "/errors.txt");
            } else {
                answers.back() = read_all(children[i].output);
            }
        }
        return answers;
    }

    std::string child_, root_;
};

// Each answer of a run against the Simplified Chinese one of the same product.
void expect_alike(const std::string& product_name, const std::string& run_label,
                  const std::string& reference, const std::string& answers) {
    SCOPED_TRACE(product_name + " in " + run_label);
    const std::map<std::string, std::string> want = answers_of(reference),
                                             got = answers_of(answers);
    ASSERT_FALSE(want.empty()) << "no answers under Simplified Chinese";
    int shown = 0;
    for (const auto& [key, answer] : want) {
        if (words_line(key)) continue;
        auto other = got.find(key);
        if (other != got.end() && other->second == answer) continue;
        if (++shown > 20) break;
        ADD_FAILURE() << key << "\n  zh_CN: " << answer << "\n  " << run_label << ": "
                      << (other == got.end() ? "(not asked)" : other->second);
    }
    for (const auto& [key, answer] : got)
        if (!words_line(key) && !want.count(key) && ++shown <= 20)
            ADD_FAILURE() << key << "\n  zh_CN: (not asked)\n  " << run_label << ": " << answer;
}

// The maker's company, copyright and address in the run's language: Chinese characters under a
// Chinese language only.
void expect_words_in(const std::string& product_name, const language_run& run,
                     const std::string& answers) {
    SCOPED_TRACE(product_name + " in " + run.label);
    int words = 0;
    for (const auto& [key, text] : answers_of(answers)) {
        if (!words_line(key)) continue;
        ++words;
        EXPECT_EQ(has_han(text), run.chinese) << key << ": " << text;
    }
    EXPECT_EQ(words, 3) << "not every one of the maker's words was answered";
}

TEST_F(CapsInEveryLanguage, EveryCapabilityAnswersAsInChinese) {
    const std::vector<std::string> reference = answers_in(k_runs[0], 0);
    ASSERT_FALSE(HasFailure());
    // The products that scan one side alone offer it in Chinese (what the others must match).
    for (std::size_t i = 0; i < all_products().size(); ++i) {
        const bool listed = reference[i].find("\n1034 mask") != std::string::npos;
        EXPECT_EQ(listed, all_products()[i].camera_sides) << all_products()[i].folder;
    }
    for (int r = 1; r < int(std::size(k_runs)); ++r) {
        const std::vector<std::string> answers = answers_in(k_runs[r], r);
        for (std::size_t i = 0; i < all_products().size(); ++i)
            if (!answers[i].empty()) {
                expect_alike(all_products()[i].folder, k_runs[r].label, reference[i], answers[i]);
                expect_words_in(all_products()[i].folder, k_runs[r], answers[i]);
            }
    }
    for (std::size_t i = 0; i < all_products().size(); ++i)
        expect_words_in(all_products()[i].folder, k_runs[0], reference[i]);
}

}  // namespace
