// High contrast through its stand-in, with the real system colours set to a
// known palette: the keypad on the screen is drawn in those colours alone,
// follows the system both ways at once, and nothing on it moves.
#include <windows.h>

#include <vector>

#include "keypad_fixture.h"

#include "app/animation_clock.h"
#include "keys/build_settings.h"
#include "keys/key_marks.h"
#include "keys/key_table.h"
#include "render/high_contrast.h"
#include "render/hover_mode.h"
#include "render/key_face.h"
#include "render/palette.h"
#include "res/resource_ids.h"

namespace {

constexpr int ELEMENTS[] = {COLOR_WINDOW, COLOR_BTNFACE, COLOR_BTNTEXT, COLOR_HIGHLIGHT,
                            COLOR_HIGHLIGHTTEXT};
constexpr int ELEMENT_COUNT = sizeof ELEMENTS / sizeof *ELEMENTS;

// In the order of ELEMENTS. Colours the skin never has, all different.
struct Scheme {
    COLORREF window, face, text, highlight, highlightText;
};
constexpr Scheme KNOWN = {RGB(17, 201, 33), RGB(203, 19, 187), RGB(251, 247, 5), RGB(7, 113, 251),
                          RGB(129, 3, 61)};
constexpr Scheme SECOND = {RGB(0, 0, 0), RGB(1, 2, 3), RGB(255, 255, 254), RGB(26, 235, 255),
                           RGB(3, 2, 1)};

bool highContrastAnswer;
bool standIn() { return highContrastAnswer; }

bool inScheme(COLORREF c, const Scheme &s)
{
    return c == s.window || c == s.face || c == s.text || c == s.highlight || c == s.highlightText;
}

// The plain keypad as it must look, worked out from the glyph bitmaps: the
// body in the window colour; each key in the button face, a one-pixel ring
// and its glyph's ink in the button text colour.
Pixels plainKeypad(const Scheme &s)
{
    std::vector<Pixels> glyphs;
    for (const KeyEntry &key : keyTable)
        glyphs.push_back(bitmapPixels(key.glyph));
    Pixels want{350, 245, std::vector<COLORREF>(350 * 245, s.window)};
    for (UINT i = 0; i < KEY_COUNT; ++i) {
        for (int y = 0; y < KEY_SIZE; ++y)
            for (int x = 0; x < KEY_SIZE; ++x) {
                const bool ring = x == 0 || y == 0 || x == KEY_SIZE - 1 || y == KEY_SIZE - 1;
                const bool ink = glyphs[i].at(x, y) == RGB(0, 0, 0);
                want.at(keyTable[i].x + x, keyTable[i].y + y) = ring || ink ? s.text : s.face;
            }
    }
    return want;
}

// How many pixels of the shape differ, and a trace of the first one.
testing::AssertionResult samePicture(const Pixels &shown, const Pixels &want,
                                     const std::vector<bool> &inside)
{
    int wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < 245; ++y)
        for (int x = 0; x < 350; ++x) {
            if (!inside[y * 350 + x] || shown.at(x, y) == want.at(x, y))
                continue;
            if (wrong++ == 0)
                firstX = x, firstY = y;
        }
    if (wrong == 0)
        return testing::AssertionSuccess();
    testing::Message what; // one message, so the hex lasts to the end
    what << wrong << " pixels differ, the first at " << firstX << "," << firstY << " (key "
         << keyAtPoint(firstX, firstY) << "): 0x" << std::hex << shown.at(firstX, firstY)
         << " for 0x" << want.at(firstX, firstY);
    return testing::AssertionFailure() << what;
}

int pixelsInScheme(const Pixels &shown, const std::vector<bool> &inside, const Scheme &s)
{
    int count = 0;
    for (int y = 0; y < 245; ++y)
        for (int x = 0; x < 350; ++x)
            count += inside[y * 350 + x] && inScheme(shown.at(x, y), s);
    return count;
}

class HighContrast : public KeypadTest {
  protected:
    void SetUp() override
    {
        KeypadTest::SetUp();
        for (int i = 0; i < ELEMENT_COUNT; ++i)
            saved[i] = GetSysColor(ELEMENTS[i]);
        setColours(KNOWN);
        highContrastAnswer = true;
        setHighContrastQuery(standIn);
    }

    void TearDown() override
    {
        KeypadTest::TearDown();
        setHighContrastQuery(nullptr);
        // The colours are the prefix's own: the next test must find them as they were.
        SetSysColors(ELEMENT_COUNT, ELEMENTS, saved);
    }

    static void setColours(const Scheme &s)
    {
        const COLORREF values[] = {s.window, s.face, s.text, s.highlight, s.highlightText};
        ASSERT_TRUE(SetSysColors(ELEMENT_COUNT, ELEMENTS, values));
        ASSERT_EQ(GetSysColor(COLOR_BTNTEXT), s.text);
    }

    // The keypad on the screen with its clock run down.
    void showKeypad()
    {
        makeKeypad();
        restoreKeypad();
        ASSERT_TRUE(settles() || BUILD_EFFECTS) << "the plain keypad ticks on";
    }

    // High contrast turned on or off as the system tells a window.
    void turn(bool on, UINT message)
    {
        highContrastAnswer = on;
        SendMessageW(keypad, message, message == WM_SETTINGCHANGE ? SPI_SETHIGHCONTRAST : 0, 0);
        pumpPending();
    }

    COLORREF saved[ELEMENT_COUNT] = {};
};

// Started in high contrast, both builds show the plain keypad in the system
// colours, pixel for pixel, and only those colours: from the first paint, and
// after the clock has run.
TEST_F(HighContrast, TheKeypadShowsOnlyTheSystemColoursWithItsGlyphsInButtonText)
{
    for (const bool ticked : {false, true}) {
        SCOPED_TRACE(ticked ? "after the clock ran" : "painted, before any tick");
        makeKeypad();
        if (!ticked)
            stopClock();
        restoreKeypad();
        ASSERT_TRUE(settles()) << "the clock ticks on in high contrast";
        const Pixels shown = shownKeypad(keypad);
        const std::vector<bool> inside = keypadShape(keypad);
        int outside = 0;
        for (int y = 0; y < 245; ++y)
            for (int x = 0; x < 350; ++x)
                outside += inside[y * 350 + x] && !inScheme(shown.at(x, y), KNOWN);
        EXPECT_EQ(outside, 0) << "pixels in colours of no system element";
        EXPECT_TRUE(samePicture(shown, plainKeypad(KNOWN), inside));
        // Every key shows a glyph, so the picture above has glyphs to compare.
        for (UINT i = 0; i < KEY_COUNT; ++i) {
            SCOPED_TRACE(testing::Message() << "key " << i);
            int ink = 0;
            for (int y = 2; y < KEY_SIZE - 2; ++y)
                for (int x = 2; x < KEY_SIZE - 2; ++x)
                    ink += shown.at(keyTable[i].x + x, keyTable[i].y + y) == KNOWN.text;
            EXPECT_GT(ink, 10);
        }
        destroyKeypad();
    }
}

// WM_SYSCOLORCHANGE and WM_SETTINGCHANGE for high contrast each turn the plain
// look on and off at once, with no restart and no tick: off, the keypad is
// exactly the skin it showed before. Another setting leaves the look alone.
TEST_F(HighContrast, TheLookFollowsEitherMessageBothWays)
{
    highContrastAnswer = false;
    showKeypad();
    stopClock(); // nothing but the messages draws from here on
    pumpPending();
    const std::vector<bool> inside = keypadShape(keypad);
    const Pixels skin = shownKeypad(keypad);
    EXPECT_LT(pixelsInScheme(skin, inside, KNOWN), 50) << "the skin is in the system colours";
    const Pixels plain = plainKeypad(KNOWN);

    const struct Row {
        const char *name;
        UINT on, off;
    } rows[] = {
        {"colours on, setting off", WM_SYSCOLORCHANGE, WM_SETTINGCHANGE},
        {"setting on, colours off", WM_SETTINGCHANGE, WM_SYSCOLORCHANGE},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        turn(true, row.on);
        EXPECT_TRUE(samePicture(shownKeypad(keypad), plain, inside)) << "turned on";
        EXPECT_EQ(hoverMode, UINT(HOVER_OFF));
        turn(false, row.off);
        EXPECT_TRUE(samePicture(shownKeypad(keypad), skin, inside)) << "turned off";
        EXPECT_EQ(hoverMode, BUILD_EFFECTS ? UINT(HOVER_AWAY) : UINT(HOVER_OFF));
    }

    highContrastAnswer = true;
    SendMessageW(keypad, WM_SETTINGCHANGE, SPI_SETKEYBOARDDELAY, 0);
    pumpPending();
    EXPECT_TRUE(samePicture(shownKeypad(keypad), skin, inside)) << "another setting changed it";
}

// New system colours while high contrast is on: the keypad takes them at once.
TEST_F(HighContrast, NewColoursAreTakenAtOnce)
{
    showKeypad();
    stopClock();
    pumpPending();
    setColours(SECOND);
    SendMessageW(keypad, WM_SYSCOLORCHANGE, 0, 0);
    pumpPending();
    EXPECT_TRUE(samePicture(shownKeypad(keypad), plainKeypad(SECOND), keypadShape(keypad)));
}

// The rest's pie and the scan's highlight in the highlight colour, a glyph on
// the pie in the highlight text colour, the rest of the key as before.
TEST_F(HighContrast, ProgressAndHighlightTakeTheHighlightColour)
{
    showKeypad();
    stopClock();
    pumpPending();
    constexpr UINT SEVEN = 4;
    const KeyEntry &key = keyTable[SEVEN];
    const Pixels glyph = bitmapPixels(key.glyph);
    const struct Row {
        const char *name;
        KeyMark mark;
    } rows[] = {
        {"half a rest", {500, false, false}},
        {"highlighted", {0, true, false}},
        {"flashing", {0, false, true}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        setKeyMark(SEVEN, row.mark);
        tick();
        const Pixels shown = shownKeypad(keypad);
        int wrong = 0, onPie = 0;
        for (int y = 0; y < KEY_SIZE; ++y)
            for (int x = 0; x < KEY_SIZE; ++x) {
                const bool ring = x == 0 || y == 0 || x == KEY_SIZE - 1 || y == KEY_SIZE - 1;
                const bool frame = row.mark.highlighted && highlightCovers(x, y);
                const bool ink = glyph.at(x, y) == RGB(0, 0, 0);
                const UINT progress = row.mark.flashing ? PIE_FULL : row.mark.restProgress;
                const bool pie = pieTurnAt(x, y) < progress;
                COLORREF want = ring ? KNOWN.text : KNOWN.face;
                if (frame)
                    want = KNOWN.highlight;
                else if (!ring && ink)
                    want = pie ? KNOWN.highlightText : KNOWN.text;
                else if (!ring && pie)
                    want = KNOWN.highlight;
                onPie += pie && ink;
                wrong += shown.at(key.x + x, key.y + y) != want;
            }
        EXPECT_EQ(wrong, 0);
        if (row.mark.restProgress || row.mark.flashing) {
            EXPECT_GT(onPie, 10) << "no glyph on the pie to read";
        }
        setKeyMark(SEVEN, {});
        tick();
    }
}

// A rest on 7 in rest mode, with the real clock: the pie is on 7, in the
// highlight colour, and on no other key, in its mark or on the screen.
TEST_F(HighContrast, ARestsPieIsOnTheKeyRestedOnAlone)
{
    showKeypad();
    // 3 s: the pointer is off again long before the rest would type.
    SendMessageW(keypad, WM_SYSCOMMAND, RESTCMD_500 + 0x40, 0);
    SendMessageW(keypad, WM_SYSCOMMAND, TYPECMD_REST, 0);
    constexpr UINT SEVEN = 4;
    const KeyEntry &key = keyTable[SEVEN];
    const POINT middle = screenPoint(key.x + KEY_SIZE / 2, key.y + KEY_SIZE / 2);
    SetCursorPos(middle.x, middle.y);
    ASSERT_TRUE(pumpUntil([] { return keyMarks[SEVEN].restProgress > 400; }, 5000))
        << "no progress on the key rested on";
    // Nothing pumps from here until the pointer is off: the marks and the picture stand.
    const Pixels shown = shownKeypad(keypad);
    std::vector<UINT> withProgress;
    for (UINT i = 0; i < KEY_COUNT; ++i) {
        if (keyMarks[i].restProgress)
            withProgress.push_back(i);
    }
    SetCursorPos(1200, 1000);
    EXPECT_EQ(withProgress, std::vector<UINT>{SEVEN}) << "the keys with a rest's progress";
    int pie = 0;
    for (int y = 0; y < KEY_SIZE; ++y)
        for (int x = 0; x < KEY_SIZE; ++x)
            pie += shown.at(key.x + x, key.y + y) == KNOWN.highlight;
    EXPECT_GT(pie, 100) << "no pie on the key rested on";
    std::vector<bool> others = keypadShape(keypad);
    for (int y = 0; y < KEY_SIZE; ++y)
        for (int x = 0; x < KEY_SIZE; ++x)
            others[(key.y + y) * 350 + key.x + x] = false;
    EXPECT_TRUE(samePicture(shown, plainKeypad(KNOWN), others)) << "beside the key rested on";
}

// Nothing moves in high contrast, in the full build too: the pointer over the
// body and over a key draws no random number (no noise, no sparkles, no
// speckles) and turns no figure, the clock stops, and the picture stays.
TEST_F(HighContrast, NothingMoves)
{
    showKeypad();
    ASSERT_TRUE(settles()) << "the clock ticks on in high contrast";
    const Pixels before = shownKeypad(keypad);
    const std::vector<bool> inside = keypadShape(keypad);
    const UINT32 random = randomState;
    const UINT spins[] = {idleSpin, hoverSpin};
    const POINT body = screenPoint(62, 77); // between the first two columns and rows
    const POINT points[] = {body, {body.x + 30, body.y + 30}, {body.x + 45, body.y + 30}};
    for (const POINT &point : points) {
        SCOPED_TRACE(testing::Message() << "pointer at " << point.x << "," << point.y);
        SetCursorPos(point.x, point.y);
        pumpUntil([] { return false; }, 1000);
        EXPECT_EQ(hoverMode, UINT(HOVER_OFF));
        EXPECT_TRUE(settles(1000)) << "the clock ticks on";
        EXPECT_EQ(randomState, random) << "noise, sparkles or speckles";
        EXPECT_EQ(idleSpin, spins[0]);
        EXPECT_EQ(hoverSpin, spins[1]);
        EXPECT_TRUE(samePicture(shownKeypad(keypad), before, inside));
    }
}

} // namespace
