#include "render/drawing_surfaces.h"

#include "app/keypad_app.h"
#include "keys/key_table.h"
#include "res/resource_ids.h"

Surface SkinSurface;
Surface BackBuffer;
HBITMAP BandMask;
Surface BandSurface;
Surface TileSurface;

namespace {

HBITMAP loadBitmap(UINT id)
{
    return static_cast<HBITMAP>(
        LoadImageW(appInstance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

void selectInto(Surface &surface)
{
    surface.previous = SelectObject(surface.dc, surface.bitmap);
}

void release(Surface &surface)
{
    SelectObject(surface.dc, surface.previous);
    DeleteObject(surface.bitmap);
    DeleteDC(surface.dc);
    surface = Surface{};
}

} // namespace

HDC createDrawingSurfaces(HWND window)
{
    HBITMAP skin = loadBitmap(IDB_SKIN);
    HDC windowDc = GetDC(window);

    SkinSurface.dc = CreateCompatibleDC(windowDc);
    SkinSurface.bitmap = skin;
    selectInto(SkinSurface);

    BackBuffer.dc = CreateCompatibleDC(windowDc);
    // Compatible with the window, not with the memory DC, which is monochrome.
    BackBuffer.bitmap = CreateCompatibleBitmap(windowDc, KEYPAD_WIDTH, KEYPAD_HEIGHT);
    selectInto(BackBuffer);
    BitBlt(BackBuffer.dc, 0, 0, KEYPAD_WIDTH, KEYPAD_HEIGHT, SkinSurface.dc, 0, 0, SRCCOPY);

    BandMask = loadBitmap(IDB_BAND_MASK);

    BandSurface.bitmap = CreateCompatibleBitmap(windowDc, KEYPAD_WIDTH, BAND_HEIGHT);
    BandSurface.dc = CreateCompatibleDC(windowDc);
    selectInto(BandSurface);

    TileSurface.bitmap = CreateCompatibleBitmap(windowDc, KEY_SIZE, KEY_SIZE);
    TileSurface.dc = CreateCompatibleDC(windowDc);
    selectInto(TileSurface);
    return windowDc;
}

void releaseDrawingSurfaces()
{
    release(SkinSurface);
    release(BackBuffer);
    DeleteObject(BandMask);
    BandMask = nullptr;
    release(BandSurface);
    release(TileSurface);
}

void paintKeypad(HWND window)
{
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    RECT client;
    GetClientRect(window, &client);
    // The whole client area on every paint, whatever the update region.
    BitBlt(dc, client.left, client.top, client.right - client.left, client.bottom - client.top,
           BackBuffer.dc, 0, 0, SRCCOPY);
    EndPaint(window, &ps);
}
