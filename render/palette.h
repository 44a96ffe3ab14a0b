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
UINT nextRandom(); // 0 to 32767
