// One animation tick as a whole on a shown keypad: the pointer test and what
// the same tick does with its result, the two spin schedules, the order of the
// random draws, and what the keypad and its keys show afterwards. Also the
// timer itself, a minimized keypad and the tick during a drag.
#include <windows.h>

#include <optional>
#include <vector>

#include "keypad_fixture.h"

#include "app/animation_clock.h"
#include "input/typing_modes.h"
#include "keys/build_settings.h"
#include "keys/key_table.h"
#include "render/drawing_surfaces.h"
#include "render/hover_mode.h"
#include "render/key_face.h"
#include "render/palette.h"
#include "res/resource_ids.h"

namespace {

constexpr COLORREF BLACK = RGB(0, 0, 0);

bool inBandRows(int y) { return y < 25 || y >= 220; }

[[maybe_unused]] Pixels windowPixels(HWND window, int width, int height)
{
    HDC dc = GetDC(window);
    Pixels pixels = capturePixels(dc, 0, 0, width, height);
    ReleaseDC(window, dc);
    return pixels;
}

// The key whose square holds a client point of the keypad, or NO_KEY.
[[maybe_unused]] UINT keyAt(int x, int y)
{
    for (UINT i = 0; i < KEY_COUNT; ++i) {
        const KeyEntry &key = keyTable[i];
        if (x >= key.x && x < key.x + KEY_SIZE && y >= key.y && y < key.y + KEY_SIZE)
            return i;
    }
    return NO_KEY;
}

// Draws count values from the generator as the noise, the sparkles and the speckles do.
[[maybe_unused]] void skipRandom(int count)
{
    for (int i = 0; i < count; ++i)
        nextRandom();
}

class Tick : public KeypadTest {
  protected:
    void SetUp() override
    {
        KeypadTest::SetUp();
        makeKeypad();
        restoreKeypad();
        stopClock();
        pumpPending();
        mask = loadResourceBitmapPixels(IDB_BAND_MASK);
        ASSERT_EQ(mask.width, 350);
    }

    Pixels backBuffer() const { return capturePixels(BackBuffer.dc, 0, 0, 350, 245); }
    Pixels skinSurface() const { return capturePixels(SkinSurface.dc, 0, 0, 350, 245); }
    bool maskInk(int x, int y) const { return mask.at(x, y < 25 ? y : y - 220) == BLACK; }

    static int sparklesBetweenBands(const Pixels &back)
    {
        int sparkles = 0;
        for (int y = 25; y < 220; ++y)
            for (int x = 0; x < 350; ++x)
                sparkles += back.at(x, y) == palette.SparkColor;
        return sparkles;
    }

    int bandRectanglePixels(const Pixels &back) const
    {
        int edges = 0;
        for (int y = 0; y < 245; ++y)
            for (int x = 0; x < 350; ++x)
                edges += inBandRows(y) && maskInk(x, y) && back.at(x, y) == palette.BandEdgeInk;
        return edges;
    }

    Pixels mask;
};

#ifndef ORVIX_PLAIN_BUILD

// At n = 16 the pointer test finds the pointer over the body: the same tick
// already steps both spins, scatters sparkles and draws the band rectangles.
TEST_F(Tick, APointerTestThatMovesTheModeShapesTheSameTick)
{
    RECT rect;
    GetWindowRect(keypad, &rect);
    ASSERT_TRUE(SetCursorPos(rect.left + 175, rect.top + 120)); // bare body between the keys
    pumpPending();
    hoverMode = HOVER_AWAY;
    tickCount = 15;
    idleSpin = 100;
    hoverSpin = 200;

    tick();
    EXPECT_EQ(hoverMode, UINT(HOVER_BODY));
    EXPECT_EQ(idleSpin, 105u) << "n = 16 is even: the idle spin steps in mode 2";
    EXPECT_EQ(hoverSpin, 205u);
    const Pixels back = backBuffer();
    EXPECT_GT(sparklesBetweenBands(back), 100);
    EXPECT_GT(bandRectanglePixels(back), 0);
    SetCursorPos(1200, 1000);
}

// Over the keypad the idle spin steps on even ticks, the hover spin on every
// tick, both by 5 and from 355 to 0; away from it neither moves.
TEST_F(Tick, EachSpinStepsOnItsOwnSchedule)
{
    struct Row {
        UINT mode;
        UINT idle[8];  // after ticks 1 to 8, from 350
        UINT hover[8]; // the same
    } rows[] = {
        {HOVER_AWAY,
         {350, 350, 350, 350, 350, 350, 350, 350},
         {350, 350, 350, 350, 350, 350, 350, 350}},
        {HOVER_BODY, {350, 355, 355, 0, 0, 5, 5, 10}, {355, 0, 5, 10, 15, 20, 25, 30}},
        {HOVER_KEY, {350, 355, 355, 0, 0, 5, 5, 10}, {355, 0, 5, 10, 15, 20, 25, 30}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "hover mode " << row.mode);
        tickCount = 0;
        idleSpin = 350;
        hoverSpin = 350;
        for (int n = 1; n <= 8; ++n) {
            SCOPED_TRACE(testing::Message() << "tick " << n);
            hoverMode = row.mode;
            tick();
            EXPECT_EQ(idleSpin, row.idle[n - 1]);
            EXPECT_EQ(hoverSpin, row.hover[n - 1]);
        }
    }
}

// Read back from the windows after an even tick over the body: the keypad shows
// that tick's back buffer, with its sparkles and bands, and every key shows the
// same back buffer under its figure and glyph.
TEST_F(Tick, TheWindowsShowTheTicksFinishedBackBuffer)
{
    hoverMode = HOVER_BODY;
    tickCount = 0;
    tick(); // n = 1: the keypad shows the skin with bands; the keys are not repainted
    hoverMode = HOVER_BODY;
    tick(); // n = 2: a new back buffer with sparkles, then every window repainted

    const Pixels back = backBuffer();
    ASSERT_GT(sparklesBetweenBands(back), 100);
    ASSERT_GT(bandRectanglePixels(back), 0);

    const Pixels shown = windowPixels(keypad, 350, 245);
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(keypad, shape), ERROR);
    int wrongBody = 0;
    for (int y = 0; y < 245; ++y)
        for (int x = 0; x < 350; ++x)
            if (keyAt(x, y) == NO_KEY && PtInRegion(shape, x, y)) // the corners are cut away
                wrongBody += shown.at(x, y) != back.at(x, y);
    DeleteObject(shape);
    EXPECT_EQ(wrongBody, 0) << "the keypad's body is not this tick's back buffer";

    int sparklesOnKeys = 0;
    for (UINT i = 0; i < KEY_COUNT; ++i) {
        SCOPED_TRACE(testing::Message() << "key " << i);
        const KeyEntry &key = keyTable[i];
        const Pixels face = windowPixels(key.window, 30, 30);
        const Pixels glyph = bitmapPixels(key.glyph);
        ASSERT_EQ(glyph.width, 30);
        const COLORREF fill = palette.GroupShades[key.group * 3]; // idle over the body
        int wrong = 0, pen = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                const COLORREF beneath = back.at(key.x + x, key.y + y);
                const COLORREF c = face.at(x, y);
                if (glyph.at(x, y) == BLACK) {
                    wrong += c != fill;
                } else if (c == palette.IdleInk && beneath != palette.IdleInk) {
                    ++pen;
                } else {
                    wrong += c != beneath;
                    sparklesOnKeys += beneath == palette.SparkColor;
                }
            }
        EXPECT_EQ(wrong, 0);
        EXPECT_GT(pen, 10) << "the outline figure";
    }
    EXPECT_GT(sparklesOnKeys, 0) << "the keys show the sparkles beneath them";
}

// A tick at n = 4 over a key with a pressed key: the noise draws first, then
// the sparkles, then the speckles of the pressed key's glyph.
TEST_F(Tick, RandomDrawsGoNoiseThenSparklesThenKeySpeckles)
{
    const UINT index = 4; // the digit 7
    KeyEntry &key = keyTable[index];
    hoverMode = HOVER_KEY;
    hoveredKey = index;
    key.anim = ANIM_PRESSED;
    key.animSteps = 5;
    tickCount = 3;
    const Pixels skinBefore = skinSurface();
    const UINT32 start = randomState;

    tick(); // n = 4

    // Noise from the first 3 x 8000 draws, into the skin.
    Pixels wantSkin = skinBefore;
    randomState = start;
    for (int i = 0; i < 8000; ++i) {
        const int x = static_cast<int>(nextRandom() % 350);
        const int y = static_cast<int>(nextRandom() % 245);
        const UINT grey = nextRandom() & 0x3F;
        wantSkin.at(x, y) = grey * 0x010101;
    }
    // Sparkles from the next 2 x 140, over the copied skin.
    Pixels wantBack = wantSkin;
    for (int i = 0; i < 140; ++i) {
        const int x = static_cast<int>(nextRandom() % 350);
        const int y = static_cast<int>(nextRandom() % 245);
        wantBack.at(x, y) = palette.SparkColor;
    }
    // Speckles from the next 2 x 400: row, then column, on the medium shade.
    const COLORREF *digits = &palette.GroupShades[GROUP_DIGITS * 3];
    Pixels wantTile;
    wantTile.width = wantTile.height = 30;
    wantTile.data.assign(900, digits[1]);
    for (int i = 0; i < 400; ++i) {
        const int row = static_cast<int>(nextRandom() % 28);
        const int column = static_cast<int>(nextRandom() % 28);
        wantTile.at(column, row) = digits[2];
    }
    const UINT32 end = randomState;

    const Pixels skin = skinSurface();
    const Pixels back = backBuffer();
    int wrongSkin = 0, wrongBack = 0;
    for (int y = 0; y < 245; ++y)
        for (int x = 0; x < 350; ++x) {
            wrongSkin += skin.at(x, y) != wantSkin.at(x, y);
            if (!(inBandRows(y) && maskInk(x, y)))
                wrongBack += back.at(x, y) != wantBack.at(x, y);
        }
    EXPECT_EQ(wrongSkin, 0) << "the noise is not the first draws of the tick";
    EXPECT_EQ(wrongBack, 0) << "the sparkles do not follow the noise";

    const Pixels face = windowPixels(key.window, 30, 30);
    const Pixels glyph = bitmapPixels(key.glyph);
    int ink = 0, wrongInk = 0, speckled = 0;
    for (int y = 0; y < 30; ++y)
        for (int x = 0; x < 30; ++x) {
            if (glyph.at(x, y) != BLACK)
                continue;
            ++ink;
            wrongInk += face.at(x, y) != wantTile.at(x, y);
            speckled += wantTile.at(x, y) == digits[2];
        }
    ASSERT_GT(ink, 20);
    ASSERT_GT(speckled, 5);
    EXPECT_EQ(wrongInk, 0) << "the speckles do not follow the sparkles";
    EXPECT_EQ(key.animSteps, 4u);

    randomState = start;
    skipRandom(3 * 8000 + 2 * 140 + 2 * 400);
    EXPECT_EQ(randomState, end);
}

// Minimized, the keys are neither painted nor moved on, and the skin gathers
// no noise: a tick that reaches a minimized keypad draws nothing at all.
TEST_F(Tick, AMinimizedKeypadFreezesItsKeysAndGathersNothing)
{
    CloseWindow(keypad);
    pumpPending();
    ASSERT_TRUE(IsIconic(keypad));
    hoverMode = HOVER_KEY;
    KeyEntry &pressed = keyTable[5];
    KeyEntry &released = keyTable[6]; // a paint would make it hovered
    pressed.anim = ANIM_PRESSED;
    pressed.animSteps = 5;
    released.anim = ANIM_RELEASED;
    released.animSteps = 0;
    tickCount = 0;
    const Pixels before = skinSurface();

    const UINT32 random = randomState;

    tick(4);
    EXPECT_EQ(tickCount, 0u) << "the schedule moved on";
    EXPECT_EQ(pressed.anim, UINT(ANIM_PRESSED));
    EXPECT_EQ(pressed.animSteps, 5u);
    EXPECT_EQ(released.anim, UINT(ANIM_RELEASED));
    EXPECT_EQ(released.animSteps, 0u);
    const Pixels after = skinSurface();
    int changed = 0;
    for (size_t i = 0; i < after.data.size(); ++i)
        changed += after.data[i] != before.data[i];
    EXPECT_EQ(changed, 0) << "noise gathered while minimized";
    EXPECT_EQ(randomState, random) << "random draws that nobody sees";
}

#endif

// Identifier 1, every 30 ms: about 33 ticks a second, loosely bounded, and
// killing timer 1 of the keypad stops the clock.
TEST_F(Tick, TheClockIsTimerOneOfTheKeypadEveryThirtyMilliseconds)
{
    destroyKeypad();
    makeKeypad();
    restoreKeypad();
    // A running scan keeps the clock going in either build.
    SendMessageW(keypad, WM_SYSCOMMAND, TYPECMD_SCAN, 0);
    const DWORD start = GetTickCount();
    const UINT32 first = tickCount;
    pumpUntil([] { return false; }, 1000);
    const DWORD elapsed = GetTickCount() - start;
    const double perSecond = (tickCount - first) * 1000.0 / elapsed;
    RecordProperty("ticks_per_second_x10", static_cast<int>(perSecond * 10));
    EXPECT_GE(perSecond, 20.0);
    EXPECT_LE(perSecond, 50.0);

    EXPECT_TRUE(KillTimer(keypad, 1));
    pumpPending();
    const UINT32 stopped = tickCount;
    pumpUntil([] { return false; }, 200);
    EXPECT_EQ(tickCount, stopped);
    typingMode = TYPING_CLICK;
}

// What the move loop's thread timer sees: its calls during the SendMessageW of
// the drag test come from inside the system's move loop.
struct DragWatch {
    HWND keypad;
    DWORD deadline;
    bool inLoop, captured, ended;
    UINT32 ticksAtStart;
} dragWatch;

void CALLBACK watchDrag(HWND, UINT, UINT_PTR, DWORD)
{
    DragWatch &w = dragWatch;
    if (w.ended)
        return;
    if (!w.inLoop) {
        w.inLoop = true;
        w.ticksAtStart = tickCount;
        w.captured = GetCapture() == w.keypad;
        return;
    }
    if (tickCount < w.ticksAtStart + 5 && static_cast<LONG>(GetTickCount() - w.deadline) < 0)
        return;
    w.ended = true;
    PostMessageW(w.keypad, WM_KEYDOWN, VK_ESCAPE, 0); // ends the move loop
}

// The system's move loop, which a drag of the body runs, dispatches the ticks too.
TEST_F(Tick, TheClockKeepsTickingDuringADrag)
{
    destroyKeypad();
    makeKeypad();
    restoreKeypad();
    SendMessageW(keypad, WM_SYSCOMMAND, TYPECMD_SCAN, 0); // ticks in either build
    dragWatch = {keypad, GetTickCount() + 5000, false, false, false, 0};
    const UINT_PTR watcher = SetTimer(nullptr, 0, 20, watchDrag);
    SendMessageW(keypad, WM_SYSCOMMAND, SC_MOVE, 0);
    KillTimer(nullptr, watcher);
    EXPECT_TRUE(dragWatch.inLoop);
    EXPECT_TRUE(dragWatch.captured) << "not the move loop";
    EXPECT_TRUE(dragWatch.ended);
    EXPECT_GE(tickCount, dragWatch.ticksAtStart + 5);
    typingMode = TYPING_CLICK;
}

// A press on the body drags only while the user's primary button is down (a
// menu's loop may have taken the release already). With swapped buttons that
// is the physical right one, whose state Wine keeps under VK_RBUTTON as
// Windows does; the secondary button held is no drag. The button goes down
// away from every window, so only the state changes.
TEST_F(Tick, TheBodyDragsOnlyWhileThePrimaryButtonIsDown)
{
    const struct Row {
        const char *name;
        bool swapped;
        DWORD down, up; // 0: no button held
        bool drags;
    } rows[] = {
        {"the left button, the primary", false, MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, true},
        {"no button: released already", false, 0, 0, false},
        {"swapped, the right button, the primary", true, MOUSEEVENTF_RIGHTDOWN,
         MOUSEEVENTF_RIGHTUP, true},
        {"swapped, the left button, the secondary", true, MOUSEEVENTF_LEFTDOWN,
         MOUSEEVENTF_LEFTUP, false},
    };
    const POINT body = screenPoint(62, 77); // between the first two columns and rows
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::optional<SwappedButtons> swapped;
        if (row.swapped)
            swapped.emplace();
        ASSERT_EQ(GetSystemMetrics(SM_SWAPBUTTON) != 0, row.swapped);
        SetCursorPos(1200, 1000);
        if (row.down)
            injectButton(row.down);
        pumpPending();
        // The watcher ends a drag at once: no tick is awaited here.
        dragWatch = {keypad, GetTickCount(), false, false, false, 0};
        const UINT_PTR watcher = SetTimer(nullptr, 0, 20, watchDrag);
        SendMessageW(keypad, WM_NCLBUTTONDOWN, HTCAPTION, MAKELPARAM(body.x, body.y));
        KillTimer(nullptr, watcher);
        if (row.up)
            injectButton(row.up);
        pumpPending();
        EXPECT_EQ(dragWatch.inLoop && dragWatch.captured, row.drags);
    }
}

} // namespace
