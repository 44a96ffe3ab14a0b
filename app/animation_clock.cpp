#include "app/animation_clock.h"

#include "app/idle_fade.h"
#include "input/keystroke.h"
#include "input/typing_modes.h"
#include "keys/key_marks.h"
#include "keys/key_table.h"
#include "render/background_effects.h"
#include "render/frame_present.h"
#include "render/hover_mode.h"
#include "render/key_face.h"

UINT32 tickCount;

namespace {

bool timerRunning;

} // namespace

bool clockKeepsTicking(bool effects, bool iconic, bool typingWaits)
{
    return (effects && !iconic) || typingWaits;
}

void startClockTimer(HWND window)
{
    // SetTimer on a running timer would start its period again: the animation
    // would stall while the pointer moves.
    if (timerRunning || !window)
        return;
    timerRunning = SetTimer(window, ANIMATION_TIMER_ID, ANIMATION_PERIOD_MS, onAnimationTick) != 0;
    // The time without ticks is no time a rest has lasted.
    onTicksResumed();
}

void stopClockTimer(HWND window)
{
    KillTimer(window, ANIMATION_TIMER_ID);
    timerRunning = false;
}

bool clockTimerRunning() { return timerRunning; }

namespace {

// The end of every tick: nothing that moves or waits, no timer.
void stopWhenIdle(HWND window, bool iconic)
{
    // Faded, the keypad is out of use: its animation waits for the next use.
    if (!clockKeepsTicking(effectsEnabled && !keypadFaded(), iconic, typingModesWait(iconic)))
        stopClockTimer(window);
}

} // namespace

TickPlan planTick(UINT32 n, bool effects, UINT mode)
{
    const bool overKeypad = mode == HOVER_BODY || mode == HOVER_KEY;
    TickPlan plan = {};
    plan.evenTick = n % 2 == 0;
    plan.pointerTest = n % 16 == 0 && effects;
    plan.targetRefresh = n % 16 == 0;
    plan.skinNoise = n % 4 == 0 && effects;
    plan.backBufferRefresh = plan.evenTick;
    plan.idleSpinStep = plan.evenTick && effects && overKeypad;
    plan.bandOffset = (n & 7) * 8;
    plan.hoverSpinStep = effects && overKeypad;
    plan.keyRepaints = effects;
    return plan;
}

bool pointIsInside(POINT point, const RECT &rect)
{
    return point.x >= rect.left && point.x < rect.right && point.y >= rect.top &&
           point.y < rect.bottom;
}

void updateHoverMode(HWND window)
{
    POINT pointer;
    RECT rect;
    // Without a position or a rectangle the mode stays as it is for this tick.
    if (!GetCursorPos(&pointer) || !GetWindowRect(window, &rect))
        return;
    hoverMode =
        nextHoverMode(pointIsInside(pointer, rect) ? HOVER_POINTER_INSIDE : HOVER_POINTER_OUTSIDE,
                      hoverMode, effectsEnabled);
}

void CALLBACK onAnimationTick(HWND window, UINT, UINT_PTR, DWORD)
{
    // A minimized keypad shows nothing and draws nothing, not even random
    // draws into memory: restored, it goes on from where it stood, and the
    // whole of its frame is shown. Its typing modes see it minimized once.
    if (IsIconic(window)) {
        stepTypingModes(window, true);
        forgetShownFrame();
        stopWhenIdle(window, true);
        return;
    }
    const UINT32 n = ++tickCount;
    TickPlan plan = planTick(n, effectsEnabled, hoverMode);
    if (plan.pointerTest) {
        updateHoverMode(window);
        plan = planTick(n, effectsEnabled, hoverMode); // later steps see the new mode
    }
    if (plan.targetRefresh)
        refreshTargetWindow();
    if (plan.skinNoise)
        addSkinNoise();
    if (plan.backBufferRefresh)
        refreshBackBuffer();
    if (plan.idleSpinStep)
        idleSpin = stepSpin(idleSpin);
    drawBands(plan.bandOffset);
    if (plan.hoverSpinStep)
        hoverSpin = stepSpin(hoverSpin);
    stepTypingModes(window, false);
    // The frame is composed off screen and shown in one copy instead of
    // invalidating and updating 29 windows: the same pixels, but Wine's
    // invalidate-and-paint round trip costs about 0.3 ms a window, and a window
    // drawn in steps shows the steps.
    refreshFrameBody();
    // A key whose mark changed (a rest's progress, the scan's highlight) is shown
    // anew in both builds; the still keypad moves only there.
    const UINT32 marked = takeChangedMarks();
    for (UINT i = 0; i < KEY_COUNT; ++i) {
        const KeyEntry &key = keyTable[i];
        const bool animated = plan.keyRepaints && (key.animSteps != 0 || plan.evenTick);
        // The key a window shows is the one it stores, as for WM_PAINT.
        if (key.window && (animated || (marked >> i & 1)))
            composeKeyFace(keyIndexFromWindow(key.window));
    }
    presentFrame(window);
    stopWhenIdle(window, false);
}
