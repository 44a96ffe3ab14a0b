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
// One key's face is composed here whole and reaches its window in one copy:
// drawn onto the window layer by layer, the layers show on screen one by one.
extern Surface FaceSurface;
extern HDC MaskSurface; // holds a glyph or the band mask only for the length of one copy
// What the clock shows: the back buffer's body with every key's last finished
// face on it. It reaches the screen in one copy, keypad and keys together, so no
// frame on screen is ever half drawn.
extern Surface FrameSurface;
extern HRGN BodyRegion; // the client area less the 28 key squares

// MAKEROP4 of "keep the destination" (mask bits 1) and SRCCOPY (mask bits 0).
constexpr DWORD MASKED_COPY_ROP = 0xCCAA0029;

// The same pixels as MaskBlt with MASKED_COPY_ROP: where the monochrome mask is
// 0 (black) the source is copied, where it is 1 (white) the destination stays.
// A null mask leaves the destination as it is.
void maskedCopy(HDC destination, int x, int y, int width, int height, HDC source, HBITMAP mask);

// Returns the keypad window's device context, still held: the caller sets the
// palette and then releases it.
HDC createDrawingSurfaces(HWND window);
void releaseDrawingSurfaces();
// True when the surface and its bitmap were both made.
bool surfaceMade(const Surface &surface);
// True when every surface a frame is composed from was made: a frame missing
// one would show a DC's default 1 x 1 bitmap or a half-drawn picture.
bool frameCanBeWhole();
// True when a key's face can be composed whole for its own paint.
bool keyFaceCanBeWhole();

// Copies the whole back buffer onto the keypad window's client area.
void drawKeypad(HWND window, HDC dc);
void paintKeypad(HWND window);
// The back buffer's body into FrameSurface; the key squares keep their faces.
void refreshFrameBody();
// What the clock does instead of invalidating and updating the keypad and its
// keys: FrameSurface onto all of them in one copy, without the round trips.
// A frame that cannot be whole is not shown: the screen keeps the last one.
void showFrame(HWND window);
