// Each build carries its own resources; these programs carry their build's.
#include <windows.h>

#include <winver.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "res/resource_ids.h"

namespace {

// A null name gives the running executable's own module, so lookups read the resources linked into
// this test program. The handle is not reference-counted and needs no release.
HINSTANCE self() { return GetModuleHandleW(nullptr); }

// Returns the header in place inside the loaded module, so the pointer is never freed. A bitmap
// resource is stored without the file header of a .bmp, so its data begins with the info header.
// Null means no bitmap has that id.
const BITMAPINFOHEADER *bitmapHeader(UINT id)
{
    HRSRC found = FindResourceW(self(), MAKEINTRESOURCEW(id), MAKEINTRESOURCEW(2)); // RT_BITMAP
    return found ? static_cast<const BITMAPINFOHEADER *>(LockResource(LoadResource(self(), found)))
                 : nullptr;
}

// True where the close emblem's mask is black.
bool closeGlyphInk(int x, int y)
{
    // Zero width and height without LR_DEFAULTSIZE keep the bitmap's own size, so x and y are its
    // real pixels, counted from the top left.
    HBITMAP glyph = static_cast<HBITMAP>(
        LoadImageW(self(), MAKEINTRESOURCEW(IDB_GLYPH_CLOSE), IMAGE_BITMAP, 0, 0, 0));
    HDC dc = CreateCompatibleDC(nullptr);
    HGDIOBJ previous = SelectObject(dc, glyph);
    COLORREF pixel = GetPixel(dc, x, y);
    // A bitmap still selected into a DC cannot be deleted, so the old one goes back first.
    SelectObject(dc, previous);
    DeleteDC(dc);
    DeleteObject(glyph);
    return pixel == RGB(0, 0, 0);
}

TEST(BuildResources, SkinAndCloseEmblemAreTheBuildsOwn)
{
    const BITMAPINFOHEADER *skin = bitmapHeader(IDB_SKIN);
    ASSERT_NE(skin, nullptr);
    EXPECT_EQ(skin->biWidth, 351);
    EXPECT_EQ(skin->biHeight, 246);
    // The spiral reaches below its outer square; the nested squares have a
    // second ring where the spiral has its gap.
#ifdef ORVIX_PLAIN_BUILD
    EXPECT_EQ(skin->biBitCount, 8);
    // In an 8-bit bitmap a count of 0 would stand for the full 256 colours, so the lower bound
    // demands an explicit short palette.
    EXPECT_GE(skin->biClrUsed, 1u);
    EXPECT_LE(skin->biClrUsed, 15u);
    EXPECT_FALSE(closeGlyphInk(5, 25));
    EXPECT_TRUE(closeGlyphInk(8, 8));
#else
    EXPECT_EQ(skin->biBitCount, 24);
    EXPECT_TRUE(closeGlyphInk(5, 25));
    EXPECT_FALSE(closeGlyphInk(8, 8));
#endif
}

#ifdef ORVIX_PLAIN_BUILD

TEST(BuildResources, PlainBuildHasNoVersionResource)
{
    // Type 16 is RT_VERSION, and a version resource has id 1.
    EXPECT_EQ(FindResourceW(self(), MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(16)), nullptr);
}

#else

// Holds a copy of the executable's version resource for each test. VerQueryValueW returns pointers
// into that block, so it must not be resized while they are in use.
class VersionResource : public testing::Test {
  protected:
    void SetUp() override
    {
        wchar_t path[MAX_PATH];
        ASSERT_GT(GetModuleFileNameW(nullptr, path, MAX_PATH), 0u);
        DWORD size = GetFileVersionInfoSizeW(path, nullptr);
        ASSERT_GT(size, 0u) << "no version resource";
        block.resize(size);
        ASSERT_TRUE(GetFileVersionInfoW(path, 0, size, block.data()));
    }

    // Tells an absent string from an empty one: a failed query gives "<missing>", a zero length
    // gives an empty string.
    std::wstring text(const wchar_t *table, const wchar_t *name)
    {
        std::wstring query = std::wstring(L"\\StringFileInfo\\") + table + L"\\" + name;
        void *value = nullptr;
        UINT length = 0;
        if (!VerQueryValueW(block.data(), query.c_str(), &value, &length))
            return L"<missing>";
        return length ? std::wstring(static_cast<const wchar_t *>(value)) : std::wstring();
    }

    std::vector<BYTE> block;
};

TEST_F(VersionResource, FixedPartNamesVersionOneFourZeroOne)
{
    VS_FIXEDFILEINFO *info = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\", reinterpret_cast<void **>(&info), &length));
    // Each DWORD packs two parts, high word first: 0x00010004 is 1 and 4, 0x00000001 is 0 and 1,
    // together 1.4.0.1.
    EXPECT_EQ(info->dwFileVersionMS, 0x00010004u);
    EXPECT_EQ(info->dwFileVersionLS, 0x00000001u);
    EXPECT_EQ(info->dwProductVersionMS, 0x00010004u);
    EXPECT_EQ(info->dwProductVersionLS, 0x00000001u);
    EXPECT_EQ(info->dwFileFlagsMask, 0x3Fu);
    EXPECT_EQ(info->dwFileFlags, 0u);
    EXPECT_EQ(info->dwFileOS, static_cast<DWORD>(VOS_NT_WINDOWS32));
    EXPECT_EQ(info->dwFileType, static_cast<DWORD>(VFT_APP));
}

TEST_F(VersionResource, TranslationNamesRussianInUnicode)
{
    WORD *translation = nullptr;
    UINT length = 0;
    ASSERT_TRUE(VerQueryValueW(block.data(), L"\\VarFileInfo\\Translation",
                               reinterpret_cast<void **>(&translation), &length));
    // The length is in bytes, so 4 means exactly one pair of language and code page.
    ASSERT_EQ(length, 4u);
    EXPECT_EQ(translation[0], 0x0419);
    // 1200 is 0x04B0, the Unicode code page; with 0x0419 it spells the table name 041904b0.
    EXPECT_EQ(translation[1], 1200);
}

TEST_F(VersionResource, BothStringTablesSayWhatTheProgramIs)
{
    const struct {
        const wchar_t *table, *name, *value;
    } rows[] = {
        {L"040904b0", L"Comments", L"International very animated version"},
        {L"040904b0", L"FileDescription", L"On-Screen Keyboard Velicor Orvane"},
        {L"040904b0", L"ProductName", L"On-Screen Keyboard Velicor Orvane"},
        {L"040904b0", L"FileVersion", L"1, 4, 0, 1"},
        {L"040904b0", L"ProductVersion", L"1, 4, 0, 1"},
        {L"040904b0", L"InternalName", L"Orvix"},
        {L"040904b0", L"OriginalFilename", L"Orvix.exe"},
        {L"040904b0", L"LegalTrademarks", L""},
        {L"040904b0", L"PrivateBuild", L""},
        {L"040904b0", L"SpecialBuild", L""},
        {L"041904b0", L"FileDescription", L"Экранная клавиатура Velicor Orvane"},
        {L"041904b0", L"ProductName", L"Экранная клавиатура Velicor Orvane"},
        {L"041904b0", L"InternalName", L"Orvix"},
        {L"041904b0", L"OriginalFilename", L"Orvix.exe"},
        {L"041904b0", L"LegalTrademarks", L""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.table << " " << row.name);
        // Rows with an empty value still require the string to exist, since "<missing>" would not
        // match.
        EXPECT_TRUE(text(row.table, row.name) == row.value);
    }
    // For these two only presence is checked; an empty string passes.
    EXPECT_NE(text(L"040904b0", L"CompanyName"), L"<missing>");
    EXPECT_NE(text(L"040904b0", L"LegalCopyright"), L"<missing>");
    EXPECT_NE(text(L"041904b0", L"Comments"), text(L"040904b0", L"Comments"));
}

#endif

} // namespace
