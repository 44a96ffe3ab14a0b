#include "app/settings.h"

#include "app/saved_position.h"
#include "input/typing_modes.h"
#include "keys/build_settings.h"
#include "render/screen_scale.h"
#include "res/resource_ids.h"

namespace {

constexpr SettingChoice SIZES[] = {
    {SIZECMD_AUTOMATIC, SCALE_AUTOMATIC, L"Automatic size"},
    {SIZECMD_1X, SCALE_1X, L"Size 1x"},
    {SIZECMD_2X, SCALE_2X, L"Size 2x"},
    {SIZECMD_3X, SCALE_3X, L"Size 3x"},
};
constexpr SettingChoice TYPINGS[] = {
    {TYPECMD_CLICK, TYPING_CLICK, L"Type by clicking"},
    {TYPECMD_REST, TYPING_REST, L"Type by resting on a key"},
    {TYPECMD_SCAN, TYPING_SCAN, L"Scan with a switch"},
};
constexpr SettingChoice REST_TIMES[] = {
    {RESTCMD_500, 500, L"0.5 s"},         {RESTCMD_500 + 0x10, 1000, L"1 s"},
    {RESTCMD_500 + 0x20, 1500, L"1.5 s"}, {RESTCMD_500 + 0x30, 2000, L"2 s"},
    {RESTCMD_500 + 0x40, 3000, L"3 s"},
};
constexpr SettingChoice SCAN_STEPS[] = {
    {SCANCMD_500, 500, L"0.5 s"},       {SCANCMD_500 + 0x10, 750, L"0.75 s"},
    {SCANCMD_500 + 0x20, 1000, L"1 s"}, {SCANCMD_500 + 0x30, 1500, L"1.5 s"},
    {SCANCMD_500 + 0x40, 2000, L"2 s"},
};

template <UINT N> constexpr UINT countOf(const SettingChoice (&)[N]) { return N; }

const Setting SETTINGS[SETTING_COUNT] = {
    {L"Scale", nullptr, SIZES, countOf(SIZES), SCALE_AUTOMATIC, &scaleChoice},
    {L"Typing", nullptr, TYPINGS, countOf(TYPINGS), TYPING_CLICK, &typingMode},
    {L"RestTime", L"Rest time", REST_TIMES, countOf(REST_TIMES), DEFAULT_REST_MS, &restTimeMs},
    {L"ScanStep", L"Scan step", SCAN_STEPS, countOf(SCAN_STEPS), DEFAULT_SCAN_STEP_MS, &scanStepMs},
};

HMENU settingMenus[SETTING_COUNT]; // the menu that holds each setting's items

UINT loadSetting(const Setting &s)
{
    BYTE stored[sizeof(DWORD)] = {};
    DWORD length = sizeof stored;
    DWORD type = REG_NONE;
    // A longer value is not read, and so reads as the fallback.
    return readKeypadValue(s.valueName, &type, stored, length)
               ? decodeSetting(s, type, stored, length)
               : s.fallback;
}

} // namespace

const Setting &setting(SettingId id) { return SETTINGS[id]; }

UINT decodeSetting(const Setting &s, DWORD type, const BYTE *data, DWORD length)
{
    if (type != REG_DWORD || length != sizeof(DWORD) || !data)
        return s.fallback;
    const UINT value = data[0] | data[1] << 8 | data[2] << 16 | static_cast<UINT>(data[3]) << 24;
    for (UINT i = 0; i < s.count; ++i) {
        if (s.choices[i].value == value)
            return value;
    }
    return s.fallback;
}

void loadSettings()
{
    for (const Setting &s : SETTINGS)
        *s.current = BUILD_STORES_SETTINGS ? loadSetting(s) : s.fallback;
}

void storeSetting(SettingId id)
{
    if constexpr (BUILD_STORES_SETTINGS) {
        const Setting &s = SETTINGS[id];
        const UINT value = *s.current;
        const BYTE stored[sizeof(DWORD)] = {BYTE(value), BYTE(value >> 8), BYTE(value >> 16),
                                            BYTE(value >> 24)};
        writeKeypadValue(s.valueName, REG_DWORD, stored, sizeof stored);
    }
}

bool findSettingCommand(UINT command, SettingId &id, UINT &value)
{
    for (UINT i = 0; i < SETTING_COUNT; ++i) {
        for (UINT c = 0; c < SETTINGS[i].count; ++c) {
            if (SETTINGS[i].choices[c].command == command) {
                id = static_cast<SettingId>(i);
                value = SETTINGS[i].choices[c].value;
                return true;
            }
        }
    }
    return false;
}

void addSettingsMenu(HWND window)
{
    HMENU menu = GetSystemMenu(window, FALSE);
    for (UINT i = 0; i < SETTING_COUNT; ++i) {
        const Setting &s = SETTINGS[i];
        HMENU items = menu;
        if (s.submenu) {
            items = CreatePopupMenu();
            AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(items), s.submenu);
        } else {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        }
        settingMenus[i] = items;
        for (UINT c = 0; c < s.count; ++c) {
            MENUITEMINFOW info = {};
            info.cbSize = sizeof info;
            info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
            info.fType = MFT_STRING | MFT_RADIOCHECK; // shown as radio items, checked or not
            info.wID = s.choices[c].command;
            info.dwTypeData = const_cast<wchar_t *>(s.choices[c].text);
            InsertMenuItemW(items, GetMenuItemCount(items), TRUE, &info);
        }
        checkSettingItem(static_cast<SettingId>(i));
    }
}

void checkSettingItem(SettingId id)
{
    const Setting &s = SETTINGS[id];
    for (UINT c = 0; c < s.count; ++c) {
        if (s.choices[c].value == *s.current)
            CheckMenuRadioItem(settingMenus[id], s.choices[0].command,
                               s.choices[s.count - 1].command, s.choices[c].command, MF_BYCOMMAND);
    }
}
