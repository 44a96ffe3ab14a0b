// The keypad's living background: skin noise, sparkles and the two bands.
#pragma once

#include <windows.h>

constexpr UINT NOISE_PIXELS = 8000;
constexpr UINT SPARKLE_COUNT = 140;
constexpr int BAND_RECT_WIDTH = 10;
constexpr int BAND_RECT_HEIGHT = 24;
constexpr int BAND_RECT_SPACING = 54;
constexpr UINT BAND_RECT_MAX = 7;

// Left edges of the sliding band rectangles for an offset; returns their count.
UINT bandRectangleLefts(UINT offset, int (&lefts)[BAND_RECT_MAX]);

// The back buffer was made anew: its next refresh and bands are drawn in full.
void forgetBackBuffer();
void addSkinNoise();
void refreshBackBuffer();
void drawBands(UINT offset);
