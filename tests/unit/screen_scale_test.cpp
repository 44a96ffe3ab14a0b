#include <climits>

#include <gtest/gtest.h>

#include "app/keypad_window.h"
#include "app/saved_position.h"
#include "app/settings.h"
#include "render/screen_scale.h"

namespace {

// The keypad's size at scale 1.
constexpr int W = 350;
constexpr int H = 245;

TEST(ScreenScale, FollowsTheDpiTheChoiceAndTheWorkArea)
{
    struct Row {
        const char *name;
        UINT dpi;
        int workWidth, workHeight;
        UINT choice;
        UINT scale;
    } rows[] = {
        // Automatic: the DPI over 96, rounded half up.
        {"96 dpi", 96, 1920, 1040, SCALE_AUTOMATIC, 1},
        {"120 dpi (125 %)", 120, 1920, 1040, SCALE_AUTOMATIC, 1},
        {"143 dpi, just under 1.5", 143, 1920, 1040, SCALE_AUTOMATIC, 1},
        {"144 dpi (150 %), exactly half way", 144, 1920, 1040, SCALE_AUTOMATIC, 2},
        {"168 dpi (175 %)", 168, 1920, 1040, SCALE_AUTOMATIC, 2},
        {"192 dpi (200 %)", 192, 1920, 1040, SCALE_AUTOMATIC, 2},
        {"239 dpi", 239, 3840, 2080, SCALE_AUTOMATIC, 2},
        {"240 dpi (250 %)", 240, 3840, 2080, SCALE_AUTOMATIC, 3},
        {"288 dpi (300 %)", 288, 3840, 2080, SCALE_AUTOMATIC, 3},
        {"384 dpi (400 %)", 384, 3840, 2080, SCALE_AUTOMATIC, 4},
        {"72 dpi: never below 1", 72, 1920, 1040, SCALE_AUTOMATIC, 1},
        {"no dpi at all", 0, 1920, 1040, SCALE_AUTOMATIC, 1},
        // A chosen size holds whatever the DPI.
        {"1x at 192 dpi", 192, 1920, 1040, SCALE_1X, 1},
        {"2x at 96 dpi", 96, 1920, 1040, SCALE_2X, 2},
        {"3x at 96 dpi", 96, 1920, 1040, SCALE_3X, 3},
        {"3x at 288 dpi", 288, 3840, 2080, SCALE_3X, 3},
        {"an unknown choice is automatic", 192, 1920, 1040, 7, 2},
        // Never larger than the work area: exactly fitting, then one pixel short each way.
        {"2x, exactly fits", 192, 2 * W, 2 * H, SCALE_AUTOMATIC, 2},
        {"2x, a column short", 192, 2 * W - 1, 2 * H, SCALE_AUTOMATIC, 1},
        {"2x, a row short", 192, 2 * W, 2 * H - 1, SCALE_AUTOMATIC, 1},
        {"3x chosen, exactly fits", 96, 3 * W, 3 * H, SCALE_3X, 3},
        {"3x chosen, a column short, shrinks to 2", 96, 3 * W - 1, 3 * H, SCALE_3X, 2},
        {"3x chosen, a row short, shrinks to 2", 96, 3 * W, 3 * H - 1, SCALE_3X, 2},
        {"3x chosen on 1366 x 728", 96, 1366, 728, SCALE_3X, 2},
        {"3x at 288 dpi on 1024 x 738", 288, 1024, 738, SCALE_AUTOMATIC, 2},
        {"2x chosen on 640 x 480", 96, 640, 480, SCALE_2X, 1},
        // Never below 1, even where the keypad does not fit at all.
        {"a tiny work area", 192, 300, 200, SCALE_2X, 1},
        {"an empty work area", 288, 0, 0, SCALE_AUTOMATIC, 1},
        {"a negative work area", 288, -10, -10, SCALE_3X, 1},
        // Wide range of sizes: no overflow.
        {"huge work area", 288, INT_MAX, INT_MAX, SCALE_AUTOMATIC, 3},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.name << ": " << row.dpi << " dpi, " << row.workWidth
                                        << " x " << row.workHeight << ", choice " << row.choice);
        EXPECT_EQ(chooseScale(row.dpi, row.workWidth, row.workHeight, row.choice, W, H), row.scale);
    }
}

// After a DPI change the keypad stands at the corner the system suggests, at its
// own size, whatever size the system guessed; a suggestion of that very place
// leaves it there.
TEST(ScreenScale, DpiChangePlacesTheKeypadAtTheSuggestedCorner)
{
    struct Row {
        const char *name;
        RECT suggested;
        int width, height;
        RECT place;
    } rows[] = {
        {"grown to 2x", {100, 100, 625, 468}, 2 * W, 2 * H, {100, 100, 800, 590}},
        {"shrunk to 1x", {900, 40, 1250, 285}, W, H, {900, 40, 1250, 285}},
        {"a proportional guess at 150 %", {10, 20, 535, 388}, 2 * W, 2 * H, {10, 20, 710, 510}},
        {"left of and above the primary",
         {-1500, -300, -800, 190},
         W,
         H,
         {-1500, -300, -1150, -55}},
        {"at 3x", {0, 0, 1050, 735}, 3 * W, 3 * H, {0, 0, 1050, 735}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const RECT place = placeAfterDpiChange(row.suggested, row.width, row.height);
        EXPECT_EQ(place.left, row.place.left);
        EXPECT_EQ(place.top, row.place.top);
        EXPECT_EQ(place.right, row.place.right);
        EXPECT_EQ(place.bottom, row.place.bottom);
        const RECT again = placeAfterDpiChange(place, row.width, row.height);
        EXPECT_TRUE(EqualRect(&again, &place)) << "a second change moves it";
    }
}

// Screen positions back to art pixels: every pixel of a k x k block is one art pixel.
TEST(ScreenScale, TurnsScreenPositionsBackIntoArtPixels)
{
    struct Row {
        UINT scale;
        int screen, art, back;
    } rows[] = {
        {1, 0, 0, 0},         {1, 349, 349, 349}, {1, -1, -1, -1},    {2, 0, 0, 0},
        {2, 1, 0, 0},         {2, 2, 1, 2},       {2, 699, 349, 698}, {2, -1, -1, -2},
        {2, -2, -1, -2},      {2, -3, -2, -4},    {3, 2, 0, 0},       {3, 3, 1, 3},
        {3, 1049, 349, 1047}, {3, -1, -1, -3},    {3, -3, -1, -3},    {3, -4, -2, -6},
    };
    const UINT saved = screenScale;
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "scale " << row.scale << ", screen " << row.screen);
        screenScale = row.scale;
        EXPECT_EQ(toArt(row.screen), row.art);
        EXPECT_EQ(toScreen(toArt(row.screen)), row.back);
    }
    screenScale = saved;
}

// The 60 x 60 pixels of a reachable position stay 60 x 60 screen pixels; the
// keypad's own size grows with the scale.
TEST(ScreenScale, ReachablePositionUsesTheKeypadAtItsScale)
{
    const RECT screen = {0, 0, 1920, 1080};
    const RECT side = {-1920, -200, 0, 840};
    struct Row {
        const char *name;
        UINT scale;
        RECT area;
        int left, top;
        bool reachable;
    } rows[] = {
        {"2x inside", 2, screen, 100, 100, true},
        // Left and top edges: the keypad is 700 x 490 at 2x, 1050 x 735 at 3x.
        {"2x left, 60 on", 2, screen, 60 - 700, 300, true},
        {"2x left, 59 on", 2, screen, 59 - 700, 300, false},
        {"2x top, 60 on", 2, screen, 500, 60 - 490, true},
        {"2x top, 59 on", 2, screen, 500, 59 - 490, false},
        {"2x left, 60 on at 1x would be off", 1, screen, 60 - 700, 300, false},
        {"3x left, 60 on", 3, screen, 60 - 1050, 300, true},
        {"3x left, 59 on", 3, screen, 59 - 1050, 300, false},
        {"3x top, 60 on", 3, screen, 500, 60 - 735, true},
        {"3x top, 59 on", 3, screen, 500, 59 - 735, false},
        // Right and bottom edges: 60 pixels whatever the scale.
        {"2x right, 60 on", 2, screen, 1860, 300, true},
        {"2x right, 59 on", 2, screen, 1861, 300, false},
        {"3x bottom, 60 on", 3, screen, 300, 1020, true},
        {"3x bottom, 59 on", 3, screen, 300, 1021, false},
        // A monitor at negative coordinates.
        {"3x on the side monitor, 60 at its right", 3, side, -60, 0, true},
        {"3x on the side monitor, 59 at its right", 3, side, -59, 0, false},
        {"3x, 60 of the side monitor's top", 3, side, -1000, -200 + 60 - 735, true},
        {"3x, 59 of the side monitor's top", 3, side, -1000, -200 + 59 - 735, false},
        // Ends of the range.
        {"3x smallest", 3, screen, INT_MIN, INT_MIN, false},
        {"3x largest", 3, screen, INT_MAX, INT_MAX, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.name << ": " << row.left << "," << row.top);
        EXPECT_EQ(isReachableOn(row.left, row.top, row.area, row.scale), row.reachable);
    }
}

// The stored size: only a 4-byte REG_DWORD of 0 to 3 counts; anything else is automatic.
TEST(ScreenScale, StoredChoiceReadsAsAutomaticUnlessItIsADwordOf0To3)
{
    struct Row {
        const char *name;
        DWORD type;
        BYTE data[8];
        DWORD length;
        UINT choice;
    } rows[] = {
        {"0", REG_DWORD, {0, 0, 0, 0}, 4, SCALE_AUTOMATIC},
        {"1", REG_DWORD, {1, 0, 0, 0}, 4, SCALE_1X},
        {"2", REG_DWORD, {2, 0, 0, 0}, 4, SCALE_2X},
        {"3", REG_DWORD, {3, 0, 0, 0}, 4, SCALE_3X},
        {"4", REG_DWORD, {4, 0, 0, 0}, 4, SCALE_AUTOMATIC},
        {"0x0102 (2 in the high byte)", REG_DWORD, {2, 1, 0, 0}, 4, SCALE_AUTOMATIC},
        {"2 in the top byte", REG_DWORD, {0, 0, 0, 2}, 4, SCALE_AUTOMATIC},
        {"-1", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}, 4, SCALE_AUTOMATIC},
        {"big-endian 2", REG_DWORD_BIG_ENDIAN, {0, 0, 0, 2}, 4, SCALE_AUTOMATIC},
        {"binary 2", REG_BINARY, {2, 0, 0, 0}, 4, SCALE_AUTOMATIC},
        {"string", REG_SZ, {'2', 0, 0, 0}, 4, SCALE_AUTOMATIC},
        {"qword 2", REG_QWORD, {2, 0, 0, 0, 0, 0, 0, 0}, 8, SCALE_AUTOMATIC},
        {"dword type, 1 byte", REG_DWORD, {2}, 1, SCALE_AUTOMATIC},
        {"dword type, 3 bytes", REG_DWORD, {2, 0, 0}, 3, SCALE_AUTOMATIC},
        {"dword type, 8 bytes", REG_DWORD, {2, 0, 0, 0, 0, 0, 0, 0}, 8, SCALE_AUTOMATIC},
        {"dword type, empty", REG_DWORD, {}, 0, SCALE_AUTOMATIC},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(decodeSetting(setting(SETTING_SIZE), row.type, row.data, row.length), row.choice);
    }
}

} // namespace
