// What an opened t72 offers: the size of every paper of its "paper" list (io-control 0x0C0DE123
// and the image information before a scan), and the options its initialisation keeps.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "QarnScannerQd.h"
#include "api/util/option_texts.h"
#include "scanner/options/option_values.h"
#include "support/t72_sim.h"

using namespace qarn;
using namespace qarn::test;

namespace {

namespace sw = settings_word;

struct size_mm {
    uint32_t width, height;
};

// Every paper of the t72's list with its size in mm; papers without a size of their own answer
// A3.
const std::map<std::string, size_mm>& t72_paper_sizes() {
    static const std::map<std::string, size_mm> sizes = {
        {"A3", {297, 420}},
        {"8开", {297, 420}},
        {"A4", {210, 297}},
        {"A4横向", {297, 210}},
        {"16开", {210, 285}},
        {"16开横向", {285, 210}},
        {"A5", {148, 210}},
        {"A5横向", {210, 148}},
        {"A6", {105, 148}},
        {"A6横向", {148, 105}},
        {"B4", {257, 364}},
        {"B5", {176, 250}},
        {"B5横向", {250, 176}},
        {"B6", {125, 176}},
        {"B6横向", {176, 125}},
        {"Letter", {216, 279}},
        {"Letter横向", {279, 216}},
        {"Double Letter", {279, 432}},
        {"LEGAL", {216, 356}},
        {"匹配原始尺寸", {297, 420}},
        {"最大扫描尺寸自动裁切", {297, 420}},
        {"最大扫描尺寸", {297, 420}},
        {"三联试卷", {297, 420}},
    };
    return sizes;
}

// The option's record as the exports hand it out.
nlohmann::json option_record(lumo_scanner& s, const char* name) {
    std::vector<char> buffer(64 * 1024);
    unsigned length = unsigned(buffer.size());
    if (s.options().get_option(name, buffer.data(), &length) != 0) return nlohmann::json();
    return nlohmann::json::parse("{" + std::string(buffer.data()) + "}")[name];
}

// The texts of the "paper" list (entries may be kept as language string ids).
std::vector<std::string> paper_list(lumo_scanner& s) {
    std::vector<std::string> texts;
    const nlohmann::json paper = option_record(s, "paper");
    for (const auto& v : paper.value("range", nlohmann::json::array()))
        texts.push_back(v.is_string() ? v.get<std::string>()
                                      : built_in_option_text(v.get<uint32_t>()));
    return texts;
}

class T72Options : public ::testing::Test {
protected:
    clock_mode clock_{test_clock::skipping};
    static qarn::usbsim::t72_options device() {
        qarn::usbsim::t72_options o;
        o.sheets = 1;
        return o;
    }
};

TEST_F(T72Options, EveryPaperOfTheListAnswersItsSize) {
    t72_bench bench(device());
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    const std::vector<std::string> papers = paper_list(*s);
    ASSERT_EQ(papers.size(), t72_paper_sizes().size());
    for (const std::string& paper : papers) {
        SCOPED_TRACE(paper);
        auto expected = t72_paper_sizes().find(paper);
        ASSERT_NE(expected, t72_paper_sizes().end());
        const size_mm mm = expected->second;

        std::vector<char> text(paper.begin(), paper.end());
        text.push_back('\0');
        unsigned length = 0;
        ASSERT_EQ(s->device_io_control(0x0C0DE123, text.data(), &length), 0u);
        EXPECT_EQ(length & 0xFFFF, mm.width);
        EXPECT_EQ(length >> 16, mm.height);

        // Before a scan the image information describes that paper at the resolution.
        std::string converted = paper;
        const int code = option_values::paper(converted);
        s->set_word_field(sw::paper, uint32_t(code));
        for (int dpi : {200, 300}) {
            s->set_resolution(dpi);
            scanner_image_record record{};
            ASSERT_EQ(s->get_image_info(&record, sizeof record), 0u);
            EXPECT_EQ(record.pixels_per_line, uint32_t(mm.width / 25.4 * dpi + 0.5)) << dpi;
            EXPECT_EQ(record.lines, uint32_t(mm.height / 25.4 * dpi + 0.5)) << dpi;
        }
    }
}

TEST_F(T72Options, TheBlankEdgeWidthIsOffered) {
    t72_bench bench(device());
    auto s = bench.open_scanner();
    ASSERT_TRUE(s);
    nlohmann::json value;
    ASSERT_TRUE(s->options().get("blank-edge-width", value));
    EXPECT_EQ(value, 20);  // the schema's default
    EXPECT_EQ(s->options().set("blank-edge-width", 12), 0u);
    ASSERT_TRUE(s->options().get("blank-edge-width", value));
    EXPECT_EQ(value, 12);
}

}  // namespace
