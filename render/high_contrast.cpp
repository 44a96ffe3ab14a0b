/*
 * Follows the system's high contrast setting and picks the colour of each pixel of a plain key.
 * readHighContrast refreshes the shared flag, colours and effects together; drawing reads those
 * globals and does not ask the system again. It has to run before the surfaces are made, as their
 * first fill uses them.
 */
#include "render/high_contrast.h"

#include "keys/build_settings.h"
#include "keys/key_table.h"
#include "render/hover_mode.h"

bool highContrast;
SystemColours systemColours;

namespace {

HighContrastQuery standIn;

bool askSystem()
{
    HIGHCONTRASTW state = {};
    // The query fails unless the structure's size is set.
    state.cbSize = sizeof state;
    // A failed query leaves the skin: nothing says high contrast is on.
    return SystemParametersInfoW(SPI_GETHIGHCONTRAST, sizeof state, &state, 0) &&
           (state.dwFlags & HCF_HIGHCONTRASTON);
}

} // namespace

void setHighContrastQuery(HighContrastQuery query) { standIn = query; }

bool highContrastOn() { return standIn ? standIn() : askSystem(); }

void readHighContrast()
{
    highContrast = highContrastOn();
    systemColours = {GetSysColor(COLOR_WINDOW), GetSysColor(COLOR_BTNFACE),
                     GetSysColor(COLOR_BTNTEXT), GetSysColor(COLOR_HIGHLIGHT),
                     GetSysColor(COLOR_HIGHLIGHTTEXT)};
    const bool effects = BUILD_EFFECTS && !highContrast;
    // Only a real switch restarts the hover mode; reading again with nothing changed keeps the
    // pointer's state.
    if (effects != effectsEnabled) {
        effectsEnabled = effects;
        hoverMode = nextHoverMode(HOVER_AT_START, HOVER_OFF, effectsEnabled);
    }
}

bool keyBorderCovers(int x, int y)
{
    return x < KEY_BORDER_WIDTH || y < KEY_BORDER_WIDTH || x >= KEY_SIZE - KEY_BORDER_WIDTH ||
           y >= KEY_SIZE - KEY_BORDER_WIDTH;
}

COLORREF plainKeyColour(const PlainKeyPixel &pixel, const SystemColours &colours)
{
    // The first match wins, so a border pixel keeps the text colour even where progress lies
    // beneath it.
    if (pixel.highlight)
        return colours.highlight;
    if (pixel.border)
        return colours.buttonText;
    // The highlight text colour is the one made to be read on the highlight.
    if (pixel.glyph)
        return pixel.progress ? colours.highlightText : colours.buttonText;
    return pixel.progress ? colours.highlight : colours.buttonFace;
}
