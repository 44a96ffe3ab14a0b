// What the window menu sets: the size, how keys are typed, and the times of
// resting and scanning. One table serves the menu, the commands and the
// stored values of the full build.
#pragma once

#include <windows.h>

struct SettingChoice {
    UINT command; // WM_SYSCOMMAND; the system keeps the low four bits for itself
    UINT value;
    const wchar_t *text;
};

struct Setting {
    const wchar_t *valueName; // a REG_DWORD under the keypad's key, full build
    const wchar_t *submenu;   // null: the items stand in the window menu itself
    const SettingChoice *choices;
    UINT count;
    UINT fallback; // at first start, and for anything else stored
    UINT *current;
};

enum SettingId : UINT {
    SETTING_SIZE,
    SETTING_TYPING,
    SETTING_REST_TIME,
    SETTING_SCAN_STEP,
    SETTING_COUNT,
};

const Setting &setting(SettingId id);

// A stored value as the setting reads it: a REG_DWORD holding one of its
// choices' values, else the fallback.
UINT decodeSetting(const Setting &setting, DWORD type, const BYTE *data, DWORD length);
// Each setting from the registry in the full build, its fallback in the plain one.
void loadSettings();
// Stores the setting's current value (full build; the plain build stores nothing).
void storeSetting(SettingId id);

// The setting a command chooses and the value it chooses; false for other commands.
bool findSettingCommand(UINT command, SettingId &id, UINT &value);
// Appends every setting to the keypad's window menu as radio items, with a
// submenu where the setting has one, the current values checked.
void addSettingsMenu(HWND window);
// Checks the item of the setting's current value.
void checkSettingItem(SettingId id);
