#include "render/frame_present.h"

#include <cstring>

#include "keys/keypad_geometry.h"
#include "render/drawing_surfaces.h"
#include "render/screen_scale.h"

namespace {

// The frame as the screen last got it, kept to find what a tick changed.
UINT32 shownFrame[KEYPAD_WIDTH * KEYPAD_HEIGHT];
bool screenKnown;
bool frameWritten; // since the last present: only then can the two differ
// The frame's body holds the back buffer as it was at the last copy.
bool bodyCurrent;

int area(const RECT &r) { return (r.right - r.left) * (r.bottom - r.top); }

RECT joined(const RECT &a, const RECT &b)
{
    return {a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
            a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

int joiningCost(const RECT &a, const RECT &b) { return area(joined(a, b)) - area(a) - area(b); }

// Joining costs its extra pixels and saves one copy.
bool cheaperJoined(const RECT &a, const RECT &b)
{
    return joiningCost(a, b) <= PRESENT_COPY_OVERHEAD;
}

// Two neighbouring runs become one where that adds the fewest pixels.
void joinCheapestPair(RECT *runs, UINT &count)
{
    UINT best = 0;
    for (UINT i = 1; i + 1 < count; ++i) {
        if (joiningCost(runs[i], runs[i + 1]) < joiningCost(runs[best], runs[best + 1]))
            best = i;
    }
    runs[best] = joined(runs[best], runs[best + 1]);
    for (UINT i = best + 1; i + 1 < count; ++i)
        runs[i] = runs[i + 1];
    --count;
}

// Also takes the changed pixels as shown: the present that follows copies
// every one of them.
void findChanges(RowChange (&rows)[KEYPAD_HEIGHT])
{
    GdiFlush(); // every drawing into the frame is done before its memory is read
    for (int y = 0; y < KEYPAD_HEIGHT; ++y) {
        const UINT32 *now = FrameSurface.bits + y * KEYPAD_WIDTH;
        UINT32 *shown = shownFrame + y * KEYPAD_WIDTH;
        RowChange &row = rows[y];
        row = {KEYPAD_WIDTH, -1};
        if (std::memcmp(now, shown, KEYPAD_WIDTH * sizeof *now) == 0)
            continue;
        row.first = 0;
        while (now[row.first] == shown[row.first])
            ++row.first;
        row.last = KEYPAD_WIDTH - 1;
        while (now[row.last] == shown[row.last])
            --row.last;
        std::memcpy(shown + row.first, now + row.first, (row.last - row.first + 1) * sizeof *shown);
    }
}

} // namespace

PresentPlan planPresent(const RowChange *rows, int width, int height, bool known)
{
    PresentPlan plan = {};
    if (!known) {
        plan.count = 1;
        plan.areas[0] = {0, 0, width, height};
        return plan;
    }
    // Runs of changed rows, each joined with the next row where that is cheaper.
    // One more slot than kept, so that a run too many is joined with its neighbour.
    RECT runs[PRESENT_AREA_MAX + 1];
    UINT count = 0;
    for (int y = 0; y < height; ++y) {
        if (rows[y].first > rows[y].last)
            continue;
        const RECT row = {rows[y].first, y, rows[y].last + 1, y + 1};
        if (count > 0 && cheaperJoined(runs[count - 1], row)) {
            runs[count - 1] = joined(runs[count - 1], row);
            continue;
        }
        if (count == PRESENT_AREA_MAX + 1)
            joinCheapestPair(runs, count);
        runs[count++] = row;
    }
    if (count == 0)
        return plan;
    while (count > PRESENT_AREA_MAX)
        joinCheapestPair(runs, count);
    RECT all = runs[0];
    int separate = 0;
    for (UINT i = 0; i < count; ++i) {
        all = joined(all, runs[i]);
        separate += area(runs[i]) + PRESENT_COPY_OVERHEAD;
    }
    if (area(all) + PRESENT_COPY_OVERHEAD <= separate) {
        plan.count = 1;
        plan.areas[0] = all;
        return plan;
    }
    plan.count = count;
    for (UINT i = 0; i < count; ++i)
        plan.areas[i] = runs[i];
    return plan;
}

void presentFrame(HWND window)
{
    if (!frameCanBeWhole())
        return; // the screen keeps the last whole frame

    if (!FrameSurface.bits) { // nothing to compare: show it all, as always
        showFrame(window);
        return;
    }
    if (screenKnown && !frameWritten)
        return; // the still picture costs no comparing
    RowChange rows[KEYPAD_HEIGHT] = {};
    if (screenKnown)
        findChanges(rows);
    const PresentPlan plan = planPresent(rows, KEYPAD_WIDTH, KEYPAD_HEIGHT, screenKnown);
    for (UINT i = 0; i < plan.count; ++i)
        showFrame(window, plan.areas[i]);
    if (!screenKnown)
        std::memcpy(shownFrame, FrameSurface.bits, sizeof shownFrame);
    screenKnown = true;
    frameWritten = false;
}

void forgetShownFrame() { screenKnown = false; }

void noteFrameChanged() { frameWritten = true; }

void noteBackBufferChanged() { bodyCurrent = false; }

void refreshFrameBody()
{
    if (bodyCurrent)
        return;
    bodyCurrent = true;
    noteFrameChanged();
    SelectClipRgn(FrameSurface.dc, BodyRegion);
    BitBlt(FrameSurface.dc, 0, 0, KEYPAD_WIDTH, KEYPAD_HEIGHT, BackBuffer.dc, 0, 0, SRCCOPY);
    SelectClipRgn(FrameSurface.dc, nullptr);
}

void showFrame(HWND window, const RECT &area)
{
    // Without DCX_USESTYLE the keypad's WS_CLIPCHILDREN does not apply: the one
    // copy covers the key windows too.
    if (!frameCanBeWhole())
        return;
    HDC dc = GetDCEx(window, nullptr, DCX_CACHE | DCX_CLIPSIBLINGS);
    presentCopy(dc, area.left, area.top, area.right - area.left, area.bottom - area.top,
                FrameSurface.dc, area.left, area.top);
    ReleaseDC(window, dc);
}
