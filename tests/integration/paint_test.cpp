// WM_PAINT of the keypad and of a key with a small update region, as when a
// window that covered part of the keypad goes away: what is repainted is the
// current back buffer, each pixel in its own place.
#include <windows.h>

#include <vector>

#include "keypad_fixture.h"

#include "keys/key_table.h"
#include "render/drawing_surfaces.h"
#include "render/hover_mode.h"
#include "render/palette.h"

namespace {

constexpr COLORREF MAGENTA = RGB(255, 0, 255);

// A colour that no other pixel of the keypad has, so a pixel copied from the
// wrong place shows.
COLORREF patternAt(int x, int y) { return RGB(x & 0xFF, y, 0x40 | (x >> 8)); }

Pixels windowPixels(HWND window, int width, int height)
{
    HDC dc = GetDC(window);
    Pixels pixels = capturePixels(dc, 0, 0, width, height);
    ReleaseDC(window, dc);
    return pixels;
}

void fillWindow(HWND window, int width, int height)
{
    HDC dc = GetDC(window);
    SelectObject(dc, GetStockObject(DC_BRUSH));
    SetDCBrushColor(dc, MAGENTA);
    PatBlt(dc, 0, 0, width, height, PATCOPY);
    ReleaseDC(window, dc);
}

class Paint : public KeypadTest {
  protected:
    void SetUp() override
    {
        KeypadTest::SetUp();
        makeKeypad();
        restoreKeypad();
        stopClock(); // only WM_PAINT draws from here on
        pumpPending();

        BITMAPINFO info = {};
        info.bmiHeader.biSize = sizeof info.bmiHeader;
        info.bmiHeader.biWidth = 350;
        info.bmiHeader.biHeight = -245;
        info.bmiHeader.biPlanes = 1;
        info.bmiHeader.biBitCount = 32;
        info.bmiHeader.biCompression = BI_RGB;
        std::vector<UINT32> words(350 * 245);
        for (int y = 0; y < 245; ++y)
            for (int x = 0; x < 350; ++x) {
                const COLORREF c = patternAt(x, y);
                words[y * 350 + x] = GetRValue(c) << 16 | GetGValue(c) << 8 | GetBValue(c);
            }
        SetDIBitsToDevice(BackBuffer.dc, 0, 0, 350, 245, 0, 0, 0, 245, words.data(), &info,
                          DIB_RGB_COLORS);
        const Pixels back = capturePixels(BackBuffer.dc, 0, 0, 350, 245);
        ASSERT_EQ(back.at(300, 200), patternAt(300, 200));
    }
};

// Three small pieces far apart: each shows the back buffer at its own place.
TEST_F(Paint, TheKeypadRepaintsFromTheWholeBackBuffer)
{
    fillWindow(keypad, 350, 245);
    const RECT pieces[] = {{20, 3, 26, 9}, {100, 120, 110, 128}, {330, 212, 338, 220}};
    HRGN update = CreateRectRgn(0, 0, 0, 0);
    for (const RECT &r : pieces) {
        HRGN piece = CreateRectRgnIndirect(&r);
        CombineRgn(update, update, piece, RGN_OR);
        DeleteObject(piece);
    }
    InvalidateRgn(keypad, update, FALSE);
    DeleteObject(update);
    UpdateWindow(keypad);

    const Pixels shown = windowPixels(keypad, 350, 245);
    for (const RECT &r : pieces) {
        SCOPED_TRACE(testing::Message() << "piece at " << r.left << "," << r.top);
        int wrong = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                wrong += shown.at(x, y) != patternAt(x, y);
        EXPECT_EQ(wrong, 0);
    }
}

// A key window paints the key of the index it stores: its own square of the
// back buffer, in two corners of the key away from its figure and glyph.
TEST_F(Paint, AKeyRepaintsItsOwnSquareOfTheBackBuffer)
{
    hoverMode = HOVER_AWAY;
    for (UINT index : {9u, 26u}) {
        SCOPED_TRACE(testing::Message() << "key " << index);
        const KeyEntry &key = keyTable[index];
        fillWindow(key.window, 30, 30);
        const RECT pieces[] = {{0, 0, 3, 3}, {27, 27, 30, 30}};
        HRGN update = CreateRectRgn(0, 0, 0, 0);
        for (const RECT &r : pieces) {
            HRGN piece = CreateRectRgnIndirect(&r);
            CombineRgn(update, update, piece, RGN_OR);
            DeleteObject(piece);
        }
        InvalidateRgn(key.window, update, FALSE);
        DeleteObject(update);
        UpdateWindow(key.window);

        const Pixels face = windowPixels(key.window, 30, 30);
        const Pixels glyph = bitmapPixels(key.glyph);
        int wrong = 0, compared = 0;
        for (const RECT &r : pieces)
            for (int y = r.top; y < r.bottom; ++y)
                for (int x = r.left; x < r.right; ++x) {
                    if (glyph.at(x, y) == RGB(0, 0, 0))
                        continue;
                    ++compared;
                    wrong += face.at(x, y) != patternAt(key.x + x, key.y + y);
                }
        EXPECT_GT(compared, 10);
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
