#include "app/settings.h"

#include "app/idle_fade.h"
#include "app/keypad_hotkey.h"
#include "app/saved_position.h"
#include "app/start_with_windows.h"
#include "input/keystroke.h"
#include "input/typing_modes.h"
#include "keys/build_settings.h"
#include "keys/texts.h"
#include "render/screen_scale.h"
#include "res/resource_ids.h"

namespace {

constexpr SettingChoice TYPINGS[] = {
    {TYPECMD_CLICK, TYPING_CLICK, IDS_TYPE_CLICK},
    {TYPECMD_REST, TYPING_REST, IDS_TYPE_REST},
    {TYPECMD_SCAN, TYPING_SCAN, IDS_TYPE_SCAN},
};
constexpr SettingChoice REST_TIMES[] = {
    {RESTCMD_500, 500, IDS_SECONDS_0_5},         {RESTCMD_500 + 0x10, 1000, IDS_SECONDS_1},
    {RESTCMD_500 + 0x20, 1500, IDS_SECONDS_1_5}, {RESTCMD_500 + 0x30, 2000, IDS_SECONDS_2},
    {RESTCMD_500 + 0x40, 3000, IDS_SECONDS_3},
};
constexpr SettingChoice SCAN_STEPS[] = {
    {SCANCMD_500, 500, IDS_SECONDS_0_5},       {SCANCMD_500 + 0x10, 750, IDS_SECONDS_0_75},
    {SCANCMD_500 + 0x20, 1000, IDS_SECONDS_1}, {SCANCMD_500 + 0x30, 1500, IDS_SECONDS_1_5},
    {SCANCMD_500 + 0x40, 2000, IDS_SECONDS_2},
};
constexpr SettingChoice SIZES[] = {
    {SIZECMD_AUTOMATIC, SCALE_AUTOMATIC, IDS_SIZE_AUTOMATIC},
    {SIZECMD_1X, SCALE_1X, IDS_SIZE_1X},
    {SIZECMD_2X, SCALE_2X, IDS_SIZE_2X},
    {SIZECMD_3X, SCALE_3X, IDS_SIZE_3X},
};
constexpr SettingChoice SWITCHES[] = {
    {SWITCHCMD_SPACE, SWITCH_SPACE, IDS_SWITCH_SPACE},
    {SWITCHCMD_SPACE + 0x10, SWITCH_ENTER, IDS_SWITCH_ENTER},
    {SWITCHCMD_SPACE + 0x20, SWITCH_INSERT, IDS_SWITCH_INSERT},
    {SWITCHCMD_SPACE + 0x30, SWITCH_TWO, IDS_SWITCH_TWO},
};
constexpr SettingChoice PLACES[] = {
    {PLACECMD_TOP_LEFT, PLACE_TOP_LEFT, IDS_PLACE_TOP_LEFT},
    {PLACECMD_TOP_LEFT + 0x10, PLACE_TOP_RIGHT, IDS_PLACE_TOP_RIGHT},
    {PLACECMD_TOP_LEFT + 0x20, PLACE_BOTTOM_LEFT, IDS_PLACE_BOTTOM_LEFT},
    {PLACECMD_TOP_LEFT + 0x30, PLACE_BOTTOM_RIGHT, IDS_PLACE_BOTTOM_RIGHT},
    {PLACECMD_TOP_LEFT + 0x40, PLACE_MIDDLE, IDS_PLACE_MIDDLE},
};

constexpr SettingChoice DIGITS[] = {
    {DIGITSCMD_MAIN_ROW, DIGITS_MAIN_ROW, IDS_DIGITS_MAIN_ROW},
    {DIGITSCMD_MAIN_ROW + 0x10, DIGITS_NUMBER_PAD, IDS_DIGITS_NUMBER_PAD},
};
constexpr SettingChoice DECIMALS[] = {
    {DECIMALCMD_KEY, DECIMAL_KEY, IDS_DECIMAL_KEY},
    {DECIMALCMD_KEY + 0x10, DECIMAL_POINT, IDS_DECIMAL_POINT},
    {DECIMALCMD_KEY + 0x20, DECIMAL_COMMA, IDS_DECIMAL_COMMA},
};

constexpr SettingChoice FADE[] = {{FADECMD, 1, IDS_FADE}};
constexpr SettingChoice HOTKEY[] = {{HOTKEYCMD, 1, IDS_HOTKEY}};
constexpr SettingChoice START[] = {{STARTCMD, 1, IDS_START}};

// Read from the system's own list of programs to start, not from the keypad's key.
UINT startChoice;

// Takes the array by reference, so its length comes from the type and the count in the table
// follows when a choice is added.
template <UINT N> constexpr UINT countOf(const SettingChoice (&)[N]) { return N; }

const Setting SETTINGS[SETTING_COUNT] = {
    {IDS_SETTING_TYPING, false, false, false, L"Typing", TYPINGS, countOf(TYPINGS), TYPING_CLICK,
     &typingMode},
    {IDS_SETTING_REST_TIME, true, false, false, L"RestTime", REST_TIMES, countOf(REST_TIMES),
     DEFAULT_REST_MS, &restTimeMs},
    {IDS_SETTING_SCAN_STEP, true, false, false, L"ScanStep", SCAN_STEPS, countOf(SCAN_STEPS),
     DEFAULT_SCAN_STEP_MS, &scanStepMs},
    {IDS_SETTING_SIZE, false, false, false, L"Scale", SIZES, countOf(SIZES), SCALE_AUTOMATIC,
     &scaleChoice},
    {IDS_SETTING_SWITCH, true, false, false, L"Switch", SWITCHES, countOf(SWITCHES), SWITCH_SPACE,
     &switchChoice},
    {IDS_SETTING_PLACE, true, false, false, nullptr, PLACES, countOf(PLACES), PLACE_TOP_LEFT,
     nullptr},
    {IDS_SETTING_AT_HAND, false, true, false, L"Fade", FADE, countOf(FADE), 0, &fadeChoice},
    {IDS_SETTING_AT_HAND, false, true, true, L"Hotkey", HOTKEY, countOf(HOTKEY), 1, &hotkeyChoice},
    {IDS_SETTING_AT_HAND, false, true, true, nullptr, START,
     BUILD_OFFERS_START_WITH_WINDOWS ? countOf(START) : 0, 0, &startChoice},
    {IDS_SETTING_DIGITS, true, false, false, L"Digits", DIGITS, countOf(DIGITS), DIGITS_MAIN_ROW,
     &digitsChoice},
    {IDS_SETTING_DECIMAL, true, false, false, L"Decimal", DECIMALS, countOf(DECIMALS), DECIMAL_KEY,
     &decimalChoice},
};
HMENU settingMenus[SETTING_COUNT]; // the menu that holds each setting's items

// A missing value and an unreadable one both give the fallback; what could be read is still
// checked by decodeSetting.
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

// Inserting at the position equal to the item count puts the item last. The const_cast is there
// because the structure's text pointer is not const; inserting only reads the text.
void appendItem(HMENU menu, UINT command, const wchar_t *text, UINT type)
{
    MENUITEMINFOW info = {};
    info.cbSize = sizeof info;
    info.fMask = MIIM_FTYPE | MIIM_ID | MIIM_STRING;
    info.fType = type;
    info.wID = command;
    info.dwTypeData = const_cast<wchar_t *>(text);
    InsertMenuItemW(menu, GetMenuItemCount(menu), TRUE, &info);
}

} // namespace

const Setting &setting(SettingId id) { return SETTINGS[id]; }

// Only a value the table offers gets through. For the rest time, the bytes DC 05 00 00 make 1500,
// which is a choice; B0 04 00 00 make 1200, which is not, and give DEFAULT_REST_MS.
UINT decodeSetting(const Setting &s, DWORD type, const BYTE *data, DWORD length)
{
    if (type != REG_DWORD || length != sizeof(DWORD) || !data)
        return s.fallback;
    const UINT value = data[0] | data[1] << 8 | data[2] << 16 | static_cast<UINT>(data[3]) << 24;
    // Checked apart from the loop below, which would refuse a stored 0 because off is not among a
    // toggle's choices.
    if (s.toggle)
        return value <= 1 ? value : s.fallback;
    for (UINT i = 0; i < s.count; ++i) {
        if (s.choices[i].value == value)
            return value;
    }
    return s.fallback;
}

void loadSettings()
{
    for (const Setting &s : SETTINGS) {
        if (s.current)
            *s.current = BUILD_STORES_SETTINGS && s.valueName ? loadSetting(s) : s.fallback;
    }
    readStartChoice();
}

void readStartChoice()
{
    if constexpr (BUILD_OFFERS_START_WITH_WINDOWS) {
        startChoice = startsWithWindows() ? 1 : 0;
        checkSettingItem(SETTING_START);
    }
}

void storeSetting(SettingId id)
{
    if constexpr (BUILD_STORES_SETTINGS) {
        const Setting &s = SETTINGS[id];
        if (!s.valueName || !s.current)
            return;
        const UINT value = *s.current;
        // Lowest byte first, the order in which decodeSetting puts them together again.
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
                if (i == SETTING_START)
                    readStartChoice(); // turned over from what holds now, not from what held
                if (SETTINGS[i].toggle)
                    value = *SETTINGS[i].current ? 0 : 1;
                return true;
            }
        }
    }
    return false;
}

UINT settingCommand(SettingId id, UINT value)
{
    const Setting &s = SETTINGS[id];
    for (UINT c = 0; c < s.count; ++c) {
        if (s.choices[c].value == value)
            return s.choices[c].command;
    }
    return 0;
}

const wchar_t *settingChoiceText(SettingId id, UINT choice)
{
    if (id == SETTING_HOTKEY) {
        static wchar_t hotkey[TEXT_CAPACITY];
        formatText(hotkey, hotkeyInUse ? IDS_HOTKEY_IN_USE : IDS_HOTKEY,
                   loadedText(IDS_HOTKEY_NAME));
        return hotkey;
    }
    return loadedText(SETTINGS[id].choices[choice].text);
}

const wchar_t *settingLabel(SettingId id) { return loadedText(SETTINGS[id].label); }

void addSettingsMenu(HWND window)
{
    HMENU menu = GetSystemMenu(window, FALSE);
    for (UINT i = 0; i < SETTING_COUNT; ++i) {
        const Setting &s = SETTINGS[i];
        HMENU items = menu;
        if (s.inSubmenu) {
            items = CreatePopupMenu();
            AppendMenuW(menu, MF_POPUP | MF_STRING, reinterpret_cast<UINT_PTR>(items),
                        loadedText(s.label));
        } else if (!s.joinsRow) {
            AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
        }
        settingMenus[i] = items;
        // Radio items, or a check item for a toggle; choices that only act, plain.
        const UINT type = s.current && !s.toggle ? MFT_STRING | MFT_RADIOCHECK : MFT_STRING;
        for (UINT c = 0; c < s.count; ++c)
            appendItem(items, s.choices[c].command, settingChoiceText(SettingId(i), c), type);
        checkSettingItem(static_cast<SettingId>(i));
    }
    AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
    appendItem(menu, SETTINGSCMD_BOX, loadedText(IDS_SETTINGS_ITEM), MFT_STRING);
}

void checkSettingItem(SettingId id)
{
    const Setting &s = SETTINGS[id];
    // The count is tested because a toggle the build does not offer has no item to check.
    if (s.toggle && s.count) {
        CheckMenuItem(settingMenus[id], s.choices[0].command,
                      MF_BYCOMMAND | (*s.current ? MF_CHECKED : MF_UNCHECKED));
        return;
    }
    // Without a variable the loop ends at once, so no place is ever marked. Marking one radio item
    // clears the others between the first and last command; a current value outside the table
    // would leave the marks as they are.
    for (UINT c = 0; s.current && c < s.count; ++c) {
        if (s.choices[c].value == *s.current)
            CheckMenuRadioItem(settingMenus[id], s.choices[0].command,
                               s.choices[s.count - 1].command, s.choices[c].command, MF_BYCOMMAND);
    }
}

void renameSettingItem(SettingId id)
{
    const Setting &s = SETTINGS[id];
    for (UINT c = 0; c < s.count; ++c) {
        MENUITEMINFOW info = {};
        info.cbSize = sizeof info;
        // With the text alone in the mask, the item keeps its command, its type and its check
        // mark.
        info.fMask = MIIM_STRING;
        info.dwTypeData = const_cast<wchar_t *>(settingChoiceText(id, c));
        SetMenuItemInfoW(settingMenus[id], s.choices[c].command, FALSE, &info);
    }
}
