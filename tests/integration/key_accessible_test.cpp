// The keys as assistive programs see them, through the accessibility interfaces:
// named push buttons whose default action presses them as a click does.
#include <windows.h>

#include <oleacc.h>

#include <set>
#include <string>
#include <vector>

#include "keypad_fixture.h"

#include "app/startup.h"
#include "input/key_accessible.h"
#include "input/key_press.h"
#include "input/key_windows.h"
#include "input/keystroke.h"
#include "keys/app_instance.h"
#include "keys/key_table.h"
#include "res/resource_ids.h"

namespace {

// Spelled out, as in the program: MinGW-w64's import libraries give IID_IAccessible wrong data.
const IID ACCESSIBLE_IID = {
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};
// Asked for in the lifetime test together with UNKNOWN_IID: each successful query for a base
// interface adds a reference, which the test then counts back down.
const IID DISPATCH_IID = {
    0x00020400, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
const IID UNKNOWN_IID = {
    0x00000000, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};

// In index order, as the user reads them down each column.
const wchar_t *const KEY_NAMES[KEY_COUNT] = {
    L"Escape", L"Backspace", L"Delete",   L"Enter",    L"7",     L"4",     L"1",
    L"0",      L"8",         L"5",        L"2",        L"Space", L"9",     L"6",
    L"3",      L"Decimal",   L"Multiply", L"Subtract", L"Tab",   L"Left",  L"Divide",
    L"Add",    L"Up",        L"Down",     L"Minimize", L"Close", L"About", L"Right",
};

// Builds the child argument that the IAccessible calls take: an integer child id meaning the
// object itself. It owns no memory, so callers pass it as a temporary and need no VariantClear.
VARIANT self()
{
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = CHILDID_SELF;
    return child;
}

// Goes the way an assistive program does: the call sends the window WM_GETOBJECT for its client
// area and unpacks the answer. The caller owns the reference and must Release it, or the live
// count checked in TearDown is off. A failure is recorded and gives null, so callers assert on the
// result before using it.
IAccessible *objectOf(HWND window)
{
    IAccessible *object = nullptr;
    HRESULT hr = AccessibleObjectFromWindow(window, OBJID_CLIENT, ACCESSIBLE_IID,
                                            reinterpret_cast<void **>(&object));
    EXPECT_EQ(hr, S_OK);
    return SUCCEEDED(hr) ? object : nullptr;
}

// Takes over the BSTR: the text is copied first, then the string is freed. Null is allowed, reads
// as empty and is harmless to SysFreeString.
std::wstring takeString(BSTR text)
{
    std::wstring out = text ? text : L"";
    SysFreeString(text);
    return out;
}

// A failed call that leaves the pointer null comes back as an empty string, so the caller's
// comparison fails instead of the test crashing.
std::wstring nameOf(IAccessible *object)
{
    BSTR name = nullptr;
    EXPECT_EQ(object->get_accName(self(), &name), S_OK);
    return takeString(name);
}

// The description, or "-" where the object gives none.
std::wstring descriptionOf(IAccessible *object)
{
    BSTR text = nullptr;
    const HRESULT hr = object->get_accDescription(self(), &text);
    return hr == S_OK && text ? takeString(text) : (SysFreeString(text), L"-");
}

std::wstring defaultActionOf(IAccessible *object)
{
    BSTR action = nullptr;
    EXPECT_EQ(object->get_accDefaultAction(self(), &action), S_OK);
    return takeString(action);
}

// A role may also be given as a string by the interface's rules, and lVal would then be
// meaningless; such an answer is recorded as a failure and becomes -1, which matches no role
// constant.
LONG roleOf(IAccessible *object)
{
    VARIANT role;
    VariantInit(&role);
    EXPECT_EQ(object->get_accRole(self(), &role), S_OK);
    EXPECT_EQ(role.vt, VT_I4);
    return role.vt == VT_I4 ? role.lVal : -1;
}

// The fallback of -1 has every bit set, so a caller that masks out some state bits and expects
// zero, or just one of them, fails too.
LONG stateOf(IAccessible *object)
{
    VARIANT state;
    VariantInit(&state);
    EXPECT_EQ(object->get_accState(self(), &state), S_OK);
    EXPECT_EQ(state.vt, VT_I4);
    return state.vt == VT_I4 ? state.lVal : -1;
}

struct KeyMessage {
    UINT message;
    WPARAM vk;
};
// Global because recordKeys is a plain window procedure with no link to the fixture. Entries
// outlive a test, so a test that reads the list clears it before it acts.
std::vector<KeyMessage> received;

// Keeps key-down and key-up messages in the order they are dispatched and answers them itself;
// everything else, characters included, goes to the default procedure and leaves no entry. Nothing
// is recorded until the test's thread pumps its messages.
LRESULT CALLBACK recordKeys(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_KEYDOWN || message == WM_KEYUP) {
        received.push_back({message, wParam});
        return 0;
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

HWND makeTargetWindow()
{
    // Registered once for the whole process, through the static's initializer: several tests make
    // a target, and registering the same class name a second time would fail.
    static ATOM atom = [] {
        WNDCLASSW wc = {};
        wc.lpfnWndProc = recordKeys;
        wc.hInstance = GetModuleHandleW(nullptr);
        wc.lpszClassName = L"AccessibleKeyTarget";
        return RegisterClassW(&wc);
    }();
    EXPECT_NE(atom, 0);
    return CreateWindowExW(0, L"AccessibleKeyTarget", L"target", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
                           600, 500, 200, 120, nullptr, nullptr, GetModuleHandleW(nullptr),
                           nullptr);
}

class KeyAccessibility : public KeypadTest {
  protected:
    void SetUp() override
    {
        // The objects go through COM, which the program's callers run in their own apartment.
        ASSERT_TRUE(SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED)));
        // COM has to be ready on this thread before any object is asked for. The live count must
        // then start at zero, since the tests compare it with exact numbers.
        KeypadTest::SetUp();
        ASSERT_EQ(liveKeyAccessibleObjects(), 0);
    }
    // The order matters: the count is checked after the windows are gone but before COM is closed,
    // so an object still held by a test shows here. CoUninitialize comes last to balance the call
    // in SetUp.
    void TearDown() override
    {
        if (target)
            DestroyWindow(target);
        KeypadTest::TearDown();
        EXPECT_EQ(liveKeyAccessibleObjects(), 0) << "a key object outlived its callers";
        CoUninitialize();
    }

    // Works because KEY_NAMES and keyTable share the same index. An unknown name is recorded as a
    // failure and gives null.
    HWND keyWindow(const wchar_t *name) const
    {
        for (UINT i = 0; i < KEY_COUNT; ++i)
            if (lstrcmpW(KEY_NAMES[i], name) == 0)
                return keyTable[i].window;
        ADD_FAILURE() << "no key named " << testing::PrintToString(std::wstring(name));
        return nullptr;
    }

    // The handle goes into target, which TearDown destroys, and into targetWindow, so that the
    // keypad has it as the window to type into. The foreground change may need messages to be
    // handled, so it is awaited while pumping; false means it did not come within two seconds.
    bool bringTargetToFront()
    {
        target = makeTargetWindow();
        targetWindow = target;
        SetForegroundWindow(target);
        return pumpUntil([this] { return GetForegroundWindow() == target; }, 2000);
    }

    HWND target = nullptr;
};

// Every key, read as another program reads it: its window text and its object's
// name, role, state and default action.
TEST_F(KeyAccessibility, EveryKeyIsANamedPushButtonThatPresses)
{
    makeKeypad();
    restoreKeypad();
    for (UINT i = 0; i < KEY_COUNT; ++i) {
        SCOPED_TRACE(testing::Message() << "key " << i);
        wchar_t text[32] = {};
        SendMessageW(keyTable[i].window, WM_GETTEXT, 32, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, KEY_NAMES[i]);
        IAccessible *object = objectOf(keyTable[i].window);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(nameOf(object), KEY_NAMES[i]);
        EXPECT_EQ(roleOf(object), ROLE_SYSTEM_PUSHBUTTON);
        // The system's state of a shown, enabled window that never takes the focus.
        const LONG state = stateOf(object);
        // Just these four bits are compared, because the system may set others, such as that of a
        // focusable window, without the key being wrong.
        EXPECT_EQ(state & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE |
                           STATE_SYSTEM_FOCUSED | STATE_SYSTEM_PRESSED),
                  0)
            << std::hex << state;
        EXPECT_EQ(defaultActionOf(object), L"Press");
        object->Release();
    }
}

// The key windows whose descriptions a program of this process hears change.
std::set<HWND> descriptionsChanged;

void CALLBACK onDescriptionChange(HWINEVENTHOOK, DWORD event, HWND window, LONG object, LONG child,
                                  DWORD, DWORD)
{
    if (event == EVENT_OBJECT_DESCRIPTIONCHANGE && object == OBJID_CLIENT && child == CHILDID_SELF)
        descriptionsChanged.insert(window);
}

// The digits and decimal choices, made as the window menu makes them, tell in
// the keys' descriptions what the keys send, and assistive programs hear of
// it; names stay what the faces show, and the other keys keep the system's
// description.
TEST_F(KeyAccessibility, ADescriptionSaysWhatAChoiceMakesAKeySend)
{
    makeKeypad();
    restoreKeypad();
    HWINEVENTHOOK hook =
        SetWinEventHook(EVENT_OBJECT_DESCRIPTIONCHANGE, EVENT_OBJECT_DESCRIPTIONCHANGE, nullptr,
                        onDescriptionChange, GetCurrentProcessId(), 0, WINEVENT_OUTOFCONTEXT);
    ASSERT_NE(hook, nullptr);
    std::vector<std::wstring> plain;
    for (UINT i = 0; i < KEY_COUNT; ++i) {
        IAccessible *object = objectOf(keyTable[i].window);
        ASSERT_NE(object, nullptr);
        plain.push_back(descriptionOf(object));
        object->Release();
    }
    const struct Row {
        UINT digits, decimal;                      // commands
        const wchar_t *seven, *enter, *decimalKey; // null: the system's description
        // seven: the digits' descriptions are "number pad" and the digit
    } rows[] = {
        {DIGITSCMD_MAIN_ROW + 0x10, DECIMALCMD_KEY + 0x20, L"number pad 7", L"number pad Enter",
         L"always a comma"},
        {DIGITSCMD_MAIN_ROW + 0x10, DECIMALCMD_KEY, L"number pad 7", L"number pad Enter", nullptr},
        {DIGITSCMD_MAIN_ROW, DECIMALCMD_KEY + 0x10, nullptr, nullptr, L"always a point"},
        {DIGITSCMD_MAIN_ROW, DECIMALCMD_KEY, nullptr, nullptr, nullptr},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << "commands 0x" << row.digits << ", 0x" << row.decimal);
        // Each choice that changes is heard on its own: either may be the one.
        for (const UINT command : {row.digits, row.decimal}) {
            SCOPED_TRACE(testing::Message() << std::hex << "command 0x" << command);
            const UINT &choice = command == row.digits ? digitsChoice : decimalChoice;
            const UINT before = choice;
            descriptionsChanged.clear();
            SendMessageW(keypad, WM_SYSCOMMAND, command, 0);
            if (choice == before)
                continue;
            EXPECT_TRUE(pumpUntil([] {
                return descriptionsChanged.count(keyTable[4].window) &&
                       descriptionsChanged.count(keyTable[15].window);
            })) << "no description change heard";
        }
        for (UINT i = 0; i < KEY_COUNT; ++i) {
            SCOPED_TRACE(testing::PrintToString(std::wstring(KEY_NAMES[i])));
            const std::wstring name = KEY_NAMES[i];
            const bool digit = name.size() == 1 && name[0] >= L'0' && name[0] <= L'9';
            std::wstring expected = plain[i];
            if (name == L"Enter" && row.enter)
                expected = row.enter;
            else if (name == L"Decimal" && row.decimalKey)
                expected = row.decimalKey;
            else if (digit && row.seven)
                expected = L"number pad " + name;
            IAccessible *object = objectOf(keyTable[i].window);
            ASSERT_NE(object, nullptr);
            EXPECT_EQ(nameOf(object), name);
            EXPECT_EQ(descriptionOf(object), expected);
            object->Release();
        }
    }
    UnhookWinEvent(hook);
}

// The state is the system's, read afresh: a hidden or disabled key says so.
TEST_F(KeyAccessibility, TheStateFollowsTheWindow)
{
    makeKeypad();
    restoreKeypad();
    HWND key = keyTable[4].window;
    IAccessible *object = objectOf(key);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(stateOf(object) & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE), 0);
    EnableWindow(key, FALSE);
    EXPECT_EQ(stateOf(object) & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE),
              STATE_SYSTEM_UNAVAILABLE);
    // Enabled again before it is hidden, so that the next check sees the invisible bit alone;
    // otherwise both bits would be set. The same object answers all three times, so a state
    // remembered from its creation would show.
    EnableWindow(key, TRUE);
    ShowWindow(key, SW_HIDE);
    EXPECT_EQ(stateOf(object) & (STATE_SYSTEM_INVISIBLE | STATE_SYSTEM_UNAVAILABLE),
              STATE_SYSTEM_INVISIBLE);
    object->Release();
}

// The keypad keeps its title as its name and holds the keys in index order.
TEST_F(KeyAccessibility, TheKeypadListsItsKeysInIndexOrder)
{
    makeKeypad();
    restoreKeypad();
    IAccessible *pad = objectOf(keypad);
    ASSERT_NE(pad, nullptr);
    EXPECT_EQ(nameOf(pad), std::wstring(windowTitle));
    long count = 0;
    EXPECT_EQ(pad->get_accChildCount(&count), S_OK);
    EXPECT_EQ(count, long(KEY_COUNT));
    // One slot more than there are keys, so an extra child would raise the obtained count instead
    // of being cut off. Asking for more than exist makes AccessibleChildren return S_FALSE, hence
    // the test for success and not for S_OK.
    std::vector<VARIANT> children(KEY_COUNT + 1);
    long obtained = 0;
    EXPECT_TRUE(SUCCEEDED(AccessibleChildren(pad, 0, KEY_COUNT + 1, children.data(), &obtained)));
    ASSERT_EQ(obtained, long(KEY_COUNT));
    for (long i = 0; i < obtained; ++i) {
        SCOPED_TRACE(testing::Message() << "child " << i);
        VARIANT &child = children[i];
        ASSERT_EQ(child.vt, VT_DISPATCH);
        IAccessible *object = nullptr;
        // The query adds a reference besides the one the VARIANT holds, so each child needs both
        // the Release and the VariantClear at the end of the pass.
        ASSERT_EQ(
            child.pdispVal->QueryInterface(ACCESSIBLE_IID, reinterpret_cast<void **>(&object)),
            S_OK);
        HWND window = nullptr;
        EXPECT_EQ(WindowFromAccessibleObject(object, &window), S_OK);
        EXPECT_EQ(window, keyTable[i].window);
        // Each child is the key's window; the key's own object, inside it, has the name.
        IAccessible *key = objectOf(window);
        ASSERT_NE(key, nullptr);
        EXPECT_EQ(nameOf(key), KEY_NAMES[i]);
        key->Release();
        object->Release();
        VariantClear(&child);
    }
    pad->Release();
}

// The default action types the key into the target, as a click does: after the
// call has returned, with the target brought back in front and the key shown released.
TEST_F(KeyAccessibility, TheDefaultActionTypesTheKeyIntoTheTarget)
{
    makeKeypad();
    restoreKeypad();
    // A tick repaints keys, and painting a pressed or released key counts its animSteps down; with
    // the clock stopped the 5 steps expected below can still be read.
    stopClock();
    ASSERT_TRUE(bringTargetToFront());
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 850, 500,
                                 200, 120, nullptr, nullptr, appInstance, nullptr);
    ASSERT_NE(other, nullptr);
    struct Row {
        const wchar_t *key;
        WPARAM vk;
        bool targetBehind; // the user's last click went to another window
    } rows[] = {
        {L"7", '7', false},
        {L"Backspace", VK_BACK, false},
        {L"Decimal", VK_DECIMAL, true},
        {L"Up", VK_UP, false},
        {L"0", '0', true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << testing::PrintToString(std::wstring(row.key)));
        HWND front = row.targetBehind ? other : target;
        SetForegroundWindow(front);
        ASSERT_TRUE(pumpUntil([front] { return GetForegroundWindow() == front; }, 2000));
        received.clear();
        HWND key = keyWindow(row.key);
        const UINT index = keyIndexFromWindow(key);
        // Put to rest by hand, so that the released state found at the end can come from this
        // press alone.
        keyTable[index].anim = ANIM_IDLE;
        keyTable[index].animSteps = 0;
        IAccessible *object = objectOf(key);
        ASSERT_NE(object, nullptr);
        EXPECT_EQ(object->accDoDefaultAction(self()), S_OK);
        // Nothing happens inside the caller's call: the press waits in the key's queue.
        EXPECT_EQ(keyTable[index].anim, UINT(ANIM_IDLE)) << "pressed inside the caller's call";
        MSG pending;
        // PM_NOREMOVE leaves the message where it is: the pump below still has to deliver it for
        // the key to be typed.
        EXPECT_TRUE(PeekMessageW(&pending, key, KEYMSG_PRESS, KEYMSG_PRESS, PM_NOREMOVE));
        ASSERT_TRUE(pumpUntil([] { return received.size() >= 2; }, 2000));
        // The wait ends at the second message. Pumping what is left lets a surplus one arrive, so
        // the exact count of two catches a key typed twice.
        pumpPending();
        ASSERT_EQ(received.size(), 2u);
        EXPECT_EQ(received[0].message, UINT(WM_KEYDOWN));
        EXPECT_EQ(received[1].message, UINT(WM_KEYUP));
        EXPECT_EQ(received[0].vk, row.vk);
        EXPECT_EQ(received[1].vk, row.vk);
        EXPECT_EQ(keyTable[index].anim, UINT(ANIM_RELEASED));
        EXPECT_EQ(keyTable[index].animSteps, 5u);
        EXPECT_EQ(GetForegroundWindow(), target);
        object->Release();
    }
    DestroyWindow(other);
}

// A key has no children: an action asked of another child id presses nothing.
TEST_F(KeyAccessibility, OnlyTheKeyItselfHasADefaultAction)
{
    makeKeypad();
    restoreKeypad();
    stopClock();
    ASSERT_TRUE(bringTargetToFront());
    IAccessible *object = objectOf(keyWindow(L"7"));
    ASSERT_NE(object, nullptr);
    received.clear();
    VARIANT other = self();
    other.lVal = 1;
    EXPECT_TRUE(FAILED(object->accDoDefaultAction(other)));
    MSG pending;
    // A null window searches the messages of all this thread's windows, so a press posted to any
    // key would be found.
    EXPECT_FALSE(PeekMessageW(&pending, nullptr, KEYMSG_PRESS, KEYMSG_PRESS, PM_NOREMOVE));
    pumpPending();
    EXPECT_TRUE(received.empty());
    object->Release();
}

// The About key's action opens the About box; asked again while it is open, it
// opens no second one.
TEST_F(KeyAccessibility, TheAboutKeysActionOpensTheOneAboutBox)
{
    makeKeypad();
    restoreKeypad();
    stopClock();
    IAccessible *object = objectOf(keyWindow(L"About"));
    ASSERT_NE(object, nullptr);
    enum { OPENED, ASKED_AGAIN, DONE } phase = OPENED;
    bool returned = false;
    std::vector<HWND> first, after;
    // The watcher's callback steps through the phases: it returns false to be called again and
    // true once it is finished. First it notes the open box and asks for the action again; then it
    // waits for that second press to be handled, notes the boxes and closes them.
    DialogWatcher watcher(
        [&](HWND) {
            MSG pending;
            switch (phase) {
            case OPENED:
                EXPECT_TRUE(returned) << "the box opened inside the caller's call";
                first = threadDialogs();
                EXPECT_EQ(object->accDoDefaultAction(self()), S_OK);
                phase = ASKED_AGAIN;
                return false;
            case ASKED_AGAIN:
                // While the second press is still queued a second box could not have opened yet,
                // and listing the boxes now would prove nothing.
                if (PeekMessageW(&pending, nullptr, KEYMSG_PRESS, KEYMSG_PRESS, PM_NOREMOVE))
                    return false;
                after = threadDialogs();
                // Closes every box found, not just the first, so that a wrongly opened second one
                // fails the comparison below instead of holding up the test.
                for (HWND box : after)
                    PostMessageW(box, WM_COMMAND, IDOK, 0);
                phase = DONE;
                return true;
            case DONE:
                break;
            }
            return true;
        },
        10000);
    EXPECT_EQ(object->accDoDefaultAction(self()), S_OK);
    returned = true;
    // Waits longer than the watcher's own limit, so a box that does not appear is reported by the
    // watcher first. Comparing the two lists afterwards checks window handles, so a box closed and
    // replaced by another would show as well.
    ASSERT_TRUE(pumpUntil([&] { return phase == DONE && threadDialogs().empty(); }, 15000));
    EXPECT_FALSE(watcher.timedOut());
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(after, first);
    EXPECT_TRUE(IsWindow(keypad));
    object->Release();
}

// Once its key window is gone, every call fails cleanly and the object still
// goes when its last caller lets it go.
TEST_F(KeyAccessibility, ADestroyedKeysObjectFailsCleanly)
{
    makeKeypad();
    IAccessible *object = objectOf(keyTable[4].window);
    ASSERT_NE(object, nullptr);
    destroyKeypad();
    // Two codes are accepted, since the failure may come from the object itself or from a system
    // layer that finds its window disconnected.
    auto gone = [](HRESULT hr) { return hr == E_FAIL || hr == CO_E_OBJNOTCONNECTED; };
    // A non-null marker that is neither read nor freed: it shows whether the failing call really
    // set its output to null, which callers rely on when they free the result.
    BSTR text = reinterpret_cast<BSTR>(1);
    EXPECT_PRED1(gone, object->get_accName(self(), &text));
    EXPECT_EQ(text, nullptr);
    text = reinterpret_cast<BSTR>(1);
    EXPECT_PRED1(gone, object->get_accDefaultAction(self(), &text));
    EXPECT_EQ(text, nullptr);
    VARIANT value;
    VariantInit(&value);
    EXPECT_PRED1(gone, object->get_accRole(self(), &value));
    EXPECT_EQ(value.vt, VT_EMPTY);
    EXPECT_PRED1(gone, object->get_accState(self(), &value));
    EXPECT_PRED1(gone, object->accDoDefaultAction(self()));
    long left = 1, top = 1, width = 1, height = 1;
    EXPECT_PRED1(gone, object->accLocation(&left, &top, &width, &height, self()));
    long count = 1;
    EXPECT_PRED1(gone, object->get_accChildCount(&count));
    IDispatch *parent = reinterpret_cast<IDispatch *>(1);
    EXPECT_PRED1(gone, object->get_accParent(&parent));
    EXPECT_EQ(parent, nullptr);
    EXPECT_EQ(liveKeyAccessibleObjects(), 1);
    EXPECT_EQ(object->Release(), 0u);
    EXPECT_EQ(liveKeyAccessibleObjects(), 0);
}

// Each answer is a new object that lives exactly as long as its references.
TEST_F(KeyAccessibility, AnObjectLivesAsLongAsItsCallersHoldIt)
{
    makeKeypad();
    HWND key = keyTable[9].window;
    IAccessible *first = objectOf(key);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(liveKeyAccessibleObjects(), 1);
    EXPECT_EQ(first->AddRef(), 2u);
    EXPECT_EQ(first->Release(), 1u);

    IUnknown *identity = nullptr;
    IDispatch *dispatch = nullptr;
    // The count goes from 1 to 3 with these two queries, so releasing identity gives 2 and
    // releasing dispatch gives 1, leaving the reference that first holds.
    ASSERT_EQ(first->QueryInterface(UNKNOWN_IID, reinterpret_cast<void **>(&identity)), S_OK);
    ASSERT_EQ(first->QueryInterface(DISPATCH_IID, reinterpret_cast<void **>(&dispatch)), S_OK);
    EXPECT_EQ(identity, static_cast<IUnknown *>(first));
    IEnumVARIANT *children = nullptr;
    const IID ENUM_VARIANT_IID = {
        0x00020404, 0x0000, 0x0000, {0xC0, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x46}};
    // A refused query must also null its output, as COM requires, and must add no reference; the
    // counts below would be one too high if it did.
    EXPECT_EQ(first->QueryInterface(ENUM_VARIANT_IID, reinterpret_cast<void **>(&children)),
              E_NOINTERFACE);
    EXPECT_EQ(children, nullptr);
    EXPECT_EQ(identity->Release(), 2u);
    EXPECT_EQ(dispatch->Release(), 1u);

    // Another caller gets an object of its own.
    IAccessible *second = objectOf(key);
    ASSERT_NE(second, nullptr);
    EXPECT_NE(second, first);
    EXPECT_EQ(liveKeyAccessibleObjects(), 2);
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(liveKeyAccessibleObjects(), 1);
    EXPECT_EQ(nameOf(second), L"5");
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_EQ(liveKeyAccessibleObjects(), 0);

    // Only the client area is the key's own: the window and the rest are the system's.
    for (LONG id : {LONG(OBJID_WINDOW), LONG(OBJID_VSCROLL), LONG(OBJID_CARET)}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(SendMessageW(key, WM_GETOBJECT, 0, id), 0);
        EXPECT_EQ(liveKeyAccessibleObjects(), 0);
    }
}

} // namespace
