#include <gtest/gtest.h>

#include "render/palette.h"

namespace {

TEST(Random, StartsWithTheFixedSequence)
{
    ASSERT_EQ(randomState, 1u); // the process starts the generator at 1
    EXPECT_EQ(nextRandom(), 41u);
    EXPECT_EQ(randomState, 2745024u);
    EXPECT_EQ(nextRandom(), 18467u);
    EXPECT_EQ(nextRandom(), 6334u);
}

TEST(Random, StaysWithinFifteenBitsAndWrapsItsState)
{
    randomState = 0xFFFFFFFF;
    UINT highest = 0;
    for (int i = 0; i < 100000; ++i) {
        UINT r = nextRandom();
        ASSERT_LE(r, 32767u);
        highest = r > highest ? r : highest;
    }
    EXPECT_GT(highest, 32700u);
}

TEST(Palette, HoldsTheKeypadColours)
{
    initPalette();
    EXPECT_EQ(palette.BaseColor, 0x31494Du);
    EXPECT_EQ(palette.IdleInk, 0x317379u);
    EXPECT_EQ(palette.HoverInk, 0x2F7E9Du);
    EXPECT_EQ(palette.PressInk, 0x2EB4CBu);
    EXPECT_EQ(palette.BandEdgeInk, 0x76E2F5u);
    EXPECT_EQ(palette.SparkColor, 0xA4ECF9u);
#ifdef ORVIX_PLAIN_BUILD
    const COLORREF commandMedium = 0x3E8837, commandLight = 0x58FA50;
#else
    const COLORREF commandMedium = 0x4BA844, commandLight = 0x58FF50;
#endif
    const COLORREF shades[15] = {
        0x41386B,     0x3A2EAF, 0x5E51F7, 0x317379, 0x2EB4CB, 0xA4ECF9, 0x394F3F, commandMedium,
        commandLight, 0x484848, 0x7E7E7E, 0xC7C7C7, 0x6B5E3F, 0xC45440, 0xF55C23,
    };
    for (int i = 0; i < 15; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(palette.GroupShades[i], shades[i]);
    }
    EXPECT_EQ(GetRValue(palette.BaseColor), 77); // red in the low byte
}

} // namespace
