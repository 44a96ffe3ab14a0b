// What the keypad's boxes (About, Settings) share: buttons at least as large
// as a key, so a head mouse can rest on them; the scan's highlight, a frame
// around a row or a button; and the application the keys go to handed back
// the foreground when a box closes.
#pragma once

#include <windows.h>

// The least width and height of a box's button at a scale: a key's.
int boxButtonMinimum(UINT scale);
// The room a highlight frame takes around what it surrounds at a scale: the
// frame a key's highlight has, and a gap.
int boxFrameRing(UINT scale);
// The box's WM_PAINT: the frame around the highlighted row (rows: their
// rectangles in the box's client area, in the order the scan goes) or button.
void paintBoxHighlight(HWND box, const RECT *rows, UINT rowCount, UINT scale);
// Ends the modal box; the application in front before it takes the front again.
void closeBox(HWND box, INT_PTR result);
