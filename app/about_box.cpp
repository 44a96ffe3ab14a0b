#include "app/about_box.h"

#include "keys/app_instance.h"
#include "res/resource_ids.h"

HWND aboutBox;

INT_PTR CALLBACK aboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        aboutBox = dialog;
        return TRUE; // focus on the first tab stop, OK
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK || LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, LOWORD(wParam));
            return TRUE;
        }
        break;
    case WM_DESTROY:
        if (aboutBox == dialog)
            aboutBox = nullptr;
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
