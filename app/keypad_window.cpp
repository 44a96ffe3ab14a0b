#include "app/keypad_window.h"

#include "app/about_box.h"
#include "app/animation_clock.h"
#include "app/colour_change.h"
#include "app/idle_fade.h"
#include "app/key_notice.h"
#include "app/keypad_hotkey.h"
#include "app/saved_position.h"
#include "app/settings.h"
#include "app/settings_box.h"
#include "app/start_with_windows.h"
#include "input/click_work.h"
#include "input/key_accessible.h"
#include "input/key_delivery.h"
#include "input/key_repeat.h"
#include "input/key_windows.h"
#include "input/switch_hook.h"
#include "input/tick_request.h"
#include "input/typing_modes.h"
#include "keys/build_settings.h"
#include "keys/key_table.h"
#include "keys/keypad_geometry.h"
#include "render/background_effects.h"
#include "render/drawing_surfaces.h"
#include "render/frame_present.h"
#include "render/hover_mode.h"
#include "render/palette.h"
#include "render/screen_scale.h"
#include "res/resource_ids.h"

#include <windowsx.h>

namespace {

// The foreground when the window menu opened: another one closes the menu,
// looked for this often.
HWND foregroundAtMenu;
constexpr UINT MENU_WATCH_MS = 100;

// A press that the system answers with a beep (and, on Windows, a flash of
// the box) on a window that a box keeps disabled.
bool isButtonPress(UINT mouseMessage)
{
    return mouseMessage == WM_LBUTTONDOWN || mouseMessage == WM_RBUTTONDOWN ||
           mouseMessage == WM_MBUTTONDOWN || mouseMessage == WM_XBUTTONDOWN;
}

void resizeKeepingCorner(HWND window)
{
    const int width = toScreen(KEYPAD_WIDTH);
    const int height = toScreen(KEYPAD_HEIGHT);
    if (IsIconic(window)) {
        // The size it comes back at when restored.
        WINDOWPLACEMENT placement = {};
        placement.length = sizeof placement;
        if (GetWindowPlacement(window, &placement)) {
            placement.rcNormalPosition.right = placement.rcNormalPosition.left + width;
            placement.rcNormalPosition.bottom = placement.rcNormalPosition.top + height;
            placement.showCmd = SW_SHOWMINNOACTIVE;
            SetWindowPlacement(window, &placement);
        }
    } else {
        SetWindowPos(window, nullptr, 0, 0, width, height,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
}

} // namespace

void onKeypadCreate(HWND window)
{
    initKeyTable();
    loadKeyGlyphs();
    HDC windowDc = createDrawingSurfaces(window);
    forgetBackBuffer();
    forgetShownFrame(); // a new window has shown nothing yet
    initPalette();
    ReleaseDC(window, windowDc);
    createKeyWindows(window);
    applyHotkeyChoice(window); // before the menu, which says whether another program holds it
    addSettingsMenu(window);
    applyFadeChoice(window);
    setTickRequestHandler(onTicksRequested);
    setKeyNoticeHandler(onKeyNotice);
    startClockTimer(window); // the first frame, then only what moves
}

void onKeypadPaint(HWND window)
{
    paintKeypad(window);
    forgetShownFrame(); // the system repaints when what it showed was lost
}

void rememberPosition(HWND window)
{
    if constexpr (BUILD_REMEMBERS_POSITION) {
        // A minimized window's rectangle is the icon's: keep the position read at start.
        RECT rect;
        if (!IsIconic(window) && GetWindowRect(window, &rect)) {
            savedPosition.left = rect.left;
            savedPosition.top = rect.top;
        }
        storeSavedPosition();
    }
}

void onTicksRequested()
{
    startClockTimer(keypadWindow);
    keypadInUse(keypadWindow);
}

void onKeypadDestroy(HWND window)
{
    setTickRequestHandler(nullptr);
    setKeyNoticeHandler(nullptr);
    closeKeyNotice();
    stopClockTimer(window);
    KillTimer(window, FADE_TIMER_ID);
    releaseHotkey(window);
    endTypingModes();
    releaseDrawingSurfaces();
    freeKeyGlyphs();
    rememberPosition(window);
}

void onKeypadEndSession(HWND window, WPARAM ending)
{
    // The session ends the process right after this message, with no destruction.
    if (ending)
        rememberPosition(window);
}

LRESULT onKeypadHitTest(HWND window, WPARAM wParam, LPARAM lParam)
{
    LRESULT hit = DefWindowProcW(window, WM_NCHITTEST, wParam, lParam);
    if (hit != HTCLIENT)
        return hit;
    requestTicks();
    hoverMode = nextHoverMode(HOVER_ON_BODY_HIT, hoverMode, effectsEnabled);
    if (hoveredKey != NO_KEY)
        keyTable[hoveredKey].anim = ANIM_IDLE;
    hoveredKey = NO_KEY;
    return HTCAPTION; // the bare body drags the keypad
}

void onKeypadPointerLeft(HWND window)
{
    // Onto a key, or off the keypad: the effects follow at once, with no
    // timer needed to notice.
    updateHoverMode(window);
    requestTicks();
}

HRGN makeKeypadRegion(UINT scale)
{
    // A round-rect region leaves out its right column and bottom row: one more
    // on each makes the region cover the whole 350 x 245 keypad.
    HRGN region = CreateRoundRectRgn(0, 0, KEYPAD_WIDTH + 1, KEYPAD_HEIGHT + 1, CORNER_ELLIPSE,
                                     CORNER_ELLIPSE);
    if (scale == 1 || !region)
        return region;
    // Each rectangle of the shape, grown: its edges lie between pixels, so the
    // grown shape is every pixel of the old one as a block, no smoothing. The
    // shape is a few dozen rectangles, one per row of the corners.
    union {
        RGNDATA data;
        BYTE bytes[sizeof(RGNDATAHEADER) + 128 * sizeof(RECT)];
    } shape;
    const DWORD size = GetRegionData(region, sizeof shape, &shape.data);
    if (size == 0 || size > sizeof shape) {
        DeleteObject(region);
        return nullptr;
    }
    DeleteObject(region);
    RECT *rects = reinterpret_cast<RECT *>(shape.data.Buffer);
    const LONG k = static_cast<LONG>(scale);
    for (DWORD i = 0; i < shape.data.rdh.nCount; ++i) {
        rects[i].left *= k;
        rects[i].top *= k;
        rects[i].right *= k;
        rects[i].bottom *= k;
    }
    shape.data.rdh.rcBound = {0, 0, KEYPAD_WIDTH * k, KEYPAD_HEIGHT * k};
    return ExtCreateRegion(nullptr, size, &shape.data);
}

UINT scaleOnMonitor(HMONITOR monitor, UINT dpi)
{
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(monitor, &info))
        return 1;
    return chooseScale(dpi, info.rcWork.right - info.rcWork.left,
                       info.rcWork.bottom - info.rcWork.top, scaleChoice, KEYPAD_WIDTH,
                       KEYPAD_HEIGHT);
}

void rescaleKeypad(HWND window)
{
    const UINT scale =
        scaleOnMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), screenDpi);
    if (scale == screenScale)
        return;
    screenScale = scale;
    resizeKeepingCorner(window);
    reshapeKeypad(window);
}

void reshapeKeypad(HWND window)
{
    // The window takes the new region and deletes the old one.
    SetWindowRgn(window, makeKeypadRegion(screenScale), TRUE);
    placeKeyWindows();
    RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_ALLCHILDREN);
    // A new DPI, too, rescales it while a box is open: the box follows at once.
    showSettingsChoices();
    showAboutAtKeypadSize();
}

POINT placeInWorkArea(const RECT &work, int width, int height, UINT place)
{
    const bool right = place == PLACE_TOP_RIGHT || place == PLACE_BOTTOM_RIGHT;
    const bool bottom = place == PLACE_BOTTOM_LEFT || place == PLACE_BOTTOM_RIGHT;
    if (place == PLACE_MIDDLE)
        return {work.left + (work.right - work.left - width) / 2,
                work.top + (work.bottom - work.top - height) / 2};
    return {right ? work.right - width : work.left, bottom ? work.bottom - height : work.top};
}

void placeKeypad(HWND window, UINT place)
{
    // Minimized, this is the monitor it comes back on, and the place is where.
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    if (!GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info))
        return;
    const int width = toScreen(KEYPAD_WIDTH);
    const int height = toScreen(KEYPAD_HEIGHT);
    const POINT corner = placeInWorkArea(info.rcWork, width, height, place);
    WINDOWPLACEMENT placement = {};
    placement.length = sizeof placement;
    if (IsIconic(window) && GetWindowPlacement(window, &placement)) {
        // Workspace coordinates: they leave out what the taskbar takes of the monitor.
        const int x = corner.x - (info.rcWork.left - info.rcMonitor.left);
        const int y = corner.y - (info.rcWork.top - info.rcMonitor.top);
        placement.rcNormalPosition = {x, y, x + width, y + height};
        placement.showCmd = SW_SHOWMINNOACTIVE;
        SetWindowPlacement(window, &placement);
        return;
    }
    SetWindowPos(window, nullptr, corner.x, corner.y, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

bool applySettingChoice(HWND window, UINT command, bool store)
{
    SettingId id;
    UINT value;
    if (!findSettingCommand(command, id, value))
        return false;
    requestTicks();
    if (id == SETTING_PLACE) {
        placeKeypad(window, value); // the full build keeps it as a dragged keypad's
        return true;
    }
    *setting(id).current = value;
    if (id == SETTING_START) {
        setStartWithWindows(value != 0);
        // What the system's list says, whether or not it took the change.
        *setting(id).current = startsWithWindows() ? 1 : 0;
    }
    checkSettingItem(id);
    if (store)
        storeSetting(id);
    if (id == SETTING_SIZE) {
        rescaleKeypad(window);
    } else if (id == SETTING_TYPING || id == SETTING_SWITCH) {
        applyTypingMode(window);
    } else if (id == SETTING_FADE) {
        applyFadeChoice(window);
    } else if (id == SETTING_HOTKEY) {
        applyHotkeyChoice(window);
        renameSettingItem(id);
    } else if (id == SETTING_DIGITS || id == SETTING_DECIMAL) {
        announceKeyDescriptions(); // the next keystroke reads the choice itself
    }
    if (store)
        keepCommandedSetting(id); // a choice waiting in the box gives way to it
    keypadInUse(window); // a typing mode that forbids fading
    showSettingsChoices();
    return true;
}

bool onKeypadSysCommand(HWND window, WPARAM command)
{
    // The system uses the command's low four bits itself.
    const UINT item = static_cast<UINT>(command & 0xFFF0);
    if (item == SC_RESTORE)
        return onKeypadRestore(window);
    if (item == SETTINGSCMD_BOX) {
        if (mayOpenBox(window))
            showSettingsBox(window);
        return true;
    }
    return applySettingChoice(window, item, true);
}

HWND openBox() { return aboutBox ? aboutBox : settingsBox; }

bool mayOpenBox(HWND window)
{
    if (HWND box = openBox()) {
        SetForegroundWindow(box);
        return false;
    }
    onKeypadRestore(window);
    closeKeyNotice(); // it could lie over the box's rows, where a rest would press nothing
    return true;
}

void onKeypadAbout(HWND window)
{
    // About leads on to Settings: one box at a time, About gone first.
    if (mayOpenBox(window) && showAboutBox(window) == IDC_ABOUT_SETTINGS)
        showSettingsBox(window);
}

void onKeypadSwitch(HWND window, WPARAM what, LPARAM key)
{
    if (typingMode != TYPING_SCAN)
        return;
    // Of two switches, Space steps; the other switch, and a button press, pick.
    const bool steps = what == SWITCH_KEY && switchChoice == SWITCH_TWO && key == VK_SPACE;
    if (!openBox())
        onKeypadRestore(window); // back if minimized, and the scan starts again
    onSwitchPressed(steps, what == SWITCH_KEY ? PRESS_BY_SWITCH_KEY : PRESS_BY_SWITCH_BUTTON);
}

namespace {

void CALLBACK watchMenuForeground(HWND, UINT, UINT_PTR, DWORD)
{
    // A menu tracked for a window not in front does not close when the user
    // goes elsewhere, and Esc goes to the application: it closes when another
    // window comes to the front. Looked at while the menu is open; Wine raises
    // no event for a foreground that changes.
    if (GetForegroundWindow() != foregroundAtMenu)
        EndMenu();
}

} // namespace

void showWindowMenu(HWND window, LPARAM screenPoint)
{
    // Tracked here rather than left to the system: Wine's own right-click on a
    // caption asks its hit test, which calls this captionless body client, and
    // shows no menu. The menu leaves the foreground where it is.
    foregroundAtMenu = GetForegroundWindow();
    const UINT_PTR watch = SetTimer(nullptr, 0, MENU_WATCH_MS, watchMenuForeground);
    const UINT command = static_cast<UINT>(
        TrackPopupMenu(GetSystemMenu(window, FALSE), TPM_RETURNCMD | TPM_RIGHTBUTTON,
                       GET_X_LPARAM(screenPoint), GET_Y_LPARAM(screenPoint), 0, window, nullptr));
    if (watch)
        KillTimer(nullptr, watch);
    if (command) {
        PostMessageW(window, WM_SYSCOMMAND, command, screenPoint);
        return;
    }
    // Wine leaves the press that closed the menu queued, its release taken by
    // the menu: on the body it would start a drag with no end. The press only
    // closed the menu, as on Windows.
    MSG press;
    while (PeekMessageW(&press, window, WM_NCLBUTTONDOWN, WM_NCLBUTTONDBLCLK, PM_REMOVE) ||
           PeekMessageW(&press, window, WM_LBUTTONDOWN, WM_LBUTTONDBLCLK, PM_REMOVE)) {
    }
}

bool onKeypadRestore(HWND window)
{
    if (!IsIconic(window))
        return false;
    ShowWindow(window, SW_SHOWNOACTIVATE); // the taskbar's restore would activate it
    return true;
}

HMONITOR monitorGoingTo(HWND window)
{
    // A dragged keypad goes where the pointer takes it; otherwise it stays where
    // most of it is, as when the user changes the scale of its monitor.
    POINT pointer;
    if (keypadMoving && GetCursorPos(&pointer))
        return MonitorFromPoint(pointer, MONITOR_DEFAULTTONEAREST);
    return MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST);
}

RECT placeAfterDpiChange(const RECT &suggested, int width, int height)
{
    return {suggested.left, suggested.top, suggested.left + width, suggested.top + height};
}

void onKeypadDpiChanged(HWND window, WPARAM dpi, LPARAM suggestedRect)
{
    screenDpi = LOWORD(dpi);
    const RECT *suggested = reinterpret_cast<const RECT *>(suggestedRect);
    if (!suggested || IsIconic(window)) {
        rescaleKeypad(window); // nothing to go by, or nothing on screen: the corner stays
        return;
    }
    const UINT scale = scaleOnMonitor(monitorGoingTo(window), screenDpi);
    // Windows puts the suggestion where a dragged window stays under the pointer,
    // at the size answered to WM_GETDPISCALEDSIZE. Grown or shrunk around its
    // corner instead, the keypad could land back on the monitor it left, whose
    // DPI would then size it again, and so on at every move of the pointer.
    const RECT place = placeAfterDpiChange(*suggested, KEYPAD_WIDTH * static_cast<int>(scale),
                                           KEYPAD_HEIGHT * static_cast<int>(scale));
    const bool rescaled = scale != screenScale;
    screenScale = scale;
    SetWindowPos(window, nullptr, place.left, place.top, place.right - place.left,
                 place.bottom - place.top, SWP_NOZORDER | SWP_NOACTIVATE);
    if (rescaled)
        reshapeKeypad(window);
}

LRESULT onKeypadGetDpiScaledSize(HWND window, WPARAM dpi, LPARAM size)
{
    // The size the keypad will take at that DPI, not the system's proportional guess.
    const int k = static_cast<int>(scaleOnMonitor(monitorGoingTo(window), LOWORD(dpi)));
    SIZE *answer = reinterpret_cast<SIZE *>(size);
    if (!answer)
        return FALSE;
    answer->cx = KEYPAD_WIDTH * k;
    answer->cy = KEYPAD_HEIGHT * k;
    return TRUE;
}

LRESULT CALLBACK keypadWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (deferredPastClick(window, message, wParam, lParam))
        return 0;
    switch (message) {
    case WM_CREATE:
        onKeypadCreate(window);
        return 1;
    case WM_DESTROY:
        onKeypadDestroy(window);
        PostQuitMessage(0);
        return 0;
    case WM_PAINT:
        onKeypadPaint(window);
        return 0;
    case WM_NCCALCSIZE:
        return 0; // no frame, no caption: the whole window is client area
    case WM_NCHITTEST:
        return onKeypadHitTest(window, wParam, lParam);
    case WM_MOUSEACTIVATE:
        return MA_NOACTIVATE; // a click must leave the user's application active
    case WM_ENDSESSION:
        onKeypadEndSession(window, wParam);
        return 0;
    case WM_SYSCOMMAND:
        if (onKeypadSysCommand(window, wParam))
            return 0;
        break;
    case KEYPADMSG_SWITCH:
        onKeypadSwitch(window, wParam, lParam);
        return 0;
    case KEYPADMSG_FOREGROUND:
        if (typingMode == TYPING_SCAN)
            lookAtForeground(reinterpret_cast<HWND>(lParam));
        return 0;
    case KEYPADMSG_SETTING:
        applySettingChoice(window, static_cast<UINT>(wParam), lParam != 0);
        return 0;
    case WM_NCLBUTTONDOWN:
        if (typingMode == TYPING_SCAN && wParam == HTCAPTION)
            onKeypadSwitch(window, SWITCH_BUTTON, 0); // the body can still be dragged
        if (wParam == HTCAPTION && !primaryButtonDown())
            return 0; // released already (a menu's loop took the release): no drag to follow
        break;
    case WM_SIZE:
        // Minimized: one tick to let go of the shown frame; restored: the whole frame.
        requestTicks();
        keepNoticeBeside(window);
        // Minimized all the same while a box is open (a program's ShowWindow): back at once.
        if (wParam == SIZE_MINIMIZED && openBox())
            PostMessageW(window, WM_SYSCOMMAND, SC_RESTORE, 0);
        break;
    case WM_MOVE:
        keepNoticeBeside(window);
        break;
    case WM_NCMOUSEMOVE:
        // The body is a caption. Not in the hit test: Wine's TrackMouseEvent
        // hit-tests the window again.
        if (wParam == HTCAPTION)
            watchPointerLeave(window, TME_LEAVE | TME_NONCLIENT);
        break;
    case WM_NCMOUSELEAVE:
        pointerLeft(window);
        return 0;
    case KEYPADMSG_POINTER_LEFT:
        onKeypadPointerLeft(window);
        return 0;
    case WM_NCLBUTTONDBLCLK:
        // A quick second press on the body is a caption's double click: a press all the same.
        if (typingMode == TYPING_SCAN && wParam == HTCAPTION) {
            onKeypadSwitch(window, SWITCH_BUTTON, 0);
            return 0;
        }
        break;
    case WM_SETCURSOR:
        // A press on the keypad while a box keeps it disabled: still the switch,
        // and no beep at each press for a user who presses the body as one. The
        // box comes to the front, as the system would bring it.
        if (LOWORD(lParam) == static_cast<WORD>(HTERROR) && isButtonPress(HIWORD(lParam))) {
            if (HWND box = openBox())
                SetForegroundWindow(box);
            if (HIWORD(lParam) == WM_LBUTTONDOWN)
                onKeypadSwitch(window, SWITCH_BUTTON, 0);
            return TRUE;
        }
        break;
    case WM_NCRBUTTONDOWN:
        if (wParam == HTCAPTION)
            return 0; // the body's right-click is the keypad's own: the menu comes on release
        break;
    case WM_INITMENU:
        readStartChoice(); // the system's list may have changed since the menu was last shown
        break;
    case WM_NCRBUTTONUP:
        if (wParam == HTCAPTION) {
            showWindowMenu(window, lParam);
            return 0;
        }
        break;
    case WM_DPICHANGED:
        onKeypadDpiChanged(window, wParam, lParam);
        return 0;
    case WM_TIMER:
        if (wParam == FADE_TIMER_ID) {
            onFadeTimer(window);
            return 0;
        }
        break;
    case WM_HOTKEY:
        if (wParam == KEYPAD_HOTKEY_ID) {
            onKeypadHotkey(window, openBox() != nullptr);
            return 0;
        }
        break;
    case WM_ENTERMENULOOP:
    case WM_EXITMENULOOP:
        keypadMenuOpen(window, message == WM_ENTERMENULOOP);
        break;
    case WM_ENTERSIZEMOVE:
    case WM_EXITSIZEMOVE:
        keypadMoving = message == WM_ENTERSIZEMOVE;
        break;
    case WM_GETDPISCALEDSIZE:
        return onKeypadGetDpiScaledSize(window, wParam, lParam);
    case WM_SYSCOLORCHANGE:
        onSystemColoursChanged(window);
        return 0;
    case WM_SETTINGCHANGE:
        if (settingChangesLook(wParam))
            onSystemColoursChanged(window);
        break;
    case WM_COMMAND:
        switch (LOWORD(wParam)) {
        case MAINCMD_ABOUT:
            onKeypadAbout(window);
            return 0;
        case MAINCMD_EXIT:
            DestroyWindow(window);
            return 0;
        }
        // Items of a submenu of the window menu may come as commands.
        if (applySettingChoice(window, LOWORD(wParam), true))
            return 0;
        break;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}
