// How the frame is made and shown, read back pixel by pixel: the pixels
// written straight into surface memory against the same draws through
// SetPixel, what a tick copies to the screen, and a keypad shown again after
// a minimized while.
#include <windows.h>

#include <vector>

#include "keypad_fixture.h"

#include "app/animation_clock.h"
#include "keys/app_instance.h"
#include "keys/build_settings.h"
#include "keys/key_table.h"
#include "render/drawing_surfaces.h"
#include "render/hover_mode.h"
#include "render/key_face.h"
#include "render/palette.h"
#include "res/resource_ids.h"

namespace {

constexpr COLORREF MAGENTA = RGB(255, 0, 255);

void fillKeypad(HWND keypad, COLORREF colour)
{
    HDC dc = GetDCEx(keypad, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    SelectObject(dc, GetStockObject(DC_BRUSH));
    SetDCBrushColor(dc, colour);
    PatBlt(dc, 0, 0, 350, 245, PATCOPY);
    ReleaseDC(keypad, dc);
}

Pixels frame() { return capturePixels(FrameSurface.dc, 0, 0, 350, 245); }

class FrameCost : public KeypadTest {
  protected:
    void SetUp() override
    {
        KeypadTest::SetUp();
        showStoppedKeypad();
    }
    void showStoppedKeypad()
    {
        makeKeypad();
        restoreKeypad();
        stopClock();
        pumpPending();
    }
};

#ifndef ORVIX_PLAIN_BUILD

// A surface made the way the loader and CreateCompatibleBitmap make them,
// drawn into with SetPixel: the path the memory writes replace.
struct ReferenceSurface {
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;

    explicit ReferenceSurface(HBITMAP made) : bitmap(made)
    {
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        ReleaseDC(nullptr, screen);
        previous = SelectObject(dc, bitmap);
    }
    ~ReferenceSurface()
    {
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
    }
    ReferenceSurface(const ReferenceSurface &) = delete;
    ReferenceSurface &operator=(const ReferenceSurface &) = delete;

    static HBITMAP compatible(int width, int height)
    {
        HDC screen = GetDC(nullptr);
        HBITMAP bitmap = CreateCompatibleBitmap(screen, width, height);
        ReleaseDC(nullptr, screen);
        return bitmap;
    }
};

// Over a key, with the last key of the table pressed, for 12 ticks: the skin's
// noise, the back buffer's sparkles and the pressed key's speckles are, after
// every tick, the pixels that SetPixel gives for the same draws.
TEST_F(FrameCost, PixelsWrittenIntoMemoryAreThoseOfSetPixel)
{
    ReferenceSurface skin(static_cast<HBITMAP>(
        LoadImageW(appInstance, MAKEINTRESOURCEW(IDB_SKIN), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR)));
    ReferenceSurface back(ReferenceSurface::compatible(350, 245));
    ReferenceSurface tile(ReferenceSurface::compatible(30, 30));
    const Pixels bandMask = loadResourceBitmapPixels(IDB_BAND_MASK);
    ASSERT_EQ(bandMask.width, 350);

    const UINT index = KEY_COUNT - 1; // composed last, so the tile keeps its speckles
    KeyEntry &key = keyTable[index];
    const COLORREF *shades = &palette.GroupShades[key.group * 3];
    key.anim = ANIM_PRESSED;
    key.animSteps = 5;
    hoveredKey = index;
    UINT steps = 5;
    tickCount = 0;
    randomState = 4242;
    for (UINT32 n = 1; n <= 12; ++n) {
        SCOPED_TRACE(testing::Message() << "tick " << n);
        hoverMode = HOVER_KEY;
        const UINT32 before = randomState;
        tick();
        const UINT32 after = randomState;

        // The same draws again, through SetPixel.
        randomState = before;
        if (n % 4 == 0)
            for (int i = 0; i < 8000; ++i) {
                const int x = static_cast<int>(nextRandom() % 350);
                const int y = static_cast<int>(nextRandom() % 245);
                const UINT grey = nextRandom() & 0x3F;
                SetPixel(skin.dc, x, y, grey * 0x010101);
            }
        if (n % 2 == 0) {
            BitBlt(back.dc, 0, 0, 350, 245, skin.dc, 0, 0, SRCCOPY);
            for (int i = 0; i < 140; ++i) {
                const int x = static_cast<int>(nextRandom() % 350);
                const int y = static_cast<int>(nextRandom() % 245);
                SetPixel(back.dc, x, y, palette.SparkColor);
            }
        }
        if (steps != 0 || n % 2 == 0) { // pressed: medium shade speckled with the light one
            SelectObject(tile.dc, GetStockObject(DC_BRUSH));
            SetDCBrushColor(tile.dc, shades[1]);
            PatBlt(tile.dc, 0, 0, 30, 30, PATCOPY);
            for (int i = 0; i < 400; ++i) {
                const int row = static_cast<int>(nextRandom() % 28);
                const int column = static_cast<int>(nextRandom() % 28);
                SetPixel(tile.dc, column, row, shades[2]);
            }
            if (steps > 0)
                --steps;
        }
        ASSERT_EQ(randomState, after) << "the tick drew another number of values";
        randomState = after;

        const Pixels wantSkin = capturePixels(skin.dc, 0, 0, 350, 245);
        const Pixels wantBack = capturePixels(back.dc, 0, 0, 350, 245);
        const Pixels wantTile = capturePixels(tile.dc, 0, 0, 30, 30);
        const Pixels gotSkin = capturePixels(SkinSurface.dc, 0, 0, 350, 245);
        const Pixels gotBack = capturePixels(BackBuffer.dc, 0, 0, 350, 245);
        const Pixels gotTile = capturePixels(TileSurface.dc, 0, 0, 30, 30);
        EXPECT_TRUE(gotSkin.data == wantSkin.data) << "skin noise";
        if (n >= 2) {
            int wrong = 0;
            for (int y = 0; y < 245; ++y)
                for (int x = 0; x < 350; ++x) {
                    const bool bandInk = (y < 25 || y >= 220) &&
                                         bandMask.at(x, y < 25 ? y : y - 220) == RGB(0, 0, 0);
                    wrong += !bandInk && gotBack.at(x, y) != wantBack.at(x, y);
                }
            EXPECT_EQ(wrong, 0) << "sparkles";
        }
        EXPECT_TRUE(gotTile.data == wantTile.data) << "speckles";
        EXPECT_EQ(key.animSteps, steps);
    }
}

#endif

// Puts the keypad's picture under magenta, runs one tick and tells which
// pixels it copied: a copied pixel shows the new frame, any other stays
// magenta; every pixel that changed in the frame must have been copied.
struct PresentedArea {
    int presented = 0;
    int changed = 0;
    int stale = 0;   // changed in the frame, not on the screen
    int foreign = 0; // neither magenta nor the frame
    RECT bounds = {350, 245, 0, 0};
};

PresentedArea tickUnderMagenta(HWND keypad)
{
    const Pixels before = frame();
    fillKeypad(keypad, MAGENTA);
    onAnimationTick(keypad, WM_TIMER, ANIMATION_TIMER_ID, 0);
    const Pixels after = frame();
    const Pixels shown = shownKeypad(keypad);
    const std::vector<bool> inside = keypadShape(keypad);
    PresentedArea result;
    for (int y = 0; y < 245; ++y)
        for (int x = 0; x < 350; ++x) {
            if (!inside[y * 350 + x])
                continue;
            const bool changed = after.at(x, y) != before.at(x, y);
            result.changed += changed;
            if (shown.at(x, y) == MAGENTA) {
                result.stale += changed;
                continue;
            }
            ++result.presented;
            result.foreign += shown.at(x, y) != after.at(x, y);
            result.bounds = {std::min<LONG>(result.bounds.left, x),
                             std::min<LONG>(result.bounds.top, y),
                             std::max<LONG>(result.bounds.right, x + 1),
                             std::max<LONG>(result.bounds.bottom, y + 1)};
        }
    return result;
}

// A tick that changes nothing in the frame copies nothing to the screen; one
// that changes a part copies that part, and no pixel that changed is left out.
TEST_F(FrameCost, ATickCopiesOnlyWhatChangedAndNothingWhenNothingDid)
{
    const RECT whole = {0, 0, 350, 245};
    const RECT pressedKey = {keyTable[9].x, keyTable[9].y, keyTable[9].x + 30, keyTable[9].y + 30};
    struct Row {
        const char *name;
        UINT mode; // in the full build
        UINT32 n;  // the tick looked at
        bool pressed;
        bool changes;
        RECT within; // where the copied pixels may lie
    } rows[] = {
        {"pointer away, between two noises (odd)", HOVER_AWAY, 5, false, false, whole},
        {"pointer away, between two noises (even)", HOVER_AWAY, 6, false, false, whole},
        {"pointer away, the noise", HOVER_AWAY, 8, false, true, whole},
        {"over a key, odd tick", HOVER_KEY, 7, false, false, whole},
        {"over a key, odd tick, a key pressed", HOVER_KEY, 7, true, true, pressedKey},
        {"over the body, odd tick: the band rectangles slide", HOVER_BODY, 7, false, true, whole},
        {"over the body, even tick", HOVER_BODY, 10, false, true, whole},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const UINT mode = effectsEnabled ? row.mode : UINT(HOVER_OFF);
        KeyEntry &key = keyTable[9];
        key.anim = row.pressed ? ANIM_PRESSED : ANIM_IDLE;
        key.animSteps = row.pressed ? 5 : 0;
        hoveredKey = row.pressed ? 9 : NO_KEY;
        hoverMode = mode;
        tickCount = row.n - 2;
        onAnimationTick(keypad, WM_TIMER, ANIMATION_TIMER_ID, 0); // the screen takes the frame
        hoverMode = mode;

        const PresentedArea area = tickUnderMagenta(keypad);
        EXPECT_EQ(area.stale, 0) << "changed pixels that were not copied";
        EXPECT_EQ(area.foreign, 0);
        if (!effectsEnabled || !row.changes) {
            EXPECT_EQ(area.changed, 0) << "the frame changed";
            EXPECT_EQ(area.presented, 0) << "an unchanged frame was copied";
            continue;
        }
        ASSERT_GT(area.changed, 0);
        EXPECT_GE(area.bounds.left, row.within.left);
        EXPECT_GE(area.bounds.top, row.within.top);
        EXPECT_LE(area.bounds.right, row.within.right);
        EXPECT_LE(area.bounds.bottom, row.within.bottom);
        if (row.mode == HOVER_BODY && row.n % 2) {
            // Only the bands moved: the rows between them stay as they were.
            const Pixels shown = shownKeypad(keypad);
            int copiedBetween = 0;
            for (int y = 25; y < 220; ++y)
                for (int x = 0; x < 350; ++x)
                    copiedBetween += shown.at(x, y) != MAGENTA; // the corners lie in the bands
            EXPECT_EQ(copiedBetween, 0);
        }
    }
    keyTable[9].anim = ANIM_IDLE;
    keyTable[9].animSteps = 0;
    hoveredKey = NO_KEY;
}

// The system's repaint means the screen may hold anything: the next tick,
// even one that changes nothing, shows the whole frame.
TEST_F(FrameCost, AfterTheSystemRepaintsTheNextTickShowsTheWholeFrame)
{
    hoverMode = effectsEnabled ? UINT(HOVER_AWAY) : UINT(HOVER_OFF);
    tickCount = 4;
    tick(); // n = 5
    fillKeypad(keypad, MAGENTA);
    RedrawWindow(keypad, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
    fillKeypad(keypad, MAGENTA); // what the repaint left is lost again
    tick();                      // n = 6: nothing changed in the frame
    const Pixels shown = shownKeypad(keypad);
    const Pixels want = frame();
    const std::vector<bool> inside = keypadShape(keypad);
    int wrong = 0;
    for (int y = 0; y < 245; ++y)
        for (int x = 0; x < 350; ++x)
            wrong += inside[y * 350 + x] && shown.at(x, y) != want.at(x, y);
    EXPECT_EQ(wrong, 0);
}

// A keypad minimized for some ticks goes on from where it stood once it is
// shown again: after the same ticks on the screen it shows exactly what a
// keypad never minimized shows, whole, and the random source stands at the
// same place (no draw was spent on a keypad that nobody saw).
TEST_F(FrameCost, AKeypadShownAgainGoesOnFromWhereItStood)
{
    struct Row {
        UINT mode;
        int ticks;
    } rows[] = {{HOVER_AWAY, 6}, {HOVER_AWAY, 7}, {HOVER_BODY, 6}, {HOVER_BODY, 7}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "mode " << row.mode << ", " << row.ticks << " ticks");
        Pixels shown[2];
        UINT32 random[2];
        for (int minimized = 0; minimized < 2; ++minimized) {
            destroyKeypad();
            showStoppedKeypad();
            tick(); // the screen takes the frame
            randomState = 777;
            tickCount = 0;
            idleSpin = hoverSpin = 0;
            if (minimized) {
                CloseWindow(keypad);
                ASSERT_TRUE(pumpUntil([this] { return IsIconic(keypad) != 0; }));
                tick(20);
                restoreKeypad();
                stopClock(); // the restore asked for ticks; this test makes them
            }
            for (int i = 0; i < row.ticks; ++i) {
                hoverMode = effectsEnabled ? row.mode : UINT(HOVER_OFF);
                tick();
            }
            pumpPending();
            shown[minimized] = shownKeypad(keypad);
            random[minimized] = randomState;
        }
        EXPECT_EQ(random[1], random[0]);
        const std::vector<bool> inside = keypadShape(keypad);
        int wrong = 0;
        for (int y = 0; y < 245; ++y)
            for (int x = 0; x < 350; ++x)
                wrong += inside[y * 350 + x] && shown[1].at(x, y) != shown[0].at(x, y);
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
