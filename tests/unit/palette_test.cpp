#include <gtest/gtest.h>

#include "render/palette.h"

namespace {

// Puts the generator back as the test found it, so no other test sees a moved sequence.
class RandomStateGuard {
  public:
    RandomStateGuard() : saved(randomState) {}
    ~RandomStateGuard() { randomState = saved; }
    RandomStateGuard(const RandomStateGuard &) = delete;
    RandomStateGuard &operator=(const RandomStateGuard &) = delete;

  private:
    UINT32 saved;
};

TEST(Random, StartsWithTheFixedSequence)
{
    ASSERT_EQ(randomState, 1u); // the process starts the generator at 1
    RandomStateGuard guard;
    EXPECT_EQ(nextRandom(), 41u);
    EXPECT_EQ(randomState, 2745024u);
    EXPECT_EQ(nextRandom(), 18467u);
    EXPECT_EQ(nextRandom(), 6334u);
}

// One step from chosen states, worked out by hand from the recurrence: the new
// state wraps modulo 2^32 and the result is its bits 16 to 30, without bit 31.
TEST(Random, EachStepWrapsTheStateAndDropsItsTopBit)
{
    RandomStateGuard guard;
    const struct {
        UINT32 state, next;
        UINT result;
    } rows[] = {
        {0x00000001u, 0x0029E2C0u, 41},   {0xFFFFFFFFu, 0x00235AC6u, 35}, // wraps
        {0x80000000u, 0x80269EC3u, 38},   // bit 31 of the new state is set and dropped
        {0x7FFFFFFFu, 0x80235AC6u, 35},   // the same
        {0x00003039u, 0x9DA03218u, 7584}, // bit 31 set, bit 15 of the result clear
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "state 0x" << std::hex << row.state);
        randomState = row.state;
        EXPECT_EQ(nextRandom(), row.result);
        EXPECT_EQ(randomState, row.next);
    }
}

TEST(Random, StaysWithinFifteenBitsAndWrapsItsState)
{
    RandomStateGuard guard;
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
