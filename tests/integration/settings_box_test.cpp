// The Settings box over a real keypad: one table behind it and the window
// menu, buttons as large as a key at every size, the scan's order through its
// rows, Keep for a new way of typing, and the places it moves the keypad to.
#include <windows.h>

#include <objbase.h>

#include <algorithm>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "keypad_fixture.h"

#include "app/keypad_window.h"
#include "app/settings.h"
#include "app/settings_box.h"
#include "input/switch_hook.h"
#include "input/typing_modes.h"
#include "keys/build_settings.h"
#include "keys/key_marks.h"
#include "keys/key_table.h"
#include "keys/keypad_geometry.h"
#include "keys/scan_rule.h"
#include "render/key_face.h"
#include "render/screen_scale.h"
#include "res/resource_ids.h"

namespace {

std::wstring textOf(HWND window)
{
    wchar_t text[128] = {};
    GetWindowTextW(window, text, 128);
    return text;
}

bool isButton(HWND window)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    return lstrcmpiW(name, L"Button") == 0;
}

// The height of a control's text in its font.
LONG textHeight(HWND control)
{
    HDC dc = GetDC(control);
    HGDIOBJ old =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(control, WM_GETFONT, 0, 0)));
    TEXTMETRICW metrics = {};
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(control, dc);
    return metrics.tmHeight;
}

std::vector<HWND> shownButtons(HWND box)
{
    std::vector<HWND> buttons;
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (isButton(child) && (GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE))
            buttons.push_back(child);
    }
    return buttons;
}

RECT placeIn(HWND box, HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

// The names of the box's buttons that assistive programs are told are highlighted.
std::set<std::wstring> hotTracked(HWND box)
{
    std::set<std::wstring> names;
    for (HWND button : shownButtons(box)) {
        if (reportsHotTracked(button))
            names.insert(textOf(button));
    }
    return names;
}

std::set<std::wstring> textsOf(SettingId id)
{
    std::set<std::wstring> texts;
    const Setting &s = setting(id);
    for (UINT c = 0; c < s.count; ++c)
        texts.insert(s.choices[c].text);
    return texts;
}

RECT windowRect(HWND window)
{
    RECT rect = {};
    GetWindowRect(window, &rect);
    return rect;
}

// Whether the window and every control it shows wait to be painted whole.
testing::AssertionResult allToPaint(HWND box)
{
    std::vector<HWND> windows = {box};
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        if (IsWindowVisible(child))
            windows.push_back(child);
    }
    for (HWND window : windows) {
        RECT client;
        GetClientRect(window, &client);
        HRGN waiting = CreateRectRgn(0, 0, 0, 0);
        HRGN left = CreateRectRgnIndirect(&client);
        GetUpdateRgn(window, waiting, FALSE);
        const int kind = CombineRgn(left, left, waiting, RGN_DIFF);
        DeleteObject(waiting);
        DeleteObject(left);
        if (kind != NULLREGION)
            return testing::AssertionFailure()
                   << "not all of " << testing::PrintToString(textOf(window))
                   << " is to be painted";
    }
    return testing::AssertionSuccess();
}

class SettingsBox : public KeypadTest {
  protected:
    void choose(UINT command) { SendMessageW(keypad, WM_SYSCOMMAND, command, 0); }

    // Opens the box as the window menu does and calls step in its modal loop
    // until it answers true; the box is then closed, if it is still open.
    void withBox(const std::function<bool(HWND)> &step, DWORD timeoutMs = 8000)
    {
        bool done = false;
        DialogWatcher watcher(
            [&](HWND box) {
                done = done || step(box);
                if (done)
                    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
                return done;
            },
            timeoutMs);
        choose(SETTINGSCMD_BOX);
        EXPECT_TRUE(watcher.sawDialog()) << "no Settings box";
        EXPECT_FALSE(watcher.timedOut()) << "the box was open when the time ran out";
        EXPECT_EQ(settingsBox, nullptr);
    }
};

// Every choice of the settings table is an item of the window menu and a button
// of the box, with the same text and command; the current one is checked in both.
TEST_F(SettingsBox, TheTableIsBothTheMenuAndTheBox)
{
    makeKeypad();
    restoreKeypad();
    choose(SCANCMD_500 + 0x30);
    HMENU menu = GetSystemMenu(keypad, FALSE);
    wchar_t text[64] = {};
    ASSERT_GT(GetMenuStringW(menu, SETTINGSCMD_BOX, text, 64, MF_BYCOMMAND), 0);
    EXPECT_STREQ(text, L"Settings...");
    UINT choices = 0;
    withBox([&](HWND box) {
        for (UINT i = 0; i < SETTING_COUNT; ++i) {
            const Setting &s = setting(static_cast<SettingId>(i));
            SCOPED_TRACE(testing::Message() << "setting " << i);
            // Toggles that go on along one row share its one label.
            int labels = 0;
            for (HWND child = GetWindow(box, GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT))
                labels += !isButton(child) && textOf(child) == s.label;
            EXPECT_EQ(labels, 1) << testing::PrintToString(std::wstring(s.label));
            for (UINT c = 0; c < s.count; ++c, ++choices) {
                const SettingChoice &choice = s.choices[c];
                SCOPED_TRACE(testing::Message() << "command 0x" << std::hex << choice.command);
                text[0] = 0;
                EXPECT_GT(GetMenuStringW(menu, choice.command, text, 64, MF_BYCOMMAND), 0);
                EXPECT_STREQ(text, choice.text);
                HWND button = GetDlgItem(box, static_cast<int>(choice.command));
                EXPECT_EQ(textOf(button), choice.text);
                const bool current =
                    s.current && (s.toggle ? *s.current != 0 : *s.current == choice.value);
                EXPECT_EQ((GetMenuState(menu, choice.command, MF_BYCOMMAND) & MF_CHECKED) != 0,
                          current);
                EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0) == BST_CHECKED, current);
            }
        }
        // And Close; Keep only while a new way of typing waits for it.
        EXPECT_EQ(shownButtons(box).size(), choices + 1);
        EXPECT_EQ(textOf(GetDlgItem(box, IDCANCEL)), L"Close");
        EXPECT_FALSE(IsWindowVisible(GetDlgItem(box, IDC_SETTINGS_KEEP)));
        return true;
    });
    // Fade and the hotkey; starting with Windows in the full build alone.
    EXPECT_EQ(choices, 3u + 5 + 5 + 4 + 4 + 5 + 2 + (BUILD_OFFERS_START_WITH_WINDOWS ? 1 : 0));
}

// At each size of the keypad, every button of the box is at least as large as
// a key, shows its whole text, and overlaps no other; a DPI change lays it out again.
TEST_F(SettingsBox, ItsButtonsAreAtLeastAKeyAtEverySize)
{
    makeKeypad();
    restoreKeypad();
    const auto check = [](HWND box, int least) {
        RECT client;
        GetClientRect(box, &client);
        HDC dc = GetDC(box);
        std::vector<RECT> seen;
        for (HWND button : shownButtons(box)) {
            SCOPED_TRACE(testing::PrintToString(textOf(button)));
            const RECT rect = placeIn(box, button);
            EXPECT_GE(rect.right - rect.left, least);
            EXPECT_GE(rect.bottom - rect.top, least);
            RECT inside;
            EXPECT_TRUE(IntersectRect(&inside, &rect, &client) && EqualRect(&inside, &rect));
            for (const RECT &other : seen)
                EXPECT_FALSE(IntersectRect(&inside, &rect, &other)) << "buttons overlap";
            seen.push_back(rect);
            HGDIOBJ old =
                SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
            const std::wstring text = textOf(button);
            SIZE size = {};
            GetTextExtentPoint32W(dc, text.c_str(), static_cast<int>(text.size()), &size);
            SelectObject(dc, old);
            EXPECT_LT(size.cx, rect.right - rect.left) << "its text does not fit";
            EXPECT_LT(size.cy, rect.bottom - rect.top) << "its text does not fit";
        }
        ReleaseDC(box, dc);
        EXPECT_GT(seen.size(), 25u);
    };
    for (UINT scale = 1; scale <= 3; ++scale) {
        SCOPED_TRACE(testing::Message() << "size " << scale << "x");
        choose(SIZECMD_AUTOMATIC + 0x10 * scale);
        ASSERT_EQ(screenScale, scale);
        withBox([&](HWND box) {
            check(box, KEY_SIZE * static_cast<int>(scale));
            if (scale == 1) {
                // Windows tells a box moved to a monitor of another DPI; Wine never does.
                const LONG before = textHeight(GetDlgItem(box, IDCANCEL));
                RECT rect;
                GetWindowRect(box, &rect);
                SendMessageW(box, WM_DPICHANGED, MAKEWPARAM(192, 192),
                             reinterpret_cast<LPARAM>(&rect));
                EXPECT_GE(textHeight(GetDlgItem(box, IDCANCEL)), before * 3 / 2)
                    << "the text did not follow the DPI";
                check(box, KEY_SIZE);
            }
            return true;
        });
    }
}

// At 2x and 3x, with the keypad at each edge and corner of the work area, the
// box lies whole on the work area, each of its buttons whole inside it, and
// beside the keypad wherever there is room for it.
TEST_F(SettingsBox, ItLiesWholeOnTheWorkAreaBesideTheKeypadWhereThereIsRoom)
{
    makeKeypad();
    restoreKeypad();
    const RECT work = workAreaOf(keypad);
    const struct Row {
        const char *name;
        int across, down; // 0 at the work area's left or top edge, 1 the middle, 2 the other edge
    } rows[] = {
        {"top left", 0, 0}, {"top", 1, 0},         {"top right", 2, 0}, {"left", 0, 1},
        {"right", 2, 1},    {"bottom left", 0, 2}, {"bottom", 1, 2},    {"bottom right", 2, 2},
    };
    int roomy = 0;
    for (UINT scale = 2; scale <= 3; ++scale) {
        choose(SIZECMD_AUTOMATIC + 0x10 * scale);
        ASSERT_EQ(screenScale, scale);
        for (const Row &row : rows) {
            SCOPED_TRACE(testing::Message() << row.name << " at " << scale << "x");
            const LONG width = KEYPAD_WIDTH * static_cast<LONG>(scale);
            const LONG height = KEYPAD_HEIGHT * static_cast<LONG>(scale);
            const LONG x = work.left + (work.right - work.left - width) * row.across / 2;
            const LONG y = work.top + (work.bottom - work.top - height) * row.down / 2;
            SetWindowPos(keypad, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
            withBox([&](HWND box) {
                EXPECT_TRUE(placedWell(box, keypad));
                roomy += roomBeside(windowRect(keypad), windowRect(box), work);
                return true;
            });
        }
    }
    EXPECT_GT(roomy, 2) << "no row has room beside the keypad";
}

// A size chosen in the box lays it out again for the keypad's new size:
// beside the keypad where there is room, whole on the work area, and painted
// anew, all of it, so nothing of the old layout stays.
TEST_F(SettingsBox, ASizeChosenInItLaysItOutAgainBesideTheKeypadAndPaintsItAll)
{
    makeKeypad();
    restoreKeypad();
    const struct Row {
        const char *name;
        POINT keypadAt;
        UINT sizes[3];
    } rows[] = {
        {"from the top left", {0, 0}, {SIZECMD_2X, SIZECMD_3X, SIZECMD_1X}},
        {"from (100, 300)", {100, 300}, {SIZECMD_2X, SIZECMD_3X, SIZECMD_1X}},
        {"from the right", {930, 300}, {SIZECMD_2X, SIZECMD_1X, SIZECMD_3X}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        choose(SIZECMD_1X);
        SetWindowPos(keypad, nullptr, row.keypadAt.x, row.keypadAt.y, 0, 0,
                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        withBox([&](HWND box) {
            EXPECT_TRUE(placedWell(box, keypad)) << "as it opened";
            for (UINT command : row.sizes) {
                SCOPED_TRACE(testing::Message() << "command 0x" << std::hex << command);
                UpdateWindow(box); // what the last layout left to paint, painted
                HWND button = GetDlgItem(box, static_cast<int>(command));
                SendMessageW(box, WM_COMMAND, MAKEWPARAM(command, BN_CLICKED),
                             reinterpret_cast<LPARAM>(button));
                EXPECT_EQ(SendMessageW(button, BM_GETCHECK, 0, 0), BST_CHECKED);
                EXPECT_TRUE(placedWell(box, keypad));
                EXPECT_TRUE(allToPaint(box));
            }
            return true;
        });
    }
}

// Windows suggests where a box moved to a monitor of another DPI goes, at the
// size the box answered it would take there; the box goes there at that size,
// kept whole on the work area.
TEST_F(SettingsBox, ANewDpiTakesTheSuggestedPlaceKeptOnTheWorkArea)
{
    makeKeypad();
    restoreKeypad();
    const RECT work = workAreaOf(keypad);
    const struct Row {
        const char *name;
        UINT dpi;
        POINT suggested;
    } rows[] = {
        {"at 192 dpi", 192, {200, 150}},
        {"at 144 dpi", 144, {40, 420}},
        {"at 192 dpi by the bottom right corner", 192, {work.right - 100, work.bottom - 80}},
        {"back at 96 dpi", 96, {work.right - 300, 10}},
    };
    withBox([&](HWND box) {
        for (const Row &row : rows) {
            SCOPED_TRACE(row.name);
            // Windows first asks the size the box will take there, and suggests a place of it.
            const RECT before = windowRect(box);
            SIZE size = {};
            EXPECT_TRUE(
                SendMessageW(box, WM_GETDPISCALEDSIZE, row.dpi, reinterpret_cast<LPARAM>(&size)));
            const RECT asked = windowRect(box);
            EXPECT_TRUE(EqualRect(&asked, &before)) << "the question changed the box";
            RECT suggested = {row.suggested.x, row.suggested.y, row.suggested.x + size.cx,
                              row.suggested.y + size.cy};
            SendMessageW(box, WM_DPICHANGED, MAKEWPARAM(row.dpi, row.dpi),
                         reinterpret_cast<LPARAM>(&suggested));
            const RECT now = windowRect(box);
            const LONG width = now.right - now.left, height = now.bottom - now.top;
            EXPECT_EQ(width, size.cx) << "not the size it answered";
            EXPECT_EQ(height, size.cy) << "not the size it answered";
            EXPECT_EQ(now.left, std::min(row.suggested.x, work.right - width));
            EXPECT_EQ(now.top, std::min(row.suggested.y, work.bottom - height));
            EXPECT_TRUE(liesWithin(now, work)) << describeRect(now);
            EXPECT_TRUE(allToPaint(box));
            RECT client;
            GetClientRect(box, &client);
            for (HWND button : shownButtons(box))
                EXPECT_TRUE(liesWithin(placeIn(box, button), client))
                    << testing::PrintToString(textOf(button));
            UpdateWindow(box);
        }
        return true;
    });
}

// The scan goes down the box's rows in the table's order, then along the
// picked row; assistive programs hear of every change and see exactly the
// highlighted buttons hot-tracked; the highlight is a frame of the system's
// highlight colour around the row, then around the button.
TEST_F(SettingsBox, TheScanGoesDownItsRowsThenAlongOne)
{
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    makeKeypad();
    restoreKeypad();
    choose(SCANCMD_500);
    choose(TYPECMD_SCAN);
    const std::vector<std::set<std::wstring>> rows = {textsOf(SETTING_TYPING),
                                                      textsOf(SETTING_REST_TIME),
                                                      textsOf(SETTING_SCAN_STEP),
                                                      textsOf(SETTING_SIZE),
                                                      textsOf(SETTING_SWITCH),
                                                      textsOf(SETTING_PLACE),
                                                      {L"Close"}};
    std::vector<std::set<std::wstring>> seen;
    bool sizePicked = false, picked = false, framed = false, keysMarked = false;
    // Whether the frame's top lies along the control: a strip of the highlight
    // colour, the frame's width high, a gap above it.
    const auto framedAbove = [](HWND box, HWND control) {
        UpdateWindow(box);
        const RECT rect = placeIn(box, control);
        HDC dc = GetDC(box);
        const Pixels strip = capturePixels(dc, rect.left, rect.top - (HIGHLIGHT_WIDTH + 1),
                                           rect.right - rect.left, HIGHLIGHT_WIDTH);
        ReleaseDC(box, dc);
        for (COLORREF pixel : strip.data) {
            if (pixel != GetSysColor(COLOR_HIGHLIGHT))
                return false;
        }
        return true;
    };
    withBox([&](HWND box) {
        for (const KeyMark &mark : keyMarks)
            keysMarked = keysMarked || mark.highlighted;
        const std::set<std::wstring> hot = hotTracked(box);
        if (!sizePicked) {
            if (!hot.empty() && (seen.empty() || seen.back() != hot))
                seen.push_back(hot);
            if (seen.size() == 4 && hot == rows[3]) {
                framed = framedAbove(box, GetDlgItem(box, SIZECMD_AUTOMATIC)) &&
                         !framedAbove(box, GetDlgItem(box, SWITCHCMD_SPACE));
                // The switch, as the hook posts it.
                PostMessageW(keypad, KEYPADMSG_SWITCH, SWITCH_KEY, VK_SPACE);
                sizePicked = true;
            }
            return false;
        }
        if (picked)
            return scaleChoice == SCALE_1X; // the box handled the pick
        if (hot != std::set<std::wstring>{L"Size 1x"})
            return false;
        EXPECT_EQ(boxHighlightedButton(), GetDlgItem(box, SIZECMD_1X));
        EXPECT_EQ(boxHighlightedRow(), SCAN_NOTHING);
        EXPECT_TRUE(framedAbove(box, GetDlgItem(box, SIZECMD_1X))) << "no frame around the button";
        EXPECT_FALSE(framedAbove(box, GetDlgItem(box, SIZECMD_AUTOMATIC)))
            << "the row's frame is still there";
        PostMessageW(keypad, KEYPADMSG_SWITCH, SWITCH_KEY, VK_SPACE);
        picked = true;
        return false;
    });
    EXPECT_EQ(seen, std::vector<std::set<std::wstring>>(rows.begin(), rows.begin() + 4));
    EXPECT_TRUE(framed) << "no frame around the size row";
    EXPECT_FALSE(keysMarked) << "the keys were highlighted under the box";
    EXPECT_EQ(scaleChoice, UINT(SCALE_1X)) << "the pick did not choose Size 1x";
    CoUninitialize();
}

UINT storedTyping()
{
    DWORD type = 0;
    std::vector<BYTE> bytes;
    return readStoredValue(L"Typing", type, bytes) && bytes.size() == 4 ? bytes[0] : 99;
}

// A new way of typing chosen in the box works at once, and is kept and stored
// only once Keep is pressed by that way: a rest does not keep clicking, a
// click does. Closed meanwhile, the box puts back what was kept.
TEST_F(SettingsBox, ANewWayOfTypingIsKeptOnlyByThatWay)
{
    makeKeypad();
    restoreKeypad();
    choose(TYPECMD_REST);
    const UINT rested = BUILD_STORES_SETTINGS ? UINT(TYPING_REST) : 99u;
    int stage = 0;
    withBox([&](HWND box) {
        HWND keep = GetDlgItem(box, IDC_SETTINGS_KEEP);
        switch (stage++) {
        case 0: // clicking, chosen by a rest
            PostMessageW(box, BOXMSG_PRESS, TYPECMD_CLICK, PRESS_BY_REST);
            return false;
        case 1:
            EXPECT_EQ(typingMode, UINT(TYPING_CLICK)) << "not at once";
            EXPECT_TRUE(IsWindowVisible(keep));
            EXPECT_EQ(storedTyping(), rested) << "stored before it was kept";
            PostMessageW(box, BOXMSG_PRESS, IDC_SETTINGS_KEEP, PRESS_BY_REST);
            return false;
        case 2:
            EXPECT_TRUE(IsWindowVisible(keep)) << "kept by a rest";
            EXPECT_EQ(storedTyping(), rested);
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(IDC_SETTINGS_KEEP, BN_CLICKED),
                         reinterpret_cast<LPARAM>(keep));
            return false;
        case 3:
            EXPECT_FALSE(IsWindowVisible(keep)) << "not kept by a click";
            EXPECT_EQ(typingMode, UINT(TYPING_CLICK));
            EXPECT_EQ(storedTyping(), BUILD_STORES_SETTINGS ? UINT(TYPING_CLICK) : 99u);
            // Scanning, chosen by a click, then the box closed with nothing kept.
            PostMessageW(box, WM_COMMAND, MAKEWPARAM(TYPECMD_SCAN, BN_CLICKED), 0);
            return false;
        case 4:
            EXPECT_EQ(typingMode, UINT(TYPING_SCAN));
            EXPECT_TRUE(switchHookRunning());
            EXPECT_TRUE(IsWindowVisible(keep));
            return true; // closed
        }
        return true;
    });
    EXPECT_EQ(typingMode, UINT(TYPING_CLICK)) << "what was kept did not come back";
    EXPECT_FALSE(switchHookRunning());
    EXPECT_EQ(storedTyping(), BUILD_STORES_SETTINGS ? UINT(TYPING_CLICK) : 99u);
    EXPECT_TRUE(GetMenuState(GetSystemMenu(keypad, FALSE), TYPECMD_CLICK, MF_BYCOMMAND) &
                MF_CHECKED);
}

// The places of the Place row: the corners and the middle of the work area of
// the keypad's monitor, at its size; minimized, where it comes back.
TEST_F(SettingsBox, PlacesAreTheCornersAndTheMiddleOfTheWorkArea)
{
    makeKeypad();
    restoreKeypad();
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(keypad, MONITOR_DEFAULTTONEAREST), &info));
    const RECT &work = info.rcWork;
    const struct Row {
        UINT scale;
        UINT command;
        LONG left, top; // from the work area's corner, by the keypad's width and height
        bool minimized;
    } rows[] = {
        {1, PLACECMD_TOP_LEFT + 0x10, 1, 0, false}, // top right
        {1, PLACECMD_TOP_LEFT + 0x30, 1, 1, false}, // bottom right
        {1, PLACECMD_TOP_LEFT + 0x20, 0, 1, true},  // bottom left, minimized
        {2, PLACECMD_TOP_LEFT + 0x40, 2, 2, false}, // the middle: halves
        {2, PLACECMD_TOP_LEFT, 0, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "command 0x" << std::hex << row.command);
        choose(SIZECMD_AUTOMATIC + 0x10 * row.scale);
        if (row.minimized)
            ShowWindow(keypad, SW_SHOWMINNOACTIVE);
        choose(row.command);
        restoreKeypad();
        const LONG width = KEYPAD_WIDTH * static_cast<LONG>(row.scale);
        const LONG height = KEYPAD_HEIGHT * static_cast<LONG>(row.scale);
        const auto at = [](LONG from, LONG to, LONG size, LONG where) {
            return where == 2 ? from + (to - from - size) / 2 : where ? to - size : from;
        };
        RECT rect;
        GetWindowRect(keypad, &rect);
        EXPECT_EQ(rect.left, at(work.left, work.right, width, row.left));
        EXPECT_EQ(rect.top, at(work.top, work.bottom, height, row.top));
        EXPECT_EQ(rect.right - rect.left, width);
    }
    // A place is no setting: nothing checked, nothing stored.
    EXPECT_FALSE(GetMenuState(GetSystemMenu(keypad, FALSE), PLACECMD_TOP_LEFT, MF_BYCOMMAND) &
                 MF_CHECKED);
}

} // namespace
