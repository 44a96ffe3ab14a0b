/*
 * Checks where a box is put relative to the keypad, how its lines are joined to save height, and
 * how a rectangle is moved back onto the work area. Screens, keypads and boxes are plain numbers,
 * so the results do not depend on the monitor of the machine running the tests. Two helpers
 * measure a returned place by itself, which lets the placement tests check the rules as well as
 * the exact coordinates.
 */
#include <windows.h>

#include <vector>

#include <gtest/gtest.h>

#include "app/box_frame.h"

namespace {

// The area in pixels that two rectangles share. IntersectRect returns zero for rectangles that
// only touch along an edge, so a box set right against the keypad counts as hiding nothing.
LONG overlap(const RECT &a, const RECT &b)
{
    RECT common;
    return IntersectRect(&common, &a, &b)
               ? (common.right - common.left) * (common.bottom - common.top)
               : 0;
}

// Shared edges count as inside: a place with right 1280 fits a work area with right 1280, as RECT
// leaves out its right and bottom edges.
bool inside(const RECT &place, const RECT &work)
{
    return place.left >= work.left && place.top >= work.top && place.right <= work.right &&
           place.bottom <= work.bottom;
}

// A box goes beside the keypad on the first side with room, slid along it to
// stay on the work area; over the keypad only where no side has room, and then
// where it hides least of it; never off the work area where it fits.
TEST(BoxPlace, BesideTheKeypadWhereItFitsElseOverItAsLittleAsCanBe)
{
    const RECT screen = {0, 0, 1280, 800};
    const RECT tall = {0, 0, 1280, 1024};
    // The right and the left are preferred to below: the first two rows also have room below, as
    // 345 + 3 + 359 = 707 is within 800, yet expect a place at the side. Sliding changes only the
    // other axis: the box 700 high at the bottom left keeps x 353 and moves up from 555 to 800 -
    // 700 = 100.
    struct Row {
        const char *name;
        RECT work;
        RECT keypad;
        SIZE box;
        POINT at;
        bool beside; // hides nothing of the keypad
    } rows[] = {
        {"1x, room at the right", screen, {100, 100, 450, 345}, {541, 359}, {453, 100}, true},
        {"at the right edge: at its left",
         screen,
         {930, 100, 1280, 345},
         {541, 359},
         {386, 100},
         true},
        {"the right and the left a few pixels short: below it",
         screen,
         {197, 100, 547, 345},
         {735, 359},
         {197, 348},
         true},
        {"at the bottom left: at its right, slid up",
         screen,
         {0, 555, 350, 800},
         {541, 700},
         {353, 100},
         true},
        {"wide at the top: below it", screen, {0, 0, 1050, 245}, {541, 359}, {0, 248}, true},
        {"a wide box below it, slid left",
         tall,
         {330, 0, 1030, 490},
         {1000, 359},
         {280, 493},
         true},
        {"wide at the bottom: above it",
         screen,
         {230, 555, 1280, 800},
         {541, 359},
         {230, 193},
         true},
        // The keypad at 2x at (100, 300), the box at 2x: no side has room.
        {"2x at (100, 300): over its top right",
         screen,
         {100, 300, 800, 790},
         {571, 653},
         {709, 0},
         false},
        {"3x at the top left of 1280 x 1024: over its bottom right",
         tall,
         {100, 0, 1150, 735},
         {672, 947},
         {608, 77},
         false},
        {"a work area away from the origin",
         {1340, 0, 2560, 760},
         {1400, 400, 1750, 645},
         {541, 359},
         {1753, 400},
         true},
        {"a keypad partly off the work area",
         screen,
         {-100, 600, 250, 845},
         {541, 359},
         {253, 441},
         true},
        {"a box larger than the work area: at its top left",
         screen,
         {100, 100, 450, 345},
         {1400, 900},
         {0, 0},
         false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Counts as part of the room a side needs. In the third row the right side would take 547
        // + 3 + 735 = 1285, over 1280, so the box goes below at 345 + 3 = 348.
        const int gap = 3;
        const POINT at = placeBeside(row.keypad, row.box, row.work, gap);
        EXPECT_EQ(at.x, row.at.x);
        EXPECT_EQ(at.y, row.at.y);
        const RECT place = {at.x, at.y, at.x + row.box.cx, at.y + row.box.cy};
        // Both sizes must fit. The 1400 x 900 box does not, so the check below expects it to stick
        // out of the work area.
        const bool fits = row.box.cx <= row.work.right - row.work.left &&
                          row.box.cy <= row.work.bottom - row.work.top;
        EXPECT_EQ(inside(place, row.work), fits) << "off the work area";
        // Compared both ways: a row marked false has to cover some of the keypad, so it fails if a
        // free side turns up after all.
        EXPECT_EQ(overlap(place, row.keypad) == 0, row.beside);
    }
}

// Where no side has room, no place on the work area hides less of the keypad
// than the one chosen.
TEST(BoxPlace, OverTheKeypadItHidesNoMoreThanAnyOtherPlace)
{
    const RECT work = {0, 0, 1280, 800};
    const RECT keypad = {100, 300, 800, 790};
    const SIZE box = {571, 653};
    // The keypad and box of the 2x row above, with a wider gap. The right side would need 800 + 6
    // + 571 = 1377 and below 790 + 6 + 653 = 1449, so the box has to cover something.
    const POINT at = placeBeside(keypad, box, work, 6);
    const RECT chosen = {at.x, at.y, at.x + box.cx, at.y + box.cy};
    // Steps of 7 keep the search short: 102 values of x up to 707 and 22 of y up to 147, or 2244
    // places. Equal overlaps pass, since several places may hide the same amount.
    for (LONG x = work.left; x + box.cx <= work.right; x += 7) {
        for (LONG y = work.top; y + box.cy <= work.bottom; y += 7) {
            const RECT other = {x, y, x + box.cx, y + box.cy};
            EXPECT_LE(overlap(chosen, keypad), overlap(other, keypad)) << x << ", " << y;
        }
    }
}

// A box too tall for its work area takes fewer lines: each line goes on along
// the one before wherever both fit the width, Keep and Close always alone last.
TEST(BoxPlace, LinesGoOnAlongTheLineBeforeWhereTheWidthHoldsThem)
{
    // A joined line costs its own width plus the space of 20 passed below. 100 + 20 + 130 = 250
    // just fits within 250, and 131 does not. The sum runs on along the row: three lines of 50
    // take 190 of 200.
    struct Row {
        const char *name;
        std::vector<int> widths;
        int within;
        // One entry a line, true where it shares a row with the line before it. The first is
        // false, having none before it, and so is the last, which stands for the buttons.
        std::vector<bool> goesOn;
    } rows[] = {
        {"no width to keep within: a line each",
         {100, 100, 100, 50},
         0,
         {false, false, false, false}},
        {"two and two", {100, 100, 100, 100, 50}, 250, {false, true, false, true, false}},
        {"exactly fitting", {100, 130, 50}, 250, {false, true, false}},
        {"a pixel too wide", {100, 131, 50}, 250, {false, false, false}},
        {"three on one line", {50, 50, 50, 50, 10}, 200, {false, true, true, false, false}},
        {"after a line too wide alone, the next ones join",
         {300, 50, 50, 10},
         250,
         {false, false, true, false}},
        {"the last stays alone however narrow", {50, 10}, 1000, {false, false}},
        {"one line", {50}, 1000, {false}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // A plain array, because std::vector<bool> packs its bits and has no bool pointer to hand
        // out. It must hold the longest row of widths, now 5, so a row of more than 8 needs a
        // larger one.
        bool goesOn[8] = {};
        joinLines(row.widths.data(), static_cast<UINT>(row.widths.size()), row.within, 20, goesOn);
        EXPECT_EQ(std::vector<bool>(goesOn, goesOn + row.widths.size()), row.goesOn);
    }
}

TEST(BoxPlace, KeptInsideTheWorkAreaMovedAsLittleAsItTakes)
{
    // The top is 40, not 0, so a result measured from the screen's origin instead of the work area
    // would show up.
    const RECT work = {0, 40, 1280, 800};
    struct Row {
        const char *name;
        // The size stays the same and only the position changes: a bottom of 953 is 153 too low,
        // so the top goes from 300 to 147. Where the size does not fit, the left and top edges win
        // and the rest sticks out, here to 1400 and 1040.
        RECT place, kept;
    } rows[] = {
        {"inside already", {10, 50, 210, 150}, {10, 50, 210, 150}},
        {"off the right", {1200, 50, 1400, 150}, {1080, 50, 1280, 150}},
        {"off the bottom, as the box grew down", {453, 300, 1024, 953}, {453, 147, 1024, 800}},
        {"above the work area", {10, 0, 210, 100}, {10, 40, 210, 140}},
        {"off the left and the top", {-50, -50, 150, 50}, {0, 40, 200, 140}},
        {"larger than the work area: its top left", {300, 300, 1700, 1300}, {0, 40, 1400, 1040}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const RECT kept = keepInside(row.place, work);
        // EqualRect answers only yes or no, so the edges are printed to show where a wrong
        // rectangle ended up.
        EXPECT_TRUE(EqualRect(&kept, &row.kept))
            << kept.left << ", " << kept.top << ", " << kept.right << ", " << kept.bottom;
    }
}

} // namespace
