#include "render/background_effects.h"

#include "app/keypad_app.h"
#include "render/animation_clock.h"
#include "render/drawing_surfaces.h"
#include "render/palette.h"

namespace {

bool pointerOverKeypad() { return hoverMode == HOVER_BODY || hoverMode == HOVER_KEY; }

// What the back buffer holds, so that a refresh or bands that would write the
// very same pixels again are left out: the plain build's still picture, and
// the ticks between two noises of a keypad with the pointer away.
UINT skinChanges; // noise calls so far
struct BackBufferContent {
    bool known;
    UINT skinCopied; // skinChanges when the skin was last copied in
    bool sparkles;
    bool banded; // bands drawn since that copy, as below
    COLORREF bandFill;
    bool bandRectangles;
    UINT bandOffset;
} held;

} // namespace

UINT bandRectangleLefts(UINT offset, int (&lefts)[BAND_RECT_MAX])
{
    UINT count = 0;
    int left = static_cast<int>(offset) + 1;
    do { // the first rectangle is always drawn
        lefts[count++] = left;
        left += BAND_RECT_SPACING;
    } while (left + BAND_RECT_WIDTH < KEYPAD_WIDTH && count < BAND_RECT_MAX);
    return count;
}

void addSkinNoise()
{
    if (hoverMode == HOVER_OFF)
        return;
    GdiFlush(); // no copy from the skin is pending while its memory changes
    for (UINT i = 0; i < NOISE_PIXELS; ++i) {
        int x = static_cast<int>(nextRandom() % KEYPAD_WIDTH);
        int y = static_cast<int>(nextRandom() % KEYPAD_HEIGHT);
        UINT grey = nextRandom() & 0x3F;
        writePixel(SkinSurface, x, y, grey * 0x010101);
    }
    ++skinChanges;
}

void forgetBackBuffer() { held = BackBufferContent{}; }

void refreshBackBuffer()
{
    // The same skin without sparkles, before and after: the copy changes nothing.
    const bool sparkles = pointerOverKeypad();
    if (held.known && held.skinCopied == skinChanges && !held.sparkles && !sparkles)
        return;
    BitBlt(BackBuffer.dc, 0, 0, KEYPAD_WIDTH, KEYPAD_HEIGHT, SkinSurface.dc, 0, 0, SRCCOPY);
    held = BackBufferContent{};
    held.known = true;
    held.skinCopied = skinChanges;
    held.sparkles = sparkles;
    if (!sparkles)
        return;
    GdiFlush(); // the copy is done before the back buffer's memory is written
    for (UINT i = 0; i < SPARKLE_COUNT; ++i) {
        int x = static_cast<int>(nextRandom() % KEYPAD_WIDTH);
        int y = static_cast<int>(nextRandom() % KEYPAD_HEIGHT);
        writePixel(BackBuffer, x, y, palette.SparkColor);
    }
}

void drawBands(UINT offset)
{
    const COLORREF fill = hoverMode == HOVER_OFF ? palette.BaseColor : palette.IdleInk;
    const bool rectangles = effectsEnabled && hoverMode == HOVER_BODY;
    // The bands over themselves: the same pixels again.
    if (held.known && held.banded && held.bandFill == fill && held.bandRectangles == rectangles &&
        (!rectangles || held.bandOffset == offset))
        return;
    HDC band = BandSurface.dc;
    SelectObject(band, GetStockObject(DC_BRUSH));
    SetDCBrushColor(band, fill);
    PatBlt(band, 0, 0, KEYPAD_WIDTH, BAND_HEIGHT, PATCOPY);

    if (rectangles) {
        SelectObject(band, GetStockObject(DC_PEN));
        int lefts[BAND_RECT_MAX];
        UINT count = bandRectangleLefts(offset, lefts);
        for (UINT i = 0; i < count; ++i) {
            SetDCPenColor(band, palette.BandEdgeInk);
            SetDCBrushColor(band, palette.SparkColor);
            Rectangle(band, lefts[i], 0, lefts[i] + BAND_RECT_WIDTH, BAND_RECT_HEIGHT);
        }
    }

    // The ornament's black lines take the band; elsewhere the frame stays.
    maskedCopy(BackBuffer.dc, 0, 0, KEYPAD_WIDTH, BAND_HEIGHT, band, BandMask);
    maskedCopy(BackBuffer.dc, 0, BOTTOM_BAND_TOP, KEYPAD_WIDTH, BAND_HEIGHT, band, BandMask);
    held.banded = true;
    held.bandFill = fill;
    held.bandRectangles = rectangles;
    held.bandOffset = offset;
}
