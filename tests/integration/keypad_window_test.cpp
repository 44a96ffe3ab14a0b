// The keypad window as the system sees it: classes, styles, shape, hit tests,
// commands, glyphs and the GDI objects it leaves behind.
#include <windows.h>

#include "keypad_fixture.h"
#include "tests/common/gdi_objects.h"

#include "app/animation_clock.h"
#include "app/key_notice.h"
#include "app/keypad_window.h"
#include "app/startup.h"
#include "input/key_windows.h"
#include "keys/app_instance.h"
#include "keys/build_settings.h"
#include "keys/key_table.h"
#include "render/drawing_surfaces.h"
#include "render/hover_mode.h"
#include "render/key_face.h"
#include "res/resource_ids.h"

namespace {

// Puts every key back to idle, keeping its window and glyph.
void resetKeyStates()
{
    for (KeyEntry &key : keyTable) {
        key.anim = ANIM_IDLE;
        key.animSteps = 0;
    }
}

constexpr UINT EXPECTED_BODY_MODE = BUILD_EFFECTS ? 2 : 0;
constexpr UINT EXPECTED_KEY_MODE = BUILD_EFFECTS ? 3 : 0;

using KeypadWindow = KeypadTest;

TEST_F(KeypadWindow, ClassesAreRegisteredWithTheirFields)
{
    const HCURSOR arrow = LoadCursorW(nullptr, IDC_ARROW);
    const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    struct Row {
        const char *trace;
        const wchar_t *name;
        WNDPROC procedure;
        int extraBytes;
        bool icons;
    } rows[] = {
        {"keypad", L"OrvaneClass", keypadWndProc, 0, true},
        {"key", L"SubKeysClass", keyWndProc, 8, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.trace);
        WNDCLASSEXW wc = {};
        wc.cbSize = sizeof wc;
        ASSERT_TRUE(GetClassInfoExW(appInstance, row.name, &wc));
        EXPECT_EQ(wc.style, UINT(CS_HREDRAW | CS_VREDRAW));
        EXPECT_EQ(wc.style, 3u);
        EXPECT_EQ(wc.lpfnWndProc, row.procedure);
        EXPECT_EQ(wc.cbClsExtra, 0);
        EXPECT_EQ(wc.cbWndExtra, row.extraBytes);
        EXPECT_EQ(wc.hInstance, appInstance);
        EXPECT_EQ(wc.hCursor, arrow);
        EXPECT_EQ(wc.hbrBackground, black);
        EXPECT_EQ(wc.lpszMenuName, nullptr);
        EXPECT_EQ(wc.hIcon != nullptr, row.icons);
        EXPECT_EQ(wc.hIconSm != nullptr, row.icons);
    }
}

// The size an icon was loaded at, from its colour bitmap (its mask is twice as high
// when it has none).
SIZE iconSize(HICON icon)
{
    ICONINFO info = {};
    if (!GetIconInfo(icon, &info))
        return {0, 0};
    BITMAP header = {};
    GetObjectW(info.hbmColor ? info.hbmColor : info.hbmMask, sizeof header, &header);
    SIZE size = {header.bmWidth, info.hbmColor ? header.bmHeight : header.bmHeight / 2};
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return size;
}

// Icon 108 holds one 16 x 16 image: loaded at the small-icon size it is used as drawn.
TEST_F(KeypadWindow, ClassIconsAreLoadedAtTheirOwnSizes)
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    ASSERT_TRUE(GetClassInfoExW(appInstance, KEYPAD_CLASS_NAME, &wc));
    const SIZE small = iconSize(wc.hIconSm);
    EXPECT_EQ(small.cx, GetSystemMetrics(SM_CXSMICON));
    EXPECT_EQ(small.cy, GetSystemMetrics(SM_CYSMICON));
    EXPECT_EQ(small.cx, 16);
    const SIZE large = iconSize(wc.hIcon);
    EXPECT_EQ(large.cx, GetSystemMetrics(SM_CXICON));
    EXPECT_EQ(large.cy, GetSystemMetrics(SM_CYICON));
}

TEST_F(KeypadWindow, IsAFramelessRoundedTopmostWindowOfFixedSize)
{
    makeKeypad();
    EXPECT_EQ(IsIconic(keypad) != FALSE, BUILD_STARTS_MINIMIZED);

    const LONG_PTR exStyle = GetWindowLongPtrW(keypad, GWL_EXSTYLE);
    const LONG_PTR style = GetWindowLongPtrW(keypad, GWL_STYLE);
    EXPECT_EQ(exStyle & 0x08040008, 0x08040008);
    EXPECT_EQ(style & 0x020A0000, 0x020A0000);

    wchar_t title[32] = {};
    GetWindowTextW(keypad, title, 32);
    EXPECT_STREQ(title, BUILD_EFFECTS ? L"Orvane" : L"Orvix");

    restoreKeypad();
    RECT window;
    ASSERT_TRUE(GetWindowRect(keypad, &window));
    EXPECT_EQ(window.left, 100);
    EXPECT_EQ(window.top, 100);
    EXPECT_EQ(window.right - window.left, 350);
    EXPECT_EQ(window.bottom - window.top, 245);
    // No frame: the client area is the whole window.
    RECT client;
    ASSERT_TRUE(GetClientRect(keypad, &client));
    EXPECT_EQ(client.right, 350);
    EXPECT_EQ(client.bottom, 245);
    POINT origin = {0, 0};
    ClientToScreen(keypad, &origin);
    EXPECT_EQ(origin.x, window.left);
    EXPECT_EQ(origin.y, window.top);

    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(keypad, region), ERROR);
    RECT box;
    GetRgnBox(region, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 350);
    EXPECT_EQ(box.bottom, 245);
    // The same corner cut at all four corners; the straight edges reach the window's edges.
    struct {
        int x, y;
        bool inside;
    } corner[] = {
        {0, 0, false}, {1, 1, false}, {4, 0, false}, {0, 4, false}, {2, 1, false},
        {5, 0, true},  {0, 5, true},  {3, 3, true},  {7, 7, true},
    };
    for (const auto &p : corner) {
        const POINT mirrors[] = {
            {p.x, p.y}, {349 - p.x, p.y}, {p.x, 244 - p.y}, {349 - p.x, 244 - p.y}};
        for (POINT m : mirrors) {
            SCOPED_TRACE(testing::Message() << "(" << m.x << "," << m.y << ")");
            EXPECT_EQ(PtInRegion(region, m.x, m.y) != FALSE, p.inside);
        }
    }
    EXPECT_TRUE(PtInRegion(region, 175, 120));
    EXPECT_TRUE(PtInRegion(region, 349, 120));
    EXPECT_TRUE(PtInRegion(region, 175, 244));
    EXPECT_FALSE(PtInRegion(region, 350, 120));
    EXPECT_FALSE(PtInRegion(region, 175, 245));
    DeleteObject(region);
}

// Started minimized, as a shortcut set to "Minimized" starts it: once restored
// the keypad is the whole 350 x 245 window at (100, 100), shaped by its region.
TEST_F(KeypadWindow, AMinimizedStartRestoresToTheWholeShapedKeypad)
{
    makeKeypad(SW_SHOWMINNOACTIVE);
    EXPECT_TRUE(IsIconic(keypad));
    ShowWindow(keypad, SW_RESTORE);
    pumpPending();
    ASSERT_FALSE(IsIconic(keypad));
    RECT window;
    ASSERT_TRUE(GetWindowRect(keypad, &window));
    EXPECT_EQ(window.left, 100);
    EXPECT_EQ(window.top, 100);
    EXPECT_EQ(window.right - window.left, 350);
    EXPECT_EQ(window.bottom - window.top, 245);

    HRGN region = CreateRectRgn(0, 0, 0, 0);
    ASSERT_NE(GetWindowRgn(keypad, region), ERROR) << "no region set";
    RECT box;
    GetRgnBox(region, &box);
    EXPECT_EQ(box.left, 0);
    EXPECT_EQ(box.top, 0);
    EXPECT_EQ(box.right, 350);
    EXPECT_EQ(box.bottom, 245);
    EXPECT_FALSE(PtInRegion(region, 0, 0));
    EXPECT_FALSE(PtInRegion(region, 349, 244));
    EXPECT_TRUE(PtInRegion(region, 175, 120));
    EXPECT_TRUE(PtInRegion(region, 349, 120));
    EXPECT_TRUE(PtInRegion(region, 175, 244));
    DeleteObject(region);
}

// WM_NCHITTEST on the keypad: the bare body is a caption; the hovered key lets go.
TEST_F(KeypadWindow, BodyHitTestDragsAndReleasesTheHoveredKey)
{
    makeKeypad();
    restoreKeypad();
    stopClock();
    struct Row {
        const char *name;
        POINT client;
        UINT hovered;
        UINT anim;
        UINT steps;
        LRESULT hit;
        UINT wantHovered;
        UINT wantAnim;
        UINT wantMode;
    } rows[] = {
        {"body, no key hovered",
         {10, 30},
         NO_KEY,
         ANIM_IDLE,
         0,
         HTCAPTION,
         NO_KEY,
         ANIM_IDLE,
         EXPECTED_BODY_MODE},
        {"body after a hovered key",
         {200, 12},
         5,
         ANIM_HOVERED,
         2,
         HTCAPTION,
         NO_KEY,
         ANIM_IDLE,
         EXPECTED_BODY_MODE},
        {"body after a pressed key",
         {340, 120},
         7,
         ANIM_PRESSED,
         4,
         HTCAPTION,
         NO_KEY,
         ANIM_IDLE,
         EXPECTED_BODY_MODE},
        {"body after a released key",
         {175, 230},
         27,
         ANIM_RELEASED,
         5,
         HTCAPTION,
         NO_KEY,
         ANIM_IDLE,
         EXPECTED_BODY_MODE},
        // Outside the window the default answer stands and nothing changes.
        {"outside the window", {-20, -20}, 9, ANIM_HOVERED, 3, HTNOWHERE, 9, ANIM_HOVERED, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        resetKeyStates();
        hoverMode = 1;
        hoveredKey = row.hovered;
        const UINT key = row.hovered == NO_KEY ? 0 : row.hovered;
        keyTable[key].anim = row.anim;
        keyTable[key].animSteps = row.steps;
        POINT screen = screenPoint(row.client.x, row.client.y);
        LRESULT hit = SendMessageW(keypad, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        EXPECT_EQ(hit, row.hit);
        EXPECT_EQ(hoveredKey, row.wantHovered);
        EXPECT_EQ(keyTable[key].anim, row.wantAnim);
        EXPECT_EQ(keyTable[key].animSteps, row.steps);
        EXPECT_EQ(hoverMode, row.hit == HTCAPTION ? row.wantMode : 1u);
    }
}

// WM_NCHITTEST on a key: the key becomes the hovered one; only an idle key lights up.
TEST_F(KeypadWindow, KeyHitTestHoversTheKey)
{
    makeKeypad();
    restoreKeypad();
    stopClock();
    struct Row {
        UINT index;
        UINT anim;
        UINT wantAnim;
        bool takesIdleSpin;
    } rows[] = {
        {0, ANIM_IDLE, ANIM_HOVERED, true},        {13, ANIM_IDLE, ANIM_HOVERED, true},
        {27, ANIM_HOVERED, ANIM_HOVERED, false},   {6, ANIM_PRESSED, ANIM_PRESSED, false},
        {21, ANIM_RELEASED, ANIM_RELEASED, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "key " << row.index << " anim " << row.anim);
        resetKeyStates();
        hoverMode = 1;
        hoveredKey = NO_KEY;
        idleSpin = 45;
        hoverSpin = 100;
        KeyEntry &key = keyTable[row.index];
        key.anim = row.anim;
        key.animSteps = 4;
        HWND window = key.window;
        ASSERT_TRUE(IsWindow(window));
        POINT screen = screenPoint(keyLeft(row.index) + 15, keyTop(row.index) + 15);
        SendMessageW(window, WM_NCHITTEST, 0, MAKELPARAM(screen.x, screen.y));
        EXPECT_EQ(hoveredKey, row.index);
        EXPECT_EQ(hoverMode, EXPECTED_KEY_MODE);
        EXPECT_EQ(key.anim, row.wantAnim);
        EXPECT_EQ(key.animSteps, 4u);
        EXPECT_EQ(hoverSpin, row.takesIdleSpin ? 45u : 100u);
        EXPECT_EQ(idleSpin, 45u);
    }
}

TEST_F(KeypadWindow, MouseActivationNeverActivates)
{
    makeKeypad();
    const HWND windows[] = {keypad, keyTable[0].window, keyTable[15].window, keyTable[27].window};
    for (HWND window : windows) {
        SCOPED_TRACE(testing::Message() << window);
        ASSERT_TRUE(IsWindow(window));
        EXPECT_EQ(SendMessageW(window, WM_MOUSEACTIVATE, reinterpret_cast<WPARAM>(keypad),
                               MAKELPARAM(HTCLIENT, WM_LBUTTONDOWN)),
                  MA_NOACTIVATE);
    }
}

// 104 opens the About box owned by the keypad, 105 destroys the keypad, the rest is default.
TEST_F(KeypadWindow, CommandsRouteToAboutBoxAndExit)
{
    struct Row {
        WPARAM command;
        bool opensAbout;
        bool survives;
    } rows[] = {
        {MAINCMD_ABOUT, true, true},
        {MAKEWPARAM(MAINCMD_ABOUT, 1), true, true}, // as from an accelerator
        {103, false, true},
        {106, false, true},
        {IDCANCEL, false, true},
        {MAINCMD_EXIT, false, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "command " << row.command);
        if (!keypad)
            makeKeypad();
        HWND owner = nullptr;
        {
            DialogWatcher watcher([&](HWND dialog) {
                owner = GetWindow(dialog, GW_OWNER);
                PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
                return true;
            });
            EXPECT_EQ(SendMessageW(keypad, WM_COMMAND, row.command, 0), 0);
            EXPECT_EQ(watcher.sawDialog(), row.opensAbout);
            EXPECT_FALSE(watcher.timedOut());
        }
        if (row.opensAbout) {
            EXPECT_EQ(owner, keypad);
        }
        EXPECT_EQ(findThreadDialog(), nullptr);
        EXPECT_EQ(IsWindow(keypad) != FALSE, row.survives);
        if (!row.survives) {
            for (const KeyEntry &key : keyTable)
                EXPECT_FALSE(IsWindow(key.window));
            keypad = nullptr;
        }
    }
}

// What the window menu's test sees from inside the menu's loop.
struct MenuWatch {
    HWND other;       // brought to the front once the menu shows
    bool switched;    // it was
    bool timedOut;    // the menu was still open at the end, and was ended
    DWORD deadline;
} menuWatch;

void CALLBACK watchMenu(HWND, UINT, UINT_PTR, DWORD)
{
    HWND menu = FindWindowW(L"#32768", nullptr);
    if (!menuWatch.switched && menu && IsWindowVisible(menu)) {
        SetForegroundWindow(menuWatch.other);
        menuWatch.switched = true;
    } else if (static_cast<LONG>(GetTickCount() - menuWatch.deadline) > 0 && !menuWatch.timedOut) {
        menuWatch.timedOut = true;
        EndMenu();
    }
}

// The window menu, shown while another program is in front, closes when a
// window comes to the front: Windows does not close such a menu on a click
// elsewhere, and Esc goes to the application.
TEST_F(KeypadWindow, TheWindowMenuClosesWhenAnotherWindowComesToTheFront)
{
    makeKeypad();
    restoreKeypad();
    RecorderProcess first(L"Menu First", 600, 500);
    RecorderProcess second(L"Menu Second", 900, 500);
    ASSERT_TRUE(first.window && second.window);
    ASSERT_TRUE(bringToFront(first.window));
    menuWatch = {second.window, false, false, GetTickCount() + 5000};
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, watchMenu);
    const POINT at = screenPoint(62, 77); // the body
    showWindowMenu(keypad, MAKELPARAM(at.x, at.y));
    KillTimer(nullptr, timer);
    EXPECT_TRUE(menuWatch.switched) << "the menu never showed";
    EXPECT_FALSE(menuWatch.timedOut) << "the menu stayed open with another window in front";
    EXPECT_TRUE(pumpUntil([&] { return GetForegroundWindow() == second.window; }));
}

// Log-off: the session ends the process after WM_ENDSESSION, so the message stores
// what the destruction would have stored; a cancelled end stores nothing.
TEST_F(KeypadWindow, EndingTheSessionStoresThePositionAsClosingWould)
{
    struct Row {
        const char *name;
        bool restore;
        POINT move;
        WPARAM ending;
        bool stores; // full build; the plain build never stores
        POINT want;
    } rows[] = {
        {"restored and moved", true, {333, 222}, TRUE, true, {333, 222}},
        {"restored and moved off the left", true, {-120, 40}, TRUE, true, {-120, 40}},
        {"still minimized", false, {}, TRUE, true, {100, 100}},
        {"the end called off", true, {333, 222}, FALSE, false, {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        deletePositionKey();
        makeKeypad();
        if (row.restore) {
            restoreKeypad();
            SetWindowPos(keypad, nullptr, row.move.x, row.move.y, 0, 0,
                         SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        }
        EXPECT_EQ(SendMessageW(keypad, WM_QUERYENDSESSION, 0, 0), TRUE);
        EXPECT_EQ(SendMessageW(keypad, WM_ENDSESSION, row.ending, ENDSESSION_LOGOFF), 0);
        EXPECT_TRUE(IsWindow(keypad));
        std::vector<BYTE> bytes;
        DWORD type = 0;
        const bool stored = readPositionValue(bytes, &type);
        EXPECT_EQ(stored, BUILD_REMEMBERS_POSITION && row.stores);
        if (stored) {
            EXPECT_EQ(type, DWORD(REG_BINARY));
            EXPECT_EQ(bytes, maskedPosition(row.want.x, row.want.y));
        }
        destroyKeypad();
    }
}

bool quitPending()
{
    MSG msg;
    return PeekMessageW(&msg, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE) != FALSE;
}

void CALLBACK quitAfterAWhile(HWND, UINT, UINT_PTR, DWORD) { PostQuitMessage(0); }

// Another program's WM_CLOSE leaves a key alone; its WM_DESTROY ends the loop, and
// the keypad is destroyed (and its position stored) before the program ends.
TEST_F(KeypadWindow, OnlyTheKeypadsOwnEndEndsTheProgram)
{
    makeKeypad();
    restoreKeypad();
    SetWindowPos(keypad, nullptr, 321, 234, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    pumpPending();
    for (UINT index : {0u, 13u, 25u}) {
        SCOPED_TRACE(testing::Message() << "WM_CLOSE to key " << index);
        EXPECT_EQ(SendMessageW(keyTable[index].window, WM_CLOSE, 0, 0), 0);
        EXPECT_TRUE(IsWindow(keyTable[index].window));
        EXPECT_FALSE(quitPending());
    }
    EXPECT_TRUE(IsWindow(keypad));
    std::vector<BYTE> bytes;
    EXPECT_FALSE(readPositionValue(bytes));

    SendMessageW(keyTable[13].window, WM_DESTROY, 0, 0);
    ASSERT_TRUE(quitPending());
    // Should the loop not end, the test fails instead of hanging.
    const UINT_PTR guard = SetTimer(nullptr, 0, 5000, quitAfterAWhile);
    EXPECT_EQ(runMessageLoop(), 0);
    KillTimer(nullptr, guard);
    EXPECT_FALSE(IsWindow(keypad));
    EXPECT_EQ(readPositionValue(bytes), BUILD_REMEMBERS_POSITION);
    if (BUILD_REMEMBERS_POSITION) {
        EXPECT_EQ(bytes, maskedPosition(321, 234));
    }
    keypad = nullptr;
}

TEST_F(KeypadWindow, LoadsA30By30MonochromeGlyphForEveryKey)
{
    makeKeypad();
    for (UINT i = 0; i < KEY_COUNT; ++i) {
        SCOPED_TRACE(testing::Message() << "key " << i);
        BITMAP header = {};
        ASSERT_EQ(GetObjectW(keyTable[i].glyph, sizeof header, &header), int(sizeof header));
        EXPECT_EQ(header.bmWidth, 30);
        EXPECT_EQ(header.bmHeight, 30);
        EXPECT_EQ(header.bmBitsPixel, 1);
        EXPECT_EQ(header.bmPlanes, 1);
    }
}

TEST_F(KeypadWindow, GlyphLoadingStopsAtTheFirstMissingBitmap)
{
    struct Row {
        UINT brokenKey;
    } rows[] = {{0}, {18}, {27}};
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "missing glyph at key " << row.brokenKey);
        initKeyTable();
        keyTable[row.brokenKey].glyphId = 153; // a number with no bitmap
        EXPECT_EQ(loadKeyGlyphs(), 0);
        for (UINT i = 0; i < KEY_COUNT; ++i) {
            SCOPED_TRACE(testing::Message() << "key " << i);
            EXPECT_EQ(keyTable[i].glyph != nullptr, i < row.brokenKey);
        }
        freeKeyGlyphs();
    }
    initKeyTable();
    EXPECT_EQ(loadKeyGlyphs(), 1);
    freeKeyGlyphs();
}

// Every GDI object the keypad makes is gone once it is destroyed.
TEST_F(KeypadWindow, DestroyingTheKeypadFreesItsGdiObjects)
{
    // A first keypad lets Wine and the classes make what they keep for good
    // (class icons, DC caches); the second one must leave nothing behind.
    makeKeypad();
    restoreKeypad();
    pumpUntil([] { return tickCount >= 3; });
    destroyKeypad();
    const DWORD before = gdiObjectCount();
    ASSERT_GT(before, 0u) << "no way to count GDI objects";
    makeKeypad();
    restoreKeypad();
    pumpUntil([] { return tickCount >= 3; }); // drawn and animated a little first

    std::vector<HGDIOBJ> made;
    for (const KeyEntry &key : keyTable)
        made.push_back(key.glyph);
    for (const Surface *surface :
         {&SkinSurface, &BackBuffer, &BandSurface, &TileSurface, &FaceSurface, &FrameSurface}) {
        made.push_back(surface->dc);
        made.push_back(surface->bitmap);
    }
    made.push_back(BandMask);
    made.push_back(MaskSurface);
    made.push_back(BodyRegion);
    for (HGDIOBJ object : made)
        ASSERT_NE(GetObjectType(object), 0u);

    destroyKeypad();
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "object " << i);
        EXPECT_EQ(GetObjectType(made[i]), 0u);
    }
    EXPECT_EQ(SkinSurface.dc, nullptr);
    EXPECT_EQ(BackBuffer.bitmap, nullptr);
    EXPECT_EQ(BandMask, nullptr);
    for (const KeyEntry &key : keyTable)
        EXPECT_EQ(key.glyph, nullptr);
    EXPECT_EQ(gdiObjectCount(), before);
}

// The notice shown, given other words, moved with the keypad and closed, again
// and again: its fonts and its window go with it.
TEST_F(KeypadWindow, TheNoticeLeavesNoFontOrWindowBehind)
{
    makeKeypad();
    restoreKeypad();
    // The first one loads what the system keeps (the font's face) for good.
    showKeyNotice(keypad, NOTICE_REFUSED, nullptr);
    closeKeyNotice();
    pumpPending();
    const DWORD before = gdiObjectCount();
    ASSERT_GT(before, 0u) << "no way to count GDI objects";
    HWND shown[4] = {};
    for (HWND &notice : shown) {
        showKeyNotice(keypad, NOTICE_REFUSED, nullptr);
        showKeyNotice(keypad, NOTICE_ADMINISTRATOR, keypad); // new words: laid out again
        notice = keyNotice;
        ASSERT_NE(notice, nullptr);
        SetWindowPos(keypad, nullptr, 140, 120, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        SetWindowPos(keypad, nullptr, 100, 100, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        pumpPending();
        EXPECT_EQ(keyNotice, notice) << "one notice, moved with the keypad";
        closeKeyNotice();
        EXPECT_EQ(keyNotice, nullptr);
        EXPECT_FALSE(IsWindow(notice));
    }
    EXPECT_EQ(gdiObjectCount(), before);
}

#ifdef ORVIX_PLAIN_BUILD
// The plain build neither reads nor writes the stored position.
TEST_F(KeypadWindow, PlainBuildLeavesTheStoredPositionAlone)
{
    const std::vector<BYTE> stored = maskedPosition(500, 400);
    writePositionValue(stored);
    makeKeypad();
    EXPECT_FALSE(IsIconic(keypad));
    RECT rect;
    GetWindowRect(keypad, &rect);
    EXPECT_EQ(rect.left, 100);
    EXPECT_EQ(rect.top, 100);
    SetWindowPos(keypad, nullptr, 321, 234, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    destroyKeypad();
    std::vector<BYTE> after;
    ASSERT_TRUE(readPositionValue(after));
    EXPECT_EQ(after, stored);
}
#endif

} // namespace
