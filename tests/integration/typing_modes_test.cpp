// Typing without a click, through the real clock, hook and registry: a rest on
// a key types it once, Space is the switch only while scanning, assistive
// programs see the scan's highlight, and the choices are stored (full build).
#include <windows.h>

#include <oleacc.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "keypad_fixture.h"

#include "app/about_box.h"
#include "app/idle_fade.h"
#include "app/keypad_hotkey.h"
#include "app/saved_position.h"
#include "input/key_press.h"
#include "input/key_windows.h"
#include "input/keystroke.h"
#include "input/switch_hook.h"
#include "input/typing_modes.h"
#include "keys/build_settings.h"
#include "keys/key_marks.h"
#include "keys/key_table.h"
#include "render/drawing_surfaces.h"
#include "render/key_face.h"
#include "render/palette.h"
#include "res/resource_ids.h"

namespace {

constexpr UINT SEVEN = 4;
constexpr UINT FOUR = 5;

class TypingModes : public KeypadTest {
  protected:
    void choose(UINT command) { SendMessageW(keypad, WM_SYSCOMMAND, command, 0); }

    // A shown keypad, and another program in front to type into.
    void startWithRecorderInFront(const wchar_t *title)
    {
        makeKeypad();
        restoreKeypad();
        recorder = std::make_unique<RecorderProcess>(title);
        ASSERT_NE(recorder->window, nullptr) << "the recorder did not start";
        ASSERT_TRUE(bringToFront(recorder->window));
    }

    std::unique_ptr<RecorderProcess> recorder;

    // The pointer in the middle of a key, as a user puts it there.
    void pointAtKey(UINT index)
    {
        RECT rect;
        GetWindowRect(keyTable[index].window, &rect);
        SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }

    // How many pixels of the key's face in the frame are of this colour.
    int pixelsOfKey(UINT index, COLORREF colour)
    {
        const Pixels face = capturePixels(FrameSurface.dc, keyTable[index].x, keyTable[index].y,
                                          KEY_SIZE, KEY_SIZE);
        int count = 0;
        for (COLORREF pixel : face.data)
            count += pixel == colour;
        return count;
    }

    // How many pixels of the key's disc in the frame, away from its glyph, are
    // in the pie's colour.
    int pieInkOfKey(UINT index)
    {
        const Pixels face = capturePixels(FrameSurface.dc, keyTable[index].x, keyTable[index].y,
                                          KEY_SIZE, KEY_SIZE);
        const Pixels glyph = bitmapPixels(keyTable[index].glyph);
        int count = 0;
        for (int y = 0; y < KEY_SIZE; ++y)
            for (int x = 0; x < KEY_SIZE; ++x)
                count += pieTurnAt(x, y) < PIE_FULL && glyph.at(x, y) != RGB(0, 0, 0) &&
                         face.at(x, y) == palette.PressInk;
        return count;
    }
};

// Resting on 7 types one 7, with the pie filling meanwhile; resting on after
// that types nothing more, and the pie is gone.
TEST_F(TypingModes, RestingOnAKeyTypesItOnce)
{
    ASSERT_NO_FATAL_FAILURE(startWithRecorderInFront(L"Rest Target"));
    choose(TYPECMD_REST);
    ASSERT_EQ(typingMode, UINT(TYPING_REST));
    const int pieBefore = pixelsOfKey(SEVEN, palette.PressInk);
    int inkBefore[KEY_COUNT];
    for (UINT i = 0; i < KEY_COUNT; ++i)
        inkBefore[i] = pieInkOfKey(i);

    pointAtKey(SEVEN);
    const DWORD start = GetTickCount();
    ASSERT_TRUE(pumpUntil([] { return keyMarks[SEVEN].restProgress > 400; }, 3000))
        << "no progress on the key rested on";
    EXPECT_GT(pixelsOfKey(SEVEN, palette.PressInk), pieBefore + 100) << "the pie is not drawn";
    // The pie is on 7 alone: nothing pumps until every key has been looked at.
    std::vector<UINT> withProgress, withPie;
    for (UINT i = 0; i < KEY_COUNT; ++i) {
        if (keyMarks[i].restProgress)
            withProgress.push_back(i);
        if (pieInkOfKey(i) > inkBefore[i])
            withPie.push_back(i);
    }
    EXPECT_EQ(withProgress, std::vector<UINT>{SEVEN}) << "the keys with a rest's progress";
    EXPECT_EQ(withPie, std::vector<UINT>{SEVEN}) << "the keys with a pie drawn";
    ASSERT_TRUE(recorder->waitForKeys(1, 3000)) << "the rest typed nothing";
    EXPECT_GE(GetTickCount() - start + 16, DEFAULT_REST_MS) << "typed before the rest time";
    pumpUntil([] { return false; }, 2 * DEFAULT_REST_MS); // resting on
    EXPECT_EQ(recorder->keysDown(), std::vector<UINT>{'7'});
    EXPECT_EQ(keyMarks[SEVEN].restProgress, 0u);
    EXPECT_EQ(pixelsOfKey(SEVEN, palette.PressInk), pieBefore);
    SetCursorPos(1200, 1000);
}

// A key on the keyboard (Space by default), through X, into the window of this
// title, which gets the X focus first as a window manager would give it: a
// press, or with action "keydown" or "keyup" half of one. Returns once
// xdotool has sent it: a release sent after a press must not overtake it,
// or the key stays held and X repeats it for every test after. Wine does not
// signal a Linux program's end, so the program leaves a file when it is done.
void pressSpaceThroughX(const wchar_t *title, const wchar_t *action = L"key",
                        const wchar_t *key = L"space")
{
    static unsigned count = 0;
    wchar_t done[64];
    wsprintfW(done, L"/tmp/orvix-xdotool-%lu-%u", GetCurrentProcessId(), ++count);
    wchar_t command[400];
    wsprintfW(command,
              L"/bin/sh -c \"/usr/bin/xdotool search --name '^%s$' windowfocus --sync %s %s; "
              L": >%s\"",
              title, action, key, done);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // Wine starts a Linux program as it is.
    ASSERT_TRUE(CreateProcessW(L"Z:\\bin\\sh", command, nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &process));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
    wchar_t seen[80];
    wsprintfW(seen, L"Z:%s", done);
    for (wchar_t *c = seen; *c; ++c) {
        if (*c == L'/')
            *c = L'\\';
    }
    ASSERT_TRUE(pumpUntil([&] { return GetFileAttributesW(seen) != INVALID_FILE_ATTRIBUTES; },
                          10000))
        << "xdotool did not finish";
    DeleteFileW(seen);
}

// The hook swallows a real Space only while scanning is chosen, and lets an
// injected one through: the keypad's own Space key still types a space.
TEST_F(TypingModes, SpaceIsTheSwitchOnlyWhileScanning)
{
    ASSERT_NO_FATAL_FAILURE(startWithRecorderInFront(L"Switch Target"));

    pressSpaceThroughX(L"Switch Target");
    ASSERT_TRUE(recorder->waitForKeys(1)) << "Space from the keyboard did not arrive";
    EXPECT_FALSE(switchHookRunning());

    choose(TYPECMD_SCAN);
    EXPECT_TRUE(switchHookRunning());
    ASSERT_TRUE(keyMarks[0].highlighted && keyMarks[SEVEN].highlighted) << "row 0 first";
    pressSpaceThroughX(L"Switch Target");
    ASSERT_TRUE(pumpUntil([] { return keyMarks[0].highlighted && !keyMarks[SEVEN].highlighted; }))
        << "the switch did not pick the row";
    // The keypad's own Space key, pressed as the scan would press it: injected.
    PostMessageW(keyTable[11].window, KEYMSG_PRESS, 0, 0);
    ASSERT_TRUE(recorder->waitForKeys(2)) << "the keypad's Space key did not type";

    choose(TYPECMD_CLICK);
    EXPECT_FALSE(switchHookRunning());
    pressSpaceThroughX(L"Switch Target");
    ASSERT_TRUE(recorder->waitForKeys(3)) << "Space did not arrive once the scan was left";
    pumpUntil([] { return false; }, 300); // time for a fourth, which must not come
    EXPECT_EQ(recorder->keysDown(), (std::vector<UINT>{VK_SPACE, VK_SPACE, VK_SPACE}))
        << "the switch's Space reached the application";
}

UINT highlightedKeys()
{
    UINT count = 0;
    for (const KeyMark &mark : keyMarks)
        count += mark.highlighted;
    return count;
}

// Another program's always-on-top window (a menu, a notification) comes over
// the key being rested on: the rest stops, and nothing types under it.
TEST_F(TypingModes, ARestStopsWhenAWindowCoversTheKey)
{
    ASSERT_NO_FATAL_FAILURE(startWithRecorderInFront(L"Cover Target"));
    choose(TYPECMD_REST);
    pointAtKey(SEVEN);
    ASSERT_TRUE(pumpUntil([] { return keyMarks[SEVEN].restProgress > 300; }, 3000));

    RECT key;
    GetWindowRect(keyTable[SEVEN].window, &key);
    // Not a static control: those are transparent to hit tests.
    WNDCLASSW coverClass = {};
    coverClass.lpfnWndProc = DefWindowProcW;
    coverClass.hInstance = GetModuleHandleW(nullptr);
    coverClass.lpszClassName = L"RestCover";
    RegisterClassW(&coverClass);
    HWND cover = CreateWindowExW(WS_EX_TOPMOST | WS_EX_NOACTIVATE | WS_EX_TOOLWINDOW, L"RestCover",
                                 L"", WS_POPUP, key.left - 20, key.top - 20, 70, 70, nullptr,
                                 nullptr, GetModuleHandleW(nullptr), nullptr);
    ASSERT_NE(cover, nullptr);
    SetWindowPos(cover, HWND_TOPMOST, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE | SWP_SHOWWINDOW);
    pumpUntil([] { return false; }, 2 * DEFAULT_REST_MS);
    EXPECT_EQ(recorder->keysDown(), std::vector<UINT>{}) << "typed under another window";
    EXPECT_EQ(keyMarks[SEVEN].restProgress, 0u) << "the rest went on under the cover";

    // Uncovered, the same rest types: it was the cover that stopped it.
    DestroyWindow(cover);
    UnregisterClassW(L"RestCover", GetModuleHandleW(nullptr));
    EXPECT_TRUE(recorder->waitForKeys(1, 3000)) << "no rest once the key was uncovered";
    SetCursorPos(1200, 1000);
}

// The system removes a hook that answered late without telling it: the hook
// is back within a few seconds, and Space is the switch again.
TEST_F(TypingModes, TheSwitchHookComesBackAfterTheSystemRemovedIt)
{
    ASSERT_NO_FATAL_FAILURE(startWithRecorderInFront(L"Hook Target"));
    choose(TYPECMD_SCAN);
    ASSERT_TRUE(switchHookInstalled());
    dropSwitchHook();
    ASSERT_TRUE(pumpUntil([] { return !switchHookInstalled(); }, 1000)) << "the seam did nothing";
    const DWORD dropped = GetTickCount();
    ASSERT_TRUE(pumpUntil([] { return switchHookInstalled(); }, 5000)) << "the hook stayed out";
    EXPECT_LE(GetTickCount() - dropped, SWITCH_HOOK_RENEW_MS + 500);

    pressSpaceThroughX(L"Hook Target");
    // A row picked: one key of it highlighted.
    EXPECT_TRUE(pumpUntil([] { return highlightedKeys() == 1; })) << "the switch picked no row";
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(recorder->keysDown(), std::vector<UINT>{})
        << "the switch's Space reached the application";
}

// A Space already held when scanning is chosen belongs to the application:
// its repeats and its release reach it, and only the next press is the switch.
TEST_F(TypingModes, ASpaceHeldBeforeTheHookReachesTheApplication)
{
    ASSERT_NO_FATAL_FAILURE(startWithRecorderInFront(L"Held Target"));
    pressSpaceThroughX(L"Held Target", L"keydown");
    ASSERT_TRUE(recorder->waitForKeys(1)) << "Space from the keyboard did not arrive";
    choose(TYPECMD_SCAN);
    ASSERT_TRUE(switchHookInstalled());
    pressSpaceThroughX(L"Held Target", L"keydown"); // the key's repeat
    EXPECT_TRUE(recorder->waitForKeys(2)) << "the held Space's repeat was swallowed";
    pressSpaceThroughX(L"Held Target", L"keyup");
    EXPECT_TRUE(pumpUntil([this] { return recorder->keysUp().size() >= 1; }))
        << "the held Space's release was swallowed";
    EXPECT_TRUE(keyMarks[SEVEN].highlighted) << "the held Space moved the scan";

    pressSpaceThroughX(L"Held Target");
    EXPECT_TRUE(pumpUntil([] { return keyMarks[0].highlighted && !keyMarks[SEVEN].highlighted; }))
        << "the next press was not the switch";
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(recorder->keysUp(), std::vector<UINT>{VK_SPACE});
    for (UINT vk : recorder->keysDown())
        EXPECT_EQ(vk, UINT(VK_SPACE));
}

// The state changes of the keys, as a program in this process hears them.
std::vector<HWND> stateChanges;

void CALLBACK onWinEvent(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child, DWORD,
                         DWORD)
{
    if (event == EVENT_OBJECT_STATECHANGE && object == OBJID_CLIENT && child == CHILDID_SELF)
        stateChanges.push_back(window);
}

std::set<HWND> windowsOf(const std::vector<UINT> &keys)
{
    std::set<HWND> windows;
    for (UINT key : keys)
        windows.insert(keyTable[key].window);
    return windows;
}

std::vector<UINT> hotTracked()
{
    std::vector<UINT> keys;
    for (UINT i = 0; i < KEY_COUNT; ++i) {
        if (reportsHotTracked(keyTable[i].window))
            keys.push_back(i);
    }
    return keys;
}

// Exactly the highlighted keys report themselves hot-tracked, and each step
// raises a state change for the keys whose state changed.
TEST_F(TypingModes, AssistiveProgramsFollowTheHighlight)
{
    // The objects go through COM: an activated window used to set up the
    // thread's apartment as a side effect, a keypad shown without activation does not.
    ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
    makeKeypad();
    restoreKeypad();
    HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_STATECHANGE, nullptr, onWinEvent,
                        GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    EXPECT_TRUE(hotTracked().empty()) << "hot-tracked keys before any scan";

    // Steps of 2 s, the first of a pass 3 s: what is read of a step is read
    // before the next, even on a loaded machine (at 0.5 s the scan was on row 2).
    choose(SCANCMD_500 + 0x40);
    choose(TYPECMD_SCAN);
    const std::vector<UINT> row0 = {0, 4, 8, 12, 16, 20, 24};
    const std::vector<UINT> row1 = {1, 5, 9, 13, 17, 21, 25};
    EXPECT_EQ(hotTracked(), row0);
    ASSERT_TRUE(pumpUntil([&] { return stateChanges.size() >= row0.size(); }));
    EXPECT_EQ(std::set<HWND>(stateChanges.begin(), stateChanges.end()), windowsOf(row0));
    EXPECT_EQ(stateChanges.size(), row0.size());

    stateChanges.clear();
    ASSERT_TRUE(pumpUntil([] { return keyMarks[1].highlighted; }, 5000)) << "no step to row 1";
    EXPECT_EQ(hotTracked(), row1);
    pumpUntil([&] { return stateChanges.size() >= 14; }, 1000);
    std::vector<UINT> both = row0;
    both.insert(both.end(), row1.begin(), row1.end());
    EXPECT_EQ(std::set<HWND>(stateChanges.begin(), stateChanges.end()), windowsOf(both));
    EXPECT_EQ(stateChanges.size(), both.size());

    // The highlight is drawn: a frame along the highlighted keys' edges.
    EXPECT_GE(pixelsOfKey(1, palette.SparkColor), 4 * 28 * HIGHLIGHT_WIDTH);
    EXPECT_LT(pixelsOfKey(0, palette.SparkColor), 40) << "a key not highlighted has its frame";

    stateChanges.clear();
    SendMessageW(keypad, KEYPADMSG_SWITCH, SWITCH_BUTTON, 0); // row 1 picked: its first key
    EXPECT_EQ(hotTracked(), std::vector<UINT>{1});
    choose(TYPECMD_CLICK);
    EXPECT_TRUE(hotTracked().empty()) << "hot-tracked keys after the scan";
    UnhookWinEvent(hook);
    destroyKeypad();
    CoUninitialize();
}

// The switch brings a minimized keypad back without making it active, and
// starts the scan; with the About box open it scans the box's buttons instead
// of the keys, and picks OK as a click would.
TEST_F(TypingModes, TheSwitchRestoresTheKeypadAndWorksTheAboutBox)
{
    makeKeypad(SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(IsIconic(keypad));
    recorder = std::make_unique<RecorderProcess>(L"Switch Target");
    ASSERT_NE(recorder->window, nullptr) << "the recorder did not start";
    ASSERT_TRUE(bringToFront(recorder->window));
    choose(TYPECMD_SCAN);
    EXPECT_FALSE(keyMarks[0].highlighted) << "a scan on a minimized keypad";
    SendMessageW(keypad, KEYPADMSG_SWITCH, SWITCH_KEY, VK_SPACE);
    EXPECT_FALSE(IsIconic(keypad));
    EXPECT_EQ(GetForegroundWindow(), recorder->window) << "the switch activated the keypad";
    EXPECT_TRUE(keyMarks[0].highlighted && keyMarks[SEVEN].highlighted) << "no scan from row 0";

    // The presses as the hook posts them: the row, then OK, the first of it.
    int presses = 0;
    bool keysMarked = false;
    DialogWatcher watcher([&](HWND box) {
        keysMarked = keysMarked || highlightedKeys() != 0;
        HWND ok = GetDlgItem(box, IDOK);
        if ((presses == 0 && boxHighlightedRow() == 0) ||
            (presses == 1 && boxHighlightedButton() == ok)) {
            PostMessageW(keypad, KEYPADMSG_SWITCH, SWITCH_KEY, VK_SPACE);
            ++presses;
        }
        return false; // watched on: a box still open at the end is cancelled, and fails
    });
    EXPECT_EQ(showAboutBox(keypad), INT_PTR(IDOK)) << "the scan did not press OK";
    EXPECT_FALSE(watcher.timedOut());
    EXPECT_EQ(presses, 2);
    EXPECT_FALSE(keysMarked) << "the keys kept a highlight under the box";
    EXPECT_TRUE(keyMarks[0].highlighted) << "the keys' scan did not start again at the first row";
}

// Every choice is stored as it is made and read at start in the full build;
// anything else stored reads as the default. The plain build stores nothing.
TEST_F(TypingModes, ChoicesAreStoredAndReadBackOnlyInTheFullBuild)
{
    struct Choice {
        const wchar_t *value;
        UINT command;
        UINT *current;
        UINT stored;
        bool checked = true; // a toggle turned off is not
    } choices[] = {
        {L"Typing", TYPECMD_REST, &typingMode, TYPING_REST},
        {L"Typing", TYPECMD_SCAN, &typingMode, TYPING_SCAN},
        {L"Typing", TYPECMD_CLICK, &typingMode, TYPING_CLICK},
        {L"RestTime", RESTCMD_500, &restTimeMs, 500},
        {L"RestTime", RESTCMD_500 + 0x40, &restTimeMs, 3000},
        {L"RestTime", RESTCMD_500 + 0x20, &restTimeMs, 1500},
        {L"ScanStep", SCANCMD_500 + 0x10, &scanStepMs, 750},
        {L"ScanStep", SCANCMD_500 + 0x40, &scanStepMs, 2000},
        {L"Switch", SWITCHCMD_SPACE + 0x30, &switchChoice, SWITCH_TWO},
        {L"Switch", SWITCHCMD_SPACE + 0x20, &switchChoice, SWITCH_INSERT},
        {L"Switch", SWITCHCMD_SPACE, &switchChoice, SWITCH_SPACE},
        {L"Fade", FADECMD, &fadeChoice, 1},
        {L"Hotkey", HOTKEYCMD, &hotkeyChoice, 0, false},
        {L"Digits", DIGITSCMD_MAIN_ROW + 0x10, &digitsChoice, DIGITS_NUMBER_PAD},
        {L"Decimal", DECIMALCMD_KEY + 0x20, &decimalChoice, DECIMAL_COMMA},
        {L"Decimal", DECIMALCMD_KEY + 0x10, &decimalChoice, DECIMAL_POINT},
    };
    for (const Choice &choice : choices) {
        SCOPED_TRACE(testing::Message() << "command 0x" << std::hex << choice.command);
        makeKeypad();
        choose(choice.command);
        EXPECT_EQ(*choice.current, choice.stored);
        const UINT state = GetMenuState(GetSystemMenu(keypad, FALSE), choice.command, MF_BYCOMMAND);
        ASSERT_NE(state, UINT(-1)) << "no menu item";
        EXPECT_EQ((state & MF_CHECKED) != 0, choice.checked);
        DWORD type = 0;
        std::vector<BYTE> bytes;
        const bool stored = readStoredValue(choice.value, type, bytes);
        destroyKeypad();
        *choice.current = 12345; // whatever the last run left
        makeKeypad();
        if (BUILD_STORES_SETTINGS) {
            ASSERT_TRUE(stored);
            EXPECT_EQ(type, DWORD(REG_DWORD));
            const UINT v = choice.stored;
            EXPECT_EQ(bytes,
                      (std::vector<BYTE>{BYTE(v), BYTE(v >> 8), BYTE(v >> 16), BYTE(v >> 24)}));
            EXPECT_EQ(*choice.current, choice.stored) << "not read back at start";
        } else {
            EXPECT_FALSE(stored) << "the plain build stored a choice";
            EXPECT_NE(*choice.current, 12345u) << "the plain build did not start from a default";
        }
        destroyKeypad();
    }
    if (!BUILD_STORES_SETTINGS) {
        HKEY key;
        EXPECT_NE(RegOpenKeyExW(HKEY_CURRENT_USER, POSITION_KEY, 0, KEY_READ, &key), ERROR_SUCCESS)
            << "the plain build made the registry key";
    }
}

TEST_F(TypingModes, AnythingElseStoredMeansTheDefault)
{
    struct Row {
        const wchar_t *value;
        DWORD type;
        std::vector<BYTE> bytes;
        UINT *current;
        UINT read; // by the full build; the plain build always has the default
        UINT fallback;
    } rows[] = {
        {L"Typing", REG_DWORD, {2, 0, 0, 0}, &typingMode, TYPING_SCAN, TYPING_CLICK},
        {L"Typing", REG_DWORD, {1, 0, 0, 0}, &typingMode, TYPING_REST, TYPING_CLICK},
        {L"Typing", REG_DWORD, {3, 0, 0, 0}, &typingMode, TYPING_CLICK, TYPING_CLICK},
        {L"Typing", REG_DWORD, {1, 0, 0, 1}, &typingMode, TYPING_CLICK, TYPING_CLICK},
        {L"Typing", REG_BINARY, {1, 0, 0, 0}, &typingMode, TYPING_CLICK, TYPING_CLICK},
        {L"Typing", REG_SZ, {'1', 0, 0, 0}, &typingMode, TYPING_CLICK, TYPING_CLICK},
        {L"Typing", REG_DWORD, {1, 0}, &typingMode, TYPING_CLICK, TYPING_CLICK},
        {L"RestTime", REG_DWORD, {0xB8, 0x0B, 0, 0}, &restTimeMs, 3000, 1000},
        {L"RestTime", REG_DWORD, {0xF4, 0x01, 0, 0}, &restTimeMs, 500, 1000},
        {L"RestTime", REG_DWORD, {0xE8, 0x03, 0, 0, 0, 0, 0, 0}, &restTimeMs, 1000, 1000},
        {L"RestTime", REG_DWORD, {0x10, 0x27, 0, 0}, &restTimeMs, 1000, 1000}, // 10 s
        {L"RestTime", REG_DWORD, {0, 0, 0, 0}, &restTimeMs, 1000, 1000},
        {L"RestTime", REG_QWORD, {0xF4, 0x01, 0, 0, 0, 0, 0, 0}, &restTimeMs, 1000, 1000},
        {L"ScanStep", REG_DWORD, {0xEE, 0x02, 0, 0}, &scanStepMs, 750, 1000},
        {L"ScanStep", REG_DWORD, {0xED, 0x02, 0, 0}, &scanStepMs, 1000, 1000}, // 749 ms
        {L"ScanStep", REG_DWORD, {0xFF, 0xFF, 0xFF, 0xFF}, &scanStepMs, 1000, 1000},
        {L"Fade", REG_DWORD, {1, 0, 0, 0}, &fadeChoice, 1, 0},
        {L"Fade", REG_DWORD, {2, 0, 0, 0}, &fadeChoice, 0, 0},
        {L"Hotkey", REG_DWORD, {0, 0, 0, 0}, &hotkeyChoice, 0, 1},
        {L"Hotkey", REG_DWORD, {1, 0, 0, 1}, &hotkeyChoice, 1, 1},
        {L"ScanStep", REG_EXPAND_SZ, {'7', 0, '5', 0, '0', 0, 0, 0}, &scanStepMs, 1000, 1000},
        {L"Switch", REG_DWORD, {1, 0, 0, 0}, &switchChoice, SWITCH_ENTER, SWITCH_SPACE},
        {L"Switch", REG_DWORD, {3, 0, 0, 0}, &switchChoice, SWITCH_TWO, SWITCH_SPACE},
        {L"Switch", REG_DWORD, {4, 0, 0, 0}, &switchChoice, SWITCH_SPACE, SWITCH_SPACE},
        {L"Switch", REG_DWORD, {0x0D, 0, 0, 0}, &switchChoice, SWITCH_SPACE, SWITCH_SPACE},
        {L"Switch", REG_BINARY, {2, 0, 0, 0}, &switchChoice, SWITCH_SPACE, SWITCH_SPACE},
        {L"Digits", REG_DWORD, {1, 0, 0, 0}, &digitsChoice, DIGITS_NUMBER_PAD, DIGITS_MAIN_ROW},
        {L"Digits", REG_DWORD, {2, 0, 0, 0}, &digitsChoice, DIGITS_MAIN_ROW, DIGITS_MAIN_ROW},
        {L"Digits", REG_SZ, {'1', 0, 0, 0}, &digitsChoice, DIGITS_MAIN_ROW, DIGITS_MAIN_ROW},
        {L"Decimal", REG_DWORD, {2, 0, 0, 0}, &decimalChoice, DECIMAL_COMMA, DECIMAL_KEY},
        {L"Decimal", REG_DWORD, {1, 0, 0, 0}, &decimalChoice, DECIMAL_POINT, DECIMAL_KEY},
        {L"Decimal", REG_DWORD, {3, 0, 0, 0}, &decimalChoice, DECIMAL_KEY, DECIMAL_KEY},
        {L"Decimal", REG_DWORD, {2, 0, 0, 0, 0, 0, 0, 0}, &decimalChoice, DECIMAL_KEY, DECIMAL_KEY},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&row - rows));
        writeStoredValue(row.value, row.type, row.bytes);
        *row.current = 12345;
        makeKeypad();
        EXPECT_EQ(*row.current, BUILD_STORES_SETTINGS ? row.read : row.fallback);
        destroyKeypad();
        deletePositionKey();
    }
}

// The switch chosen: Enter, and Space types again; or two switches, Space
// stepping on and Enter picking, with no step by itself.
TEST_F(TypingModes, TheSwitchIsTheKeyChosen)
{
    ASSERT_NO_FATAL_FAILURE(startWithRecorderInFront(L"Switch Choice"));
    choose(SWITCHCMD_SPACE + 0x10); // Enter
    choose(TYPECMD_SCAN);
    pressSpaceThroughX(L"Switch Choice", L"key", L"Return");
    ASSERT_TRUE(pumpUntil([] { return highlightedKeys() == 1; })) << "Enter picked no row";
    pressSpaceThroughX(L"Switch Choice");
    ASSERT_TRUE(recorder->waitForKeys(1)) << "Space, no switch now, did not arrive";
    EXPECT_EQ(recorder->keysDown(), std::vector<UINT>{VK_SPACE});

    choose(SWITCHCMD_SPACE + 0x30); // two switches
    ASSERT_TRUE(keyMarks[0].highlighted && keyMarks[SEVEN].highlighted) << "row 0 first";
    pumpUntil([] { return false; }, 2 * DEFAULT_SCAN_STEP_MS);
    EXPECT_TRUE(keyMarks[0].highlighted) << "the scan stepped by itself";
    pressSpaceThroughX(L"Switch Choice");
    ASSERT_TRUE(pumpUntil([] { return keyMarks[1].highlighted && !keyMarks[0].highlighted; }))
        << "Space did not step to row 1";
    pressSpaceThroughX(L"Switch Choice", L"key", L"Return");
    ASSERT_TRUE(pumpUntil([] { return highlightedKeys() == 1 && keyMarks[1].highlighted; }))
        << "Enter did not pick row 1";
    pressSpaceThroughX(L"Switch Choice");
    ASSERT_TRUE(pumpUntil([] { return highlightedKeys() == 1 && keyMarks[FOUR].highlighted; }))
        << "Space did not step to 4";
    pressSpaceThroughX(L"Switch Choice", L"key", L"Return");
    ASSERT_TRUE(recorder->waitForKeys(2)) << "Enter did not pick 4";
    EXPECT_EQ(recorder->keysDown(), (std::vector<UINT>{VK_SPACE, '4'}))
        << "a switch reached the application";
}

// Switch software that sends its key (a joystick mapper, another assistive
// program) drives the scan; only the keypad's own keystrokes pass the hook.
TEST_F(TypingModes, ASwitchSentByAnotherProgramDrivesTheScan)
{
    ASSERT_NO_FATAL_FAILURE(startWithRecorderInFront(L"Sent Switch"));
    choose(TYPECMD_SCAN);
    INPUT space[2] = {};
    for (INPUT &record : space) {
        record.type = INPUT_KEYBOARD;
        record.ki.wVk = VK_SPACE;
        record.ki.wScan = 0x39;
    }
    space[1].ki.dwFlags = KEYEVENTF_KEYUP;
    ASSERT_EQ(SendInput(2, space, sizeof(INPUT)), 2u);
    EXPECT_TRUE(pumpUntil([] { return highlightedKeys() == 1; })) << "the sent Space picked no row";
    PostMessageW(keyTable[11].window, KEYMSG_PRESS, 0, 0); // the keypad's own Space key
    ASSERT_TRUE(recorder->waitForKeys(1)) << "the keypad's Space key did not type";
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(recorder->keysDown(), std::vector<UINT>{VK_SPACE});
}

// The system may drop the hook at any moment: a release it did not see leaves
// no switch stuck down, and a release whose press it did not swallow reaches
// the application that got the press.
TEST_F(TypingModes, ADroppedHookLeavesNoKeyStuck)
{
    ASSERT_NO_FATAL_FAILURE(startWithRecorderInFront(L"Dropped Hook"));
    choose(TYPECMD_SCAN);
    const auto dropAndRelease = [](const wchar_t *action) {
        dropSwitchHook();
        EXPECT_TRUE(pumpUntil([] { return !switchHookInstalled(); }, 1000));
        pressSpaceThroughX(L"Dropped Hook", action);
        // Back within the renewal, and later than a repeat of the key could come.
        EXPECT_TRUE(pumpUntil([] { return switchHookInstalled(); }, 2 * SWITCH_HOOK_RENEW_MS));
    };
    // Held as the hook went: the next press is a press, and picks.
    pressSpaceThroughX(L"Dropped Hook", L"keydown");
    ASSERT_TRUE(pumpUntil([] { return highlightedKeys() == 1; })) << "the switch picked no row";
    dropAndRelease(L"keyup");
    pressSpaceThroughX(L"Dropped Hook");
    ASSERT_TRUE(recorder->waitForKeys(1)) << "the next press was lost";
    EXPECT_NE(recorder->keysDown().back(), UINT(VK_SPACE)) << "the switch reached the application";

    // Pressed while no hook was in: its release is the application's. Counted
    // once the key the pick typed has gone up too.
    ASSERT_TRUE(
        pumpUntil([&] { return recorder->keysUp().size() >= recorder->keysDown().size(); }));
    const size_t ups = recorder->keysUp().size();
    dropAndRelease(L"keydown");
    ASSERT_TRUE(recorder->waitForKeys(2)) << "the press with no hook did not arrive";
    pressSpaceThroughX(L"Dropped Hook", L"keyup");
    EXPECT_TRUE(pumpUntil([&] { return recorder->keysUp().size() > ups; }))
        << "the release was swallowed";
    EXPECT_EQ(recorder->keysUp().back(), UINT(VK_SPACE));
}

// Swallowed, then released and pressed again while the system had the hook
// out: that press went to the application, and so does its release once the
// hook is back. Space is not left down for the application.
TEST_F(TypingModes, AReleaseLostWhileTheHookWasOutLeavesNoKeyDown)
{
    ASSERT_NO_FATAL_FAILURE(startWithRecorderInFront(L"Lost Release"));
    choose(TYPECMD_SCAN);
    pressSpaceThroughX(L"Lost Release", L"keydown");
    ASSERT_TRUE(pumpUntil([] { return highlightedKeys() == 1; })) << "the switch picked no row";
    dropSwitchHook();
    ASSERT_TRUE(pumpUntil([] { return !switchHookInstalled(); }, 1000));
    pressSpaceThroughX(L"Lost Release", L"keyup"); // reaches the application
    ASSERT_TRUE(pumpUntil([&] { return recorder->keysUp().size() == 1; }));
    pressSpaceThroughX(L"Lost Release", L"keydown");
    ASSERT_TRUE(recorder->waitForKeys(1)) << "the press with no hook did not arrive";
    ASSERT_TRUE(pumpUntil([] { return switchHookInstalled(); }, 2 * SWITCH_HOOK_RENEW_MS));
    pressSpaceThroughX(L"Lost Release", L"keyup");
    EXPECT_TRUE(pumpUntil([&] { return recorder->keysUp().size() == 2; }))
        << "the release was swallowed: Space stays down for the application";
    EXPECT_EQ(recorder->keysUp(), (std::vector<UINT>{VK_SPACE, VK_SPACE}));

    // And the next press is the switch's again (what it picks may be typed).
    const auto spaces = [this] {
        const std::vector<UINT> downs = recorder->keysDown();
        return std::count(downs.begin(), downs.end(), UINT(VK_SPACE));
    };
    const auto before = spaces();
    pressSpaceThroughX(L"Lost Release");
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(spaces(), before) << "the next press reached the application";
}

// A switch held past the keyboard's repeat delay (X repeats a held key after
// 660 ms, 25 times a second), and past a renewal of the hook, is one press:
// its repeats pick nothing and reach no application.
TEST_F(TypingModes, ASwitchHeldPastTheRepeatDelayIsOnePress)
{
    ASSERT_NO_FATAL_FAILURE(startWithRecorderInFront(L"Held Switch"));
    choose(SCANCMD_500 + 0x40); // steps of 2 s: the highlight stays on the row's first key
    choose(TYPECMD_SCAN);
    ASSERT_TRUE(switchHookInstalled());
    pressSpaceThroughX(L"Held Switch", L"keydown");
    ASSERT_TRUE(pumpUntil([] { return highlightedKeys() == 1; })) << "the switch picked no row";
    bool flashed = false;
    pumpUntil(
        [&flashed] {
            for (const KeyMark &mark : keyMarks)
                flashed = flashed || mark.flashing;
            return flashed;
        },
        SWITCH_HOOK_RENEW_MS + 300); // a renewal comes meanwhile
    pressSpaceThroughX(L"Held Switch", L"keyup");
    EXPECT_FALSE(flashed) << "a repeat picked a key";
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(recorder->keysDown(), std::vector<UINT>{}) << "a repeat or a pick was typed";
    EXPECT_EQ(recorder->keysUp(), std::vector<UINT>{});
}

// A hook thread that does not end when asked (the system did not run it, deep
// in a renewal) is left behind. It must never say a hook is in for it, and the
// thread started after it works as if it were not there.
TEST_F(TypingModes, AHookThreadLeftBehindClaimsNothing)
{
    ASSERT_NO_FATAL_FAILURE(startWithRecorderInFront(L"Left Behind"));
    choose(TYPECMD_SCAN);
    ASSERT_TRUE(switchHookInstalled());
    stallSwitchHookRenewal(SWITCH_HOOK_WAIT_MS + 1500);
    ASSERT_TRUE(pumpUntil([] { return switchHookRenewalStalled(); }, 2 * SWITCH_HOOK_RENEW_MS))
        << "the renewal never came";
    choose(TYPECMD_CLICK); // its wait for the thread runs out
    EXPECT_FALSE(switchHookInstalled());
    ASSERT_TRUE(pumpUntil([] { return !switchHookRenewalStalled(); }, 3000));
    // Back from the stall, the old thread finishes its renewal, then ends at the next.
    EXPECT_FALSE(pumpUntil([] { return switchHookInstalled(); }, SWITCH_HOOK_RENEW_MS + 500))
        << "the thread left behind said its hook was in, with no scan chosen";

    // Left behind again, with a new thread started beside it.
    choose(TYPECMD_SCAN);
    stallSwitchHookRenewal(SWITCH_HOOK_WAIT_MS + 1500);
    ASSERT_TRUE(pumpUntil([] { return switchHookRenewalStalled(); }, 2 * SWITCH_HOOK_RENEW_MS));
    choose(TYPECMD_CLICK);
    choose(TYPECMD_SCAN);
    EXPECT_TRUE(switchHookInstalled()) << "the new thread's hook";
    ASSERT_TRUE(pumpUntil([] { return !switchHookRenewalStalled(); }, 3000));
    pumpUntil([] { return false; }, SWITCH_HOOK_RENEW_MS + 500); // the old one ends
    EXPECT_TRUE(switchHookInstalled()) << "the thread left behind cleared the new one's mark";
    pressSpaceThroughX(L"Left Behind");
    EXPECT_TRUE(pumpUntil([] { return highlightedKeys() == 1; })) << "the switch picked no row";
    pumpUntil([] { return false; }, 300);
    EXPECT_EQ(recorder->keysDown(), std::vector<UINT>{}) << "the switch reached the application";
}

// However the About box closes, the key beneath the pointer types only once
// the pointer has left it: the rest under way there was on the box.
TEST_F(TypingModes, AKeyBeneathAClosedBoxIsSpent)
{
    ASSERT_NO_FATAL_FAILURE(startWithRecorderInFront(L"Box Target"));
    choose(TYPECMD_REST);
    pointAtKey(SEVEN);
    ASSERT_TRUE(pumpUntil([] { return keyMarks[SEVEN].restProgress > 0; }, 2000));
    DialogWatcher watcher([&](HWND box) {
        PostMessageW(box, WM_COMMAND, IDOK, 0); // Enter, or a click on OK
        return true;
    });
    SendMessageW(keypad, WM_COMMAND, MAINCMD_ABOUT, 0);
    ASSERT_TRUE(watcher.sawDialog());
    pumpUntil([] { return false; }, 2 * DEFAULT_REST_MS);
    EXPECT_EQ(recorder->keysDown(), std::vector<UINT>{}) << "the key beneath typed";
    SetCursorPos(1200, 1000);
    pumpUntil([] { return false; }, 100);
    pointAtKey(SEVEN);
    EXPECT_TRUE(recorder->waitForKeys(1, 3000)) << "no rest once the pointer came back";
    SetCursorPos(1200, 1000);
}

// A restored keypad counts a rest from the restore: the time it spent
// minimized with the pointer where it lies is no rest.
TEST_F(TypingModes, ARestoreTypesNothingAtOnce)
{
    ASSERT_NO_FATAL_FAILURE(startWithRecorderInFront(L"Restore Target"));
    choose(TYPECMD_REST);
    pointAtKey(SEVEN);
    ASSERT_TRUE(pumpUntil([] { return keyMarks[SEVEN].restProgress > 0; }, 2000));
    ShowWindow(keypad, SW_SHOWMINNOACTIVE);
    pumpUntil([] { return false; }, DEFAULT_REST_MS + 500);
    ASSERT_TRUE(IsIconic(keypad));
    // The rest starts inside the restore, which can take a while under load:
    // the time is read before it.
    const DWORD restored = GetTickCount();
    SendMessageW(keypad, WM_SYSCOMMAND, SC_RESTORE, 0);
    ASSERT_TRUE(recorder->waitForKeys(1, 3000)) << "no rest after the restore";
    EXPECT_GE(GetTickCount() - restored + 16, DEFAULT_REST_MS) << "typed before a whole rest";
    SetCursorPos(1200, 1000);
}

// A box that appears under a resting pointer waits for the pointer to leave
// the button beneath it: the rest was on something else.
TEST_F(TypingModes, ABoxAppearingUnderThePointerPressesNothingThere)
{
    makeKeypad();
    restoreKeypad();
    RECT ok = {};
    {
        DialogWatcher watcher([&](HWND box) {
            GetWindowRect(GetDlgItem(box, IDOK), &ok);
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
            return true;
        });
        SendMessageW(keypad, WM_COMMAND, MAINCMD_ABOUT, 0);
    }
    ASSERT_FALSE(IsRectEmpty(&ok));
    SetCursorPos((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
    choose(TYPECMD_REST);
    DWORD opened = 0, left = 0;
    bool leftAndBack = false;
    DialogWatcher watcher(
        [&](HWND) {
            const DWORD now = GetTickCount();
            if (!opened)
                opened = now;
            if (!left && now - opened > 2 * DEFAULT_REST_MS) {
                SetCursorPos(1200, 1000);
                left = now;
            } else if (left && !leftAndBack && now - left > 100) {
                SetCursorPos((ok.left + ok.right) / 2, (ok.top + ok.bottom) / 2);
                leftAndBack = true;
            }
            return false;
        },
        6000);
    SendMessageW(keypad, WM_COMMAND, MAINCMD_ABOUT, 0);
    EXPECT_TRUE(leftAndBack) << "OK was pressed by the rest that began before the box";
    EXPECT_FALSE(watcher.timedOut()) << "no rest on OK once the pointer came back";
    SetCursorPos(1200, 1000);
}

} // namespace
