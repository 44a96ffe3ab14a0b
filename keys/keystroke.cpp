#include "keys/keystroke.h"

#include "app/keypad_app.h"

HWND targetWindow;

void fillKeystroke(UINT code, INPUT (&records)[2])
{
    ZeroMemory(records, sizeof records);
    for (INPUT &record : records) {
        record.type = INPUT_KEYBOARD;
        record.ki.wVk = static_cast<WORD>(code & 0xFF);
    }
    records[1].ki.dwFlags = KEYEVENTF_KEYUP;
}

void sendKeystroke(UINT code)
{
    INPUT records[2];
    fillKeystroke(code, records);
    // One call, so nothing else enters the input stream between press and release.
    SendInput(2, records, sizeof(INPUT));
}

void refreshTargetWindow()
{
    HWND foreground = GetForegroundWindow();
    if (IsWindow(foreground) && foreground != keypadWindow)
        targetWindow = foreground;
}
