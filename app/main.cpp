#include "app/keypad_app.h"
#include "keys/keystroke.h"
#include "res/resource_ids.h"

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int showCommand)
{
    instanceMutex = CreateMutexW(nullptr, TRUE, INSTANCE_MUTEX_NAME);
    if (GetLastError() == ERROR_ALREADY_EXISTS) {
        if (instanceMutex)
            CloseHandle(instanceMutex);
        return 0;
    }
    // Without a mutex for any other reason the keypad runs unguarded.

    targetWindow = GetForegroundWindow();
    LoadStringW(instance, IDS_APP_TITLE, windowTitle, TITLE_CAPACITY);
    registerWindowClasses(instance);
    if (!createKeypadWindow(instance, showCommand))
        return 0;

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
    return 0;
}
