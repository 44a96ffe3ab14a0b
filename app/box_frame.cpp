#include "app/box_frame.h"

#include <algorithm>

#include "input/keystroke.h"
#include "input/typing_modes.h"
#include "keys/key_table.h"
#include "render/key_face.h"

namespace {

// A frame of the highlight's width, the ring's gap away from what it surrounds.
void drawFrame(HDC dc, RECT around, HBRUSH brush, UINT scale)
{
    const int ring = boxFrameRing(scale);
    InflateRect(&around, ring, ring);
    const int width = HIGHLIGHT_WIDTH * static_cast<int>(scale);
    const RECT sides[] = {
        {around.left, around.top, around.right, around.top + width},
        {around.left, around.bottom - width, around.right, around.bottom},
        {around.left, around.top, around.left + width, around.bottom},
        {around.right - width, around.top, around.right, around.bottom},
    };
    for (const RECT &side : sides)
        FillRect(dc, &side, brush);
}

LONG overlap(const RECT &a, const RECT &b)
{
    RECT common;
    return IntersectRect(&common, &a, &b)
               ? (common.right - common.left) * (common.bottom - common.top)
               : 0;
}

// Where a length starting at at lies between from and to, moved as little as it
// takes; at from where it is longer.
LONG within(LONG at, LONG size, LONG from, LONG to)
{
    return std::max(from, std::min(at, to - size));
}

} // namespace

int boxButtonMinimum(UINT scale) { return KEY_SIZE * static_cast<int>(scale); }

int boxFrameRing(UINT scale) { return (HIGHLIGHT_WIDTH + 1) * static_cast<int>(scale); }

void paintBoxHighlight(HWND box, const RECT *rows, UINT rowCount, UINT scale)
{
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(box, &paint);
    // The system's highlight colour: plain on a box's face, and in high contrast too.
    HBRUSH brush = GetSysColorBrush(COLOR_HIGHLIGHT);
    const UINT row = boxHighlightedRow();
    if (row < rowCount)
        drawFrame(dc, rows[row], brush, scale);
    if (HWND button = boxHighlightedButton()) {
        RECT rect;
        GetWindowRect(button, &rect);
        MapWindowPoints(nullptr, box, reinterpret_cast<POINT *>(&rect), 2);
        drawFrame(dc, rect, brush, scale);
    }
    EndPaint(box, &paint);
}

void closeBox(HWND box, INT_PTR result)
{
    // A box that closes while active activates its owner: the application the
    // keys go to takes the foreground back first.
    if (GetForegroundWindow() == box && IsWindow(targetWindow))
        SetForegroundWindow(targetWindow);
    EndDialog(box, result);
}

POINT placeBeside(const RECT &keypad, SIZE box, const RECT &work, int gap)
{
    const LONG w = box.cx, h = box.cy;
    const LONG besideTop = within(keypad.top, h, work.top, work.bottom);
    const LONG besideLeft = within(keypad.left, w, work.left, work.right);
    // Its sides first; then the work area's corners, among which lies the
    // least that any place can hide of it.
    const POINT places[] = {
        {keypad.right + gap, besideTop},
        {keypad.left - gap - w, besideTop},
        {besideLeft, keypad.bottom + gap},
        {besideLeft, keypad.top - gap - h},
        {work.left, work.top},
        {work.right - w, work.top},
        {work.left, work.bottom - h},
        {work.right - w, work.bottom - h},
    };
    POINT best = {};
    LONG hidden = -1;
    for (const POINT &place : places) {
        const POINT at = {within(place.x, w, work.left, work.right),
                          within(place.y, h, work.top, work.bottom)};
        const RECT rect = {at.x, at.y, at.x + w, at.y + h};
        const LONG covered = overlap(rect, keypad);
        if (hidden < 0 || covered < hidden) {
            best = at;
            hidden = covered;
        }
    }
    return best;
}

void joinLines(const int *widths, UINT count, int within, int gap, bool *goesOn)
{
    int line = 0;
    for (UINT i = 0; i < count; ++i) {
        goesOn[i] = within > 0 && i > 0 && i + 1 < count && line + gap + widths[i] <= within;
        line = goesOn[i] ? line + gap + widths[i] : widths[i];
    }
}

RECT keepInside(const RECT &place, const RECT &work)
{
    const LONG w = place.right - place.left, h = place.bottom - place.top;
    const LONG x = within(place.left, w, work.left, work.right);
    const LONG y = within(place.top, h, work.top, work.bottom);
    return {x, y, x + w, y + h};
}

RECT workAreaAt(const RECT &place)
{
    MONITORINFO info = {};
    info.cbSize = sizeof info;
    GetMonitorInfoW(MonitorFromRect(&place, MONITOR_DEFAULTTONEAREST), &info);
    return info.rcWork;
}

HFONT makeSystemFont(UINT dpi, SystemFont which)
{
    NONCLIENTMETRICSW metrics = {};
    metrics.cbSize = sizeof metrics;
    if (!SystemParametersInfoForDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi))
        return nullptr;
    return CreateFontIndirectW(which == STATUS_FONT ? &metrics.lfStatusFont
                                                    : &metrics.lfMessageFont);
}

void placeBoxBesideOwner(HWND box, SIZE size, int gap)
{
    RECT own;
    GetWindowRect(box, &own);
    HWND keypad = GetWindow(box, GW_OWNER);
    RECT pad;
    POINT at;
    if (keypad && !IsIconic(keypad) && GetWindowRect(keypad, &pad)) {
        at = placeBeside(pad, size, workAreaAt(pad), gap);
    } else {
        const RECT wanted = {own.left, own.top, own.left + size.cx, own.top + size.cy};
        const RECT kept = keepInside(wanted, workAreaAt(own));
        at = {kept.left, kept.top};
    }
    SetWindowPos(box, nullptr, at.x, at.y, size.cx, size.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void placeBoxAt(HWND box, const RECT &suggested, SIZE size)
{
    const RECT wanted = {suggested.left, suggested.top, suggested.left + size.cx,
                         suggested.top + size.cy};
    const RECT place = keepInside(wanted, workAreaAt(suggested));
    SetWindowPos(box, nullptr, place.left, place.top, size.cx, size.cy,
                 SWP_NOZORDER | SWP_NOACTIVATE);
}

void repaintBox(HWND box)
{
    // The controls were moved without a redraw: their old places and new ones both go.
    RedrawWindow(box, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN);
}
