// The 28 key windows: where they stand, what a click does to their state,
// what it sends, and which window receives the keystrokes.
#include <windows.h>

#include <thread>
#include <vector>

#include "keypad_fixture.h"

#include "input/key_press.h"
#include "input/key_repeat.h"
#include "input/key_windows.h"
#include "input/keystroke.h"
#include "keys/key_table.h"
#include "res/resource_ids.h"

namespace {

struct KeyMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    DWORD time; // when the keystroke went in (GetMessageTime)
};
std::vector<KeyMessage> received;

LRESULT CALLBACK recordKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_KEYDOWN:
    case WM_KEYUP:
    case WM_SYSKEYDOWN:
    case WM_SYSKEYUP:
    case WM_CHAR:
        received.push_back({message, wParam, lParam, static_cast<DWORD>(GetMessageTime())});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

// Every target window made by a test, destroyed when the test ends: a later
// test of the same process must not find it in front.
std::vector<HWND> targetWindows;

// A plain application window of this process, standing where the keypad is not.
HWND makeTargetWindow(int left)
{
    static ATOM atom = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = recordKeys;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"IntegrationKeyTarget";
        return RegisterClassW(&wc);
    }();
    EXPECT_NE(atom, 0);
    HWND window =
        CreateWindowExW(0, L"IntegrationKeyTarget", L"target", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                        left, 500, 200, 120, nullptr, nullptr, GetModuleHandleW(nullptr), nullptr);
    targetWindows.push_back(window);
    return window;
}

class KeyWindows : public KeypadTest {
  protected:
    void TearDown() override
    {
        for (HWND window : targetWindows)
            DestroyWindow(window);
        targetWindows.clear();
        KeypadTest::TearDown();
    }
};

TEST_F(KeyWindows, TwentyEightChildrenStandInTheGridWithTheirIndex)
{
    makeKeypad();
    restoreKeypad();
    std::vector<HWND> children;
    for (HWND child = GetWindow(keypad, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT))
        children.push_back(child);
    EXPECT_EQ(children.size(), 28u);
    for (UINT i = 0; i < KEY_COUNT; ++i) {
        SCOPED_TRACE(testing::Message() << "key " << i);
        HWND window = keyTable[i].window;
        ASSERT_TRUE(IsWindow(window));
        EXPECT_EQ(GetParent(window), keypad);
        wchar_t className[32] = {};
        GetClassNameW(window, className, 32);
        EXPECT_STREQ(className, L"SubKeysClass");
        EXPECT_EQ(GetWindowLongPtrW(window, GWL_STYLE) & (WS_CHILD | WS_VISIBLE),
                  LONG_PTR(WS_CHILD | WS_VISIBLE));
        EXPECT_EQ(GetWindowLongPtrW(window, GWLP_USERDATA), LONG_PTR(i));
        EXPECT_EQ(keyIndexFromWindow(window), i);
        RECT rect;
        GetWindowRect(window, &rect);
        MapWindowPoints(nullptr, keypad, reinterpret_cast<POINT *>(&rect), 2);
        EXPECT_EQ(rect.left, 25 + 45 * int(i / 4));
        EXPECT_EQ(rect.top, 40 + 45 * int(i % 4));
        EXPECT_EQ(rect.right - rect.left, 30);
        EXPECT_EQ(rect.bottom - rect.top, 30);
        // The key's own window is what the pointer finds over its middle.
        EXPECT_EQ(ChildWindowFromPoint(keypad, POINT{rect.left + 15, rect.top + 15}), window);
    }
}

// Left button down presses the key for 5 steps, up releases it for 5; other buttons do nothing.
TEST_F(KeyWindows, ButtonMessagesPressAndReleaseTheKey)
{
    makeKeypad();
    stopClock();
    struct Row {
        UINT index;
        UINT message;
        bool pressedFirst; // the key's own button-down came before
        UINT anim, steps;
        UINT wantAnim, wantSteps;
    } rows[] = {
        {4, WM_LBUTTONDOWN, false, ANIM_IDLE, 0, ANIM_PRESSED, 5},
        {4, WM_LBUTTONDOWN, false, ANIM_HOVERED, 0, ANIM_PRESSED, 5},
        {9, WM_LBUTTONDOWN, false, ANIM_RELEASED, 2, ANIM_PRESSED, 5},
        {9, WM_LBUTTONDOWN, false, ANIM_PRESSED, 1, ANIM_PRESSED, 5},
        {4, WM_LBUTTONUP, true, ANIM_PRESSED, 3, ANIM_RELEASED, 5},
        {9, WM_LBUTTONUP, true, ANIM_HOVERED, 0, ANIM_RELEASED, 5},
        {9, WM_LBUTTONUP, true, ANIM_IDLE, 0, ANIM_RELEASED, 5},
        // A release alone, its press taken by a menu: nothing happens.
        {9, WM_LBUTTONUP, false, ANIM_HOVERED, 0, ANIM_HOVERED, 0},
        {4, WM_RBUTTONDOWN, false, ANIM_HOVERED, 0, ANIM_HOVERED, 0},
        {4, WM_RBUTTONUP, false, ANIM_PRESSED, 2, ANIM_PRESSED, 2},
        {9, WM_MBUTTONDOWN, false, ANIM_IDLE, 0, ANIM_IDLE, 0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "key " << row.index << " message 0x" << std::hex
                                        << row.message << " anim " << row.anim);
        KeyEntry &key = keyTable[row.index];
        if (row.pressedFirst)
            SendMessageW(key.window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
        key.anim = row.anim;
        key.animSteps = row.steps;
        SendMessageW(key.window, row.message, row.message == WM_LBUTTONDOWN ? MK_LBUTTON : 0,
                     MAKELPARAM(15, 15));
        EXPECT_EQ(key.anim, row.wantAnim);
        EXPECT_EQ(key.animSteps, row.wantSteps);
        for (UINT other = 0; other < KEY_COUNT; ++other) {
            if (other != row.index) {
                EXPECT_EQ(keyTable[other].anim, UINT(ANIM_IDLE)) << "key " << other;
            }
        }
        key.anim = ANIM_IDLE;
        key.animSteps = 0;
        if (row.message == WM_LBUTTONDOWN) // its release, so no press is left over
            SendMessageW(key.window, WM_LBUTTONUP, 0, MAKELPARAM(15, 15));
        key.anim = ANIM_IDLE;
        key.animSteps = 0;
    }
    pumpPending();
}

// A click types the key's code into the target window, as one press and one release.
TEST_F(KeyWindows, AClickTypesIntoTheTargetWindow)
{
    makeKeypad();
    restoreKeypad();
    stopClock();
    HWND target = makeTargetWindow(600);
    ASSERT_TRUE(bringToFront(target));
    struct Row {
        UINT index;
        WPARAM vk;
        UINT scan; // and the extended flag, as a keyboard sends them
        UINT extended;
    } rows[] = {
        {4, '7', 0x08, 0},        {7, '0', 0x0B, 0},       {16, VK_MULTIPLY, 0x37, 0},
        {20, VK_DIVIDE, 0x35, 1}, {3, VK_RETURN, 0x1C, 0}, {1, VK_BACK, 0x0E, 0},
        {27, VK_RIGHT, 0x4D, 1},  {22, VK_UP, 0x48, 1},    {15, VK_DECIMAL, 0x53, 0},
        {2, VK_DELETE, 0x53, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "key " << row.index);
        targetWindow = target;
        received.clear();
        HWND key = keyTable[row.index].window;
        SendMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
        SendMessageW(key, WM_LBUTTONUP, 0, MAKELPARAM(15, 15));
        auto ups = [] {
            for (const KeyMessage &m : received)
                if (m.message == WM_KEYUP)
                    return true;
            return false;
        };
        ASSERT_TRUE(pumpUntil(ups, 2000));
        pumpPending();
        std::vector<KeyMessage> keys;
        for (const KeyMessage &m : received)
            if (m.message != WM_CHAR)
                keys.push_back(m);
        ASSERT_EQ(keys.size(), 2u);
        EXPECT_EQ(keys[0].message, UINT(WM_KEYDOWN));
        EXPECT_EQ(keys[1].message, UINT(WM_KEYUP));
        for (const KeyMessage &m : keys) {
            EXPECT_EQ(m.wParam, row.vk);
            EXPECT_EQ(UINT(m.lParam >> 16) & 0xFF, row.scan) << "scan code";
            EXPECT_EQ(UINT(m.lParam >> 24) & 1, row.extended) << "extended flag";
        }
        EXPECT_EQ(GetForegroundWindow(), target);
    }
}

// A target whose thread does not read its queue never becomes the active window:
// the click waits for it, but only for its bounded while, and then sends anyway.
TEST_F(KeyWindows, AClickWaitsOnlyABoundedWhileForATargetThatStaysBehind)
{
    makeKeypad();
    restoreKeypad();
    stopClock();
    ASSERT_TRUE(bringToFront(makeTargetWindow(600)));
    HANDLE created = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HANDLE wake = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    HWND asleep = nullptr;
    std::thread sleeper([&] {
        asleep = makeTargetWindow(850);
        // Not active even in its own thread, as an application is once another one
        // has been in front: only this thread itself can make it active again.
        SetActiveWindow(nullptr);
        SetEvent(created);
        WaitForSingleObject(wake, 5000); // not reading its queue meanwhile
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageW(&msg);
        DestroyWindow(asleep);
    });
    WaitForSingleObject(created, 5000);
    ASSERT_NE(asleep, nullptr);
    targetWindow = asleep;
    HWND key = keyTable[4].window;
    SendMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
    const ULONGLONG start = GetTickCount64();
    SendMessageW(key, WM_LBUTTONUP, 0, MAKELPARAM(15, 15));
    const ULONGLONG waited = GetTickCount64() - start;
    SetEvent(wake);
    sleeper.join();
    CloseHandle(wake);
    CloseHandle(created);
    // Tick counts step by up to 16 ms; the upper bound only tells a bounded wait
    // from one that lasts until the target's thread wakes after 5 s.
    EXPECT_GE(waited + 16, TARGET_WAIT_MS) << "the click did not wait for its target";
    EXPECT_LT(waited, 1000u) << "the wait for the target is not bounded";
}

// Types a marker key into the front window and waits for it: what a command
// key might have typed has arrived by then.
bool typeMarker(HWND target)
{
    if (!bringToFront(target))
        return false;
    sendKeystroke('Q');
    return pumpUntil(
        [] {
            for (const KeyMessage &m : received)
                if (m.message == WM_KEYUP && m.wParam == 'Q')
                    return true;
            return false;
        },
        2000);
}

// The command keys act on the keypad instead of typing. The About key's release
// has started before its box opens: it is seen while the box is open.
TEST_F(KeyWindows, CommandKeysMinimizeCloseAndShowTheAboutBox)
{
    HWND target = makeTargetWindow(600);
    struct Row {
        UINT index;
        bool iconic;
        bool closes;
        bool about;
    } rows[] = {
        {24, true, false, false},
        {26, false, false, true},
        {25, false, true, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "key " << row.index);
        if (!keypad) {
            makeKeypad();
            stopClock(); // the clock would move the key on while the About box is up
        }
        restoreKeypad();
        ASSERT_TRUE(bringToFront(target));
        targetWindow = target;
        received.clear();
        HWND key = keyTable[row.index].window;
        UINT animWhileOpen = ANIM_IDLE, stepsWhileOpen = 0;
        DialogWatcher watcher([&](HWND dialog) {
            animWhileOpen = keyTable[row.index].anim;
            stepsWhileOpen = keyTable[row.index].animSteps;
            PostMessageW(dialog, WM_COMMAND, IDOK, 0);
            return true;
        });
        SendMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
        SendMessageW(key, WM_LBUTTONUP, 0, MAKELPARAM(15, 15));
        EXPECT_EQ(watcher.sawDialog(), row.about);
        if (row.about) {
            EXPECT_EQ(animWhileOpen, UINT(ANIM_RELEASED));
            EXPECT_EQ(stepsWhileOpen, 5u);
        }
        if (row.closes) {
            // Posted, so the keypad outlives the button-up handler.
            EXPECT_TRUE(IsWindow(keypad));
            EXPECT_TRUE(pumpUntil([this] { return !IsWindow(keypad); }, 2000));
            keypad = nullptr;
        } else {
            pumpPending();
            EXPECT_TRUE(IsWindow(keypad));
            EXPECT_EQ(IsIconic(keypad) != FALSE, row.iconic);
            EXPECT_EQ(keyTable[row.index].anim, UINT(ANIM_RELEASED));
        }
        // Commands are never typed: the target sees nothing before the marker.
        ASSERT_TRUE(typeMarker(target));
        for (const KeyMessage &m : received) {
            if (m.message != WM_CHAR) {
                EXPECT_EQ(m.wParam, WPARAM('Q')) << "message 0x" << std::hex << m.message;
            }
        }
    }
}

size_t keyDowns(WPARAM vk)
{
    size_t count = 0;
    for (const KeyMessage &m : received)
        count += m.message == WM_KEYDOWN && m.wParam == vk;
    return count;
}

// Lets the keypad's timers run for a while: for what must not happen.
void letTimersRun(DWORD ms)
{
    pumpUntil([] { return false; }, ms);
}

// The system's keyboard delay and speed for one test, put back after it.
class KeyboardSettings {
  public:
    KeyboardSettings(UINT delay, UINT speed)
    {
        SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &oldDelay, 0);
        SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &oldSpeed, 0);
        SystemParametersInfoW(SPI_SETKEYBOARDDELAY, delay, nullptr, 0);
        SystemParametersInfoW(SPI_SETKEYBOARDSPEED, speed, nullptr, 0);
    }
    ~KeyboardSettings()
    {
        SystemParametersInfoW(SPI_SETKEYBOARDDELAY, oldDelay, nullptr, 0);
        SystemParametersInfoW(SPI_SETKEYBOARDSPEED, oldSpeed, nullptr, 0);
    }
    KeyboardSettings(const KeyboardSettings &) = delete;
    KeyboardSettings &operator=(const KeyboardSettings &) = delete;

  private:
    UINT oldDelay = 1;
    DWORD oldSpeed = 31;
};

// A key held down with the real button types itself after the system's delay,
// then at its rate, each time a whole press and release; it stops when the
// button comes up (which then types nothing more), when the pointer leaves the
// key and when the keypad is minimized. A press shorter than the delay types once.
TEST_F(KeyWindows, AHeldKeyRepeatsThroughItsTimerAndStops)
{
    // 250 ms, then 2.5 a second: slow enough to stop between two repeats.
    KeyboardSettings settings(0, 0);
    enum Stop { RELEASE, LEAVE, MINIMIZE };
    const struct Row {
        const char *name;
        UINT repeats; // seen before the stop
        Stop stop;
    } rows[] = {
        {"released before the delay", 0, RELEASE},
        {"released after two repeats", 2, RELEASE},
        {"pointer leaves the key", 2, LEAVE},
        {"keypad minimized", 1, MINIMIZE},
    };
    HWND target = makeTargetWindow(600);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (!keypad)
            makeKeypad();
        restoreKeypad();
        stopClock();
        ASSERT_TRUE(bringToFront(target));
        targetWindow = target;
        received.clear();
        RECT key;
        GetWindowRect(keyTable[9].window, &key); // the digit 5
        SetCursorPos(key.left + 15, key.top + 15);
        const DWORD down = GetTickCount();
        injectButton(MOUSEEVENTF_LEFTDOWN);
        if (row.repeats > 0) {
            ASSERT_TRUE(pumpUntil([&] { return keyDowns('5') >= row.repeats; }, 5000))
                << keyDowns('5') << " repeats";
        }
        switch (row.stop) {
        case RELEASE:
            injectButton(MOUSEEVENTF_LEFTUP);
            break;
        case LEAVE:
            SetCursorPos(key.left + 15, key.bottom + 7); // the body below the key
            break;
        case MINIMIZE:
            CloseWindow(keypad);
            break;
        }
        // Two intervals and more: a repeat still running would be seen.
        letTimersRun(1000);
        if (row.stop != RELEASE) {
            injectButton(MOUSEEVENTF_LEFTUP);
            letTimersRun(200);
        }
        const UINT want = row.repeats == 0 ? 1 : row.repeats;
        EXPECT_EQ(keyDowns('5'), want);
        std::vector<KeyMessage> keys;
        for (const KeyMessage &m : received)
            if (m.message != WM_CHAR)
                keys.push_back(m);
        ASSERT_EQ(keys.size(), 2 * want);
        for (size_t i = 0; i < keys.size(); ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(keys[i].message, UINT(i % 2 == 0 ? WM_KEYDOWN : WM_KEYUP));
            EXPECT_EQ(keys[i].wParam, WPARAM('5'));
            EXPECT_EQ(UINT(keys[i].lParam >> 16) & 0xFF, 0x06u);
        }
        // Times in ms as the keys went in; the system's clock and the message
        // times may step apart by a tick.
        if (row.repeats > 0) {
            EXPECT_GE(keys[0].time - down + 20, 250u) << "repeated before the delay";
        }
        if (row.repeats > 1) {
            EXPECT_GE(keys[2].time - keys[0].time + 20, 400u) << "repeated too fast";
        }
    }
}

// A left-handed user swaps the buttons: the primary one is then the physical
// right button, which is the one the key state tells of. A key held with it
// repeats; held with the physical left one, now the secondary, it does not,
// and types once at the release as a click would. Wine swaps no messages, so
// the key gets the primary button's messages from the test and the physical
// button's state from SendInput, pressed on the target window.
TEST_F(KeyWindows, WithSwappedButtonsAKeyRepeatsWhileThePrimaryButtonIsHeld)
{
    KeyboardSettings settings(0, 0); // 250 ms, then 2.5 a second
    SwappedButtons swapped;
    ASSERT_TRUE(GetSystemMetrics(SM_SWAPBUTTON));
    const struct Row {
        const char *name;
        DWORD down, up;
        UINT typed;
    } rows[] = {
        {"the right button, the primary", MOUSEEVENTF_RIGHTDOWN, MOUSEEVENTF_RIGHTUP, 2},
        {"the left button, the secondary", MOUSEEVENTF_LEFTDOWN, MOUSEEVENTF_LEFTUP, 1},
    };
    HWND target = makeTargetWindow(600);
    makeKeypad();
    restoreKeypad();
    stopClock();
    HWND five = keyTable[9].window;
    RECT key, onTarget;
    GetWindowRect(five, &key);
    GetWindowRect(target, &onTarget);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SetCursorPos((onTarget.left + onTarget.right) / 2, (onTarget.top + onTarget.bottom) / 2);
        injectButton(row.down);
        pumpPending();
        ASSERT_TRUE(bringToFront(target));
        targetWindow = target;
        received.clear();
        SetCursorPos(key.left + 15, key.top + 15);
        SendMessageW(five, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
        if (row.typed > 1) {
            EXPECT_TRUE(pumpUntil([&] { return keyDowns('5') >= row.typed; }, 5000))
                << keyDowns('5') << " repeats";
        } else {
            letTimersRun(1000); // two repeats and more, were it taken for the primary
        }
        injectButton(row.up);
        SendMessageW(five, WM_LBUTTONUP, 0, MAKELPARAM(15, 15));
        letTimersRun(500);
        EXPECT_EQ(keyDowns('5'), row.typed);
    }
}

// The middle of a key on the screen.
POINT keyCentre(UINT index)
{
    RECT key = {};
    GetWindowRect(keyTable[index].window, &key);
    return {(key.left + key.right) / 2, (key.top + key.bottom) / 2};
}

// Presses or lets go the real button with the pointer at point, and lets the
// keypad handle it.
void buttonAt(POINT point, DWORD flags)
{
    SetCursorPos(point.x, point.y);
    injectButton(flags);
    pumpPending();
}

constexpr UINT KEY_0 = 7, KEY_1 = 6, KEY_2 = 10, KEY_3 = 14, KEY_7 = 4;

// The keys typed into this process's target windows so far, in order.
std::vector<UINT> typedKeys()
{
    std::vector<UINT> keys;
    for (const KeyMessage &m : received)
        if (m.message == WM_KEYDOWN)
            keys.push_back(static_cast<UINT>(m.wParam));
    return keys;
}

// A real click on 0, typed after whatever came before it.
bool clickMarker(size_t typed)
{
    buttonAt(keyCentre(KEY_0), MOUSEEVENTF_LEFTDOWN);
    buttonAt(keyCentre(KEY_0), MOUSEEVENTF_LEFTUP);
    return pumpUntil([typed] { return typedKeys().size() >= typed; }, 2000);
}

// A release types the key under it only when it ends a press on a key; the
// key holds the pointer from its press on, so its release comes back to it
// wherever it is let go. Each press is followed by a release alone on 3, as
// Windows leaves it when a menu took its press: it types nothing.
TEST_F(KeyWindows, AReleaseTypesOnlyWhenItEndsAPress)
{
    makeKeypad();
    restoreKeypad();
    stopClock();
    // In this thread: Wine hands the pointer held by a window of a thread
    // not in front only the input it gets from X, not what SendInput makes.
    HWND target = makeTargetWindow(600);
    received.clear();
    RECT rect = {};
    GetWindowRect(keypad, &rect);
    const POINT body = {rect.left + 62, rect.top + 77}; // between the first two columns and rows
    const POINT away = {1200, 1000};
    const struct Row {
        const char *name;
        UINT pressed;
        POINT released;
        UINT typed; // 0: nothing
    } rows[] = {
        {"on the key pressed", KEY_7, keyCentre(KEY_7), '7'},
        {"over another key", KEY_1, keyCentre(KEY_2), '2'},
        {"over the body", KEY_7, body, 0},
        {"away from the keypad", KEY_7, away, 0},
    };
    std::vector<UINT> expected;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(bringToFront(target));
        targetWindow = target;
        buttonAt(keyCentre(row.pressed), MOUSEEVENTF_LEFTDOWN);
        EXPECT_EQ(GetCapture(), keyTable[row.pressed].window) << "the pressed key holds the pointer";
        buttonAt(row.released, MOUSEEVENTF_LEFTUP);
        EXPECT_EQ(GetCapture(), nullptr) << "the pointer still held after the release";
        EXPECT_NE(keyTable[row.pressed].anim, UINT(ANIM_PRESSED))
            << "the key pressed still shows pressed";
        if (row.typed)
            expected.push_back(row.typed);
        SetCursorPos(keyCentre(KEY_3).x, keyCentre(KEY_3).y);
        PostMessageW(keyTable[KEY_3].window, WM_LBUTTONUP, 0, MAKELPARAM(15, 15));
        pumpPending();
        expected.push_back('0');
        ASSERT_TRUE(clickMarker(expected.size())) << "the marker click typed nothing";
        EXPECT_EQ(typedKeys(), expected);
    }
}

// A press that another program sends, with no button held, takes no pointer:
// held, it would keep every move over the keypad from its hit tests (no hover,
// no return from the fade) until some later release. Its release, sent too,
// still types the key.
TEST_F(KeyWindows, APressSentWithNoButtonHeldTakesNoPointer)
{
    makeKeypad();
    restoreKeypad();
    stopClock();
    HWND target = makeTargetWindow(600);
    received.clear();
    ASSERT_TRUE(bringToFront(target));
    targetWindow = target;
    ASSERT_FALSE(primaryButtonDown());
    SendMessageW(keyTable[KEY_7].window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
    EXPECT_EQ(GetCapture(), nullptr) << "a key holds the pointer with no button down";
    SendMessageW(keyTable[KEY_7].window, WM_LBUTTONUP, 0, MAKELPARAM(15, 15));
    ASSERT_TRUE(pumpUntil([] { return !typedKeys().empty(); }, 2000))
        << "the sent click typed nothing";
    EXPECT_EQ(typedKeys(), std::vector<UINT>{'7'});
}

// While a box is open the keys take no input: a press on 3 goes to the box or
// the disabled keypad, and its release, once the box has closed, types
// nothing. A key held as the box opens lets its press go (Wine takes the
// pointer from it), and a key held while the keypad is disabled, still
// holding the pointer, gets a release that types nothing either.
TEST_F(KeyWindows, ABoxTakesAPressAndItsRelease)
{
    makeKeypad();
    restoreKeypad();
    stopClock();
    HWND target = makeTargetWindow(600);
    received.clear();
    enum Way { PRESS_WHILE_OPEN, HELD_AS_IT_OPENS, HELD_WHILE_DISABLED };
    const struct Row {
        const char *name;
        Way way;
    } rows[] = {
        {"a press while the box is open", PRESS_WHILE_OPEN},
        {"a key held as the box opens", HELD_AS_IT_OPENS},
        {"a key held while the keypad is disabled", HELD_WHILE_DISABLED},
    };
    size_t typed = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_TRUE(bringToFront(target));
        targetWindow = target;
        // First a press let go away from the keypad, which once left a press behind.
        buttonAt(keyCentre(KEY_7), MOUSEEVENTF_LEFTDOWN);
        buttonAt({1200, 1000}, MOUSEEVENTF_LEFTUP);
        const UINT held = row.way == PRESS_WHILE_OPEN ? KEY_3 : KEY_7;
        if (row.way != PRESS_WHILE_OPEN)
            buttonAt(keyCentre(held), MOUSEEVENTF_LEFTDOWN);
        if (row.way == HELD_WHILE_DISABLED) {
            EnableWindow(keypad, FALSE);
            ASSERT_EQ(GetCapture(), keyTable[held].window);
            buttonAt(keyCentre(held), MOUSEEVENTF_LEFTUP);
            EnableWindow(keypad, TRUE);
        } else {
            int step = 0;
            DialogWatcher watcher([&](HWND dialog) {
                if (step++ == 0) {
                    buttonAt(keyCentre(held), row.way == HELD_AS_IT_OPENS ? MOUSEEVENTF_LEFTUP
                                                                         : MOUSEEVENTF_LEFTDOWN);
                    return false;
                }
                PostMessageW(dialog, WM_COMMAND, IDOK, 0);
                return true;
            });
            PostMessageW(keypad, WM_COMMAND, MAINCMD_ABOUT, 0);
            ASSERT_TRUE(
                pumpUntil([&] { return watcher.sawDialog() && !findThreadDialog(); }, 5000));
            EXPECT_FALSE(watcher.timedOut());
        }
        if (row.way == PRESS_WHILE_OPEN)
            buttonAt(keyCentre(held), MOUSEEVENTF_LEFTUP);
        ASSERT_TRUE(clickMarker(++typed)) << "the marker click typed nothing";
        EXPECT_EQ(typedKeys(), std::vector<UINT>(typed, '0'));
    }
}

// A menu that opens while a key is held takes the pointer from it: the press
// is over, and the release, let go in the menu, leaves no press behind for a
// release alone on 3 to end.
TEST_F(KeyWindows, AMenuOpenedWhileAKeyIsHeldEndsItsPress)
{
    makeKeypad();
    restoreKeypad();
    stopClock();
    HWND target = makeTargetWindow(600);
    received.clear();
    ASSERT_TRUE(bringToFront(target));
    targetWindow = target;
    buttonAt(keyCentre(KEY_7), MOUSEEVENTF_LEFTDOWN);
    ASSERT_EQ(GetCapture(), keyTable[KEY_7].window);
    bool menuShown = false;
    {
        TimedSteps steps({
            [&] { menuShown = FindWindowW(L"#32768", nullptr) != nullptr; },
            [] { injectButton(MOUSEEVENTF_LEFTUP); },
            [] { EndMenu(); },
        });
        // As a right-click on the body opens it, with the left button still held.
        SendMessageW(keypad, WM_NCRBUTTONUP, HTCAPTION, MAKELPARAM(1200, 400));
        EXPECT_TRUE(steps.done());
    }
    EXPECT_TRUE(menuShown) << "the window menu did not open";
    EXPECT_EQ(keyTable[KEY_7].anim, UINT(ANIM_RELEASED)) << "the key still shows pressed";
    pumpPending();
    PostMessageW(keyTable[KEY_3].window, WM_LBUTTONUP, 0, MAKELPARAM(15, 15));
    pumpPending();
    ASSERT_TRUE(clickMarker(1)) << "the marker click typed nothing";
    EXPECT_EQ(typedKeys(), std::vector<UINT>{'0'});
}

// Sends, from another thread, what would act on the keypad; each message is
// queued with the keypad's thread before the click starts, so an old wait
// would handle it inside the click.
HWND watchedWindow;
DWORD destroyedAt;

LRESULT CALLBACK noteDestruction(int code, WPARAM wParam, LPARAM lParam)
{
    if (code == HCBT_DESTROYWND && reinterpret_cast<HWND>(wParam) == watchedWindow && !destroyedAt)
        destroyedAt = GetTickCount();
    return CallNextHookEx(nullptr, code, wParam, lParam);
}

struct ForeignMessage {
    bool toKey; // to the key 8, else to the keypad
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// While a click waits for its target, messages other programs send to act on
// the keypad or a key run after the click, in their order: the clicked key
// goes out first and once, and the keypad closes only after it.
TEST_F(KeyWindows, WhatAnotherThreadSendsDuringAClickRunsAfterIt)
{
    const ForeignMessage buttonDown = {true, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15)};
    const ForeignMessage buttonUp = {true, WM_LBUTTONUP, 0, MAKELPARAM(15, 15)};
    const ForeignMessage exitCommand = {false, WM_COMMAND, MAINCMD_EXIT, 0};
    const struct Row {
        const char *name;
        bool notify; // SendNotifyMessage: nothing waits for the answer
        std::vector<ForeignMessage> messages;
        std::vector<WPARAM> typed;
    } rows[] = {
        {"a click and exit, sent", false, {buttonDown, buttonUp, exitCommand}, {'7', '8'}},
        {"a click and exit, notified", true, {buttonDown, buttonUp, exitCommand}, {'7', '8'}},
        {"close, sent", false, {{false, WM_CLOSE, 0, 0}}, {'7'}},
        {"the window menu's close, notified", true, {{false, WM_SYSCOMMAND, SC_CLOSE, 0}}, {'7'}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Behind first: a window is shown active. The click waits its whole 100 ms for it.
        HWND behind = makeTargetWindow(850);
        HWND front = makeTargetWindow(600);
        makeKeypad();
        restoreKeypad();
        stopClock();
        // The 7's button went down before: the click watched is its release.
        SendMessageW(keyTable[4].window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
        ASSERT_TRUE(bringToFront(front));
        targetWindow = behind;
        received.clear();
        HWND keypadHere = keypad;
        HWND key8 = keyTable[8].window;
        watchedWindow = keypadHere;
        destroyedAt = 0;
        HHOOK hook = SetWindowsHookExW(WH_CBT, noteDestruction, nullptr, GetCurrentThreadId());
        HANDLE sent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        std::thread sender([&] {
            for (const ForeignMessage &m : row.messages) {
                HWND to = m.toKey ? key8 : keypadHere;
                if (row.notify)
                    SendNotifyMessageW(to, m.message, m.wParam, m.lParam);
                else
                    SendMessageW(to, m.message, m.wParam, m.lParam);
                SetEvent(sent); // the first is queued or answered
            }
        });
        // The first message waits in the keypad thread's queue before the click; the
        // wait looks without taking it (GetQueueStatus would mark it as seen, and a
        // wait for new messages would then pass it by).
        EXPECT_EQ(
            MsgWaitForMultipleObjectsEx(0, nullptr, 3000, QS_SENDMESSAGE, MWMO_INPUTAVAILABLE),
            WAIT_OBJECT_0);
        SendMessageW(keyTable[4].window, WM_LBUTTONUP, 0, MAKELPARAM(15, 15)); // the 7
        EXPECT_TRUE(IsWindow(keypadHere)) << "the keypad closed inside the click";
        EXPECT_EQ(keyDowns('8'), 0u);
        const bool closed = pumpUntil(
            [&] { return !IsWindow(keypadHere) && keyDowns(row.typed.back()) > 0; }, 5000);
        sender.join();
        CloseHandle(sent);
        UnhookWindowsHookEx(hook);
        ASSERT_TRUE(closed);
        keypad = nullptr;
        letTimersRun(300);
        std::vector<WPARAM> downs;
        for (const KeyMessage &m : received) {
            if (m.message == WM_KEYDOWN) {
                downs.push_back(m.wParam);
                // Keys are stamped as they go in: none after the keypad's destruction began.
                EXPECT_LE(LONG(m.time - destroyedAt), 0)
                    << "a key went out after the keypad closed";
            }
        }
        EXPECT_EQ(downs, row.typed);
        for (HWND window : targetWindows)
            DestroyWindow(window);
        targetWindows.clear();
    }
}

// Another program's window: Wine's Notepad, ended with the test.
class OtherProgram {
  public:
    OtherProgram()
    {
        STARTUPINFOW startup = {};
        startup.cb = sizeof startup;
        wchar_t command[] = L"notepad.exe";
        if (!CreateProcessW(nullptr, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                            &startup, &process))
            return;
        WaitForInputIdle(process.hProcess, 10000);
        pumpUntil([this] { return (window = findWindow()) != nullptr; }, 10000);
    }
    ~OtherProgram()
    {
        if (process.hProcess) {
            TerminateProcess(process.hProcess, 0);
            WaitForSingleObject(process.hProcess, 10000);
            CloseHandle(process.hThread);
            CloseHandle(process.hProcess);
        }
    }
    OtherProgram(const OtherProgram &) = delete;
    OtherProgram &operator=(const OtherProgram &) = delete;
    HWND window = nullptr;

  private:
    HWND findWindow() const
    {
        for (HWND w = FindWindowExW(nullptr, nullptr, L"Notepad", nullptr); w;
             w = FindWindowExW(nullptr, w, L"Notepad", nullptr)) {
            DWORD owner = 0;
            GetWindowThreadProcessId(w, &owner);
            if (owner == process.dwProcessId && IsWindowVisible(w))
                return w;
        }
        return nullptr;
    }
    PROCESS_INFORMATION process = {};
};

// The target follows the foreground to other programs, never to a window of the
// keypad's own process (the keypad, its About box; here the test's windows too).
TEST_F(KeyWindows, TargetFollowsTheForegroundButNeverTheKeypad)
{
    makeKeypad();
    restoreKeypad();
    stopClock();
    HWND first = makeTargetWindow(600);
    HWND second = makeTargetWindow(850);
    OtherProgram other;
    ASSERT_NE(other.window, nullptr) << "Notepad did not start";
    struct Row {
        const char *name;
        HWND front; // nullptr: no foreground window at all
        HWND want;
    } rows[] = {
        {"another program's window", other.window, other.window},
        {"another window of the keypad's process", second, first},
        {"the keypad itself", keypad, first},
        {"no foreground window", nullptr, first},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        targetWindow = first;
        if (row.front) {
            ASSERT_TRUE(bringToFront(row.front));
        } else {
            // With every window hidden nothing is in front.
            for (HWND window : {first, second, keypad, other.window})
                ShowWindow(window, SW_HIDE);
            ASSERT_TRUE(pumpUntil([] { return GetForegroundWindow() == nullptr; }, 2000));
        }
        refreshTargetWindow();
        EXPECT_EQ(targetWindow, row.want);
    }
}

// A press takes the foreground window as the target first: a program the user
// switched to a moment ago, before any refresh has seen it, gets the key. A
// window of the keypad's own process in front leaves the last target.
TEST_F(KeyWindows, APressTypesIntoTheProgramTouchedLastNotTheOldTarget)
{
    makeKeypad();
    restoreKeypad();
    stopClock(); // no refresh but the press's own
    HWND own = makeTargetWindow(250);
    HWND ownOther = makeTargetWindow(850);
    RecorderProcess recorder(L"Switched To");
    ASSERT_NE(recorder.window, nullptr) << "the recorder did not start";
    struct Row {
        const char *name;
        bool byButton; // else by the assistive default action
        HWND oldTarget;
        HWND front;
        HWND typedInto;
    } rows[] = {
        {"button, another program in front", true, own, recorder.window, recorder.window},
        {"default action, another program in front", false, own, recorder.window, recorder.window},
        {"button, the keypad's own window in front", true, recorder.window, ownOther,
         recorder.window},
    };
    size_t recorded = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        targetWindow = row.oldTarget;
        ASSERT_TRUE(bringToFront(row.front));
        received.clear();
        HWND key = keyTable[4].window; // 7
        if (row.byButton) {
            SendMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(15, 15));
            SendMessageW(key, WM_LBUTTONUP, 0, MAKELPARAM(15, 15));
        } else {
            PostMessageW(key, KEYMSG_PRESS, 0, 0);
        }
        ASSERT_TRUE(recorder.waitForKeys(++recorded)) << "no key reached the recorder";
        EXPECT_EQ(targetWindow, row.typedInto);
        EXPECT_EQ(recorder.keysDown().back(), UINT('7'));
        pumpPending();
        EXPECT_TRUE(received.empty()) << "a key went to a window of the keypad's process";
        EXPECT_EQ(GetForegroundWindow(), recorder.window);
    }
    EXPECT_EQ(recorder.keysDown().size(), recorded);
}

TEST(Keystroke, IsOnePressAndOneReleaseOfTheLowByte)
{
    struct Row {
        UINT code;
        WORD vk;
    } rows[] = {
        {'7', 0x37},
        {VK_MULTIPLY, VK_MULTIPLY},
        {VK_RETURN, VK_RETURN},
        {VK_RIGHT, VK_RIGHT},
        {0x1FF, 0xFF},
        {0x12345, 0x45},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "code 0x" << std::hex << row.code);
        INPUT records[2];
        FillMemory(records, sizeof records, 0xCD);
        fillKeystroke(row.code, records);
        for (int i = 0; i < 2; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(records[i].type, DWORD(INPUT_KEYBOARD));
            EXPECT_EQ(records[i].ki.wVk, row.vk);
            EXPECT_EQ(records[i].ki.wScan, 0);
            EXPECT_EQ(records[i].ki.dwFlags, i == 0 ? 0u : DWORD(KEYEVENTF_KEYUP));
            EXPECT_EQ(records[i].ki.time, 0u);
            EXPECT_EQ(records[i].ki.dwExtraInfo, KEYPAD_KEYSTROKE_TAG) << "not tagged as the keypad's own";
        }
    }
}

} // namespace
