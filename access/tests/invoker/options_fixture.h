// The option side of an opened scanner over the fake driver and the real middleware: a schema of
// the test's own (options in the order the test wants them), answers the test gives to driver
// io-controls, and the values get_value reports, collected.
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "QarnSaneXY.h"
#include "QarnYuYanBao.h"
#include "invoker/scanner_options.h"
#include "sane/driver_calls.h"
#include "sane/middleware.h"
#include "support/fake_driver.h"

namespace qarn::sane::test {

using json = nlohmann::ordered_json;

// The current language for the life of the object, then the default language again.
struct language_guard {
    // Code page 936 is the default language. The destructor sets it whatever was current before,
    // so an inner guard would not bring back the language of an outer one.
    explicit language_guard(unsigned code_page) { ok = lang_set_code_page(code_page) == 0; }
    ~language_guard() { lang_set_code_page(936); }
    bool ok;
};

// Schema entries.
inline json text_option(const std::string& cur, const std::vector<std::string>& list,
                        const std::string& def = std::string(), int size = 64) {
    // An empty `def` makes the current text the default as well, so text_option("24位彩色", {...}) is
    // reported as current and default at once.
    json o = {{"title", "t"},
              {"type", "string"},
              {"cur", cur},
              {"default", def.empty() ? cur : def},
              {"size", size}};
    // Without a list the entry has no "range" at all, rather than an empty one.
    if (!list.empty()) o["range"] = list;
    return o;
}
inline json bool_option(bool cur, bool def) {
    return {{"title", "t"}, {"type", "bool"}, {"cur", cur}, {"default", def}, {"size", 4}};
}
inline json int_option(int cur, int def, int min, int max, int step) {
    return {{"title", "t"}, {"type", "int"},
            {"cur", cur},   {"default", def},
            {"size", 4},    {"range", {{"min", min}, {"max", max}, {"step", step}}}};
}
inline json plain_int_option(int cur, int def) {
    return {{"title", "t"}, {"type", "int"}, {"cur", cur}, {"default", def}, {"size", 4}};
}
inline json float_option(double cur, double def, double min, double max, double step) {
    return {{"title", "t"}, {"type", "float"},
            {"cur", cur},   {"default", def},
            {"size", 4},    {"range", {{"min", min}, {"max", max}, {"step", step}}}};
}
inline json plain_float_option(double cur, double def) {
    return {{"title", "t"}, {"type", "float"}, {"cur", cur}, {"default", def}, {"size", 4}};
}

// What the test's io-control handlers answer; codes without one go to the fake driver.
struct io_record {
    unsigned code;
    unsigned length;  // the length the layer offered
    std::vector<unsigned char> data;
};
struct io_answers {
    // Keyed by io-control code. A handler gets the layer's own buffer and length, and its return
    // value becomes the driver's status.
    std::map<unsigned, std::function<int(void* data, unsigned* length)>> handlers;
    std::vector<io_record> calls;
};
inline io_answers& io() {
    static io_answers answers;
    return answers;
}
inline driver_calls& wrapped_calls() {
    static driver_calls calls;
    return calls;
}
// Stands in for the driver's control call once open() has put it into the wrapped table. It
// records the call, then lets the test's handler answer or passes it on.
inline int answer_control(uint64_t h, unsigned code, void* data, unsigned* length) {
    // Calls with this code are left out of the record, so tests can count their own calls exactly.
    // A handler for it would still be used.
    if (code != io_dependency_state) {
        io_record r{code, length ? *length : 0u, {}};
        // Copied before any handler runs, because a handler may overwrite both the buffer and the
        // length. The record therefore holds what the layer sent, not the answer.
        if (data && length)
            r.data.assign(static_cast<unsigned char*>(data),
                          static_cast<unsigned char*>(data) + *length);
        io().calls.push_back(r);
    }
    auto it = io().handlers.find(code);
    if (it != io().handlers.end()) return it->second(data, length);
    return driver_exports().control(h, code, data, length);
}

template <class T>
struct report {
    T value;
    std::int32_t flags, kind;
};

template <class T>
struct collector {
    std::vector<report<T>> reports;
    size_t stop_after = 0;  // 0: never stop
    // The callback given to get_value, with the collector as `user`. T must be the option's own
    // type: text arrives as a std::string object, everything else as raw bytes of T's size.
    static bool take(void* value, std::int32_t flags, std::int32_t kind, void* user) {
        auto* c = static_cast<collector*>(user);
        T v;
        if constexpr (std::is_same_v<T, std::string>)
            v = *static_cast<const std::string*>(value);
        else
            std::memcpy(&v, value, sizeof v);
        c->reports.push_back({v, flags, kind});
        // Returning false ends the enumeration, and the report that reached the limit is kept.
        // With stop_after 2 the first call returns 1 < 2, true, and the second 2 < 2, false,
        // leaving two reports.
        return c->stop_after == 0 || c->reports.size() < c->stop_after;
    }
};

class OptionsTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // The fake driver goes in before the middleware is initialised, and TearDownTestSuite
        // takes the two down in the opposite order.
        fake::install();
        SANE_Int version = 0;
        ASSERT_EQ(sane_qarnsane_init(&version, nullptr), SANE_STATUS_GOOD);
    }
    static void TearDownTestSuite() {
        sane_qarnsane_exit();
        fake::uninstall();
    }
    void TearDown() override {
        // The option tables are dropped while the device handle is still open. `opened` stays as
        // it is, so a test that calls TearDown() itself must clear it, or the handle would be
        // closed twice.
        if (opened) {
            options.reset();
            sane_qarnsane_close(h);
        }
        io().handlers.clear();
        io().calls.clear();
        if (!schema_path.empty()) unlink(schema_path.c_str());
    }

    // Opens the fake device serving `schema` (the t72 schema when it is null) and builds the
    // option tables.
    void open(const json& schema = json()) {
        // Stays empty for a null schema, which is how fake::install is told to use its own.
        std::string path;
        if (!schema.is_null()) {
            // The json type keeps insertion order, so "global" comes first and the options follow
            // in the order the test listed them.
            json all = {{"global", {{"device_type", "test"}}}};
            for (auto it = schema.begin(); it != schema.end(); ++it) all[it.key()] = it.value();
            const char* tmp = std::getenv("TMPDIR");
            std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/schema-XXXXXX";
            // mkstemp replaces the X's in place, so from here on `pattern` is the name of the real
            // file.
            int fd = mkstemp(pattern.data());
            ASSERT_GE(fd, 0);
            close(fd);
            // The stream is a temporary that is flushed and closed at the end of this statement,
            // so the file is complete before fake::install is given its path.
            std::ofstream(pattern) << all.dump();
            schema_path = path = pattern;
        }
        fake::install(path);
        // A copy of the driver's table in which just `control` differs. It is a static object, so
        // the address handed to set_driver_calls stays valid after open() returns.
        wrapped_calls() = driver_exports();
        wrapped_calls().control = answer_control;
        set_driver_calls(&wrapped_calls());
        ASSERT_EQ(sane_qarnsane_open("FAKE-T72", &h), SANE_STATUS_GOOD);
        opened = true;
        options.init_option_ids(handle(), nullptr);
        // Opening and building the tables may already have talked to the driver. Clearing both
        // records here lets a test see its own traffic alone.
        fake::state().sets.clear();
        io().calls.clear();
    }

    std::uint64_t handle() const { return std::uint64_t(reinterpret_cast<uintptr_t>(h)); }

    template <class T>
    std::vector<report<T>> get(std::int32_t id, bool* answer = nullptr, size_t stop_after = 0) {
        collector<T> c;
        c.stop_after = stop_after;
        // The answer is kept apart from the reports because get_value can deliver values and still
        // return false.
        bool ok = options.get_value(id, collector<T>::take, &c);
        if (answer) *answer = ok;
        return c.reports;
    }

    std::string cur_text(const std::string& name) {
        return fake::state().schema[name]["cur"].get<std::string>();
    }
    // The option values the driver was sent, by option name.
    std::vector<std::string> texts_set(const std::string& name) {
        // A recorded key is either an option name or a one-based number into the schema order: "3"
        // stands for order[2]. A number outside the order stays as text and so matches no ordinary
        // name.
        std::vector<std::string> texts;
        const auto& order = fake::state().order;
        for (const auto& s : fake::state().sets) {
            std::string key = s.key;
            if (!key.empty() && std::isdigit(static_cast<unsigned char>(key[0]))) {
                size_t n = std::stoul(key);
                key = n >= 1 && n <= order.size() ? order[n - 1] : key;
            }
            if (key != name) continue;
            std::string text(s.data.begin(), s.data.end());
            // Drops the terminating zero and any bytes after it. Data without a zero is taken
            // whole, since find then returns npos.
            texts.push_back(text.substr(0, text.find('\0')));
        }
        return texts;
    }

    SANE_Handle h = nullptr;
    bool opened = false;
    std::string schema_path;
    scanner_options options;
};

}  // namespace qarn::sane::test
