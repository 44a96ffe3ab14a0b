// The animation clock driven tick by tick on a real keypad: bands, skin
// noise, sparkles, key repaints and the pointer test, read back from the
// keypad's own surfaces.
#include <windows.h>

#include <vector>

#include "keypad_fixture.h"

#include "app/animation_clock.h"
#include "keys/build_settings.h"
#include "keys/key_table.h"
#include "render/drawing_surfaces.h"
#include "render/hover_mode.h"
#include "render/palette.h"
#include "res/resource_ids.h"

namespace {

constexpr COLORREF BLACK = RGB(0, 0, 0);

bool inBandRows(int y) { return y < 25 || y >= 220; }

// The band strip as drawBands composes it before the mask: the ground colour
// and, over the body, the outlined rectangles every 54 pixels from offset + 1.
Pixels expectedBand(COLORREF ground, bool rectangles, UINT offset)
{
    Pixels band;
    band.width = 350;
    band.height = 25;
    band.data.assign(350 * 25, ground);
    if (!rectangles)
        return band;
    for (int left = static_cast<int>(offset) + 1;; left += 54) {
        for (int y = 0; y < 24; ++y)
            for (int x = left; x < left + 10 && x < 350; ++x) {
                const bool edge = x == left || x == left + 9 || y == 0 || y == 23;
                band.at(x, y) = edge ? palette.BandEdgeInk : palette.SparkColor;
            }
        if (left + 54 + 10 >= 350)
            break;
    }
    return band;
}

class AnimationTest : public KeypadTest {
  protected:
    void SetUp() override
    {
        KeypadTest::SetUp();
        makeKeypad();
        restoreKeypad(); // a minimized keypad draws nothing
        stopClock();
        ASSERT_EQ(tickCount, 0u);
        mask = loadResourceBitmapPixels(IDB_BAND_MASK);
        skin = loadResourceBitmapPixels(IDB_SKIN);
        ASSERT_EQ(mask.width, 350);
        ASSERT_EQ(skin.width, 351);
    }

    Pixels backBuffer() const { return capturePixels(BackBuffer.dc, 0, 0, 350, 245); }
    Pixels skinSurface() const { return capturePixels(SkinSurface.dc, 0, 0, 350, 245); }
    bool maskInk(int x, int y) const { return mask.at(x, y < 25 ? y : y - 220) == BLACK; }

    // Pixels of the band rows under the mask's ink that differ from the band.
    int bandMismatches(const Pixels &back, const Pixels &band) const
    {
        int wrong = 0;
        for (int y = 0; y < 245; ++y) {
            if (!inBandRows(y))
                continue;
            for (int x = 0; x < 350; ++x)
                if (maskInk(x, y))
                    wrong += back.at(x, y) != band.at(x, y < 25 ? y : y - 220);
        }
        return wrong;
    }

    Pixels mask;
    Pixels skin;
};

#ifndef ORVIX_PLAIN_BUILD

TEST_F(AnimationTest, FirstTickLaysTheBandsOverTheUntouchedSkin)
{
    ASSERT_EQ(hoverMode, UINT(HOVER_AWAY));
    tick();
    const Pixels back = backBuffer();
    int wrongSkin = 0, wrongBand = 0, bandInk = 0;
    for (int y = 0; y < 245; ++y)
        for (int x = 0; x < 350; ++x) {
            if (inBandRows(y) && maskInk(x, y)) {
                ++bandInk;
                wrongBand += back.at(x, y) != palette.IdleInk;
            } else {
                wrongSkin += back.at(x, y) != skin.at(x, y);
            }
        }
    EXPECT_EQ(wrongSkin, 0);
    EXPECT_EQ(wrongBand, 0);
    EXPECT_GT(bandInk, 1000) << "the ornament shows in both bands";
    const Pixels surface = skinSurface();
    int skinChanged = 0;
    for (int y = 0; y < 245; ++y)
        for (int x = 0; x < 350; ++x)
            skinChanged += surface.at(x, y) != skin.at(x, y);
    EXPECT_EQ(skinChanged, 0) << "the bands go to the back buffer only";
}

// Every 4th tick 8000 grey pixels from the random source land in the skin and stay.
TEST_F(AnimationTest, SkinNoiseFollowsTheRandomSourceAndStays)
{
    tick(3);
    const Pixels before = skinSurface();
    int untouched = 0;
    for (int y = 0; y < 245; ++y)
        for (int x = 0; x < 350; ++x)
            untouched += before.at(x, y) == skin.at(x, y);
    EXPECT_EQ(untouched, 350 * 245) << "no noise before the 4th tick";

    const UINT32 state = randomState;
    tick(); // n = 4
    Pixels want = before;
    randomState = state;
    for (int i = 0; i < 8000; ++i) {
        const int x = static_cast<int>(nextRandom() % 350);
        const int y = static_cast<int>(nextRandom() % 245);
        const UINT grey = nextRandom() & 0x3F;
        want.at(x, y) = grey * 0x010101;
    }
    const Pixels noisy = skinSurface();
    int wrong = 0, changed = 0;
    for (size_t i = 0; i < want.data.size(); ++i) {
        wrong += noisy.data[i] != want.data[i];
        changed += noisy.data[i] != before.data[i];
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_GT(changed, 5000);

    tick(2); // n = 5, 6: the refresh copies the noisy skin; away from the keypad no sparkles
    EXPECT_TRUE(skinSurface().data == noisy.data);
    const Pixels back = backBuffer();
    int differs = 0;
    for (int y = 25; y < 220; ++y)
        for (int x = 0; x < 350; ++x)
            differs += back.at(x, y) != noisy.at(x, y);
    EXPECT_EQ(differs, 0);
}

// Bands every tick (rectangles only over the body), sparkles on even ticks over the keypad.
TEST_F(AnimationTest, BandsAndSparklesFollowTheHoverMode)
{
    struct Row {
        UINT mode;
        bool rectangles;
        bool sparkles;
    } rows[] = {{HOVER_AWAY, false, false}, {HOVER_BODY, true, true}, {HOVER_KEY, false, true}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "hover mode " << row.mode);
        tickCount = 0;
        for (UINT32 n = 1; n <= 8; ++n) {
            SCOPED_TRACE(testing::Message() << "tick " << n);
            hoverMode = row.mode;
            const UINT32 state = randomState;
            tick();
            ASSERT_EQ(hoverMode, row.mode);
            const Pixels back = backBuffer();
            EXPECT_EQ(
                bandMismatches(back, expectedBand(palette.IdleInk, row.rectangles, (n & 7) * 8)),
                0);
            if (n % 2)
                continue;

            // Even tick: the skin as it is now, plus the sparkles the random source placed.
            Pixels want = skinSurface();
            randomState = state;
            if (n % 4 == 0)
                for (int i = 0; i < 3 * 8000; ++i)
                    nextRandom();
            int sparkles = 0;
            if (row.sparkles) {
                for (int i = 0; i < 140; ++i) {
                    const int x = static_cast<int>(nextRandom() % 350);
                    const int y = static_cast<int>(nextRandom() % 245);
                    want.at(x, y) = palette.SparkColor;
                }
            }
            int wrong = 0;
            for (int y = 0; y < 245; ++y)
                for (int x = 0; x < 350; ++x) {
                    if (inBandRows(y) && maskInk(x, y))
                        continue;
                    wrong += back.at(x, y) != want.at(x, y);
                    sparkles += !inBandRows(y) && back.at(x, y) == palette.SparkColor;
                }
            EXPECT_EQ(wrong, 0);
            if (row.sparkles)
                EXPECT_GT(sparkles, 100);
            else
                EXPECT_EQ(sparkles, 0);
        }
    }
}

// A key with steps left is repainted on every tick, an idle one on even ticks only.
TEST_F(AnimationTest, AnimatingKeysRepaintEveryTickIdleOnesEveryOther)
{
    restoreKeypad();
    hoverMode = HOVER_KEY;
    KeyEntry &pressed = keyTable[5];
    KeyEntry &released = keyTable[6]; // no steps left: a paint makes it hovered
    pressed.anim = ANIM_PRESSED;
    pressed.animSteps = 5;
    released.anim = ANIM_RELEASED;
    released.animSteps = 0;

    tick(); // odd
    EXPECT_EQ(pressed.animSteps, 4u);
    EXPECT_EQ(released.anim, UINT(ANIM_RELEASED));
    tick(); // even
    EXPECT_EQ(pressed.animSteps, 3u);
    EXPECT_EQ(released.anim, UINT(ANIM_HOVERED));
    released.anim = ANIM_RELEASED;
    tick(); // odd
    EXPECT_EQ(pressed.animSteps, 2u);
    EXPECT_EQ(released.anim, UINT(ANIM_RELEASED));
    tick(2);
    EXPECT_EQ(pressed.animSteps, 0u);
    EXPECT_EQ(pressed.anim, UINT(ANIM_PRESSED));
    EXPECT_EQ(released.anim, UINT(ANIM_HOVERED));
}

#endif

// Without effects the skin stays as loaded and the clock never repaints a key.
TEST_F(AnimationTest, WithoutEffectsNothingMoves)
{
    restoreKeypad();
    if (BUILD_EFFECTS) {
        effectsEnabled = false; // the full build's code with the effects off
        hoverMode = HOVER_OFF;
    }
    ASSERT_FALSE(effectsEnabled);
    ASSERT_EQ(hoverMode, UINT(HOVER_OFF));
    KeyEntry &key = keyTable[9];
    key.anim = ANIM_RELEASED; // any paint would make it idle
    key.animSteps = 3;
    const UINT32 state = randomState;

    tick(64);
    EXPECT_EQ(tickCount, 64u);
    EXPECT_EQ(key.anim, UINT(ANIM_RELEASED));
    EXPECT_EQ(key.animSteps, 3u);
    EXPECT_EQ(randomState, state);
    EXPECT_EQ(hoverMode, UINT(HOVER_OFF));
    const Pixels surface = skinSurface();
    const Pixels back = backBuffer();
    int wrongSkin = 0, wrongBack = 0;
    for (int y = 0; y < 245; ++y)
        for (int x = 0; x < 350; ++x) {
            wrongSkin += surface.at(x, y) != skin.at(x, y);
            if (!(inBandRows(y) && maskInk(x, y)))
                wrongBack += back.at(x, y) != skin.at(x, y);
        }
    EXPECT_EQ(wrongSkin, 0);
    EXPECT_EQ(wrongBack, 0);
    EXPECT_EQ(bandMismatches(back, expectedBand(palette.BaseColor, false, 0)), 0);
}

// The pointer test: inside the window rectangle the body mode, unless on a key; outside, away.
TEST_F(AnimationTest, PointerTestFollowsTheWindowRectangle)
{
    restoreKeypad();
    RECT rect;
    GetWindowRect(keypad, &rect);
    ASSERT_EQ(rect.right - rect.left, 350);
    struct Row {
        POINT pointer;
        UINT from;
        UINT want;
    } rows[] = {
        {{rect.left + 175, rect.top + 120}, HOVER_AWAY, HOVER_BODY},
        {{rect.left + 175, rect.top + 120}, HOVER_BODY, HOVER_BODY},
        {{rect.left + 175, rect.top + 120}, HOVER_KEY, HOVER_KEY},
        {{rect.left, rect.top}, HOVER_AWAY, HOVER_BODY},
        {{rect.right - 1, rect.bottom - 1}, HOVER_AWAY, HOVER_BODY},
        {{rect.right, rect.top + 120}, HOVER_BODY, HOVER_AWAY},
        {{rect.left + 175, rect.bottom}, HOVER_KEY, HOVER_AWAY},
        {{rect.left - 1, rect.top + 120}, HOVER_BODY, HOVER_AWAY},
        {{1200, 1000}, HOVER_KEY, HOVER_AWAY},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "pointer " << row.pointer.x << "," << row.pointer.y
                                        << " from mode " << row.from);
        ASSERT_TRUE(SetCursorPos(row.pointer.x, row.pointer.y));
        POINT now;
        GetCursorPos(&now);
        ASSERT_EQ(now.x, row.pointer.x);
        ASSERT_EQ(now.y, row.pointer.y);
        hoverMode = BUILD_EFFECTS ? row.from : HOVER_OFF;
        updateHoverMode(keypad);
        EXPECT_EQ(hoverMode, BUILD_EFFECTS ? row.want : UINT(HOVER_OFF));
    }

    // The clock makes the test on every 16th tick only.
    SetCursorPos(rect.left + 175, rect.top + 120);
    hoverMode = BUILD_EFFECTS ? HOVER_AWAY : HOVER_OFF;
    tickCount = 0;
    tick(15);
    EXPECT_EQ(hoverMode, BUILD_EFFECTS ? UINT(HOVER_AWAY) : UINT(HOVER_OFF));
    tick();
    EXPECT_EQ(hoverMode, BUILD_EFFECTS ? UINT(HOVER_BODY) : UINT(HOVER_OFF));
    SetCursorPos(1200, 1000);
}

} // namespace
