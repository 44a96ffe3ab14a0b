// What the user sets: how keys are typed, the times of resting and scanning,
// the size, the switch, where the keypad stands, how it keeps out of the
// way, and what the digits and the decimal key send. One table serves the
// window menu, the Settings box, the commands and the stored values of the
// full build.
#pragma once

#include <windows.h>

struct SettingChoice {
    UINT command; // WM_SYSCOMMAND; the system keeps the low four bits for itself
    UINT value;
    UINT text; // a string of the resources
};

struct Setting {
    UINT label;               // a string: the Settings box's row, and the submenu where inSubmenu
    bool inSubmenu;           // else the items stand in the window menu itself
    bool toggle;              // one choice, on (1) or off (0): its command turns it over
    bool joinsRow;            // shown on the row, and after the items, of the one before
    const wchar_t *valueName; // a REG_DWORD under the keypad's key, full build; null: not stored
    const SettingChoice *choices;
    UINT count;
    UINT fallback; // at first start, and for anything else stored
    UINT *current; // null: choices that act once (the places), none of them chosen
};

// In the order the Settings box shows them.
enum SettingId : UINT {
    SETTING_TYPING,
    SETTING_REST_TIME,
    SETTING_SCAN_STEP,
    SETTING_SIZE,
    SETTING_SWITCH,
    SETTING_PLACE,
    SETTING_FADE,
    SETTING_HOTKEY,
    SETTING_START, // the full build's alone: the plain one leaves no trace
    SETTING_DIGITS,
    SETTING_DECIMAL,
    SETTING_COUNT,
};

// Where the Place choices put the keypad on its monitor's work area.
enum KeypadPlace : UINT {
    PLACE_TOP_LEFT,
    PLACE_TOP_RIGHT,
    PLACE_BOTTOM_LEFT,
    PLACE_BOTTOM_RIGHT,
    PLACE_MIDDLE,
};

// To the keypad window: a choice of the Settings box (wParam its command) that
// takes effect at once and is stored when lParam is nonzero; a new way of
// typing waits to be kept before it is stored.
constexpr UINT KEYPADMSG_SETTING = WM_APP + 0x22;

const Setting &setting(SettingId id);

// A stored value as the setting reads it: a REG_DWORD holding one of its
// choices' values, else the fallback.
UINT decodeSetting(const Setting &setting, DWORD type, const BYTE *data, DWORD length);
// Each setting from the registry in the full build, its fallback in the plain one.
void loadSettings();
// Start with Windows as the system's lists say now, its menu item checked so:
// read whenever the menu or the box shows it, and before a choice turns it
// over, so a change made elsewhere (Task Manager, Settings) is seen.
void readStartChoice();
// Stores the setting's current value (full build; the plain build stores nothing).
void storeSetting(SettingId id);

// The setting a command chooses and the value it chooses (a toggle's turned
// over); false for other commands.
bool findSettingCommand(UINT command, SettingId &id, UINT &value);
// What a choice says, in the menu and the box: the hotkey's says when another
// program holds it.
const wchar_t *settingChoiceText(SettingId id, UINT choice);
// The setting's row in the box, and its submenu.
const wchar_t *settingLabel(SettingId id);
// The choice's text changed: the menu shows the new one.
void renameSettingItem(SettingId id);
// The command that chooses this value of the setting, 0 for none.
UINT settingCommand(SettingId id, UINT value);
// Appends every setting to the keypad's window menu as radio items, with a
// submenu where the setting has one, the current values checked, and last
// the item that opens the Settings box.
void addSettingsMenu(HWND window);
// Checks the item of the setting's current value.
void checkSettingItem(SettingId id);
