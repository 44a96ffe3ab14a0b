#include "input/typing_modes.h"

#include "input/key_press.h"
#include "input/switch_hook.h"
#include "input/tick_request.h"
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

// A box's button that a rest presses while the box keeps the keys from input.
HWND restButton;
RestState buttonRest = restStart();
UINT buttonShown;            // the tenths of a second its text counts down, 0 for none
wchar_t buttonText[32];      // its own text
constexpr UINT ON_BUTTON = KEY_COUNT; // no key: the rule gives it the plain rest time

void press(UINT index)
{
    // Posted, as an assistive program's press is: it runs from the message loop,
    // never inside a tick, and the key window does it as a click would.
    if (index < KEY_COUNT && keyTable[index].window)
        PostMessageW(keyTable[index].window, KEYMSG_PRESS, 0, 0);
}

// The key at the pointer's place, whatever may lie over it.
UINT keyBeneath(HWND keypad, POINT pointer)
{
    RECT client;
    if (!ScreenToClient(keypad, &pointer) || !GetClientRect(keypad, &client) ||
        !PtInRect(&client, pointer))
        return NO_KEY;
    return keyAtPoint(toArt(pointer.x), toArt(pointer.y));
}

// The key the pointer is on: none where another window covers the keypad.
UINT keyUnderPointer(HWND keypad)
{
    POINT pointer;
    if (!GetCursorPos(&pointer) || GetAncestor(WindowFromPoint(pointer), GA_ROOT) != keypad)
        return NO_KEY;
    return keyBeneath(keypad, pointer);
}

// The rest's countdown in the button's text, in tenths of a second.
void showButtonRest(UINT progress)
{
    UINT tenths = 0;
    if (progress) {
        const DWORD span = restNeededMs(ON_BUTTON, restTimeMs) - REST_LOCK_ON_MS;
        tenths = ((REST_PROGRESS_FULL - progress) * span / REST_PROGRESS_FULL + 99) / 100;
    }
    if (tenths == buttonShown)
        return;
    buttonShown = tenths;
    wchar_t text[48];
    if (tenths)
        wsprintfW(text, L"%s %u.%u", buttonText, tenths / 10, tenths % 10);
    SetWindowTextW(restButton, tenths ? text : buttonText);
}

// A rest on the box's button presses it; the key beneath the pointer then
// types only once the pointer has left it.
void stepButtonRest(HWND keypad, DWORD elapsed)
{
    POINT pointer;
    const bool on = GetCursorPos(&pointer) && WindowFromPoint(pointer) == restButton;
    const RestStep step =
        stepRest(buttonRest, on ? ON_BUTTON : NO_KEY, elapsed, restTimeMs, true);
    showButtonRest(step.progress);
    if (step.press == NO_KEY)
        return;
    restClicked(rest, keyBeneath(keypad, pointer));
    PostMessageW(GetParent(restButton), WM_COMMAND,
                 MAKEWPARAM(GetDlgCtrlID(restButton), BN_CLICKED),
                 reinterpret_cast<LPARAM>(restButton));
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
    // box such as About is there: the keypad is enabled again before the box has
    // gone, and a box still on the screen is no pointer leaving the key.
    const bool allowed = !iconic && !keypadMoving && IsWindowEnabled(keypad) && !restButton;
    const RestStep step =
        stepRest(rest, allowed ? keyUnderPointer(keypad) : NO_KEY, elapsed, restTimeMs, allowed);
    showRest(step.progress);
    restAwake = step.waiting;
    press(step.press);
    if (restButton)
        stepButtonRest(keypad, elapsed);
}

// The scan steps by itself, or is about to start: not while paused.
bool scanMoves() { return scanRunning(scan) || scan.phase == SCAN_WAITING; }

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
    requestTicks(); // a scan to start, or marks to clear
}

void endTypingModes()
{
    stopSwitchHook();
    clearKeyMarks();
}

void stepTypingModes(HWND keypad, bool iconic)
{
    if (typingMode == TYPING_REST && (restAwake || restButton))
        stepRestTyping(keypad, iconic);
    else if (typingMode == TYPING_SCAN && scanMoves())
        stepScanTyping(iconic);
}

bool typingModesWait(bool iconic)
{
    // Minimized, no rest counts and the scan waits to start again, but a box's
    // button can still be rested on.
    if (typingMode == TYPING_REST)
        return restButton || (restAwake && !iconic);
    if (typingMode == TYPING_SCAN)
        return !iconic && scanMoves();
    return false;
}

void onPointerOverKey(UINT)
{
    // The hit test that tells of the pointer has asked for ticks already.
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
    restAwake = true; // until the pointer leaves the key; the press asked for ticks
    lastRestStep = GetTickCount();
    showRest(0);
}

void restOnButton(HWND button)
{
    restButton = button;
    buttonRest = restStart();
    buttonShown = 0;
    buttonText[0] = 0;
    if (button)
        GetWindowTextW(button, buttonText, ARRAYSIZE(buttonText));
    lastRestStep = GetTickCount();
    if (button)
        requestTicks();
}

bool onSwitchPressed()
{
    if (typingMode != TYPING_SCAN)
        return false;
    const UINT picked = scanSwitch(scan, GetTickCount(), scanStepMs);
    showScan();
    press(picked);
    requestTicks(); // a paused scan starts again; a pick flashes
    return true;
}
