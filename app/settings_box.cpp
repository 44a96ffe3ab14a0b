#include "app/settings_box.h"

#include <algorithm>

#include "app/box_frame.h"
#include "app/settings.h"
#include "input/keystroke.h"
#include "input/typing_modes.h"
#include "keys/app_instance.h"
#include "keys/confirm_rule.h"
#include "keys/key_table.h"
#include "keys/scan_rule.h"
#include "render/screen_scale.h"
#include "res/resource_ids.h"

HWND settingsBox;

namespace {

constexpr UINT_PTR COUNTDOWN_TIMER = 1;
constexpr UINT COUNTDOWN_MS = 250;
constexpr int IDC_COUNTDOWN = 5;
constexpr UINT MAX_CHOICES = 8;
constexpr UINT ROW_COUNT = SETTING_COUNT + 1; // and the row of Keep and Close

struct Row {
    HWND label; // none where the row goes on from the one before
    bool joins;
    HWND buttons[MAX_CHOICES];
    int widths[MAX_CHOICES]; // of their texts
    UINT count;
};

HFONT boxFont;
UINT boxScale = 1; // the size its buttons and frames have, in keys' pixels
UINT laidOutFor;   // the keypad's scale when the box was laid out
Row rows[ROW_COUNT];
int labelWidth;
// A new way of typing or switch waiting for Keep.
Confirmation confirmation = confirmNothing();
RECT scanRects[ROW_COUNT]; // the rows' places in the order the scan goes

HWND keypadOf(HWND box) { return GetWindow(box, GW_OWNER); }

int scaled(int length, UINT dpi) { return MulDiv(length, static_cast<int>(dpi), BASE_DPI); }

// The box's text at its DPI: the system's message font.
HFONT makeFont(UINT dpi)
{
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        return nullptr;
    return CreateFontIndirectW(&metrics.lfMessageFont);
}

int textWidth(HDC dc, HWND control)
{
    wchar_t text[96] = {};
    GetWindowTextW(control, text, ARRAYSIZE(text));
    SIZE size = {};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    return size.cx;
}

HWND addControl(HWND box, const wchar_t *className, const wchar_t *text, DWORD style, int id)
{
    HWND control =
        CreateWindowExW(0, className, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, box,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), appInstance, nullptr);
    SendMessageW(control, WM_SETFONT, reinterpret_cast<WPARAM>(boxFont), FALSE);
    return control;
}

// The style of a setting's buttons: push-like radio buttons, or check boxes
// for a toggle, which screen readers read as checked; plain buttons where
// the choices only act.
DWORD buttonKind(const Setting &s)
{
    if (s.toggle)
        return BS_CHECKBOX | BS_PUSHLIKE;
    return s.current ? BS_RADIOBUTTON | BS_PUSHLIKE : BS_PUSHBUTTON;
}

// One row a setting, or a few toggles on one, and last Keep, its countdown and Close.
void makeControls(HWND box)
{
    for (UINT i = 0; i < SETTING_COUNT; ++i) {
        const SettingId id = static_cast<SettingId>(i);
        const Setting &s = setting(id);
        Row &row = rows[i];
        row.joins = s.joinsRow;
        row.label = s.joinsRow ? nullptr
                               : addControl(box, L"STATIC", s.label,
                                            SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, -1);
        row.count = std::min(s.count, MAX_CHOICES);
        for (UINT c = 0; c < row.count; ++c) {
            const DWORD kind = buttonKind(s);
            row.buttons[c] = addControl(box, L"BUTTON", settingChoiceText(id, c),
                                        kind | WS_TABSTOP | (c == 0 ? WS_GROUP : 0),
                                        static_cast<int>(s.choices[c].command));
        }
    }
    Row &last = rows[SETTING_COUNT];
    last.label = nullptr;
    last.joins = false;
    last.buttons[0] = addControl(box, L"BUTTON", L"Keep", BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP,
                                 IDC_SETTINGS_KEEP);
    last.buttons[1] =
        addControl(box, L"STATIC", L"15 s left to keep", SS_LEFT | SS_CENTERIMAGE, IDC_COUNTDOWN);
    last.buttons[2] =
        addControl(box, L"BUTTON", L"Close", BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDCANCEL);
    last.count = 3;
}

void measureTexts(HWND box)
{
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, boxFont);
    // Room for a rest's countdown after a button's text.
    SIZE countdown = {};
    GetTextExtentPoint32W(dc, L" 0.0", 4, &countdown);
    labelWidth = 0;
    for (Row &row : rows) {
        if (row.label)
            labelWidth = std::max(labelWidth, textWidth(dc, row.label));
        for (UINT c = 0; c < row.count; ++c)
            row.widths[c] = textWidth(dc, row.buttons[c]) + countdown.cx;
    }
    SelectObject(dc, old);
    ReleaseDC(box, dc);
}

// Places every control for buttons as large as a key at the scale, with
// room for the frames between them; answers the client size it needs.
SIZE placeControls(UINT dpi, UINT scale, bool place)
{
    TEXTMETRICW metrics = {};
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, boxFont);
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    const int least = boxButtonMinimum(scale);
    const int ring = boxFrameRing(scale);
    const int height = std::max(least, static_cast<int>(metrics.tmHeight) + scaled(14, dpi));
    const int margin = ring + scaled(6, dpi);
    const int labels = labelWidth + scaled(12, dpi);
    const int rowGap = 2 * ring + scaled(4, dpi); // the rows' frames clear of each other
    const int left = margin + ring;
    int y = left - height - rowGap;
    int right = left;
    int x = left;
    for (Row &row : rows) {
        if (!row.joins) {
            x = left;
            y += height + rowGap;
        }
        if (row.label) {
            if (place)
                MoveWindow(row.label, x, y, labels, height, FALSE);
            x += labels;
        }
        for (UINT c = 0; c < row.count; ++c) {
            const bool text = GetDlgCtrlID(row.buttons[c]) == IDC_COUNTDOWN;
            const int width = text ? row.widths[c] + scaled(12, dpi)
                                   : std::max(least, row.widths[c] + scaled(20, dpi));
            // Close stands alone at the right, below the widest row.
            if (GetDlgCtrlID(row.buttons[c]) == IDCANCEL)
                x = std::max(x, right - width);
            if (place)
                MoveWindow(row.buttons[c], x, y, width, height, FALSE);
            x += width + 2 * ring; // each button's own frame clear of its neighbours
        }
        right = std::max(right, x - 2 * ring);
    }
    return {right + ring + margin, y + height + ring + margin};
}

// A control's rectangle in the box's client area.
RECT placeOf(HWND box, HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

RECT workAreaOf(HWND window)
{
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromWindow(window, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

// First beside the keypad, where it hides nothing of it: at its right, its
// left, below or above it, whichever the work area holds; else over its middle.
void placeBesideKeypad(HWND box, const RECT &work)
{
    RECT pad, own;
    GetWindowRect(keypadOf(box), &pad);
    GetWindowRect(box, &own);
    const LONG width = own.right - own.left;
    const LONG height = own.bottom - own.top;
    const LONG gap = boxFrameRing(boxScale);
    const POINT places[] = {
        {pad.right + gap, pad.top},
        {pad.left - gap - width, pad.top},
        {pad.left, pad.bottom + gap},
        {pad.left, pad.top - gap - height},
    };
    POINT at = {(pad.left + pad.right - width) / 2, (pad.top + pad.bottom - height) / 2};
    for (const POINT &place : places) {
        if (place.x >= work.left && place.y >= work.top && place.x + width <= work.right &&
            place.y + height <= work.bottom) {
            at = place;
            break;
        }
    }
    at.x = std::max(work.left, std::min(at.x, work.right - width));
    at.y = std::max(work.top, std::min(at.y, work.bottom - height));
    SetWindowPos(box, nullptr, at.x, at.y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The whole box at its DPI: buttons as large as a key at the keypad's scale,
// or at the largest smaller one at which the box fits its work area.
void layoutBox(HWND box, bool besideKeypad)
{
    const UINT dpi = windowDpi(box);
    const DWORD style = static_cast<DWORD>(GetWindowLongPtrW(box, GWL_STYLE));
    const DWORD exStyle = static_cast<DWORD>(GetWindowLongPtrW(box, GWL_EXSTYLE));
    const RECT work = workAreaOf(besideKeypad ? keypadOf(box) : box);
    laidOutFor = screenScale;
    RECT frame = {};
    for (boxScale = std::max(screenScale, 1u);; --boxScale) {
        const SIZE client = placeControls(dpi, boxScale, false);
        frame = {0, 0, client.cx, client.cy};
        AdjustWindowRectExForDpi(&frame, style, FALSE, exStyle, dpi);
        if (boxScale == 1 || (frame.right - frame.left <= work.right - work.left &&
                              frame.bottom - frame.top <= work.bottom - work.top))
            break;
    }
    placeControls(dpi, boxScale, true);
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    SetWindowPos(box, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    if (besideKeypad)
        placeBesideKeypad(box, work);
    InvalidateRect(box, nullptr, TRUE);
}

// The current choices checked; Keep and its countdown only while a choice waits.
void showChoices(HWND box)
{
    readStartChoice(); // changed elsewhere, it shows as it is
    for (UINT i = 0; i < SETTING_COUNT; ++i) {
        const Setting &s = setting(static_cast<SettingId>(i));
        for (UINT c = 0; s.current && c < rows[i].count; ++c) {
            const bool chosen = s.toggle ? *s.current != 0 : s.choices[c].value == *s.current;
            SendMessageW(rows[i].buttons[c], BM_SETCHECK, chosen ? BST_CHECKED : BST_UNCHECKED, 0);
        }
    }
    const int show = confirmation.pending ? SW_SHOWNA : SW_HIDE;
    ShowWindow(GetDlgItem(box, IDC_SETTINGS_KEEP), show);
    ShowWindow(GetDlgItem(box, IDC_COUNTDOWN), show);
}

void showCountdown(HWND box)
{
    wchar_t text[48];
    wsprintfW(text, L"%u s left to keep", confirmSecondsLeft(confirmation, GetTickCount()));
    SetDlgItemTextW(box, IDC_COUNTDOWN, text);
}

// The buttons for rests and the scan, row by row as the scan goes: Keep and
// Close first while a choice waits to be kept, so it is reached in time.
void registerButtons(HWND box)
{
    HWND buttons[BOX_MAX_TARGETS];
    UINT rowOf[BOX_MAX_TARGETS];
    UINT count = 0;
    UINT scanRow = 0;
    const UINT last = SETTING_COUNT;
    const auto add = [&](UINT r) {
        RECT place = {};
        // A row that goes on from the one before is scanned as part of it.
        const bool goesOn =
            rows[r].joins && scanRow > 0 && count && rowOf[count - 1] == scanRow - 1;
        if (goesOn)
            place = scanRects[--scanRow];
        else if (rows[r].label)
            place = placeOf(box, rows[r].label);
        for (UINT c = 0; c < rows[r].count && count < BOX_MAX_TARGETS; ++c) {
            HWND button = rows[r].buttons[c];
            // By its style: the box itself may not be shown yet.
            const bool shown = (GetWindowLongPtrW(button, GWL_STYLE) & WS_VISIBLE) != 0;
            if (GetDlgCtrlID(button) == IDC_COUNTDOWN || !shown)
                continue;
            const RECT at = placeOf(box, button);
            UnionRect(&place, &place, &at);
            buttons[count] = button;
            rowOf[count++] = scanRow;
        }
        if (!IsRectEmpty(&place) && count && rowOf[count - 1] == scanRow)
            scanRects[scanRow++] = place; // what the row's frame goes around
    };
    if (confirmation.pending)
        add(last);
    for (UINT r = 0; r < SETTING_COUNT; ++r)
        add(r);
    if (!confirmation.pending)
        add(last);
    setBoxTargets(box, buttons, rowOf, count);
}

void showKeep(HWND box)
{
    showChoices(box);
    if (confirmation.pending) {
        showCountdown(box);
        SetTimer(box, COUNTDOWN_TIMER, COUNTDOWN_MS, nullptr);
    } else {
        KillTimer(box, COUNTDOWN_TIMER);
    }
    registerButtons(box);
}

// The way of typing and the switch that were kept come back.
void revertChoice(HWND box)
{
    if (!confirmation.pending)
        return;
    const Confirmation was = confirmation;
    confirmation = confirmNothing();
    HWND keypad = keypadOf(box);
    SendMessageW(keypad, KEYPADMSG_SETTING, settingCommand(SETTING_SWITCH, was.keptSwitch), 0);
    SendMessageW(keypad, KEYPADMSG_SETTING, settingCommand(SETTING_TYPING, was.keptMode), 0);
}

void storeTyping()
{
    storeSetting(SETTING_TYPING);
    storeSetting(SETTING_SWITCH);
}

// A choice pressed in the box. A new way of typing or switch works at once
// but is stored only once kept; every other choice as the window menu's.
void choose(HWND box, SettingId id, UINT value, UINT command)
{
    HWND keypad = keypadOf(box);
    if (id != SETTING_TYPING && id != SETTING_SWITCH) {
        SendMessageW(keypad, WM_SYSCOMMAND, command, 0);
        return;
    }
    const UINT mode = id == SETTING_TYPING ? value : typingMode;
    const UINT switchKey = id == SETTING_SWITCH ? value : switchChoice;
    confirmChoice(confirmation, typingMode, switchChoice, mode, switchKey, GetTickCount());
    SendMessageW(keypad, KEYPADMSG_SETTING, command, 0);
    if (!confirmation.pending)
        storeTyping(); // nothing new to prove: what works is what is kept
    showKeep(box);
}

void keep(HWND box, UINT means)
{
    // By another means than the new one, Keep does nothing: it proves nothing.
    if (!confirmKeptBy(confirmation, means))
        return;
    confirmation = confirmNothing();
    storeTyping();
    showKeep(box);
}

void closeSettings(HWND box)
{
    revertChoice(box); // not kept
    closeBox(box, IDCANCEL);
}

bool pressButton(HWND box, UINT id, UINT means)
{
    SettingId setting;
    UINT value;
    if (findSettingCommand(id, setting, value))
        choose(box, setting, value, id);
    else if (id == IDC_SETTINGS_KEEP)
        keep(box, means);
    else if (id == IDCANCEL || id == IDOK)
        closeSettings(box);
    else
        return false;
    return true;
}

void onBoxInit(HWND box)
{
    settingsBox = box;
    confirmation = confirmNothing();
    boxFont = makeFont(windowDpi(box));
    makeControls(box);
    measureTexts(box);
    layoutBox(box, true);
    showKeep(box); // rests and the scan work it as the keys
    // Focus on Close: a stray Space or Enter, say the switch just given up, presses nothing else.
    SetFocus(GetDlgItem(box, IDCANCEL));
}

void onBoxTimer(HWND box)
{
    if (confirmExpired(confirmation, GetTickCount())) {
        revertChoice(box); // nothing pressed Keep in time
        showKeep(box);
    } else {
        showCountdown(box);
    }
}

void onBoxDpiChanged(HWND box, WPARAM dpi)
{
    HFONT old = boxFont;
    boxFont = makeFont(LOWORD(dpi));
    for (const Row &row : rows) {
        if (row.label)
            SendMessageW(row.label, WM_SETFONT, reinterpret_cast<WPARAM>(boxFont), FALSE);
        for (UINT c = 0; c < row.count; ++c)
            SendMessageW(row.buttons[c], WM_SETFONT, reinterpret_cast<WPARAM>(boxFont), FALSE);
    }
    DeleteObject(old);
    measureTexts(box);
    layoutBox(box, false);
    registerButtons(box);
}

void onBoxDestroy(HWND box)
{
    KillTimer(box, COUNTDOWN_TIMER);
    revertChoice(box); // closed some other way, or with the keypad
    clearBoxTargets(box);
    settingsBox = nullptr;
}

} // namespace

INT_PTR CALLBACK settingsDlgProc(HWND box, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_INITDIALOG:
        onBoxInit(box);
        return FALSE; // the focus is set
    case WM_COMMAND:
        return HIWORD(wParam) == BN_CLICKED && pressButton(box, LOWORD(wParam), PRESS_BY_CLICK);
    case BOXMSG_PRESS:
        return pressButton(box, static_cast<UINT>(wParam), static_cast<UINT>(lParam));
    case WM_TIMER:
        if (wParam == COUNTDOWN_TIMER)
            onBoxTimer(box);
        return TRUE;
    case WM_PAINT:
        paintBoxHighlight(box, scanRects, ROW_COUNT, boxScale);
        return TRUE;
    case WM_DPICHANGED:
        onBoxDpiChanged(box, wParam);
        return TRUE;
    case WM_DESTROY:
        onBoxDestroy(box);
        return FALSE;
    }
    return FALSE;
}

void showSettingsBox(HWND keypad)
{
    if (settingsBox) {
        SetForegroundWindow(settingsBox);
        return;
    }
    refreshTargetWindow(); // the application the box gives the front back to
    DialogBoxParamW(appInstance, MAKEINTRESOURCEW(IDD_SETTINGS), keypad, settingsDlgProc, 0);
    // The controls are gone with the box: their font may go now.
    DeleteObject(boxFont);
    boxFont = nullptr;
}

namespace {

// Answers whether a text changed, as the hotkey's does when another program holds it.
bool renameChoices()
{
    bool renamed = false;
    for (UINT i = 0; i < SETTING_COUNT; ++i) {
        for (UINT c = 0; c < rows[i].count; ++c) {
            const wchar_t *text = settingChoiceText(static_cast<SettingId>(i), c);
            wchar_t shown[96] = {};
            GetWindowTextW(rows[i].buttons[c], shown, ARRAYSIZE(shown));
            if (lstrcmpW(shown, text) != 0) {
                SetWindowTextW(rows[i].buttons[c], text);
                renamed = true;
            }
        }
    }
    return renamed;
}

} // namespace

void showSettingsChoices()
{
    if (!settingsBox)
        return;
    showChoices(settingsBox);
    const bool renamed = renameChoices();
    if (renamed)
        measureTexts(settingsBox);
    if (renamed || screenScale != laidOutFor) {
        // Its buttons stay as large as a key of the keypad's new size.
        layoutBox(settingsBox, false);
        registerButtons(settingsBox);
    }
}
