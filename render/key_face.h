// Painting one key: the skin beneath it, its turning outline figure or chord
// mesh, and its glyph in the key's colours.
#pragma once

#include <windows.h>

constexpr int FIGURE_MAX_POINTS = 10;
constexpr UINT SPECKLE_COUNT = 400;
constexpr UINT SPECKLE_SPAN = 28; // speckles never reach the tile's last two rows and columns

extern POINT figurePoints[FIGURE_MAX_POINTS];
// The angles the figures stand at: every key's at rest, the hovered key's.
extern UINT idleSpin; // degrees, 0 to 355 in steps of 5
extern UINT hoverSpin;

UINT stepSpin(UINT angle);

void makeFigureVertices(int count, float centreX, float centreY, float radius, float rotation);

// Corners of the outline figure of a key group.
int figureCorners(UINT group);

// What one paint of a key draws and what it leaves in the key's state.
struct KeyFacePlan {
    UINT state;   // KeyAnim stored back after the paint
    UINT counter; // animSteps stored back after the paint
    bool mesh;    // chords between every pair of vertices instead of a closed figure
    COLORREF pen;
    UINT rotation; // degrees
    int vertexCount;
    COLORREF fill; // glyph colour, or the ground under the speckles
    bool speckled;
    COLORREF speckle;
};

KeyFacePlan planKeyFace(UINT anim, UINT animSteps, UINT group);

// A rest's progress fills the key's inscribed disc clockwise from twelve
// o'clock: the thousandth of a turn from which a pixel of the key is filled,
// PIE_OUTSIDE for pixels outside the disc. A progress of p fills every pixel
// whose turn is below p.
constexpr UINT PIE_OUTSIDE = 0xFFFF;
constexpr UINT PIE_FULL = 1000;
UINT pieTurnAt(int x, int y);
// The scan's highlight: a frame this many pixels wide along the key's edges.
constexpr int HIGHLIGHT_WIDTH = 2;
bool highlightCovers(int x, int y);

// Composes key index in FaceSurface, puts it in its square of FrameSurface and
// advances its animation.
void composeKeyFace(UINT index);
// Composes key index and copies the finished face onto dc (the key window's client area).
void drawKeyFace(HDC dc, UINT index);
void paintKeyFace(HWND window);
