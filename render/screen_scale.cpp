#include "render/screen_scale.h"

UINT screenScale = 1;
UINT screenDpi = BASE_DPI;
UINT scaleChoice = SCALE_AUTOMATIC;

UINT chooseScale(UINT dpi, int workWidth, int workHeight, UINT choice, int width, int height)
{
    UINT wanted = choice;
    if (choice == SCALE_AUTOMATIC || choice > MAX_SCALE_CHOICE)
        wanted = (dpi + BASE_DPI / 2) / BASE_DPI; // 144 DPI is 1.5: rounded up to 2
    UINT scale = 1;
    while (scale < wanted && static_cast<long long>(width) * (scale + 1) <= workWidth &&
           static_cast<long long>(height) * (scale + 1) <= workHeight)
        ++scale;
    return scale;
}

int toScreen(int art) { return art * static_cast<int>(screenScale); }

int toArt(int screen)
{
    // Rounded down also left of and above the origin, so every pixel of a block maps to it.
    const int k = static_cast<int>(screenScale);
    return screen >= 0 ? screen / k : -((-screen + k - 1) / k);
}

BOOL presentCopy(HDC destination, int x, int y, int width, int height, HDC source, int sourceX,
                 int sourceY)
{
    if (screenScale == 1)
        return BitBlt(destination, x, y, width, height, source, sourceX, sourceY, SRCCOPY);
    // Whole blocks of one colour: no blending between neighbouring pixels.
    const int previousMode = SetStretchBltMode(destination, COLORONCOLOR);
    const BOOL done =
        StretchBlt(destination, toScreen(x), toScreen(y), toScreen(width), toScreen(height), source,
                   sourceX, sourceY, width, height, SRCCOPY);
    SetStretchBltMode(destination, previousMode);
    return done;
}

UINT windowDpi(HWND window)
{
    const UINT dpi = GetDpiForWindow(window);
    return dpi ? dpi : BASE_DPI;
}
