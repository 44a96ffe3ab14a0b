#include "input/switch_hook.h"

namespace {

// To the hook's thread: take the hook out as the system does with a slow one.
constexpr UINT HOOKMSG_DROP = WM_APP + 1;

HWND switchTarget; // written before the thread starts, only read by it
HANDLE hookThread;
DWORD hookThreadId;
volatile LONG hookInstalled;
// A Space already down when the hook went in: its repeats and its release
// belong to the application that saw it go down. Only the hook's thread uses it.
bool spaceBeforeHook;

LRESULT CALLBACK onLowLevelKey(int code, WPARAM message, LPARAM data)
{
    const KBDLLHOOKSTRUCT *key = reinterpret_cast<const KBDLLHOOKSTRUCT *>(data);
    // Injected Spaces go through: the keypad's own Space key must still type.
    if (code == HC_ACTION && key->vkCode == VK_SPACE && !(key->flags & LLKHF_INJECTED)) {
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        if (spaceBeforeHook) {
            spaceBeforeHook = down;
            return CallNextHookEx(nullptr, code, message, data);
        }
        PostMessageW(switchTarget, KEYPADMSG_SWITCH, down ? SWITCH_SPACE_DOWN : SWITCH_SPACE_UP, 0);
        return 1; // the switch's press, repeats and release never reach an application
    }
    return CallNextHookEx(nullptr, code, message, data);
}

HHOOK installHook()
{
    return SetWindowsHookExW(WH_KEYBOARD_LL, onLowLevelKey, GetModuleHandleW(nullptr), 0);
}

// A fresh hook in, then the old one out: never a moment without one, and one
// that the system removed unnoticed is back.
void renewHook(HHOOK &hook)
{
    HHOOK fresh = installHook();
    if (!fresh)
        return;
    if (hook)
        UnhookWindowsHookEx(hook);
    hook = fresh;
    InterlockedExchange(&hookInstalled, 1);
}

struct ThreadStart {
    HANDLE ready;
    bool hooked;
};

DWORD WINAPI runHookThread(LPVOID parameter)
{
    // Windows drops a hook that answers later than LowLevelHooksTimeout: under
    // load this thread must still run first.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    ThreadStart *start = static_cast<ThreadStart *>(parameter);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE); // the queue that will hear WM_QUIT
    spaceBeforeHook = (GetAsyncKeyState(VK_SPACE) & 0x8000) != 0;
    HHOOK hook = installHook();
    start->hooked = hook != nullptr;
    InterlockedExchange(&hookInstalled, hook != nullptr);
    SetEvent(start->ready); // start is gone after this
    if (!hook)
        return 1;
    SetTimer(nullptr, 0, SWITCH_HOOK_RENEW_MS, nullptr);
    // The hook's calls arrive through this loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == nullptr && msg.message == WM_TIMER) {
            renewHook(hook);
        } else if (msg.hwnd == nullptr && msg.message == HOOKMSG_DROP) {
            UnhookWindowsHookEx(hook);
            hook = nullptr;
            InterlockedExchange(&hookInstalled, 0);
        } else {
            DispatchMessageW(&msg);
        }
    }
    if (hook)
        UnhookWindowsHookEx(hook);
    InterlockedExchange(&hookInstalled, 0);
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
    // The default stack: other programs' hook DLLs may run on this thread too.
    hookThread = CreateThread(nullptr, 0, runHookThread, &start, 0, &hookThreadId);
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

bool switchHookInstalled() { return hookInstalled != 0; }

void dropSwitchHook()
{
    if (hookThread)
        PostThreadMessageW(hookThreadId, HOOKMSG_DROP, 0, 0);
}
