#include "app/startup.h"
#include "input/key_accessible.h"
#include "input/keystroke.h"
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
    // Without an apartment the keys may lack their own accessible objects; the
    // keypad runs all the same.
    const bool apartment = enterAccessibilityApartment();
    registerWindowClasses(instance);
    int result = 0;
    if (createKeypadWindow(instance, showCommand))
        result = runMessageLoop();
    if (apartment)
        leaveAccessibilityApartment();
    return result;
}
