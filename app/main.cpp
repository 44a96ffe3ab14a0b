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

    return runMessageLoop();
}
