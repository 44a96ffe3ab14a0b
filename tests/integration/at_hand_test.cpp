// Keeping out of the way and at hand: a keypad that fades when not in use and
// comes back at once, the hotkey that shows and hides it, and starting with Windows.
#include <windows.h>

#include <string>
#include <vector>

#include "keypad_fixture.h"

#include "app/animation_clock.h"
#include "app/idle_fade.h"
#include "app/keypad_hotkey.h"
#include "app/keypad_window.h"
#include "app/settings.h"
#include "app/start_with_windows.h"
#include "input/typing_modes.h"
#include "keys/build_settings.h"
#include "keys/key_table.h"
#include "res/resource_ids.h"

namespace {

class AtHand : public KeypadTest {
  protected:
    void TearDown() override
    {
        KeypadTest::TearDown();
        RegDeleteKeyValueW(HKEY_CURRENT_USER, RUN_KEY, RUN_VALUE);
        if (other)
            DestroyWindow(other);
    }

    void choose(UINT command) { SendMessageW(keypad, WM_SYSCOMMAND, command, 0); }

    bool layered() const { return (GetWindowLongPtrW(keypad, GWL_EXSTYLE) & WS_EX_LAYERED) != 0; }

    // The keypad's alpha, 255 where it is not layered.
    BYTE alpha() const
    {
        BYTE value = 255;
        DWORD flags = 0;
        if (!layered() || !GetLayeredWindowAttributes(keypad, nullptr, &value, &flags) ||
            !(flags & LWA_ALPHA))
            return 255;
        return value;
    }

    bool fadesWithin(DWORD ms)
    {
        return pumpUntil([this] { return alpha() == FADED_ALPHA; }, ms);
    }
    bool opaqueWithin(DWORD ms)
    {
        return pumpUntil([this] { return alpha() == 255; }, ms);
    }

    // Whether the keypad's own menu item for the command is checked, and its text.
    bool checked(UINT command) const
    {
        return (GetMenuState(GetSystemMenu(keypad, FALSE), command, MF_BYCOMMAND) & MF_CHECKED) !=
               0;
    }
    std::wstring menuText(UINT command) const
    {
        wchar_t text[96] = {};
        GetMenuStringW(GetSystemMenu(keypad, FALSE), command, text, 96, MF_BYCOMMAND);
        return text;
    }

    // A top-level window of the test's own, in front, or topmost.
    HWND makeOther(DWORD exStyle)
    {
        other = CreateWindowExW(exStyle, L"STATIC", L"Other", WS_POPUP | WS_VISIBLE, 700, 600, 100,
                                100, nullptr, nullptr, nullptr, nullptr);
        return other;
    }

    HWND other = nullptr;
};

// With the pointer away and no key pressed, the keypad fades; the pointer over
// it brings it back at once. Faded, it runs no timer at all.
TEST_F(AtHand, AnIdleKeypadFadesAndThePointerBringsItBack)
{
    makeKeypad();
    restoreKeypad();
    EXPECT_FALSE(layered()) << "layered with fading not chosen";
    choose(FADECMD);
    ASSERT_TRUE(layered());
    EXPECT_EQ(alpha(), 255) << "faded before the pointer stayed away";
    ASSERT_TRUE(fadesWithin(5000)) << "never faded";
    EXPECT_TRUE(pumpUntil([] { return !clockTimerRunning(); }, 3000)) << "the clock ticks on";
    const UINT32 ticks = tickCount;
    pumpUntil([] { return false; }, 1500);
    EXPECT_EQ(tickCount, ticks) << "a faded keypad ticks";
    EXPECT_FALSE(KillTimer(keypad, FADE_TIMER_ID)) << "the fade's timer still runs";

    const POINT body = screenPoint(62, 77); // between the first two columns and rows
    SetCursorPos(body.x, body.y);
    EXPECT_TRUE(opaqueWithin(1000)) << "the pointer over it did not bring it back";
    pumpUntil([] { return false; }, 2500);
    EXPECT_EQ(alpha(), 255) << "faded under the pointer";
    SetCursorPos(1200, 1000);
    EXPECT_TRUE(fadesWithin(5000)) << "no fade after the pointer left again";

    choose(FADECMD);
    EXPECT_FALSE(layered()) << "still layered with fading turned off";
}

// How deep WM_NCHITTEST nests on this thread: the hooks see every message sent
// to its windows, the hit tests that the system sends for the pointer included.
class HitTestDepth {
  public:
    HitTestDepth()
        : calls(SetWindowsHookExW(WH_CALLWNDPROC, onCall, nullptr, GetCurrentThreadId())),
          returns(SetWindowsHookExW(WH_CALLWNDPROCRET, onReturn, nullptr, GetCurrentThreadId()))
    {
        depth = deepest = 0;
    }
    ~HitTestDepth()
    {
        UnhookWindowsHookEx(calls);
        UnhookWindowsHookEx(returns);
    }
    HitTestDepth(const HitTestDepth &) = delete;
    HitTestDepth &operator=(const HitTestDepth &) = delete;

    bool hooked() const { return calls && returns; }
    static UINT deepest;

  private:
    static LRESULT CALLBACK onCall(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HC_ACTION &&
            reinterpret_cast<const CWPSTRUCT *>(lParam)->message == WM_NCHITTEST) {
            ++depth;
            deepest = depth > deepest ? depth : deepest;
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static LRESULT CALLBACK onReturn(int code, WPARAM wParam, LPARAM lParam)
    {
        if (code == HC_ACTION &&
            reinterpret_cast<const CWPRETSTRUCT *>(lParam)->message == WM_NCHITTEST && depth)
            --depth;
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
    static UINT depth;
    HHOOK calls;
    HHOOK returns;
};

UINT HitTestDepth::deepest;
UINT HitTestDepth::depth;

// A hit test of the body or of a key, faded or not, leads to no other hit
// test: the pointer's return and the press that follows are each one.
TEST_F(AtHand, NoHitTestLeadsToAnother)
{
    makeKeypad();
    restoreKeypad();
    choose(FADECMD);
    HitTestDepth hitTests;
    ASSERT_TRUE(hitTests.hooked());
    const struct {
        const char *what;
        POINT at; // in the client area at 1x
        HWND window;
    } places[] = {
        {"the body", {62, 77}, keypad},
        {"the key 7", {keyTable[4].x + 15, keyTable[4].y + 15}, keyTable[4].window},
    };
    for (const auto &place : places) {
        SCOPED_TRACE(place.what);
        for (const bool faded : {true, false}) {
            SCOPED_TRACE(faded ? "faded" : "opaque");
            SetCursorPos(1200, 1000);
            pumpUntil([] { return false; }, 200); // the leave of the last place
            if (faded) {
                ASSERT_TRUE(fadesWithin(5000));
            }
            const POINT at = screenPoint(place.at.x, place.at.y);
            HitTestDepth::deepest = 0;
            // The pointer comes, as the system tells of it...
            SetCursorPos(at.x, at.y);
            ASSERT_TRUE(pumpUntil([] { return HitTestDepth::deepest > 0; }))
                << "no hit test for the pointer";
            EXPECT_EQ(alpha(), 255) << "not back under the pointer";
            pumpUntil([] { return false; }, 200); // and what its leaves and moves lead to
            EXPECT_EQ(HitTestDepth::deepest, 1u) << "the pointer's own hit tests nested";
            // ...and a hit test of its own, as the press's is.
            HitTestDepth::deepest = 0;
            SendMessageW(place.window, WM_NCHITTEST, 0, MAKELPARAM(at.x, at.y));
            EXPECT_EQ(HitTestDepth::deepest, 1u) << "a hit test led to another";
        }
    }
}

// What the menu's test sees from inside the menu's loop: the pointer is put
// on the menu, off the keypad, and the keypad's alpha read on every timer.
struct MenuWatch {
    HWND keypad;
    bool shown;    // the menu showed, and the pointer went onto it
    bool faded;    // the keypad faded while the menu was open
    DWORD closeAt; // when the test closes the menu
} menuWatch;

void CALLBACK watchMenu(HWND, UINT, UINT_PTR, DWORD)
{
    HWND menu = FindWindowW(L"#32768", nullptr);
    RECT rect;
    if (!menuWatch.shown && menu && IsWindowVisible(menu) && GetWindowRect(menu, &rect)) {
        // Low on the menu, below the keypad, as a user goes to the last items.
        SetCursorPos((rect.left + rect.right) / 2, rect.bottom - 5);
        menuWatch.shown = true;
    }
    BYTE alpha = 255;
    DWORD flags = 0;
    if (GetLayeredWindowAttributes(menuWatch.keypad, nullptr, &alpha, &flags) &&
        (flags & LWA_ALPHA) && alpha != 255)
        menuWatch.faded = true;
    if (static_cast<LONG>(GetTickCount() - menuWatch.closeAt) > 0)
        EndMenu();
}

// Moving onto its own window menu is no leaving of the keypad: it does not
// fade under the menu, however long the menu stays open, and the wait starts
// afresh once the menu closes.
TEST_F(AtHand, ItNeverFadesUnderItsOwnMenu)
{
    makeKeypad();
    restoreKeypad();
    choose(FADECMD);
    const POINT body = screenPoint(62, 77);
    SetCursorPos(body.x, body.y);
    ASSERT_TRUE(opaqueWithin(1000));
    menuWatch = {keypad, false, false, GetTickCount() + 2 * FADE_AFTER_MS};
    const UINT_PTR timer = SetTimer(nullptr, 0, 50, watchMenu);
    showWindowMenu(keypad, MAKELPARAM(body.x, body.y));
    KillTimer(nullptr, timer);
    ASSERT_TRUE(menuWatch.shown) << "the menu never showed";
    POINT pointer = {};
    GetCursorPos(&pointer);
    RECT rect = {};
    GetWindowRect(keypad, &rect);
    EXPECT_FALSE(PtInRect(&rect, pointer)) << "the pointer stayed on the keypad";
    EXPECT_FALSE(menuWatch.faded) << "faded under its own menu";
    EXPECT_EQ(alpha(), 255);
    // The wait starts when the menu closes, not before: half of it goes by
    // with the keypad still there, and then it fades.
    EXPECT_FALSE(fadesWithin(FADE_AFTER_MS / 2)) << "the wait ran on under the menu";
    EXPECT_TRUE(fadesWithin(5000)) << "no fade after the menu closed";
}

// Typing by rest or scan keeps the eyes on the keypad: it comes back at once,
// and never fades while either is under way.
TEST_F(AtHand, ItNeverFadesWhileRestingOrScanning)
{
    for (UINT mode : {TYPECMD_REST, TYPECMD_SCAN}) {
        SCOPED_TRACE(testing::Message() << "command 0x" << std::hex << mode);
        makeKeypad();
        restoreKeypad();
        choose(FADECMD);
        ASSERT_TRUE(fadesWithin(5000));
        choose(mode);
        EXPECT_EQ(alpha(), 255) << "not at once";
        EXPECT_FALSE(fadesWithin(3000)) << "faded while typing by it";
        choose(TYPECMD_CLICK);
        EXPECT_TRUE(fadesWithin(5000)) << "no fade back in typing by clicking";
        destroyKeypad();
        deletePositionKey();
    }
}

// The hotkey restores a minimized keypad above another topmost window, with
// the application in front left in front; pressed again, it minimizes it.
TEST_F(AtHand, TheHotkeyShowsAndHidesTheKeypadLeavingTheFrontAlone)
{
    makeKeypad();
    ShowWindow(keypad, SW_SHOWMINNOACTIVE);
    HWND topmost = makeOther(WS_EX_TOPMOST | WS_EX_NOACTIVATE);
    RecorderProcess front(L"Hotkey Front");
    ASSERT_TRUE(front.window);
    ASSERT_TRUE(bringToFront(front.window));
    SendMessageW(keypad, WM_HOTKEY, KEYPAD_HOTKEY_ID, MAKELPARAM(HOTKEY_MODIFIERS, HOTKEY_KEY));
    EXPECT_FALSE(IsIconic(keypad));
    EXPECT_TRUE(IsWindowVisible(keypad));
    EXPECT_FALSE(pumpUntil([&] { return GetForegroundWindow() != front.window; }, 500))
        << "the hotkey took the front";
    bool above = false;
    for (HWND w = GetWindow(topmost, GW_HWNDPREV); w; w = GetWindow(w, GW_HWNDPREV))
        above = above || w == keypad;
    EXPECT_TRUE(above) << "under the other topmost window";
    SendMessageW(keypad, WM_HOTKEY, KEYPAD_HOTKEY_ID, MAKELPARAM(HOTKEY_MODIFIERS, HOTKEY_KEY));
    EXPECT_TRUE(IsIconic(keypad));
    EXPECT_EQ(GetForegroundWindow(), front.window);
}

// Held by another program, the hotkey leaves the keypad starting all the same,
// and its menu item says so; free again, turning it off and on takes it.
TEST_F(AtHand, AHotkeyHeldElsewhereIsSaidToBeInUse)
{
    HWND holder = makeOther(0);
    ASSERT_TRUE(RegisterHotKey(holder, 7, HOTKEY_MODIFIERS, HOTKEY_KEY));
    makeKeypad();
    EXPECT_TRUE(hotkeyInUse);
    EXPECT_TRUE(checked(HOTKEYCMD)) << "still the user's choice";
    EXPECT_EQ(menuText(HOTKEYCMD), L"Hotkey Win+Shift+K (in use by another program)");
    UnregisterHotKey(holder, 7);
    choose(HOTKEYCMD);
    EXPECT_FALSE(checked(HOTKEYCMD));
    EXPECT_EQ(menuText(HOTKEYCMD), L"Hotkey Win+Shift+K");
    EXPECT_TRUE(RegisterHotKey(holder, 7, HOTKEY_MODIFIERS, HOTKEY_KEY))
        << "not let go when turned off";
    UnregisterHotKey(holder, 7);
    choose(HOTKEYCMD);
    EXPECT_FALSE(hotkeyInUse);
    EXPECT_FALSE(RegisterHotKey(holder, 7, HOTKEY_MODIFIERS, HOTKEY_KEY))
        << "not taken when turned on";
    EXPECT_EQ(GetLastError(), DWORD(ERROR_HOTKEY_ALREADY_REGISTERED));
    destroyKeypad();
    EXPECT_TRUE(RegisterHotKey(holder, 7, HOTKEY_MODIFIERS, HOTKEY_KEY))
        << "kept after the keypad closed";
    UnregisterHotKey(holder, 7);
}

// The full build's choice writes the program's own path, quoted, to the user's
// list of programs to start, and takes it away; the plain build offers none.
TEST_F(AtHand, StartingWithWindowsIsTheRunValue)
{
    makeKeypad();
    if (!BUILD_OFFERS_START_WITH_WINDOWS) {
        EXPECT_EQ(GetMenuState(GetSystemMenu(keypad, FALSE), STARTCMD, MF_BYCOMMAND), UINT(-1));
        return;
    }
    EXPECT_FALSE(checked(STARTCMD));
    choose(STARTCMD);
    EXPECT_TRUE(checked(STARTCMD));
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    wchar_t data[MAX_PATH + 8] = {};
    DWORD size = sizeof data;
    DWORD type = 0;
    ASSERT_EQ(RegGetValueW(HKEY_CURRENT_USER, RUN_KEY, RUN_VALUE, RRF_RT_ANY, &type, data, &size),
              ERROR_SUCCESS);
    EXPECT_EQ(type, DWORD(REG_SZ));
    EXPECT_EQ(std::wstring(data), L"\"" + std::wstring(path) + L"\"");
    destroyKeypad();
    makeKeypad();
    EXPECT_TRUE(checked(STARTCMD)) << "not read back from the list at start";
    choose(STARTCMD);
    EXPECT_FALSE(checked(STARTCMD));
    EXPECT_EQ(
        RegGetValueW(HKEY_CURRENT_USER, RUN_KEY, RUN_VALUE, RRF_RT_ANY, nullptr, nullptr, nullptr),
        ERROR_FILE_NOT_FOUND);
}

} // namespace
