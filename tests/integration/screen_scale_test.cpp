// The keypad at screen scales 1, 2 and 3: its window, its shape, its keys and
// its frames, the sizes of the window menu and of the DPI messages, the stored
// size, and frames that cannot be composed whole.
#include <windows.h>

#include <functional>
#include <vector>

#include "keypad_fixture.h"

#include "app/animation_clock.h"
#include "app/saved_position.h"
#include "app/startup.h"
#include "keys/build_settings.h"
#include "keys/key_table.h"
#include "render/drawing_surfaces.h"
#include "render/screen_scale.h"
#include "res/resource_ids.h"

namespace {

constexpr UINT DPI_CHANGED = 0x02E0;
constexpr UINT GET_DPI_SCALED_SIZE = 0x02E4;

// The size commands of the window menu, by the scale they choose.
constexpr WPARAM SIZE_COMMAND[] = {0x0010, 0x0020, 0x0030, 0x0040};

Pixels windowPixels(HWND window, int width, int height)
{
    HDC dc = GetDC(window);
    Pixels pixels = capturePixels(dc, 0, 0, width, height);
    ReleaseDC(window, dc);
    return pixels;
}

SIZE windowSize(HWND window)
{
    RECT rect = {};
    GetWindowRect(window, &rect);
    return {rect.right - rect.left, rect.bottom - rect.top};
}

POINT windowCorner(HWND window)
{
    RECT rect = {};
    GetWindowRect(window, &rect);
    return {rect.left, rect.top};
}

class ScreenScaleTest : public KeypadTest {
  protected:
    void TearDown() override
    {
        KeypadTest::TearDown();
        screenScale = 1;
        screenDpi = BASE_DPI;
        scaleChoice = SCALE_AUTOMATIC;
    }

    // Chooses a size as the window menu does.
    void chooseSize(UINT choice) { SendMessageW(keypad, WM_SYSCOMMAND, SIZE_COMMAND[choice], 0); }

    // The window at k times 350 x 245 with its corner where it was, its region
    // today's rounded shape with each pixel a k x k block, the keys at k times
    // their places and k times their size.
    void expectDrawnAtScale(int k, POINT corner)
    {
        EXPECT_EQ(static_cast<int>(screenScale), k);
        const SIZE size = windowSize(keypad);
        EXPECT_EQ(size.cx, 350 * k);
        EXPECT_EQ(size.cy, 245 * k);
        const POINT now = windowCorner(keypad);
        EXPECT_EQ(now.x, corner.x);
        EXPECT_EQ(now.y, corner.y);

        HRGN region = CreateRectRgn(0, 0, 0, 0);
        ASSERT_NE(GetWindowRgn(keypad, region), ERROR) << "no region";
        HRGN today = CreateRoundRectRgn(0, 0, 351, 246, 15, 15);
        int wrong = 0;
        for (int y = -1; y <= 245 * k; ++y) {
            for (int x = -1; x <= 350 * k; ++x) {
                const bool inside = x >= 0 && y >= 0 && x < 350 * k && y < 245 * k &&
                                    PtInRegion(today, x / k, y / k);
                if ((PtInRegion(region, x, y) != FALSE) != inside && ++wrong <= 5)
                    ADD_FAILURE() << "region at scale " << k << " wrong at (" << x << ", " << y
                                  << "): " << (inside ? "missing" : "extra");
            }
        }
        EXPECT_EQ(wrong, 0);
        DeleteObject(today);
        DeleteObject(region);

        for (UINT i = 0; i < KEY_COUNT; ++i) {
            SCOPED_TRACE(testing::Message() << "key " << i);
            ASSERT_TRUE(keyTable[i].window);
            RECT rect = {};
            GetWindowRect(keyTable[i].window, &rect);
            MapWindowPoints(nullptr, keypad, reinterpret_cast<POINT *>(&rect), 2);
            EXPECT_EQ(rect.left, keyLeft(i) * k);
            EXPECT_EQ(rect.top, keyTop(i) * k);
            EXPECT_EQ(rect.right - rect.left, 30 * k);
            EXPECT_EQ(rect.bottom - rect.top, 30 * k);
        }
    }
};

TEST_F(ScreenScaleTest, WindowRegionAndKeysFollowEachChosenSize)
{
    makeKeypad();
    restoreKeypad();
    const POINT corner = windowCorner(keypad);
    {
        SCOPED_TRACE("at start, 96 dpi");
        expectDrawnAtScale(1, corner);
    }
    // Down and up again, so every change is seen from another scale.
    const UINT choices[] = {SCALE_2X, SCALE_3X, SCALE_1X, SCALE_3X, SCALE_2X, SCALE_AUTOMATIC};
    for (UINT choice : choices) {
        SCOPED_TRACE(testing::Message() << "choice " << choice);
        chooseSize(choice);
        EXPECT_EQ(scaleChoice, choice);
        expectDrawnAtScale(choice == SCALE_AUTOMATIC ? 1 : static_cast<int>(choice), corner);
        // The window menu shows the choice as its one checked size.
        HMENU menu = GetSystemMenu(keypad, FALSE);
        for (UINT item = 0; item < 4; ++item) {
            const UINT state =
                GetMenuState(menu, static_cast<UINT>(SIZE_COMMAND[item]), MF_BYCOMMAND);
            ASSERT_NE(state, static_cast<UINT>(-1)) << "no menu item " << item;
            EXPECT_EQ((state & MF_CHECKED) != 0, item == choice) << "menu item " << item;
        }
    }
}

TEST_F(ScreenScaleTest, WindowMenuNamesTheFourSizes)
{
    makeKeypad();
    HMENU menu = GetSystemMenu(keypad, FALSE);
    const wchar_t *names[] = {L"Automatic size", L"Size 1x", L"Size 2x", L"Size 3x"};
    for (UINT item = 0; item < 4; ++item) {
        wchar_t text[64] = {};
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        info.fMask = MIIM_STRING | MIIM_FTYPE;
        info.dwTypeData = text;
        info.cch = 64;
        ASSERT_TRUE(GetMenuItemInfoW(menu, static_cast<UINT>(SIZE_COMMAND[item]), FALSE, &info));
        EXPECT_STREQ(text, names[item]);
        EXPECT_TRUE(info.fType & MFT_RADIOCHECK) << "item " << item << " is a radio item";
    }
}

TEST_F(ScreenScaleTest, AMinimizedKeypadComesBackAtTheChosenSize)
{
    makeKeypad(SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(IsIconic(keypad));
    chooseSize(SCALE_2X);
    ShowWindow(keypad, SW_RESTORE);
    ASSERT_FALSE(IsIconic(keypad));
    expectDrawnAtScale(2, {DEFAULT_LEFT, DEFAULT_TOP});
}

// Each pixel of the frame the clock shows becomes a 2 x 2 block of its colour.
TEST_F(ScreenScaleTest, AFrameAtScale2IsTheFrameWithEachPixelDoubled)
{
    makeKeypad();
    restoreKeypad();
    stopClock();
    chooseSize(SCALE_2X);
    SetCursorPos(screenPoint(2 * keyLeft(9) + 30, 2 * keyTop(9) + 30).x,
                 screenPoint(2 * keyLeft(9) + 30, 2 * keyTop(9) + 30).y);
    pumpPending();
    tick(6);
    const Pixels frame = capturePixels(FrameSurface.dc, 0, 0, 350, 245);
    const Pixels shown = windowPixels(keypad, 700, 490);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(keypad, region), ERROR);
    int wrong = 0;
    for (int y = 0; y < 490; ++y) {
        for (int x = 0; x < 700; ++x) {
            // The cut-away corners show nothing of the keypad.
            if (!PtInRegion(region, x, y))
                continue;
            if (shown.at(x, y) != frame.at(x / 2, y / 2) && ++wrong <= 5)
                ADD_FAILURE() << "at (" << x << ", " << y << ") " << std::hex << shown.at(x, y)
                              << " instead of " << frame.at(x / 2, y / 2);
        }
    }
    EXPECT_EQ(wrong, 0);
    DeleteObject(region);
    // A key's own paint shows its face doubled too.
    const UINT key = 13;
    RedrawWindow(keyTable[key].window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
    const Pixels face = capturePixels(FaceSurface.dc, 0, 0, 30, 30);
    const Pixels painted = windowPixels(keyTable[key].window, 60, 60);
    wrong = 0;
    for (int y = 0; y < 60; ++y) {
        for (int x = 0; x < 60; ++x)
            wrong += painted.at(x, y) != face.at(x / 2, y / 2);
    }
    EXPECT_EQ(wrong, 0) << "pixels of the key's own paint unlike its face doubled";
}

// WM_DPICHANGED: the automatic scale of the new DPI, at the suggested corner; a
// chosen size stays. WM_GETDPISCALEDSIZE: the keypad's own size at that DPI.
TEST_F(ScreenScaleTest, DpiMessagesGiveTheScaleOfTheNewDpi)
{
    makeKeypad();
    restoreKeypad();
    struct Row {
        UINT choice;
        UINT dpi;
        int scale;
    } rows[] = {
        {SCALE_AUTOMATIC, 192, 2}, {SCALE_AUTOMATIC, 120, 1}, {SCALE_AUTOMATIC, 288, 3},
        {SCALE_AUTOMATIC, 144, 2}, {SCALE_AUTOMATIC, 96, 1},  {SCALE_1X, 192, 1},
        {SCALE_3X, 96, 3},         {SCALE_AUTOMATIC, 240, 3}, {SCALE_AUTOMATIC, 96, 1},
    };
    int step = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "choice " << row.choice << ", " << row.dpi << " dpi");
        chooseSize(row.choice);
        SIZE answer = {};
        EXPECT_EQ(SendMessageW(keypad, GET_DPI_SCALED_SIZE, MAKEWPARAM(row.dpi, row.dpi),
                               reinterpret_cast<LPARAM>(&answer)),
                  TRUE);
        EXPECT_EQ(answer.cx, 350 * row.scale);
        EXPECT_EQ(answer.cy, 245 * row.scale);
        // The system's proportional size is not taken; its corner is.
        const POINT corner = {40 + 10 * step, 30 + 5 * step++};
        RECT suggested = {corner.x, corner.y, corner.x + 350 * 2, corner.y + 245 * 2};
        EXPECT_EQ(SendMessageW(keypad, DPI_CHANGED, MAKEWPARAM(row.dpi, row.dpi),
                               reinterpret_cast<LPARAM>(&suggested)),
                  0);
        EXPECT_EQ(screenDpi, row.dpi);
        expectDrawnAtScale(row.scale, corner);
    }
}

// A keypad dragged across the border of a 200 % and a 100 % monitor: Windows
// suggests the rectangle of the keypad's own new size that keeps the pointer
// where it held the keypad. The keypad takes it, on either side of the border,
// and the same message again for where it now stands changes nothing, so a
// drag settles instead of flipping between the two sizes.
TEST_F(ScreenScaleTest, ADpiChangeTakesTheSuggestedCornerAndSettles)
{
    makeKeypad();
    restoreKeypad();
    constexpr int BORDER = 640;
    struct Row {
        const char *name;
        UINT dpi;
        int scale;
        RECT suggested;
    } rows[] = {
        {"to 200 %, left of the border", 192, 2, {BORDER - 600, 100, BORDER + 100, 590}},
        {"to 100 %, right of the border", 96, 1, {BORDER + 20, 300, BORDER + 370, 545}},
        {"to 200 %, across the border", 192, 2, {BORDER - 340, 200, BORDER + 360, 690}},
        {"to 100 %, just left of the border", 96, 1, {BORDER - 349, 120, BORDER + 1, 365}},
        {"to 300 %, a suggestion of another size", 288, 3, {10, 20, 710, 510}},
        {"to 100 %, above and left of the primary", 96, 1, {-200, -100, 150, 145}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        RECT suggested = row.suggested;
        SendMessageW(keypad, DPI_CHANGED, MAKEWPARAM(row.dpi, row.dpi),
                     reinterpret_cast<LPARAM>(&suggested));
        expectDrawnAtScale(row.scale, POINT{row.suggested.left, row.suggested.top});

        RECT now = {};
        GetWindowRect(keypad, &now);
        RECT again = now;
        SendMessageW(keypad, DPI_CHANGED, MAKEWPARAM(row.dpi, row.dpi),
                     reinterpret_cast<LPARAM>(&again));
        RECT after = {};
        GetWindowRect(keypad, &after);
        EXPECT_TRUE(EqualRect(&after, &now)) << "the keypad moved on a second message";
        EXPECT_EQ(static_cast<int>(screenScale), row.scale);
    }
}

// At start the keypad takes the scale of its own window's DPI, the DPI of the
// monitor it opens on, and it has that size before it is first shown.
TEST_F(ScreenScaleTest, StartScaleIsTheWindowsOwnDpisAndSetBeforeItShows)
{
    static SIZE sizeAtFirstShow;
    static bool shown;
    shown = false;
    HHOOK hook = SetWindowsHookExW(
        WH_CALLWNDPROC,
        [](int code, WPARAM wParam, LPARAM lParam) -> LRESULT {
            const CWPSTRUCT *call = reinterpret_cast<const CWPSTRUCT *>(lParam);
            wchar_t name[32] = {};
            GetClassNameW(call->hwnd, name, 32);
            // A window first shown minimized gets no WM_SHOWWINDOW under Wine; the
            // size it shows at is its normal one, whatever the icon's.
            if (code == HC_ACTION && call->message == WM_WINDOWPOSCHANGING && !shown &&
                (reinterpret_cast<const WINDOWPOS *>(call->lParam)->flags & SWP_SHOWWINDOW) &&
                lstrcmpW(name, KEYPAD_CLASS_NAME) == 0) {
                shown = true;
                WINDOWPLACEMENT placement = {};
                placement.length = sizeof placement;
                GetWindowPlacement(call->hwnd, &placement);
                const RECT &normal = placement.rcNormalPosition;
                sizeAtFirstShow = {normal.right - normal.left, normal.bottom - normal.top};
            }
            return CallNextHookEx(nullptr, code, wParam, lParam);
        },
        nullptr, GetCurrentThreadId());
    ASSERT_NE(hook, nullptr);
    makeKeypad();
    UnhookWindowsHookEx(hook);

    const UINT dpi = GetDpiForWindow(keypad);
    EXPECT_EQ(screenDpi, dpi);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(keypad, MONITOR_DEFAULTTONEAREST), &info));
    const int k = static_cast<int>(chooseScale(dpi, info.rcWork.right - info.rcWork.left,
                                               info.rcWork.bottom - info.rcWork.top,
                                               SCALE_AUTOMATIC, 350, 245));
    EXPECT_EQ(static_cast<int>(screenScale), k);
    ASSERT_TRUE(shown) << "the keypad was never shown";
    EXPECT_EQ(sizeAtFirstShow.cx, 350 * k);
    EXPECT_EQ(sizeAtFirstShow.cy, 245 * k);
    restoreKeypad();
    expectDrawnAtScale(k, POINT{100, 100});
}

// The full build starts at the stored size; any other shape of the value is automatic.
TEST_F(ScreenScaleTest, StoredSizeIsReadAtStartAndEveryBadShapeMeansAutomatic)
{
    if (!BUILD_STORES_SETTINGS)
        GTEST_SKIP() << "the plain build reads no stored size";
    struct Row {
        const char *name;
        DWORD type;
        std::vector<BYTE> bytes;
        UINT choice;
    } rows[] = {
        {"dword 2", REG_DWORD, {2, 0, 0, 0}, SCALE_2X},
        {"dword 3", REG_DWORD, {3, 0, 0, 0}, SCALE_3X},
        {"dword 1", REG_DWORD, {1, 0, 0, 0}, SCALE_1X},
        {"dword 0", REG_DWORD, {0, 0, 0, 0}, SCALE_AUTOMATIC},
        {"dword 4", REG_DWORD, {4, 0, 0, 0}, SCALE_AUTOMATIC},
        {"dword 0x102", REG_DWORD, {2, 1, 0, 0}, SCALE_AUTOMATIC},
        {"dword -1", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}, SCALE_AUTOMATIC},
        {"binary 2", REG_BINARY, {2, 0, 0, 0}, SCALE_AUTOMATIC},
        {"string 2", REG_SZ, {'2', 0, 0, 0}, SCALE_AUTOMATIC},
        {"qword 2", REG_QWORD, {2, 0, 0, 0, 0, 0, 0, 0}, SCALE_AUTOMATIC},
        {"dword of 2 bytes", REG_DWORD, {2, 0}, SCALE_AUTOMATIC},
        {"dword of 8 bytes", REG_DWORD, {2, 0, 0, 0, 0, 0, 0, 0}, SCALE_AUTOMATIC},
        {"dword of 0 bytes", REG_DWORD, {}, SCALE_AUTOMATIC},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        writeStoredValue(L"Scale", row.type, row.bytes);
        scaleChoice = 99; // whatever the last run left
        makeKeypad();
        restoreKeypad();
        EXPECT_EQ(scaleChoice, row.choice);
        const int k = row.choice == SCALE_AUTOMATIC ? 1 : static_cast<int>(row.choice);
        EXPECT_EQ(windowSize(keypad).cx, 350 * k);
        EXPECT_EQ(windowSize(keypad).cy, 245 * k);
        destroyKeypad();
        deleteStoredValue(L"Scale");
    }
}

// Choosing a size: the full build stores it at once as a REG_DWORD beside the
// position, and the position keeps its value; the plain build writes nothing.
TEST_F(ScreenScaleTest, ChoosingASizeStoresItOnlyInTheFullBuild)
{
    if (!BUILD_STORES_SETTINGS)
        writeStoredValue(L"Scale", REG_DWORD, {3, 0, 0, 0}); // never read by the plain build
    makeKeypad();
    restoreKeypad();
    if (!BUILD_STORES_SETTINGS) {
        EXPECT_EQ(scaleChoice, static_cast<UINT>(SCALE_AUTOMATIC));
        deletePositionKey();
    }
    for (UINT choice : {SCALE_2X, SCALE_3X, SCALE_AUTOMATIC, SCALE_1X}) {
        SCOPED_TRACE(testing::Message() << "choice " << choice);
        chooseSize(choice);
        DWORD type = 0;
        std::vector<BYTE> bytes;
        const bool stored = readStoredValue(L"Scale", type, bytes);
        if (BUILD_STORES_SETTINGS) {
            ASSERT_TRUE(stored);
            EXPECT_EQ(type, static_cast<DWORD>(REG_DWORD));
            EXPECT_EQ(bytes, (std::vector<BYTE>{BYTE(choice), 0, 0, 0}));
        } else {
            EXPECT_FALSE(stored) << "the plain build wrote a size";
        }
    }
    destroyKeypad();
    std::vector<BYTE> position;
    if (BUILD_STORES_SETTINGS) {
        ASSERT_TRUE(readPositionValue(position));
        EXPECT_EQ(position, maskedPosition(DEFAULT_LEFT, DEFAULT_TOP));
    } else {
        HKEY key;
        EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, POSITION_KEY, 0, KEY_READ, &key), ERROR_SUCCESS)
            << "the plain build made the registry key";
    }
}

// A surface that could not be made: the clock shows no frame at all, so the
// screen keeps the last whole one, and the keypad's own paint still draws it.
TEST_F(ScreenScaleTest, AFrameThatCannotBeWholeIsNeverShown)
{
    auto dropBitmap = [](Surface &surface) {
        SelectObject(surface.dc, surface.previous);
        DeleteObject(surface.bitmap);
        surface.bitmap = nullptr;
    };
    auto dropDc = [](Surface &surface) {
        SelectObject(surface.dc, surface.previous);
        DeleteDC(surface.dc);
        surface.dc = nullptr;
    };
    struct Row {
        const char *name;
        std::function<void()> unmake;
    } rows[] = {
        {"frame bitmap", [&] { dropBitmap(FrameSurface); }},
        {"frame DC", [&] { dropDc(FrameSurface); }},
        {"back buffer bitmap", [&] { dropBitmap(BackBuffer); }},
        {"back buffer DC", [&] { dropDc(BackBuffer); }},
        {"face bitmap", [&] { dropBitmap(FaceSurface); }},
        {"face DC", [&] { dropDc(FaceSurface); }},
        {"tile bitmap", [&] { dropBitmap(TileSurface); }},
        {"tile DC", [&] { dropDc(TileSurface); }},
        {"skin bitmap", [&] { dropBitmap(SkinSurface); }},
        {"skin DC", [&] { dropDc(SkinSurface); }},
        {"band bitmap", [&] { dropBitmap(BandSurface); }},
        {"band DC", [&] { dropDc(BandSurface); }},
        {"band mask",
         [] {
             DeleteObject(BandMask);
             BandMask = nullptr;
         }},
        {"mask DC",
         [] {
             DeleteDC(MaskSurface);
             MaskSurface = nullptr;
         }},
        {"body region",
         [] {
             DeleteObject(BodyRegion);
             BodyRegion = nullptr;
         }},
    };
    for (UINT choice : {SCALE_1X, SCALE_2X}) {
        const int k = static_cast<int>(choice);
        for (const Row &row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << " missing at scale " << k);
            makeKeypad();
            restoreKeypad();
            stopClock();
            chooseSize(choice);
            // Over a key, so the full build's keys and sparkles change on every tick.
            const POINT key = screenPoint(k * (keyLeft(9) + 15), k * (keyTop(9) + 15));
            SetCursorPos(key.x, key.y);
            SendMessageW(keyTable[9].window, WM_NCHITTEST, 0, MAKELPARAM(key.x, key.y));
            tick(4);
            const Pixels before = windowPixels(keypad, 350 * k, 245 * k);
            row.unmake();
            tick(6);
            const Pixels after = windowPixels(keypad, 350 * k, 245 * k);
            int changed = 0;
            for (size_t i = 0; i < before.data.size(); ++i)
                changed += before.data[i] != after.data[i];
            EXPECT_EQ(changed, 0) << "pixels changed by ticks without a whole frame";
            if (surfaceMade(BackBuffer)) {
                // The keypad's own paint still shows the back buffer's body.
                const Pixels body = capturePixels(BackBuffer.dc, 0, 0, 350, 245);
                RedrawWindow(keypad, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW);
                const Pixels painted = windowPixels(keypad, 350 * k, 245 * k);
                EXPECT_EQ(painted.at(k * 5, k * 120), body.at(5, 120));
                EXPECT_EQ(painted.at(k * 300 + k - 1, k * 30 + k - 1), body.at(300, 30));
            }
            destroyKeypad();
        }
    }
    // The same ticks with every surface in place do change the screen in the
    // full build, so the rows above would see a frame that was shown.
    if (BUILD_EFFECTS) {
        makeKeypad();
        restoreKeypad();
        stopClock();
        const POINT key = screenPoint(keyLeft(9) + 15, keyTop(9) + 15);
        SetCursorPos(key.x, key.y);
        SendMessageW(keyTable[9].window, WM_NCHITTEST, 0, MAKELPARAM(key.x, key.y));
        tick(4);
        const Pixels before = windowPixels(keypad, 350, 245);
        tick(6);
        const Pixels after = windowPixels(keypad, 350, 245);
        EXPECT_NE(before.data, after.data);
    }
}

} // namespace
