// Shared pieces of the integration tests: a real keypad window, message
// pumping with a time bound, pixel read-back and the stored-position value.
#pragma once

#include <windows.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

// A block of pixels read back from a device context or a bitmap, as COLORREFs.
struct Pixels {
    int width = 0;
    int height = 0;
    std::vector<COLORREF> data;

    COLORREF at(int x, int y) const { return data[static_cast<size_t>(y) * width + x]; }
    COLORREF &at(int x, int y) { return data[static_cast<size_t>(y) * width + x]; }
};

// Copies the area through a 32-bit DIB section, so the bitmap selected into
// dc is never read while selected.
Pixels capturePixels(HDC dc, int x, int y, int width, int height);
// A bitmap selected into no device context (glyphs, masks): 0 bits read black.
Pixels bitmapPixels(HBITMAP bitmap);
Pixels loadResourceBitmapPixels(UINT id);
// The keypad and its keys as one picture at 1x, through the DC the frame is shown on.
Pixels shownKeypad(HWND keypad);
// The pixels of the keypad's rounded shape at 1x; the cut corners show the desktop.
std::vector<bool> keypadShape(HWND keypad);

// Dispatches what is queued, then keeps pumping until condition() holds or
// timeoutMs runs out. Returns condition(). WM_QUIT is dropped: every key
// window posts one when it is destroyed.
bool pumpUntil(const std::function<bool()> &condition, DWORD timeoutMs = 3000);
void pumpPending();

// HKCU\Software\Velicor\Keys, value "Param".
void deletePositionKey();
void writePositionValue(const std::vector<BYTE> &bytes, DWORD type = REG_BINARY);
bool readPositionValue(std::vector<BYTE> &bytes, DWORD *type = nullptr);
// Any value under HKCU\Software\Velicor\Keys ("Scale", "Typing", ...).
void writeStoredValue(const wchar_t *name, DWORD type, const std::vector<BYTE> &bytes);
bool readStoredValue(const wchar_t *name, DWORD &type, std::vector<BYTE> &bytes);
void deleteStoredValue(const wchar_t *name);
// The stored form, built here from the documented masks rather than the program's code.
std::vector<BYTE> maskedPosition(INT32 left, INT32 top);

// Calls onDialog with the first visible dialog (#32770) of this thread on every
// timer message of a modal loop, until it returns true. A dialog still open after
// timeoutMs is cancelled so that a failing test cannot hang.
class DialogWatcher {
  public:
    explicit DialogWatcher(std::function<bool(HWND)> onDialog, DWORD timeoutMs = 5000);
    ~DialogWatcher();
    DialogWatcher(const DialogWatcher &) = delete;
    DialogWatcher &operator=(const DialogWatcher &) = delete;

    bool sawDialog() const { return seen; }
    bool timedOut() const { return expired; }

  private:
    static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD);
    std::function<bool(HWND)> action;
    DWORD deadline;
    UINT_PTR timer;
    bool seen = false;
    bool done = false;
    bool expired = false;
};

HWND findThreadDialog();
// Every visible dialog of this thread: more than one is a box opened inside another.
std::vector<HWND> threadDialogs();

// The work area of the monitor a window is on.
RECT workAreaOf(HWND window);
bool liesWithin(const RECT &inner, const RECT &outer);
std::string describeRect(const RECT &rect);
// Whether a box of the keypad's fits whole on some side of it, as far from it
// as any box keeps, inside the work area.
bool roomBeside(const RECT &keypad, const RECT &box, const RECT &work);
// The box whole on the work area of the keypad's monitor, every control it
// shows whole inside it, and clear of the keypad wherever there is room.
testing::AssertionResult placedWell(HWND box, HWND keypad);

// Runs steps one at a time, one each periodMs, on a thread timer: inside
// whatever modal loop (a menu's, a box's) the test starts meanwhile.
class TimedSteps {
  public:
    explicit TimedSteps(std::vector<std::function<void()>> steps, UINT periodMs = 50);
    ~TimedSteps();
    TimedSteps(const TimedSteps &) = delete;
    TimedSteps &operator=(const TimedSteps &) = delete;

    bool done() const { return next == steps.size(); }

  private:
    static void CALLBACK onTimer(HWND, UINT, UINT_PTR, DWORD);
    std::vector<std::function<void()>> steps;
    size_t next = 0;
    UINT_PTR timer;
};

// Whether the window's accessible object says it is hot-tracked, as the scan's
// highlight makes keys and a box's buttons say (the thread must be in a COM apartment).
bool reportsHotTracked(HWND window);
// The window's default action, as a screen reader or switch program runs it
// through its accessible object; true when the object said it was done.
bool doDefaultAction(HWND window);

// The end-to-end tests' key recorder as another program: a top-level window of
// a process of its own that logs every key it receives. Ended with the object.
class RecorderProcess {
  public:
    explicit RecorderProcess(const wchar_t *title, int left = 600, int top = 500);
    ~RecorderProcess();
    RecorderProcess(const RecorderProcess &) = delete;
    RecorderProcess &operator=(const RecorderProcess &) = delete;

    HWND window = nullptr; // null when it did not start
    // The virtual-key codes of the WM_KEYDOWNs logged so far.
    std::vector<UINT> keysDown() const;
    std::vector<UINT> keysUp() const;
    // Pumps this thread's messages until count keys have gone down in the recorder.
    bool waitForKeys(size_t count, DWORD timeoutMs = 3000) const;

  private:
    PROCESS_INFORMATION process = {};
    wchar_t logPath[MAX_PATH] = {};
};

// Makes a window of any thread the foreground window and waits until it is.
bool bringToFront(HWND window);

// A mouse button through SendInput, as the hardware reports it: MOUSEEVENTF_LEFTDOWN and so on.
void injectButton(DWORD flags);

// The buttons swapped for one test, as a left-handed user sets them, and put
// back after it. Under Wine the swap changes only what SM_SWAPBUTTON says:
// the physical right button still sets VK_RBUTTON and sends WM_RBUTTON
// messages, where Windows would send the primary button's WM_LBUTTON ones.
class SwappedButtons {
  public:
    SwappedButtons() : wasSwapped(SwapMouseButton(TRUE)) {}
    ~SwappedButtons() { SwapMouseButton(wasSwapped); }
    SwappedButtons(const SwappedButtons &) = delete;
    SwappedButtons &operator=(const SwappedButtons &) = delete;

  private:
    BOOL wasSwapped;
};

// A keypad made exactly as the program makes it, destroyed after each test.
class KeypadTest : public ::testing::Test {
  protected:
    void SetUp() override;
    void TearDown() override;

    // createKeypadWindow with the program's show command; fails the test without a window.
    HWND makeKeypad(int showCommand = SW_SHOWNORMAL);
    // The full build starts minimized; tests that look at the window on screen restore it.
    void restoreKeypad();
    // The test drives the clock itself through tick().
    void stopClock();
    void tick(int count = 1);
    // The clock's timer stops by itself within timeoutMs.
    static bool settles(DWORD timeoutMs = 3000);
    // No timer and no tick for ms.
    static bool staysIdle(DWORD ms);
    void destroyKeypad();
    // Screen point of a point in the keypad's client area.
    POINT screenPoint(int x, int y) const;

    HWND keypad = nullptr;
};
