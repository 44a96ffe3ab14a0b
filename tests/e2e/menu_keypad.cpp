// The keypad itself, its own main and all, with a hidden window that tells
// another process the texts of the keypad's window menu: Wine keeps a menu's
// items in the process that made it, and GetMenuStringW from another process
// fails on its handle. A test-only build (tests/e2e/test_languages.py), never
// shipped.
#include <windows.h>

#include "app/startup.h"

namespace {

// Sent to the reader: its window text becomes the menu's items, one a line,
// a submenu's items after it indented by a tab, a separator an empty line.
constexpr UINT READ_MENU = WM_APP + 0x51;
wchar_t items[4000];

void append(HMENU menu, int depth)
{
    const int count = GetMenuItemCount(menu);
    for (int i = 0; i < count; ++i) {
        wchar_t text[256] = {};
        GetMenuStringW(menu, static_cast<UINT>(i), text, 256, MF_BYPOSITION);
        for (int d = 0; d < depth; ++d)
            lstrcatW(items, L"\t");
        if (lstrlenW(items) + lstrlenW(text) + 2 < static_cast<int>(sizeof items / sizeof *items)) {
            lstrcatW(items, text);
            lstrcatW(items, L"\n");
        }
        if (HMENU submenu = GetSubMenu(menu, i))
            append(submenu, depth + 1);
    }
}

LRESULT CALLBACK readerProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != READ_MENU)
        return DefWindowProcW(window, message, wParam, lParam);
    items[0] = 0;
    HWND keypad = FindWindowW(KEYPAD_CLASS_NAME, nullptr);
    if (!keypad)
        return 0;
    append(GetSystemMenu(keypad, FALSE), 0);
    SetWindowTextW(window, items);
    return 1;
}

// Before wWinMain, on the thread that runs the keypad's message loop.
struct MenuReader {
    MenuReader()
    {
        WNDCLASSW reader = {};
        reader.lpfnWndProc = readerProc;
        reader.hInstance = GetModuleHandleW(nullptr);
        reader.lpszClassName = L"OrvixMenuReader";
        RegisterClassW(&reader);
        CreateWindowExW(0, reader.lpszClassName, L"", WS_POPUP, 0, 0, 0, 0, nullptr, nullptr,
                        reader.hInstance, nullptr);
    }
} reader;

} // namespace
