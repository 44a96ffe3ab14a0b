#include "input/switch_hook.h"

namespace {

HWND switchTarget; // written before the thread starts, only read by it
HANDLE hookThread;
DWORD hookThreadId;

LRESULT CALLBACK onLowLevelKey(int code, WPARAM message, LPARAM data)
{
    const KBDLLHOOKSTRUCT *key = reinterpret_cast<const KBDLLHOOKSTRUCT *>(data);
    // Injected Spaces go through: the keypad's own Space key must still type.
    if (code == HC_ACTION && key->vkCode == VK_SPACE && !(key->flags & LLKHF_INJECTED)) {
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        PostMessageW(switchTarget, KEYPADMSG_SWITCH, down ? SWITCH_SPACE_DOWN : SWITCH_SPACE_UP, 0);
        return 1; // the switch's press, repeats and release never reach an application
    }
    return CallNextHookEx(nullptr, code, message, data);
}

struct ThreadStart {
    HANDLE ready;
    bool hooked;
};

DWORD WINAPI runHookThread(LPVOID parameter)
{
    ThreadStart *start = static_cast<ThreadStart *>(parameter);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE); // the queue that will hear WM_QUIT
    HHOOK hook = SetWindowsHookExW(WH_KEYBOARD_LL, onLowLevelKey, GetModuleHandleW(nullptr), 0);
    start->hooked = hook != nullptr;
    SetEvent(start->ready); // start is gone after this
    if (!hook)
        return 1;
    // The hook's calls arrive through this loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    UnhookWindowsHookEx(hook);
    return 0;
}

} // namespace

bool startSwitchHook(HWND keypad)
{
    if (hookThread)
        return true;
    switchTarget = keypad;
    ThreadStart start = {CreateEventW(nullptr, TRUE, FALSE, nullptr), false};
    if (!start.ready)
        return false;
    // A loop and a callback that posts: a small stack is plenty.
    hookThread = CreateThread(nullptr, 64 * 1024, runHookThread, &start,
                              STACK_SIZE_PARAM_IS_A_RESERVATION, &hookThreadId);
    if (hookThread)
        WaitForSingleObject(start.ready, INFINITE);
    CloseHandle(start.ready);
    if (hookThread && !start.hooked) {
        WaitForSingleObject(hookThread, INFINITE);
        CloseHandle(hookThread);
        hookThread = nullptr;
    }
    return hookThread != nullptr;
}

void stopSwitchHook()
{
    if (!hookThread)
        return;
    PostThreadMessageW(hookThreadId, WM_QUIT, 0, 0);
    WaitForSingleObject(hookThread, INFINITE);
    CloseHandle(hookThread);
    hookThread = nullptr;
}

bool switchHookRunning() { return hookThread != nullptr; }
