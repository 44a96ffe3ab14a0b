#include "render/background_effects.h"

#include "keys/keypad_geometry.h"
#include "render/drawing_surfaces.h"
#include "render/frame_present.h"
#include "render/high_contrast.h"
#include "render/hover_mode.h"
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
    bool plain; // the window colour of high contrast instead of the skin
    COLORREF plainColour;
    bool banded; // bands drawn since that copy, as below
    COLORREF bandFill;
    bool bandRectangles;
    UINT bandOffset;
} held;

// High contrast's body: the window colour alone, no skin and no bands.
void paintPlainBody()
{
    if (held.known && held.plain && held.plainColour == systemColours.window)
        return;
    fillSurface(BackBuffer, systemColours.window);
    noteBackBufferChanged();
    held = BackBufferContent{};
    held.known = true;
    held.plain = true;
    held.plainColour = systemColours.window;
}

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
    // A pixel's three draws (x, y, grey) are nextRandom's next three numbers,
    // each taken straight from the state before them instead of one after the
    // other, so the multiplications need not wait on each other.
    constexpr UINT32 A1 = RANDOM_MULTIPLIER, C1 = RANDOM_INCREMENT;
    constexpr UINT32 A2 = A1 * A1, C2 = A1 * C1 + C1;
    constexpr UINT32 A3 = A1 * A2, C3 = A1 * C2 + C1;
    UINT32 *skin = SkinSurface.bits && SkinSurface.bitmap ? SkinSurface.bits : nullptr;
    UINT32 state = randomState;
    for (UINT i = 0; i < NOISE_PIXELS; ++i) {
        const UINT x = randomNumber(state * A1 + C1) % KEYPAD_WIDTH;
        const UINT y = randomNumber(state * A2 + C2) % KEYPAD_HEIGHT;
        state = state * A3 + C3;
        const UINT grey = randomNumber(state) & 0x3F;
        if (skin)
            skin[y * SkinSurface.width + x] = grey * 0x010101; // a grey reads the same either way
    }
    randomState = state;
    ++skinChanges;
}

void forgetBackBuffer() { held = BackBufferContent{}; }

void refreshBackBuffer()
{
    if (highContrast) {
        paintPlainBody();
        return;
    }
    // The same skin without sparkles, before and after: the copy changes nothing.
    const bool sparkles = pointerOverKeypad();
    if (held.known && !held.plain && held.skinCopied == skinChanges && !held.sparkles && !sparkles)
        return;
    BitBlt(BackBuffer.dc, 0, 0, KEYPAD_WIDTH, KEYPAD_HEIGHT, SkinSurface.dc, 0, 0, SRCCOPY);
    noteBackBufferChanged();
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
    if (highContrast)
        return;
    const COLORREF fill = hoverMode == HOVER_OFF ? palette.BaseColor : palette.IdleInk;
    const bool rectangles = effectsEnabled && hoverMode == HOVER_BODY;
    // The bands over themselves: the same pixels again.
    if (held.known && held.banded && held.bandFill == fill && held.bandRectangles == rectangles &&
        (!rectangles || held.bandOffset == offset))
        return;
    fillSurface(BandSurface, fill);
    if (rectangles) {
        HDC band = BandSurface.dc;
        SelectObject(band, GetStockObject(DC_BRUSH));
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
    maskedCopy(BackBuffer, 0, 0, KEYPAD_WIDTH, BAND_HEIGHT, BandSurface, BandMask, BandMaskBits);
    maskedCopy(BackBuffer, 0, BOTTOM_BAND_TOP, KEYPAD_WIDTH, BAND_HEIGHT, BandSurface, BandMask,
               BandMaskBits);
    noteBackBufferChanged();
    held.banded = true;
    held.bandFill = fill;
    held.bandRectangles = rectangles;
    held.bandOffset = offset;
}
