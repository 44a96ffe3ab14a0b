/*
 * Checks the animation's timing and geometry through functions that take plain values, so no
 * window or running clock is set up here. Tables of literal inputs and expected results cover the
 * work of one tick, the hover mode, the pointer test, the band positions and the two decisions on
 * whether to go on ticking or wait to fade. The spin test instead feeds each result back in as the
 * next input. The tests share no state and can run in any order, and a trace in each table loop
 * tells which row failed.
 */
#include <gtest/gtest.h>

#include "app/animation_clock.h"
#include "app/idle_fade.h"
#include "keys/typing_choices.h"
#include "render/background_effects.h"
#include "render/hover_mode.h"
#include "render/key_face.h"

namespace {

TEST(TickPlan, RunsEachStepOnItsDivisorOfTheTick)
{
    // The rows tell divisors apart by using ticks that meet some and miss others. Tick 4 brings
    // noise but no pointer test, while tick 16 brings both. Tick 6 is even but not a multiple of
    // 4, so it refreshes without noise. The idle spin steps at 6 in HOVER_KEY but not at 2 in
    // HOVER_AWAY, so it depends on the mode as well as on the tick.
    const struct {
        // The last row holds the largest value of this type, 4294967295. It is a constant that
        // fits, so the braces accept it without a narrowing error. It leaves 7 when divided by 8,
        // hence the same offset as tick 7.
        UINT32 n;
        bool effects;
        UINT mode;
        bool pointer, target, noise, refresh, idleStep, hoverStep, keys;
        // Moves on by 8 a tick and wraps at 64: tick 7 gives 56, and tick 16 gives 128, which
        // wraps to 0. It is expected with and without effects.
        UINT offset;
    } cases[] = {
        // n, effects, mode: pointer target noise refresh idle hover keys, band offset
        {1, true, HOVER_AWAY, false, false, false, false, false, false, true, 8},
        {2, true, HOVER_AWAY, false, false, false, true, false, false, true, 16},
        {4, true, HOVER_AWAY, false, false, true, true, false, false, true, 32},
        {16, true, HOVER_AWAY, true, true, true, true, false, false, true, 0},
        {32, true, HOVER_BODY, true, true, true, true, true, true, true, 0},
        {7, true, HOVER_BODY, false, false, false, false, false, true, true, 56},
        {7, true, HOVER_KEY, false, false, false, false, false, true, true, 56},
        {6, true, HOVER_KEY, false, false, false, true, true, true, true, 48},
        {1, false, HOVER_OFF, false, false, false, false, false, false, false, 8},
        {2, false, HOVER_OFF, false, false, false, true, false, false, false, 16},
        {4, false, HOVER_OFF, false, false, false, true, false, false, false, 32},
        {16, false, HOVER_OFF, false, true, false, true, false, false, false, 0},
        {32, false, HOVER_OFF, false, true, false, true, false, false, false, 0},
        {0x100000000ull - 1, true, HOVER_BODY, false, false, false, false, false, true, true, 56},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "n " << c.n << " effects " << c.effects << " mode " << c.mode);
        TickPlan plan = planTick(c.n, c.effects, c.mode);
        EXPECT_EQ(plan.pointerTest, c.pointer);
        EXPECT_EQ(plan.targetRefresh, c.target);
        EXPECT_EQ(plan.skinNoise, c.noise);
        EXPECT_EQ(plan.backBufferRefresh, c.refresh);
        EXPECT_EQ(plan.idleSpinStep, c.idleStep);
        EXPECT_EQ(plan.hoverSpinStep, c.hoverStep);
        EXPECT_EQ(plan.keyRepaints, c.keys);
        EXPECT_EQ(plan.bandOffset, c.offset);
        // Worked out from n instead of being kept in the table, so a new row needs no column for
        // it.
        EXPECT_EQ(plan.evenTick, c.n % 2 == 0);
    }
}

// The caller keeps the angle and passes it back in. 355 is the edge case: 355 + 5 would be 360,
// which has to come back as 0.
TEST(Spin, TurnsInStepsOfFiveAndNeverReaches360)
{
    EXPECT_EQ(stepSpin(0), 5u);
    EXPECT_EQ(stepSpin(350), 355u);
    EXPECT_EQ(stepSpin(355), 0u);
    UINT angle = 0;
    for (int i = 0; i < 72; ++i) {
        angle = stepSpin(angle);
        // Checked after every step, since the final 0 alone would not show that an angle on the
        // way had reached 360. ASSERT ends the test at the first bad angle.
        ASSERT_LT(angle, 360u);
    }
    EXPECT_EQ(angle, 0u); // one full turn in 72 steps
}

TEST(HoverMode, FollowsEveryEventWithAndWithoutEffects)
{
    const struct {
        HoverEvent event;
        // A hit sets the mode whatever it was before, but HOVER_POINTER_INSIDE depends on it:
        // HOVER_AWAY becomes HOVER_BODY, while HOVER_KEY stays, so a pointer still inside does not
        // undo a key hit. Without effects every row ends in HOVER_OFF, even from a mode that only
        // effects bring about.
        UINT before, on, off;
    } cases[] = {
        {HOVER_AT_START, HOVER_OFF, HOVER_AWAY, HOVER_OFF},
        {HOVER_ON_BODY_HIT, HOVER_KEY, HOVER_BODY, HOVER_OFF},
        {HOVER_ON_BODY_HIT, HOVER_AWAY, HOVER_BODY, HOVER_OFF},
        {HOVER_ON_KEY_HIT, HOVER_BODY, HOVER_KEY, HOVER_OFF},
        {HOVER_ON_KEY_HIT, HOVER_AWAY, HOVER_KEY, HOVER_OFF},
        {HOVER_POINTER_OUTSIDE, HOVER_KEY, HOVER_AWAY, HOVER_OFF},
        {HOVER_POINTER_OUTSIDE, HOVER_BODY, HOVER_AWAY, HOVER_OFF},
        {HOVER_POINTER_INSIDE, HOVER_AWAY, HOVER_BODY, HOVER_OFF},
        {HOVER_POINTER_INSIDE, HOVER_BODY, HOVER_BODY, HOVER_OFF},
        {HOVER_POINTER_INSIDE, HOVER_KEY, HOVER_KEY, HOVER_OFF},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "event " << c.event << " from " << c.before);
        EXPECT_EQ(nextHoverMode(c.event, c.before, true), c.on);
        EXPECT_EQ(nextHoverMode(c.event, c.before, false), c.off);
    }
}

TEST(HoverMode, PointerTestCountsTheWholeRectangleHalfOpen)
{
    // The left and top edges belong to the rectangle, the right and bottom ones do not: x 449 is
    // inside and 450 outside, y 344 inside and 345 outside.
    const RECT keypad = {100, 100, 450, 345};
    const struct {
        LONG x, y;
        bool inside;
    } cases[] = {
        {100, 100, true},  {449, 344, true}, {450, 200, false},
        {200, 345, false}, {99, 200, false}, {101, 101, true}, // a rounded corner counts as inside
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.x << "," << c.y);
        EXPECT_EQ(pointIsInside({c.x, c.y}, keypad), c.inside);
    }
}

TEST(BandRectangles, SlideWithTheOffsetAndStayInsideTheStrip)
{
    // The first left edge is the offset plus 1 and the others follow 54 apart, so offset 8 gives 9
    // to 9 + 6 * 54 = 333. At offset 16 a seventh would start at 341, too near the end of the
    // strip, and the count drops to 6.
    const struct {
        UINT offset;
        UINT count;
        int first, last;
    } cases[] = {
        {0, 7, 1, 325},   {8, 7, 9, 333},   {16, 6, 17, 287}, {24, 6, 25, 295},
        {32, 6, 33, 303}, {40, 6, 41, 311}, {48, 6, 49, 319}, {56, 6, 57, 327},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << "offset " << c.offset);
        int lefts[BAND_RECT_MAX];
        UINT count = bandRectangleLefts(c.offset, lefts);
        // Has to stop the test on a mismatch, because count indexes the array below. A count of 0
        // would make the unsigned count - 1 wrap round, and entries past the count may be
        // uninitialized.
        ASSERT_EQ(count, c.count);
        EXPECT_EQ(lefts[0], c.first);
        EXPECT_EQ(lefts[count - 1], c.last);
        for (UINT i = 1; i < count; ++i)
            EXPECT_EQ(lefts[i] - lefts[i - 1], 54);
        // The left edge is itself a drawn column, hence the - 1.
        EXPECT_LE(lefts[count - 1] + BAND_RECT_WIDTH - 1, 342); // rightmost column drawn
    }
}

} // namespace

namespace {

// The clock ticks on for the full build's animation on the screen, or for
// typing that waits; an idle keypad, minimized or still, lets it stop.
TEST(ClockKeepsTicking, OnlyWhileSomethingMovesOrIsWaitedFor)
{
    // Waiting typing is enough by itself, even when minimized. Otherwise it takes effects and a
    // keypad that is not minimized, as the second and last rows show by having just one of the
    // two.
    const struct Row {
        bool effects, iconic, typingWaits, ticks;
    } rows[] = {
        {true, false, false, true},   // the full build on the screen
        {true, true, false, false},   // the full build minimized
        {false, false, false, false}, // the plain build, still
        {false, false, true, true},   // a rest or a scan
        {true, true, true, true},     // a box's button rested on, keypad minimized
        {false, true, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "effects " << row.effects << ", minimized "
                                        << row.iconic << ", typing waits " << row.typingWaits);
        EXPECT_EQ(clockKeepsTicking(row.effects, row.iconic, row.typingWaits), row.ticks);
    }
}

// The fade waits only while chosen and typing by clicking, with no box over
// the keypad, the keypad on the screen and its own menu closed.
TEST(FadeMayWait, OnlyWhileNothingKeepsTheKeypadInUse)
{
    // The first row meets every condition. The next six each change one input from it, so a
    // failure there points at a single condition; the last changes two.
    const struct Row {
        const char *name;
        bool chosen;
        UINT mode;
        // enabled is false where a box is open over the keypad, so it has the opposite sense to
        // iconic and menuOpen, which must be false for the fade to wait.
        bool enabled, iconic, menuOpen, waits;
    } rows[] = {
        {"chosen, clicking, idle", true, TYPING_CLICK, true, false, false, true},
        {"not chosen", false, TYPING_CLICK, true, false, false, false},
        {"typing by rest", true, TYPING_REST, true, false, false, false},
        {"scanning", true, TYPING_SCAN, true, false, false, false},
        {"a box open over it", true, TYPING_CLICK, false, false, false, false},
        {"minimized", true, TYPING_CLICK, true, true, false, false},
        {"its menu open", true, TYPING_CLICK, true, false, true, false},
        {"its menu open, not chosen", false, TYPING_CLICK, true, false, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fadeMayWait(row.chosen, row.mode, row.enabled, row.iconic, row.menuOpen),
                  row.waits);
    }
}

} // namespace
