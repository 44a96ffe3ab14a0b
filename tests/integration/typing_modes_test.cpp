// Typing without a click, through the real clock, hook and registry: a rest on
// a key types it once, Space is the switch only while scanning, assistive
// programs see the scan's highlight, and the choices are stored (full build).
#include <windows.h>

#include <oleacc.h>

#include <memory>
#include <set>
#include <string>
#include <vector>

#include "keypad_fixture.h"

#include "app/saved_position.h"
#include "input/key_press.h"
#include "input/key_windows.h"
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

const IID ACCESSIBLE_IID = {
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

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
};

// Resting on 7 types one 7, with the pie filling meanwhile; resting on after
// that types nothing more, and the pie is gone.
TEST_F(TypingModes, RestingOnAKeyTypesItOnce)
{
    ASSERT_NO_FATAL_FAILURE(startWithRecorderInFront(L"Rest Target"));
    choose(TYPECMD_REST);
    ASSERT_EQ(typingMode, UINT(TYPING_REST));
    const int pieBefore = pixelsOfKey(SEVEN, palette.PressInk);

    pointAtKey(SEVEN);
    const DWORD start = GetTickCount();
    ASSERT_TRUE(pumpUntil([] { return keyMarks[SEVEN].restProgress > 400; }, 3000))
        << "no progress on the key rested on";
    EXPECT_GT(pixelsOfKey(SEVEN, palette.PressInk), pieBefore + 100) << "the pie is not drawn";
    ASSERT_TRUE(recorder->waitForKeys(1, 3000)) << "the rest typed nothing";
    EXPECT_GE(GetTickCount() - start + 16, DEFAULT_REST_MS) << "typed before the rest time";
    pumpUntil([] { return false; }, 2 * DEFAULT_REST_MS); // resting on
    EXPECT_EQ(recorder->keysDown(), std::vector<UINT>{'7'});
    EXPECT_EQ(keyMarks[SEVEN].restProgress, 0u);
    EXPECT_EQ(pixelsOfKey(SEVEN, palette.PressInk), pieBefore);
    SetCursorPos(1200, 1000);
}

// Space on the keyboard, through X, into the window of this title, which gets
// the X focus first as a window manager would give it: a press, or with action
// "keydown" or "keyup" half of one. Its effect is what the caller waits for:
// Wine does not signal a Linux program's end.
void pressSpaceThroughX(const wchar_t *title, const wchar_t *action = L"key")
{
    wchar_t command[200];
    wsprintfW(command, L"/usr/bin/xdotool search --name \"^%s$\" windowfocus --sync %s space",
              title, action);
    STARTUPINFOW startup = {};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION process = {};
    // Wine starts a Linux program as it is.
    ASSERT_TRUE(CreateProcessW(L"Z:\\usr\\bin\\xdotool", command, nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &process));
    CloseHandle(process.hThread);
    CloseHandle(process.hProcess);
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
    EXPECT_EQ(recorder->keysDown(), std::vector<UINT>{}) << "the switch's Space reached the application";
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
        IAccessible *object = nullptr;
        if (FAILED(AccessibleObjectFromWindow(keyTable[i].window, OBJID_CLIENT, ACCESSIBLE_IID,
                                              reinterpret_cast<void **>(&object))))
            continue;
        VARIANT self;
        VariantInit(&self);
        self.vt = VT_I4;
        self.lVal = CHILDID_SELF;
        VARIANT state;
        VariantInit(&state);
        if (SUCCEEDED(object->get_accState(self, &state)) && state.vt == VT_I4 &&
            (state.lVal & STATE_SYSTEM_HOTTRACKED))
            keys.push_back(i);
        object->Release();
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

    choose(SCANCMD_500); // steps of 0.5 s, the first of a pass 0.75 s
    choose(TYPECMD_SCAN);
    const std::vector<UINT> row0 = {0, 4, 8, 12, 16, 20, 24};
    const std::vector<UINT> row1 = {1, 5, 9, 13, 17, 21, 25};
    EXPECT_EQ(hotTracked(), row0);
    ASSERT_TRUE(pumpUntil([&] { return stateChanges.size() >= row0.size(); }));
    EXPECT_EQ(std::set<HWND>(stateChanges.begin(), stateChanges.end()), windowsOf(row0));
    EXPECT_EQ(stateChanges.size(), row0.size());

    stateChanges.clear();
    ASSERT_TRUE(pumpUntil([] { return keyMarks[1].highlighted; }, 3000)) << "no step to row 1";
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
// starts the scan; with the About box open it closes the box as OK would.
TEST_F(TypingModes, TheSwitchRestoresTheKeypadAndClosesTheAboutBox)
{
    makeKeypad(SW_SHOWMINNOACTIVE);
    ASSERT_TRUE(IsIconic(keypad));
    choose(TYPECMD_SCAN);
    EXPECT_FALSE(keyMarks[0].highlighted) << "a scan on a minimized keypad";
    SendMessageW(keypad, KEYPADMSG_SWITCH, SWITCH_SPACE_DOWN, 0);
    SendMessageW(keypad, KEYPADMSG_SWITCH, SWITCH_SPACE_UP, 0);
    EXPECT_FALSE(IsIconic(keypad));
    EXPECT_NE(GetForegroundWindow(), keypad) << "the switch activated the keypad";
    EXPECT_TRUE(keyMarks[0].highlighted && keyMarks[SEVEN].highlighted) << "no scan from row 0";

    bool sent = false;
    DialogWatcher watcher([&](HWND) {
        if (!sent) { // the Space as the hook posts it: down, then up
            PostMessageW(keypad, KEYPADMSG_SWITCH, SWITCH_SPACE_DOWN, 0);
            PostMessageW(keypad, KEYPADMSG_SWITCH, SWITCH_SPACE_UP, 0);
            sent = true;
        }
        return false; // watched on: a box still open at the end is cancelled, and fails
    });
    SendMessageW(keypad, WM_COMMAND, MAINCMD_ABOUT, 0);
    EXPECT_TRUE(watcher.sawDialog());
    EXPECT_FALSE(watcher.timedOut()) << "the switch did not close the About box";
    EXPECT_TRUE(keyMarks[SEVEN].highlighted) << "the switch that closed the box moved the scan";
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
    } choices[] = {
        {L"Typing", TYPECMD_REST, &typingMode, TYPING_REST},
        {L"Typing", TYPECMD_SCAN, &typingMode, TYPING_SCAN},
        {L"Typing", TYPECMD_CLICK, &typingMode, TYPING_CLICK},
        {L"RestTime", RESTCMD_500, &restTimeMs, 500},
        {L"RestTime", RESTCMD_500 + 0x40, &restTimeMs, 3000},
        {L"RestTime", RESTCMD_500 + 0x20, &restTimeMs, 1500},
        {L"ScanStep", SCANCMD_500 + 0x10, &scanStepMs, 750},
        {L"ScanStep", SCANCMD_500 + 0x40, &scanStepMs, 2000},
    };
    for (const Choice &choice : choices) {
        SCOPED_TRACE(testing::Message() << "command 0x" << std::hex << choice.command);
        makeKeypad();
        choose(choice.command);
        EXPECT_EQ(*choice.current, choice.stored);
        const UINT state = GetMenuState(GetSystemMenu(keypad, FALSE), choice.command, MF_BYCOMMAND);
        ASSERT_NE(state, UINT(-1)) << "no menu item";
        EXPECT_TRUE(state & MF_CHECKED) << "the chosen item is not checked";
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
        {L"ScanStep", REG_EXPAND_SZ, {'7', 0, '5', 0, '0', 0, 0, 0}, &scanStepMs, 1000, 1000},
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

} // namespace
