// Windows' high contrast: while it is on, the keypad is drawn plain in the
// system's colours, with no skin and nothing that moves.
#pragma once

#include <windows.h>

// The system colours a plain keypad is drawn in.
struct SystemColours {
    COLORREF window;        // the body
    COLORREF buttonFace;    // the keys
    COLORREF buttonText;    // the keys' borders and glyphs
    COLORREF highlight;     // the scan's highlight and a rest's progress
    COLORREF highlightText; // a glyph over a rest's progress
};

// Whether high contrast is on: SPI_GETHIGHCONTRAST, unless a stand-in was set.
// Wine cannot turn high contrast on, so tests stand in for the system's answer.
using HighContrastQuery = bool (*)();
void setHighContrastQuery(HighContrastQuery query); // null: the system answers again
bool highContrastOn();

// As last followed: the keypad is drawn plain, and in these colours.
extern bool highContrast;
extern SystemColours systemColours;

// Reads high contrast and the system colours afresh. While it is on the
// effects are off (no noise, no sparkles, no turning figures, no hover); off,
// they are the build's again, the pointer taken as away.
void readHighContrast();

// A plain key's border, this many pixels wide along its edges.
constexpr int KEY_BORDER_WIDTH = 1;
bool keyBorderCovers(int x, int y);

// What covers one pixel of a plain key, from the top down.
struct PlainKeyPixel {
    bool highlight; // the scan's frame
    bool border;
    bool glyph;
    bool progress; // a rest's pie, or the flash of a pick
};
COLORREF plainKeyColour(const PlainKeyPixel &pixel, const SystemColours &colours);
