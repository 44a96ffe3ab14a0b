// The application the end-to-end tests type into: one plain top-level window
// that writes every keyboard message it receives to a log file, one line per
// message, flushed at once so that the tests can poll the file. For keys it
// logs the scan code and extended bit (in lParam), the message time, whether
// it came as a system key (Alt held) and whether the keypad sent it; after
// each key release, the modifiers still held.
// Usage: key_recorder.exe TITLE LOGFILE LEFT TOP WIDTH HEIGHT
#include <windows.h>

#include <shellapi.h>

#include <cstdio>
#include <cwchar>

namespace {

FILE *logFile;

// One line: what happened, then two hexadecimal numbers.
void logLine(const char *what, ULONG_PTR first, ULONG_PTR second)
{
    fprintf(logFile, "%s %02llx %08llx\n", what, static_cast<unsigned long long>(first),
            static_cast<unsigned long long>(second));
    fflush(logFile);
}

// The keypad's mark in the extra information of the keys it sends.
constexpr LPARAM KEYPAD_KEYSTROKE_TAG = 0x4F72766B;

// A key message also gets its time in ms, as the system stamped it when the
// key went in (GetMessageTime), in decimal; 1 for WM_SYSKEYDOWN or
// WM_SYSKEYUP (Alt held), else 0; and 1 where the key carries the keypad's mark.
void logKey(const char *what, WPARAM vk, LPARAM lParam, bool system)
{
    fprintf(logFile, "%s %02llx %08llx %lu %d %d\n", what, static_cast<unsigned long long>(vk),
            static_cast<unsigned long long>(static_cast<ULONG_PTR>(lParam) & 0xFFFFFFFF),
            static_cast<unsigned long>(GetMessageTime()), system ? 1 : 0,
            GetMessageExtraInfo() == KEYPAD_KEYSTROKE_TAG ? 1 : 0);
    fflush(logFile);
}

// The modifiers down as this thread's key state stands after the message:
// 1 Shift, 2 Ctrl, 4 Alt.
unsigned heldModifiers()
{
    unsigned held = 0;
    const int keys[] = {VK_SHIFT, VK_CONTROL, VK_MENU};
    for (int i = 0; i < 3; ++i)
        if (GetKeyState(keys[i]) & 0x8000)
            held |= 1u << i;
    return held;
}

LRESULT CALLBACK recorderWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // For keys, bits 16 to 23 of lParam hold the scan code, bit 24 the extended-key flag.
    switch (message) {
    case WM_KEYDOWN:
    case WM_SYSKEYDOWN:
        logKey("down", wParam, lParam, message == WM_SYSKEYDOWN);
        return 0;
    case WM_KEYUP:
    case WM_SYSKEYUP:
        logKey("up", wParam, lParam, message == WM_SYSKEYUP);
        logLine("held", heldModifiers(), 0);
        return 0;
    case WM_CHAR:
        logLine("char", wParam, 0);
        return 0;
    case WM_SETFOCUS:
    case WM_KILLFOCUS:
        logLine(message == WM_SETFOCUS ? "focus" : "unfocus", 0, 0);
        break;
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

} // namespace

int WINAPI wWinMain(HINSTANCE instance, HINSTANCE, PWSTR, int)
{
    int argc = 0;
    wchar_t **argv = CommandLineToArgvW(GetCommandLineW(), &argc);
    if (!argv || argc != 7)
        return 2;
    logFile = _wfopen(argv[2], L"w");
    if (!logFile)
        return 3;

    WNDCLASSEXW wc = {};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = recorderWndProc;
    wc.hInstance = instance;
    wc.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // Magenta, a colour the keypad never shows, so that screenshots tell it apart.
    wc.hbrBackground = CreateSolidBrush(RGB(255, 0, 255));
    wc.lpszClassName = L"OrvixKeyRecorder";
    RegisterClassExW(&wc);

    HWND window = CreateWindowExW(0, wc.lpszClassName, argv[1], WS_OVERLAPPEDWINDOW, _wtoi(argv[3]),
                                  _wtoi(argv[4]), _wtoi(argv[5]), _wtoi(argv[6]), nullptr, nullptr,
                                  instance, nullptr);
    if (!window)
        return 4;
    ShowWindow(window, SW_SHOWNORMAL);
    UpdateWindow(window);
    logLine("ready", reinterpret_cast<ULONG_PTR>(window), GetCurrentProcessId());

    MSG msg;
    while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
    fclose(logFile);
    return 0;
}
