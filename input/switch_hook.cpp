#include "input/switch_hook.h"

#include "input/key_repeat.h"
#include "input/keystroke.h"

namespace {

// To the hook's thread: take the hook out as the system does with a slow one.
constexpr UINT HOOKMSG_DROP = WM_APP + 1;
// Beyond the keyboard's own delay, for a thread that is late to see a repeat.
constexpr DWORD REPEAT_SLACK_MS = 250;

// Written before the thread starts, only read by it.
HWND switchTarget;
SwitchKeys hookKeys;
HANDLE hookThread;
DWORD hookThreadId;
// The thread whose hook acts: one left behind, that did not end when asked,
// lets every key pass until it ends at its next renewal.
volatile LONG activeThreadId;
volatile LONG hookInstalled;

// What the hook knows of each switch key; only the hook's thread uses it.
struct KeyTrack {
    bool passing;   // down before the hook went in: it belongs to the application
    bool swallowed; // its press was swallowed: so is its release
    DWORD lastDown;
};
KeyTrack tracks[2]; // the step key, the pick key
DWORD keyboardDelayMs;

KeyTrack *trackOf(DWORD vk)
{
    if (vk == hookKeys.step)
        return &tracks[0];
    if (vk == hookKeys.pick)
        return &tracks[1];
    return nullptr;
}

// Whether the hook keeps this key event from the applications.
bool swallow(const KBDLLHOOKSTRUCT &key, bool down)
{
    KeyTrack *track = trackOf(key.vkCode);
    // The keypad's own keystrokes pass (its Space key must still type); keys
    // other programs send may be switch software's.
    if (!track || ((key.flags & LLKHF_INJECTED) && key.dwExtraInfo == KEYPAD_KEYSTROKE_TAG))
        return false;
    if (track->passing) {
        track->passing = down;
        return false;
    }
    if (!down) {
        // Only a release whose press was swallowed: one that went by while no
        // hook was in belongs to the application that saw it go down.
        const bool swallowed = track->swallowed;
        track->swallowed = false;
        return swallowed;
    }
    const bool repeat = track->swallowed && isSwitchRepeat(track->lastDown, key.time, keyboardDelayMs);
    track->swallowed = true;
    track->lastDown = key.time;
    if (!repeat)
        PostMessageW(switchTarget, KEYPADMSG_SWITCH, SWITCH_KEY, key.vkCode);
    return true;
}

LRESULT CALLBACK onLowLevelKey(int code, WPARAM message, LPARAM data)
{
    if (code == HC_ACTION && static_cast<DWORD>(activeThreadId) == GetCurrentThreadId()) {
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        if (swallow(*reinterpret_cast<const KBDLLHOOKSTRUCT *>(data), down))
            return 1;
    }
    return CallNextHookEx(nullptr, code, message, data);
}

HHOOK installHook()
{
    return SetWindowsHookExW(WH_KEYBOARD_LL, onLowLevelKey, GetModuleHandleW(nullptr), 0);
}

// A switch key down now that the hook did not take went down while no hook
// was in (the system may drop one unnoticed): the application saw it go down,
// so its repeats and its release are the application's too. Asked with the
// hook in: a key that goes down meanwhile waits for the hook before its state changes.
void passKeysDownElsewhere()
{
    const DWORD keys[] = {hookKeys.step, hookKeys.pick};
    for (int i = 0; i < 2; ++i) {
        if (!tracks[i].swallowed && (GetAsyncKeyState(static_cast<int>(keys[i])) & 0x8000))
            tracks[i].passing = true;
    }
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
    passKeysDownElsewhere();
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
    UINT delay = 3;
    SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0);
    keyboardDelayMs = keyRepeatTiming(delay, 0).delayMs + REPEAT_SLACK_MS;
    HHOOK hook = installHook();
    for (KeyTrack &track : tracks)
        track = {};
    passKeysDownElsewhere();
    start->hooked = hook != nullptr;
    InterlockedExchange(&hookInstalled, hook != nullptr);
    SetEvent(start->ready); // start is gone after this
    if (!hook)
        return 1;
    SetTimer(nullptr, 0, SWITCH_HOOK_RENEW_MS, nullptr);
    // The hook's calls arrive through this loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == nullptr && msg.message == WM_TIMER) {
            if (static_cast<DWORD>(activeThreadId) != GetCurrentThreadId())
                break; // left behind: its WM_QUIT never came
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
    if (static_cast<DWORD>(activeThreadId) == GetCurrentThreadId())
        InterlockedExchange(&hookInstalled, 0);
    return 0;
}

} // namespace

bool isSwitchRepeat(DWORD heldSince, DWORD now, DWORD keyboardDelayMs)
{
    return now - heldSince <= keyboardDelayMs;
}

bool startSwitchHook(HWND keypad, SwitchKeys keys)
{
    if (hookThread)
        return true;
    switchTarget = keypad;
    hookKeys = keys;
    ThreadStart start = {CreateEventW(nullptr, TRUE, FALSE, nullptr), false};
    if (!start.ready)
        return false;
    // The default stack: other programs' hook DLLs may run on this thread too.
    hookThread = CreateThread(nullptr, 0, runHookThread, &start, CREATE_SUSPENDED, &hookThreadId);
    if (hookThread) {
        InterlockedExchange(&activeThreadId, static_cast<LONG>(hookThreadId));
        ResumeThread(hookThread);
        WaitForSingleObject(start.ready, INFINITE); // set at once, hook or not
    }
    CloseHandle(start.ready);
    if (hookThread && !start.hooked) {
        stopSwitchHook();
        return false;
    }
    return hookThread != nullptr;
}

void stopSwitchHook()
{
    if (!hookThread)
        return;
    // From here on its hook lets every key pass, whether or not it ends in time.
    InterlockedExchange(&activeThreadId, 0);
    InterlockedExchange(&hookInstalled, 0);
    if (PostThreadMessageW(hookThreadId, WM_QUIT, 0, 0))
        WaitForSingleObject(hookThread, SWITCH_HOOK_WAIT_MS);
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
