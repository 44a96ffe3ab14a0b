// The off-screen surfaces on which the keypad's picture is composed: pixels
// only. What changed in them is the present's business (frame_present).
#pragma once

#include <windows.h>

#include "keys/key_table.h"

struct Surface {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous; // selected back before the bitmap is deleted
    // Surfaces whose pixels are written one at a time are DIB sections: a
    // SetPixel call costs about 0.1 us under Wine, a write into memory a few ns.
    // Top-down rows of `width` 32-bit words, each 0x00RRGGBB; null otherwise.
    UINT32 *bits;
    int width;
    int height;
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

// A monochrome mask read into memory, so that a masked copy between surfaces
// whose memory can be written is a loop instead of three GDI copies.
struct MaskBits {
    HBITMAP from; // the mask read; null when it could not be read
    int width;
    int height;
    // A word a pixel, rows top down: all ones where the mask is white (the
    // destination stays), zero where it is black (the source is copied).
    UINT32 *white;
};
// Reads a monochrome bitmap's bits into memory of its own; anything else
// leaves bits empty (from null). Either way freeMaskBits lets them go.
void readMaskBits(HDC dc, HBITMAP mask, MaskBits &bits);
void freeMaskBits(MaskBits &bits);
// Read when the surfaces are made: the band mask, and each key's glyph as it was then.
extern MaskBits BandMaskBits;
extern MaskBits GlyphMaskBits[KEY_COUNT];

// A COLORREF (0x00BBGGRR) as a word of a DIB section (0x00RRGGBB).
inline UINT32 pixelWord(COLORREF colour)
{
    return (colour & 0xFF) << 16 | (colour & 0xFF00) | (colour >> 16 & 0xFF);
}

// What SetPixel does, written into the surface's memory. A surface that could
// not be made takes no pixel, as SetPixel on a null DC would.
inline void writePixel(const Surface &surface, int x, int y, COLORREF colour)
{
    if (surface.bits && surface.bitmap) // no bitmap, no memory behind the pointer
        surface.bits[y * surface.width + x] = pixelWord(colour);
}

// MAKEROP4 of "keep the destination" (mask bits 1) and SRCCOPY (mask bits 0).
constexpr DWORD MASKED_COPY_ROP = 0xCCAA0029;

// The same pixels as MaskBlt with MASKED_COPY_ROP: where the monochrome mask is
// 0 (black) the source is copied, where it is 1 (white) the destination stays.
// A null mask leaves the destination as it is.
void maskedCopy(HDC destination, int x, int y, int width, int height, HDC source, HBITMAP mask);
// The same pixels, written as memory when both surfaces have theirs and bits
// holds this very mask; through the DCs otherwise.
void maskedCopy(Surface &destination, int x, int y, int width, int height, const Surface &source,
                HBITMAP mask, const MaskBits &bits);

// Returns the keypad window's device context, still held: the caller sets the
// palette and then releases it.
HDC createDrawingSurfaces(HWND window);
void releaseDrawingSurfaces();
// True when the surface and its bitmap were both made.
bool surfaceMade(const Surface &surface);
// True when it was made and its pixels can be written as memory.
bool memoryAtHand(const Surface &surface);
// True when every surface a frame is composed from was made: a frame missing
// one would show a DC's default 1 x 1 bitmap or a half-drawn picture.
bool frameCanBeWhole();
// True when a key's face can be composed whole for its own paint.
bool keyFaceCanBeWhole();

// BitBlt's SRCCOPY from one surface to another, and PatBlt's fill of a whole
// surface with one colour: written as memory when the surfaces have theirs, a
// GDI call otherwise, with the same pixels.
void copyArea(Surface &destination, int x, int y, int width, int height, const Surface &source,
              int sourceX, int sourceY);
void fillSurface(Surface &surface, COLORREF colour);

// Copies the whole back buffer onto the keypad window's client area.
void drawKeypad(HWND window, HDC dc);
void paintKeypad(HWND window);
