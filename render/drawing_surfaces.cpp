/*
 * Makes, fills and frees the off-screen bitmaps on which the keypad is composed, and does the
 * copying and filling between them. createDrawingSurfaces has to run first, after highContrast,
 * systemColours and the glyphs in keyTable are set, because it reads all of them. The copy and
 * fill routines on a Surface write its memory directly when they can and otherwise go through its
 * DC, so callers need not know which kind they hold. Painting the keypad window then only copies
 * BackBuffer to it.
 */
#include "render/drawing_surfaces.h"

#include <algorithm>
#include <cstring>

#include "keys/app_instance.h"
#include "keys/key_table.h"
#include "keys/keypad_geometry.h"
#include "render/high_contrast.h"
#include "render/screen_scale.h"
#include "res/resource_ids.h"

Surface SkinSurface;
Surface BackBuffer;
HBITMAP BandMask;
Surface BandSurface;
Surface TileSurface;
Surface FaceSurface;
HDC MaskSurface;
Surface FrameSurface;
HRGN BodyRegion;
MaskBits BandMaskBits;
MaskBits GlyphMaskBits[KEY_COUNT];

namespace {

HBITMAP loadBitmap(UINT id)
{
    // Zero sizes without LR_DEFAULTSIZE keep the resource's own dimensions. The caller owns the
    // bitmap and deletes it; null means it could not be loaded.
    return static_cast<HBITMAP>(
        LoadImageW(appInstance, MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, LR_DEFAULTCOLOR));
}

// The DC's original bitmap is kept because release must put it back: a bitmap still selected into
// a DC cannot be deleted.
void selectInto(Surface &surface) { surface.previous = SelectObject(surface.dc, surface.bitmap); }

// Sections and GetDIBits share this layout, so their rows agree in order. At 32 bits a row has no
// padding, and the pixel at x, y is word y * width + x.
BITMAPINFO topDownInfo(int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height; // row 0 first, as the drawing counts rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A 32-bit DIB section in place of a compatible bitmap: on a true-colour
// display the same pixels, and its memory can be written directly.
void makeSection(Surface &surface, HDC windowDc, int width, int height)
{
    BITMAPINFO info = topDownInfo(width, height);
    void *bits = nullptr;
    // The pixel memory belongs to the bitmap and goes with DeleteObject; it is never freed by
    // itself.
    surface.bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    surface.bits = surface.bitmap ? static_cast<UINT32 *>(bits) : nullptr;
    surface.width = width;
    surface.height = height;
}

bool inside(const Surface &surface, int x, int y, int width, int height)
{
    // The far edges are exclusive: on a surface 25 rows high, y 5 with height 20 fits (25 <= 25),
    // y 6 does not.
    return x >= 0 && y >= 0 && width >= 0 && height >= 0 && x + width <= surface.width &&
           y + height <= surface.height;
}

void release(Surface &surface)
{
    SelectObject(surface.dc, surface.previous);
    DeleteObject(surface.bitmap);
    DeleteDC(surface.dc);
    // With the handles cleared, surfaceMade and memoryAtHand answer false from here on.
    surface = Surface{};
}

} // namespace

void freeMaskBits(MaskBits &bits)
{
    if (bits.white)
        HeapFree(GetProcessHeap(), 0, bits.white);
    // A null from no longer matches a real mask, so maskedCopy turns to the DCs. Freeing an empty
    // MaskBits does nothing.
    bits = MaskBits{};
}

void readMaskBits(HDC dc, HBITMAP mask, MaskBits &bits)
{
    // Emptied first, so that every failure below leaves bits empty rather than holding the
    // previous mask.
    freeMaskBits(bits);
    BITMAP header = {};
    if (!mask || !GetObjectW(mask, sizeof header, &header) || header.bmBitsPixel != 1)
        return;
    const int width = header.bmWidth;
    const int height = header.bmHeight;
    // BITMAPINFO has room for one colour only, and GetDIBits writes two for a 1-bit format; the
    // second needs space of its own.
    struct {
        BITMAPINFO info;
        RGBQUAD secondColour; // a monochrome bitmap's table has two
    } mono = {topDownInfo(width, height), {}};
    mono.info.bmiHeader.biBitCount = 1;
    // DIB rows are padded to whole 32-bit units: 32 pixels take 4 bytes, 33 take 8.
    const SIZE_T stride = (width + 31) / 32 * 4;
    const SIZE_T pixels = static_cast<SIZE_T>(width) * height;
    HANDLE heap = GetProcessHeap();
    BYTE *rows = static_cast<BYTE *>(HeapAlloc(heap, 0, stride * height));
    UINT32 *white = static_cast<UINT32 *>(HeapAlloc(heap, 0, pixels * sizeof *white));
    if (rows && white &&
        GetDIBits(dc, mask, 0, height, rows, &mono.info, DIB_RGB_COLORS) == height) {
        // A monochrome bitmap's bits: 0 takes the text colour (black), 1 the background (white).
        for (int y = 0; y < height; ++y) {
            // The leftmost pixel is a byte's highest bit: x = 10 is in byte 1, shifted down by 5.
            for (int x = 0; x < width; ++x)
                white[y * width + x] = (rows[y * stride + x / 8] >> (7 - x % 8) & 1) ? ~0u : 0u;
        }
        bits = {mask, width, height, white};
        // The memory is now owned by bits; null here keeps the cleanup below from freeing it.
        white = nullptr;
    }
    if (rows)
        HeapFree(heap, 0, rows);
    if (white)
        HeapFree(heap, 0, white);
}

// The order matters: BackBuffer is filled from SkinSurface, and FrameSurface from BackBuffer.
HDC createDrawingSurfaces(HWND window)
{
    HBITMAP skin = loadBitmap(IDB_SKIN);
    HDC windowDc = GetDC(window);

    SkinSurface.dc = CreateCompatibleDC(windowDc);
    // The loaded picture, in the display's colours, goes into a section of its size.
    BITMAP skinHeader = {};
    GetObjectW(skin, sizeof skinHeader, &skinHeader);
    makeSection(SkinSurface, windowDc, skinHeader.bmWidth, skinHeader.bmHeight);
    BITMAPINFO skinInfo = topDownInfo(skinHeader.bmWidth, skinHeader.bmHeight);
    // GetDIBits wants a bitmap that is not selected into any DC, which holds for skin here and for
    // the masks read further down.
    if (SkinSurface.bits)
        GetDIBits(windowDc, skin, 0, skinHeader.bmHeight, SkinSurface.bits, &skinInfo,
                  DIB_RGB_COLORS);
    DeleteObject(skin);
    selectInto(SkinSurface);

    BackBuffer.dc = CreateCompatibleDC(windowDc);
    makeSection(BackBuffer, windowDc, KEYPAD_WIDTH, KEYPAD_HEIGHT);
    selectInto(BackBuffer);
    // The first paint comes before the first tick: it shows the right body already.
    if (highContrast)
        fillSurface(BackBuffer, systemColours.window);
    else
        BitBlt(BackBuffer.dc, 0, 0, KEYPAD_WIDTH, KEYPAD_HEIGHT, SkinSurface.dc, 0, 0, SRCCOPY);

    BandMask = loadBitmap(IDB_BAND_MASK);

    makeSection(BandSurface, windowDc, KEYPAD_WIDTH, BAND_HEIGHT);
    BandSurface.dc = CreateCompatibleDC(windowDc);
    selectInto(BandSurface);

    makeSection(TileSurface, windowDc, KEY_SIZE, KEY_SIZE);
    TileSurface.dc = CreateCompatibleDC(windowDc);
    selectInto(TileSurface);

    makeSection(FaceSurface, windowDc, KEY_SIZE, KEY_SIZE);
    FaceSurface.dc = CreateCompatibleDC(windowDc);
    selectInto(FaceSurface);

    MaskSurface = CreateCompatibleDC(windowDc);
    readMaskBits(windowDc, BandMask, BandMaskBits);
    for (UINT i = 0; i < KEY_COUNT; ++i)
        readMaskBits(windowDc, keyTable[i].glyph, GlyphMaskBits[i]);

    makeSection(FrameSurface, windowDc, KEYPAD_WIDTH, KEYPAD_HEIGHT);
    FrameSurface.dc = CreateCompatibleDC(windowDc);
    selectInto(FrameSurface);
    // The key squares hold the back buffer's pixels too, until composeKeyFace copies each key's
    // face over them.
    BitBlt(FrameSurface.dc, 0, 0, KEYPAD_WIDTH, KEYPAD_HEIGHT, BackBuffer.dc, 0, 0, SRCCOPY);

    BodyRegion = CreateRectRgn(0, 0, KEYPAD_WIDTH, KEYPAD_HEIGHT);
    // One scratch region, reshaped for each key. Its right and bottom edges are exclusive, so
    // exactly KEY_SIZE columns and rows are cut out of the body.
    HRGN key = CreateRectRgn(0, 0, 0, 0);
    for (const KeyEntry &entry : keyTable) {
        SetRectRgn(key, entry.x, entry.y, entry.x + KEY_SIZE, entry.y + KEY_SIZE);
        CombineRgn(BodyRegion, BodyRegion, key, RGN_DIFF);
    }
    DeleteObject(key);
    return windowDc;
}

// The cleared handles make frameCanBeWhole and keyFaceCanBeWhole false, so nothing is presented
// afterwards. The glyph bitmaps in keyTable are not deleted, only the copies of their bits.
void releaseDrawingSurfaces()
{
    release(SkinSurface);
    release(BackBuffer);
    DeleteObject(BandMask);
    BandMask = nullptr;
    release(BandSurface);
    release(TileSurface);
    release(FaceSurface);
    DeleteDC(MaskSurface);
    MaskSurface = nullptr;
    release(FrameSurface);
    DeleteObject(BodyRegion);
    BodyRegion = nullptr;
    freeMaskBits(BandMaskBits);
    for (MaskBits &glyph : GlyphMaskBits)
        freeMaskBits(glyph);
}

void maskedCopy(HDC destination, int x, int y, int width, int height, HDC source, HBITMAP mask)
{
    // Without either, MaskBlt leaves the destination as it was; the AND copy alone would not.
    if (!mask || !source)
        return;
    // Three plain copies instead of MaskBlt, which Wine builds per call from
    // temporary DCs and bitmaps (about 0.3 ms for one key). XOR the source in,
    // clear it where the mask is black, XOR it again: black mask pixels end as
    // the source, white ones as the destination, bit for bit.
    HGDIOBJ previous = SelectObject(MaskSurface, mask);
    // Copying from a monochrome bitmap to a colour DC takes these two colours from the
    // destination, so they must be pure black and white for the AND to work.
    COLORREF text = SetTextColor(destination, RGB(0, 0, 0));     // mask bits 0
    COLORREF back = SetBkColor(destination, RGB(255, 255, 255)); // mask bits 1
    // For destination 0x0F and source 0x33 the XOR gives 0x3C. Under black it is cleared and ends
    // as 0x33; under white it stays and 0x3C ^ 0x33 gives back 0x0F.
    BitBlt(destination, x, y, width, height, source, 0, 0, SRCINVERT);
    BitBlt(destination, x, y, width, height, MaskSurface, 0, 0, SRCAND);
    BitBlt(destination, x, y, width, height, source, 0, 0, SRCINVERT);
    SetBkColor(destination, back);
    SetTextColor(destination, text);
    // A bitmap can be selected into only one DC at a time, and could not be deleted while it
    // stayed here.
    SelectObject(MaskSurface, previous);
}

void maskedCopy(Surface &destination, int x, int y, int width, int height, const Surface &source,
                HBITMAP mask, const MaskBits &bits)
{
    // A glyph replaced since its bits were read fails the from test and is drawn from the bitmap
    // itself. A mask smaller than the area also takes the GDI path, so the loop cannot read past
    // its end.
    if (!mask || bits.from != mask || bits.width < width || bits.height < height ||
        !memoryAtHand(destination) || !memoryAtHand(source) ||
        !inside(destination, x, y, width, height) || !inside(source, 0, 0, width, height)) {
        maskedCopy(destination.dc, x, y, width, height, source.dc, mask);
        return;
    }
    GdiFlush(); // both surfaces' drawing is done before their memory is used
    for (int row = 0; row < height; ++row) {
        UINT32 *to = destination.bits + (y + row) * destination.width + x;
        const UINT32 *from = source.bits + row * source.width;
        const UINT32 *white = bits.white + row * bits.width;
        for (int column = 0; column < width; ++column)
            to[column] = (to[column] & white[column]) | (from[column] & ~white[column]);
    }
}

void copyArea(Surface &destination, int x, int y, int width, int height, const Surface &source,
              int sourceX, int sourceY)
{
    // An area reaching over an edge is left to BitBlt, which clips. The memory path ignores any
    // clip region in the DC; refreshFrameBody, which needs one, calls BitBlt itself.
    if (!memoryAtHand(destination) || !memoryAtHand(source) ||
        !inside(destination, x, y, width, height) ||
        !inside(source, sourceX, sourceY, width, height)) {
        BitBlt(destination.dc, x, y, width, height, source.dc, sourceX, sourceY, SRCCOPY);
        return;
    }
    // GDI may batch its drawing; without the flush an earlier call could land after these writes.
    GdiFlush();
    for (int row = 0; row < height; ++row)
        std::memcpy(destination.bits + (y + row) * destination.width + x,
                    source.bits + (sourceY + row) * source.width + sourceX,
                    width * sizeof *destination.bits);
}

void fillSurface(Surface &surface, COLORREF colour)
{
    if (!memoryAtHand(surface)) {
        // The stock brush takes its colour from the DC, so there is no brush to create or delete.
        SelectObject(surface.dc, GetStockObject(DC_BRUSH));
        SetDCBrushColor(surface.dc, colour);
        PatBlt(surface.dc, 0, 0, surface.width, surface.height, PATCOPY);
        return;
    }
    GdiFlush();
    // COLORREF keeps red in the low byte and the section in the third: RGB(255, 0, 0) is
    // 0x000000FF and is stored as 0x00FF0000.
    std::fill_n(surface.bits, surface.width * surface.height, pixelWord(colour));
}

bool surfaceMade(const Surface &surface) { return surface.dc && surface.bitmap; }

bool memoryAtHand(const Surface &surface) { return surfaceMade(surface) && surface.bits; }

bool keyFaceCanBeWhole()
{
    // Skin and band surfaces are not asked for: a key's background comes from BackBuffer.
    return surfaceMade(BackBuffer) && surfaceMade(TileSurface) && surfaceMade(FaceSurface) &&
           MaskSurface;
}

bool frameCanBeWhole()
{
    return keyFaceCanBeWhole() && surfaceMade(SkinSurface) && BandMask &&
           surfaceMade(BandSurface) && surfaceMade(FrameSurface) && BodyRegion;
}

void drawKeypad(HWND window, HDC dc)
{
    // A back buffer DC without its bitmap would copy its default 1 x 1 bitmap.
    if (!surfaceMade(BackBuffer))
        return;
    RECT client;
    GetClientRect(window, &client);
    presentCopy(dc, toArt(client.left), toArt(client.top), toArt(client.right - client.left),
                toArt(client.bottom - client.top), BackBuffer.dc, 0, 0);
}

void paintKeypad(HWND window)
{
    PAINTSTRUCT ps;
    // BeginPaint marks the window as painted even when drawKeypad returns early; otherwise
    // WM_PAINT would keep coming.
    HDC dc = BeginPaint(window, &ps);
    drawKeypad(window, dc); // the whole client area, whatever the update region
    EndPaint(window, &ps);
}
