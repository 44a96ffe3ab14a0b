/*
 * Runs the real keypad window inside the test's own process and lets tests drive it, read its
 * pixels and registry values, and watch the dialogs it opens. SetUp registers the window classes,
 * makeKeypad creates the window, and TearDown destroys it, restores the program's global settings
 * and unregisters the classes, so the tests of one process can follow each other. Waits on window
 * or recorder state go through pumpUntil, which keeps dispatching this thread's messages while it
 * polls a condition. DialogWatcher and TimedSteps work from thread timers that also fire inside
 * modal loops, and find their object through one file-level pointer per type. RecorderProcess is a
 * separate program that reports back through a log file, which is read again at each poll.
 */
#include "keypad_fixture.h"

#include <oleacc.h>

#include <cstdio>
#include <string>

#include "app/animation_clock.h"
#include "app/idle_fade.h"
#include "app/key_notice.h"
#include "app/keypad_hotkey.h"
#include "app/saved_position.h"
#include "app/startup.h"
#include "input/key_windows.h"
#include "input/tick_request.h"
#include "input/typing_modes.h"
#include "keys/app_instance.h"
#include "render/key_face.h"
#include "render/screen_scale.h"
#include "res/resource_ids.h"

namespace {

// A 32-bit DIB pixel holds blue in its low byte, while a COLORREF holds red there, so the two are
// swapped and the top byte is dropped: 0x00FF8000 becomes 0x000080FF.
COLORREF fromBgra(UINT32 bgra) { return RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF); }

BITMAPINFO topDownInfo(int width, int height)
{
    BITMAPINFO info = {};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = width;
    // A negative height puts the top row first, so word y * width + x is the pixel Pixels::at(x,
    // y) looks up. At 32 bits a pixel the rows have no padding to skip.
    info.bmiHeader.biHeight = -height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}

// A timer callback gets no pointer to its object, so the live object is published here by its
// constructor and cleared by its destructor. Keep at most one of each type alive at a time.
DialogWatcher *activeWatcher;
TimedSteps *activeSteps;

BOOL CALLBACK findDialog(HWND window, LPARAM found)
{
    wchar_t name[16] = {};
    GetClassNameW(window, name, 16);
    if (lstrcmpW(name, L"#32770") == 0 && IsWindowVisible(window)) {
        *reinterpret_cast<HWND *>(found) = window;
        // Ends the enumeration at the first match. With no match the caller's handle stays as it
        // was, which is null in findThreadDialog.
        return FALSE;
    }
    return TRUE;
}

// Under Wine with no window manager, hiding or destroying a managed window
// (the keypad is one: WS_EX_APPWINDOW) waits two seconds for a window manager
// that never answers. The X11 driver reads this per-program setting when a
// process starts, so the listing run sets it for every test process after it.
// Windows has no such key and the setting is skipped there.
bool leaveWindowsUnmanagedUnderWine()
{
    // Wine's ntdll exports this function and Windows' does not, so a missing export means there is
    // nothing to set.
    if (!GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version"))
        return false;
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    const wchar_t *name = path;
    for (const wchar_t *c = path; *c; ++c) {
        // Leaves name just after the last separator, as the key is named by the bare file name:
        // C:\t\a.exe gives a.exe.
        if (*c == L'\\' || *c == L'/')
            name = c + 1;
    }
    // The fixed text around the name takes 37 characters, so the 64 extra ones hold it and the
    // terminator even for the longest name path can hold.
    wchar_t keyName[MAX_PATH + 64];
    wsprintfW(keyName, L"Software\\Wine\\AppDefaults\\%s\\X11 Driver", name);
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, keyName, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return false;
    const wchar_t value[] = L"N";
    // The size is in bytes and counts the terminator, as REG_SZ data should: two 2-byte
    // characters, 4 bytes.
    RegSetValueExW(key, L"Managed", 0, REG_SZ, reinterpret_cast<const BYTE *>(value), sizeof value);
    RegCloseKey(key);
    return true;
}

// The initializer is what does the work: it runs before main, so even a run that only lists the
// tests writes the setting.
[[maybe_unused]] const bool windowsUnmanaged = leaveWindowsUnmanagedUnderWine();

// The complete lines of a file another process is writing.
std::vector<std::string> readLines(const wchar_t *path)
{
    std::vector<std::string> lines;
    // Sharing for writing is needed because the writer still has the file open. A file that cannot
    // be opened gives an empty list, the same as one with no lines yet.
    HANDLE file = CreateFileW(path, GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                              OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return lines;
    std::string text;
    char chunk[4096];
    DWORD got = 0;
    while (ReadFile(file, chunk, sizeof chunk, &got, nullptr) && got > 0)
        text.append(chunk, got);
    CloseHandle(file);
    size_t start = 0;
    // Only text ended by a newline counts: "ready 1\ndow" gives "ready 1", and the unfinished tail
    // is picked up by a later call once it is complete.
    for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
        lines.push_back(text.substr(start, end - start));
    return lines;
}

} // namespace

Pixels capturePixels(HDC dc, int x, int y, int width, int height)
{
    Pixels pixels;
    pixels.width = width;
    pixels.height = height;
    BITMAPINFO info = topDownInfo(width, height);
    void *bits = nullptr;
    HBITMAP dib = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    HDC copy = CreateCompatibleDC(nullptr);
    HGDIOBJ old = SelectObject(copy, dib);
    BitBlt(copy, 0, 0, width, height, dc, x, y, SRCCOPY);
    // GDI may batch its drawing, so the copy has to be finished before the bits are read directly
    // through the pointer.
    GdiFlush();
    const UINT32 *words = static_cast<const UINT32 *>(bits);
    pixels.data.resize(static_cast<size_t>(width) * height);
    for (size_t i = 0; i < pixels.data.size(); ++i)
        pixels.data[i] = fromBgra(words[i]);
    // The DIB must be out of the device context before it can be deleted.
    SelectObject(copy, old);
    DeleteDC(copy);
    DeleteObject(dib);
    return pixels;
}

Pixels bitmapPixels(HBITMAP bitmap)
{
    Pixels pixels;
    BITMAP header = {};
    // A null or invalid handle gives an empty Pixels with width and height 0, so callers can tell
    // a failed load by its size.
    if (!bitmap || !GetObjectW(bitmap, sizeof header, &header))
        return pixels;
    pixels.width = header.bmWidth;
    pixels.height = header.bmHeight;
    BITMAPINFO info = topDownInfo(header.bmWidth, header.bmHeight);
    std::vector<UINT32> words(static_cast<size_t>(header.bmWidth) * header.bmHeight);
    HDC screen = GetDC(nullptr);
    // Converts whatever depth the bitmap has to 32 bits, so masks and color bitmaps come out in
    // the same form.
    GetDIBits(screen, bitmap, 0, header.bmHeight, words.data(), &info, DIB_RGB_COLORS);
    ReleaseDC(nullptr, screen);
    pixels.data.resize(words.size());
    for (size_t i = 0; i < words.size(); ++i)
        pixels.data[i] = fromBgra(words[i]);
    return pixels;
}

Pixels loadResourceBitmapPixels(UINT id)
{
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(id), IMAGE_BITMAP, 0, 0, 0));
    Pixels pixels = bitmapPixels(bitmap);
    DeleteObject(bitmap);
    return pixels;
}

Pixels shownKeypad(HWND keypad)
{
    // Without DCX_CLIPCHILDREN the area under the child windows is not cut out, so the keys are in
    // the picture too.
    HDC dc = GetDCEx(keypad, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    Pixels pixels = capturePixels(dc, 0, 0, 350, 245);
    ReleaseDC(keypad, dc);
    return pixels;
}

std::vector<bool> keypadShape(HWND keypad)
{
    std::vector<bool> inside(350 * 245);
    HRGN shape = CreateRectRgn(0, 0, 0, 0);
    // GetWindowRgn copies into a region that must already exist, hence the empty one above. It
    // returns ERROR for a window with no region, and then the whole rectangle counts as inside.
    const bool shaped = GetWindowRgn(keypad, shape) != ERROR;
    // Stored row by row like Pixels: the point (10, 2) is element 2 * 350 + 10 = 710.
    for (int y = 0; y < 245; ++y)
        for (int x = 0; x < 350; ++x)
            inside[y * 350 + x] = !shaped || PtInRegion(shape, x, y);
    DeleteObject(shape);
    return inside;
}

void pumpPending()
{
    MSG msg;
    // The bound ends the loop even when handling a message keeps queuing another, so pumpUntil
    // gets back to its clock.
    for (int i = 0; i < 10000 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++i) {
        if (msg.message == WM_QUIT)
            continue;
        TranslateMessage(&msg);
        DispatchMessageW(&msg);
    }
}

bool pumpUntil(const std::function<bool()> &condition, DWORD timeoutMs)
{
    const DWORD start = GetTickCount();
    for (;;) {
        // Pumping comes before the first check, so the condition sees the effect of messages
        // already queued, and a timeout of 0 still gives one pump and one check.
        pumpPending();
        if (condition())
            return true;
        // The unsigned difference stays right when the tick count wraps: from 0xFFFFFFF0 to 0x10
        // is 0x20, 32 ms.
        if (GetTickCount() - start >= timeoutMs)
            return false;
        // Wakes for a new message or after 10 ms, so conditions that change without a message
        // here, such as another process's log, are still polled.
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 10, QS_ALLINPUT);
    }
}

void deletePositionKey()
{
    // The inner key goes first, because RegDeleteKeyW refuses a key that has subkeys. A key that
    // does not exist is no error here.
    RegDeleteKeyW(HKEY_CURRENT_USER, POSITION_KEY);
    RegDeleteKeyW(HKEY_CURRENT_USER, L"Software\\Velicor"); // only when left empty
}

void writePositionValue(const std::vector<BYTE> &bytes, DWORD type)
{
    writeStoredValue(POSITION_VALUE, type, bytes);
}

bool readPositionValue(std::vector<BYTE> &bytes, DWORD *type)
{
    DWORD kind = 0;
    const bool stored = readStoredValue(POSITION_VALUE, kind, bytes);
    if (type)
        *type = kind;
    return stored;
}

void writeStoredValue(const wchar_t *name, DWORD type, const std::vector<BYTE> &bytes)
{
    HKEY key;
    ASSERT_EQ(RegCreateKeyExW(HKEY_CURRENT_USER, POSITION_KEY, 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    LONG result =
        RegSetValueExW(key, name, 0, type, bytes.data(), static_cast<DWORD>(bytes.size()));
    // Closed before the result is asserted, since a failing ASSERT returns at once and would leave
    // the key open.
    RegCloseKey(key);
    ASSERT_EQ(result, ERROR_SUCCESS);
}

bool readStoredValue(const wchar_t *name, DWORD &type, std::vector<BYTE> &bytes)
{
    // Emptied first, so a failed read never leaves the caller with old bytes.
    bytes.clear();
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, POSITION_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    // Whatever its length: asked first, then read.
    DWORD length = 0;
    LONG result = RegQueryValueExW(key, name, nullptr, &type, nullptr, &length);
    if (result == ERROR_SUCCESS) {
        bytes.assign(length, 0);
        result = RegQueryValueExW(key, name, nullptr, &type, bytes.data(), &length);
        // Keeps just what the second call read. A stored value of zero bytes returns true with
        // bytes empty, while a missing one returns false.
        bytes.resize(result == ERROR_SUCCESS ? length : 0);
    }
    RegCloseKey(key);
    return result == ERROR_SUCCESS;
}

void deleteStoredValue(const wchar_t *name)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, POSITION_KEY, 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueW(key, name);
        RegCloseKey(key);
    }
}

std::vector<BYTE> maskedPosition(INT32 left, INT32 top)
{
    // Each coordinate is XORed with its own mask and stored low byte first. A left of 100 (0x64)
    // turns the low byte 0xE1 into 0x85, giving 85 96 3C 5A; the cast makes negative coordinates
    // work the same way.
    const UINT32 l = static_cast<UINT32>(left) ^ 0x5A3C96E1u;
    const UINT32 t = static_cast<UINT32>(top) ^ 0xC3A5695Au;
    return {BYTE(l), BYTE(l >> 8), BYTE(l >> 16), BYTE(l >> 24),
            BYTE(t), BYTE(t >> 8), BYTE(t >> 16), BYTE(t >> 24)};
}

namespace {

IAccessible *accessibleObjectOf(HWND window)
{
    // Spelled out: MinGW-w64's import libraries give IID_IAccessible wrong data.
    const IID accessible = {
        0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
    IAccessible *object = nullptr;
    // On success the caller owns a reference and must Release it, as both callers below do.
    if (FAILED(AccessibleObjectFromWindow(window, OBJID_CLIENT, accessible,
                                          reinterpret_cast<void **>(&object))))
        return nullptr;
    return object;
}

// Names the object itself rather than one of its child elements. It holds a plain integer, so it
// needs no VariantClear.
VARIANT itself()
{
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    return self;
}

} // namespace

bool reportsHotTracked(HWND window)
{
    IAccessible *object = accessibleObjectOf(window);
    if (!object)
        return false;
    VARIANT state;
    VariantInit(&state);
    // The state is read as a number only when it was returned as VT_I4; anything else counts as
    // not hot-tracked.
    const bool hot = SUCCEEDED(object->get_accState(itself(), &state)) && state.vt == VT_I4 &&
                     (state.lVal & STATE_SYSTEM_HOTTRACKED);
    object->Release();
    return hot;
}

bool doDefaultAction(HWND window)
{
    IAccessible *object = accessibleObjectOf(window);
    if (!object)
        return false;
    // Compared with S_OK rather than tested with SUCCEEDED, so a different success code does not
    // count as done.
    const bool done = object->accDoDefaultAction(itself()) == S_OK;
    object->Release();
    return done;
}

HWND findThreadDialog()
{
    HWND found = nullptr;
    EnumThreadWindows(GetCurrentThreadId(), findDialog, reinterpret_cast<LPARAM>(&found));
    return found;
}

std::vector<HWND> threadDialogs()
{
    std::vector<HWND> dialogs;
    EnumThreadWindows(
        GetCurrentThreadId(),
        [](HWND window, LPARAM found) {
            wchar_t name[16] = {};
            GetClassNameW(window, name, 16);
            if (lstrcmpW(name, L"#32770") == 0 && IsWindowVisible(window))
                reinterpret_cast<std::vector<HWND> *>(found)->push_back(window);
            // Keeps the enumeration going to collect every match, where findDialog stops at the
            // first.
            return TRUE;
        },
        reinterpret_cast<LPARAM>(&dialogs));
    return dialogs;
}

DialogWatcher::DialogWatcher(std::function<bool(HWND)> onDialog, DWORD timeoutMs)
    : action(std::move(onDialog)), deadline(GetTickCount() + timeoutMs)
{
    activeWatcher = this;
    // With no window the timer belongs to the thread, so any message loop on it, a modal dialog's
    // included, dispatches the callback. The returned id is the one KillTimer needs.
    timer = SetTimer(nullptr, 0, 20, onTimer);
}

DialogWatcher::~DialogWatcher()
{
    KillTimer(nullptr, timer);
    activeWatcher = nullptr;
}

void CALLBACK DialogWatcher::onTimer(HWND, UINT, UINT_PTR, DWORD)
{
    DialogWatcher *self = activeWatcher;
    if (!self || self->done)
        return;
    HWND dialog = findThreadDialog();
    if (!dialog)
        return;
    self->seen = true;
    // The signed difference survives the tick count wrapping: with a deadline of 0x10 and a time
    // of 0xFFFFFFF0 it is -32, not yet due. The deadline runs from the watcher's construction, not
    // from when the dialog appeared.
    if (static_cast<LONG>(GetTickCount() - self->deadline) > 0) {
        self->expired = true;
        self->done = true;
        // Posted, not sent, so this callback returns before the dialog handles the cancel. With
        // done set, the action is not called again and a later dialog is left alone.
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return;
    }
    // A false result means another call at a later tick, so an action can wait for the dialog to
    // reach some state. done changes only after the action returns: one that pumps messages can be
    // entered again meanwhile.
    self->done = self->action(dialog);
}

TimedSteps::TimedSteps(std::vector<std::function<void()>> stepsToRun, UINT periodMs)
    : steps(std::move(stepsToRun))
{
    activeSteps = this;
    timer = SetTimer(nullptr, 0, periodMs, onTimer);
}

TimedSteps::~TimedSteps()
{
    KillTimer(nullptr, timer);
    activeSteps = nullptr;
}

void CALLBACK TimedSteps::onTimer(HWND, UINT, UINT_PTR, DWORD)
{
    TimedSteps *self = activeSteps;
    // The timer keeps firing after the last step until the destructor kills it; this check keeps
    // next from passing the end of steps.
    if (!self || self->done())
        return;
    // Counted first: a step may run a modal loop of its own, where the next ones run.
    const size_t step = self->next++;
    self->steps[step]();
}

// Any failure on the way leaves window null, which a test should check before using the recorder.
RecorderProcess::RecorderProcess(const wchar_t *title, int left, int top)
{
    // The recorder is built beside the test programs.
    wchar_t program[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, program, MAX_PATH);
    wchar_t *slash = wcsrchr(program, L'\\');
    if (!slash)
        return;
    lstrcpyW(slash + 1, L"e2e_key_recorder.exe");
    wchar_t folder[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, folder);
    // With 0 as its number, the call picks an unused name and creates the file, so the log exists
    // before the recorder starts.
    GetTempFileNameW(folder, L"rec", 0, logPath);
    wchar_t command[3 * MAX_PATH];
    // The quotes keep paths and titles with spaces as single arguments.
    wsprintfW(command, L"\"%s\" \"%s\" \"%s\" %d %d 300 200", program, title, logPath, left, top);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    if (!CreateProcessW(program, command, nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                        &process))
        return;
    // Its "ready" line names its window.
    pumpUntil(
        [this] {
            for (const std::string &line : readLines(logPath)) {
                unsigned long long handle = 0;
                // readLines returns only finished lines, so a handle still being written is never
                // taken half-read. "ready 1a04c" gives the window 0x1A04C.
                if (sscanf(line.c_str(), "ready %llx", &handle) == 1)
                    window = reinterpret_cast<HWND>(static_cast<ULONG_PTR>(handle));
            }
            return window != nullptr;
        },
        10000);
}

RecorderProcess::~RecorderProcess()
{
    if (process.hProcess) {
        TerminateProcess(process.hProcess, 0);
        // TerminateProcess only starts the ending. Waiting for it lets the process's hold on the
        // log go before the file is deleted.
        WaitForSingleObject(process.hProcess, 10000);
        CloseHandle(process.hThread);
        CloseHandle(process.hProcess);
    }
    if (logPath[0])
        DeleteFileW(logPath);
}

namespace {

std::vector<UINT> keysLogged(const wchar_t *logPath, const char *format)
{
    std::vector<UINT> keys;
    for (const std::string &line : readLines(logPath)) {
        unsigned vk = 0;
        // Lines of other kinds do not match the format and are skipped. With "down %x" the line
        // "down 41" gives 0x41, the A key, and "up 41" gives nothing; order and repeats are kept.
        if (sscanf(line.c_str(), format, &vk) == 1)
            keys.push_back(vk);
    }
    return keys;
}

} // namespace

std::vector<UINT> RecorderProcess::keysDown() const { return keysLogged(logPath, "down %x"); }

std::vector<UINT> RecorderProcess::keysUp() const { return keysLogged(logPath, "up %x"); }

bool RecorderProcess::waitForKeys(size_t count, DWORD timeoutMs) const
{
    // Reads the whole log again at each poll. Keys beyond count do not matter, so a test that
    // needs exact keys must compare keysDown() itself.
    return pumpUntil([this, count] { return keysDown().size() >= count; }, timeoutMs);
}

// No movement flag or position is set here, so a button flag alone acts wherever the pointer
// already is.
void injectButton(DWORD flags)
{
    INPUT input = {};
    input.type = INPUT_MOUSE;
    input.mi.dwFlags = flags;
    SendInput(1, &input, sizeof input);
}

bool bringToFront(HWND window)
{
    // The call's own result is not used; what counts is whether the window really becomes the
    // foreground one within the wait below.
    SetForegroundWindow(window);
    // Wine completes the activation through the message queue.
    return pumpUntil([window] { return GetForegroundWindow() == window; }, 2000);
}

void KeypadTest::SetUp()
{
    appInstance = GetModuleHandleW(nullptr);
    LoadStringW(appInstance, IDS_APP_TITLE, windowTitle, TITLE_CAPACITY);
    ASSERT_NE(registerWindowClasses(appInstance), 0);
    // Clears what an interrupted earlier run may have left, so the keypad starts with no stored
    // position.
    deletePositionKey();
    // Far from the keypad, so no hover reaches it unless a test moves the pointer.
    SetCursorPos(1200, 1000);
}

void KeypadTest::TearDown()
{
    // The window goes first: a class cannot be unregistered while a window of it exists, and a
    // value stored during the closing is then removed with the key.
    destroyKeypad();
    deletePositionKey();
    // The next test starts from the defaults, whatever this one chose.
    typingMode = TYPING_CLICK;
    restTimeMs = DEFAULT_REST_MS;
    scanStepMs = DEFAULT_SCAN_STEP_MS;
    switchChoice = SWITCH_SPACE;
    fadeChoice = 0;
    hotkeyChoice = 1;
    scaleChoice = SCALE_AUTOMATIC;
    // The next test of this process registers them again.
    UnregisterClassW(NOTICE_CLASS_NAME, appInstance);
    UnregisterClassW(KEY_CLASS_NAME, appInstance);
    UnregisterClassW(KEYPAD_CLASS_NAME, appInstance);
}

HWND KeypadTest::makeKeypad(int showCommand)
{
    // EXPECT, not ASSERT, because ASSERT can only be used in a function returning void.
    EXPECT_EQ(createKeypadWindow(appInstance, showCommand), 1);
    keypad = keypadWindow;
    EXPECT_TRUE(IsWindow(keypad));
    return keypad;
}

void KeypadTest::restoreKeypad()
{
    if (IsIconic(keypad))
        ShowWindow(keypad, SW_RESTORE);
    // Paints what is already waiting to be painted, keys included, before returning, so pixels can
    // be read without pumping. It invalidates nothing itself.
    RedrawWindow(keypad, nullptr, nullptr, RDW_UPDATENOW | RDW_ALLCHILDREN);
    ASSERT_FALSE(IsIconic(keypad));
}

void KeypadTest::stopClock()
{
    stopClockTimer(keypad);
    setTickRequestHandler(nullptr); // no hover or press starts it again
}

void KeypadTest::tick(int count)
{
    // Calls the timer's handler directly, so each tick has run by the time tick returns and none
    // depends on elapsed time or the message queue.
    for (int i = 0; i < count; ++i)
        onAnimationTick(keypad, WM_TIMER, ANIMATION_TIMER_ID, 0);
}

bool KeypadTest::settles(DWORD timeoutMs)
{
    return pumpUntil([] { return !clockTimerRunning(); }, timeoutMs);
}

bool KeypadTest::staysIdle(DWORD ms)
{
    const UINT32 ticks = tickCount;
    bool woke = false;
    pumpUntil(
        [&] {
            // Once set, woke stays set. Comparing tickCount also catches a timer that started,
            // ticked and stopped between two polls.
            woke = woke || clockTimerRunning() || tickCount != ticks;
            return woke;
        },
        ms);
    return !woke;
}

void KeypadTest::destroyKeypad()
{
    // The test may already have closed the window itself, so the handle is checked before use.
    if (keypad && IsWindow(keypad))
        DestroyWindow(keypad);
    keypad = nullptr;
    // Removes the WM_QUITs the keys post as they go, which would otherwise end a message loop in
    // the next test.
    pumpPending();
}

POINT KeypadTest::screenPoint(int x, int y) const
{
    POINT point = {x, y};
    ClientToScreen(keypad, &point);
    return point;
}

RECT workAreaOf(HWND window)
{
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

bool liesWithin(const RECT &inner, const RECT &outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

std::string describeRect(const RECT &rect)
{
    return std::to_string(rect.left) + ", " + std::to_string(rect.top) + " to " +
           std::to_string(rect.right) + ", " + std::to_string(rect.bottom);
}

bool roomBeside(const RECT &pad, const RECT &box, const RECT &work)
{
    const LONG gap = (HIGHLIGHT_WIDTH + 1) * 3; // the widest a box keeps, at 3x
    const LONG w = box.right - box.left, h = box.bottom - box.top;
    // Room at the left or right needs the box's height to fit the work area, and room above or
    // below needs its width to. For example, with a gap of 12, a work area 1000 wide and a pad
    // from 400 to 750, the right has 238 and the left 388, so a box 300 wide fits at the left if
    // it is not too tall.
    return (h <= work.bottom - work.top &&
            (work.right - pad.right - gap >= w || pad.left - work.left - gap >= w)) ||
           (w <= work.right - work.left &&
            (work.bottom - pad.bottom - gap >= h || pad.top - work.top - gap >= h));
}

testing::AssertionResult placedWell(HWND box, HWND keypad)
{
    const RECT work = workAreaOf(keypad);
    RECT own, pad, client;
    GetWindowRect(box, &own);
    GetWindowRect(keypad, &pad);
    GetClientRect(box, &client);
    if (!liesWithin(own, work))
        return testing::AssertionFailure() << "the box at " << describeRect(own)
                                           << " leaves the work area " << describeRect(work);
    for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
        // Reads the control's own style, since IsWindowVisible would also depend on its parents
        // being visible.
        if (!(GetWindowLongPtrW(child, GWL_STYLE) & WS_VISIBLE))
            continue;
        RECT rect;
        GetWindowRect(child, &rect);
        // Treats the rectangle as two points and turns them from screen to client coordinates, to
        // compare with client.
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT *>(&rect), 2);
        if (!liesWithin(rect, client)) {
            wchar_t text[64] = {};
            GetWindowTextW(child, text, 64);
            return testing::AssertionFailure()
                   << testing::PrintToString(std::wstring(text)) << " at " << describeRect(rect)
                   << " leaves the box's client area " << describeRect(client);
        }
    }
    RECT common;
    // Covering the keypad is a failure only when some side had room. Rectangles that merely touch
    // do not intersect.
    if (roomBeside(pad, own, work) && IntersectRect(&common, &own, &pad))
        return testing::AssertionFailure()
               << "the box at " << describeRect(own) << " covers the keypad at "
               << describeRect(pad) << " where there is room beside it";
    return testing::AssertionSuccess();
}
