// The end-to-end tests' assistive program: it reads and presses the keypad's keys
// through the accessibility interfaces from its own process, as a screen reader,
// voice control or switch software does. One command per run, on the command line:
//   keys KEYPAD   one line per child of the keypad's client object, in its order
//   press KEY     the key window's default action
//   watch KEYPAD  one line "hot keys=I,J,..." (or "keys=-") each time the set of
//                 keys that report themselves hot-tracked changes, by their
//                 place among the keypad's children; until the keypad is gone.
//                 The states are read when the keypad raises a state change,
//                 as a screen reader reads them: a change it keeps quiet about
//                 goes unseen
//   watchbox KEYPAD  the same for the buttons of the box the keypad shows:
//                 "hot buttons=NAME|NAME|..." (or "buttons=-"), by their names
//   alerts KEYPAD one line "alert hwnd=H name=... role=N action=..." for each
//                 alert the keypad's process raises, read from the object the
//                 event names; until the keypad is gone
// Handles are hexadecimal; each answer is one line of key=value fields.
#include <windows.h>

#include <oleacc.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

// Spelled out: MinGW-w64's import libraries give IID_IAccessible wrong data.
const IID ACCESSIBLE_IID = {
    0x618736E0, 0x3C3D, 0x11CF, {0x81, 0x0C, 0x00, 0xAA, 0x00, 0x38, 0x9B, 0x71}};

HWND parseWindow(const wchar_t *text)
{
    return reinterpret_cast<HWND>(static_cast<ULONG_PTR>(wcstoull(text, nullptr, 16)));
}

VARIANT self()
{
    VARIANT child;
    VariantInit(&child);
    child.vt = VT_I4;
    child.lVal = CHILDID_SELF;
    return child;
}

std::string narrow(const wchar_t *text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

// A text as a quoted field; a failed read shows as its error code.
std::string field(HRESULT hr, BSTR text)
{
    std::string out;
    if (FAILED(hr)) {
        char code[32];
        snprintf(code, sizeof code, "error:%08lx", static_cast<unsigned long>(hr));
        out = code;
    } else {
        out = "\"" + narrow(text ? text : L"") + "\"";
    }
    SysFreeString(text);
    return out;
}

IAccessible *clientObject(HWND window)
{
    IAccessible *object = nullptr;
    if (FAILED(AccessibleObjectFromWindow(window, OBJID_CLIENT, ACCESSIBLE_IID,
                                          reinterpret_cast<void **>(&object))))
        return nullptr;
    return object;
}

std::string describe(IAccessible *object)
{
    BSTR name = nullptr, action = nullptr;
    HRESULT nameResult = object->get_accName(self(), &name);
    HRESULT actionResult = object->get_accDefaultAction(self(), &action);
    VARIANT role;
    VariantInit(&role);
    HRESULT roleResult = object->get_accRole(self(), &role);
    long roleNumber = SUCCEEDED(roleResult) && role.vt == VT_I4 ? role.lVal : -1;
    VariantClear(&role);
    return "name=" + field(nameResult, name) + " role=" + std::to_string(roleNumber) +
           " action=" + field(actionResult, action);
}

// The key windows, in the order the keypad's client object lists its children.
std::vector<HWND> keyWindows(IAccessible *pad)
{
    std::vector<HWND> windows;
    long count = 0;
    pad->get_accChildCount(&count);
    std::vector<VARIANT> children(count > 0 ? count : 0);
    long obtained = 0;
    if (count > 0)
        AccessibleChildren(pad, 0, count, children.data(), &obtained);
    for (long i = 0; i < obtained; ++i) {
        HWND window = nullptr;
        IAccessible *object = nullptr;
        if (children[i].vt == VT_DISPATCH &&
            SUCCEEDED(children[i].pdispVal->QueryInterface(ACCESSIBLE_IID,
                                                           reinterpret_cast<void **>(&object)))) {
            WindowFromAccessibleObject(object, &window);
            object->Release();
        }
        windows.push_back(window);
        VariantClear(&children[i]);
    }
    return windows;
}

int listKeys(HWND keypad)
{
    IAccessible *pad = clientObject(keypad);
    if (!pad) {
        puts("err no object for the keypad");
        return 1;
    }
    printf("keypad %s\n", describe(pad).c_str());
    for (HWND window : keyWindows(pad)) {
        IAccessible *key = window ? clientObject(window) : nullptr;
        printf("key hwnd=%llx %s\n",
               static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(window)),
               key ? describe(key).c_str() : "name=error role=-1 action=error");
        if (key)
            key->Release();
    }
    pad->Release();
    return 0;
}

int pressKey(HWND key)
{
    IAccessible *object = clientObject(key);
    if (!object) {
        puts("err no object for the key");
        return 1;
    }
    HRESULT hr = object->accDoDefaultAction(self());
    object->Release();
    printf("pressed hr=%08lx\n", static_cast<unsigned long>(hr));
    return SUCCEEDED(hr) ? 0 : 1;
}

// One line each time what is hot-tracked changes; "-" for nothing.
void report(const char *what, std::string seen, std::string &last)
{
    if (seen.empty())
        seen = "-";
    if (seen == last)
        return;
    printf("%s%s\n", what, seen.c_str());
    fflush(stdout);
    last = seen;
}

// The keypad's state-change events, heard from outside its process as an
// assistive program hears them.
class StateEvents {
public:
    explicit StateEvents(HWND keypad)
    {
        DWORD process = 0;
        GetWindowThreadProcessId(keypad, &process);
        hook = SetWinEventHook(EVENT_OBJECT_STATECHANGE, EVENT_OBJECT_STATECHANGE, nullptr, heard,
                               process, 0, WINEVENT_OUTOFCONTEXT);
    }
    ~StateEvents()
    {
        if (hook)
            UnhookWinEvent(hook);
    }
    StateEvents(const StateEvents &) = delete;
    StateEvents &operator=(const StateEvents &) = delete;

    bool hooked() const { return hook != nullptr; }

    // Whether an event came since the last call; waits up to 50 ms for one if
    // none has. An event is heard also while the states are read (a call into
    // the keypad's process runs the hook), so it is kept for the next call.
    bool wait() const
    {
        if (!changed)
            MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        const bool heard = changed;
        changed = false;
        return heard;
    }

private:
    static void CALLBACK heard(HWINEVENTHOOK, DWORD, HWND, LONG, LONG, DWORD, DWORD)
    {
        changed = true;
    }
    static bool changed;
    HWINEVENTHOOK hook = nullptr;
};

bool StateEvents::changed = false;

int watchHighlight(HWND keypad)
{
    IAccessible *pad = clientObject(keypad);
    if (!pad) {
        puts("err no object for the keypad");
        return 1;
    }
    std::vector<IAccessible *> keys;
    for (HWND window : keyWindows(pad))
        keys.push_back(window ? clientObject(window) : nullptr);
    pad->Release();
    std::string last;
    const StateEvents events(keypad);
    if (!events.hooked()) {
        puts("err no hook for the keypad's events");
        return 1;
    }
    // Read as a screen reader follows the highlight: anew on each state change
    // the keypad tells of, and once to begin with.
    bool read = true;
    while (IsWindow(keypad)) {
        if (read) {
            std::string hot;
            for (size_t i = 0; i < keys.size(); ++i) {
                VARIANT state;
                VariantInit(&state);
                if (keys[i] && SUCCEEDED(keys[i]->get_accState(self(), &state)) &&
                    state.vt == VT_I4 && (state.lVal & STATE_SYSTEM_HOTTRACKED))
                    hot += (hot.empty() ? "" : ",") + std::to_string(i);
            }
            report("hot keys=", hot, last);
        }
        read = events.wait();
    }
    for (IAccessible *key : keys) {
        if (key)
            key->Release();
    }
    return 0;
}

// The box the keypad shows (About, Settings), if any: a visible window it owns.
HWND shownBox(HWND keypad)
{
    for (HWND window = GetTopWindow(nullptr); window; window = GetWindow(window, GW_HWNDNEXT)) {
        if (GetWindow(window, GW_OWNER) == keypad && IsWindowVisible(window))
            return window;
    }
    return nullptr;
}

// Whether the button reports itself hot-tracked. Its object is asked for anew
// when the one held has let go.
bool hot(HWND button, IAccessible *&object)
{
    for (int attempt = 0; attempt < 2; ++attempt) {
        if (!object)
            object = clientObject(button);
        if (!object)
            return false;
        VARIANT state;
        VariantInit(&state);
        if (SUCCEEDED(object->get_accState(self(), &state)))
            return state.vt == VT_I4 && (state.lVal & STATE_SYSTEM_HOTTRACKED);
        object->Release();
        object = nullptr;
    }
    return false;
}

int watchBoxHighlight(HWND keypad)
{
    std::string last;
    HWND box = nullptr;
    std::vector<HWND> buttons;
    std::vector<IAccessible *> objects;
    std::vector<bool> shown;
    const auto letGo = [&] {
        for (IAccessible *object : objects) {
            if (object)
                object->Release();
        }
        objects.clear();
        buttons.clear();
        shown.clear();
    };
    const StateEvents events(keypad);
    if (!events.hooked()) {
        puts("err no hook for the keypad's events");
        return 1;
    }
    bool read = true;
    while (IsWindow(keypad)) {
        HWND now = shownBox(keypad);
        if (now != box) {
            letGo();
            box = now;
            read = true;
            for (HWND child = box ? GetWindow(box, GW_CHILD) : nullptr; child;
                 child = GetWindow(child, GW_HWNDNEXT)) {
                wchar_t name[16] = {};
                GetClassNameW(child, name, 16);
                if (lstrcmpiW(name, L"Button") == 0) {
                    buttons.push_back(child);
                    objects.push_back(nullptr);
                    shown.push_back(false);
                }
            }
        }
        for (size_t i = 0; i < buttons.size(); ++i) {
            // A button shown or hidden (Keep) may have become one the keypad
            // scans, or ceased to be: its object is asked for anew.
            const bool visible = IsWindowVisible(buttons[i]) != FALSE;
            if (visible == shown[i])
                continue;
            if (objects[i]) {
                objects[i]->Release();
                objects[i] = nullptr;
            }
            shown[i] = visible;
            read = true;
        }
        if (read) {
            std::string seen;
            for (size_t i = 0; i < buttons.size(); ++i) {
                if (!shown[i] || !hot(buttons[i], objects[i]))
                    continue;
                BSTR name = nullptr;
                objects[i]->get_accName(self(), &name);
                seen += (seen.empty() ? "" : "|") + narrow(name ? name : L"");
                SysFreeString(name);
            }
            report("hot buttons=", seen, last);
        }
        read = events.wait();
    }
    letGo();
    return 0;
}

// The alerts raised in the keypad's process, as a screen reader hears them.
std::vector<std::string> alertsHeard;

void CALLBACK alertHeard(HWINEVENTHOOK, DWORD, HWND window, LONG object, LONG child, DWORD, DWORD)
{
    IAccessible *accessible = nullptr;
    VARIANT which;
    VariantInit(&which);
    char handle[32];
    snprintf(handle, sizeof handle, "%llx",
             static_cast<unsigned long long>(reinterpret_cast<ULONG_PTR>(window)));
    std::string line = std::string("alert hwnd=") + handle;
    if (SUCCEEDED(AccessibleObjectFromEvent(window, object, child, &accessible, &which))) {
        line += " " + describe(accessible);
        accessible->Release();
        VariantClear(&which);
    } else {
        line += " name=error role=-1 action=error";
    }
    alertsHeard.push_back(line);
}

int watchAlerts(HWND keypad)
{
    DWORD process = 0;
    GetWindowThreadProcessId(keypad, &process);
    HWINEVENTHOOK hook = SetWinEventHook(EVENT_SYSTEM_ALERT, EVENT_SYSTEM_ALERT, nullptr,
                                         alertHeard, process, 0, WINEVENT_OUTOFCONTEXT);
    if (!hook) {
        puts("err no hook for the keypad's alerts");
        return 1;
    }
    puts("watching");
    fflush(stdout);
    while (IsWindow(keypad)) {
        MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        MSG msg;
        while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageW(&msg);
        }
        for (const std::string &line : alertsHeard)
            puts(line.c_str());
        if (!alertsHeard.empty())
            fflush(stdout);
        alertsHeard.clear();
    }
    UnhookWinEvent(hook);
    return 0;
}

} // namespace

int wmain(int argc, wchar_t **argv)
{
    if (argc != 3) {
        puts("err usage: keys KEYPAD | press KEY | watch KEYPAD | watchbox KEYPAD | alerts KEYPAD");
        return 2;
    }
    if (FAILED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED))) {
        puts("err COM");
        return 1;
    }
    const std::wstring command = argv[1];
    const HWND window = parseWindow(argv[2]);
    int result = 2;
    if (command == L"keys")
        result = listKeys(window);
    else if (command == L"press")
        result = pressKey(window);
    else if (command == L"watch")
        result = watchHighlight(window);
    else if (command == L"watchbox")
        result = watchBoxHighlight(window);
    else if (command == L"alerts")
        result = watchAlerts(window);
    else
        puts("err unknown command");
    fflush(stdout);
    CoUninitialize();
    return result;
}
