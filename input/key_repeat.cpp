#include "input/key_repeat.h"

#include <algorithm>

#include "input/click_work.h"
#include "input/keystroke.h"
#include "keys/key_table.h"

namespace {

UINT heldKey = NO_KEY;     // the key that may repeat, while it may
UINT repeatedKey = NO_KEY; // the key that has typed itself in the current press
UINT repeatIntervalMs;

bool typesItself(UINT code) { return code < KEYCMD_ABOUT; }

bool keyStillHeld(UINT index)
{
    if (!primaryButtonDown())
        return false; // the button came up, wherever that was
    HWND keypad = GetParent(keyTable[index].window);
    if (IsIconic(keypad) || !IsWindowVisible(keypad))
        return false;
    POINT pointer;
    RECT key;
    return GetCursorPos(&pointer) && GetWindowRect(keyTable[index].window, &key) &&
           PtInRect(&key, pointer);
}

} // namespace

bool primaryButtonDown()
{
    // With swapped buttons the user's left one is the physical right one,
    // which is the one the key state tells of.
    const int button = GetSystemMetrics(SM_SWAPBUTTON) ? VK_RBUTTON : VK_LBUTTON;
    return (GetAsyncKeyState(button) & 0x8000) != 0;
}

KeyRepeatTiming keyRepeatTiming(UINT delaySetting, UINT speedSetting)
{
    const UINT delay = std::min(delaySetting, 3u);
    const UINT speed = std::min(speedSetting, 31u);
    // Repeats a second run in even steps from 2.5 to 30: (155 + 55 * speed) / 62.
    const UINT perSecondTimes62 = 155 + 55 * speed;
    return {250 * (delay + 1), (62000 + perSecondTimes62 / 2) / perSecondTimes62};
}

void startKeyRepeat(UINT index)
{
    stopKeyRepeat();
    repeatedKey = NO_KEY;
    if (!typesItself(keyTable[index].code))
        return;
    // Read at each press, so a change in the system's settings counts from the next one.
    UINT delay = 1;
    DWORD speed = 31;
    SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0);
    SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0);
    const KeyRepeatTiming timing = keyRepeatTiming(delay, speed);
    if (SetTimer(keyTable[index].window, KEY_REPEAT_TIMER_ID, timing.delayMs, nullptr)) {
        heldKey = index;
        repeatIntervalMs = timing.intervalMs;
    }
}

void onKeyRepeatTimer(UINT index)
{
    if (index != heldKey || !keyStillHeld(index)) {
        if (index == heldKey)
            stopKeyRepeat();
        else
            KillTimer(keyTable[index].window, KEY_REPEAT_TIMER_ID);
        return;
    }
    if (repeatedKey != index) {
        repeatedKey = index;
        // From the first repeat on, the keyboard's rate.
        SetTimer(keyTable[index].window, KEY_REPEAT_TIMER_ID, repeatIntervalMs, nullptr);
    }
    // A whole press and release each time: no key is ever left down in the system.
    beginClickWork();
    sendKeystroke(keyTable[index].code);
    endClickWork();
}

bool endKeyRepeat(UINT index)
{
    const bool repeated = repeatedKey == index;
    stopKeyRepeat();
    repeatedKey = NO_KEY;
    return repeated;
}

void stopKeyRepeat()
{
    if (heldKey != NO_KEY)
        KillTimer(keyTable[heldKey].window, KEY_REPEAT_TIMER_ID);
    heldKey = NO_KEY;
}
