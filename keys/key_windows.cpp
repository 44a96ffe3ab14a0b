#include "keys/key_windows.h"

#include "app/keypad_app.h"
#include "keys/key_table.h"
#include "keys/keystroke.h"
#include "render/animation_clock.h"
#include "render/key_face.h"
#include "render/screen_scale.h"
#include "res/resource_ids.h"

namespace {

constexpr UINT PRESS_STEPS = 5;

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
        CloseWindow(keypadWindow);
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
            CreateWindowExW(0, KEY_CLASS_NAME, L"Text", WS_CHILD | WS_VISIBLE,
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

void onKeyHitTest(UINT index)
{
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
}

void onKeyRelease(UINT index)
{
    keyTable[index].anim = ANIM_RELEASED;
    keyTable[index].animSteps = PRESS_STEPS;
}

LRESULT CALLBACK keyWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_CREATE:
        return storeKeyIndex(window, lParam);
    case WM_CLOSE:
        return 0; // a key goes only with the keypad; another program may send this
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    case WM_PAINT:
        paintKeyFace(window);
        return 0;
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE; // the keystroke must reach the user's application
    case WM_NCHITTEST:
        onKeyHitTest(keyIndexFromWindow(window));
        break;
    case WM_LBUTTONDOWN:
        // The target comes back to the foreground before the button comes up.
        SetForegroundWindow(targetWindow);
        onKeyPress(keyIndexFromWindow(window));
        break;
    case WM_LBUTTONUP: {
        UINT index = keyIndexFromWindow(window);
        onKeyRelease(index);
        dispatchKey(keyTable[index].code);
        break;
    }
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
