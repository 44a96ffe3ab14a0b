#include "app/about_box.h"

#include "input/keystroke.h"
#include "input/typing_modes.h"
#include "keys/app_instance.h"
#include "res/resource_ids.h"

HWND aboutBox;

INT_PTR CALLBACK aboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        aboutBox = dialog;
        restOnButton(GetDlgItem(dialog, IDOK)); // a resting user closes it as OK
        return TRUE; // focus on the first tab stop, OK
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            // A box that closes while active activates its owner: the application
            // the keys go to takes the foreground back first.
            if (GetForegroundWindow() == dialog && IsWindow(targetWindow))
                SetForegroundWindow(targetWindow);
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    case WM_DESTROY:
        if (aboutBox == dialog) {
            aboutBox = nullptr;
            restOnButton(nullptr);
        }
        break;
    }
    return FALSE;
}

void showAboutBox(HWND owner)
{
    // The box's modal loop dispatches further About commands (another program can post
    // them): a nested second box would re-enable the keypad when either one closes.
    static bool open = false;
    if (open) {
        if (aboutBox)
            SetForegroundWindow(aboutBox);
        return;
    }
    open = true;
    DialogBoxParamW(appInstance, MAKEINTRESOURCEW(IDD_ABOUTBOX), owner, aboutDlgProc, 0);
    open = false;
}
