#include <gtest/gtest.h>

#include <climits>

#include "app/saved_position.h"

namespace {

TEST(SavedPosition, RoundTripsEveryKindOfCoordinate)
{
    const SavedPosition cases[] = {
        {100, 100}, {0, 0}, {-1280, -24}, {2560, 1440}, {-2147483647 - 1, 2147483647},
    };
    for (const SavedPosition &p : cases) {
        SCOPED_TRACE(testing::Message() << p.left << "," << p.top);
        BYTE bytes[POSITION_BYTES];
        encodePosition(p, bytes);
        SavedPosition back = decodePosition(bytes, POSITION_BYTES);
        EXPECT_EQ(back.left, p.left);
        EXPECT_EQ(back.top, p.top);
    }
}

TEST(SavedPosition, StoresEachFieldMaskedAndLittleEndian)
{
    BYTE bytes[POSITION_BYTES];
    encodePosition({1, -2}, bytes);
    const UINT32 left = 1u ^ POSITION_MASK_LEFT;
    const UINT32 top = static_cast<UINT32>(-2) ^ POSITION_MASK_TOP;
    const BYTE want[POSITION_BYTES] = {
        BYTE(left), BYTE(left >> 8), BYTE(left >> 16), BYTE(left >> 24),
        BYTE(top),  BYTE(top >> 8),  BYTE(top >> 16),  BYTE(top >> 24),
    };
    for (UINT i = 0; i < POSITION_BYTES; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(bytes[i], want[i]);
    }
    // The masks really hide the numbers.
    EXPECT_NE(bytes[0], 1);
}

TEST(SavedPosition, AShortValueFillsOnlyTheLeadingBytes)
{
    BYTE bytes[POSITION_BYTES];
    encodePosition({300, 400}, bytes);
    SavedPosition four = decodePosition(bytes, 4);
    EXPECT_EQ(four.left, 300);
    EXPECT_EQ(four.top, static_cast<INT32>(POSITION_MASK_TOP)); // zero bytes, unmasked
    SavedPosition none = decodePosition(bytes, 0);
    EXPECT_EQ(none.left, static_cast<INT32>(POSITION_MASK_LEFT));
    SavedPosition seven = decodePosition(bytes, 7);
    EXPECT_EQ(seven.left, 300);
    EXPECT_EQ(static_cast<UINT32>(seven.top) & 0x00FFFFFF, 400u);
}

// A stored position counts only with a 60 x 60 part of the 350 x 245 keypad on the
// work area: every edge and corner, one pixel each side of the rule.
TEST(SavedPosition, IsReachableOnlyWithA60By60PartOnTheWorkArea)
{
    const RECT screen = {0, 0, 1280, 800};
    // A monitor left of and above the primary one, with a taskbar cut off its bottom.
    const RECT side = {-1920, -200, 0, 840};
    struct Row {
        const char *name;
        RECT area;
        int left, top;
        bool reachable;
    } rows[] = {
        {"well inside", screen, 100, 100, true},
        {"filling the corner", screen, 0, 0, true},
        {"bottom-right, whole", screen, 1280 - 350, 800 - 245, true},
        // Left edge: 60 columns on the area, then 59.
        {"left, 60 on", screen, -290, 300, true},
        {"left, 59 on", screen, -291, 300, false},
        // Right edge.
        {"right, 60 on", screen, 1220, 300, true},
        {"right, 59 on", screen, 1221, 300, false},
        // Top edge: 60 rows on the area, then 59.
        {"top, 60 on", screen, 500, -185, true},
        {"top, 59 on", screen, 500, -186, false},
        // Bottom edge.
        {"bottom, 60 on", screen, 500, 740, true},
        {"bottom, 59 on", screen, 500, 741, false},
        // Each corner: 60 x 60 on, then one pixel short each way.
        {"top-left, 60x60", screen, -290, -185, true},
        {"top-left, 59 wide", screen, -291, -185, false},
        {"top-left, 59 high", screen, -290, -186, false},
        {"top-right, 60x60", screen, 1220, -185, true},
        {"top-right, 59 wide", screen, 1221, -185, false},
        {"top-right, 59 high", screen, 1220, -186, false},
        {"bottom-left, 60x60", screen, -290, 740, true},
        {"bottom-left, 59 wide", screen, -291, 740, false},
        {"bottom-left, 59 high", screen, -290, 741, false},
        {"bottom-right, 60x60", screen, 1220, 740, true},
        {"bottom-right, 59 wide", screen, 1221, 740, false},
        {"bottom-right, 59 high", screen, 1220, 741, false},
        // Seen on a 1280 x 800 screen: from one pixel (in the cut-away corner) to 350 x 5.
        {"one pixel top-left", screen, -349, -244, false},
        {"3 x 3 top-left", screen, -347, -242, false},
        {"one pixel bottom-right", screen, 1279, 799, false},
        {"5 columns at the right", screen, 1275, 100, false},
        {"5 rows at the bottom", screen, 100, 795, false},
        // Just past each edge: touching is not enough.
        {"touching the left", screen, -350, 300, false},
        {"touching the top", screen, 500, -245, false},
        {"at the right edge", screen, 1280, 300, false},
        {"at the bottom edge", screen, 500, 800, false},
        // Negative coordinates of another monitor.
        {"side monitor, inside", side, -1000, 500, true},
        {"side monitor, 60 at its right", side, -60, 500, true},
        {"side monitor, 59 at its right", side, -59, 500, false},
        {"side monitor, 60 at its top", side, -1000, -385, true},
        {"side monitor, 59 at its top", side, -1000, -386, false},
        {"side monitor, 60 at its bottom", side, -1000, 780, true},
        {"side monitor, 59 at its bottom", side, -1000, 781, false},
        // A work area smaller than the keypad: all of it on the keypad is enough.
        {"keypad over a small area", {10, 10, 70, 70}, 0, 0, true},
        {"keypad over a too small area", {10, 10, 69, 300}, 0, 0, false},
        // Stored values at the ends of the range: nothing may wrap round onto the screen.
        {"largest", screen, INT_MAX, INT_MAX, false},
        {"smallest", screen, INT_MIN, INT_MIN, false},
        {"largest left", screen, INT_MAX - 100, 100, false},
        {"smallest top", screen, 100, INT_MIN, false},
        {"largest area, smallest left", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, INT_MIN, 0, true},
        {"largest area, largest left", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, INT_MAX - 60, 0, true},
        {"largest area, one short", {INT_MIN, INT_MIN, INT_MAX, INT_MAX}, INT_MAX - 59, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.name << ": " << row.left << "," << row.top);
        EXPECT_EQ(isReachableOn(row.left, row.top, row.area), row.reachable);
    }
}

} // namespace
