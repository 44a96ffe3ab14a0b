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
        texts.insert(settingChoiceText(id, c));
    return texts;
}

// Whether the frame's top lies along the control: a strip of the highlight
// colour, the frame's width high, a gap above it.
bool framedAbove(HWND box, HWND control)
{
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
}

// The switch as the hook posts it.
void pressSwitch(HWND keypad, UINT key) { PostMessageW(keypad, KEYPADMSG_SWITCH, SWITCH_KEY, key); }

bool shown(HWND box, int id) { return IsWindowVisible(GetDlgItem(box, id)) != FALSE; }

// Windows's radio buttons tell their parent BN_CLICKED as they take the
// focus unchecked, other than under a press of the mouse button: by Tab, by
// an arrow key, or as an activated dialog gives the focus back. Wine 8's do
// not. While one of these lives, every button made on this thread does it as
// Windows's does, from within its WM_SETFOCUS, behind what the box puts in
// front of it.
class WindowsRadioButtons {
  public:
    WindowsRadioButtons() : hook(SetWindowsHookExW(WH_CBT, onCbt, nullptr, GetCurrentThreadId())) {}
    ~WindowsRadioButtons() { UnhookWindowsHookEx(hook); }
    WindowsRadioButtons(const WindowsRadioButtons &) = delete;
    WindowsRadioButtons &operator=(const WindowsRadioButtons &) = delete;

    HHOOK hook;

  private:
    static WNDPROC buttonClass;

    static LRESULT CALLBACK onCbt(int code, WPARAM wParam, LPARAM lParam)
    {
        HWND window = reinterpret_cast<HWND>(wParam);
        if (code == HCBT_CREATEWND && isButton(window))
            buttonClass = reinterpret_cast<WNDPROC>(
                SetWindowLongPtrW(window, GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(buttonProc)));
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }

    static LRESULT CALLBACK buttonProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
    {
        const LRESULT result = CallWindowProcW(buttonClass, button, message, wParam, lParam);
        const LONG_PTR type = GetWindowLongPtrW(button, GWL_STYLE) & BS_TYPEMASK;
        if (message == WM_SETFOCUS && (type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON) &&
            GetCapture() != button &&
            !(SendMessageW(button, BM_GETSTATE, 0, 0) & (BST_CHECKED | BST_PUSHED)))
            SendMessageW(GetParent(button), WM_COMMAND,
                         MAKEWPARAM(GetDlgCtrlID(button), BN_CLICKED),
                         reinterpret_cast<LPARAM>(button));
        return result;
    }
};

WNDPROC WindowsRadioButtons::buttonClass;

// A top-level window of the test's own, to take the front from the box and give it back.
class OtherWindow {
  public:
    OtherWindow()
        : window(CreateWindowExW(WS_EX_TOOLWINDOW, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 0, 0,
                                 40, 40, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr))
    {
    }
    ~OtherWindow() { DestroyWindow(window); }
    OtherWindow(const OtherWindow &) = delete;
    OtherWindow &operator=(const OtherWindow &) = delete;

    // A step: takes the front from the box, then gives it back; true once the
    // box is in front again.
    bool awayAndBack(HWND box)
    {
        if (phase == 0) {
            SetForegroundWindow(window);
            phase = 1;
        } else if (phase == 1 && GetForegroundWindow() == window) {
            SetForegroundWindow(box);
            phase = 2;
        } else if (phase == 2 && GetForegroundWindow() == box) {
            phase = 0;
            return true;
        }
        return false;
    }

    HWND window;

  private:
    int phase = 0;
};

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

    // Each step is called in the box's loop until it answers true, then the
    // next, one a timer message so that what a step posts is handled before
    // the next looks; the box is closed after the last.
    void withBoxSteps(const std::vector<std::function<bool(HWND)>> &steps, DWORD timeoutMs = 8000)
    {
        size_t next = 0;
        withBox(
            [&](HWND box) {
                if (next < steps.size() && steps[next](box))
                    ++next;
                return next == steps.size();
            },
            timeoutMs);
        EXPECT_EQ(next, steps.size()) << "stuck at step " << next;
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
                labels += !isButton(child) && textOf(child) == settingLabel(SettingId(i));
            EXPECT_EQ(labels, 1) << testing::PrintToString(
                std::wstring(settingLabel(SettingId(i))));
            for (UINT c = 0; c < s.count; ++c, ++choices) {
                const SettingChoice &choice = s.choices[c];
                SCOPED_TRACE(testing::Message() << "command 0x" << std::hex << choice.command);
                text[0] = 0;
                EXPECT_GT(GetMenuStringW(menu, choice.command, text, 64, MF_BYCOMMAND), 0);
                EXPECT_STREQ(text, settingChoiceText(SettingId(i), c));
                HWND button = GetDlgItem(box, static_cast<int>(choice.command));
                EXPECT_EQ(textOf(button), settingChoiceText(SettingId(i), c));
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

// At each size, with the keypad at each edge and corner of the work area, the
// box lies whole on the work area, each of its buttons whole inside it, and
// beside the keypad wherever there is room for it (at 2x and 3x its rows may
// stand side by side, its buttons as large as the keys, and leave none).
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
    for (UINT scale = 1; scale <= 3; ++scale) {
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

// The keypad's own DPI changes while the box is open (the display's scale
// set anew): the keypad takes the scale of the new DPI, and the box, laid out
// again at once, keeps buttons as large as its keys, beside it and whole on
// the work area, whichever of the two windows Windows tells first.
TEST_F(SettingsBox, TheKeypadsNewDpiLaysItOutAgain)
{
    makeKeypad();
    restoreKeypad();
    choose(SIZECMD_AUTOMATIC);
    SetWindowPos(keypad, nullptr, 100, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    withBox([&](HWND box) {
        for (const UINT dpi : {192u, 96u}) {
            SCOPED_TRACE(testing::Message() << dpi << " dpi");
            RECT suggested = windowRect(keypad);
            SendMessageW(keypad, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                         reinterpret_cast<LPARAM>(&suggested));
            const int scale = static_cast<int>(dpi / 96);
            EXPECT_EQ(screenScale, UINT(scale));
            EXPECT_TRUE(placedWell(box, keypad));
            for (HWND button : shownButtons(box)) {
                const RECT rect = placeIn(box, button);
                EXPECT_GE(rect.bottom - rect.top, KEY_SIZE * scale)
                    << testing::PrintToString(textOf(button));
            }
            EXPECT_TRUE(allToPaint(box));
            UpdateWindow(box);
        }
        return true;
    });
    screenDpi = 96;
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

UINT storedValue(const wchar_t *name)
{
    DWORD type = 0;
    std::vector<BYTE> bytes;
    return readStoredValue(name, type, bytes) && bytes.size() == 4 ? bytes[0] : 99;
}

UINT storedTyping() { return storedValue(L"Typing"); }

// What the next start uses is what works now: the full build stores the way
// of typing and the switch, the plain one nothing.
void expectStoredAsLive()
{
    EXPECT_EQ(storedValue(L"Typing"), BUILD_STORES_SETTINGS ? typingMode : 99u);
    EXPECT_EQ(storedValue(L"Switch"), BUILD_STORES_SETTINGS ? switchChoice : 99u);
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

// A user who scans with Enter picks "Two switches" with Enter. Keep's row
// comes first in the scan, so Enter alone could reach Keep and pick it; that
// keeps nothing, since from then on only Space moves the highlight. Space
// stepping to Keep and Enter picking it keeps two switches.
TEST_F(SettingsBox, EnterAloneDoesNotKeepTwoSwitches)
{
    makeKeypad();
    restoreKeypad();
    choose(SWITCHCMD_SPACE + 0x10); // Enter
    choose(TYPECMD_SCAN);
    const UINT storedEnter = BUILD_STORES_SETTINGS ? UINT(SWITCH_ENTER) : 99u;
    const auto on = [](HWND box, int id) { return boxHighlightedButton() == GetDlgItem(box, id); };
    const auto pick = [this] { pressSwitch(keypad, VK_RETURN); };
    const auto step = [this] { pressSwitch(keypad, VK_SPACE); };
    withBoxSteps({
        [](HWND box) {
            // Two switches, picked through the scan with Enter.
            PostMessageW(box, BOXMSG_PRESS, SWITCHCMD_SPACE + 0x30, PRESS_BY_SWITCH_KEY);
            return true;
        },
        [&](HWND box) {
            if (switchChoice != SWITCH_TWO || boxHighlightedRow() != 0)
                return false;
            EXPECT_TRUE(shown(box, IDC_SETTINGS_KEEP));
            pick(); // Keep's row
            return true;
        },
        [&](HWND box) {
            if (!on(box, IDC_SETTINGS_KEEP))
                return false;
            pick(); // Keep, by Enter alone
            return true;
        },
        [&](HWND box) {
            if (boxHighlightedRow() != 0) // the pick's flash is over: Keep was pressed
                return false;
            EXPECT_TRUE(shown(box, IDC_SETTINGS_KEEP)) << "two switches kept by Enter alone";
            EXPECT_EQ(storedValue(L"Switch"), storedEnter) << "two switches stored by Enter alone";
            pick();
            return true;
        },
        [&](HWND box) {
            if (!on(box, IDC_SETTINGS_KEEP))
                return false;
            step(); // to Close, and on round to Keep
            return true;
        },
        [&](HWND box) {
            if (!on(box, IDCANCEL))
                return false;
            step();
            return true;
        },
        [&](HWND box) {
            if (!on(box, IDC_SETTINGS_KEEP))
                return false;
            pick();
            return true;
        },
        [](HWND box) { return !shown(box, IDC_SETTINGS_KEEP); },
    });
    EXPECT_EQ(switchChoice, UINT(SWITCH_TWO)) << "Space and Enter did not keep two switches";
    EXPECT_EQ(storedValue(L"Switch"), BUILD_STORES_SETTINGS ? UINT(SWITCH_TWO) : 99u);
}

// A radio button says it was clicked when it takes the focus by the keyboard,
// or when an activated box gives the focus back to it (on Windows; here as
// Windows's buttons do it). No choice is made but by a press: the focus set
// on a choice, the arrow keys, and the focus given back choose nothing; a
// press does.
TEST_F(SettingsBox, TheFocusComingToAChoiceChoosesNothing)
{
    makeKeypad();
    restoreKeypad();
    const WindowsRadioButtons windowsButtons;
    ASSERT_NE(windowsButtons.hook, nullptr);
    OtherWindow other;
    ASSERT_NE(other.window, nullptr);
    const auto nothingChosen = [](HWND box, UINT mode) {
        EXPECT_EQ(typingMode, mode) << "chosen by the focus";
        EXPECT_FALSE(shown(box, IDC_SETTINGS_KEEP)) << "a choice waits for Keep";
    };
    withBoxSteps({
        [&](HWND box) {
            SetFocus(GetDlgItem(box, TYPECMD_REST));
            return true;
        },
        [&](HWND box) {
            EXPECT_EQ(GetFocus(), GetDlgItem(box, TYPECMD_REST));
            nothingChosen(box, TYPING_CLICK);
            PostMessageW(GetFocus(), WM_KEYDOWN, VK_RIGHT, 0);
            return true;
        },
        [&](HWND box) {
            if (GetFocus() != GetDlgItem(box, TYPECMD_SCAN))
                return false; // the arrow moves the focus along the row
            nothingChosen(box, TYPING_CLICK);
            PostMessageW(GetFocus(), WM_KEYDOWN, VK_LEFT, 0);
            return true;
        },
        [&](HWND box) {
            if (GetFocus() != GetDlgItem(box, TYPECMD_REST))
                return false;
            nothingChosen(box, TYPING_CLICK);
            // The focus on clicking, chosen; then resting by a command, so that
            // the focus stays on a choice no longer chosen.
            SetFocus(GetDlgItem(box, TYPECMD_CLICK));
            choose(TYPECMD_REST);
            return true;
        },
        [&](HWND box) { return other.awayAndBack(box); },
        [&](HWND box) {
            if (GetFocus() != GetDlgItem(box, TYPECMD_CLICK))
                return false; // the box gave the focus back to clicking
            nothingChosen(box, TYPING_REST);
            EXPECT_EQ(SendMessageW(GetDlgItem(box, TYPECMD_CLICK), BM_GETCHECK, 0, 0),
                      BST_UNCHECKED);
            // A press still chooses.
            SendMessageW(GetDlgItem(box, TYPECMD_CLICK), BM_CLICK, 0, 0);
            return true;
        },
        [&](HWND box) {
            EXPECT_EQ(typingMode, UINT(TYPING_CLICK)) << "a press chose nothing";
            EXPECT_TRUE(shown(box, IDC_SETTINGS_KEEP));
            return true;
        },
    });
}

// A command (a script's WM_SYSCOMMAND) while a choice of the box waits is a
// choice of its own: what it sets is kept at once. A new way of typing ends
// the wait; a new switch is kept while the box's way of typing goes on
// waiting. Either way, after the box goes back, what works is what is stored.
TEST_F(SettingsBox, ACommandWhileAChoiceWaitsIsKept)
{
    makeKeypad();
    restoreKeypad();
    const struct Row {
        UINT pressed;         // in the box, over clicking with Space
        UINT command;         // the script's
        bool waits;           // Keep still shown after it
        UINT mode, switchKey; // once the box is closed, Keep not pressed
    } rows[] = {
        {TYPECMD_REST, TYPECMD_SCAN, false, TYPING_SCAN, SWITCH_SPACE},
        {TYPECMD_SCAN, TYPECMD_REST, false, TYPING_REST, SWITCH_SPACE},
        {TYPECMD_SCAN, SWITCHCMD_SPACE + 0x20, true, TYPING_CLICK, SWITCH_INSERT},
        {TYPECMD_REST, SWITCHCMD_SPACE + 0x30, true, TYPING_CLICK, SWITCH_TWO},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&r - rows));
        choose(TYPECMD_CLICK);
        choose(SWITCHCMD_SPACE);
        withBoxSteps({
            [&](HWND box) {
                SendMessageW(GetDlgItem(box, static_cast<int>(r.pressed)), BM_CLICK, 0, 0);
                EXPECT_TRUE(shown(box, IDC_SETTINGS_KEEP));
                choose(r.command);
                return true;
            },
            [&](HWND box) {
                EXPECT_EQ(shown(box, IDC_SETTINGS_KEEP), r.waits);
                return true; // closed, Keep not pressed
            },
        });
        EXPECT_EQ(typingMode, r.mode);
        EXPECT_EQ(switchChoice, r.switchKey);
        expectStoredAsLive();
    }
}

// The At hand toggles stand on one row, and the scan takes them as one: down
// the rows, At hand is one step with all its toggles highlighted in one frame,
// then along it each toggle in turn. Two switches drive it, step by step.
TEST_F(SettingsBox, TheAtHandRowIsScannedAsOneRow)
{
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    makeKeypad();
    restoreKeypad();
    choose(SWITCHCMD_SPACE + 0x30);
    choose(TYPECMD_SCAN);
    std::vector<std::wstring> atHand;
    for (SettingId id : {SETTING_FADE, SETTING_HOTKEY, SETTING_START}) {
        for (UINT c = 0; c < setting(id).count; ++c)
            atHand.push_back(settingChoiceText(id, c));
    }
    const std::vector<std::set<std::wstring>> rows = {
        textsOf(SETTING_TYPING),        textsOf(SETTING_REST_TIME),
        textsOf(SETTING_SCAN_STEP),     textsOf(SETTING_SIZE),
        textsOf(SETTING_SWITCH),        textsOf(SETTING_PLACE),
        {atHand.begin(), atHand.end()}, textsOf(SETTING_DIGITS),
        textsOf(SETTING_DECIMAL),       {L"Close"}};
    const UINT atHandRow = 6;
    std::vector<std::set<std::wstring>> down, along;
    bool framed = true;
    withBoxSteps({
        [&](HWND box) {
            // One pass down the rows, and round to the first again.
            down.push_back(hotTracked(box));
            if (down.size() - 1 == atHandRow) {
                EXPECT_EQ(boxHighlightedRow(), atHandRow);
                for (const std::wstring &text : atHand) {
                    for (HWND button : shownButtons(box))
                        framed = framed && (textOf(button) != text || framedAbove(box, button));
                }
            }
            pressSwitch(keypad, VK_SPACE);
            return down.size() == rows.size();
        },
        [&](HWND) {
            if (boxHighlightedRow() != 0)
                return false;
            for (UINT r = 0; r < atHandRow; ++r)
                pressSwitch(keypad, VK_SPACE);
            return true;
        },
        [&](HWND) {
            if (boxHighlightedRow() != atHandRow)
                return false;
            pressSwitch(keypad, VK_RETURN);
            return true;
        },
        [&](HWND box) {
            if (!boxHighlightedButton())
                return false;
            along.push_back(hotTracked(box));
            pressSwitch(keypad, VK_SPACE);
            return along.size() == atHand.size();
        },
    });
    EXPECT_EQ(down, rows);
    EXPECT_TRUE(framed) << "the frame does not go around the whole At hand row";
    std::vector<std::set<std::wstring>> each;
    for (const std::wstring &text : atHand)
        each.push_back({text});
    EXPECT_EQ(along, each);
    CoUninitialize();
}

// The countdown at its own pace, in real time: a choice waiting for Keep.
class KeepCountdown : public SettingsBox {};

// Resting, chosen by a click and never kept: the box counts down each second
// from 15 beside Keep, and at 15 s goes back to clicking. A script's switch
// meanwhile is kept and the count runs on; after it, what works is what is
// stored. The focus, left on resting, given back as the box is activated
// again, chooses nothing.
TEST_F(KeepCountdown, EachSecondFromFifteenThenBackAtFifteen)
{
    makeKeypad();
    restoreKeypad();
    choose(TYPECMD_CLICK);
    choose(SWITCHCMD_SPACE);
    const WindowsRadioButtons windowsButtons;
    ASSERT_NE(windowsButtons.hook, nullptr);
    OtherWindow other;
    ASSERT_NE(other.window, nullptr);
    DWORD chosenAt = 0;
    HWND countdown = nullptr;
    std::vector<std::wstring> texts;
    std::vector<DWORD> seenAfter; // ms from the press to when each text was first seen
    DWORD backAfter = 0;
    const std::vector<std::function<bool(HWND)>> steps = {
        [&](HWND box) {
            chosenAt = GetTickCount();
            SendMessageW(GetDlgItem(box, TYPECMD_REST), BM_CLICK, 0, 0);
            for (HWND child = GetWindow(box, GW_CHILD); child;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                if (!isButton(child) &&
                    textOf(child).find(L" s left to keep") != std::wstring::npos)
                    countdown = child;
            }
            EXPECT_EQ(typingMode, UINT(TYPING_REST));
            return true;
        },
        [&](HWND box) {
            const DWORD after = GetTickCount() - chosenAt;
            if (!shown(box, IDC_SETTINGS_KEEP)) {
                backAfter = after;
                return true;
            }
            const std::wstring text = countdown ? textOf(countdown) : L"";
            if (texts.empty() || texts.back() != text) {
                texts.push_back(text);
                seenAfter.push_back(after);
                if (text == L"10 s left to keep")
                    choose(SWITCHCMD_SPACE + 0x20); // Insert, by a script
            }
            return false;
        },
        [&](HWND box) {
            EXPECT_EQ(typingMode, UINT(TYPING_CLICK)) << "clicking did not come back";
            EXPECT_EQ(switchChoice, UINT(SWITCH_INSERT)) << "the script's switch was undone";
            expectStoredAsLive();
            EXPECT_EQ(GetFocus(), GetDlgItem(box, TYPECMD_REST));
            return true;
        },
        [&](HWND box) { return other.awayAndBack(box); },
        [&](HWND box) {
            if (GetFocus() != GetDlgItem(box, TYPECMD_REST))
                return false; // given back to resting
            EXPECT_EQ(typingMode, UINT(TYPING_CLICK)) << "resting chosen again by the focus";
            EXPECT_FALSE(shown(box, IDC_SETTINGS_KEEP));
            return true;
        },
    };
    withBoxSteps(steps, CONFIRM_MS + 10000);
    ASSERT_NE(countdown, nullptr) << "no countdown";
    std::vector<std::wstring> seconds;
    for (UINT s = CONFIRM_MS / 1000; s >= 1; --s)
        seconds.push_back(std::to_wstring(s) + L" s left to keep");
    EXPECT_EQ(texts, seconds);
    // Never early, on the box's clock, which started no sooner than the press.
    constexpr DWORD TICK_SLACK = 16;
    for (size_t i = 0; i < seenAfter.size(); ++i)
        EXPECT_GE(seenAfter[i] + TICK_SLACK, DWORD(i) * 1000) << testing::PrintToString(texts[i]);
    EXPECT_GE(backAfter + TICK_SLACK, CONFIRM_MS) << "back before the time to keep ran out";
}

} // namespace
