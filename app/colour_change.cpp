#include "app/colour_change.h"

#include "app/animation_clock.h"
#include "input/tick_request.h"
#include "render/background_effects.h"
#include "render/high_contrast.h"
#include "render/hover_mode.h"

bool settingChangesLook(WPARAM setting) { return setting == SPI_SETHIGHCONTRAST; }

void onSystemColoursChanged(HWND window)
{
    readHighContrast();
    // The body in the new look before anything paints it: the skin and its
    // bands, or the plain window colour.
    forgetBackBuffer();
    refreshBackBuffer();
    drawBands(planTick(tickCount, effectsEnabled, hoverMode).bandOffset);
    // Every key face composed again in the new look, and shown whole at once.
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    requestTicks(); // the full build's animation again, or one tick that finds nothing to move
}
