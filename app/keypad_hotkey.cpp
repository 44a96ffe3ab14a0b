#include "app/keypad_hotkey.h"

UINT hotkeyChoice = 1;
bool hotkeyInUse;

namespace {

bool registered;

} // namespace

void applyHotkeyChoice(HWND window)
{
    // Without this, applying the choice twice would collide with the keypad's own registration and
    // set hotkeyInUse.
    releaseHotkey(window);
    hotkeyInUse = false;
    if (!hotkeyChoice)
        return;
    // Held down, the combination would show and hide the keypad on and on.
    registered = RegisterHotKey(window, KEYPAD_HOTKEY_ID, HOTKEY_MODIFIERS | MOD_NOREPEAT,
                                HOTKEY_KEY) != FALSE;
    // Any failure to register counts as in use.
    hotkeyInUse = !registered;
}

void releaseHotkey(HWND window)
{
    if (registered)
        UnregisterHotKey(window, KEYPAD_HOTKEY_ID);
    registered = false;
}

HotkeyAction hotkeyAction(bool hidden, bool boxOpen)
{
    if (hidden)
        return HOTKEY_SHOWS;
    return boxOpen ? HOTKEY_DOES_NOTHING : HOTKEY_MINIMIZES;
}

void onKeypadHotkey(HWND window, bool boxOpen)
{
    switch (hotkeyAction(IsIconic(window) || !IsWindowVisible(window), boxOpen)) {
    case HOTKEY_SHOWS:
        ShowWindow(window, SW_SHOWNOACTIVATE);
        SetWindowPos(window, HWND_TOPMOST, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        break;
    case HOTKEY_MINIMIZES:
        ShowWindow(window, SW_SHOWMINNOACTIVE);
        break;
    case HOTKEY_DOES_NOTHING:
        break;
    }
}
