// What the keypad's boxes (About, Settings) share: buttons at least as large
// as a key, so a head mouse can rest on them; the scan's highlight, a frame
// around a row or a button; their place beside the keypad and whole on its
// work area; and the application the keys go to handed back the foreground
// when a box closes.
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

// Where a box of a size goes by the keypad (window rectangles on the screen):
// gap away from it on its right, its left, below or above it, slid along that
// side to stay inside the work area; where no side has room, the place that
// hides least of the keypad. Inside the work area wherever the box fits it,
// else at its top left.
POINT placeBeside(const RECT &keypad, SIZE box, const RECT &work, int gap);
// Which of a box's lines go on along the line before, for a box no wider
// than within (0: no limit, every line its own): each, in turn, wherever the
// line so far, the gap and it fit within; never the last, which stays alone.
void joinLines(const int *widths, UINT count, int within, int gap, bool *goesOn);
// The rectangle moved as little as it takes to lie whole inside the work
// area, or to its top left where it is larger.
RECT keepInside(const RECT &place, const RECT &work);
// The work area of the monitor that holds most of the rectangle.
RECT workAreaAt(const RECT &place);
// One of the system's fonts at a DPI: the message font of dialogs, or the
// status font that tooltips write in; nullptr when the system says none.
enum SystemFont { MESSAGE_FONT, STATUS_FONT };
HFONT makeSystemFont(UINT dpi, SystemFont which);
// The box at a size: beside its owner, the keypad, where there is room, and
// inside the keypad's work area in any case; without a keypad on the screen,
// where it stands, kept inside the work area it is on.
void placeBoxBesideOwner(HWND box, SIZE size, int gap);
// The box at a rectangle Windows suggests (WM_DPICHANGED), kept inside the
// work area of the monitor it lands on; its size as laid out.
void placeBoxAt(HWND box, const RECT &suggested, SIZE size);
// After a box is laid out: the box, its frame and every control painted again,
// so nothing of the old layout stays on the screen.
void repaintBox(HWND box);
