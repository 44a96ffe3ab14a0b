// The keypad's colours and its one pseudo-random source.
#pragma once

#include <windows.h>

constexpr UINT SHADES_PER_GROUP = 3;
constexpr UINT SHADE_DARK = 0;
constexpr UINT SHADE_MEDIUM = 1;
constexpr UINT SHADE_LIGHT = 2;

struct Palette {
    COLORREF GroupShades[15]; // group * 3 + shade
    COLORREF BaseColor;
    COLORREF IdleInk;
    COLORREF HoverInk;
    COLORREF PressInk;
    COLORREF BandEdgeInk;
    COLORREF SparkColor;
};

extern Palette palette;
extern UINT32 randomState; // 1 at process start, never reseeded

void initPalette();

constexpr UINT32 RANDOM_MULTIPLIER = 214013u;
constexpr UINT32 RANDOM_INCREMENT = 2531011u;
// The number a state gives: 0 to 32767.
constexpr UINT randomNumber(UINT32 state) { return (state >> 16) & 0x7FFF; }
inline UINT nextRandom()
{
    randomState = randomState * RANDOM_MULTIPLIER + RANDOM_INCREMENT;
    return randomNumber(randomState);
}
