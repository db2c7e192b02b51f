// Custom status texts replaced on one thread while others read descriptions: every text a
// reader got stays readable and is one of the texts stored.
#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "QarnScannerQd.h"
#include "QarnYuYanBao.h"
#include "api/status/status_codes.h"

using namespace qarn;

namespace qarn {
namespace {

// Four readers fetch, check and hold texts while one writer stores the 50 texts 200 times over,
// which makes 10000 replacements of code 286.
TEST(CustomTextsThreads, ReadersKeepValidTextsWhileAWriterReplacesThem) {
    lang_initialize(0);
    std::vector<std::string> texts;
    for (int i = 0; i < 50; ++i) texts.push_back("Failed to start thread #" + std::to_string(i));
    // Stored before a reader starts, so that even the first read finds one of the known texts.
    set_custom_error_text(286, texts[0].c_str());

    std::atomic<bool> stop{false};
    std::atomic<long> bad{0};
    // Compares contents, not addresses. The vector is no longer changed once the threads run, so
    // they share it without a lock.
    auto known = [&](const char* t) {
        for (const std::string& s : texts)
            if (s == t) return true;
        return false;
    };
    std::vector<std::thread> readers;
    for (int r = 0; r < 4; ++r) {
        readers.emplace_back([&] {
            std::vector<const char*> held;
            while (!stop.load()) {
                const char* t = lumo_scanner_err_description(286);
                if (!known(t)) ++bad;
                if (held.size() < 200) held.push_back(t);
                (void)lumo_scanner_err_name(0x4000 + static_cast<int>(held.size()));
                (void)end_of_scan_text(286, false);
            }
            // Up to 200 held pointers per reader are read again here, after later replacements
            // have had time to disturb them.
            for (const char* t : held)
                if (!known(t)) ++bad;
        });
    }
    std::thread writer([&] {
        for (int round = 0; round < 200; ++round)
            for (const std::string& s : texts) set_custom_error_text(286, s.c_str());
    });
    // The writer ends first, so the readers stay in their loop for all its rounds.
    writer.join();
    stop = true;
    for (auto& t : readers) t.join();
    EXPECT_EQ(bad.load(), 0);
}

}  // namespace
}  // namespace qarn
