// The drawing surfaces and one key's face, drawn into real memory device
// contexts and read back pixel by pixel.
#include <windows.h>

#include <cmath>
#include <set>
#include <utility>
#include <vector>

#include "keypad_fixture.h"
#include "tests/common/gdi_objects.h"

#include "app/animation_clock.h"
#include "input/key_windows.h"
#include "keys/app_instance.h"
#include "keys/build_settings.h"
#include "keys/key_table.h"
#include "render/drawing_surfaces.h"
#include "render/frame_present.h"
#include "render/hover_mode.h"
#include "render/key_face.h"
#include "render/palette.h"
#include "res/resource_ids.h"

namespace {

// Painted where a face is about to be drawn: a pixel that the drawing leaves out keeps this
// colour, which can then be told from the background, pen and fill colours expected there.
constexpr COLORREF MAGENTA = RGB(255, 0, 255);

// Created without WS_VISIBLE, so it does not appear on the screen; it serves to supply a device
// context. STATIC is a system class and needs no registration. The caller destroys the window.
HWND makeHostWindow()
{
    return CreateWindowExW(0, L"STATIC", L"host", WS_POPUP, 0, 0, 350, 245, nullptr, nullptr,
                           GetModuleHandleW(nullptr), nullptr);
}

// Copies the handle values while they are still set. Releasing the surfaces nulls the fields, so
// the copies are what lets a test ask afterwards whether each object is really gone.
std::vector<HGDIOBJ> surfaceObjects()
{
    return {SkinSurface.dc,     SkinSurface.bitmap, BackBuffer.dc,      BackBuffer.bitmap,
            BandMask,           BandSurface.dc,     BandSurface.bitmap, TileSurface.dc,
            TileSurface.bitmap, FaceSurface.dc,     FaceSurface.bitmap, MaskSurface,
            FrameSurface.dc,    FrameSurface.bitmap, BodyRegion};
}

TEST(DrawingSurfaces, StartFromTheSkinAndLeaveNothingBehind)
{
    appInstance = GetModuleHandleW(nullptr);
    HWND host = makeHostWindow();
    // What Wine and the pixel readers cache for good is made now, not counted.
    ReleaseDC(host, createDrawingSurfaces(host));
    capturePixels(BackBuffer.dc, 0, 0, 350, 245);
    loadResourceBitmapPixels(IDB_SKIN);
    releaseDrawingSurfaces();
    // Taken after one full round of creating and releasing, so that the later comparison sees just
    // what the second round leaves behind.
    const DWORD before = gdiObjectCount();
    ASSERT_GT(before, 0u) << "no way to count GDI objects";

    // The window's device context comes back to the caller, who must release it; the surfaces have
    // contexts of their own and stay usable without it.
    HDC windowDc = createDrawingSurfaces(host);
    ASSERT_NE(windowDc, nullptr);
    ReleaseDC(host, windowDc);

    struct Row {
        const char *name;
        const Surface *surface;
        int width, height;
    } rows[] = {
        // clang-format off
        {"skin", &SkinSurface, 351, 246},
        {"back buffer", &BackBuffer, 350, 245},
        {"band", &BandSurface, 350, 25},
        {"tile", &TileSurface, 30, 30},
        {"face", &FaceSurface, 30, 30},
        {"frame", &FrameSurface, 350, 245},
        // clang-format on
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        BITMAP header = {};
        ASSERT_TRUE(GetObjectW(row.surface->bitmap, sizeof header, &header));
        EXPECT_EQ(header.bmWidth, row.width);
        EXPECT_EQ(header.bmHeight, row.height);
        EXPECT_GT(header.bmBitsPixel, 1) << "a colour surface, not the memory DC's monochrome one";
        EXPECT_EQ(GetCurrentObject(row.surface->dc, OBJ_BITMAP), row.surface->bitmap);
        // The bitmap that the memory context had at first. GDI does not delete a bitmap properly
        // while it is selected, so this one has to be put back before the surface's own is
        // deleted.
        EXPECT_NE(row.surface->previous, nullptr);
    }
    BITMAP mask = {};
    ASSERT_TRUE(GetObjectW(BandMask, sizeof mask, &mask));
    EXPECT_EQ(mask.bmWidth, 350);
    EXPECT_EQ(mask.bmHeight, 25);
    EXPECT_EQ(mask.bmBitsPixel, 1);

    // The skin surface is one pixel wider and higher than the back buffer, 351 x 246 against 350 x
    // 245; the comparison covers the part they share.
    const Pixels skin = capturePixels(SkinSurface.dc, 0, 0, 350, 245);
    const Pixels back = capturePixels(BackBuffer.dc, 0, 0, 350, 245);
    EXPECT_TRUE(skin.data == back.data);
    EXPECT_TRUE(capturePixels(FrameSurface.dc, 0, 0, 350, 245).data == back.data);
    const Pixels resource = loadResourceBitmapPixels(IDB_SKIN);
    ASSERT_EQ(resource.width, 351);
    int differing = 0;
    for (int y = 0; y < 245; ++y)
        for (int x = 0; x < 350; ++x)
            differing += resource.at(x, y) != skin.at(x, y);
    EXPECT_EQ(differing, 0);

    const std::vector<HGDIOBJ> made = surfaceObjects();
    releaseDrawingSurfaces();
    for (size_t i = 0; i < made.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "object " << i);
        // GetObjectType gives 0 for a handle that no longer names an object. The total count
        // further down also catches objects that are not in this list, such as temporary ones.
        EXPECT_EQ(GetObjectType(made[i]), 0u);
    }
    for (const Row &row : rows) {
        EXPECT_EQ(row.surface->dc, nullptr);
        EXPECT_EQ(row.surface->bitmap, nullptr);
    }
    EXPECT_EQ(gdiObjectCount(), before);
    DestroyWindow(host);
}

// Geometry of the figure as the design gives it: n corners on a circle of
// radius 15 about (15,15), the first one step past the rotation, truncated.
std::vector<POINT> corners(int n, UINT rotation)
{
    // For four corners at rotation 0 the angles are 90, 180, 270 and 360 degrees and the points
    // (15,30), (0,15), (14,0) and (30,14). The 14s come from truncation: the constant is a little
    // below pi, so the cosine at 270 and the sine at 360 are a hair under zero, and 14.99... is
    // cut to 14. A more exact constant or rounding could move these corners by a pixel.
    std::vector<POINT> points;
    const double start = rotation * 3.14159265358979 / 180;
    for (int k = 1; k <= n; ++k) {
        const double angle = start + k * 2 * 3.14159265358979 / n;
        points.push_back({static_cast<LONG>(15 * std::cos(angle) + 15),
                          static_cast<LONG>(15 * std::sin(angle) + 15)});
    }
    return points;
}

struct Segment {
    POINT a, b;
};

// Joins each corner to the next, and the modulo joins the last to the first: four points give 0-1,
// 1-2, 2-3 and 3-0.
std::vector<Segment> closedFigure(const std::vector<POINT> &p)
{
    std::vector<Segment> s;
    for (size_t i = 0; i < p.size(); ++i)
        s.push_back({p[i], p[(i + 1) % p.size()]});
    return s;
}

// Joins every pair of corners once, because j starts after i: n corners give n(n-1)/2 segments, so
// 10 for five corners and 21 for seven.
std::vector<Segment> mesh(const std::vector<POINT> &p)
{
    std::vector<Segment> s;
    for (size_t i = 0; i < p.size(); ++i)
        for (size_t j = i + 1; j < p.size(); ++j)
            s.push_back({p[i], p[j]});
    return s;
}

// Projects the point onto the line and clamps t to 0..1, so that beyond an end the distance is to
// that end. Here length is the squared length; a zero one gives t = 0, the distance to point a.
// For the segment (15,30)-(0,15) and the point (15,15), t is 225/450 = 0.5, the nearest point
// (7.5,22.5) and the distance about 10.6.
double distanceToSegment(double x, double y, const Segment &s)
{
    const double dx = s.b.x - s.a.x, dy = s.b.y - s.a.y;
    const double length = dx * dx + dy * dy;
    double t = length ? ((x - s.a.x) * dx + (y - s.a.y) * dy) / length : 0;
    t = t < 0 ? 0 : t > 1 ? 1 : t;
    const double ex = s.a.x + t * dx - x, ey = s.a.y + t * dy - y;
    return std::sqrt(ex * ex + ey * ey);
}

// Checks a painted face: glyph ink takes one of the fill colours; elsewhere
// the pixels near the figure are pen or background and all others background;
// and the pen really runs along every segment.
testing::AssertionResult faceMatches(const Pixels &face, const Pixels &background,
                                     const Pixels *glyph, const std::vector<Segment> &segments,
                                     COLORREF pen, const std::set<COLORREF> &fills)
{
    // Glyph ink is pure black in the glyph's bitmap. With no glyph no pixel counts as ink, and the
    // whole tile is checked against pen and background.
    auto ink = [&](int x, int y) { return glyph && glyph->at(x, y) == RGB(0, 0, 0); };
    int shown = 0;
    testing::AssertionResult result = testing::AssertionSuccess();
    // Counts every wrong pixel but spells out the first six, so that a completely wrong face still
    // gives a readable message.
    auto fail = [&](const char *what, int x, int y) {
        if (shown++ < 6)
            result << what << " at (" << x << "," << y << "): 0x" << std::hex << face.at(x, y)
                   << std::dec << "; ";
    };
    for (int y = 0; y < 30; ++y) {
        for (int x = 0; x < 30; ++x) {
            const COLORREF c = face.at(x, y);
            if (ink(x, y)) {
                if (!fills.count(c))
                    fail("glyph not in the tile colour", x, y);
                continue;
            }
            double nearest = 1e9;
            for (const Segment &s : segments)
                nearest = std::min(nearest, distanceToSegment(x, y, s));
            // Two pixels of slack allow for how GDI places a line on the pixel grid. Within that
            // band plain background is accepted too, so this pass finds stray paint but not a
            // missing line; the sampling below does that.
            if (nearest > 2.0 && c != background.at(x, y))
                fail("not background", x, y);
            else if (nearest <= 2.0 && c != background.at(x, y) && c != pen)
                fail("neither pen nor background", x, y);
        }
    }
    // Sampled along each segment; where the glyph lies over the line it may hide the pen.
    for (const Segment &s : segments) {
        int confirmed = 0;
        // Nine samples at tenths of the way, leaving out both ends, where neighbouring segments
        // meet and could lend their pen to a missing one. Each sample looks at the 3 x 3 pixels
        // around it, because the drawn line may lie a pixel off the computed point.
        for (int step = 1; step <= 9; ++step) {
            const double t = step / 10.0;
            const int cx = static_cast<int>(std::lround(s.a.x + t * (s.b.x - s.a.x)));
            const int cy = static_cast<int>(std::lround(s.a.y + t * (s.b.y - s.a.y)));
            bool pens = false, inked = false;
            for (int y = cy - 1; y <= cy + 1; ++y)
                for (int x = cx - 1; x <= cx + 1; ++x) {
                    // Corners can lie at coordinate 30, as (15,30) does, while the tile ends at
                    // 29.
                    if (x < 0 || y < 0 || x >= 30 || y >= 30)
                        continue;
                    inked = inked || ink(x, y);
                    pens = pens || (!ink(x, y) && face.at(x, y) == pen);
                }
            confirmed += pens;
            if (!pens && !inked)
                fail("no pen on the line", cx, cy);
        }
        // Nearby ink excuses a single sample, so a segment under the glyph could pass without
        // having been drawn; at least two of the nine samples must really find the pen.
        if (confirmed < 2)
            fail("segment not drawn, from", s.a.x, s.a.y);
    }
    if (shown)
        return testing::AssertionFailure() << shown << " wrong pixels: " << result.message();
    return result;
}

// Draws faces without a keypad: SetUp prepares the key table, glyphs, surfaces and palette itself,
// and the face goes into a 30 x 30 memory bitmap of the fixture's own.
class KeyFace : public ::testing::Test {
  protected:
    void SetUp() override
    {
        appInstance = GetModuleHandleW(nullptr);
        host = makeHostWindow();
        initKeyTable();
        ASSERT_EQ(loadKeyGlyphs(), 1);
        ReleaseDC(host, createDrawingSurfaces(host));
        initPalette();
        HDC screen = GetDC(nullptr);
        dc = CreateCompatibleDC(screen);
        // Made to match the screen and not the new memory context, whose initial bitmap is
        // monochrome and would yield a monochrome tile without the colours under test.
        bitmap = CreateCompatibleBitmap(screen, 30, 30);
        ReleaseDC(nullptr, screen);
        previous = SelectObject(dc, bitmap);
    }
    void TearDown() override
    {
        // The original bitmap goes back first, since a bitmap still selected into a context cannot
        // be deleted properly.
        SelectObject(dc, previous);
        DeleteObject(bitmap);
        DeleteDC(dc);
        releaseDrawingSurfaces();
        freeKeyGlyphs();
        DestroyWindow(host);
    }
    // Paints the key onto a magenta tile, so every pixel the face leaves out shows.
    Pixels paint(UINT index)
    {
        SelectObject(dc, GetStockObject(DC_BRUSH));
        SetDCBrushColor(dc, MAGENTA);
        PatBlt(dc, 0, 0, 30, 30, PATCOPY);
        // Drawing also moves the key's animation on by one step, so each call changes anim or
        // animSteps for a key in motion; a test sets both again before it paints the next case.
        drawKeyFace(dc, index);
        return capturePixels(dc, 0, 0, 30, 30);
    }

    HWND host = nullptr;
    HDC dc = nullptr;
    HBITMAP bitmap = nullptr;
    HGDIOBJ previous = nullptr;
};

// Each row sets one key's state, pointer mode and rotations, paints once, and checks both the
// picture and the state that the painting leaves. The tables are read at run time because the
// colours come from the palette that SetUp fills.
TEST_F(KeyFace, DrawsTheFigureAndTheGlyphOfEachState)
{
    const Palette &p = palette;
    // The palette keeps three shades in a row for each group, so a group's first shade is at three
    // times its number. An idle or turning glyph takes the first, a hovered or released one the
    // first two, a pressed one the last two.
    const COLORREF *operators = &p.GroupShades[GROUP_OPERATORS * 3];
    struct Row {
        const char *name;
        UINT index;
        UINT anim, steps;
        // In these rows modes 0 and 1 fill the glyph with the base colour, mode 2 draws the idle
        // figure in the group's first shade, and mode 3 lets the key's own state show.
        UINT mode;
        bool effects;
        // The two rotations: an idle figure is turned by the first and a hovered one by the
        // second, while pressed and released figures under mode 3 stay at 0.
        UINT idle, hover;
        bool noGlyph;
        // At rest the number follows the key's group: 3, 4, 5 or 6. Under mode 3 a press has ten
        // less the counter, so 5 at counter 5 and 10 at counter 0; a release has five plus the
        // counter, so 8 at counter 3 and 5 at counter 0.
        int corners;
        UINT rotation;
        bool mesh;
        COLORREF pen;
        std::set<COLORREF> fills;
        // What one drawing leaves: a pressed counter goes from 5 to 4 and stays at 0, and a
        // release at 0 becomes hovered. Where the pointer is not on a key, a pressed key falls
        // back to idle with its counter untouched.
        UINT wantAnim, wantSteps;
    } rows[] = {
        {"idle, pointer away",
         16,
         ANIM_IDLE,
         0,
         1,
         true,
         0,
         0,
         false,
         4,
         0,
         false,
         p.IdleInk,
         {p.BaseColor},
         ANIM_IDLE,
         0},
        {"idle, pointer on the body",
         16,
         ANIM_IDLE,
         0,
         2,
         true,
         0,
         0,
         false,
         4,
         0,
         false,
         p.IdleInk,
         {operators[0]},
         ANIM_IDLE,
         0},
        {"idle, turned",
         16,
         ANIM_IDLE,
         0,
         2,
         true,
         30,
         0,
         false,
         4,
         30,
         false,
         p.IdleInk,
         {operators[0]},
         ANIM_IDLE,
         0},
        {"idle, no glyph",
         16,
         ANIM_IDLE,
         0,
         2,
         true,
         0,
         0,
         true,
         4,
         0,
         false,
         p.IdleInk,
         {},
         ANIM_IDLE,
         0},
        {"hovered, over a key",
         16,
         ANIM_HOVERED,
         0,
         3,
         true,
         10,
         45,
         false,
         4,
         45,
         false,
         p.HoverInk,
         {operators[0], operators[1]},
         ANIM_HOVERED,
         0},
        {"pressed, counter 5",
         16,
         ANIM_PRESSED,
         5,
         3,
         true,
         10,
         45,
         false,
         5,
         0,
         true,
         p.PressInk,
         {operators[1], operators[2]},
         ANIM_PRESSED,
         4},
        {"pressed, counter 0",
         16,
         ANIM_PRESSED,
         0,
         3,
         true,
         10,
         45,
         false,
         10,
         0,
         true,
         p.PressInk,
         {operators[1], operators[2]},
         ANIM_PRESSED,
         0},
        {"released, counter 3",
         16,
         ANIM_RELEASED,
         3,
         3,
         true,
         10,
         45,
         false,
         8,
         0,
         true,
         p.PressInk,
         {operators[0], operators[1]},
         ANIM_RELEASED,
         2},
        {"released, counter 0",
         16,
         ANIM_RELEASED,
         0,
         3,
         true,
         10,
         45,
         false,
         5,
         0,
         false,
         p.PressInk,
         {operators[0], operators[1]},
         ANIM_HOVERED,
         0},
        {"pressed, pointer on the body",
         16,
         ANIM_PRESSED,
         3,
         2,
         true,
         20,
         45,
         false,
         4,
         20,
         false,
         p.IdleInk,
         {operators[0]},
         ANIM_IDLE,
         3},
        {"editing key",
         0,
         ANIM_IDLE,
         0,
         2,
         true,
         0,
         0,
         false,
         3,
         0,
         false,
         p.IdleInk,
         {p.GroupShades[0]},
         ANIM_IDLE,
         0},
        {"arrow key",
         19,
         ANIM_IDLE,
         0,
         2,
         true,
         0,
         0,
         false,
         3,
         0,
         false,
         p.IdleInk,
         {p.GroupShades[3]},
         ANIM_IDLE,
         0},
        {"command key",
         25,
         ANIM_IDLE,
         0,
         2,
         true,
         0,
         0,
         false,
         6,
         0,
         false,
         p.IdleInk,
         {p.GroupShades[6]},
         ANIM_IDLE,
         0},
        {"digit key",
         9,
         ANIM_IDLE,
         0,
         2,
         true,
         0,
         0,
         false,
         5,
         0,
         false,
         p.IdleInk,
         {p.GroupShades[9]},
         ANIM_IDLE,
         0},
        // Without effects the pen is the base colour whatever the state.
        {"still, as the plain build runs",
         16,
         ANIM_PRESSED,
         2,
         0,
         false,
         0,
         0,
         false,
         4,
         0,
         false,
         p.BaseColor,
         {p.BaseColor},
         ANIM_IDLE,
         2},
        {"still, idle",
         16,
         ANIM_IDLE,
         0,
         3,
         false,
         0,
         0,
         false,
         4,
         0,
         false,
         p.BaseColor,
         {operators[0]},
         ANIM_IDLE,
         0},
        {"still, hovered",
         16,
         ANIM_HOVERED,
         0,
         3,
         false,
         0,
         15,
         false,
         4,
         15,
         false,
         p.BaseColor,
         {operators[0], operators[1]},
         ANIM_HOVERED,
         0},
        {"still, pressed",
         16,
         ANIM_PRESSED,
         5,
         3,
         false,
         0,
         0,
         false,
         5,
         0,
         true,
         p.BaseColor,
         {operators[1], operators[2]},
         ANIM_PRESSED,
         4},
        {"still, released",
         16,
         ANIM_RELEASED,
         0,
         3,
         false,
         0,
         0,
         false,
         5,
         0,
         false,
         p.BaseColor,
         {operators[0], operators[1]},
         ANIM_HOVERED,
         0},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        KeyEntry &key = keyTable[row.index];
        // Kept so that it can be put back after the painting: the later rows use the same key and
        // need its glyph, and the table must hold the handle again when the glyphs are freed.
        HBITMAP glyph = key.glyph;
        if (row.noGlyph)
            key.glyph = nullptr;
        key.anim = row.anim;
        key.animSteps = row.steps;
        hoverMode = row.mode;
        effectsEnabled = row.effects;
        idleSpin = row.idle;
        hoverSpin = row.hover;

        // Where the face has neither pen nor glyph, the back buffer must show through, so the
        // expected background is taken from it at the key's own place.
        const Pixels background = capturePixels(BackBuffer.dc, key.x, key.y, 30, 30);
        const Pixels glyphPixels = bitmapPixels(glyph);
        const Pixels face = paint(row.index);
        key.glyph = glyph;

        const std::vector<POINT> points = corners(row.corners, row.rotation);
        EXPECT_TRUE(faceMatches(face, background, row.noGlyph ? nullptr : &glyphPixels,
                                row.mesh ? mesh(points) : closedFigure(points), row.pen,
                                row.fills));
        EXPECT_EQ(key.anim, row.wantAnim);
        EXPECT_EQ(key.animSteps, row.wantSteps);
        if (!row.noGlyph) {
            int inkPixels = 0;
            for (COLORREF c : glyphPixels.data)
                inkPixels += c == RGB(0, 0, 0);
            // Guards the match above: a blank glyph bitmap would have no ink to check, and the
            // glyph's colours would pass untested.
            EXPECT_GT(inkPixels, 20) << "the glyph shows";
        }
    }
}

// The design's own example, painted: the multiply key idle at rotation 0 is the
// closed outline (15, 30), (0, 15), (14, 0), (30, 14).
TEST_F(KeyFace, TheMultiplyKeyIdleAtRotationZeroIsTheDesignsSquare)
{
    KeyEntry &key = keyTable[16];
    key.anim = ANIM_IDLE;
    key.animSteps = 0;
    hoverMode = HOVER_BODY;
    effectsEnabled = true;
    idleSpin = 0;
    const Pixels background = capturePixels(BackBuffer.dc, key.x, key.y, 30, 30);
    const Pixels glyph = bitmapPixels(key.glyph);
    const Pixels face = paint(16);
    // Written out as numbers and not taken from corners(), so that an error shared by that helper
    // and the program would still be found.
    const std::vector<POINT> square = {{15, 30}, {0, 15}, {14, 0}, {30, 14}};
    EXPECT_TRUE(faceMatches(face, background, &glyph, closedFigure(square), palette.IdleInk,
                            {palette.GroupShades[GROUP_OPERATORS * 3]}));
}

// Speckles come from the random source, row then column, inside 28 x 28.
TEST_F(KeyFace, SpecklesFallInsideTheTileAsTheRandomSourceSays)
{
    const COLORREF *operators = &palette.GroupShades[GROUP_OPERATORS * 3];
    struct Row {
        UINT anim;
        COLORREF fill, speckle;
    } rows[] = {
        {ANIM_PRESSED, operators[1], operators[2]},
        {ANIM_HOVERED, operators[0], operators[1]},
        {ANIM_RELEASED, operators[0], operators[1]},
    };
    effectsEnabled = true;
    hoverMode = HOVER_KEY;
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "anim " << row.anim);
        keyTable[16].anim = row.anim;
        keyTable[16].animSteps = 3;
        // The state of the random source just before the painting. Setting it back afterwards lets
        // the test replay the very numbers that the painting drew.
        const UINT32 before = randomState;
        paint(16);
        const Pixels tile = capturePixels(TileSurface.dc, 0, 0, 30, 30);

        // A copy of the tile gives the expected picture its size; all its pixels are then
        // replaced.
        Pixels want = tile;
        std::fill(want.data.begin(), want.data.end(), row.fill);
        randomState = before;
        for (int i = 0; i < 400; ++i) {
            // The row must be drawn before the column, as the painting does, or the same numbers
            // land elsewhere. The remainder runs from 0 to 27, so the last two rows and columns of
            // the 30 x 30 tile keep the plain fill.
            const int y = static_cast<int>(nextRandom() % 28);
            const int x = static_cast<int>(nextRandom() % 28);
            want.at(x, y) = row.speckle;
        }
        int wrong = 0, speckles = 0;
        for (int y = 0; y < 30; ++y)
            for (int x = 0; x < 30; ++x) {
                wrong += tile.at(x, y) != want.at(x, y);
                speckles += tile.at(x, y) == row.speckle;
                if (x >= 28 || y >= 28) {
                    EXPECT_EQ(tile.at(x, y), row.fill) << "(" << x << "," << y << ")";
                }
            }
        EXPECT_EQ(wrong, 0);
        // Speckles may fall on the same place twice: 400 draws over 784 places should cover about
        // 313 of them, so 200 leaves ample room while still ruling out a tile that is nearly
        // plain.
        EXPECT_GT(speckles, 200);
    }
}

// A key window on a real keypad, read back after the drawing is done.
class KeyFaceOnScreen : public KeypadTest {
  protected:
    void SetUp() override
    {
        KeypadTest::SetUp();
        makeKeypad();
        restoreKeypad();
        // With the clock stopped and the waiting messages handled, no tick or earlier paint
        // request comes between setting a key's state and reading its window.
        stopClock();
        pumpPending();
        effectsEnabled = true;
    }
    // Reads the window's own device context, so this is what reached the window and not what was
    // composed off screen.
    static Pixels shown(HWND window)
    {
        HDC dc = GetDC(window);
        Pixels pixels = capturePixels(dc, 0, 0, 30, 30);
        ReleaseDC(window, dc);
        return pixels;
    }
    static void fillMagenta(HWND window)
    {
        HDC dc = GetDC(window);
        SelectObject(dc, GetStockObject(DC_BRUSH));
        SetDCBrushColor(dc, MAGENTA);
        PatBlt(dc, 0, 0, 30, 30, PATCOPY);
        ReleaseDC(window, dc);
    }
};

// Both ways a key window is painted leave the whole finished face on it, and
// exactly the face that was composed off screen.
TEST_F(KeyFaceOnScreen, AKeyWindowShowsItsFinishedFace)
{
    struct Row {
        const char *name;
        void (*draw)(HWND);
    } rows[] = {
        {"the clock's repaint",
         [](HWND window) {
             // The two halves of a clock repaint: the face is composed off screen first and then
             // brought to the windows. Without the second call the magenta would stay.
             composeKeyFace(keyIndexFromWindow(window));
             showFrame(keypadWindow);
         }},
        {"WM_PAINT",
         [](HWND window) {
             // UpdateWindow delivers WM_PAINT before it returns, so the window can be read
             // straight afterwards. FALSE leaves the old background unerased, so the magenta stays
             // until the face covers it.
             InvalidateRect(window, nullptr, FALSE);
             UpdateWindow(window);
         }},
    };
    const COLORREF *operators = &palette.GroupShades[GROUP_OPERATORS * 3];
    KeyEntry &key = keyTable[16];
    const Pixels glyph = bitmapPixels(key.glyph);
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        fillMagenta(key.window);
        hoverMode = HOVER_KEY;
        // Set again for each way of painting, because the first one has already counted the steps
        // down.
        key.anim = ANIM_PRESSED;
        key.animSteps = 3; // a mesh of 7 points
        const Pixels background = capturePixels(BackBuffer.dc, key.x, key.y, 30, 30);

        row.draw(key.window);

        const Pixels face = shown(key.window);
        EXPECT_TRUE(faceMatches(face, background, &glyph, mesh(corners(7, 0)), palette.PressInk,
                                {operators[1], operators[2]}));
        EXPECT_TRUE(face.data == capturePixels(FaceSurface.dc, 0, 0, 30, 30).data)
            << "the window holds the face composed off screen";
        // One step fewer means that the face was composed exactly once; composing it a second time
        // would leave 1.
        EXPECT_EQ(key.animSteps, 2u);
    }
}

// The clock paints, in each key window, the key that the window stores, as
// WM_PAINT does, whatever the table holds for that window.
TEST_F(KeyFaceOnScreen, TheClockPaintsTheKeyItsWindowStores)
{
    KeyEntry &multiply = keyTable[16];
    KeyEntry &subtract = keyTable[17];
    // Makes the table disagree with the windows: each of the two entries now names the other's
    // window, while the index stored in each window is unchanged.
    std::swap(multiply.window, subtract.window);
    fillMagenta(multiply.window);
    fillMagenta(subtract.window);
    hoverMode = HOVER_BODY;
    tickCount = 1; // the next tick is even: every key is repainted

    tick();

    const COLORREF *operators = &palette.GroupShades[GROUP_OPERATORS * 3];
    for (const KeyEntry *key : {&multiply, &subtract}) {
        SCOPED_TRACE(key == &multiply ? "multiply" : "subtract");
        // After the swap the key's own window is found in the other entry. The assertion below
        // confirms it through the index that the window itself stores.
        HWND window = key == &multiply ? subtract.window : multiply.window; // its own window
        ASSERT_EQ(&keyTable[keyIndexFromWindow(window)], key);
        const Pixels background = capturePixels(BackBuffer.dc, key->x, key->y, 30, 30);
        const Pixels glyph = bitmapPixels(key->glyph);
        // Both are operator keys with the same outline and colours, so the glyph and the
        // background at each key's place are what tell them apart. The rotation is read after the
        // tick, which may have turned it.
        EXPECT_TRUE(faceMatches(shown(window), background, &glyph,
                                closedFigure(corners(4, idleSpin)), palette.IdleInk,
                                {operators[0]}));
    }
    // The table is put right again so that the fixture takes the keypad down with each window
    // under its own key.
    std::swap(multiply.window, subtract.window);
}

} // namespace
