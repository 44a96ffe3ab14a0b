// The keypad itself, its own main and all, with high contrast standing on:
// Wine cannot turn high contrast on, so pictures of that look come from this
// test-only build (tools/make_high_contrast_shot.py). It is never shipped.
#include <windows.h>

#include "render/high_contrast.h"

namespace {

bool alwaysOn() { return true; }

// Before wWinMain, so the keypad starts in high contrast. The colours are
// those of Windows' "High Contrast Black" scheme; the prefix keeps them.
struct HighContrastStandsOn {
    HighContrastStandsOn()
    {
        static const int elements[] = {COLOR_WINDOW,    COLOR_WINDOWTEXT,    COLOR_BTNFACE,
                                       COLOR_BTNTEXT,   COLOR_HIGHLIGHT,     COLOR_HIGHLIGHTTEXT,
                                       COLOR_INFOBK,    COLOR_INFOTEXT,      COLOR_WINDOWFRAME};
        static const COLORREF black[] = {RGB(0, 0, 0),       RGB(255, 255, 255), RGB(0, 0, 0),
                                         RGB(255, 255, 255), RGB(26, 235, 255),  RGB(0, 0, 0),
                                         RGB(0, 0, 0),       RGB(255, 255, 255), RGB(255, 255, 255)};
        SetSysColors(sizeof elements / sizeof *elements, elements, black);
        setHighContrastQuery(alwaysOn);
    }
} standsOn;

} // namespace
