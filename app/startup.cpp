#include "app/startup.h"

#include "app/animation_clock.h"
#include "app/key_notice.h"
#include "app/keypad_window.h"
#include "app/saved_position.h"
#include "app/settings.h"
#include "input/key_delivery.h"
#include "input/key_windows.h"
#include "input/typing_modes.h"
#include "keys/app_instance.h"
#include "keys/build_settings.h"
#include "keys/key_table.h"
#include "keys/keypad_geometry.h"
#include "render/high_contrast.h"
#include "render/hover_mode.h"
#include "render/key_face.h"
#include "render/screen_scale.h"
#include "res/resource_ids.h"

HANDLE instanceMutex;
wchar_t windowTitle[TITLE_CAPACITY];

ATOM registerWindowClasses(HINSTANCE instance)
{
    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.style = CS_HREDRAW | CS_VREDRAW;
    wc.lpfnWndProc = keypadWndProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(IDI_APP));
    // At the small-icon size, so the 16 x 16 image is used as drawn, not a 32 x 32
    // stretch of it shrunk again by the system.
    wc.hIconSm = static_cast<HICON>(LoadImageW(instance, MAKEINTRESOURCEW(IDI_APP_SMALL),
                                               IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                                               GetSystemMetrics(SM_CYSMICON), LR_DEFAULTCOLOR));
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = KEYPAD_CLASS_NAME;
    if (!RegisterClassExW(&wc))
        return 0;

    wc.lpfnWndProc = keyWndProc;
    wc.cbWndExtra = 8;
    wc.hIcon = nullptr;
    wc.hIconSm = nullptr;
    wc.lpszClassName = KEY_CLASS_NAME;
    if (!RegisterClassExW(&wc))
        return 0;

    wc.style = CS_DROPSHADOW; // as the system's tooltips
    wc.lpfnWndProc = noticeWndProc;
    wc.cbWndExtra = 0;
    wc.hbrBackground = nullptr;
    wc.lpszClassName = NOTICE_CLASS_NAME;
    return RegisterClassExW(&wc);
}

int firstShowCommand(int showCommand, bool startsMinimized)
{
    // A launcher's SW_SHOWNORMAL would activate the keypad, and the key typed
    // next would reach no application.
    switch (showCommand) {
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
    case SW_SHOWMINNOACTIVE:
    case SW_FORCEMINIMIZE:
        return SW_SHOWMINNOACTIVE;
    default:
        return startsMinimized ? SW_SHOWMINNOACTIVE : SW_SHOWNOACTIVATE;
    }
}

namespace {

// The keypad at the given scale with its corner at (left, top).
void placeAtScale(HWND window, int left, int top, UINT scale)
{
    screenScale = scale;
    SetWindowPos(window, nullptr, left, top, toScreen(KEYPAD_WIDTH), toScreen(KEYPAD_HEIGHT),
                 SWP_NOZORDER | SWP_NOACTIVATE);
    placeKeyWindows();
}

// The scale on the monitor that holds the window now, at that monitor's DPI.
UINT scaleWhereItStands(HWND window)
{
    screenDpi = windowDpi(window);
    return scaleOnMonitor(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), screenDpi);
}

} // namespace

int createKeypadWindow(HINSTANCE instance, int showCommand)
{
    appInstance = instance;

    loadSettings();
    readKeypadToken(); // what it may type into, for as long as it runs

    int left = DEFAULT_LEFT;
    int top = DEFAULT_TOP;
    bool stored = false;
    if constexpr (BUILD_REMEMBERS_POSITION) {
        stored = loadSavedPosition() != 0;
        if (stored) {
            left = savedPosition.left;
            top = savedPosition.top;
        }
    }

    effectsEnabled = BUILD_EFFECTS;
    hoverMode = nextHoverMode(HOVER_AT_START, HOVER_OFF, effectsEnabled);
    readHighContrast(); // high contrast draws a plain keypad from the first paint

    // Made at 1x and not shown yet: the monitor it lands on gives its size. The
    // DPI fixed at sign-in, the primary screen's, may be another monitor's or stale.
    screenScale = 1;
    HWND window =
        CreateWindowExW(KEYPAD_EX_STYLE, KEYPAD_CLASS_NAME, windowTitle, KEYPAD_STYLE, left, top,
                        KEYPAD_WIDTH, KEYPAD_HEIGHT, nullptr, nullptr, instance, nullptr);
    if (!window)
        return 0;

    UINT scale = scaleWhereItStands(window);
    if constexpr (BUILD_REMEMBERS_POSITION) {
        // A position from another monitor layout or resolution could leave the keypad
        // with nothing to see or grab; such a one gives way to the default.
        if (stored && !isReachable(left, top, scale)) {
            stored = false;
            left = DEFAULT_LEFT;
            top = DEFAULT_TOP;
            placeAtScale(window, left, top, 1);
            scale = scaleWhereItStands(window);
        }
        if (!stored) {
            savedPosition.left = DEFAULT_LEFT;
            savedPosition.top = DEFAULT_TOP;
        }
    }
    placeAtScale(window, left, top, scale);

    ShowWindow(window, firstShowCommand(showCommand, BUILD_STARTS_MINIMIZED));
    UpdateWindow(window);

    tickCount = 0;
    keypadWindow = window;
    idleSpin = 0;
    hoverSpin = 0;
    hoveredKey = NO_KEY;

    // Shaped from the created size: after a minimized start the window
    // rectangle is the icon's, not the keypad's.
    SetWindowRgn(window, makeKeypadRegion(screenScale), TRUE); // the window owns it from here on
    applyTypingMode(window);
    return 1;
}

int runMessageLoop()
{
    MSG msg;
    // GetMessageW returns -1 on an invalid call; only 0 (the quit message) ends the loop
    // as designed, so treat -1 as the end too rather than spinning on it.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
        // A modal loop may swallow the quit message: Wine's move loop does when the
        // keypad is closed during a drag. A keypad that is gone ends the run all the same.
        if (!IsWindow(keypadWindow))
            break;
    }
    // Another program can end the loop early (a key window's WM_DESTROY posts the quit
    // message); the keypad's own destruction still runs and stores the position.
    if (IsWindow(keypadWindow))
        DestroyWindow(keypadWindow);
    return 0;
}
