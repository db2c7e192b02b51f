// Text direction: pages drawn upright, turned and stored in every image form, come back upright
// under the application's rule; the caller's image stays as it was.
#include <QImage>

#include "QarnImgProc.h"
#include "support/ocr_test_support.h"

using namespace qarn::ocr::test;

namespace {

// Draws six lines of text once as an upright page, turns it by each of four angles, stores every
// turn in four image forms and asks the engine for the direction. The manager and both drawn pages
// are made once for the suite and shared, so a test must not alter them. The check is plain
// arithmetic: the turn put in plus the turn the rule applies must make whole circles.
const std::vector<std::string> lines = {
    "The quick brown fox jumps over the lazy dog.", "Scanning documents with automatic rotation",
    "keeps every page readable for its reader.",    "Invoices, letters and contracts are sorted",
    "by the driver before they reach the folder.",  "Seven bright lanterns hung above the market.",
};

class TextDirection : public quiet_test {
protected:
    static void SetUpTestSuite() {
        ASSERT_EQ(LumoImgProc_CreateOCRMgr(OCR_TYPE_TESSERACT, &mgr), 0u);
        upright = draw_page(lines, "DejaVu Serif", 14, 1240, 1000);
        blank = draw_page({}, "DejaVu Serif", 14, 1240, 1000);
    }
    static void TearDownTestSuite() { EXPECT_EQ(LumoImgProc_DestroyOCRMgr(mgr), 0u); }

    // The turn the application applies for a direction, as clockwise degrees.
    static int rule(LumoUInt direction) {
        // A page turned 90 degrees needs TEXT_DIRECT_TURN_LEFT, since 90 + 270 = 360. Any value
        // not listed counts as no turn, which satisfies the check only for the page at 0 degrees.
        switch (direction) {
            case TEXT_DIRECT_TURN_RIGHT:
                return 90;
            case TEXT_DIRECT_UPSIDE_DOWN:
                return 180;
            case TEXT_DIRECT_TURN_LEFT:
                return 270;
            default:
                return 0;
        }
    }

    static LumoOCRMgr mgr;
    static QImage upright;
    static QImage blank;
};

LumoOCRMgr TextDirection::mgr = nullptr;
QImage TextDirection::upright;
QImage TextDirection::blank;

TEST_F(TextDirection, EveryTurnedPageComesBackUpright) {
    const struct {
        const char* form;
        LumoUInt type;
        LumoUInt origin;
    } forms[] = {
        {"RGB", LUMO_IMAGE_RGB, LUMO_ORIGIN_TOP_LEFT},
        {"gray", LUMO_IMAGE_GRAY, LUMO_ORIGIN_TOP_LEFT},
        {"1-bit", LUMO_IMAGE_BINARY, LUMO_ORIGIN_TOP_LEFT},
        {"bottom-left RGB", LUMO_IMAGE_RGB, LUMO_ORIGIN_BOTTOM_LEFT},
    };
    for (const auto& form : forms) {
        for (int degrees : {0, 90, 180, 270}) {
            SCOPED_TRACE(std::string(form.form) + " turned " + std::to_string(degrees));
            LumoImage image = to_image(turned(upright, degrees), form.type, form.origin);
            ASSERT_NE(image, nullptr);
            // Copied before the call, because the engine gets the same handle and a flip or turn
            // done in place would show only against the earlier bytes.
            const std::vector<unsigned char> before = raw_rows(image);
            LumoUInt direction = 0;
            ASSERT_EQ(LumoImgProc_ImageTextDirectOCR(mgr, image, &direction), 0u);
            EXPECT_EQ(raw_rows(image), before) << "the caller's image changed";
            EXPECT_EQ((degrees + rule(direction)) % 360, 0) << "direction " << direction;
            LumoBase_DestroyImage(image);
        }
    }
}

TEST_F(TextDirection, ABlankPageLeavesTheCallersValue) {
    LumoImage image = to_image(blank, LUMO_IMAGE_RGB, LUMO_ORIGIN_TOP_LEFT);
    // Starting from a non-zero value tells an untouched result from one reset to 0; the call
    // itself still succeeds.
    LumoUInt direction = 77;
    EXPECT_EQ(LumoImgProc_ImageTextDirectOCR(mgr, image, &direction), 0u);
    EXPECT_EQ(direction, 77u);
    LumoBase_DestroyImage(image);
}

}  // namespace
