/*
 * Holds the shared palette, all zero (black) until initPalette fills it with fixed colours, and
 * the random state.
 */
#include "render/palette.h"

#include "keys/build_settings.h"

Palette palette;
UINT32 randomState = 1;

void initPalette()
{
    // COLORREF runs blue, green, red from the high byte: 0x31494D is red 0x4D, green 0x49, blue
    // 0x31.
    palette.BaseColor = 0x31494D;
    // The inks come before the shades table, which copies three of these fields for the arrows.
    palette.IdleInk = 0x317379;
    palette.HoverInk = 0x2F7E9D;
    palette.PressInk = 0x2EB4CB;
    palette.BandEdgeInk = 0x76E2F5;
    palette.SparkColor = 0xA4ECF9;

    // clang-format off
    const COLORREF shades[15] = {
        0x41386B, 0x3A2EAF, 0x5E51F7,                                     // editing keys
        palette.IdleInk, palette.PressInk, palette.SparkColor,            // arrows
        0x394F3F, BUILD_COMMAND_SHADE_MEDIUM, BUILD_COMMAND_SHADE_LIGHT,  // window commands
        0x484848, 0x7E7E7E, 0xC7C7C7,                                     // digits, Space, point
        0x6B5E3F, 0xC45440, 0xF55C23,                                     // operators, Tab
    };
    // clang-format on
    for (UINT i = 0; i < 15; ++i)
        palette.GroupShades[i] = shades[i];
}
