// The scan-area dialog: the paper and area it shows, its units, the bounds of typed values and
// of dragging, and the outline it paints.
#include <gtest/gtest.h>

#include "dialogs/dlg_area.h"
#include "support/dialog_test.h"

using namespace qarn::sane;
using namespace qarn::sane::dialogs;
using namespace qarn::sane::test;
namespace kit = qarn::dialogkit;

namespace {

struct area_dialog {
    dlg_area d{nullptr};
    area_dialog() { d.create(false); }
    ~area_dialog() {
        if (d.hwnd()) kit::destroy_dialog(d.hwnd());
    }
    // What the dialog does with input, run on this thread.
    void serve() {
        qarn::winmsg::message msg;
        while (qarn::winmsg::peek_message(msg)) qarn::winmsg::dispatch_message(msg);
    }
    void type(int id, const std::string& text) {
        kit::input::type(d.item(id), text, false);
        serve();
    }
    void unit(int index) {
        kit::input::choose(d.item(1008), index);
        serve();
    }
    std::string text(int id) { return kit::text(d.item(id)); }
};

}  // namespace

TEST(ScanArea, TheDefaultsShowTheWholeA4SheetAt200Dpi) {
    headless();
    area_dialog a;
    ASSERT_TRUE(a.d.hwnd());
    a.d.set_paper("A4", 210, 297, 200);
    EXPECT_EQ(a.text(1001),
              "A4\xEF\xBC\x88"
              "210.00" +
                  tr("×") + "297.00\xEF\xBC\x89");
    EXPECT_EQ(a.text(1010), "200");
    EXPECT_EQ(a.text(1014), "210.00");
    EXPECT_EQ(a.text(1015), "297.00");
    EXPECT_EQ(a.d.area_rect(), a.d.paper_rect());
    // The outline keeps the sheet's proportions inside its frame.
    const kit::rect frame = kit::bounds(a.d.item(1016));
    const kit::rect paper = a.d.paper_rect();
    EXPECT_EQ(paper.height(), frame.height());
    EXPECT_NEAR(double(paper.width()) / paper.height(), 210.0 / 297.0, 0.01);
    a.unit(2);
    EXPECT_EQ(a.text(1014), "1654") << "210 mm at 200 dpi";
    EXPECT_EQ(a.text(1015), "2339");
    EXPECT_NEAR(a.d.area_width_mm(), 210, 0.01);
}

// The unit is the item chosen, not a word of its text: a language may write the units as it
// likes.
TEST(ScanArea, TheUnitIsTheItemChosenWhateverItsText) {
    headless();
    area_dialog a;
    ASSERT_TRUE(a.d.hwnd());
    a.d.set_paper("A4", 210, 297, 200);
    for (int i = 0; i < 3; ++i) kit::set_item_text(a.d.item(1008), i, "unit " + std::to_string(i));
    a.unit(1);
    EXPECT_EQ(a.text(1014), "8.27") << "210 mm in inches";
    a.unit(2);
    EXPECT_EQ(a.text(1014), "1654") << "210 mm at 200 dpi";
    a.unit(0);
    EXPECT_EQ(a.text(1014), "210.00");
}

TEST(ScanArea, APaperOfNoSizeIsTakenAsA4) {
    headless();
    area_dialog a;
    a.d.set_paper("", 0, 0, 200);
    EXPECT_EQ(a.d.paper_width(), 210);
    EXPECT_EQ(a.d.paper_height(), 297);
    EXPECT_GT(a.d.paper_rect().width(), 0);
    a.d.set_area(10, 10, 100, 100);
    EXPECT_NEAR(a.d.area_x_mm(), 10, 0.01);
}

TEST(ScanArea, TypedValuesStayOnThePaper) {
    headless();
    constexpr float whole = -1;  // the paper's whole side in the unit
    struct typed {
        int unit;  // 0 mm, 1 inch, 2 px
        int field;
        const char* text;
        float x, w, h;  // in the unit afterwards; y stays 0
    } table[] = {
        {0, 1012, "300", 160, 50, whole},   // x at most paper width - 50, the width follows
        {0, 1012, "-5", 0, whole, whole},   // no negative x
        {0, 1014, "10", 0, 50, whole},      // width at least 50
        {0, 1015, "400", 0, whole, whole},  // height at most the paper
        {2, 1014, "20", 0, 50, whole},      // 50 pixels
        {1, 1014, "0.1", 0, 0.25f, whole},  // 50 pixels at 200 dpi, not 50 inches
        {1, 1012, "100", 210 / 25.4f - 0.25f, 0.25f, whole},
    };
    for (const typed& t : table) {
        area_dialog a;
        a.d.set_paper("A4", 210, 297, 200);
        a.unit(t.unit);
        a.type(t.field, t.text);
        const float w = t.w == whole ? a.d.paper_width() : t.w;
        const float h = t.h == whole ? a.d.paper_height() : t.h;
        EXPECT_NEAR(a.d.area_x(), t.x, 0.01) << t.field << " " << t.text;
        EXPECT_NEAR(a.d.area_y(), 0, 0.01) << t.field << " " << t.text;
        EXPECT_NEAR(a.d.area_width(), w, 0.01) << t.field << " " << t.text;
        EXPECT_NEAR(a.d.area_height(), h, 0.01) << t.field << " " << t.text;
        const kit::rect r = a.d.area_rect(), p = a.d.paper_rect();
        EXPECT_TRUE(r.left >= p.left && r.right <= p.right && r.top >= p.top &&
                    r.bottom <= p.bottom)
            << t.field << " " << t.text;
    }
}

TEST(ScanArea, DraggingAHandleKeepsFiftyPixelsAndThePaper) {
    headless();
    area_dialog a;
    a.d.set_paper("A4", 210, 297, 200);
    const kit::rect p = a.d.paper_rect();
    // Hover the bottom-right handle, press, drag far up-left past the minimum.
    kit::input::mouse(a.d.hwnd(), kit::kMouseMove, p.right - 2, p.bottom - 2, false);
    kit::input::mouse(a.d.hwnd(), kit::kLButtonDown, p.right - 2, p.bottom - 2, true);
    kit::input::mouse(a.d.hwnd(), kit::kMouseMove, p.left, p.top, true);
    kit::input::mouse(a.d.hwnd(), kit::kLButtonUp, p.left, p.top, false);
    a.serve();
    EXPECT_EQ(a.d.area_rect().width(), 50);
    EXPECT_EQ(a.d.area_rect().height(), 50);
    // Move the area beyond the right edge: it stops at the paper.
    kit::input::mouse(a.d.hwnd(), kit::kMouseMove, p.left + 25, p.top + 25, false);
    kit::input::mouse(a.d.hwnd(), kit::kLButtonDown, p.left + 25, p.top + 25, true);
    kit::input::mouse(a.d.hwnd(), kit::kMouseMove, p.right + 500, p.top + 25, true);
    a.serve();
    EXPECT_EQ(a.d.area_rect().right, p.right);
    EXPECT_NEAR(a.d.area_x() + a.d.area_width(), 210, 1.0);
}

TEST(ScanArea, TheOutlineShowsPaperAreaBorderAndHandles) {
    headless();
    area_dialog a;
    a.d.set_paper("A4", 210, 297, 200);
    a.d.set_area(50, 50, 100, 100);
    const kit::canvas c = kit::painted(a.d.hwnd());
    const kit::rect p = a.d.paper_rect(), r = a.d.area_rect();
    EXPECT_EQ(c.at(p.left + 10, p.bottom - 10), kit::rgb(192, 192, 192)) << "paper";
    EXPECT_EQ(c.at((r.left + r.right) / 2, (r.top + r.bottom) / 2), kit::rgb(255, 255, 255));
    EXPECT_EQ(c.at(r.left + 10, r.top), kit::rgb(0, 255, 0)) << "the area's outline";
    EXPECT_EQ(c.at(r.left + 1, r.top + 1), kit::rgb(255, 0, 0)) << "top-left handle";
    EXPECT_EQ(c.at(r.right - 2, r.bottom - 2), kit::rgb(255, 0, 0)) << "bottom-right handle";
    // Ruler: the 4th tick along the top edge is 5 pixels long, the others 3.
    EXPECT_EQ(c.at(p.left + 12, p.top + 4), kit::rgb(0, 0, 0));
    EXPECT_EQ(c.at(p.left + 9, p.top + 2), kit::rgb(0, 0, 0));
    EXPECT_EQ(c.at(p.left + 9, p.top + 4), kit::rgb(192, 192, 192));
}
