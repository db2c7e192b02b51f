// Text recognition: the words of an English page, a Chinese page's characters under code page
// 936 (in that code page), and an empty block for a page without text.
#include <iconv.h>

#include <QImage>

#include "QarnImgProc.h"
#include "support/ocr_test_support.h"

using namespace qarn::ocr::test;

namespace {

const std::vector<std::string> english = {
    "Quarterly report of the northern office",
    "Seven invoices were scanned on Monday",
    "and twelve letters arrived on Tuesday.",
    "Please archive every document carefully.",
};

std::string block_text(LumoOCRRet result) {
    LumoUInt count = 0;
    const char* text = nullptr;
    EXPECT_EQ(LumoImgProc_GetOCRRetBlockCount(result, &count), 0u);
    EXPECT_EQ(count, 1u);
    EXPECT_EQ(LumoImgProc_GetOCRRetBlockText(result, count, &text), 3u);
    EXPECT_EQ(LumoImgProc_GetOCRRetBlockText(result, 0, nullptr), 3u);
    if (LumoImgProc_GetOCRRetBlockText(result, 0, &text) != 0 || !text) return {};
    return text;
}

std::string gbk_to_utf8(const std::string& gbk) {
    iconv_t cd = iconv_open("UTF-8", "GBK");
    std::string out(gbk.size() * 2 + 4, '\0');
    char* in = const_cast<char*>(gbk.data());
    size_t in_left = gbk.size();
    char* dst = out.data();
    size_t dst_left = out.size();
    iconv(cd, &in, &in_left, &dst, &dst_left);
    iconv_close(cd);
    out.resize(out.size() - dst_left);
    return out;
}

// The UTF-8 characters of a text, one string each.
std::vector<std::string> characters(const std::string& text) {
    std::vector<std::string> out;
    for (size_t i = 0; i < text.size();) {
        const unsigned char lead = static_cast<unsigned char>(text[i]);
        const size_t n = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        out.push_back(text.substr(i, n));
        i += n;
    }
    return out;
}

class TextRecognition : public quiet_test {};

TEST_F(TextRecognition, FindsTheWordsOfAnEnglishPageAndNothingOnABlankOne) {
    LumoOCRMgr mgr = nullptr;
    ASSERT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_TESSERACT, &mgr), 0u);
    LumoImage page = to_image(draw_page(english, "DejaVu Sans", 12, 1240, 700), LUMO_IMAGE_GRAY,
                              LUMO_ORIGIN_BOTTOM_LEFT);
    const std::vector<unsigned char> before = raw_rows(page);
    LumoOCRRet result = nullptr;
    ASSERT_EQ(LumoImgProc_ImageOCR(mgr, page, &result), 0u);
    EXPECT_EQ(raw_rows(page), before);
    const std::string text = block_text(result);
    std::vector<std::string> wanted;
    for (const std::string& line : english)
        for (const std::string& word : words_of(line)) wanted.push_back(word);
    EXPECT_GE(found_words(text, wanted) * 10, wanted.size() * 9) << text;
    EXPECT_EQ(LumoImgProc_DestroyOCRRet(result), 0u);

    LumoImage blank =
        to_image(draw_page({}, "DejaVu Sans", 12, 600, 400), LUMO_IMAGE_RGB, LUMO_ORIGIN_TOP_LEFT);
    result = nullptr;
    ASSERT_EQ(LumoImgProc_ImageOCR(mgr, blank, &result), 0u);
    EXPECT_EQ(block_text(result), "");
    EXPECT_EQ(LumoImgProc_DestroyOCRRet(result), 0u);
    LumoBase_DestroyImage(blank);
    LumoBase_DestroyImage(page);
    EXPECT_EQ(LumoImgProc_DestroyOCRMgr(mgr), 0u);
}

TEST_F(TextRecognition, ReadsOnlyTheRegionOfInterest) {
    LumoOCRMgr mgr = nullptr;
    ASSERT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_TESSERACT, &mgr), 0u);
    const QImage drawn =
        draw_page({"Alpha harbour", "", "", "", "Omega mountain"}, "DejaVu Sans", 14, 900, 900);
    LumoImage page = to_image(drawn, LUMO_IMAGE_RGB, LUMO_ORIGIN_TOP_LEFT);
    const LumoImageRoi top{0, 0, 900, 400};
    ASSERT_EQ(LumoBase_SetImageROI(page, &top), 0u);
    LumoOCRRet result = nullptr;
    ASSERT_EQ(LumoImgProc_ImageOCR(mgr, page, &result), 0u);
    const std::string text = block_text(result);
    EXPECT_EQ(found_words(text, {"alpha", "harbour"}), 2u) << text;
    EXPECT_EQ(found_words(text, {"omega", "mountain"}), 0u) << text;
    EXPECT_EQ(LumoImgProc_DestroyOCRRet(result), 0u);
    LumoBase_DestroyImage(page);
    EXPECT_EQ(LumoImgProc_DestroyOCRMgr(mgr), 0u);
}

TEST_F(TextRecognition, ReadsAChinesePageUnderCodePage936) {
    const std::vector<std::string> chinese = {"扫描文档自动旋转", "发票和合同整理归档"};
    ASSERT_EQ(LumoBase_SetAnsiCodePage(936), 0u);
    LumoOCRMgr mgr = nullptr;
    ASSERT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_TESSERACT, &mgr), 0u);
    LumoImage page = to_image(draw_page(chinese, "WenQuanYi Micro Hei", 20, 1240, 500),
                              LUMO_IMAGE_RGB, LUMO_ORIGIN_TOP_LEFT);
    LumoOCRRet result = nullptr;
    const LumoUInt rc = LumoImgProc_ImageOCR(mgr, page, &result);
    LumoBase_SetAnsiCodePage(65001);
    ASSERT_EQ(rc, 0u);
    const std::string text = gbk_to_utf8(block_text(result));
    size_t wanted = 0, found = 0;
    for (const std::string& line : chinese)
        for (const std::string& c : characters(line)) {
            ++wanted;
            found += text.find(c) != std::string::npos;
        }
    EXPECT_GE(found * 10, wanted * 8) << text;
    EXPECT_EQ(LumoImgProc_DestroyOCRRet(result), 0u);
    LumoBase_DestroyImage(page);
    EXPECT_EQ(LumoImgProc_DestroyOCRMgr(mgr), 0u);
}

}  // namespace
