#include "input/key_windows.h"

#include <windowsx.h>

#include "input/click_work.h"
#include "input/key_accessible.h"
#include "input/key_press.h"
#include "input/key_repeat.h"
#include "input/keystroke.h"
#include "input/switch_hook.h"
#include "input/tick_request.h"
#include "input/typing_modes.h"
#include "keys/app_instance.h"
#include "keys/key_table.h"
#include "render/hover_mode.h"
#include "render/key_face.h"
#include "render/screen_scale.h"
#include "res/resource_ids.h"

HWND keypadWindow;

namespace {

constexpr UINT PRESS_STEPS = 5;
HWND leaveWatched; // the window whose pointer leave is asked for
UINT buttonDownKey = NO_KEY; // the key whose button went down and holds the pointer

LRESULT storeKeyIndex(HWND window, LPARAM lParam)
{
    const CREATESTRUCTW *create = reinterpret_cast<const CREATESTRUCTW *>(lParam);
    UINT index = *static_cast<const UINT *>(create->lpCreateParams);
    // The slot held 0 before, so only the error code tells a failed store.
    SetLastError(0);
    SetWindowLongPtrW(window, GWLP_USERDATA, static_cast<LONG_PTR>(index));
    return GetLastError() == 0 ? 1 : 0;
}

void dispatchKey(UINT code)
{
    switch (code) {
    case KEYCMD_ABOUT:
        SendMessageW(keypadWindow, WM_COMMAND, MAINCMD_ABOUT, 0);
        break;
    case KEYCMD_EXIT:
        // Posted, so the keypad (and this key window) outlive this handler.
        PostMessageW(keypadWindow, WM_COMMAND, MAINCMD_EXIT, 0);
        break;
    case KEYCMD_MINIMIZE:
        // The system's minimize, as the taskbar's: not CloseWindow, which minimizes
        // a keypad that its open box keeps disabled, the box left on the screen.
        SendMessageW(keypadWindow, WM_SYSCOMMAND, SC_MINIMIZE, 0);
        break;
    default:
        sendKeystroke(code);
        break;
    }
}

} // namespace

int createKeyWindows(HWND parent)
{
    for (UINT i = 0; i < KEY_COUNT; ++i) {
        UINT index = i;
        HWND window =
            CreateWindowExW(0, KEY_CLASS_NAME, keyName(i), WS_CHILD | WS_VISIBLE,
                            toScreen(keyTable[i].x), toScreen(keyTable[i].y), toScreen(KEY_SIZE),
                            toScreen(KEY_SIZE), parent, nullptr, appInstance, &index);
        if (!window)
            return 0;
        keyTable[i].window = window;
    }
    return 1;
}

void placeKeyWindows()
{
    for (const KeyEntry &key : keyTable) {
        if (key.window)
            SetWindowPos(key.window, nullptr, toScreen(key.x), toScreen(key.y), toScreen(KEY_SIZE),
                         toScreen(KEY_SIZE), SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

void watchPointerLeave(HWND window, DWORD flags)
{
    // Asked once per window the pointer is on, not on every move: each call
    // is a trip to the server.
    if (window == leaveWatched)
        return;
    TRACKMOUSEEVENT track = {sizeof track, flags, window, HOVER_DEFAULT};
    if (TrackMouseEvent(&track))
        leaveWatched = window;
}

void pointerLeft(HWND window)
{
    if (window == leaveWatched)
        leaveWatched = nullptr;
    if (keypadWindow)
        PostMessageW(keypadWindow, KEYPADMSG_POINTER_LEFT, 0, 0);
}

void onKeyHitTest(UINT index)
{
    requestTicks();
    onPointerOverKey(index);
    hoveredKey = index;
    hoverMode = nextHoverMode(HOVER_ON_KEY_HIT, hoverMode, effectsEnabled);
    if (keyTable[index].anim == ANIM_IDLE) {
        keyTable[index].anim = ANIM_HOVERED;
        hoverSpin = idleSpin; // the hovered figure spins on from where the idle ones stand
    }
}

void onKeyPress(UINT index)
{
    keyTable[index].anim = ANIM_PRESSED;
    keyTable[index].animSteps = PRESS_STEPS;
    requestTicks();
}

void onKeyRelease(UINT index)
{
    keyTable[index].anim = ANIM_RELEASED;
    keyTable[index].animSteps = PRESS_STEPS;
    requestTicks();
}

// Every press, whatever makes it: the application the user touched last is the
// target, even one switched to since the last refresh, and it comes back to the
// foreground before the key goes up.
void pressKeyDown(UINT index)
{
    refreshTargetWindow();
    SetForegroundWindow(targetWindow);
    onKeyPress(index);
}

void onKeyButtonDown(UINT index)
{
    beginClickWork();
    pressKeyDown(index);
    // The key holds the pointer until its button comes up, wherever that is:
    // the release always comes back here and ends the press, and a release
    // without its press (a menu or a box took the press) finds none to end.
    // Taken once the target is in front: the front leaving a keypad that had
    // it may cancel what the keypad's thread held. Only with the button held:
    // a press another program sent alone would keep the pointer from every
    // hit test of the keypad until some later release.
    if (primaryButtonDown())
        SetCapture(keyTable[index].window);
    buttonDownKey = index;
    startKeyRepeat(index);
    onKeyClicked(index);
    endClickWork();
}

// What the key does once it is released: types it or runs its command, as one
// piece of work.
void runKey(UINT index)
{
    if (keyTable[index].code == KEYCMD_ABOUT) {
        // The box runs a message loop of its own until it is closed: no part of the click.
        dispatchKey(keyTable[index].code);
        return;
    }
    beginClickWork();
    dispatchKey(keyTable[index].code);
    endClickWork();
}

namespace {

// Ends the press of the key that holds the pointer; answers that key, or
// NO_KEY when no press was under way.
UINT endButtonPress()
{
    const UINT pressed = buttonDownKey;
    buttonDownKey = NO_KEY; // first: letting the pointer go tells this key so
    if (pressed != NO_KEY && GetCapture() == keyTable[pressed].window)
        ReleaseCapture();
    return pressed;
}

// The key under the released button: none over the body, another window or
// a key that another window covers.
UINT keyUnderRelease(HWND window, LPARAM lParam)
{
    POINT point = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
    RECT client;
    // Let go where it went down, or sent to this key by another program.
    if (GetClientRect(window, &client) && PtInRect(&client, point))
        return keyIndexFromWindow(window);
    if (!ClientToScreen(window, &point))
        return NO_KEY;
    HWND under = WindowFromPoint(point);
    const UINT index = keyIndexFromWindow(under);
    return under && keyTable[index].window == under ? index : NO_KEY;
}

} // namespace

void onKeyButtonUp(HWND window, LPARAM lParam)
{
    // A release acts only when it ends a press on a key of a keypad still taking
    // input. A press on one key released over another types the other, as the
    // key under the released button; released elsewhere, it types nothing.
    const UINT pressed = endButtonPress();
    if (pressed == NO_KEY)
        return;
    const UINT index = IsWindowEnabled(keypadWindow) ? keyUnderRelease(window, lParam) : NO_KEY;
    if (index != pressed) // let go elsewhere: it no longer shows held down
        onKeyRelease(pressed);
    if (index == NO_KEY) {
        stopKeyRepeat();
        return;
    }
    const bool repeated = endKeyRepeat(index);
    onKeyRelease(index);
    if (!repeated) // a key that has typed itself while held adds nothing at its release
        runKey(index);
}

void onKeyCaptureLost(UINT index)
{
    // A menu, a box or the system took the pointer: the press is over, and
    // its release, which now goes elsewhere, types nothing.
    if (index != buttonDownKey)
        return;
    buttonDownKey = NO_KEY;
    stopKeyRepeat();
    onKeyRelease(index);
}

void pressKeyOnce(UINT index)
{
    beginClickWork();
    pressKeyDown(index);
    endClickWork();
    onKeyRelease(index);
    runKey(index);
}

LRESULT CALLBACK keyWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (deferredPastClick(window, message, wParam, lParam))
        return 0;
    switch (message) {
    case WM_CREATE:
        return storeKeyIndex(window, lParam);
    case WM_CLOSE:
        return 0; // a key goes only with the keypad; another program may send this
    case WM_DESTROY:
        stopKeyRepeat();
        PostQuitMessage(0);
        return 0;
    case WM_PAINT:
        paintKeyFace(window);
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE; // the keystroke must reach the user's application
    case WM_TIMER:
        if (wParam == KEY_REPEAT_TIMER_ID)
            onKeyRepeatTimer(keyIndexFromWindow(window));
        return 0;
    case WM_NCHITTEST:
        onKeyHitTest(keyIndexFromWindow(window));
        break;
    case WM_MOUSEMOVE:
        // Not in the hit test: Wine's TrackMouseEvent hit-tests the window again.
        watchPointerLeave(window, TME_LEAVE);
        break;
    case WM_MOUSELEAVE:
        pointerLeft(window);
        return 0;
    case WM_LBUTTONDOWN:
        // While scanning, a button anywhere on the keypad is the switch, not a click.
        if (typingMode == TYPING_SCAN)
            SendMessageW(keypadWindow, KEYPADMSG_SWITCH, SWITCH_BUTTON, 0);
        else
            onKeyButtonDown(keyIndexFromWindow(window));
        break;
    case WM_LBUTTONUP:
        // In every way of typing: a press made before scanning was chosen ends here too.
        onKeyButtonUp(window, lParam);
        break;
    case WM_CAPTURECHANGED:
        onKeyCaptureLost(keyIndexFromWindow(window));
        return 0;
    case WM_GETOBJECT:
        // Screen readers, voice control and switch access find the key through this.
        if (static_cast<LONG>(lParam) == OBJID_CLIENT)
            return answerKeyAccessible(window, wParam);
        break;
    case KEYMSG_PRESS:
        pressKeyOnce(keyIndexFromWindow(window));
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
