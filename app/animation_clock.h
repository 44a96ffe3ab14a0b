// The 30 ms clock that drives every movement of the keypad: each tick steps
// the typing modes, refreshes the target, and composes and presents the frame.
// Its timer runs only while something moves or is waited for: an idle keypad
// (still, minimized, or with its scan paused) wakes the processor for nothing.
#pragma once

#include <windows.h>

constexpr UINT_PTR ANIMATION_TIMER_ID = 1;
constexpr UINT ANIMATION_PERIOD_MS = 30;

extern UINT32 tickCount;

// Which steps of a tick run for the tick number n (after its increment).
struct TickPlan {
    bool pointerTest;
    bool targetRefresh;
    bool skinNoise;
    bool backBufferRefresh;
    bool idleSpinStep;
    UINT bandOffset;
    bool hoverSpinStep;
    bool keyRepaints; // each key: when animating, or on even ticks
    bool evenTick;
};

TickPlan planTick(UINT32 n, bool effects, UINT mode);

// The pointer position and keypad rectangle, half-open on the right and bottom.
bool pointIsInside(POINT point, const RECT &rect);

void updateHoverMode(HWND window);
void CALLBACK onAnimationTick(HWND window, UINT message, UINT_PTR timerId, DWORD time);

// Whether the clock must tick on: the full build's animation while it is on
// the screen, or typing that waits for time to pass.
bool clockKeepsTicking(bool effects, bool iconic, bool typingWaits);
// The keypad's timer: started when asked (a second start leaves it as it
// runs), stopped by the tick that finds nothing to move.
void startClockTimer(HWND window);
void stopClockTimer(HWND window);
bool clockTimerRunning();
