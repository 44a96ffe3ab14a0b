// The Settings box over a real keypad: one table behind it and the window
// menu, buttons as large as a key at every size, the scan's order through its
// rows, Keep for a new way of typing, and the places it moves the keypad to.
#include <windows.h>

#include <objbase.h>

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
    // Fade and the hotkey; starting with Windows in the full build alone; digits, decimal point.
    EXPECT_EQ(choices,
              3u + 5 + 5 + 4 + 4 + 5 + 2 + (BUILD_OFFERS_START_WITH_WINDOWS ? 1 : 0) + 2 + 3);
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

// However many rows the table gives the box, the scan reaches each of them in
// turn, the last ones and the row of Close included.
TEST_F(SettingsBox, TheScanReachesEveryRow)
{
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    makeKeypad();
    restoreKeypad();
    choose(SCANCMD_500);
    choose(TYPECMD_SCAN);
    std::vector<std::set<std::wstring>> rows;
    for (UINT i = 0; i < SETTING_COUNT; ++i) {
        const std::set<std::wstring> texts = textsOf(static_cast<SettingId>(i));
        if (setting(static_cast<SettingId>(i)).joinsRow)
            rows.back().insert(texts.begin(), texts.end()); // one row with the one before
        else
            rows.push_back(texts);
    }
    rows.push_back({L"Close"});
    std::vector<std::set<std::wstring>> seen;
    withBox(
        [&](HWND box) {
            const std::set<std::wstring> hot = hotTracked(box);
            if (!hot.empty() && (seen.empty() || seen.back() != hot))
                seen.push_back(hot);
            return seen.size() >= rows.size();
        },
        20000);
    EXPECT_EQ(seen, rows);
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
