// The end-to-end tests' eyes inside Wine: a console program that answers one
// command per line on stdin with one line on stdout. It runs in the same
// prefix as the keypad, so it sees the keypad's windows and registry as any
// other Windows program would. Handles travel as hexadecimal numbers.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

HWND parseWindow(const char *text) { return reinterpret_cast<HWND>(strtoull(text, nullptr, 16)); }

std::string narrow(const wchar_t *text)
{
    int size = WideCharToMultiByte(CP_UTF8, 0, text, -1, nullptr, 0, nullptr, nullptr);
    std::string out(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        WideCharToMultiByte(CP_UTF8, 0, text, -1, out.data(), size, nullptr, nullptr);
    return out;
}

std::wstring widen(const char *text)
{
    int size = MultiByteToWideChar(CP_UTF8, 0, text, -1, nullptr, 0);
    std::wstring out(size > 0 ? size - 1 : 0, L'\0');
    if (size > 1)
        MultiByteToWideChar(CP_UTF8, 0, text, -1, out.data(), size);
    return out;
}

// Titles may hold spaces; they go out as a quoted field with \ escapes. A
// control character would break the one-line answer, so it becomes a '?'.
std::string quoted(const std::string &text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += static_cast<unsigned char>(c) < 0x20 ? '?' : c;
    }
    return out + "\"";
}

std::string hexBytes(const std::string &text)
{
    std::string out;
    for (unsigned char c : text) {
        char pair[3];
        snprintf(pair, sizeof pair, "%02x", c);
        out += pair;
    }
    return out.empty() ? "-" : out;
}

// The text the window manager keeps for the window; asks the window nothing.
std::string storedText(HWND window)
{
    wchar_t text[256] = {};
    InternalGetWindowText(window, text, 256);
    return narrow(text);
}

// What the window says its text is now: WM_GETTEXT, since an edit control of
// another process keeps its creation text as its window text.
std::string currentText(HWND window)
{
    wchar_t text[4096] = {};
    DWORD_PTR ignored;
    if (!SendMessageTimeoutW(window, WM_GETTEXT, 4096, reinterpret_cast<LPARAM>(text),
                             SMTO_ABORTIFHUNG, 2000, &ignored))
        return "";
    return narrow(text);
}

std::string className(HWND window)
{
    wchar_t name[256] = {};
    GetClassNameW(window, name, 256);
    return narrow(name);
}

void reply(const std::string &line)
{
    fputs(line.c_str(), stdout);
    fputc('\n', stdout);
    fflush(stdout);
}

std::string hex(ULONG_PTR value)
{
    char text[32];
    snprintf(text, sizeof text, "%llx", static_cast<unsigned long long>(value));
    return text;
}

std::string windowHex(HWND window) { return hex(reinterpret_cast<ULONG_PTR>(window)); }

// One line of key=value fields that the test harness splits.
std::string describe(HWND window)
{
    if (!IsWindow(window))
        return "exists=0";
    RECT rect = {}, client = {};
    GetWindowRect(window, &rect);
    GetClientRect(window, &client);
    POINT origin = {0, 0};
    ClientToScreen(window, &origin);
    HRGN region = CreateRectRgn(0, 0, 0, 0);
    int regionType = GetWindowRgn(window, region); // ERROR (0) when the window has none
    DeleteObject(region);

    std::string out = "exists=1";
    out += " class=" + quoted(className(window));
    out += " title=" + quoted(storedText(window));
    out += " style=" + hex(static_cast<DWORD>(GetWindowLongW(window, GWL_STYLE)));
    out += " exstyle=" + hex(static_cast<DWORD>(GetWindowLongW(window, GWL_EXSTYLE)));
    out += " visible=" + std::to_string(IsWindowVisible(window) ? 1 : 0);
    out += " iconic=" + std::to_string(IsIconic(window) ? 1 : 0);
    out += " left=" + std::to_string(rect.left) + " top=" + std::to_string(rect.top);
    out += " right=" + std::to_string(rect.right) + " bottom=" + std::to_string(rect.bottom);
    out +=
        " client_w=" + std::to_string(client.right) + " client_h=" + std::to_string(client.bottom);
    out += " client_x=" + std::to_string(origin.x) + " client_y=" + std::to_string(origin.y);
    out += " id=" + std::to_string(GetDlgCtrlID(window));
    out += " region=" + std::to_string(regionType);
    return out;
}

struct Listing {
    std::vector<HWND> windows;
    HWND owner;
};

BOOL CALLBACK collectChild(HWND window, LPARAM data)
{
    auto *listing = reinterpret_cast<Listing *>(data);
    // EnumChildWindows also walks grandchildren; only direct children count.
    if (GetAncestor(window, GA_PARENT) == listing->owner)
        listing->windows.push_back(window);
    return TRUE;
}

BOOL CALLBACK collectOwned(HWND window, LPARAM data)
{
    auto *listing = reinterpret_cast<Listing *>(data);
    if (GetWindow(window, GW_OWNER) == listing->owner)
        listing->windows.push_back(window);
    return TRUE;
}

BOOL CALLBACK collectVisible(HWND window, LPARAM data)
{
    if (IsWindowVisible(window))
        reinterpret_cast<Listing *>(data)->windows.push_back(window);
    return TRUE;
}

std::string joinWindows(const std::vector<HWND> &windows)
{
    std::string out = "ok";
    for (HWND window : windows)
        out += " " + windowHex(window);
    return out;
}

// The foreground window and, inside its thread, the active and focused windows.
std::string foreground()
{
    GUITHREADINFO info = {};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(0, &info);
    return "ok foreground=" + windowHex(GetForegroundWindow()) +
           " active=" + windowHex(info.hwndActive) + " focus=" + windowHex(info.hwndFocus);
}

constexpr const wchar_t *POSITION_KEY = L"Software\\Velicor\\Keys";
constexpr const wchar_t *POSITION_VALUE = L"Param";

// A value's type and bytes: 0 when its key is missing, 1 when the value is, 2 once read.
int readValue(HKEY root, const wchar_t *path, const wchar_t *name, DWORD &type, std::string &data)
{
    HKEY key;
    if (RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return 0;
    static BYTE bytes[8192]; // the longest value a test stores is 4096 bytes
    DWORD length = sizeof bytes;
    LONG result = RegQueryValueExW(key, name, nullptr, &type, bytes, &length);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS)
        return 1;
    data.assign(reinterpret_cast<const char *>(bytes), length);
    return 2;
}

std::string registryGet()
{
    DWORD type = 0;
    std::string data;
    switch (readValue(HKEY_CURRENT_USER, POSITION_KEY, POSITION_VALUE, type, data)) {
    case 0:
        return "ok key=0";
    case 1:
        return "ok key=1 value=0";
    default:
        return "ok key=1 value=1 type=" + std::to_string(type) + " data=" + hexBytes(data);
    }
}

// A REG_DWORD beside the position: a choice of the window menu or the Settings box.
std::string registryDword(const char *name)
{
    HKEY key;
    if (RegOpenKeyExW(HKEY_CURRENT_USER, POSITION_KEY, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return "ok value=0";
    DWORD data = 0, type = 0, length = sizeof data;
    const std::wstring value = widen(name);
    LONG result = RegQueryValueExW(key, value.c_str(), nullptr, &type,
                                   reinterpret_cast<BYTE *>(&data), &length);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_DWORD)
        return "ok value=0";
    return "ok value=1 data=" + std::to_string(data);
}

// The keypad's key, made anew: with the value Param of that type and those
// bytes ("-" for none), or with no value when there is no type.
std::string registryPut(const std::vector<char *> &args)
{
    HKEY key;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, POSITION_KEY, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return "err create";
    LONG result = ERROR_SUCCESS;
    if (args.size() == 2) {
        std::string bytes;
        for (const char *hex = strcmp(args[1], "-") == 0 ? "" : args[1]; hex[0] && hex[1]; hex += 2) {
            const char pair[3] = {hex[0], hex[1], 0};
            bytes += static_cast<char>(strtoul(pair, nullptr, 16));
        }
        result = RegSetValueExW(key, POSITION_VALUE, 0, strtoul(args[0], nullptr, 10),
                                reinterpret_cast<const BYTE *>(bytes.data()),
                                static_cast<DWORD>(bytes.size()));
    }
    RegCloseKey(key);
    return result == ERROR_SUCCESS ? "ok" : "err set";
}

std::string registryDelete()
{
    LONG result = RegDeleteTreeW(HKEY_CURRENT_USER, L"Software\\Velicor");
    return result == ERROR_SUCCESS || result == ERROR_FILE_NOT_FOUND ? "ok" : "err delete";
}

// What a test may leave behind in the registry of its lane, for the next entry
// there to find: the keypad's key, the screen's DPI, the keypad among the
// programs Windows starts, and Orvix among the installed programs.
bool keyExists(HKEY root, const wchar_t *path)
{
    HKEY key;
    if (RegOpenKeyExW(root, path, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    RegCloseKey(key);
    return true;
}

std::string valueText(HKEY root, const wchar_t *path, const wchar_t *name)
{
    DWORD type = 0;
    std::string data;
    if (readValue(root, path, name, type, data) != 2)
        return "-";
    return std::to_string(type) + ":" + hexBytes(data);
}

int productsNamed(HKEY root, const wchar_t *name)
{
    HKEY list;
    if (RegOpenKeyExW(root, L"Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall", 0,
                      KEY_READ, &list) != ERROR_SUCCESS)
        return 0;
    int count = 0;
    wchar_t sub[256];
    for (DWORD i = 0;; ++i) {
        DWORD length = 256;
        if (RegEnumKeyExW(list, i, sub, &length, nullptr, nullptr, nullptr, nullptr) !=
            ERROR_SUCCESS)
            break;
        wchar_t shown[256] = {};
        DWORD size = sizeof shown - sizeof(wchar_t);
        if (RegGetValueW(list, sub, L"DisplayName", RRF_RT_REG_SZ, nullptr, shown, &size) ==
                ERROR_SUCCESS &&
            lstrcmpW(shown, name) == 0)
            ++count;
    }
    RegCloseKey(list);
    return count;
}

std::string laneState()
{
    const wchar_t *run = L"Software\\Microsoft\\Windows\\CurrentVersion\\Run";
    return "ok velicor=" + std::to_string(keyExists(HKEY_CURRENT_USER, L"Software\\Velicor")) +
           " logpixels=" + valueText(HKEY_CURRENT_USER, L"Control Panel\\Desktop", L"LogPixels") +
           " run=" + valueText(HKEY_CURRENT_USER, run, L"Orvix") +
           " installed=" +
           std::to_string(productsNamed(HKEY_CURRENT_USER, L"Orvix") +
                          productsNamed(HKEY_LOCAL_MACHINE, L"Orvix"));
}

std::string run(char *line)
{
    char *command = strtok(line, " \r\n");
    if (!command)
        return "err empty";
    std::vector<char *> args;
    for (char *arg; (arg = strtok(nullptr, " \r\n"));)
        args.push_back(arg);
    const std::string name = command;

    if (name == "find" && !args.empty()) {
        std::wstring cls = widen(args[0]);
        return "ok " + windowHex(FindWindowW(cls.c_str(), nullptr));
    }
    if (name == "info" && args.size() == 1)
        return "ok " + describe(parseWindow(args[0]));
    if (name == "children" && args.size() == 1) {
        Listing listing = {{}, parseWindow(args[0])};
        EnumChildWindows(listing.owner, collectChild, reinterpret_cast<LPARAM>(&listing));
        return joinWindows(listing.windows);
    }
    if (name == "owned" && args.size() == 1) {
        Listing listing = {{}, parseWindow(args[0])};
        EnumWindows(collectOwned, reinterpret_cast<LPARAM>(&listing));
        return joinWindows(listing.windows);
    }
    if (name == "text" && args.size() == 1)
        return "ok " + hexBytes(currentText(parseWindow(args[0]))); // any text, line breaks too
    if (name == "zorder") {
        // EnumWindows walks the top-level windows from the top of the z-order down.
        Listing listing = {{}, nullptr};
        EnumWindows(collectVisible, reinterpret_cast<LPARAM>(&listing));
        return joinWindows(listing.windows);
    }
    if (name == "foreground")
        return foreground();
    if (name == "post" && args.size() == 4) {
        BOOL posted = PostMessageW(parseWindow(args[0]), strtoul(args[1], nullptr, 16),
                                   strtoull(args[2], nullptr, 16), strtoll(args[3], nullptr, 16));
        return posted ? "ok" : "err post";
    }
    if (name == "send" && args.size() == 4) {
        // Waits for the answer, so the message has been handled when the probe replies.
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutW(parseWindow(args[0]), strtoul(args[1], nullptr, 16),
                                 strtoull(args[2], nullptr, 16), strtoll(args[3], nullptr, 16),
                                 SMTO_ABORTIFHUNG, 10000, &result))
            return "err send";
        return "ok " + hex(result);
    }
    if (name == "move" && args.size() == 3) {
        // As a drag of its caption would, which needs a window manager.
        const BOOL moved = SetWindowPos(parseWindow(args[0]), nullptr, atoi(args[1]), atoi(args[2]),
                                        0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        return moved ? "ok" : "err move";
    }
    if (name == "workarea" && args.size() == 1) {
        // The work area of the monitor a window stands on.
        MONITORINFO monitor = {};
        monitor.cbSize = sizeof monitor;
        if (!GetMonitorInfoW(MonitorFromWindow(parseWindow(args[0]), MONITOR_DEFAULTTONEAREST),
                             &monitor))
            return "err monitor";
        const RECT &work = monitor.rcWork;
        return "ok left=" + std::to_string(work.left) + " top=" + std::to_string(work.top) +
               " right=" + std::to_string(work.right) + " bottom=" + std::to_string(work.bottom);
    }
    if (name == "keyboard") {
        // The settings a held key repeats by, as every program of the prefix reads them.
        UINT delay = 0;
        DWORD speed = 0;
        if (!SystemParametersInfoW(SPI_GETKEYBOARDDELAY, 0, &delay, 0) ||
            !SystemParametersInfoW(SPI_GETKEYBOARDSPEED, 0, &speed, 0))
            return "err keyboard";
        return "ok delay=" + std::to_string(delay) + " speed=" + std::to_string(speed);
    }
    if (name == "hold-hotkey" && args.size() == 2) {
        // As another program that holds a hotkey: modifiers and virtual key, in hex.
        if (!RegisterHotKey(nullptr, 1, strtoul(args[0], nullptr, 16),
                            strtoul(args[1], nullptr, 16)))
            return "err " + std::to_string(GetLastError());
        return "ok";
    }
    if (name == "release-hotkey")
        return UnregisterHotKey(nullptr, 1) ? "ok" : "err " + std::to_string(GetLastError());
    if (name == "reg-put" && (args.empty() || args.size() == 2))
        return registryPut(args);
    if (name == "reg-get")
        return registryGet();
    if (name == "reg-dword" && args.size() == 1)
        return registryDword(args[0]);
    if (name == "lane-state")
        return laneState();
    if (name == "reg-delete")
        return registryDelete();
    return "err unknown " + name;
}

} // namespace

int main()
{
    static char line[16384]; // a registry value of 4096 bytes comes as 8192 hex digits
    reply("ready");
    while (fgets(line, sizeof line, stdin)) {
        if (strncmp(line, "quit", 4) == 0)
            break;
        reply(run(line));
    }
    return 0;
}
