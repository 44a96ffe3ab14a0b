#include "input/keystroke.h"

#include <algorithm>

#include "input/key_delivery.h"
#include "keys/key_table.h"

HWND targetWindow;

void fillKeystroke(UINT code, INPUT (&records)[2])
{
    ZeroMemory(records, sizeof records);
    for (INPUT &record : records) {
        record.type = INPUT_KEYBOARD;
        record.ki.wVk = static_cast<WORD>(code & 0xFF);
        record.ki.dwExtraInfo = KEYPAD_KEYSTROKE_TAG;
    }
    records[1].ki.dwFlags = KEYEVENTF_KEYUP;
}

void planKeystroke(UINT code, SHORT digitScan, INPUT (&records)[2])
{
    fillKeystroke(code, records);
    const UINT vk = code & 0xFF;
    // Where the main-row key types the digit with no modifier (a high byte of 0),
    // or for any other key, the key itself goes, with the scan code and extended
    // flag a keyboard gives it: programs that read scan codes (remote desktops,
    // browsers, games) see the key they know.
    if (vk < '0' || vk > '9' || static_cast<USHORT>(digitScan) == vk) {
        const WORD scanCode = keyScanCode(vk);
        for (INPUT &record : records) {
            record.ki.wScan = LOBYTE(scanCode);
            if (HIBYTE(scanCode) == 0xE0)
                record.ki.dwFlags |= KEYEVENTF_EXTENDEDKEY;
        }
        return;
    }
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

DWORD targetWaitSlice(bool targetInFront, DWORD waitedMs, DWORD lastWaitResult)
{
    if (targetInFront || waitedMs >= TARGET_WAIT_MS)
        return 0; // in front, or never: the keys go where they go
    // A wait that failed would fail again at once: going on would spin, not wait.
    if (lastWaitResult == WAIT_FAILED)
        return 0;
    return std::min(TARGET_POLL_MS, TARGET_WAIT_MS - waitedMs);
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
    DWORD result = WAIT_TIMEOUT;
    for (;;) {
        const DWORD slice =
            targetWaitSlice(GetForegroundWindow() == targetWindow, GetTickCount() - start, result);
        if (slice == 0)
            break;
        // Only messages other threads send are handled here, so an activation that
        // talks back to us does not stall. Posted messages and input stay queued,
        // and what another program sends that would act on the keypad is put back
        // on the queue (deferredPastClick): no other click or command runs inside this one.
        result = MsgWaitForMultipleObjectsEx(0, nullptr, slice, QS_SENDMESSAGE, 0);
        if (result == WAIT_OBJECT_0) {
            MSG msg;
            PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE | PM_QS_SENDMESSAGE);
        }
    }
    waiting = false;
}

void sendKeystroke(UINT code)
{
    waitForTargetInFront();
    // The keys go to the foreground thread.
    HWND receiver = GetForegroundWindow();
    if (!receiver)
        receiver = targetWindow;
    SHORT digitScan = 0;
    const UINT vk = code & 0xFF;
    if (vk >= '0' && vk <= '9') {
        // Its layout is the one to ask.
        HKL layout = GetKeyboardLayout(GetWindowThreadProcessId(receiver, nullptr));
        digitScan = VkKeyScanExW(static_cast<WCHAR>(vk), layout);
    }
    INPUT records[2];
    planKeystroke(code, digitScan, records);
    // Sent all the same: the check may be wrong, and Windows drops the key where it must.
    const bool blocked = keysBlockedByPrivilege(keypadToken, windowProcessToken(receiver));
    // One call, so nothing else enters the input stream between press and release.
    const UINT sent = SendInput(2, records, sizeof(INPUT));
    reportKeystroke(noticeForKeystroke(blocked, sent, 2), receiver);
}

void refreshTargetWindow()
{
    // None of the keypad's own windows: its About box, in front while open, would
    // otherwise become the target and be gone by the next click.
    HWND foreground = GetForegroundWindow();
    DWORD process = 0;
    // No thread for what is not a window; asking IsWindow too would cost one
    // more round trip to the window server.
    if (GetWindowThreadProcessId(foreground, &process) != 0 && process != GetCurrentProcessId())
        targetWindow = foreground;
}
