// The About box of each build: its template, what the dialog shows, how it
// ends, and that the keypad keeps moving behind it.
#include <windows.h>

#include <algorithm>
#include <string>
#include <vector>

#include "keypad_fixture.h"
#include "tests/common/gdi_objects.h"

#include "app/about_box.h"
#include "app/animation_clock.h"
#include "input/typing_modes.h"
#include "keys/app_instance.h"
#include "keys/key_table.h"
#include "render/key_face.h"
#include "render/screen_scale.h"
#include "res/resource_ids.h"

namespace {

// One row of the expected layout, used twice: against the raw template and against the child
// windows of the open box. Rows stand in template order, because both tests match them by position
// and not by id; several statics share the id 0xFFFF.
struct Control {
    WORD classAtom; // 0x80 button, 0x82 static
    WORD id;
    std::wstring text; // empty with an icon number
    WORD icon;
    DWORD style;
    short x, y, cx, cy; // dialog units
};

// The template test compares the whole style word, so WS_CHILD and WS_VISIBLE are spelled out in
// each constant. SETTINGS_STYLE has no WS_GROUP: a Settings button that follows OK stays in the
// group OK opens, and the arrow keys move between the two.
constexpr DWORD OK_STYLE = BS_DEFPUSHBUTTON | WS_TABSTOP | WS_GROUP | WS_CHILD | WS_VISIBLE;
constexpr DWORD SETTINGS_STYLE = BS_PUSHBUTTON | WS_TABSTOP | WS_CHILD | WS_VISIBLE;
// SS_NOPREFIX makes the static show an ampersand as it is instead of underlining the next letter.
constexpr DWORD NAME_STYLE = SS_LEFT | SS_NOPREFIX | WS_GROUP | WS_CHILD | WS_VISIBLE;
constexpr DWORD TEXT_STYLE = SS_LEFT | WS_GROUP | WS_CHILD | WS_VISIBLE;
constexpr DWORD ICON_STYLE = SS_ICON | WS_CHILD | WS_VISIBLE;

// Position and size are in dialog units, as the template stores them. The number of controls is
// itself checked, against the template's item count.
struct AboutLayout {
    const wchar_t *caption;
    short x, y, cx, cy;
    std::vector<Control> controls;
};

const wchar_t COPYRIGHT[] = L"Copyright \u00A9 2026 Velicor";

#ifdef ORVIX_PLAIN_BUILD
// 0xFFFF is -1 in a WORD, the usual id of a static nobody addresses. The icon row has empty text,
// since its title field holds the resource number IDI_APP instead of a string.
const AboutLayout EXPECTED = {L"About",
                              22,
                              17,
                              230,
                              75,
                              {{0x82, 2, L"", IDI_APP, ICON_STYLE, 14, 9, 16, 16},
                               {0x82, 0xFFFF, L"Orvix Version 1.0", 0, NAME_STYLE, 49, 10, 119, 8},
                               {0x82, 0xFFFF, COPYRIGHT, 0, TEXT_STYLE, 49, 20, 119, 8},
                               {0x80, IDOK, L"OK", 0, OK_STYLE, 195, 6, 30, 11},
                               {0x80, IDC_ABOUT_SETTINGS, L"Settings", 0, SETTINGS_STYLE, 195, 21, 30, 11}}};
#else
const AboutLayout EXPECTED = {
    L"About Orvane",
    22,
    17,
    179,
    96,
    {{0x80, IDOK, L"OK", 0, OK_STYLE, 140, 15, 30, 11},
     {0x80, IDC_ABOUT_SETTINGS, L"Settings", 0, SETTINGS_STYLE, 140, 30, 30, 11},
     {0x82, 0xFFFF, L"Orvane ver 1.4", 0, NAME_STYLE, 35, 5, 101, 8},
     {0x82, 0xFFFF, COPYRIGHT, 0, TEXT_STYLE, 35, 17, 101, 8},
     {0x82, 0xFFFF, L"www.velicor.example", 0, TEXT_STYLE, 35, 29, 100, 8},
     {0x82, 0xFFFF, L"", IDI_APP, ICON_STYLE, 10, 15, 16, 16}}};
#endif

// Reads a string or an ordinal (0xFFFF, number) of a dialog template.
const WORD *readField(const WORD *p, std::wstring &text, WORD &ordinal)
{
    // Both outputs are reset first because the caller passes the same two variables for every
    // field; a value left from the last one would otherwise pass for this one's.
    text.clear();
    ordinal = 0;
    // An ordinal takes two words, the 0xFFFF mark and the number, and leaves the text empty.
    if (*p == 0xFFFF) {
        ordinal = p[1];
        return p + 2;
    }
    // A string runs to its zero word, which is stepped over as well. An absent field is a lone
    // zero word: it gives empty text, ordinal 0 and an advance of one word.
    while (*p)
        text.push_back(static_cast<wchar_t>(*p++));
    return p + 1;
}

const WORD *alignToDword(const WORD *p)
{
    // Rounds up to a multiple of 4, where each item of a template has to start: 0x1002 becomes
    // 0x1005 and then 0x1004, while 0x1004 stays as it is.
    return reinterpret_cast<const WORD *>((reinterpret_cast<ULONG_PTR>(p) + 3) & ~ULONG_PTR(3));
}

TEST(AboutBox, TemplateHoldsTheBuildsLayout)
{
    HMODULE module = GetModuleHandleW(nullptr);
    HRSRC found = FindResourceW(module, MAKEINTRESOURCEW(IDD_ABOUTBOX), RT_DIALOG);
    ASSERT_NE(found, nullptr);
    const DLGTEMPLATE *dialog =
        static_cast<const DLGTEMPLATE *>(LockResource(LoadResource(module, found)));
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->style, DWORD(DS_MODALFRAME | DS_SETFONT | WS_CAPTION | WS_SYSMENU));
    EXPECT_EQ(dialog->dwExtendedStyle, 0u);
    EXPECT_EQ(dialog->x, EXPECTED.x);
    EXPECT_EQ(dialog->y, EXPECTED.y);
    EXPECT_EQ(dialog->cx, EXPECTED.cx);
    EXPECT_EQ(dialog->cy, EXPECTED.cy);
    // Fatal, because the loop below walks as many items as EXPECTED holds; with fewer in the
    // template it would read past the end.
    ASSERT_EQ(dialog->cdit, EXPECTED.controls.size());

    std::wstring text;
    WORD ordinal;
    // The variable-length fields follow the 18-byte header directly and can only be read in
    // sequence, as each one's length decides where the next begins.
    const WORD *p = reinterpret_cast<const WORD *>(dialog + 1);
    p = readField(p, text, ordinal); // menu
    EXPECT_TRUE(text.empty() && ordinal == 0);
    p = readField(p, text, ordinal); // class
    EXPECT_TRUE(text.empty() && ordinal == 0);
    p = readField(p, text, ordinal);
    EXPECT_EQ(text, EXPECTED.caption);
    // Point size and font name are in the template only because its style has DS_SETFONT.
    EXPECT_EQ(*p++, 8); // point size
    p = readField(p, text, ordinal);
    EXPECT_EQ(text, L"System");

    for (const Control &want : EXPECTED.controls) {
        SCOPED_TRACE(testing::Message() << "control " << (&want - EXPECTED.controls.data()));
        // The fields before an item end on any word boundary, so the padding has to be skipped
        // before the fixed part is read.
        p = alignToDword(p);
        const DLGITEMTEMPLATE *item = reinterpret_cast<const DLGITEMTEMPLATE *>(p);
        EXPECT_EQ(item->id, want.id);
        EXPECT_EQ(item->style, want.style);
        EXPECT_EQ(item->dwExtendedStyle, 0u);
        EXPECT_EQ(item->x, want.x);
        EXPECT_EQ(item->y, want.y);
        EXPECT_EQ(item->cx, want.cx);
        EXPECT_EQ(item->cy, want.cy);
        // The fixed part is 18 bytes: two DWORD styles, four shorts of position and size, and the
        // WORD id.
        p = reinterpret_cast<const WORD *>(reinterpret_cast<const BYTE *>(item) + 18);
        p = readField(p, text, ordinal);
        // The class by atom or, as windres writes a CONTROL statement's, by name.
        const wchar_t *className = want.classAtom == 0x80 ? L"BUTTON" : L"STATIC";
        EXPECT_TRUE(ordinal == want.classAtom || lstrcmpiW(text.c_str(), className) == 0)
            << "class " << ordinal;
        p = readField(p, text, ordinal);
        EXPECT_EQ(text, want.text);
        EXPECT_EQ(ordinal, want.icon);
        // Steps over the size word and the data it announces; with a size of 0 that is one word.
        p += 1 + *p / 2; // creation data
    }
}

// Opened as the program opens it; looked at from inside its modal loop.
TEST(AboutBox, ShowsTheTemplateWithTheFocusOnOk)
{
    appInstance = GetModuleHandleW(nullptr);
    // Set inside the callback and checked at the end, since the expectations in there would count
    // for nothing if the callback never ran.
    bool inspected = false;
    DialogWatcher watcher([&](HWND dialog) {
        inspected = true;
        wchar_t caption[64] = {};
        GetWindowTextW(dialog, caption, 64);
        EXPECT_STREQ(caption, EXPECTED.caption);
        EXPECT_EQ(GetWindowLongPtrW(dialog, GWL_STYLE) & (WS_CAPTION | WS_SYSMENU | DS_MODALFRAME),
                  LONG_PTR(WS_CAPTION | WS_SYSMENU | DS_MODALFRAME));

        // The client area is the template's size in dialog units, or larger where
        // its two buttons need it: each at least as large as a key, and whole.
        RECT units = {0, 0, EXPECTED.cx, EXPECTED.cy};
        // Converts with the dialog's own font, so the expected pixels follow the font in use
        // instead of being fixed numbers.
        MapDialogRect(dialog, &units);
        RECT client;
        GetClientRect(dialog, &client);
        EXPECT_GE(client.right, units.right);
        EXPECT_GE(client.bottom, units.bottom);
        EXPECT_GT(units.right, EXPECTED.cx); // a dialog unit is more than a pixel here
        for (int id : {IDOK, IDC_ABOUT_SETTINGS}) {
            SCOPED_TRACE(testing::Message() << "button " << id);
            RECT button;
            GetWindowRect(GetDlgItem(dialog, id), &button);
            // Two points are one RECT: both corners go from screen to client coordinates, to be
            // compared with the client area.
            MapWindowPoints(nullptr, dialog, reinterpret_cast<POINT *>(&button), 2);
            EXPECT_GE(button.right - button.left, KEY_SIZE);
            EXPECT_GE(button.bottom - button.top, KEY_SIZE);
            RECT inside;
            // The intersection equals the button only if no part of it lies outside the client
            // area.
            EXPECT_TRUE(IntersectRect(&inside, &button, &client) && EqualRect(&inside, &button));
        }

        size_t index = 0;
        // The dialog manager creates the controls in template order and the walk follows it, so
        // the index picks the matching row.
        for (HWND child = GetWindow(dialog, GW_CHILD); child;
             child = GetWindow(child, GW_HWNDNEXT), ++index) {
            SCOPED_TRACE(testing::Message() << "child " << index);
            if (index >= EXPECTED.controls.size())
                break;
            const Control &want = EXPECTED.controls[index];
            wchar_t className[32] = {};
            GetClassNameW(child, className, 32);
            EXPECT_STREQ(className, want.classAtom == 0x80 ? L"Button" : L"Static");
            // The mask lets the id 0xFFFF match whether the window reports it as 65535 or as -1.
            EXPECT_EQ(GetDlgCtrlID(child) & 0xFFFF, want.id);
            if (want.icon) {
                EXPECT_NE(SendMessageW(child, STM_GETICON, 0, 0), 0);
            } else {
                wchar_t text[64] = {};
                GetWindowTextW(child, text, 64);
                EXPECT_EQ(std::wstring(text), want.text);
            }
        }
        EXPECT_EQ(index, EXPECTED.controls.size());
        EXPECT_EQ(GetFocus(), GetDlgItem(dialog, IDOK));
        EXPECT_TRUE(SendMessageW(GetDlgItem(dialog, IDOK), WM_GETDLGCODE, 0, 0) &
                    DLGC_DEFPUSHBUTTON);
        // Posted, so the callback returns before the modal loop takes the command and ends the
        // box.
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        return true;
    });
    EXPECT_EQ(
        DialogBoxParamW(appInstance, MAKEINTRESOURCEW(IDD_ABOUTBOX), nullptr, aboutDlgProc, 0),
        IDOK);
    EXPECT_TRUE(inspected);
    EXPECT_FALSE(watcher.timedOut());
}

// Each line is laid out as wide as its text, which another language makes
// longer than the template's width: the buttons move over for it, the box grows.
TEST(AboutBox, ALineLongerThanTheTemplateWidensAndPushesTheButtonsOver)
{
    appInstance = GetModuleHandleW(nullptr);
    bool inspected = false;
    DialogWatcher watcher([&](HWND dialog) {
        inspected = true;
        HWND line = nullptr;
        for (HWND child = GetWindow(dialog, GW_CHILD); child && !line;
             child = GetWindow(child, GW_HWNDNEXT)) {
            if ((GetWindowLongPtrW(child, GWL_STYLE) & SS_TYPEMASK) == SS_LEFT &&
                GetDlgCtrlID(child) != IDOK && GetDlgCtrlID(child) != IDC_ABOUT_SETTINGS)
                line = child;
        }
        EXPECT_NE(line, nullptr);
        if (!line)
            return true;
        const wchar_t *longer = L"A name line of a language that says it at far greater length";
        SetWindowTextW(line, longer);
        RECT client;
        GetClientRect(dialog, &client);
        const SIZE before = layoutAboutButtons(dialog, {client.right, client.bottom},
                                               windowDpi(dialog));
        HDC dc = GetDC(line);
        HGDIOBJ old =
            SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(line, WM_GETFONT, 0, 0)));
        SIZE text = {};
        GetTextExtentPoint32W(dc, longer, lstrlenW(longer), &text);
        SelectObject(dc, old);
        ReleaseDC(line, dc);
        RECT place, ok;
        GetWindowRect(line, &place);
        GetWindowRect(GetDlgItem(dialog, IDOK), &ok);
        EXPECT_GE(place.right - place.left, text.cx);
        EXPECT_LT(place.right, ok.left) << "the line runs under OK";
        RECT frame;
        GetWindowRect(dialog, &frame);
        EXPECT_GT(before.cx, frame.right - frame.left) << "the box did not grow";
        PostMessageW(dialog, WM_COMMAND, IDOK, 0);
        return true;
    });
    DialogBoxParamW(appInstance, MAKEINTRESOURCEW(IDD_ABOUTBOX), nullptr, aboutDlgProc, 0);
    EXPECT_TRUE(inspected);
    EXPECT_FALSE(watcher.timedOut());
}

// OK ends with 1; Cancel, Close and Escape with 2; Settings with its own
// number, for the Settings box to open; other commands leave it open.
TEST(AboutBox, EndsWithTheCommandThatClosedIt)
{
    appInstance = GetModuleHandleW(nullptr);
    // Each row closes a fresh box in one way. The two key rows go through the modal loop's dialog
    // keyboard handling, which turns Escape into IDCANCEL and Return into the default button's
    // command.
    struct Row {
        const char *name;
        UINT message;
        WPARAM wParam;
        bool toFocus; // sent to the focused control, as the keyboard would
        INT_PTR result;
    } rows[] = {
        {"OK", WM_COMMAND, IDOK, false, IDOK},
        {"Cancel", WM_COMMAND, IDCANCEL, false, IDCANCEL},
        {"system menu Close", WM_SYSCOMMAND, SC_CLOSE, false, IDCANCEL},
        {"Escape", WM_KEYDOWN, VK_ESCAPE, true, IDCANCEL},
        {"Return", WM_KEYDOWN, VK_RETURN, true, IDOK},
        {"Settings", WM_COMMAND, IDC_ABOUT_SETTINGS, false, IDC_ABOUT_SETTINGS},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        int calls = 0;
        bool openAfterOtherCommand = false;
        DialogWatcher watcher([&](HWND dialog) {
            // First an unknown command, which must leave the box open.
            if (calls++ == 0) {
                PostMessageW(dialog, WM_COMMAND, 7, 0);
                return false;
            }
            // Stays false if the unknown command ended the box, as there is then no second call
            // with the box open.
            openAfterOtherCommand = IsWindowVisible(dialog) != FALSE;
            PostMessageW(row.toFocus ? GetFocus() : dialog, row.message, row.wParam, 0);
            return true;
        });
        EXPECT_EQ(
            DialogBoxParamW(appInstance, MAKEINTRESOURCEW(IDD_ABOUTBOX), nullptr, aboutDlgProc, 0),
            row.result);
        EXPECT_TRUE(openAfterOtherCommand);
        EXPECT_FALSE(watcher.timedOut());
        // A box left behind would be mistaken for the next row's.
        EXPECT_EQ(findThreadDialog(), nullptr);
    }
}

using AboutBoxOverKeypad = KeypadTest;

TEST_F(AboutBoxOverKeypad, TheClockKeepsTickingWhileTheBoxIsOpen)
{
    makeKeypad();
    restoreKeypad();
    // The still plain keypad ticks while the box is open only for a rest on OK.
    SendMessageW(keypad, WM_SYSCOMMAND, TYPECMD_REST, 0);
    UINT32 ticksAtOpen = 0;
    bool seen = false;
    DialogWatcher watcher([&](HWND dialog) {
        if (!seen) {
            seen = true;
            ticksAtOpen = tickCount;
            EXPECT_FALSE(IsWindowEnabled(keypad)); // modal to the keypad
            return false;
        }
        // Returning false keeps the box open for another look. Opened at tick 12, it is closed
        // once the count reaches 17; if the clock stood still, the watcher would time out instead.
        if (tickCount < ticksAtOpen + 5)
            return false;
        PostMessageW(dialog, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    // Sent, not posted: the call comes back only after the box has closed, so the checks below see
    // the final state.
    SendMessageW(keypad, WM_COMMAND, MAINCMD_ABOUT, 0);
    EXPECT_TRUE(seen);
    EXPECT_FALSE(watcher.timedOut());
    EXPECT_GE(tickCount, ticksAtOpen + 5);
    EXPECT_TRUE(IsWindowEnabled(keypad));
    // typingMode is a global that outlives this test, so it is put back for the tests that follow.
    typingMode = TYPING_CLICK;
}

// The box opens beside the keypad where there is room, whole on the work
// area, at each size of the keypad and wherever it stands.
TEST_F(AboutBoxOverKeypad, ItOpensBesideTheKeypadWhereThereIsRoom)
{
    makeKeypad();
    restoreKeypad();
    const RECT work = workAreaOf(keypad);
    const struct Row {
        const char *name;
        UINT size;
        int across, down; // 0 at the work area's left or top edge, 1 the middle, 2 the other edge
    } rows[] = {
        {"1x top left", SIZECMD_1X, 0, 0},     {"1x right", SIZECMD_1X, 2, 1},
        {"1x bottom", SIZECMD_1X, 1, 2},       {"2x top left", SIZECMD_2X, 0, 0},
        {"2x bottom right", SIZECMD_2X, 2, 2}, {"3x middle", SIZECMD_3X, 1, 1},
    };
    int roomy = 0;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SendMessageW(keypad, WM_SYSCOMMAND, row.size, 0);
        RECT pad;
        GetWindowRect(keypad, &pad);
        const LONG x =
            work.left + (work.right - work.left - (pad.right - pad.left)) * row.across / 2;
        const LONG y = work.top + (work.bottom - work.top - (pad.bottom - pad.top)) * row.down / 2;
        SetWindowPos(keypad, nullptr, x, y, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
        DialogWatcher watcher([&](HWND box) {
            EXPECT_TRUE(placedWell(box, keypad));
            RECT own;
            GetWindowRect(box, &own);
            GetWindowRect(keypad, &pad);
            roomy += roomBeside(pad, own, work);
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
            return true;
        });
        SendMessageW(keypad, WM_COMMAND, MAINCMD_ABOUT, 0);
        EXPECT_TRUE(watcher.sawDialog());
    }
    EXPECT_GT(roomy, 2) << "no row has room beside the keypad";
}

// A size chosen while the box is open (a command), or a new DPI of the
// keypad's: the box follows the keypad's new size, its buttons as large as a
// key, beside the keypad where there is room and whole on the work area.
TEST_F(AboutBoxOverKeypad, ANewSizeOfTheKeypadLaysItOutAgain)
{
    makeKeypad();
    restoreKeypad();
    SendMessageW(keypad, WM_SYSCOMMAND, SIZECMD_1X, 0);
    SetWindowPos(keypad, nullptr, 100, 300, 0, 0, SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
    const UINT sizes[] = {SIZECMD_3X, SIZECMD_2X, SIZECMD_1X};
    size_t done = 0;
    DialogWatcher watcher([&](HWND box) {
        for (const UINT size : sizes) {
            SCOPED_TRACE(testing::Message() << "command 0x" << std::hex << size);
            SendMessageW(keypad, WM_SYSCOMMAND, size, 0);
            EXPECT_TRUE(placedWell(box, keypad));
            const int least = KEY_SIZE * static_cast<int>(screenScale);
            for (const int id : {IDOK, IDC_ABOUT_SETTINGS}) {
                RECT rect;
                GetWindowRect(GetDlgItem(box, id), &rect);
                EXPECT_GE(rect.right - rect.left, least);
                EXPECT_GE(rect.bottom - rect.top, least);
            }
            ++done;
        }
        PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
        return true;
    });
    SendMessageW(keypad, WM_COMMAND, MAINCMD_ABOUT, 0);
    EXPECT_TRUE(watcher.sawDialog());
    EXPECT_EQ(done, ARRAYSIZE(sizes));
}

RECT placeIn(HWND box, HWND control)
{
    RECT rect;
    GetWindowRect(control, &rect);
    MapWindowPoints(nullptr, box, reinterpret_cast<POINT *>(&rect), 2);
    return rect;
}

// Every pixel of the strip, in the box's client area, in the highlight colour.
bool highlighted(HWND box, const RECT &strip)
{
    HDC dc = GetDC(box);
    const Pixels pixels = capturePixels(dc, strip.left, strip.top, strip.right - strip.left,
                                        strip.bottom - strip.top);
    ReleaseDC(box, dc);
    for (COLORREF pixel : pixels.data) {
        if (pixel != GetSysColor(COLOR_HIGHLIGHT))
            return false;
    }
    return !pixels.data.empty();
}

// Moved to a monitor of another DPI (Windows says so; Wine never does), the
// box is laid out for it where Windows suggests, at the size it answered it
// would take there: its text in a font of that
// DPI, its buttons as large as a key and their texts whole, the scan's frame
// around both buttons, all inside the box, the box whole on the work area.
TEST_F(AboutBoxOverKeypad, AtAnotherDpiItsButtonsAndFrameAreLaidOutForIt)
{
    makeKeypad();
    restoreKeypad();
    SendMessageW(keypad, WM_SYSCOMMAND, SCANCMD_500, 0);
    // At 3x the buttons, not the template, set the box's height at the lower DPIs.
    SendMessageW(keypad, WM_SYSCOMMAND, SIZECMD_3X, 0);
    SendMessageW(keypad, WM_SYSCOMMAND, TYPECMD_SCAN, 0);
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    ASSERT_TRUE(GetMonitorInfoW(MonitorFromWindow(keypad, MONITOR_DEFAULTTONEAREST), &info));
    const RECT &work = info.rcWork;
    const struct Row {
        const char *name;
        UINT dpi;
        POINT suggested;
    } rows[] = {
        {"120 dpi", 120, {300, 200}},
        {"192 dpi", 192, {150, 250}},
        {"144 dpi by the bottom right corner", 144, {work.right - 50, work.bottom - 40}},
        {"288 dpi", 288, {20, 30}},
        {"back at 96 dpi", 96, {500, 100}},
    };
    const int least = KEY_SIZE * 3;
    const int ring = (HIGHLIGHT_WIDTH + 1) * 3;
    const int width = HIGHLIGHT_WIDTH * 3;
    size_t done = 0;
    LONG textAt96 = 0;
    DialogWatcher watcher(
        [&](HWND box) {
            if (boxHighlightedRow() != 0)
                return false; // the scan's frame around OK and Settings, to look at
            if (done == ARRAYSIZE(rows)) {
                PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
                return true;
            }
            const Row &row = rows[done++];
            SCOPED_TRACE(row.name);
            HWND ok = GetDlgItem(box, IDOK);
            HWND settings = GetDlgItem(box, IDC_ABOUT_SETTINGS);
            // Windows first asks the size the box will take there, and suggests a place of it.
            RECT before, okBefore;
            GetWindowRect(box, &before);
            GetWindowRect(ok, &okBefore);
            SIZE size = {};
            EXPECT_TRUE(
                SendMessageW(box, WM_GETDPISCALEDSIZE, row.dpi, reinterpret_cast<LPARAM>(&size)));
            RECT asked, okAsked;
            GetWindowRect(box, &asked);
            GetWindowRect(ok, &okAsked);
            EXPECT_TRUE(EqualRect(&asked, &before) && EqualRect(&okAsked, &okBefore))
                << "the question changed the box: " << describeRect(okBefore) << " then "
                << describeRect(okAsked);
            RECT suggested = {row.suggested.x, row.suggested.y, row.suggested.x + size.cx,
                              row.suggested.y + size.cy};
            SendMessageW(box, WM_DPICHANGED, MAKEWPARAM(row.dpi, row.dpi),
                         reinterpret_cast<LPARAM>(&suggested));
            UpdateWindow(box);
            RECT own;
            GetWindowRect(box, &own);
            EXPECT_EQ(own.right - own.left, size.cx) << "not the size it answered";
            EXPECT_EQ(own.bottom - own.top, size.cy) << "not the size it answered";
            EXPECT_EQ(own.left, std::min(row.suggested.x, work.right - (own.right - own.left)));
            EXPECT_EQ(own.top, std::min(row.suggested.y, work.bottom - (own.bottom - own.top)));
            EXPECT_TRUE(liesWithin(own, work));

            HDC dc = GetDC(box);
            HGDIOBJ old =
                SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(ok, WM_GETFONT, 0, 0)));
            TEXTMETRICW metrics = {};
            GetTextMetricsW(dc, &metrics);
            SIZE text = {};
            GetTextExtentPoint32W(dc, L"Settings", 8, &text);
            SelectObject(dc, old);
            ReleaseDC(box, dc);
            if (row.dpi == 96)
                EXPECT_EQ(metrics.tmHeight, textAt96) << "the text did not come back";
            else if (!textAt96)
                textAt96 = metrics.tmHeight * 96 / static_cast<LONG>(row.dpi);
            else
                EXPECT_GE(metrics.tmHeight * 96, textAt96 * static_cast<LONG>(row.dpi) * 4 / 5)
                    << "the text did not follow the DPI";

            RECT client;
            GetClientRect(box, &client);
            const RECT okAt = placeIn(box, ok), settingsAt = placeIn(box, settings);
            for (const RECT &button : {okAt, settingsAt}) {
                EXPECT_GE(button.right - button.left, least);
                EXPECT_GE(button.bottom - button.top, least);
                EXPECT_GT(button.right - button.left, text.cx) << "its text does not fit";
                EXPECT_GT(button.bottom - button.top, text.cy) << "its text does not fit";
            }
            RECT both;
            UnionRect(&both, &okAt, &settingsAt);
            RECT frame = both;
            InflateRect(&frame, ring, ring);
            EXPECT_TRUE(liesWithin(frame, client)) << "the frame leaves the box";
            // On Windows the box's edges are those of its DPI: what they leave holds the
            // frame, and room as wide as the frame's gap around it.
            RECT edges = {};
            AdjustWindowRectExForDpi(&edges, static_cast<DWORD>(GetWindowLongPtrW(box, GWL_STYLE)),
                                     FALSE, static_cast<DWORD>(GetWindowLongPtrW(box, GWL_EXSTYLE)),
                                     row.dpi);
            EXPECT_LE(frame.right + ring, own.right - own.left - (edges.right - edges.left))
                << "the frame leaves the box at its DPI";
            EXPECT_LE(frame.bottom + ring, own.bottom - own.top - (edges.bottom - edges.top))
                << "the frame leaves the box at its DPI";
            EXPECT_TRUE(highlighted(box, {frame.left, frame.top, frame.right, frame.top + width}))
                << "no frame above the buttons";
            EXPECT_TRUE(
                highlighted(box, {frame.left, frame.bottom - width, frame.right, frame.bottom}))
                << "no frame below the buttons";
            EXPECT_TRUE(highlighted(box, {frame.left, frame.top, frame.left + width, frame.bottom}))
                << "no frame at the buttons' left";
            return false;
        },
        15000);
    SendMessageW(keypad, WM_COMMAND, MAINCMD_ABOUT, 0);
    EXPECT_TRUE(watcher.sawDialog());
    EXPECT_FALSE(watcher.timedOut());
    EXPECT_EQ(done, ARRAYSIZE(rows));
    typingMode = TYPING_CLICK;
}

// Two posted About commands, the second while the box is open behind another
// window: still one box, and that one in front.
TEST_F(AboutBoxOverKeypad, ASecondAboutCommandBringsTheOpenBoxToTheFront)
{
    makeKeypad();
    restoreKeypad();
    HWND other = CreateWindowExW(0, L"STATIC", L"other", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 600, 500,
                                 200, 120, nullptr, nullptr, appInstance, nullptr);
    ASSERT_NE(other, nullptr);

    // The callback is called again and again and must not block, so each call does at most one
    // step and the phase remembers where to go on.
    enum { OPENED, BEHIND, ASKED_AGAIN, DONE } phase = OPENED;
    HWND first = nullptr;
    std::vector<HWND> dialogs;
    HWND front = nullptr;
    DWORD deadline = 0;
    DialogWatcher watcher(
        [&](HWND dialog) {
            MSG pending;
            switch (phase) {
            case OPENED:
                first = dialog;
                SetForegroundWindow(other);
                phase = BEHIND;
                return false;
            case BEHIND:
                // The change of foreground may take a while; asking for the box again before it is
                // really behind would prove nothing.
                if (GetForegroundWindow() != other)
                    return false;
                PostMessageW(keypad, WM_COMMAND, MAINCMD_ABOUT, 0);
                deadline = GetTickCount() + 2000;
                phase = ASKED_AGAIN;
                return false;
            case ASKED_AGAIN:
                // Until the command has been taken and the box has had time to come forward.
                if (PeekMessageW(&pending, keypad, WM_COMMAND, WM_COMMAND, PM_NOREMOVE))
                    return false;
                // The signed difference stays right when the tick count wraps: with a deadline of
                // 0xFFFFFFF0 and a count of 0x10 it is +32, so the time is up. On expiry the test
                // goes on and the checks at the end report the wrong window.
                if (GetForegroundWindow() != first &&
                    static_cast<LONG>(GetTickCount() - deadline) < 0)
                    return false;
                // Recorded before the boxes are told to close, since the checks run only after
                // they have gone.
                dialogs = threadDialogs();
                front = GetForegroundWindow();
                // Every box, so that two nested ones cannot hang the test.
                for (HWND box : dialogs)
                    PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
                phase = DONE;
                return true;
            case DONE:
                break;
            }
            return true;
        },
        10000);
    // Posted, so that this call returns and the pump below delivers the command.
    PostMessageW(keypad, WM_COMMAND, MAINCMD_ABOUT, 0);
    // DONE is set while the boxes are still closing, hence the second condition. The limit is
    // longer than the 10000 given to the watcher.
    ASSERT_TRUE(pumpUntil([&] { return phase == DONE && threadDialogs().empty(); }, 15000));
    EXPECT_FALSE(watcher.timedOut());
    // Exactly one dialog, and the same window as at the start: neither a second box nor a
    // replacement passes.
    EXPECT_EQ(dialogs, std::vector<HWND>{first});
    EXPECT_EQ(front, first);
    EXPECT_FALSE(IsWindow(first));
    EXPECT_TRUE(IsWindowEnabled(keypad));
    DestroyWindow(other);
}

// Each box moved to a monitor of another DPI and back, asked its size there
// first as Windows asks, leaves no font or other GDI object behind once closed.
TEST_F(AboutBoxOverKeypad, ANewDpiLeavesNothingBehindInEitherBox)
{
    makeKeypad();
    restoreKeypad();
    const auto round = [this](bool about) {
        DialogWatcher watcher([](HWND box) {
            for (const UINT dpi : {192u, 144u, 96u}) {
                SIZE size = {};
                SendMessageW(box, WM_GETDPISCALEDSIZE, dpi, reinterpret_cast<LPARAM>(&size));
                RECT rect;
                GetWindowRect(box, &rect);
                rect.right = rect.left + size.cx;
                rect.bottom = rect.top + size.cy;
                SendMessageW(box, WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                             reinterpret_cast<LPARAM>(&rect));
            }
            PostMessageW(box, WM_COMMAND, IDCANCEL, 0);
            return true;
        });
        if (about)
            SendMessageW(keypad, WM_COMMAND, MAINCMD_ABOUT, 0);
        else
            SendMessageW(keypad, WM_SYSCOMMAND, SETTINGSCMD_BOX, 0);
        EXPECT_TRUE(watcher.sawDialog());
        EXPECT_FALSE(watcher.timedOut());
    };
    for (const bool about : {true, false}) {
        SCOPED_TRACE(about ? "About" : "Settings");
        round(about); // what the first opening makes once and keeps
        const DWORD before = gdiObjectCount();
        for (int i = 0; i < 4; ++i)
            round(about);
        EXPECT_EQ(gdiObjectCount(), before);
    }
}

} // namespace
