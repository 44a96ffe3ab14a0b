#include "input/switch_hook.h"

#include "input/key_repeat.h"
#include "input/keystroke.h"

namespace {

// To the hook's thread: take the hook out as the system does with a slow one.
constexpr UINT HOOKMSG_DROP = WM_APP + 1;
// Beyond the keyboard's own delay, for a thread that is late to see a repeat.
constexpr DWORD REPEAT_SLACK_MS = 250;

// Everything a hook thread writes is its own, on its own stack: one left
// behind, that did not end when asked, cannot touch what the thread that
// replaced it keeps.
struct HookThread {
    HWND target;
    SwitchKeys keys;
    DWORD keyboardDelayMs;
    SwitchTrack tracks[2]; // the step key, the pick key
    HHOOK hook;
    HWND foreground; // in front at the last renewal
};

HANDLE hookThread;
DWORD hookThreadId;
// Where each hook thread finds its HookThread when its hook is called.
DWORD threadSlot = TLS_OUT_OF_INDEXES;
// The thread whose hook acts: one left behind lets every key pass until it
// ends at its next renewal.
volatile LONG activeThreadId;
volatile LONG hookMark; // hookMarkAfterIn
// A test's stall of the next renewal: the time asked for, -1 while it lasts.
volatile LONG renewalStall;

// Handed to a new thread, which copies it before it tells it is ready.
struct ThreadStart {
    HWND target;
    SwitchKeys keys;
    HANDLE ready;
    bool hooked;
};

SwitchTrack *trackOf(HookThread &self, DWORD vk)
{
    if (vk == self.keys.step)
        return &self.tracks[0];
    if (vk == self.keys.pick)
        return &self.tracks[1];
    return nullptr;
}

// Whether the hook keeps this key event from the applications.
bool swallow(HookThread &self, const KBDLLHOOKSTRUCT &key, bool down)
{
    SwitchTrack *track = trackOf(self, key.vkCode);
    // The keypad's own keystrokes pass (its Space key must still type); keys
    // other programs send may be switch software's.
    if (!track || ((key.flags & LLKHF_INJECTED) && key.dwExtraInfo == KEYPAD_KEYSTROKE_TAG))
        return false;
    const UINT verdict = trackSwitchKey(*track, down, key.time, self.keyboardDelayMs);
    if (verdict == SWITCH_PRESSED)
        PostMessageW(self.target, KEYPADMSG_SWITCH, SWITCH_KEY, key.vkCode);
    return verdict != SWITCH_PASSES;
}

LRESULT CALLBACK onLowLevelKey(int code, WPARAM message, LPARAM data)
{
    HookThread *self = static_cast<HookThread *>(TlsGetValue(threadSlot));
    if (code == HC_ACTION && self && static_cast<DWORD>(activeThreadId) == GetCurrentThreadId()) {
        const bool down = message == WM_KEYDOWN || message == WM_SYSKEYDOWN;
        if (swallow(*self, *reinterpret_cast<const KBDLLHOOKSTRUCT *>(data), down))
            return 1;
    }
    return CallNextHookEx(nullptr, code, message, data);
}

HHOOK installHook()
{
    return SetWindowsHookExW(WH_KEYBOARD_LL, onLowLevelKey, GetModuleHandleW(nullptr), 0);
}

// This thread's hook is in, or out, by the mark's rule, whatever another
// thread does meanwhile: the mark is read before the acting thread, which
// changes only before the mark does.
void markHook(bool in)
{
    const LONG self = static_cast<LONG>(GetCurrentThreadId());
    for (;;) {
        const LONG mark = hookMark;
        const LONG next =
            in ? hookMarkAfterIn(mark, self, activeThreadId) : hookMarkAfterOut(mark, self);
        if (next == mark || InterlockedCompareExchange(&hookMark, next, mark) == mark)
            return;
    }
}

// What went by while no hook was in, as far as the applications' key state
// tells it. Asked with the hook in: a key that goes down meanwhile waits for
// the hook before its state changes.
void renewTracks(HookThread &self)
{
    const DWORD keys[] = {self.keys.step, self.keys.pick};
    // One switch is one key, asked once: each ask is a round trip to the server.
    const int count = keys[0] == keys[1] ? 1 : 2;
    for (int i = 0; i < count; ++i)
        renewSwitchTrack(self.tracks[i],
                         (GetAsyncKeyState(static_cast<int>(keys[i])) & 0x8000) != 0);
}

void stallIfAsked()
{
    const LONG ms = renewalStall;
    if (ms <= 0 || InterlockedCompareExchange(&renewalStall, -1, ms) != ms)
        return;
    Sleep(static_cast<DWORD>(ms));
    InterlockedExchange(&renewalStall, 0);
}

// A fresh hook in, then the old one out: never a moment without one, and one
// that the system removed unnoticed is back.
void renewHook(HookThread &self)
{
    HHOOK fresh = installHook();
    if (!fresh)
        return;
    if (self.hook)
        UnhookWindowsHookEx(self.hook);
    self.hook = fresh;
    stallIfAsked();
    renewTracks(self);
    markHook(true);
}

DWORD WINAPI runHookThread(LPVOID parameter)
{
    // Windows drops a hook that answers later than LowLevelHooksTimeout: under
    // load this thread must still run first.
    SetThreadPriority(GetCurrentThread(), THREAD_PRIORITY_TIME_CRITICAL);
    ThreadStart *start = static_cast<ThreadStart *>(parameter);
    HookThread self = {};
    self.target = start->target;
    self.keys = start->keys;
    TlsSetValue(threadSlot, &self);
    MSG msg;
    PeekMessageW(&msg, nullptr, 0, 0, PM_NOREMOVE); // the queue that will hear WM_QUIT
    UINT delay = 3;
    SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0);
    self.keyboardDelayMs = keyRepeatTiming(delay, 0).delayMs;
    self.hook = installHook();
    renewTracks(self); // a key held down already is the application's
    start->hooked = self.hook != nullptr;
    if (self.hook)
        markHook(true);
    SetEvent(start->ready); // start is gone after this
    if (!self.hook) {
        TlsSetValue(threadSlot, nullptr);
        return 1;
    }
    SetTimer(nullptr, 0, SWITCH_HOOK_RENEW_MS, nullptr);
    // The hook's calls arrive through this loop.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        if (msg.hwnd == nullptr && msg.message == WM_TIMER) {
            if (static_cast<DWORD>(activeThreadId) != GetCurrentThreadId())
                break; // left behind: its WM_QUIT never came
            renewHook(self);
            // The hook hears no key meant for a program of higher rights: the
            // keypad is told who is in front. Looked at here, where the thread
            // wakes anyway, since Wine raises no event for a new foreground.
            HWND front = GetForegroundWindow();
            if (front != self.foreground) {
                self.foreground = front;
                PostMessageW(self.target, KEYPADMSG_FOREGROUND, 0, reinterpret_cast<LPARAM>(front));
            }
        } else if (msg.hwnd == nullptr && msg.message == HOOKMSG_DROP) {
            UnhookWindowsHookEx(self.hook);
            self.hook = nullptr;
            markHook(false);
        } else {
            DispatchMessageW(&msg);
        }
    }
    if (self.hook)
        UnhookWindowsHookEx(self.hook);
    markHook(false);
    TlsSetValue(threadSlot, nullptr);
    return 0;
}

} // namespace

bool isSwitchRepeat(DWORD heldSince, DWORD now, DWORD keyboardDelayMs)
{
    return now - heldSince <= keyboardDelayMs;
}

UINT trackSwitchKey(SwitchTrack &track, bool down, DWORD time, DWORD keyboardDelayMs)
{
    if (track.passing) {
        track.passing = down;
        return SWITCH_PASSES;
    }
    if (!down) {
        // Only a release whose press was swallowed: one that went by while no
        // hook was in belongs to the application that saw it go down.
        const bool swallowed = track.swallowed;
        track = {};
        return swallowed ? SWITCH_SWALLOWED : SWITCH_PASSES;
    }
    // A keyboard's first repeat never comes much before its delay: sooner, and
    // with the hook in afresh since the press, the release went by unseen and
    // this is a new press.
    const bool early =
        track.unsure && !track.repeating && time - track.lastDown < keyboardDelayMs * 3 / 4;
    const bool repeat = track.swallowed && !early &&
                        isSwitchRepeat(track.lastDown, time, keyboardDelayMs + REPEAT_SLACK_MS);
    track.swallowed = true;
    track.repeating = repeat;
    track.unsure = false;
    track.lastDown = time;
    return repeat ? SWITCH_SWALLOWED : SWITCH_PRESSED;
}

void renewSwitchTrack(SwitchTrack &track, bool downForApplications)
{
    if (downForApplications) {
        // Its press went by while no hook was in: its repeats and release are theirs.
        track = {};
        track.passing = true;
        return;
    }
    // Up for the applications: a key of theirs was released while no hook was in.
    track.passing = false;
    // A press it swallowed may still be held, or its release lost.
    track.unsure = track.swallowed && !track.repeating;
}

LONG hookMarkAfterIn(LONG mark, LONG thread, LONG activeThread)
{
    return thread == activeThread ? thread : mark;
}

LONG hookMarkAfterOut(LONG mark, LONG thread) { return mark == thread ? 0 : mark; }

bool hookMarkShowsIn(LONG mark, LONG activeThread) { return mark != 0 && mark == activeThread; }

bool startSwitchHook(HWND keypad, SwitchKeys keys)
{
    if (hookThread)
        return true;
    if (threadSlot == TLS_OUT_OF_INDEXES)
        threadSlot = TlsAlloc();
    if (threadSlot == TLS_OUT_OF_INDEXES)
        return false;
    ThreadStart start = {keypad, keys, CreateEventW(nullptr, TRUE, FALSE, nullptr), false};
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
    // From here on its hook lets every key pass, and its mark tells nothing,
    // whether or not it ends in time.
    InterlockedExchange(&activeThreadId, 0);
    InterlockedExchange(&hookMark, 0);
    if (PostThreadMessageW(hookThreadId, WM_QUIT, 0, 0))
        WaitForSingleObject(hookThread, SWITCH_HOOK_WAIT_MS);
    CloseHandle(hookThread);
    hookThread = nullptr;
}

bool switchHookRunning() { return hookThread != nullptr; }

bool switchHookInstalled()
{
    const LONG mark = hookMark;
    return hookMarkShowsIn(mark, activeThreadId);
}

void dropSwitchHook()
{
    if (hookThread)
        PostThreadMessageW(hookThreadId, HOOKMSG_DROP, 0, 0);
}

void stallSwitchHookRenewal(DWORD ms) { InterlockedExchange(&renewalStall, static_cast<LONG>(ms)); }

bool switchHookRenewalStalled() { return renewalStall < 0; }
