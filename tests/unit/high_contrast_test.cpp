#include <gtest/gtest.h>

#include "render/high_contrast.h"

namespace {

// Five distinct colours, so each answer names the one it took.
constexpr SystemColours COLOURS = {RGB(1, 1, 1), RGB(2, 2, 2), RGB(3, 3, 3), RGB(4, 4, 4),
                                   RGB(5, 5, 5)};
constexpr COLORREF FACE = RGB(2, 2, 2), TEXT = RGB(3, 3, 3), HIGHLIGHT = RGB(4, 4, 4),
                   HIGHLIGHT_TEXT = RGB(5, 5, 5);

// What covers a pixel, from the top: the scan's frame over the border, the
// border over the glyph, the glyph over a rest's progress, that over the face.
TEST(PlainKeyColour, TheTopmostPartGivesThePixelItsSystemColour)
{
    const struct Row {
        const char *name;
        PlainKeyPixel pixel; // highlight, border, glyph, progress
        COLORREF want;
    } rows[] = {
        {"bare face", {false, false, false, false}, FACE},
        {"glyph", {false, false, true, false}, TEXT},
        {"border", {false, true, false, false}, TEXT},
        {"rest's progress", {false, false, false, true}, HIGHLIGHT},
        {"glyph over the progress, readable on it", {false, false, true, true}, HIGHLIGHT_TEXT},
        {"border over the progress", {false, true, false, true}, TEXT},
        {"scan's frame over the border", {true, true, false, false}, HIGHLIGHT},
        {"scan's frame over the face", {true, false, false, false}, HIGHLIGHT},
        {"scan's frame over a glyph on the progress", {true, false, true, true}, HIGHLIGHT},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(plainKeyColour(row.pixel, COLOURS), row.want);
    }
}

// One pixel along each edge, and none inside: the glyphs keep two pixels clear.
TEST(PlainKeyColour, TheBorderIsTheKeysOutermostPixels)
{
    const struct Row {
        int x, y;
        bool covered;
    } rows[] = {
        {0, 0, true},    {0, 15, true},   {15, 0, true},  {29, 15, true},
        {15, 29, true},  {0, 29, true},   {1, 1, false},  {1, 15, false},
        {28, 28, false}, {15, 15, false}, {28, 1, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << row.x << "," << row.y);
        EXPECT_EQ(keyBorderCovers(row.x, row.y), row.covered);
    }
}

} // namespace
