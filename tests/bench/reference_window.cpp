// The yardstick of the keypad's running cost: a bare window of the keypad's
// size with 28 children and a 30 ms timer that presents, per tick, what the
// keypad presents on average: one copy of the whole window and 14 key-size
// copies (every key every other tick). It composes nothing.
// Usage: reference_window [idle]   ("idle": the same windows without the timer)
//        reference_window one-copy K   a window K times the keypad's size, without
//                                      children, showing one whole copy per tick
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int KEY = 30, KEYS = 28;
int WIDTH = 350, HEIGHT = 245;
bool oneCopy;

HDC frame;
HWND children[KEYS];
UINT ticks;

int keyLeft(int index) { return 25 + 45 * (index / 4); }
int keyTop(int index) { return 40 + 45 * (index % 4); }

void CALLBACK onTick(HWND window, UINT, UINT_PTR, DWORD)
{
    ++ticks;
    HDC dc = GetDC(window);
    BitBlt(dc, 0, 0, WIDTH, HEIGHT, frame, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
    if (oneCopy)
        return;
    for (int i = static_cast<int>(ticks % 2); i < KEYS; i += 2) {
        dc = GetDC(children[i]);
        BitBlt(dc, 0, 0, KEY, KEY, frame, keyLeft(i), keyTop(i), SRCCOPY);
        ReleaseDC(children[i], dc);
    }
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_DESTROY) {
        PostQuitMessage(0);
        return 0;
    }
    if (message == WM_PAINT) {
        PAINTSTRUCT ps;
        BeginPaint(window, &ps);
        EndPaint(window, &ps);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int main(int argc, char **argv)
{
    const bool idle = argc > 1 && strcmp(argv[1], "idle") == 0;
    oneCopy = argc > 2 && strcmp(argv[1], "one-copy") == 0;
    if (oneCopy) {
        WIDTH *= atoi(argv[2]);
        HEIGHT *= atoi(argv[2]);
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"OrvixReference";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"OrvixReference", L"Reference",
                                  WS_POPUP | WS_CLIPCHILDREN | WS_VISIBLE, 100, 100, WIDTH, HEIGHT,
                                  nullptr, nullptr, instance, nullptr);
    for (int i = 0; i < (oneCopy ? 0 : KEYS); ++i)
        children[i] = CreateWindowExW(0, L"OrvixReference", L"", WS_CHILD | WS_VISIBLE, keyLeft(i),
                                      keyTop(i), KEY, KEY, window, nullptr, instance, nullptr);

    // A frame with something in it, so the copies carry real pixels.
    HDC windowDc = GetDC(window);
    frame = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateCompatibleBitmap(windowDc, WIDTH, HEIGHT);
    ReleaseDC(window, windowDc);
    HGDIOBJ previous = SelectObject(frame, bitmap);
    for (int y = 0; y < HEIGHT; y += 7)
        for (int x = 0; x < WIDTH; x += 3)
            SetPixel(frame, x, y, RGB(x % 256, y % 256, (x + y) % 256));

    if (!idle)
        SetTimer(window, 1, 30, onTick);
    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    SelectObject(frame, previous);
    DeleteObject(bitmap);
    DeleteDC(frame);
    return 0;
}
