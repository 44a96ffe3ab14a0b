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
#include "keys/texts.h"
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
UINT boxDpi;       // as Windows last told it: Wine never tells a window of a new DPI
Row rows[ROW_COUNT];
int labelWidth;
// A new way of typing or switch waiting for Keep.
Confirmation confirmation = confirmNothing();
RECT scanRects[ROW_COUNT]; // the rows' places in the order the scan goes
WNDPROC buttonProcedure;   // the button class's, behind the choices' own
bool takingFocus;          // a choice is taking the focus

HWND keypadOf(HWND box) { return GetWindow(box, GW_OWNER); }

int scaled(int length, UINT dpi) { return MulDiv(length, static_cast<int>(dpi), BASE_DPI); }

// The box's text at its DPI: the system's message font.
HFONT makeFont(UINT dpi) { return makeSystemFont(dpi, MESSAGE_FONT); }

int textWidth(HDC dc, HWND control)
{
    wchar_t text[96] = {};
    GetWindowTextW(control, text, ARRAYSIZE(text));
    SIZE size = {};
    GetTextExtentPoint32W(dc, text, lstrlenW(text), &size);
    return size.cx;
}

// A radio button tells its parent it was clicked as it takes the focus by the
// keyboard, the arrow keys or Tab, or as an activated box gives it back: no
// press of the user's, so nothing it says meanwhile is heard.
LRESULT CALLBACK choiceProc(HWND button, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message != WM_SETFOCUS)
        return CallWindowProcW(buttonProcedure, button, message, wParam, lParam);
    const bool was = takingFocus;
    takingFocus = true;
    const LRESULT result = CallWindowProcW(buttonProcedure, button, message, wParam, lParam);
    takingFocus = was;
    return result;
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
                               : addControl(box, L"STATIC", settingLabel(id),
                                            SS_LEFT | SS_CENTERIMAGE | SS_NOPREFIX, -1);
        row.count = std::min(s.count, MAX_CHOICES);
        for (UINT c = 0; c < row.count; ++c) {
            const DWORD kind = buttonKind(s);
            row.buttons[c] = addControl(box, L"BUTTON", settingChoiceText(id, c),
                                        kind | WS_TABSTOP | (c == 0 ? WS_GROUP : 0),
                                        static_cast<int>(s.choices[c].command));
            buttonProcedure = reinterpret_cast<WNDPROC>(SetWindowLongPtrW(
                row.buttons[c], GWLP_WNDPROC, reinterpret_cast<LONG_PTR>(choiceProc)));
        }
    }
    Row &last = rows[SETTING_COUNT];
    last.label = nullptr;
    last.joins = false;
    last.buttons[0] = addControl(box, L"BUTTON", loadedText(IDS_KEEP),
                                 BS_PUSHBUTTON | WS_TABSTOP | WS_GROUP, IDC_SETTINGS_KEEP);
    // Measured at its longest: the whole wait.
    wchar_t countdown[TEXT_CAPACITY];
    formatText(countdown, IDS_KEEP_COUNTDOWN, static_cast<UINT>(CONFIRM_MS / 1000));
    last.buttons[1] =
        addControl(box, L"STATIC", countdown, SS_LEFT | SS_CENTERIMAGE, IDC_COUNTDOWN);
    last.buttons[2] = addControl(box, L"BUTTON", loadedText(IDS_CLOSE),
                                 BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP, IDCANCEL);
    last.count = 3;
}

void measureTexts(HWND box)
{
    HDC dc = GetDC(box);
    HGDIOBJ old = SelectObject(dc, boxFont);
    // Room for a rest's countdown after a button's text.
    wchar_t counting[TEXT_CAPACITY];
    formatText(counting, IDS_REST_COUNTDOWN, L"", 0u, 0u);
    SIZE countdown = {};
    GetTextExtentPoint32W(dc, counting, lstrlenW(counting), &countdown);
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

// The sizes of the box's parts at a DPI and for buttons as large as a key at a scale.
struct Spacing {
    int least;  // a button's least width and height
    int ring;   // a highlight frame's room around a button or a row
    int height; // of every row
    int margin;
    int labels; // the labels' column
    int rowGap; // the rows' frames clear of each other
    int left;   // where every line begins
};

Spacing spacingAt(UINT dpi, UINT scale)
{
    TEXTMETRICW metrics = {};
    HDC dc = GetDC(nullptr);
    HGDIOBJ old = SelectObject(dc, boxFont);
    GetTextMetricsW(dc, &metrics);
    SelectObject(dc, old);
    ReleaseDC(nullptr, dc);
    Spacing s;
    s.least = boxButtonMinimum(scale);
    s.ring = boxFrameRing(scale);
    s.height = std::max(s.least, static_cast<int>(metrics.tmHeight) + scaled(14, dpi));
    s.margin = s.ring + scaled(6, dpi);
    s.labels = labelWidth + scaled(12, dpi);
    s.rowGap = 2 * s.ring + scaled(4, dpi);
    s.left = s.margin + s.ring;
    return s;
}

int buttonWidth(const Row &row, UINT c, const Spacing &s, UINT dpi)
{
    if (GetDlgCtrlID(row.buttons[c]) == IDC_COUNTDOWN)
        return row.widths[c] + scaled(12, dpi);
    return std::max(s.least, row.widths[c] + scaled(20, dpi));
}

// From the row's label to the end of the last button on its line: the row
// and those that go on from it.
int lineWidth(UINT first, const Spacing &s, UINT dpi)
{
    int width = 0;
    for (UINT r = first; r < ROW_COUNT && (r == first || rows[r].joins); ++r) {
        if (rows[r].label)
            width += s.labels;
        for (UINT c = 0; c < rows[r].count; ++c)
            width += buttonWidth(rows[r], c, s, dpi) + 2 * s.ring;
    }
    return width - 2 * s.ring;
}

// Places every control for buttons as large as a key at the scale, with
// room for the frames between them; answers the client size it needs. With
// a width to keep within (0: none), a setting's row goes on along the line
// of the one before wherever both fit in it, so the box takes fewer lines.
SIZE placeControls(UINT dpi, UINT scale, int joinWithin, bool place)
{
    const Spacing s = spacingAt(dpi, scale);
    const int lineGap = 2 * s.ring + scaled(12, dpi); // between rows that share a line
    int widths[ROW_COUNT];
    bool goesOn[ROW_COUNT];
    UINT lines = 0;
    for (UINT r = 0; r < ROW_COUNT; ++r) {
        if (!rows[r].joins)
            widths[lines++] = lineWidth(r, s, dpi);
    }
    joinLines(widths, lines, joinWithin ? joinWithin - s.left - s.ring - s.margin : 0, lineGap,
              goesOn);
    int y = s.left - s.height - s.rowGap;
    int right = s.left;
    int x = s.left;
    UINT line = 0;
    for (Row &row : rows) {
        if (!row.joins) {
            if (goesOn[line++]) {
                x += lineGap - 2 * s.ring;
            } else {
                x = s.left;
                y += s.height + s.rowGap;
            }
        }
        if (row.label) {
            if (place)
                MoveWindow(row.label, x, y, s.labels, s.height, FALSE);
            x += s.labels;
        }
        for (UINT c = 0; c < row.count; ++c) {
            const int width = buttonWidth(row, c, s, dpi);
            // Close stands alone at the right, below the widest row.
            if (GetDlgCtrlID(row.buttons[c]) == IDCANCEL)
                x = std::max(x, right - width);
            if (place)
                MoveWindow(row.buttons[c], x, y, width, s.height, FALSE);
            x += width + 2 * s.ring; // each button's own frame clear of its neighbours
        }
        right = std::max(right, x - 2 * s.ring);
    }
    return {right + s.ring + s.margin, y + s.height + s.ring + s.margin};
}

// A control's rectangle in the box's client area.
RECT placeOf(HWND box, HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

// The box's window size for a client size at its DPI.
SIZE frameFor(HWND box, SIZE client, UINT dpi)
{
    RECT frame = {0, 0, client.cx, client.cy};
    AdjustWindowRectExForDpi(&frame, static_cast<DWORD>(GetWindowLongPtrW(box, GWL_STYLE)), FALSE,
                             static_cast<DWORD>(GetWindowLongPtrW(box, GWL_EXSTYLE)), dpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

struct BoxLayout {
    UINT scale;
    int joinWithin; // 0: a line a row
    SIZE frame;
};

// The box at a DPI in the texts measured for it: buttons as large as a key
// at the keypad's scale, or at the largest smaller one at which the box fits
// the work area; still too tall at 1x, with rows joined along lines as wide
// as the work area.
BoxLayout chooseLayout(HWND box, UINT dpi, const RECT &work)
{
    const LONG workWidth = work.right - work.left;
    const LONG workHeight = work.bottom - work.top;
    const auto fits = [&](SIZE size) { return size.cx <= workWidth && size.cy <= workHeight; };
    const SIZE edges = frameFor(box, {0, 0}, dpi);
    const int within = static_cast<int>(workWidth - edges.cx);
    // Buttons as large as the keys first, with rows side by side where one
    // row a line is too tall: a smaller button is the last way to fit.
    BoxLayout chosen = {std::max(screenScale, 1u), 0, {}};
    for (;; --chosen.scale) {
        chosen.joinWithin = 0;
        chosen.frame = frameFor(box, placeControls(dpi, chosen.scale, 0, false), dpi);
        if (fits(chosen.frame))
            break;
        const SIZE joined = frameFor(box, placeControls(dpi, chosen.scale, within, false), dpi);
        if (fits(joined) || (chosen.scale == 1 && joined.cy < chosen.frame.cy)) {
            chosen.joinWithin = within;
            chosen.frame = joined;
        }
        if (chosen.scale == 1 || fits(chosen.frame))
            break;
    }
    return chosen;
}

// The whole box at its DPI, placed beside the keypad, or where Windows
// suggests (WM_DPICHANGED), and inside the work area either way; then
// painted anew, all of it.
void layoutBox(HWND box, const RECT *suggested)
{
    HWND keypad = keypadOf(box);
    RECT around;
    // Minimized, the keypad is nowhere: the box keeps to its own monitor.
    GetWindowRect(IsIconic(keypad) ? box : keypad, &around);
    const BoxLayout chosen = chooseLayout(box, boxDpi, workAreaAt(suggested ? *suggested : around));
    laidOutFor = screenScale;
    boxScale = chosen.scale;
    placeControls(boxDpi, chosen.scale, chosen.joinWithin, true);
    if (suggested) {
        placeBoxAt(box, *suggested, chosen.frame);
    } else {
        placeBoxBesideOwner(box, chosen.frame, boxFrameRing(boxScale));
    }
    repaintBox(box);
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
    wchar_t text[TEXT_CAPACITY];
    formatText(text, IDS_KEEP_COUNTDOWN, confirmSecondsLeft(confirmation, GetTickCount()));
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
    boxDpi = windowDpi(box);
    boxFont = makeFont(boxDpi);
    makeControls(box);
    measureTexts(box);
    layoutBox(box, nullptr);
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

void onBoxDpiChanged(HWND box, WPARAM dpi, LPARAM suggested)
{
    HFONT old = boxFont;
    boxDpi = LOWORD(dpi);
    boxFont = makeFont(boxDpi);
    for (const Row &row : rows) {
        if (row.label)
            SendMessageW(row.label, WM_SETFONT, reinterpret_cast<WPARAM>(boxFont), FALSE);
        for (UINT c = 0; c < row.count; ++c)
            SendMessageW(row.buttons[c], WM_SETFONT, reinterpret_cast<WPARAM>(boxFont), FALSE);
    }
    DeleteObject(old);
    measureTexts(box);
    layoutBox(box, reinterpret_cast<const RECT *>(suggested));
    registerButtons(box);
}

// The size the box takes at a DPI, so that the place Windows suggests with
// it fits what the box does; the texts measured for that DPI and back again.
BOOL onBoxGetDpiScaledSize(HWND box, WPARAM dpi, LPARAM size)
{
    SIZE *answer = reinterpret_cast<SIZE *>(size);
    HFONT font = answer ? makeFont(LOWORD(dpi)) : nullptr;
    if (!font)
        return FALSE;
    HFONT shown = boxFont;
    boxFont = font;
    measureTexts(box);
    RECT own;
    GetWindowRect(box, &own);
    *answer = chooseLayout(box, LOWORD(dpi), workAreaAt(own)).frame;
    boxFont = shown;
    DeleteObject(font);
    measureTexts(box);
    return TRUE;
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
        // Only a real press chooses, never a choice taking the focus.
        return HIWORD(wParam) == BN_CLICKED && !takingFocus &&
               pressButton(box, LOWORD(wParam), PRESS_BY_CLICK);
    case BOXMSG_PRESS:
        return pressButton(box, static_cast<UINT>(wParam), static_cast<UINT>(lParam));
    case BOXMSG_STEPPED:
        confirmStepped(confirmation);
        return TRUE;
    case WM_TIMER:
        if (wParam == COUNTDOWN_TIMER)
            onBoxTimer(box);
        return TRUE;
    case WM_PAINT:
        paintBoxHighlight(box, scanRects, ROW_COUNT, boxScale);
        return TRUE;
    case WM_DPICHANGED:
        onBoxDpiChanged(box, wParam, lParam);
        return TRUE;
    case WM_GETDPISCALEDSIZE:
        // A dialog answers through DWLP_MSGRESULT.
        SetWindowLongPtrW(box, DWLP_MSGRESULT, onBoxGetDpiScaledSize(box, wParam, lParam));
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
        // Its buttons stay as large as a key of the keypad's new size, beside it.
        layoutBox(settingsBox, nullptr);
        registerButtons(settingsBox);
    }
}

void keepCommandedSetting(SettingId id)
{
    if (!settingsBox || !confirmation.pending || (id != SETTING_TYPING && id != SETTING_SWITCH))
        return;
    confirmCommanded(confirmation, id == SETTING_TYPING, *setting(id).current);
    if (!confirmation.pending) {
        storeTyping(); // what works is what is kept
        showKeep(settingsBox);
    }
}
