// The artwork as each executable carries it: the program icons 107 and 108,
// which the keypad class shows, and the band mask 130.
#include <windows.h>

#include <gtest/gtest.h>

#include <vector>

#include "keypad_fixture.h"

#include "app/startup.h"
#include "keys/app_instance.h"
#include "res/resource_ids.h"

namespace {

// Reads the icons and the band mask straight from the resources of the running executable and
// checks their stored format as well as their pixels. An icon is followed in two steps: its group
// directory lists the images, and the id in each entry leads to the image's own data. The class
// test builds icons from that data and compares them with those registered for the keypad window
// class. The band mask is checked first through its raw bitmap header, then pixel by pixel after
// loading.
HINSTANCE self() { return GetModuleHandleW(nullptr); }

// Returns null when the resource is not found, and then leaves *size untouched. The bytes belong
// to the loaded module, so callers neither free nor write them.
const BYTE *resourceBytes(UINT id, const wchar_t *type, DWORD *size = nullptr)
{
    HRSRC found = FindResourceW(self(), MAKEINTRESOURCEW(id), type);
    if (!found)
        return nullptr;
    if (size)
        *size = SizeofResource(self(), found);
    return static_cast<const BYTE *>(LockResource(LoadResource(self(), found)));
}

// One image of an icon group, as the group directory lists it.
struct IconImage {
    int width, height;
    int colours;    // 0 means 256 or more
    int bitCount;   // from the directory
    // The three header fields stay 0 if the image itself cannot be found.
    int headerBits; // from the image's own bitmap header
    int headerWidth, headerHeight;
    // Names the RT_ICON resource that holds the image.
    WORD id;
};

// Gives an empty list for a missing group. The checks inside are EXPECT because ASSERT needs a
// function returning void.
std::vector<IconImage> iconGroup(UINT id)
{
    std::vector<IconImage> images;
    const BYTE *group = resourceBytes(id, MAKEINTRESOURCEW(14)); // RT_GROUP_ICON
    if (!group)
        return images;
    // Three words: reserved, type (1 for icons) and the number of images.
    const WORD *header = reinterpret_cast<const WORD *>(group);
    EXPECT_EQ(header[1], 1) << "an icon group";
    for (WORD i = 0; i < header[2]; ++i) {
        // The entries follow the 6-byte header and are 14 bytes each, so image 1 starts at byte
        // 20.
        const BYTE *entry = group + 6 + 14 * i; // packed GRPICONDIRENTRY
        IconImage image = {};
        // A single byte cannot hold 256, so the directory stores 0 for it.
        image.width = entry[0] ? entry[0] : 256;
        image.height = entry[1] ? entry[1] : 256;
        image.colours = entry[2];
        image.bitCount = entry[6] | entry[7] << 8;
        image.id = static_cast<WORD>(entry[12] | entry[13] << 8);
        const BITMAPINFOHEADER *bits = reinterpret_cast<const BITMAPINFOHEADER *>(
            resourceBytes(image.id, MAKEINTRESOURCEW(3))); // RT_ICON
        EXPECT_NE(bits, nullptr) << "image " << image.id;
        if (bits) {
            image.headerBits = bits->biBitCount;
            image.headerWidth = bits->biWidth;
            // A 32 x 32 image has a stored height of 64, which gives 32 here.
            image.headerHeight = bits->biHeight / 2; // colour and mask rows
        }
        images.push_back(image);
    }
    return images;
}

// The icon that one image of a group makes at its own size.
HICON iconOfImage(UINT group, int size)
{
    for (const IconImage &image : iconGroup(group)) {
        if (image.width != size)
            continue;
        DWORD length = 0;
        const BYTE *bits = resourceBytes(image.id, MAKEINTRESOURCEW(3), &length);
        // The requested size equals the stored one, so nothing is scaled and pixels can be
        // compared exactly. The caller owns the icon and must destroy it.
        return CreateIconFromResourceEx(const_cast<BYTE *>(bits), length, TRUE, 0x00030000, size,
                                        size, LR_DEFAULTCOLOR);
    }
    return nullptr;
}

struct IconPixels {
    Pixels colour, mask;
};

IconPixels iconPixels(HICON icon)
{
    IconPixels pixels;
    ICONINFO info = {};
    if (!icon || !GetIconInfo(icon, &info))
        return pixels;
    // GetIconInfo hands out new bitmaps that the caller must delete, so they are released once
    // their pixels are read.
    pixels.colour = bitmapPixels(info.hbmColor);
    pixels.mask = bitmapPixels(info.hbmMask);
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return pixels;
}

TEST(EmbeddedArt, IconsHoldTheirImagesInSixteenColours)
{
    const struct {
        UINT id;
        // In directory order, since the images are compared by index.
        std::vector<int> sizes;
    } rows[] = {{IDI_APP, {32, 16}}, {IDI_APP_SMALL, {16}}};
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << "icon " << row.id);
        const std::vector<IconImage> images = iconGroup(row.id);
        // Must stop the test on a mismatch, because the loop indexes row.sizes by image.
        ASSERT_EQ(images.size(), row.sizes.size());
        for (size_t i = 0; i < images.size(); ++i) {
            SCOPED_TRACE(testing::Message() << "image " << i);
            const IconImage &image = images[i];
            EXPECT_EQ(image.width, row.sizes[i]);
            EXPECT_EQ(image.height, row.sizes[i]);
            EXPECT_EQ(image.colours, 16);
            EXPECT_EQ(image.bitCount, 4);
            EXPECT_EQ(image.headerBits, 4);
            EXPECT_EQ(image.headerWidth, row.sizes[i]);
            EXPECT_EQ(image.headerHeight, row.sizes[i]);
        }
    }
}

using KeypadClassIcons = KeypadTest;

// The keypad class shows the 32 x 32 image of icon 107 and, as its small icon,
// the 16 x 16 image of icon 108, pixel for pixel.
TEST_F(KeypadClassIcons, ComeFromIcons107And108)
{
    WNDCLASSEXW wc = {};
    // GetClassInfoExW needs the structure size set beforehand.
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExW(appInstance, KEYPAD_CLASS_NAME, &wc));
    const struct {
        const char *name;
        HICON icon;
        UINT id;
        int size;
    } rows[] = {
        {"large", wc.hIcon, IDI_APP, GetSystemMetrics(SM_CXICON)},
        {"small", wc.hIconSm, IDI_APP_SMALL, GetSystemMetrics(SM_CXSMICON)},
    };
    // iconOfImage looks for an exact width, so the system metrics must match the stored sizes.
    ASSERT_EQ(rows[0].size, 32);
    ASSERT_EQ(rows[1].size, 16);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_NE(row.icon, nullptr);
        HICON want = iconOfImage(row.id, row.size);
        ASSERT_NE(want, nullptr);
        const IconPixels wanted = iconPixels(want);
        // Only the icon built here is destroyed; row.icon belongs to the window class.
        DestroyIcon(want);
        const IconPixels shown = iconPixels(row.icon);
        EXPECT_EQ(shown.colour.width, row.size);
        EXPECT_EQ(shown.colour.height, row.size);
        EXPECT_TRUE(shown.colour.data == wanted.colour.data) << "colour image";
        EXPECT_TRUE(shown.mask.data == wanted.mask.data) << "mask";
    }
}

// Bitmap 130: 350 x 25, one bit per pixel, black then white; black lines only
// in rows 5 to 19 and columns 8 to 338, repeating every 44 pixels.
TEST(EmbeddedArt, BandMaskIsAOneBitOrnamentOfMeanderLinks)
{
    const BITMAPINFOHEADER *header =
        reinterpret_cast<const BITMAPINFOHEADER *>(resourceBytes(IDB_BAND_MASK, RT_BITMAP));
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->biWidth, 350);
    // A negative height marks a top-down bitmap, so -25 counts as 25 too.
    EXPECT_EQ(header->biHeight < 0 ? -header->biHeight : header->biHeight, 25);
    EXPECT_EQ(header->biBitCount, 1);
    EXPECT_EQ(header->biCompression, DWORD(BI_RGB));
    // With BI_RGB the colour table directly follows the header, whose length is biSize.
    const RGBQUAD *table =
        reinterpret_cast<const RGBQUAD *>(reinterpret_cast<const BYTE *>(header) + header->biSize);
    EXPECT_EQ(RGB(table[0].rgbRed, table[0].rgbGreen, table[0].rgbBlue), RGB(0, 0, 0));
    EXPECT_EQ(RGB(table[1].rgbRed, table[1].rgbGreen, table[1].rgbBlue), RGB(255, 255, 255));

    const Pixels mask = loadResourceBitmapPixels(IDB_BAND_MASK);
    ASSERT_EQ(mask.width, 350);
    ASSERT_EQ(mask.height, 25);
    auto ink = [&](int x, int y) { return mask.at(x, y) == RGB(0, 0, 0); };
    int strayInk = 0, other = 0;
    for (int y = 0; y < 25; ++y)
        for (int x = 0; x < 350; ++x) {
            const COLORREF c = mask.at(x, y);
            other += c != RGB(0, 0, 0) && c != RGB(255, 255, 255);
            strayInk += ink(x, y) && (y < 5 || y > 19 || x < 8 || x > 338);
        }
    EXPECT_EQ(other, 0);
    EXPECT_EQ(strayInk, 0);
    for (int y = 5; y <= 19; ++y) {
        SCOPED_TRACE(testing::Message() << "row " << y);
        int inked = 0, breaks = 0;
        for (int x = 8; x <= 338; ++x)
            inked += ink(x, y);
        // A blank row would pass the repeat check below, so ink is required first.
        EXPECT_GT(inked, 0);
        // The links repeat every 44 pixels; only the closed ends stand apart.
        for (int x = 9; x + 44 <= 334; ++x)
            breaks += ink(x, y) != ink(x + 44, y);
        // Columns 9 to 290 were compared with 53 to 334, which leaves out the ends.
        EXPECT_EQ(breaks, 0);
    }
    // A chain of thin lines, not a filled strip.
    int inked = 0;
    for (int y = 5; y <= 19; ++y)
        for (int x = 8; x <= 338; ++x)
            inked += ink(x, y);
    EXPECT_GT(inked, 1000);
    // The area is 331 columns by 15 rows, 4965 pixels; half is 2482 in whole numbers, so at most
    // 2481 may be black.
    EXPECT_LT(inked, 331 * 15 / 2);
}

} // namespace
