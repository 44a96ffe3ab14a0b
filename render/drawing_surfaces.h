// The off-screen surfaces on which the keypad's picture is composed.
#pragma once

#include <windows.h>

struct Surface {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous; // selected back before the bitmap is deleted
};

constexpr int BAND_HEIGHT = 25;
constexpr int BOTTOM_BAND_TOP = 220;

extern Surface SkinSurface;
extern Surface BackBuffer;
extern HBITMAP BandMask;
extern Surface BandSurface;
extern Surface TileSurface;

// Returns the keypad window's device context, still held: the caller sets the
// palette and then releases it.
HDC createDrawingSurfaces(HWND window);
void releaseDrawingSurfaces();
void paintKeypad(HWND window);
