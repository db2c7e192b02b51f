// The tone-curve dialog: the record it reads and writes, its lists, mouse editing and its
// OK and Cancel.
#include <gtest/gtest.h>

#include "dialogs/dlg_gamma.h"
#include "support/dialog_test.h"

using namespace qarn::sane;
using namespace qarn::sane::dialogs;
using namespace qarn::sane::test;
namespace kit = qarn::dialogkit;

namespace {

// Drives the tone-curve dialog through its own controls and mouse input, then checks the curves it
// holds, the record it exports and the pixels it paints. The helper creates the dialog and
// destroys it at the end if its window still exists. Its choose and drag empty the message queue
// before they return, so a test can read the outcome straight away; after a direct click or
// typing, a test calls serve itself. A record goes in through load_curve and comes out through
// export_curve.
struct curve_dialog {
    dlg_gamma d{nullptr, true};
    curve_dialog() { d.create(false); }
    ~curve_dialog() {
        if (kit::is_dialog(d.hwnd())) kit::destroy_dialog(d.hwnd());
    }
    void serve() {
        // Runs until the queue is empty and then returns, without waiting for further messages.
        qarn::winmsg::message msg;
        while (qarn::winmsg::peek_message(msg)) qarn::winmsg::dispatch_message(msg);
    }
    void choose(int id, int index) {
        kit::input::choose(d.item(id), index);
        serve();
    }
    // Presses at level (x, y), drags to (x2, y2) and lets go.
    void drag(int x, int y, int x2, int y2) {
        // One pixel stands for one level and y grows upwards from the bottom edge, so level (200,
        // 240) is the pixel at left + 200, bottom - 240.
        const kit::rect r = d.curve_rect();
        kit::input::mouse(d.hwnd(), kit::kLButtonDown, r.left + x, r.bottom - y, true);
        kit::input::mouse(d.hwnd(), kit::kMouseMove, r.left + x2, r.bottom - y2, true);
        kit::input::mouse(d.hwnd(), kit::kLButtonUp, r.left + x2, r.bottom - y2, false);
        serve();
    }
};

const unsigned char* table_of(const custom_gamma_record& r, gamma_curve c) {
    // Points into the caller's record, so it is valid only as long as that record.
    return r.data() + gamma_table_offset(c);
}

}  // namespace

TEST(ToneCurveDialog, OkWritesTheExactTablesAndTheCompositeAlsoAsGrey) {
    headless();
    curve_dialog a;
    ASSERT_TRUE(a.d.hwnd());
    a.d.load_curve(identity_gamma_record());
    a.choose(1009, 3);  // darker: (130, 101)
    a.choose(1017, 1);  // red, untouched: takes the composite's curve
    a.drag(200, 200, 200, 240);
    // The click comes before run_modal, which then finds the dialog already answered and returns 1
    // with no one there to press a button.
    kit::input::click(a.d.item(1));
    EXPECT_EQ(a.d.run_modal(nullptr), 1);
    custom_gamma_record record = identity_gamma_record();
    a.d.export_curve(record);

    const unsigned char* composite = table_of(record, gamma_curve::composite);
    const unsigned char* grey = table_of(record, gamma_curve::grey);
    const unsigned char* red = table_of(record, gamma_curve::red);
    EXPECT_EQ(composite[130], 101);
    EXPECT_EQ(red[130], 101);
    EXPECT_EQ(red[200], 240);
    for (int x = 0; x < 256; ++x) {
        ASSERT_EQ(composite[x], tone_curve_value(a.d.curves().channels[0], x)) << x;
        ASSERT_EQ(grey[x], composite[x]) << x;
        ASSERT_EQ(red[x], tone_curve_value(a.d.curves().channels[1], x)) << x;
        ASSERT_EQ(table_of(record, gamma_curve::green)[x], x) << x;
    }
    // Read back, the record gives the same curves.
    const gamma_curves back = read_gamma_record(record);
    EXPECT_EQ(back.source[int(gamma_curve::composite)], curve_source::stored);
    EXPECT_EQ(back.points[int(gamma_curve::composite)].size(), 3u);
    // The two ends, (130, 101) taken over from the composite, and the point dragged to (200, 240).
    EXPECT_EQ(back.points[int(gamma_curve::red)].size(), 4u);
    EXPECT_EQ(back.preset, 3);
    // The record numbers channels differently from the dialog, where red is index 1.
    EXPECT_EQ(back.channel, 2) << "the record's red";
    curve_dialog again;
    // A fresh dialog has to rebuild the same curves from the record alone, at every level of every
    // channel.
    again.d.load_curve(record);
    for (int c = 0; c < tone_channel_count; ++c)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(tone_curve_value(again.d.curves().channels[std::size_t(c)], x),
                      tone_curve_value(a.d.curves().channels[std::size_t(c)], x))
                << c << " " << x;
}

TEST(ToneCurveDialog, CancelEndsWithTwo) {
    headless();
    curve_dialog a;
    a.d.load_curve(identity_gamma_record());
    kit::input::click(a.d.item(2));
    EXPECT_EQ(a.d.run_modal(nullptr), 2);
}

TEST(ToneCurveDialog, InvalidStoredPointsStartAsTheIdentity) {
    headless();
    custom_gamma_record record = identity_gamma_record();
    // Composite: ends in the wrong order; red: two points at one x; green: a count past 4.
    const key_points bad_composite = {{200, 0}, {50, 255}};
    const key_points bad_red = {{0, 0}, {255, 255}, {90, 30}, {90, 30}};
    unsigned char table[256];
    // The stored tables run backwards, so a dialog that fell back on them instead of the identity
    // would give 255 - x and fail below.
    for (int i = 0; i < 256; ++i) table[i] = static_cast<unsigned char>(255 - i);
    write_gamma_curve(record, gamma_curve::composite, bad_composite, table);
    write_gamma_curve(record, gamma_curve::red, bad_red, table);
    // The byte at 4 plus the curve's number holds its point count.
    record[4 + int(gamma_curve::green)] = 9;
    curve_dialog a;
    a.d.load_curve(record);
    for (int c = 0; c < tone_channel_count; ++c)
        for (int x = 0; x < 256; ++x)
            ASSERT_EQ(tone_curve_value(a.d.curves().channels[std::size_t(c)], x), x)
                << c << " " << x;
    EXPECT_EQ(a.d.curves().current, tone_composite);
}

TEST(ToneCurveDialog, TheListsAndLevelsOfTheDefaults) {
    headless();
    curve_dialog a;
    kit::window_handle presets = a.d.item(1009), channels = a.d.item(1017);
    ASSERT_EQ(kit::item_count(presets), 5);
    EXPECT_EQ(kit::item_text(presets, 2), tr("彩色负片") + " (RGB)");
    EXPECT_EQ(kit::item_count(channels), 4);
    EXPECT_EQ(kit::selection(presets), 0);
    EXPECT_EQ(kit::selection(channels), 0);
    a.choose(1009, 2);
    EXPECT_EQ(kit::selection(channels), 1) << "colour negative shows red";
    EXPECT_TRUE(a.d.curves().three_curves);
    // Colour negative holds red at 255 for low levels, so input 20 shows 255 as its output.
    kit::input::type(a.d.item(1018), "20", false);
    a.serve();
    EXPECT_EQ(kit::text(a.d.item(1019)), "255");
    // The reset button gives the current channel back its line.
    kit::input::click(a.d.item(1011));
    a.serve();
    EXPECT_EQ(tone_curve_value(a.d.curves().channels[tone_red], 20), 20);

    // Built by hand because curve_dialog passes true; with false the channel list has grey as its
    // one entry.
    dlg_gamma grey(nullptr, false);
    ASSERT_TRUE(grey.create(false));
    EXPECT_EQ(kit::item_count(grey.item(1017)), 1);
    EXPECT_EQ(kit::item_text(grey.item(1017), 0), tr("灰"));
    kit::destroy_dialog(grey.hwnd());
}

TEST(ToneCurveDialog, ThePaintedCurveFollowsThePoints) {
    headless();
    curve_dialog a;
    a.choose(1009, 1);  // negative: from top-left to bottom-right
    const kit::canvas c = kit::painted(a.d.hwnd());
    const kit::rect r = a.d.curve_rect();
    // Negative turns 128 into 127, so the white curve crosses this pixel. The pixel at level 148
    // in the same column must not be white, which rules out an area that is white all over.
    EXPECT_EQ(c.at(r.left + 128, r.bottom - 127), kit::rgb(255, 255, 255));
    EXPECT_NE(c.at(r.left + 128, r.bottom - 128 - 20), kit::rgb(255, 255, 255));
}
