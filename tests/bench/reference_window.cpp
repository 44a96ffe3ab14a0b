// The floors of the keypad's running cost: a bare window of the keypad's size
// with a 30 ms timer.
//   floor0: the timer only;
//   floor1: the timer, 140 pixel writes into a DIB section and one copy of the
//           whole window per tick: the least a frame that changes every tick costs;
//   idle:   the window without a timer, the level the others are measured above.
// Usage: reference_window floor0|floor1|idle [K]   (K: a window K times the keypad's size)
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

constexpr int WRITES = 140;
int WIDTH = 350, HEIGHT = 245;

HDC frame;
UINT32 *pixels;
UINT32 seed = 1;

void CALLBACK onTick(HWND window, UINT, UINT_PTR, DWORD)
{
    for (int i = 0; i < WRITES; ++i) {
        seed = seed * 214013u + 2531011u;
        pixels[(seed >> 8) % (WIDTH * HEIGHT)] = seed;
    }
    HDC dc = GetDC(window);
    BitBlt(dc, 0, 0, WIDTH, HEIGHT, frame, 0, 0, SRCCOPY);
    ReleaseDC(window, dc);
}

void CALLBACK onEmptyTick(HWND, UINT, UINT_PTR, DWORD) {}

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
    const char *mode = argc > 1 ? argv[1] : "floor1";
    const int scale = argc > 2 ? atoi(argv[2]) : 1;
    if (scale > 1) {
        WIDTH *= scale;
        HEIGHT *= scale;
    }
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSW windowClass = {};
    windowClass.lpfnWndProc = windowProc;
    windowClass.hInstance = instance;
    windowClass.lpszClassName = L"OrvixReference";
    RegisterClassW(&windowClass);
    HWND window = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE, L"OrvixReference", L"Reference",
                                  WS_POPUP | WS_VISIBLE, 100, 100, WIDTH, HEIGHT, nullptr, nullptr,
                                  instance, nullptr);

    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = WIDTH;
    info.bmiHeader.biHeight = -HEIGHT;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void *bits = nullptr;
    HDC windowDc = GetDC(window);
    frame = CreateCompatibleDC(windowDc);
    HBITMAP bitmap = CreateDIBSection(windowDc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    ReleaseDC(window, windowDc);
    pixels = static_cast<UINT32 *>(bits);
    HGDIOBJ previous = SelectObject(frame, bitmap);

    if (strcmp(mode, "floor1") == 0)
        SetTimer(window, 1, 30, onTick);
    else if (strcmp(mode, "floor0") == 0)
        SetTimer(window, 1, 30, onEmptyTick);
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
