#include "input/typing_modes.h"

#include "input/key_accessible.h"
#include "input/key_delivery.h"
#include "input/key_press.h"
#include "input/switch_hook.h"
#include "input/tick_request.h"
#include "keys/key_marks.h"
#include "keys/key_table.h"
#include "keys/rest_rule.h"
#include "keys/scan_rule.h"
#include "keys/texts.h"
#include "render/screen_scale.h"
#include "res/resource_ids.h"

UINT typingMode = TYPING_CLICK;
UINT restTimeMs = DEFAULT_REST_MS;
UINT scanStepMs = DEFAULT_SCAN_STEP_MS;
UINT switchChoice = SWITCH_SPACE;
bool keypadMoving;

namespace {

// Rests and the scan work one surface at a time: the keys, or an open box's buttons.
RestState rest = restStart();
bool restAwake; // a rest may be under way: the clock looks at the pointer
DWORD lastRestStep;
ScanState scan = scanWaiting();

// The box's buttons as targets. Their indices lie above the keys' so that the
// rest rule gives them the plain rest time.
constexpr UINT BOX_TARGET_BASE = 32;
struct BoxTarget {
    HWND button;
    UINT row;
    WNDPROC procedure; // its own, behind the one that answers assistive programs
    wchar_t text[64];  // its own text, which a rest's countdown follows
    bool hot;          // as assistive programs were last told
};
HWND box;
BoxTarget targets[BOX_MAX_TARGETS];
UINT targetCount;
UINT countdownTarget = NO_KEY; // the target whose text counts down, and in what
UINT countdownTenths;

ScanState keypadScan() { return scanWaiting(keypadScanShape(), switchChoice == SWITCH_TWO); }

// The keypad a box belongs to.
HWND keypadOf(HWND dialog) { return GetWindow(dialog, GW_OWNER); }

void press(UINT index, UINT means)
{
    // Posted, as an assistive program's press is: it runs from the message loop,
    // never inside a tick, and the key window or the box does it as a click would.
    if (box) {
        const UINT i = index - BOX_TARGET_BASE;
        if (index >= BOX_TARGET_BASE && i < targetCount)
            PostMessageW(box, BOXMSG_PRESS, GetDlgCtrlID(targets[i].button), means);
        return;
    }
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

UINT targetOf(HWND button)
{
    for (UINT i = 0; i < targetCount; ++i) {
        if (targets[i].button == button)
            return BOX_TARGET_BASE + i;
    }
    return NO_KEY;
}

UINT targetUnderPointer()
{
    POINT pointer;
    return GetCursorPos(&pointer) ? targetOf(WindowFromPoint(pointer)) : NO_KEY;
}

// The target at the pointer's place, by where the buttons stand: a box that
// is about to appear shows nothing there yet.
UINT targetBeneathPointer()
{
    POINT pointer;
    RECT rect;
    for (UINT i = 0; GetCursorPos(&pointer) && i < targetCount; ++i) {
        if (GetWindowRect(targets[i].button, &rect) && PtInRect(&rect, pointer))
            return BOX_TARGET_BASE + i;
    }
    return NO_KEY;
}

// A rest's countdown in the rested button's text, in tenths of a second.
void showBoxRest(UINT progress)
{
    UINT tenths = 0;
    if (progress) {
        const DWORD span = restNeededMs(rest.key, restTimeMs) - REST_LOCK_ON_MS;
        tenths = ((REST_PROGRESS_FULL - progress) * span / REST_PROGRESS_FULL + 99) / 100;
    }
    const UINT target = tenths ? rest.key : NO_KEY;
    if (target == countdownTarget && tenths == countdownTenths)
        return;
    if (countdownTarget != NO_KEY && countdownTarget != target) {
        const BoxTarget &last = targets[countdownTarget - BOX_TARGET_BASE];
        SetWindowTextW(last.button, last.text);
    }
    countdownTarget = target;
    countdownTenths = tenths;
    if (target == NO_KEY)
        return;
    const BoxTarget &shown = targets[target - BOX_TARGET_BASE];
    wchar_t text[TEXT_CAPACITY];
    formatText(text, IDS_REST_COUNTDOWN, shown.text, tenths / 10, tenths % 10);
    SetWindowTextW(shown.button, text);
}

void showRest(UINT progress)
{
    if (box) {
        showBoxRest(progress);
        return;
    }
    for (UINT i = 0; i < KEY_COUNT; ++i) {
        KeyMark mark = keyMarks[i];
        mark.restProgress = i == rest.key ? progress : 0;
        setKeyMark(i, mark);
    }
}

// The highlight as the scan stands, told to assistive programs button by button.
void showBoxScan()
{
    for (UINT i = 0; i < targetCount; ++i) {
        BoxTarget &target = targets[i];
        const bool hot = scanHighlights(scan, BOX_TARGET_BASE + i);
        if (hot == target.hot)
            continue;
        target.hot = hot;
        NotifyWinEvent(EVENT_OBJECT_STATECHANGE, target.button, OBJID_CLIENT, CHILDID_SELF);
    }
    InvalidateRect(box, nullptr, TRUE); // the box draws the frame
}

// The highlight as the scan stands, told to assistive programs key by key.
void showScan()
{
    if (box) {
        showBoxScan();
        return;
    }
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
    UINT under = NO_KEY;
    bool allowed = true;
    if (box) {
        // A dialog is shown only once its loop first finds the queue empty:
        // a tick before that goes by where its buttons will stand.
        under = IsWindowVisible(box) ? targetUnderPointer() : targetBeneathPointer();
    } else {
        // No rest counts while the keypad is dragged or minimized, or disabled
        // by a box of the system's.
        allowed = !iconic && !keypadMoving && IsWindowEnabled(keypad);
        if (allowed)
            under = keyUnderPointer(keypad);
    }
    const RestStep step = stepRest(rest, under, elapsed, restTimeMs, allowed);
    showRest(step.progress);
    restAwake = step.waiting;
    press(step.press, PRESS_BY_REST);
}

// The scan steps by itself, or is about to start: not while paused, nor while
// it waits for two switches to step it.
bool scanMoves() { return scanMovesByItself(scan) || scan.phase == SCAN_WAITING; }

void stepScanTyping(bool iconic)
{
    // A box is worked whatever becomes of the keypad beneath it.
    if (iconic && !box) {
        if (scan.phase != SCAN_WAITING) {
            scan = keypadScan(); // begun again at the first row once it is back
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

// The surface's scan from its first row, and no rest under way on it.
void startSurface(HWND keypad)
{
    const UINT spent = rest.spent;
    rest = restStart();
    rest.spent = spent;
    restAwake = typingMode == TYPING_REST; // the pointer may rest on the surface already
    lastRestStep = GetTickCount();
    scan = keypadScan();
    if (box) {
        UINT columns[SCAN_MAX_ROWS] = {};
        for (UINT i = 0; i < targetCount; ++i) {
            if (targets[i].row < SCAN_MAX_ROWS)
                ++columns[targets[i].row];
        }
        ScanShape shape = rowsScanShape(columns, SCAN_MAX_ROWS);
        for (UINT &first : shape.first)
            first += BOX_TARGET_BASE; // the targets' own numbers
        scan = scanWaiting(shape, switchChoice == SWITCH_TWO);
    }
    if (typingMode == TYPING_SCAN)
        stepScanTyping(!box && (IsIconic(keypad) || !IsWindowVisible(keypad)));
    else
        showScan();
    showRest(0);
    requestTicks(); // a scan to start, a rest to watch, or marks to clear
}

LRESULT CALLBACK boxButtonProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    const UINT index = targetOf(window) - BOX_TARGET_BASE;
    // Gone from the targets while a message was on its way: no procedure to call.
    if (index >= targetCount)
        return DefWindowProcW(window, message, wParam, lParam);
    // Screen readers and switch programs hear of the highlight, as on the keys.
    if (message == WM_GETOBJECT && static_cast<LONG>(lParam) == OBJID_CLIENT)
        return answerButtonAccessible(window, wParam, boxButtonHot);
    return CallWindowProcW(targets[index].procedure, window, message, wParam, lParam);
}

void releaseTargets()
{
    showBoxRest(0);
    for (UINT i = 0; i < targetCount; ++i) {
        if (IsWindow(targets[i].button))
            SetWindowLongPtrW(targets[i].button, GWLP_WNDPROC,
                              reinterpret_cast<LONG_PTR>(targets[i].procedure));
    }
    targetCount = 0;
}

} // namespace

void applyTypingMode(HWND keypad)
{
    stopSwitchHook(); // the keys it takes may have changed
    if (typingMode == TYPING_SCAN) {
        startSwitchHook(keypad, switchKeysOf(switchChoice));
        lookAtForeground(GetForegroundWindow()); // the hook's thread tells of the next ones
    }
    rest = restStart();
    startSurface(keypad);
}

void endTypingModes()
{
    stopSwitchHook();
    releaseTargets();
    box = nullptr;
    clearKeyMarks();
}

void stepTypingModes(HWND keypad, bool iconic)
{
    if (typingMode == TYPING_REST && (restAwake || box))
        stepRestTyping(keypad, iconic);
    else if (typingMode == TYPING_SCAN && scanMoves())
        stepScanTyping(iconic);
}

bool typingModesWait(bool iconic)
{
    // Minimized, no rest counts and the scan waits to start again, but a box
    // can still be worked.
    if (typingMode == TYPING_REST)
        return box || (restAwake && !iconic);
    if (typingMode == TYPING_SCAN)
        return (box || !iconic) && scanMoves();
    return false;
}

void onTicksResumed()
{
    // A rest counts from now, and the first tick looks where the pointer is: a
    // keypad shown again under a still pointer hears of no hover.
    lastRestStep = GetTickCount();
    restAwake = restAwake || typingMode == TYPING_REST;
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
    if (typingMode != TYPING_REST || box)
        return;
    restClicked(rest, index);
    restAwake = true; // until the pointer leaves the key; the press asked for ticks
    lastRestStep = GetTickCount();
    showRest(0);
}

bool onSwitchPressed(bool steps, UINT means)
{
    if (typingMode != TYPING_SCAN)
        return false;
    UINT picked = SCAN_NOTHING;
    if (steps) {
        scanStep(scan, GetTickCount(), scanStepMs);
        if (box)
            PostMessageW(box, BOXMSG_STEPPED, 0, 0); // a Keep may wait for both switches
    } else {
        picked = scanSwitch(scan, GetTickCount(), scanStepMs);
    }
    showScan();
    if (picked != SCAN_NOTHING)
        press(picked, means);
    requestTicks(); // a paused scan starts again; a pick flashes
    return true;
}

void setBoxTargets(HWND newBox, const HWND *buttons, const UINT *rows, UINT count)
{
    if (!box) {
        // The keys let go of their marks: the box's buttons take their place.
        scan = keypadScan();
        showScan();
        rest = restStart();
        showRest(0);
    }
    releaseTargets();
    box = newBox;
    for (UINT i = 0; i < count && i < BOX_MAX_TARGETS; ++i) {
        BoxTarget &target = targets[targetCount++];
        target = {};
        target.button = buttons[i];
        target.row = rows[i];
        GetWindowTextW(buttons[i], target.text, ARRAYSIZE(target.text));
        target.procedure = reinterpret_cast<WNDPROC>(
            SetWindowLongPtrW(buttons[i], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(boxButtonProc)));
    }
    // Whatever the pointer rests on as the box appears was not chosen there.
    restClicked(rest, targetBeneathPointer());
    startSurface(keypadOf(newBox));
}

void clearBoxTargets(HWND oldBox)
{
    if (!box || box != oldBox)
        return;
    releaseTargets();
    box = nullptr;
    HWND keypad = keypadOf(oldBox);
    // However the box was closed, the key beneath the pointer types only once
    // the pointer has left it: it was the box's place that the pointer rested on.
    POINT pointer;
    rest = restStart();
    if (GetCursorPos(&pointer))
        restClicked(rest, keyBeneath(keypad, pointer));
    startSurface(keypad);
}

UINT boxHighlightedRow() { return box ? scanHighlightedRow(scan) : SCAN_NOTHING; }

HWND boxHighlightedButton()
{
    if (!box || scan.phase != SCAN_KEYS)
        return nullptr;
    for (UINT i = 0; i < targetCount; ++i) {
        if (scanHighlights(scan, BOX_TARGET_BASE + i))
            return targets[i].button;
    }
    return nullptr;
}

bool boxButtonHot(HWND button)
{
    const UINT index = targetOf(button);
    return box && index != NO_KEY && scanHighlights(scan, index);
}
