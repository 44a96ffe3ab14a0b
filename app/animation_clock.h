// The 30 ms clock that drives every movement of the keypad, and the hover
// mode: where the pointer is relative to the keypad.
#pragma once

#include <windows.h>

constexpr UINT_PTR ANIMATION_TIMER_ID = 1;
constexpr UINT ANIMATION_PERIOD_MS = 30;

enum HoverMode : UINT {
    HOVER_OFF = 0,  // effects off
    HOVER_AWAY = 1, // pointer away from the keypad
    HOVER_BODY = 2, // pointer over the bare body
    HOVER_KEY = 3,  // pointer over a key
};

// Everything that moves the hover mode. nextHoverMode holds every transition.
enum HoverEvent : UINT {
    HOVER_AT_START,
    HOVER_ON_BODY_HIT,     // the keypad's hit test found its own client area
    HOVER_ON_KEY_HIT,      // a key window's hit test
    HOVER_POINTER_OUTSIDE, // the clock's pointer test: outside the window rectangle
    HOVER_POINTER_INSIDE,  // the clock's pointer test: inside it
};

extern UINT hoverMode; // HoverMode
extern UINT32 tickCount;
extern UINT idleSpin; // degrees, 0 to 355 in steps of 5
extern UINT hoverSpin;

UINT nextHoverMode(HoverEvent event, UINT mode, bool effects);
UINT stepSpin(UINT angle);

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
