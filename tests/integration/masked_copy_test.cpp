// The keypad copies glyphs and bands through their masks with three plain
// copies, or as memory between surfaces whose memory it has; both must give
// exactly the pixels of MaskBlt with the same masks.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "render/drawing_surfaces.h"
#include "res/resource_ids.h"

namespace {

constexpr int W = 61, H = 37; // odd sizes: rows of every padding

struct Canvas {
    HDC dc;
    HBITMAP bitmap;
    HGDIOBJ previous;
};

Canvas makeCanvas(HDC screen, const std::vector<UINT32> &pixels)
{
    Canvas c;
    c.dc = CreateCompatibleDC(screen);
    c.bitmap = CreateCompatibleBitmap(screen, W, H);
    c.previous = SelectObject(c.dc, c.bitmap);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), W, -H, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    SetDIBits(c.dc, c.bitmap, 0, H, pixels.data(), &info, DIB_RGB_COLORS);
    return c;
}

std::vector<UINT32> pixelsOf(const Canvas &c)
{
    std::vector<UINT32> pixels(W * H);
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), W, -H, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    SelectObject(c.dc, c.previous); // GetDIBits wants the bitmap out of any DC
    GetDIBits(c.dc, c.bitmap, 0, H, pixels.data(), &info, DIB_RGB_COLORS);
    SelectObject(c.dc, c.bitmap);
    for (UINT32 &p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

// A surface as the keypad makes them: a 32-bit top-down DIB section.
Surface makeSurface(HDC screen, const std::vector<UINT32> &pixels)
{
    BITMAPINFO info = {};
    info.bmiHeader = {sizeof(BITMAPINFOHEADER), W, -H, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
    Surface s = {};
    void *bits = nullptr;
    s.bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    s.bits = static_cast<UINT32 *>(bits);
    s.width = W;
    s.height = H;
    s.dc = CreateCompatibleDC(screen);
    s.previous = SelectObject(s.dc, s.bitmap);
    std::copy(pixels.begin(), pixels.end(), s.bits);
    return s;
}

std::vector<UINT32> pixelsOf(const Surface &s)
{
    GdiFlush();
    std::vector<UINT32> pixels(s.bits, s.bits + W * H);
    for (UINT32 &p : pixels)
        p &= 0xFFFFFF;
    return pixels;
}

void destroy(Surface &s)
{
    SelectObject(s.dc, s.previous);
    DeleteObject(s.bitmap);
    DeleteDC(s.dc);
}

void destroy(Canvas &c)
{
    SelectObject(c.dc, c.previous);
    DeleteObject(c.bitmap);
    DeleteDC(c.dc);
}

std::vector<UINT32> noise(UINT32 seed)
{
    std::vector<UINT32> pixels(W * H);
    for (UINT32 &p : pixels) {
        seed = seed * 1664525u + 1013904223u;
        p = seed >> 8;
    }
    return pixels;
}

HBITMAP noiseMask(UINT32 seed)
{
    const int stride = ((W + 15) / 16) * 2; // CreateBitmap rows are WORD aligned
    std::vector<BYTE> bits(stride * H);
    for (BYTE &b : bits) {
        seed = seed * 1664525u + 1013904223u;
        b = static_cast<BYTE>(seed >> 24);
    }
    return CreateBitmap(W, H, 1, 1, bits.data());
}

class MaskedCopy : public testing::Test {
  protected:
    void SetUp() override
    {
        screen = GetDC(nullptr);
        MaskSurface = CreateCompatibleDC(screen);
    }
    void TearDown() override
    {
        DeleteDC(MaskSurface);
        MaskSurface = nullptr;
        ReleaseDC(nullptr, screen);
    }

    // The destination after MaskBlt, after maskedCopy through the DCs and after
    // maskedCopy between surfaces, each from the same start. bitsOf is the
    // mask whose bits the surfaces' copy is given.
    void compare(HBITMAP mask, bool expectChange, int width = W, int height = H,
                 bool withSource = true, HBITMAP bitsOf = nullptr)
    {
        Canvas source = makeCanvas(screen, noise(7));
        HDC sourceDc = withSource ? source.dc : nullptr;
        Canvas viaMaskBlt = makeCanvas(screen, noise(11));
        Canvas viaCopies = makeCanvas(screen, noise(11));
        Surface sourceSurface = makeSurface(screen, noise(7));
        Surface viaMemory = makeSurface(screen, noise(11));
        const HDC sourceSurfaceDc = sourceSurface.dc;
        if (!withSource)
            sourceSurface.dc = nullptr;
        const std::vector<UINT32> before = pixelsOf(viaCopies);

        MaskBlt(viaMaskBlt.dc, 0, 0, width, height, sourceDc, 0, 0, mask, 0, 0, MASKED_COPY_ROP);
        maskedCopy(viaCopies.dc, 0, 0, width, height, sourceDc, mask);
        MaskBits bits = {};
        readMaskBits(screen, bitsOf ? bitsOf : mask, bits);
        maskedCopy(viaMemory, 0, 0, width, height, sourceSurface, mask, bits);
        freeMaskBits(bits);

        const std::vector<UINT32> want = pixelsOf(viaMaskBlt);
        for (const std::vector<UINT32> &got : {pixelsOf(viaCopies), pixelsOf(viaMemory)}) {
            int differing = 0;
            for (int i = 0; i < W * H; ++i)
                differing += want[i] != got[i];
            EXPECT_EQ(differing, 0) << "pixels unlike MaskBlt";
            EXPECT_EQ(got != before, expectChange);
        }
        sourceSurface.dc = sourceSurfaceDc;
        destroy(source);
        destroy(viaMaskBlt);
        destroy(viaCopies);
        destroy(sourceSurface);
        destroy(viaMemory);
    }

    HDC screen = nullptr;
};

TEST_F(MaskedCopy, GivesThePixelsOfMaskBltForRandomMasks)
{
    for (UINT32 seed : {1u, 2u, 3u}) {
        SCOPED_TRACE(seed);
        HBITMAP mask = noiseMask(seed);
        compare(mask, true);
        DeleteObject(mask);
    }
}

TEST_F(MaskedCopy, GivesThePixelsOfMaskBltForEveryKeyGlyph)
{
    const UINT glyphs[] = {132, 133, 134, 135, 136, 137, 138, 139, 140, 141,
                           142, 143, 144, 145, 146, 147, 148, 149, 150, 151,
                           152, 154, 156, 158, 159, 161, 162, 163, 164};
    for (UINT id : glyphs) {
        SCOPED_TRACE(id);
        HBITMAP glyph = static_cast<HBITMAP>(
            LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
        ASSERT_NE(glyph, nullptr);
        compare(glyph, true, 30, 30);
        DeleteObject(glyph);
    }
}

TEST_F(MaskedCopy, WithoutAMaskLeavesTheDestination) { compare(nullptr, false); }

// Bits read from another mask, or none at all, are not used: the copy goes
// through the DCs with the mask it was given.
TEST_F(MaskedCopy, BitsOfAnotherMaskAreNotUsed)
{
    HBITMAP mask = noiseMask(5);
    HBITMAP other = noiseMask(6);
    compare(mask, true, W, H, true, other);
    HBITMAP colour = CreateCompatibleBitmap(screen, W, H); // not monochrome: no bits
    compare(mask, true, W, H, true, colour);
    DeleteObject(colour);
    DeleteObject(other);
    DeleteObject(mask);
}

TEST_F(MaskedCopy, WithoutASourceLeavesTheDestination)
{
    HBITMAP mask = noiseMask(4);
    compare(mask, false, W, H, false);
    compare(nullptr, false, W, H, false);
    DeleteObject(mask);
}

} // namespace
