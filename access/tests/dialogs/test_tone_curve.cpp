// The tone-curve model: fitting and evaluation, point picking and dragging, the channel switch
// and the presets.
#include <gtest/gtest.h>

#include "dialogs/tone_curve.h"

using namespace qarn::sane::dialogs;

namespace {

// Checks the tone-curve model directly, with no window: channels are built from point lists or
// presets and read back level by level through tone_curve_value. channel_with replaces the points
// after the reset, so it has to fit the coefficients again before the curve can be evaluated.
// Picking sets the channel's selected point and its two neighbours, dragging acts on that
// selection and releasing clears it, so the tests call them in that order. In a point list the two
// ends come first, at indices 0 and 1, and the inner points follow from index 2 by rising x.
tone_channel channel_with(std::vector<tone_point> points) {
    tone_channel c;
    reset_tone_channel(c, 0xFFFFFF);
    c.points = std::move(points);
    c.coefficients = fit_tone_curve(c);
    return c;
}

}  // namespace

TEST(ToneCurve, AResetChannelIsTheIdentity) {
    tone_channel c;
    reset_tone_channel(c, 0x0000FF);
    EXPECT_EQ(c.colour, 0x0000FFu);
    EXPECT_EQ(c.selected, -1);
    for (int x = 0; x < 256; ++x) ASSERT_EQ(tone_curve_value(c, x), x);
}

TEST(ToneCurve, PresetsGiveTheirCurves) {
    struct sample {
        int channel, x, y;
    };
    struct preset_case {
        int preset;
        int current;
        bool three;
        // For colour negative, red is 255 up to level 33 and 0 from 185 on. A straight line
        // between those would give about 111 at 119, so the expected 127 also pins the bend.
        std::vector<sample> samples;
    } cases[] = {
        {1,
         tone_composite,
         false,
         {{tone_composite, 0, 255}, {tone_composite, 100, 155}, {tone_composite, 255, 0}}},
        {3,
         tone_composite,
         false,
         {{tone_composite, 130, 101}, {tone_composite, 0, 0}, {tone_composite, 255, 255}}},
        {4, tone_composite, false, {{tone_composite, 103, 125}}},
        {2,
         tone_red,
         true,
         {{tone_red, 0, 255},
          {tone_red, 33, 255},
          {tone_red, 119, 127},
          {tone_red, 185, 0},
          {tone_red, 255, 0},
          {tone_green, 28, 255},
          {tone_green, 10, 255},
          {tone_green, 132, 0},
          {tone_green, 200, 0},
          {tone_blue, 25, 255},
          {tone_blue, 108, 0},
          {tone_blue, 240, 0}}},
    };
    for (const preset_case& p : cases) {
        tone_curves curves;
        // Starting on green with three curves on makes presets 1, 3 and 4 prove that they switch
        // both settings back.
        curves.current = tone_green;
        curves.three_curves = true;
        curves.apply_preset(p.preset);
        EXPECT_EQ(curves.current, p.current) << p.preset;
        EXPECT_EQ(curves.three_curves, p.three) << p.preset;
        for (const sample& s : p.samples)
            EXPECT_EQ(tone_curve_value(curves.channels[std::size_t(s.channel)], s.x), s.y)
                << "preset " << p.preset << " channel " << s.channel << " x " << s.x;
    }
    // Negative: 255 - x everywhere; darker and lighter stay inside 0..255.
    tone_curves curves;
    curves.apply_preset(1);
    for (int x = 0; x < 256; ++x) ASSERT_EQ(tone_curve_value(curves.active(), x), 255 - x);
    for (int preset : {3, 4}) {
        curves.apply_preset(preset);
        for (int x = 0; x < 256; ++x) {
            const int v = tone_curve_value(curves.active(), x);
            ASSERT_TRUE(v >= 0 && v <= 255) << preset << " " << x;
        }
    }
}

TEST(ToneCurve, SixPointsPassThroughEveryPoint) {
    const std::vector<tone_point> points = {{0, 0},   {255, 255}, {40, 90},
                                            {90, 60}, {160, 200}, {220, 180}};
    // Each n takes a prefix of the list: 3 is the two ends plus (40, 90), 6 is all of them. The y
    // values rise and fall, so the fit can't rely on a rising curve.
    for (std::size_t n = 3; n <= points.size(); ++n) {
        const tone_channel c = channel_with(
            std::vector<tone_point>(points.begin(), points.begin() + std::ptrdiff_t(n)));
        for (std::size_t i = 0; i < n; ++i)
            EXPECT_EQ(tone_curve_value(c, points[i].x), points[i].y) << n << " points, point " << i;
    }
}

TEST(ToneCurve, PickingSelectsOrInsertsOnTheCurve) {
    tone_channel c = channel_with({{0, 0}, {255, 255}, {100, 140}});
    // Read before the pick, which adds a point and so changes what the curve is computed from.
    const int before = tone_curve_value(c, 50);
    EXPECT_EQ(pick_tone_point(c, 50), 2) << "inserted before the point at 100";
    EXPECT_EQ(c.points.size(), 4u);
    EXPECT_EQ(c.points[2].x, 50);
    EXPECT_EQ(tone_curve_value(c, 50), before) << "the new point lies on the old curve";
    // left and right are indices into points, not levels: 0 is the end at x 0, and 3 is the point
    // at 100, pushed up from index 2 by the insertion.
    EXPECT_EQ(c.left, 0);
    EXPECT_EQ(c.right, 3);
    EXPECT_EQ(pick_tone_point(c, 100), 3) << "an existing point is selected";
    EXPECT_EQ(c.points.size(), 4u);
    EXPECT_EQ(c.left, 2);
    EXPECT_EQ(c.right, 1);
    // The ends can't be picked, nor can levels outside 0..255, and no point is added for them.
    for (int x : {0, 255, -4, 300}) EXPECT_EQ(pick_tone_point(c, x), -1) << x;
    EXPECT_EQ(c.points.size(), 4u);

    tone_channel full =
        channel_with({{0, 0}, {255, 255}, {40, 50}, {80, 90}, {120, 130}, {160, 170}});
    EXPECT_EQ(pick_tone_point(full, 100), -1) << "six points leave no room";
    EXPECT_EQ(full.points.size(), 6u);
    EXPECT_EQ(pick_tone_point(full, 120), 4);
}

TEST(ToneCurve, DraggingStopsOneLevelShortOfANeighbour) {
    tone_channel c = channel_with({{0, 0}, {255, 255}, {60, 60}, {120, 120}});
    ASSERT_EQ(pick_tone_point(c, 120), 3);
    // The left neighbour is at 60, so x stops at 61 while y takes the full 200. The next drag
    // stops at 254, below the end at 255.
    move_selected_point(c, 30, 200);
    EXPECT_EQ(c.points[3].x, 61);
    EXPECT_EQ(c.points[3].y, 200);
    move_selected_point(c, 255, 10);
    EXPECT_EQ(c.points[3].x, 254);
    EXPECT_EQ(tone_curve_value(c, 254), 10);
    release_tone_point(c);
    EXPECT_EQ(c.selected, -1);
    move_selected_point(c, 100, 100);
    EXPECT_EQ(c.points[3].x, 254) << "nothing moves once released";
}

TEST(ToneCurve, AnUntouchedChannelTakesOverTheCurveLeft) {
    tone_curves curves;
    pick_tone_point(curves.active(), 64);
    move_selected_point(curves.active(), 64, 128);
    release_tone_point(curves.active());
    curves.select_channel(tone_red);
    EXPECT_EQ(curves.current, tone_red);
    EXPECT_EQ(curves.active().colour, 0x0000FFu);
    EXPECT_EQ(tone_curve_value(curves.active(), 64), 128);
    // A channel changed already keeps its own curve.
    curves.apply_preset(1);
    // The preset went to the composite, which now gives 191 at level 64 and 255 at 0. Reading 128
    // and 0 shows that red did not take it over a second time.
    curves.select_channel(tone_red);
    EXPECT_EQ(tone_curve_value(curves.active(), 64), 128);
    EXPECT_EQ(tone_curve_value(curves.active(), 0), 0);
}
