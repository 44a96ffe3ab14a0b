#include <gtest/gtest.h>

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

} // namespace
