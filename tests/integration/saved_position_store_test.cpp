// The position kept in HKCU between runs (full build only): the stored
// bytes, reading odd values back, and what the keypad stores when it closes.
#include <windows.h>

#include <climits>

#include "keypad_fixture.h"

#include "app/saved_position.h"

#ifndef ORVIX_PLAIN_BUILD

namespace {

using StoredPosition = KeypadTest;

// With no stored value, loading returns 0 and must leave savedPosition as it was, so whatever the
// caller set beforehand survives as the default.
TEST_F(StoredPosition, NothingStoredLoadsNothing)
{
    // Two different values, so that a load that cleared, overwrote or swapped the fields would
    // show.
    savedPosition = {7, 8};
    EXPECT_EQ(loadSavedPosition(), 0);
    EXPECT_EQ(savedPosition.left, 7);
    EXPECT_EQ(savedPosition.top, 8);
}

// Round trip through the registry: each position is stored, its raw bytes are compared with
// maskedPosition, and it is then loaded back.
TEST_F(StoredPosition, StoresMaskedLittleEndianBytesAndReadsThemBack)
{
    // Negative values and both ends of the int range are here because the mask must carry all 32
    // bits of each coordinate, sign included.
    const SavedPosition rows[] = {
        {100, 100}, {0, 0}, {-1, -1}, {-1920, 37}, {2559, -1080}, {INT_MIN, INT_MAX},
    };
    for (const SavedPosition &row : rows) {
        SCOPED_TRACE(testing::Message() << row.left << "," << row.top);
        savedPosition = row;
        ASSERT_EQ(storeSavedPosition(), 1);

        std::vector<BYTE> bytes;
        DWORD type = 0;
        ASSERT_TRUE(readPositionValue(bytes, &type));
        EXPECT_EQ(type, DWORD(REG_BINARY));
        EXPECT_EQ(bytes, maskedPosition(row.left, row.top));

        // Replaces the row's values before loading. Otherwise a load that returned 1 without
        // writing anything would still pass.
        savedPosition = {12345, 54321};
        ASSERT_EQ(loadSavedPosition(), 1);
        EXPECT_EQ(savedPosition.left, row.left);
        EXPECT_EQ(savedPosition.top, row.top);
    }
    // One worked example, in case the masks above were wrong in the same way as the program.
    savedPosition = {100, 100};
    storeSavedPosition();
    std::vector<BYTE> bytes;
    readPositionValue(bytes);
    // Each coordinate is XORed with its own mask and written low byte first. 100 is 0x64: for
    // left, 0x64 ^ 0xE1 gives 0x85, and the other three bytes are the mask's own, since 100 has
    // zeros there. For top, 0x64 ^ 0x5A gives 0x3E.
    const std::vector<BYTE> want = {0x85, 0x96, 0x3C, 0x5A, 0x3E, 0x69, 0xA5, 0xC3};
    EXPECT_EQ(bytes, want);
}

// Loading goes by length, not by registry type: up to eight bytes load, with the absent ones taken
// as zero before unmasking, and anything longer is refused.
TEST_F(StoredPosition, OddStoredValuesLoadAsDesigned)
{
    const std::vector<BYTE> full = maskedPosition(640, -20);
    // The top that four absent bytes give: zero XORed with the mask is the mask itself.
    const INT32 zerosTop = static_cast<INT32>(0xC3A5695Au);
    // left and top are compared only where loads is 1; in the refused rows they are fillers. For
    // six bytes, the top's stored low half is 0xFFEC ^ 0x695A = 0x96B6 and its high half counts as
    // zero, so unmasking 0x000096B6 gives 0xC3A5FFEC.
    struct Row {
        const char *name;
        std::vector<BYTE> bytes;
        DWORD type;
        int loads;
        INT32 left, top;
    } rows[] = {
        {"eight bytes", full, REG_BINARY, 1, 640, -20},
        {"eight bytes of another type", full, REG_QWORD, 1, 640, -20},
        {"four bytes fill only left",
         {full.begin(), full.begin() + 4},
         REG_BINARY,
         1,
         640,
         zerosTop},
        {"six bytes",
         {full.begin(), full.begin() + 6},
         REG_BINARY,
         1,
         640,
         static_cast<INT32>(0xC3A5FFECu)}, // -20 is 0xFFFFFFEC: its low half, the mask's high half
        {"empty", {}, REG_BINARY, 1, static_cast<INT32>(0x5A3C96E1u), zerosTop},
        {"nine bytes", std::vector<BYTE>(9, 0x11), REG_BINARY, 0, 0, 0},
        {"4096 bytes", std::vector<BYTE>(4096, 0x22), REG_BINARY, 0, 0, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        deletePositionKey();
        writePositionValue(row.bytes, row.type);
        // Values that no row expects, so a refused load can be seen to have changed neither field.
        savedPosition = {-7, -8};
        EXPECT_EQ(loadSavedPosition(), row.loads);
        if (row.loads) {
            EXPECT_EQ(savedPosition.left, row.left);
            EXPECT_EQ(savedPosition.top, row.top);
        } else {
            EXPECT_EQ(savedPosition.left, -7);
            EXPECT_EQ(savedPosition.top, -8);
        }
    }
}

// Closing stores where the window stands; a minimized keypad stores where it opened.
TEST_F(StoredPosition, ClosingStoresTheWindowPosition)
{
    // start counts only when stored is true, and move only when restore is true. In the last row
    // closing also replaces the unusable stored position with the one the keypad really opened at.
    struct Row {
        const char *name;
        bool stored;
        POINT start;
        bool restore;
        POINT move;
        POINT want;
    } rows[] = {
        {"restored and moved", false, {}, true, {321, 234}, {321, 234}},
        {"restored, moved off the left", true, {500, 300}, true, {-120, 40}, {-120, 40}},
        {"still minimized, nothing stored", false, {}, false, {}, {100, 100}},
        {"still minimized, opened where stored", true, {250, 180}, false, {}, {250, 180}},
        {"still minimized, stored far away", true, {30000, 30000}, false, {}, {100, 100}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Closing the keypad in the previous row stored a position, which would otherwise decide
        // where this one opens.
        deletePositionKey();
        if (row.stored)
            writePositionValue(maskedPosition(row.start.x, row.start.y));
        makeKeypad();
        ASSERT_TRUE(IsIconic(keypad));
        if (row.restore) {
            restoreKeypad();
            SetWindowPos(keypad, nullptr, row.move.x, row.move.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            // Confirms that the window really went where it was sent, so a mismatch in the stored
            // bytes below can only come from the storing.
            RECT rect;
            GetWindowRect(keypad, &rect);
            ASSERT_EQ(rect.left, row.move.x);
            ASSERT_EQ(rect.top, row.move.y);
        }
        // The position is written during closing, so the value is read only after this.
        destroyKeypad();
        std::vector<BYTE> bytes;
        ASSERT_TRUE(readPositionValue(bytes));
        EXPECT_EQ(bytes, maskedPosition(row.want.x, row.want.y));
    }
}

// A stored position opens the keypad only with a 60 x 60 part of it on a work
// area, and then exactly there; any other opens it at (100,100).
TEST_F(StoredPosition, OpensAtTheStoredPositionOnlyWhenItCanBeGrabbed)
{
    RECT work;
    ASSERT_TRUE(SystemParametersInfoW(SPI_GETWORKAREA, 0, &work, 0));
    // The edges are read at run time, so the corner rows hold for whatever screen size and taskbar
    // the machine has.
    const LONG l = work.left, t = work.top, r = work.right, b = work.bottom;
    // The keypad is 350 x 245. Stored at l - 290, its right edge is at l + 60, leaving 60 columns
    // on the work area; l - 291 leaves 59 and is refused. Vertically, t - 185 leaves 245 - 185 =
    // 60 rows. The INT_MAX row also covers a left edge to which the width cannot be added in 32
    // bits.
    struct Row {
        POINT stored;
        POINT want;
    } rows[] = {
        {{30000, 30000}, {100, 100}},
        {{-5000, 200}, {100, 100}},
        {{INT_MAX, INT_MAX}, {100, 100}},
        {{INT_MIN, 0}, {100, 100}},
        {{640, 480}, {640, 480}},
        // Corners of the work area: a 60 x 60 part on it, then 59 rows or columns.
        {{l - 290, t - 185}, {l - 290, t - 185}},
        {{l - 291, t - 185}, {100, 100}},
        {{l - 290, t - 186}, {100, 100}},
        {{r - 60, b - 60}, {r - 60, b - 60}},
        {{r - 59, b - 60}, {100, 100}},
        {{r - 60, b - 59}, {100, 100}},
        // Touching by a pixel or a thin strip is not enough.
        {{l - 349, t - 244}, {100, 100}},
        {{r - 1, b - 1}, {100, 100}},
        {{r - 5, 100}, {100, 100}},
        {{100, b - 5}, {100, 100}},
        {{l - 350, 300}, {100, 100}},
        {{r, 300}, {100, 100}},
        {{300, b}, {100, 100}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "stored " << row.stored.x << "," << row.stored.y);
        deletePositionKey();
        writePositionValue(maskedPosition(row.stored.x, row.stored.y));
        makeKeypad();
        WINDOWPLACEMENT placement = {};
        // GetWindowPlacement fails unless length is set first.
        placement.length = sizeof placement;
        ASSERT_TRUE(GetWindowPlacement(keypad, &placement));
        // Checked while the keypad is still minimized: the normal rectangle is where it will come
        // back, whereas its window rectangle would be the icon's.
        EXPECT_EQ(placement.rcNormalPosition.left, row.want.x);
        EXPECT_EQ(placement.rcNormalPosition.top, row.want.y);
        restoreKeypad();
        RECT rect;
        GetWindowRect(keypad, &rect);
        EXPECT_EQ(rect.left, row.want.x);
        EXPECT_EQ(rect.top, row.want.y);
        EXPECT_EQ(rect.right - rect.left, 350);
        EXPECT_EQ(rect.bottom - rect.top, 245);
        destroyKeypad();
    }
}

} // namespace

#endif
