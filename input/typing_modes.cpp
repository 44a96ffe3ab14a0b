#include "input/typing_modes.h"

#include "input/key_press.h"
#include "input/switch_hook.h"
#include "keys/key_marks.h"
#include "keys/key_table.h"
#include "keys/rest_rule.h"
#include "keys/scan_rule.h"
#include "render/screen_scale.h"

UINT typingMode = TYPING_CLICK;
UINT restTimeMs = DEFAULT_REST_MS;
UINT scanStepMs = DEFAULT_SCAN_STEP_MS;
bool keypadMoving;

namespace {

RestState rest = restStart();
bool restAwake; // a rest may be under way: the clock looks at the pointer
DWORD lastRestStep;
ScanState scan = scanWaiting();

void press(UINT index)
{
    // Posted, as an assistive program's press is: it runs from the message loop,
    // never inside a tick, and the key window does it as a click would.
    if (index < KEY_COUNT && keyTable[index].window)
        PostMessageW(keyTable[index].window, KEYMSG_PRESS, 0, 0);
}

UINT keyUnderPointer(HWND keypad)
{
    POINT pointer;
    RECT client;
    if (!GetCursorPos(&pointer) || !ScreenToClient(keypad, &pointer) ||
        !GetClientRect(keypad, &client) || !PtInRect(&client, pointer))
        return NO_KEY;
    return keyAtPoint(toArt(pointer.x), toArt(pointer.y));
}

void showRest(UINT progress)
{
    for (UINT i = 0; i < KEY_COUNT; ++i) {
        KeyMark mark = keyMarks[i];
        mark.restProgress = i == rest.key ? progress : 0;
        setKeyMark(i, mark);
    }
}

// The highlight as the scan stands, told to assistive programs key by key.
void showScan()
{
    for (UINT i = 0; i < KEY_COUNT; ++i) {
        KeyMark mark = keyMarks[i];
        const bool highlighted = scanHighlights(scan, i);
        const bool changed = mark.highlighted != highlighted;
        mark.highlighted = highlighted;
        mark.flashing = scan.phase == SCAN_FLASH && scan.picked == i;
        setKeyMark(i, mark);
        if (changed && keyTable[i].window)
            NotifyWinEvent(EVENT_OBJECT_STATECHANGE, keyTable[i].window, OBJID_CLIENT,
                           CHILDID_SELF);
    }
}

void stepRestTyping(HWND keypad, bool iconic)
{
    const DWORD now = GetTickCount();
    const DWORD elapsed = now - lastRestStep;
    lastRestStep = now;
    // No rest counts while the keypad is dragged or minimized, or while a modal
    // box such as About keeps it from input.
    const bool allowed = !iconic && !keypadMoving && IsWindowEnabled(keypad);
    const RestStep step =
        stepRest(rest, allowed ? keyUnderPointer(keypad) : NO_KEY, elapsed, restTimeMs, allowed);
    showRest(step.progress);
    restAwake = step.waiting;
    press(step.press);
}

void stepScanTyping(bool iconic)
{
    if (iconic) {
        if (scan.phase != SCAN_WAITING) {
            scan = scanWaiting(); // begun again at the first row once it is back
            showScan();
        }
        return;
    }
    const DWORD now = GetTickCount();
    if (scan.phase == SCAN_WAITING) {
        scanStart(scan, now, scanStepMs);
        showScan();
    } else if (scanAdvance(scan, now, scanStepMs)) {
        showScan();
    }
}

} // namespace

void applyTypingMode(HWND keypad)
{
    rest = restStart();
    restAwake = false;
    scan = scanWaiting();
    if (typingMode == TYPING_SCAN) {
        startSwitchHook(keypad);
        stepScanTyping(IsIconic(keypad) || !IsWindowVisible(keypad));
    } else {
        stopSwitchHook();
        showScan();
    }
    showRest(0);
}

void endTypingModes()
{
    stopSwitchHook();
    clearKeyMarks();
}

void stepTypingModes(HWND keypad, bool iconic)
{
    if (typingMode == TYPING_REST && restAwake)
        stepRestTyping(keypad, iconic);
    else if (typingMode == TYPING_SCAN && (scanRunning(scan) || scan.phase == SCAN_WAITING))
        stepScanTyping(iconic);
}

void onPointerOverKey(UINT)
{
    if (typingMode != TYPING_REST || restAwake)
        return;
    restAwake = true;
    lastRestStep = GetTickCount();
}

void onKeyClicked(UINT index)
{
    if (typingMode != TYPING_REST)
        return;
    restClicked(rest, index);
    restAwake = true; // until the pointer leaves the key
    lastRestStep = GetTickCount();
    showRest(0);
}

bool onSwitchPressed()
{
    if (typingMode != TYPING_SCAN)
        return false;
    const UINT picked = scanSwitch(scan, GetTickCount(), scanStepMs);
    showScan();
    press(picked);
    return true;
}
