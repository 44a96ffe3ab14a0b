/*
 * Checks how a key's look is planned from its animation state, remaining steps and group, and
 * which pixels the pie and the highlight frame cover. The plan also depends on globals: the hover
 * mode, the effects switch, two spin angles and the palette. The fixture sets these up before each
 * of its tests, except the hover mode, which its tests set for themselves. The pie and frame tests
 * go pixel by pixel and need no fixture.
 */
#include <gtest/gtest.h>

#include "keys/key_table.h"
#include "render/hover_mode.h"
#include "render/key_face.h"
#include "render/palette.h"

namespace {

class KeyFacePlanTest : public testing::Test {
  protected:
    // Runs before each fixture test, so the one that turns effects off cannot affect the next. The
    // two spins differ, so a planned rotation of 40 or 75 shows which one was taken.
    void SetUp() override
    {
        initPalette();
        effectsEnabled = true;
        idleSpin = 40;
        hoverSpin = 75;
    }
    // The shades lie in one flat array, three to a group: group 4, shade 1 is entry 13. With s
    // above 2 this would return a shade of a later group.
    COLORREF shade(UINT group, UINT s) { return palette.GroupShades[group * 3 + s]; }
};

TEST_F(KeyFacePlanTest, EachStateDrawsItsFigureAndStepsItsCounter)
{
    hoverMode = HOVER_KEY;
    const UINT g = GROUP_OPERATORS;
    // Input is anim and steps; the fields after them are the plan expected back. A pressed figure
    // gains corners as its steps run out, 10 - steps (5 steps give 5, 1 gives 9), and a released
    // one loses them, 5 + steps (5 give 10, 0 gives 5). In both the counter drops by one per plan
    // and stops at 0. At released 0 the state is already hovered, yet pen, rotation and corners
    // still follow the release.
    const struct {
        const char *name;
        UINT anim, steps;
        UINT state, counter;
        bool mesh;
        COLORREF pen;
        UINT rotation;
        int vertices;
        COLORREF fill;
        bool speckled;
        COLORREF speckle;
    } cases[] = {
        {"idle", ANIM_IDLE, 0, ANIM_IDLE, 0, false, palette.IdleInk, 40, 4, shade(g, 0), false, 0},
        {"hovered", ANIM_HOVERED, 2, ANIM_HOVERED, 2, false, palette.HoverInk, 75, 4, shade(g, 0),
         true, shade(g, 1)},
        {"pressed 5", ANIM_PRESSED, 5, ANIM_PRESSED, 4, true, palette.PressInk, 0, 5, shade(g, 1),
         true, shade(g, 2)},
        {"pressed 1", ANIM_PRESSED, 1, ANIM_PRESSED, 0, true, palette.PressInk, 0, 9, shade(g, 1),
         true, shade(g, 2)},
        {"pressed 0 keeps its mesh", ANIM_PRESSED, 0, ANIM_PRESSED, 0, true, palette.PressInk, 0,
         10, shade(g, 1), true, shade(g, 2)},
        {"released 5", ANIM_RELEASED, 5, ANIM_RELEASED, 4, true, palette.PressInk, 0, 10,
         shade(g, 0), true, shade(g, 1)},
        {"released 1", ANIM_RELEASED, 1, ANIM_RELEASED, 0, true, palette.PressInk, 0, 6,
         shade(g, 0), true, shade(g, 1)},
        {"released 0 turns hovered", ANIM_RELEASED, 0, ANIM_HOVERED, 0, false, palette.PressInk, 0,
         5, shade(g, 0), true, shade(g, 1)},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        KeyFacePlan plan = planKeyFace(c.anim, c.steps, g);
        EXPECT_EQ(plan.state, c.state);
        EXPECT_EQ(plan.counter, c.counter);
        EXPECT_EQ(plan.mesh, c.mesh);
        EXPECT_EQ(plan.pen, c.pen);
        EXPECT_EQ(plan.rotation, c.rotation);
        EXPECT_EQ(plan.vertexCount, c.vertices);
        EXPECT_EQ(plan.fill, c.fill);
        EXPECT_EQ(plan.speckled, c.speckled);
        // The speckle colour means something only on a speckled face; the idle row's 0 is a filler
        // and is not compared.
        if (c.speckled) {
            EXPECT_EQ(plan.speckle, c.speckle);
        }
    }
}

TEST_F(KeyFacePlanTest, AwayFromTheKeysEveryKeyIsIdleAndKeepsItsCounter)
{
    const struct {
        UINT mode;
        COLORREF fill;
    } modes[] = {
        {HOVER_OFF, palette.BaseColor},
        {HOVER_AWAY, palette.BaseColor},
        {HOVER_BODY, shade(GROUP_DIGITS, 0)},
    };
    for (const auto &m : modes) {
        // The hover mode overrides the animation: all three states must give the same idle plan,
        // and the 3 steps come back as 3 instead of counting down. Only the fill differs between
        // the modes.
        for (UINT anim : {ANIM_HOVERED, ANIM_PRESSED, ANIM_RELEASED}) {
            SCOPED_TRACE(testing::Message() << "mode " << m.mode << " anim " << anim);
            hoverMode = m.mode;
            KeyFacePlan plan = planKeyFace(anim, 3, GROUP_DIGITS);
            EXPECT_EQ(plan.state, ANIM_IDLE);
            EXPECT_EQ(plan.counter, 3u);
            EXPECT_FALSE(plan.mesh);
            EXPECT_EQ(plan.vertexCount, 5);
            EXPECT_EQ(plan.rotation, 40u);
            EXPECT_EQ(plan.pen, palette.IdleInk);
            EXPECT_EQ(plan.fill, m.fill);
            EXPECT_FALSE(plan.speckled);
        }
    }
}

TEST_F(KeyFacePlanTest, WithoutEffectsThePenIsTheBaseColourInEveryState)
{
    effectsEnabled = false;
    hoverMode = HOVER_KEY; // not reachable without effects, but the pen must not care
    for (UINT anim : {ANIM_IDLE, ANIM_HOVERED, ANIM_PRESSED, ANIM_RELEASED}) {
        SCOPED_TRACE(anim);
        EXPECT_EQ(planKeyFace(anim, 2, GROUP_COMMANDS).pen, palette.BaseColor);
    }
}

// A rest's pie fills the key's inscribed disc clockwise from twelve o'clock:
// a quarter is the top right, a half the right, the whole the disc.
TEST(KeyMarks, ThePieFillsTheDiscClockwiseFromTwelve)
{
    int disc = 0;
    for (int y = 0; y < KEY_SIZE; ++y) {
        for (int x = 0; x < KEY_SIZE; ++x) {
            // Measured from the pixel's centre, hence the 0.5. No centre falls on an axis of the
            // disc, so its four quarters hold equally many pixels, and disc / 4 and disc / 2 below
            // are exact.
            const double dx = x + 0.5 - 15, dy = y + 0.5 - 15;
            const bool inside = dx * dx + dy * dy <= 15.0 * 15.0;
            disc += inside;
            EXPECT_EQ(pieTurnAt(x, y) == PIE_OUTSIDE, !inside) << x << ", " << y;
        }
    }
    const struct Row {
        UINT progress;
        int minX, maxY; // every covered pixel within x >= minX and y <= maxY
        int count;
    } rows[] = {
        {0, 0, 29, 0},
        {250, 15, 14, disc / 4},
        {500, 15, 29, disc / 2},
        {PIE_FULL, 0, 29, disc},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.progress);
        int count = 0;
        for (int y = 0; y < KEY_SIZE; ++y) {
            for (int x = 0; x < KEY_SIZE; ++x) {
                // A pixel is filled when its turn is below the progress. PIE_OUTSIDE must
                // therefore not be below PIE_FULL, or the whole pie would spill into the key's
                // corners and the count would exceed disc.
                if (pieTurnAt(x, y) >= row.progress)
                    continue;
                ++count;
                EXPECT_GE(x, row.minX) << "at " << x << ", " << y;
                EXPECT_LE(y, row.maxY) << "at " << x << ", " << y;
            }
        }
        EXPECT_EQ(count, row.count);
    }
    // The first pixels filled stand right of twelve o'clock, the last left of it.
    EXPECT_LT(pieTurnAt(15, 0), 20u);
    // The centre of (14,0) lies about 2 degrees before twelve o'clock, a turn near 994 where 250
    // is a quarter; (15,0) lies as far past it, near 5.
    EXPECT_GT(pieTurnAt(14, 0), 980u);
    EXPECT_LT(pieTurnAt(15, 0), PIE_FULL);
}

// The scan's highlight is a frame two pixels wide along the key's edges.
TEST(KeyMarks, TheHighlightFramesTheKey)
{
    int count = 0;
    for (int y = 0; y < KEY_SIZE; ++y) {
        for (int x = 0; x < KEY_SIZE; ++x)
            count += highlightCovers(x, y);
    }
    // The whole square less what the frame encloses: 30 * 30 - 26 * 26 = 224 pixels. The count
    // shows a pixel too many or too few, and the points after it show where the frame lies.
    EXPECT_EQ(count, KEY_SIZE * KEY_SIZE - (KEY_SIZE - 4) * (KEY_SIZE - 4));
    EXPECT_TRUE(highlightCovers(0, 15) && highlightCovers(1, 15) && highlightCovers(28, 15) &&
                highlightCovers(15, 29));
    EXPECT_FALSE(highlightCovers(2, 2) || highlightCovers(27, 27) || highlightCovers(15, 15));
}

} // namespace
