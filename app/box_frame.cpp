#include "app/box_frame.h"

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
