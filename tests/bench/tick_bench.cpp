// Tick cost and leak figures of the real keypad window: drives onAnimationTick
// directly, on a shown keypad, in each pointer state, and prints figures.
// Usage: tick_bench [ticks-per-state] [soak-ticks] [scale 1 to 3]
#include <windows.h>

#include <psapi.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include "app/animation_clock.h"
#include "app/startup.h"
#include "input/key_windows.h"
#include "input/keystroke.h"
#include "input/tick_request.h"
#include "keys/key_table.h"
#include "render/background_effects.h"
#include "render/drawing_surfaces.h"
#include "render/frame_present.h"
#include "render/hover_mode.h"
#include "render/key_face.h"
#include "render/screen_scale.h"
#include "res/resource_ids.h"
#include "tests/common/gdi_objects.h"

namespace {

double ticksPerMicrosecond()
{
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    return static_cast<double>(frequency.QuadPart) / 1e6;
}

void pumpMessages()
{
    MSG msg;
    while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

struct PointerState {
    const char *name;
    int clientX, clientY; // where the pointer rests, in keypad client pixels
    UINT mode;
    bool pressing;          // keep a key's press animation running
    UINT typingCommands[2]; // how keys are typed, as the window menu chooses it; 0: none
};

void pointAt(const PointerState &state)
{
    for (UINT command : state.typingCommands) {
        if (command)
            SendMessageW(keypadWindow, WM_SYSCOMMAND, command, 0);
    }
    RECT rect;
    GetWindowRect(keypadWindow, &rect);
    SetCursorPos(rect.left + toScreen(state.clientX), rect.top + toScreen(state.clientY));
    pumpMessages(); // the hit test that starts a rest
    hoverMode = effectsEnabled ? state.mode : HOVER_OFF;
}

// The button messages of a key held and let go, between ticks as they come:
// their handlers are not the tick's cost.
void pressOrRelease(UINT32 n, const PointerState &state)
{
    if (state.pressing && n % 10 == 0) {
        onKeyPress(9); // digit 5, under the pointer
        hoveredKey = 9;
    } else if (state.pressing && n % 10 == 5) {
        onKeyRelease(9);
    }
}

void tick(UINT32 n, const PointerState &state)
{
    pressOrRelease(n, state);
    onAnimationTick(keypadWindow, WM_TIMER, ANIMATION_TIMER_ID, 0);
}

template <typename Step> double averageMicroseconds(int runs, double perMicro, Step step)
{
    LARGE_INTEGER start, end;
    QueryPerformanceCounter(&start);
    for (int i = 0; i < runs; ++i)
        step();
    QueryPerformanceCounter(&end);
    return (end.QuadPart - start.QuadPart) / perMicro / runs;
}

// Where a tick's time goes, step by step.
void printStepCosts(double perMicro)
{
    const int runs = 50;
    printf("  steps (mean of %d):\n", runs);
    printf("    addSkinNoise      %8.0f us\n",
           averageMicroseconds(runs, perMicro, [] { addSkinNoise(); }));
    printf("    refreshBackBuffer %8.0f us\n", averageMicroseconds(runs, perMicro, [] {
               forgetBackBuffer();
               refreshBackBuffer();
           }));
    printf("    drawBands         %8.0f us\n", averageMicroseconds(runs, perMicro, [] {
               forgetBackBuffer();
               drawBands(0);
           }));
    printf("    pointer test      %8.0f us\n",
           averageMicroseconds(runs, perMicro, [] { updateHoverMode(keypadWindow); }));
    printf("    target refresh    %8.0f us\n",
           averageMicroseconds(runs, perMicro, [] { refreshTargetWindow(); }));
    // The repaints as the tick makes them.
    printf("    frame body        %8.0f us\n", averageMicroseconds(runs, perMicro, [] {
               noteBackBufferChanged(); // as after a refresh: the body is copied
               refreshFrameBody();
           }));
    printf("    frame shown       %8.0f us\n",
           averageMicroseconds(runs, perMicro, [] { showFrame(keypadWindow); }));
    presentFrame(keypadWindow);
    printf("    frame compared, nothing to copy %8.0f us\n",
           averageMicroseconds(runs, perMicro, [] {
               noteFrameChanged(); // as after a write: the frame is compared
               presentFrame(keypadWindow);
           }));
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    HBITMAP face = CreateCompatibleBitmap(screen, KEY_SIZE, KEY_SIZE);
    HGDIOBJ old = SelectObject(memory, face);
    printf("    28 key faces composed %8.0f us\n", averageMicroseconds(runs, perMicro, [] {
               for (UINT i = 0; i < KEY_COUNT; ++i)
                   composeKeyFace(i);
           }));
    printf("    28 MaskBlts (for comparison) %8.0f us\n",
           averageMicroseconds(runs, perMicro, [memory] {
               for (UINT i = 0; i < KEY_COUNT; ++i)
                   MaskBlt(memory, 0, 0, KEY_SIZE, KEY_SIZE, TileSurface.dc, 0, 0,
                           keyTable[i].glyph, 0, 0, 0xCCAA0029);
           }));
    printf("    28 empty paints   %8.0f us\n", averageMicroseconds(runs, perMicro, [] {
               for (const KeyEntry &key : keyTable) {
                   HDC dc = GetDC(key.window);
                   ReleaseDC(key.window, dc);
               }
           }));
    printf("    28 BitBlts via GetDC %8.0f us\n", averageMicroseconds(runs, perMicro, [] {
               for (UINT i = 0; i < KEY_COUNT; ++i) {
                   HDC dc = GetDC(keyTable[i].window);
                   BitBlt(dc, 0, 0, 30, 30, BackBuffer.dc, keyTable[i].x, keyTable[i].y, SRCCOPY);
                   ReleaseDC(keyTable[i].window, dc);
               }
           }));
    if (getenv("BENCH_NO_REGION")) {
        SetWindowRgn(keypadWindow, nullptr, TRUE);
        printf("    (no region) 28 key repaints %8.0f us\n",
               averageMicroseconds(runs, perMicro, [] {
                   for (const KeyEntry &key : keyTable) {
                       InvalidateRect(key.window, nullptr, FALSE);
                       UpdateWindow(key.window);
                   }
               }));
    }
    SelectObject(memory, old);
    DeleteObject(face);
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    printf("    28 invalidate+update (for comparison) %8.0f us\n",
           averageMicroseconds(runs, perMicro, [] {
               for (const KeyEntry &key : keyTable) {
                   InvalidateRect(key.window, nullptr, FALSE);
                   UpdateWindow(key.window);
               }
           }));
}

// Committed private memory, summed from the address space: the same on Windows
// and under Wine, whose GetProcessMemoryInfo leaves PrivateUsage at 0.
SIZE_T privateBytes()
{
    SIZE_T total = 0;
    MEMORY_BASIC_INFORMATION region;
    for (const BYTE *at = nullptr; VirtualQuery(at, &region, sizeof region) == sizeof region;
         at = static_cast<const BYTE *>(region.BaseAddress) + region.RegionSize) {
        if (region.State == MEM_COMMIT && region.Type == MEM_PRIVATE)
            total += region.RegionSize;
    }
    return total;
}

struct Counts {
    DWORD gdi, user;
    SIZE_T privateBytes;
};

Counts counts()
{
    return {gdiObjectCount(), GetGuiResources(GetCurrentProcess(), GR_USEROBJECTS), privateBytes()};
}

} // namespace

int main(int argc, char **argv)
{
    const int ticksPerState = argc > 1 ? atoi(argv[1]) : 2000;
    const int soakTicks = argc > 2 ? atoi(argv[2]) : 100000;
    const int scale = argc > 3 ? atoi(argv[3]) : 1;
#ifdef ORVIX_PLAIN_BUILD
    const char *build = "plain";
#else
    const char *build = "full";
#endif

    HINSTANCE instance = GetModuleHandleW(nullptr);
    LoadStringW(instance, 103, windowTitle, TITLE_CAPACITY);
    registerWindowClasses(instance);
    if (!createKeypadWindow(instance, SW_SHOWNORMAL)) {
        fprintf(stderr, "no keypad window\n");
        return 1;
    }
    stopClockTimer(keypadWindow); // the bench drives the ticks
    setTickRequestHandler(nullptr);
    ShowWindow(keypadWindow, SW_RESTORE);        // a minimized keypad paints nothing
    if (scale >= 1 && scale <= 3) // as the window menu chooses it; the plain build stores nothing
        SendMessageW(keypadWindow, WM_SYSCOMMAND, 0x10 * (scale + 1), 0);
    pumpMessages();

    // A rest of 3 s outlasts the ticks run back to back: the pie fills all along.
    const PointerState states[] = {
        {"away", -200, -200, HOVER_AWAY, false, {}},
        {"over the body", 10, 120, HOVER_BODY, false, {}},
        {"over a key, pressing", 130, 100, HOVER_KEY, true, {}},
        {"resting on a key", 130, 100, HOVER_KEY, false, {RESTCMD_500 + 0x40, TYPECMD_REST}},
        {"scanning, pointer away", -200, -200, HOVER_AWAY, false, {SCANCMD_500, TYPECMD_SCAN}},
    };
    const double perMicro = ticksPerMicrosecond();
    UINT32 n = 0;
    printf("build %s at scale %u: %d ticks per state\n", build, screenScale, ticksPerState);
    for (const PointerState &state : states) {
        pointAt(state);
        std::vector<double> times;
        times.reserve(ticksPerState);
        for (int i = 0; i < ticksPerState; ++i) {
            LARGE_INTEGER start, end;
            pressOrRelease(++n, state);
            QueryPerformanceCounter(&start);
            onAnimationTick(keypadWindow, WM_TIMER, ANIMATION_TIMER_ID, 0);
            QueryPerformanceCounter(&end);
            times.push_back((end.QuadPart - start.QuadPart) / perMicro);
            pumpMessages();
        }
        std::sort(times.begin(), times.end());
        double median = times[times.size() / 2];
        double p99 = times[times.size() * 99 / 100];
        if (state.mode == HOVER_BODY)
            printStepCosts(perMicro);
        printf("  %-22s median %7.0f us (%5.2f%% of 30 ms)   p99 %7.0f us (%5.2f%%)\n", state.name,
               median, median / 300.0, p99, p99 / 300.0);
    }

    SendMessageW(keypadWindow, WM_SYSCOMMAND, TYPECMD_CLICK, 0); // as a first start has it
    SendMessageW(keypadWindow, WM_SYSCOMMAND, RESTCMD_500 + 0x10, 0);
    SendMessageW(keypadWindow, WM_SYSCOMMAND, SCANCMD_500 + 0x20, 0);
    Counts before = counts();
    const PointerState &busy = states[2];
    pointAt(busy);
    for (int i = 0; i < soakTicks; ++i) {
        tick(++n, busy);
        if (i % 64 == 0)
            pumpMessages();
    }
    pumpMessages();
    Counts after = counts();
    printf("  soak %d ticks: GDI objects %lu -> %lu, USER objects %lu -> %lu (0: not counted by "
           "Wine), private bytes %zu -> %zu\n",
           soakTicks, before.gdi, after.gdi, before.user, after.user, before.privateBytes,
           after.privateBytes);
    if (scale != 1) // the full build stored the choice: automatic again for the next run
        SendMessageW(keypadWindow, WM_SYSCOMMAND, 0x10, 0);
    DestroyWindow(keypadWindow);
    const bool same = before.gdi == after.gdi && before.user == after.user &&
                      before.privateBytes == after.privateBytes;
    return same ? 0 : 2;
}
