#include "keys/keystroke.h"

#include <algorithm>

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

void planKeystroke(UINT code, SHORT digitScan, INPUT (&records)[2])
{
    fillKeystroke(code, records);
    const UINT vk = code & 0xFF;
    // Where the main-row key types the digit with no modifier (a high byte of 0),
    // the key itself goes, as it always has.
    if (vk < '0' || vk > '9' || static_cast<USHORT>(digitScan) == vk)
        return;
    // Elsewhere the digit goes as a character. Shift + the key would do on AZERTY,
    // but Caps Lock turns that Shift around on its digit row (VkKeyScanExW does not
    // say so) and our Shift-up would let go of a Shift the user holds. A character
    // arrives as the digit whatever Shift and Caps Lock do, and holds no modifier.
    for (INPUT &record : records) {
        record.ki.wVk = 0;
        record.ki.wScan = static_cast<WORD>(vk); // '0' to '9' are their own characters
        record.ki.dwFlags |= KEYEVENTF_UNICODE;
    }
}

void waitForTargetInFront()
{
    // Bringing another thread's window to the front only hands the foreground
    // to that thread; the window becomes active when that thread next reads its
    // queue. Until then no window is in front, and the system drops injected
    // keys for want of a focus window (a tap right after a restore loses its key).
    static bool waiting = false;
    if (waiting || !IsWindow(targetWindow))
        return;
    waiting = true;
    const DWORD start = GetTickCount();
    for (;;) {
        if (GetForegroundWindow() == targetWindow)
            break;
        const DWORD waited = GetTickCount() - start;
        if (waited >= TARGET_WAIT_MS)
            break; // never in front: the keys go where they go
        // Only messages other threads send are handled here, so an activation that
        // talks back to us does not stall. Posted messages and input stay queued:
        // no other click or command runs inside this one.
        const DWORD slice = std::min(TARGET_POLL_MS, TARGET_WAIT_MS - waited);
        if (MsgWaitForMultipleObjectsEx(0, nullptr, slice, QS_SENDMESSAGE, 0) == WAIT_OBJECT_0) {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    waiting = false;
}

void sendKeystroke(UINT code)
{
    waitForTargetInFront();
    SHORT digitScan = 0;
    const UINT vk = code & 0xFF;
    if (vk >= '0' && vk <= '9') {
        // The keys go to the foreground thread, so its layout is the one to ask.
        HWND receiver = GetForegroundWindow();
        if (!receiver)
            receiver = targetWindow;
        HKL layout = GetKeyboardLayout(GetWindowThreadProcessId(receiver, nullptr));
        digitScan = VkKeyScanExW(static_cast<WCHAR>(vk), layout);
    }
    INPUT records[2];
    planKeystroke(code, digitScan, records);
    // One call, so nothing else enters the input stream between press and release.
    SendInput(2, records, sizeof(INPUT));
}

void refreshTargetWindow()
{
    // None of the keypad's own windows: its About box, in front while open, would
    // otherwise become the target and be gone by the next click.
    HWND foreground = GetForegroundWindow();
    DWORD process = 0;
    GetWindowThreadProcessId(foreground, &process);
    if (IsWindow(foreground) && process != GetCurrentProcessId())
        targetWindow = foreground;
}
