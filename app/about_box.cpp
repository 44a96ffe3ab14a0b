#include "app/about_box.h"

#include <algorithm>

#include "app/box_frame.h"
#include "input/keystroke.h"
#include "input/typing_modes.h"
#include "keys/app_instance.h"
#include "render/screen_scale.h"
#include "res/resource_ids.h"

HWND aboutBox;

namespace {

RECT buttonsRow; // OK and Settings: the one row the scan highlights

// A button's width for its text in the box's font and a rest's countdown
// after it ("OK 0.6"), with a margin.
int textWidth(HWND button)
{
    wchar_t text[40] = {};
    GetWindowTextW(button, text, 32);
    lstrcatW(text, L" 0.0");
    HDC dc = GetDC(button);
    HGDIOBJ old = SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(button, WM_GETFONT, 0, 0)));
    SIZE size = {};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    SelectObject(dc, old);
    ReleaseDC(button, dc);
    return size.cx + size.cy; // half a line's height each side
}

void registerButtons(HWND dialog)
{
    const HWND buttons[] = {GetDlgItem(dialog, IDOK), GetDlgItem(dialog, IDC_ABOUT_SETTINGS)};
    const UINT rows[] = {0, 0};
    setBoxTargets(dialog, buttons, rows, ARRAYSIZE(buttons));
}

bool pressButton(HWND dialog, WORD id)
{
    if (id != IDOK && id != IDCANCEL && id != IDC_ABOUT_SETTINGS)
        return false;
    closeBox(dialog, id);
    return true;
}

} // namespace

void layoutAboutButtons(HWND dialog)
{
    HWND ok = GetDlgItem(dialog, IDOK);
    HWND settings = GetDlgItem(dialog, IDC_ABOUT_SETTINGS);
    RECT place;
    GetWindowRect(ok, &place);
    MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&place), 2);
    const int least = boxButtonMinimum(screenScale);
    const int width = std::max({static_cast<int>(place.right - place.left), least, textWidth(ok),
                                textWidth(settings)});
    const int height = std::max(static_cast<int>(place.bottom - place.top), least);
    const int ring = boxFrameRing(screenScale);
    const int gap = 2 * ring; // each button's own frame clear of the other
    MoveWindow(ok, place.left, place.top, width, height, TRUE);
    MoveWindow(settings, place.left, place.top + height + gap, width, height, TRUE);
    buttonsRow = {place.left, place.top, place.left + width, place.top + 2 * height + gap};

    // The box grows to hold them and the row's frame.
    RECT client;
    GetClientRect(dialog, &client);
    const int right = std::max(client.right, buttonsRow.right + ring + ring);
    const int bottom = std::max(client.bottom, buttonsRow.bottom + ring + ring);
    RECT frame = {0, 0, right, bottom};
    AdjustWindowRectEx(&frame, static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_STYLE)), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(dialog, GWL_EXSTYLE)));
    SetWindowPos(dialog, nullptr, 0, 0, frame.right - frame.left, frame.bottom - frame.top,
                 SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

INT_PTR CALLBACK aboutDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM)
{
    switch (message) {
    case WM_INITDIALOG:
        aboutBox = dialog;
        // The frame is drawn on the box around its buttons, never over them.
        SetWindowLongPtrW(dialog, GWL_STYLE, GetWindowLongPtrW(dialog, GWL_STYLE) | WS_CLIPCHILDREN);
        layoutAboutButtons(dialog);
        registerButtons(dialog); // rests and the scan work it as the keys
        return TRUE; // focus on the first tab stop, OK
    case WM_COMMAND:
        return pressButton(dialog, LOWORD(wParam));
    case BOXMSG_PRESS:
        return pressButton(dialog, static_cast<WORD>(wParam)); // any means: nothing to keep here
    case WM_PAINT:
        paintBoxHighlight(dialog, &buttonsRow, 1, screenScale);
        return TRUE;
    case WM_DESTROY:
        if (aboutBox == dialog) {
            aboutBox = nullptr;
            clearBoxTargets(dialog);
        }
        break;
    }
    return FALSE;
}

INT_PTR showAboutBox(HWND owner)
{
    // The box's modal loop dispatches further About commands (another program can post
    // them): a nested second box would re-enable the keypad when either one closes.
    static bool open = false;
    if (open) {
        if (aboutBox)
            SetForegroundWindow(aboutBox);
        return 0;
    }
    open = true;
    // The application the box gives the front back to when it closes.
    refreshTargetWindow();
    const INT_PTR result =
        DialogBoxParamW(appInstance, MAKEINTRESOURCEW(IDD_ABOUTBOX), owner, aboutDlgProc, 0);
    open = false;
    return result > 0 ? result : 0;
}
