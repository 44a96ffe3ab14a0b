// The keypad's screen scale: each art pixel is shown as a scale x scale block.
// Drawing stays at scale 1; only the edge to the screen asks for the scale.
#pragma once

#include <windows.h>

constexpr UINT BASE_DPI = 96;
constexpr UINT MAX_SCALE_CHOICE = 3;

// What the user chose in the window menu: automatic, or a fixed size.
enum ScaleChoice : UINT {
    SCALE_AUTOMATIC = 0,
    SCALE_1X = 1,
    SCALE_2X = 2,
    SCALE_3X = 3,
};

// The scale for a monitor of this DPI and work area: the choice (automatic:
// the DPI over 96, rounded half up), shrunk until a width x height keypad fits
// the work area, and never below 1.
UINT chooseScale(UINT dpi, int workWidth, int workHeight, UINT choice, int width, int height);

extern UINT screenScale; // the current scale, 1 or more
extern UINT screenDpi;   // the DPI the current scale was chosen for
extern UINT scaleChoice; // ScaleChoice

// The window's own DPI: that of the monitor it stands on (96 when not told).
UINT windowDpi(HWND window);

// Art length to screen length, and a screen position back to art coordinates.
int toScreen(int art);
int toArt(int screen);

// The one copy that puts art pixels on the screen: width x height art pixels of
// source at (sourceX, sourceY), onto destination at art (x, y), each pixel
// grown to a block of the current scale.
BOOL presentCopy(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                 int sourceY);
