// While a box (About or Settings) is open: the keypad stays on the screen
// whatever asks to minimize it, no second box opens inside the first, and a
// press on the keypad beneath is no beep, only the switch it is when scanning.
#include <windows.h>

#include <objbase.h>

#include <memory>
#include <vector>

#include "keypad_fixture.h"

#include "app/about_box.h"
#include "app/keypad_hotkey.h"
#include "app/settings_box.h"
#include "input/key_press.h"
#include "input/switch_hook.h"
#include "input/typing_modes.h"
#include "keys/key_marks.h"
#include "keys/key_table.h"
#include "keys/scan_rule.h"
#include "res/resource_ids.h"

namespace {

constexpr UINT SEVEN = 4;
constexpr UINT MINIMIZE_KEY = 24;
constexpr UINT ABOUT_KEY = 26;

enum Box { ABOUT, SETTINGS };
const char *const BOX_NAMES[] = {"About", "Settings"};

// The ways a keypad is asked to minimize.
enum Minimize { BY_HOTKEY, BY_MINIMIZE_KEY, BY_SYSCOMMAND, BY_SHOW_WINDOW };
const char *const MINIMIZE_NAMES[] = {"the hotkey", "the Minimize key's default action",
                                      "a posted SC_MINIMIZE", "ShowWindow(SW_MINIMIZE)"};

// The ways a second box is asked for.
enum Request { SETTINGS_BY_COMMAND, ABOUT_BY_COMMAND, ABOUT_KEY_ACTION };
const char *const REQUEST_NAMES[] = {"a posted 0x0500", "a posted About command",
                                     "the About key's default action"};

// Each time the keypad was minimized, for a moment or for good: its WM_SIZE.
HWND watchedKeypad;
int minimizes;

LRESULT CALLBACK countMinimizes(int code, WPARAM wParam, LPARAM lParam)
{
    const CWPSTRUCT *sent = reinterpret_cast<const CWPSTRUCT *>(lParam);
    if (code == HC_ACTION && sent->hwnd == watchedKeypad && sent->message == WM_SIZE &&
        sent->wParam == SIZE_MINIMIZED)
        ++minimizes;
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

// Whether a message this test posts is still queued: the modal loop has not run it yet.
bool requestPending()
{
    MSG pending;
    return PeekMessageW(&pending, nullptr, KEYMSG_PRESS, KEYMSG_PRESS, PM_NOREMOVE) ||
           PeekMessageW(&pending, nullptr, WM_SYSCOMMAND, WM_SYSCOMMAND, PM_NOREMOVE) ||
           PeekMessageW(&pending, nullptr, WM_COMMAND, WM_COMMAND, PM_NOREMOVE);
}

class OneBox : public KeypadTest {
  protected:
    void SetUp() override
    {
        // The keys' objects go through COM, as for any assistive program.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        KeypadTest::SetUp();
    }
    void TearDown() override
    {
        KeypadTest::TearDown();
        CoUninitialize();
    }

    void choose(UINT command) { SendMessageW(keypad, WM_SYSCOMMAND, command, 0); }

    // Returns once the box has closed.
    void showBox(Box box)
    {
        if (box == ABOUT)
            SendMessageW(keypad, WM_COMMAND, MAINCMD_ABOUT, 0);
        else
            SendMessageW(keypad, WM_SYSCOMMAND, SETTINGSCMD_BOX, 0);
    }

    void minimizeBy(Minimize way)
    {
        switch (way) {
        case BY_HOTKEY:
            SendMessageW(keypad, WM_HOTKEY, KEYPAD_HOTKEY_ID,
                         MAKELPARAM(HOTKEY_MODIFIERS, HOTKEY_KEY));
            break;
        case BY_MINIMIZE_KEY:
            EXPECT_TRUE(doDefaultAction(keyTable[MINIMIZE_KEY].window));
            break;
        case BY_SYSCOMMAND:
            PostMessageW(keypad, WM_SYSCOMMAND, SC_MINIMIZE, 0); // a script, or the taskbar
            break;
        case BY_SHOW_WINDOW:
            ShowWindow(keypad, SW_MINIMIZE);
            break;
        }
    }

    void askForBox(Request request)
    {
        switch (request) {
        case SETTINGS_BY_COMMAND:
            PostMessageW(keypad, WM_SYSCOMMAND, SETTINGSCMD_BOX, 0);
            break;
        case ABOUT_BY_COMMAND:
            PostMessageW(keypad, WM_COMMAND, MAINCMD_ABOUT, 0);
            break;
        case ABOUT_KEY_ACTION:
            EXPECT_TRUE(doDefaultAction(keyTable[ABOUT_KEY].window));
            break;
        }
    }

    void pointAt(HWND window)
    {
        RECT rect;
        GetWindowRect(window, &rect);
        SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }

    std::unique_ptr<RecorderProcess> recorder;
};

// Each way of minimizing, with each box open: the keypad and the box stay on
// the screen, not minimized even for a moment; a program's own ShowWindow,
// which nothing can refuse, has the keypad back at once. Once the box has
// closed, the same way minimizes the keypad.
TEST_F(OneBox, NothingMinimizesTheKeypadWhileABoxIsOpen)
{
    for (Box box : {ABOUT, SETTINGS}) {
        for (Minimize way : {BY_HOTKEY, BY_MINIMIZE_KEY, BY_SYSCOMMAND, BY_SHOW_WINDOW}) {
            SCOPED_TRACE(testing::Message()
                         << BOX_NAMES[box] << " box open, " << MINIMIZE_NAMES[way]);
            makeKeypad();
            restoreKeypad();
            watchedKeypad = keypad;
            minimizes = 0;
            HHOOK hook =
                SetWindowsHookExW(WH_CALLWNDPROC, countMinimizes, nullptr, GetCurrentThreadId());
            ASSERT_NE(hook, nullptr);
            int minimizesWhileOpen = -1;
            bool asked = false, iconic = true, keypadShown = false, boxShown = false;
            std::vector<HWND> dialogs;
            HWND first = nullptr;
            DialogWatcher watcher([&](HWND dialog) {
                if (!asked) {
                    first = dialog;
                    minimizeBy(way);
                    asked = true;
                    return false;
                }
                // The timer comes once what was posted has run.
                if (requestPending())
                    return false;
                iconic = IsIconic(keypad) != FALSE;
                minimizesWhileOpen = minimizes;
                keypadShown = IsWindowVisible(keypad) != FALSE;
                boxShown = IsWindowVisible(first) != FALSE;
                dialogs = threadDialogs();
                for (HWND open : dialogs)
                    PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
                return true;
            });
            showBox(box);
            EXPECT_TRUE(asked) << "no box";
            EXPECT_FALSE(watcher.timedOut());
            EXPECT_FALSE(iconic) << "minimized under its box";
            EXPECT_EQ(minimizesWhileOpen, way == BY_SHOW_WINDOW ? 1 : 0);
            EXPECT_TRUE(keypadShown);
            EXPECT_TRUE(boxShown);
            EXPECT_EQ(dialogs, std::vector<HWND>{first});

            ASSERT_TRUE(pumpUntil([] { return !aboutBox && !settingsBox; }));
            EXPECT_TRUE(IsWindowEnabled(keypad));
            minimizeBy(way);
            EXPECT_TRUE(pumpUntil([this] { return IsIconic(keypad) != FALSE; }))
                << "not minimized once the box had closed";
            UnhookWindowsHookEx(hook);
            destroyKeypad();
            deletePositionKey();
        }
    }
}

// A box asked for by a command while the keypad is minimized opens beside
// the keypad on the screen, never alone.
TEST_F(OneBox, ABoxOpensWithItsKeypadOnTheScreen)
{
    for (Box box : {ABOUT, SETTINGS}) {
        SCOPED_TRACE(BOX_NAMES[box]);
        makeKeypad(SW_SHOWMINNOACTIVE);
        ASSERT_TRUE(IsIconic(keypad));
        bool iconic = true, shown = false;
        DialogWatcher watcher([&](HWND dialog) {
            iconic = IsIconic(keypad) != FALSE;
            shown = IsWindowVisible(keypad) != FALSE;
            PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
            return true;
        });
        showBox(box);
        EXPECT_TRUE(watcher.sawDialog());
        EXPECT_FALSE(iconic) << "the box opened for a minimized keypad";
        EXPECT_TRUE(shown);
        destroyKeypad();
        deletePositionKey();
    }
}

// A second box asked for while one is open opens nowhere, and the open one
// is still worked by rests and the scan: About is closed by the scan, Settings
// by a rest on Close. Afterwards the keys type by rest again, and the switch
// brings a minimized keypad back.
TEST_F(OneBox, ASecondBoxNeverOpensInsideTheFirst)
{
    struct Row {
        Box open;
        Request request;
    } rows[] = {
        {ABOUT, SETTINGS_BY_COMMAND},
        {SETTINGS, ABOUT_KEY_ACTION},
        {SETTINGS, ABOUT_BY_COMMAND},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message()
                     << BOX_NAMES[row.open] << " box open, " << REQUEST_NAMES[row.request]);
        makeKeypad();
        restoreKeypad();
        recorder = std::make_unique<RecorderProcess>(L"One Box Target");
        ASSERT_NE(recorder->window, nullptr) << "the recorder did not start";
        ASSERT_TRUE(bringToFront(recorder->window));
        choose(row.open == ABOUT ? TYPECMD_SCAN : TYPECMD_REST);

        enum { OPENED, ASKED, CLOSING } phase = OPENED;
        HWND first = nullptr;
        std::vector<HWND> dialogs;
        int presses = 0;
        DialogWatcher watcher(
            [&](HWND dialog) {
                switch (phase) {
                case OPENED:
                    first = dialog;
                    askForBox(row.request);
                    phase = ASKED;
                    return false;
                case ASKED:
                    if (requestPending())
                        return false;
                    dialogs = threadDialogs();
                    if (dialogs != std::vector<HWND>{first}) {
                        for (HWND open : dialogs)
                            PostMessageW(open, WM_COMMAND, IDCANCEL, 0);
                        return true;
                    }
                    if (row.open == SETTINGS)
                        pointAt(GetDlgItem(first, IDCANCEL));
                    phase = CLOSING;
                    return false;
                case CLOSING:
                    // The row, then OK, the first of it, as the hook posts the switch.
                    if (row.open == ABOUT &&
                        ((presses == 0 && boxHighlightedRow() == 0) ||
                         (presses == 1 && boxHighlightedButton() == GetDlgItem(first, IDOK)))) {
                        PostMessageW(keypad, KEYPADMSG_SWITCH, SWITCH_KEY, VK_SPACE);
                        ++presses;
                    }
                    return false; // watched on: a box still open at the end is cancelled, and fails
                }
                return true;
            },
            8000);
        showBox(row.open);
        SetCursorPos(1200, 1000);
        EXPECT_NE(first, nullptr) << "no box";
        EXPECT_EQ(dialogs, std::vector<HWND>{first});
        EXPECT_FALSE(watcher.timedOut()) << "the box was not closed by the scan or a rest";
        ASSERT_TRUE(pumpUntil([] { return !aboutBox && !settingsBox && threadDialogs().empty(); }));
        EXPECT_TRUE(IsWindowEnabled(keypad));

        choose(TYPECMD_SCAN);
        ShowWindow(keypad, SW_SHOWMINNOACTIVE);
        SendMessageW(keypad, KEYPADMSG_SWITCH, SWITCH_KEY, VK_SPACE);
        EXPECT_FALSE(IsIconic(keypad)) << "the switch left the keypad minimized";
        EXPECT_TRUE(keyMarks[0].highlighted) << "no scan on the keys";

        choose(TYPECMD_REST);
        pointAt(keyTable[SEVEN].window);
        EXPECT_TRUE(recorder->waitForKeys(1, 4000)) << "no rest typed on the keys";
        SetCursorPos(1200, 1000);
        EXPECT_EQ(recorder->keysDown(), std::vector<UINT>{'7'});
        recorder.reset();
        destroyKeypad();
        deletePositionKey();
    }
}

// A press on the keypad that its box keeps disabled comes as WM_SETCURSOR with
// HTERROR: answered, it never reaches DefWindowProc, which beeps (and flashes
// the box on Windows) at each press. Scanning, the primary button is still the switch.
TEST_F(OneBox, APressBeneathABoxIsNoBeepButStillTheSwitch)
{
    for (UINT mode : {TYPECMD_CLICK, TYPECMD_SCAN}) {
        SCOPED_TRACE(mode == TYPECMD_SCAN ? "scanning" : "clicking");
        makeKeypad();
        restoreKeypad();
        choose(mode);
        const LPARAM hit = static_cast<WORD>(HTERROR);
        std::vector<LRESULT> answers;
        LRESULT moveAnswer = -1;
        bool picked = false, stillPicked = false, open = false, boxInFront = false;
        // Another window in front of the box: the press brings the box back.
        HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_POPUP | WS_VISIBLE, 600, 600, 80,
                                     40, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
        DialogWatcher watcher([&](HWND box) {
            if (mode == TYPECMD_SCAN && boxHighlightedRow() != 0)
                return false; // the scan has started on the box's row
            if (!bringToFront(other))
                return false;
            const WPARAM from = reinterpret_cast<WPARAM>(keypad);
            answers.push_back(
                SendMessageW(keypad, WM_SETCURSOR, from, MAKELPARAM(hit, WM_LBUTTONDOWN)));
            boxInFront = pumpUntil([box] { return GetForegroundWindow() == box; }, 2000);
            picked = boxHighlightedButton() == GetDlgItem(box, IDOK);
            for (UINT press : {WM_RBUTTONDOWN, WM_MBUTTONDOWN, WM_XBUTTONDOWN})
                answers.push_back(SendMessageW(keypad, WM_SETCURSOR, from, MAKELPARAM(hit, press)));
            stillPicked = boxHighlightedButton() == GetDlgItem(box, IDOK);
            // A move is no press: the system's cursor, as ever.
            moveAnswer = SendMessageW(keypad, WM_SETCURSOR, from, MAKELPARAM(hit, WM_MOUSEMOVE));
            open = IsWindowVisible(box) != FALSE;
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
            return true;
        });
        showBox(ABOUT);
        EXPECT_FALSE(watcher.timedOut());
        EXPECT_EQ(answers, std::vector<LRESULT>(4, TRUE)) << "a press left to DefWindowProc's beep";
        EXPECT_EQ(moveAnswer, FALSE);
        EXPECT_TRUE(open) << "a press closed the box";
        EXPECT_TRUE(boxInFront) << "the press left the box behind another window";
        DestroyWindow(other);
        EXPECT_EQ(picked, mode == TYPECMD_SCAN) << "the primary press was not the switch";
        EXPECT_EQ(stillPicked, mode == TYPECMD_SCAN) << "another button was the switch";
        destroyKeypad();
    }
}

} // namespace
