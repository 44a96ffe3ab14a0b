#include "render/key_face.h"

#include <cmath>

#include "keys/build_settings.h"
#include "keys/key_marks.h"
#include "keys/key_table.h"
#include "render/drawing_surfaces.h"
#include "render/frame_present.h"
#include "render/high_contrast.h"
#include "render/hover_mode.h"
#include "render/palette.h"
#include "render/screen_scale.h"

POINT figurePoints[FIGURE_MAX_POINTS];
UINT idleSpin;
UINT hoverSpin;

namespace {

void drawFigure(HDC dc, const KeyFacePlan &plan)
{
    makeFigureVertices(plan.vertexCount, 15.0f, 15.0f, 15.0f, static_cast<float>(plan.rotation));
    SelectObject(dc, GetStockObject(DC_PEN));
    SetDCPenColor(dc, plan.pen);
    const int n = plan.vertexCount;
    if (plan.mesh) {
        for (int i = 0; i < n; ++i) {
            for (int j = i; j < n; ++j) {
                MoveToEx(dc, figurePoints[i].x, figurePoints[i].y, nullptr);
                LineTo(dc, figurePoints[j].x, figurePoints[j].y);
            }
        }
    } else {
        MoveToEx(dc, figurePoints[0].x, figurePoints[0].y, nullptr);
        for (int i = 1; i < n; ++i)
            LineTo(dc, figurePoints[i].x, figurePoints[i].y);
        LineTo(dc, figurePoints[0].x, figurePoints[0].y);
    }
}

// The pixels one outline figure or chord mesh covers. A line's pixels depend
// on neither its colour nor what lies beneath it, so GDI draws each figure
// once and every key that shows it in a tick takes them as memory.
struct FigurePixels {
    bool made;
    int vertexCount;
    UINT rotation;
    bool mesh;
    UINT count;
    UINT16 at[KEY_SIZE * KEY_SIZE]; // row * KEY_SIZE + column
};

// Enough for a tick's figures (one a key group, the hovered key's, a mesh)
// and the six meshes of a press and release.
constexpr UINT FIGURES_KEPT = 16;
FigurePixels figuresKept[FIGURES_KEPT];
UINT nextFigureSlot;

// Null when FaceSurface has no memory to take the pixels.
const FigurePixels *figurePixels(const KeyFacePlan &plan)
{
    if (!memoryAtHand(FaceSurface) || FaceSurface.width != KEY_SIZE ||
        FaceSurface.height != KEY_SIZE)
        return nullptr;
    for (const FigurePixels &kept : figuresKept) {
        if (kept.made && kept.vertexCount == plan.vertexCount && kept.rotation == plan.rotation &&
            kept.mesh == plan.mesh)
            return &kept;
    }
    FigurePixels &figure = figuresKept[nextFigureSlot];
    nextFigureSlot = (nextFigureSlot + 1) % FIGURES_KEPT;
    fillSurface(FaceSurface, RGB(0, 0, 0));
    KeyFacePlan white = plan;
    white.pen = RGB(255, 255, 255);
    drawFigure(FaceSurface.dc, white);
    GdiFlush();
    figure.count = 0;
    for (UINT i = 0; i < KEY_SIZE * KEY_SIZE; ++i) {
        if (FaceSurface.bits[i])
            figure.at[figure.count++] = static_cast<UINT16>(i);
    }
    figure.made = true;
    figure.vertexCount = plan.vertexCount;
    figure.rotation = plan.rotation;
    figure.mesh = plan.mesh;
    return &figure;
}

void prepareTile(const KeyFacePlan &plan)
{
    fillSurface(TileSurface, plan.fill);
    if (!plan.speckled)
        return;
    GdiFlush(); // the fill is done before the tile's memory is written
    for (UINT i = 0; i < SPECKLE_COUNT; ++i) {
        int row = static_cast<int>(nextRandom() % SPECKLE_SPAN);
        int column = static_cast<int>(nextRandom() % SPECKLE_SPAN);
        writePixel(TileSurface, column, row, plan.speckle);
    }
}

void markPixel(Surface &surface, int x, int y, COLORREF colour)
{
    if (memoryAtHand(surface))
        writePixel(surface, x, y, colour);
    else
        SetPixel(surface.dc, x, y, colour);
}

// The turns of the disc's pixels, worked out once.
const UINT16 *pieTurns()
{
    static UINT16 turns[KEY_SIZE * KEY_SIZE];
    static bool made = false;
    if (!made) {
        for (int y = 0; y < KEY_SIZE; ++y) {
            for (int x = 0; x < KEY_SIZE; ++x)
                turns[y * KEY_SIZE + x] = static_cast<UINT16>(pieTurnAt(x, y));
        }
        made = true;
    }
    return turns;
}

// Over the background, under the figure and the glyph, so the legend stays readable.
void drawRestProgress(Surface &face, UINT progress)
{
    if (progress == 0)
        return;
    const UINT16 *turns = pieTurns();
    GdiFlush(); // the background is in before its memory is written
    for (int i = 0; i < KEY_SIZE * KEY_SIZE; ++i) {
        if (turns[i] < progress)
            markPixel(face, i % KEY_SIZE, i / KEY_SIZE, palette.PressInk);
    }
}

// Over everything: the highlight is what a switch user follows.
void drawHighlight(Surface &face)
{
    GdiFlush();
    for (int y = 0; y < KEY_SIZE; ++y) {
        for (int x = 0; x < KEY_SIZE; ++x) {
            if (highlightCovers(x, y))
                markPixel(face, x, y, palette.SparkColor);
        }
    }
}

bool glyphInk(const MaskBits &glyph, HBITMAP of, int x, int y)
{
    return glyph.from == of && glyph.white && x < glyph.width && y < glyph.height &&
           glyph.white[y * glyph.width + x] == 0;
}

// High contrast: the key plain in the system colours, from its glyph's own
// shape; a rest's progress and the scan's frame as on the skin, nothing that moves.
void composePlainFace(UINT index)
{
    const KeyEntry &key = keyTable[index];
    const KeyMark &mark = keyMarks[index];
    const UINT progress = mark.flashing ? PIE_FULL : mark.restProgress;
    const UINT16 *turns = pieTurns();
    GdiFlush(); // nothing else is drawing into the face while its memory is written
    for (int y = 0; y < KEY_SIZE; ++y) {
        for (int x = 0; x < KEY_SIZE; ++x) {
            const PlainKeyPixel pixel = {mark.highlighted && highlightCovers(x, y),
                                         keyBorderCovers(x, y),
                                         glyphInk(GlyphMaskBits[index], key.glyph, x, y),
                                         turns[y * KEY_SIZE + x] < progress};
            markPixel(FaceSurface, x, y, plainKeyColour(pixel, systemColours));
        }
    }
}

} // namespace

UINT pieTurnAt(int x, int y)
{
    // From the key's middle to the pixel's middle, y growing downward.
    const double dx = x + 0.5 - KEY_SIZE / 2.0;
    const double dy = y + 0.5 - KEY_SIZE / 2.0;
    const double radius = KEY_SIZE / 2.0;
    if (dx * dx + dy * dy > radius * radius)
        return PIE_OUTSIDE;
    double turn = std::atan2(dx, -dy) / 6.283185307179586; // clockwise from twelve
    if (turn < 0)
        turn += 1;
    const UINT thousandths = static_cast<UINT>(turn * PIE_FULL);
    return thousandths < PIE_FULL ? thousandths : PIE_FULL - 1;
}

bool highlightCovers(int x, int y)
{
    return x < HIGHLIGHT_WIDTH || y < HIGHLIGHT_WIDTH || x >= KEY_SIZE - HIGHLIGHT_WIDTH ||
           y >= KEY_SIZE - HIGHLIGHT_WIDTH;
}

void makeFigureVertices(int count, float centreX, float centreY, float radius, float rotation)
{
    if (count > FIGURE_MAX_POINTS)
        count = FIGURE_MAX_POINTS;
    double angle = BUILD_ANGLE_BY_DIVISION ? rotation * 3.14159265 / 180 : rotation * 0.0174532925;
    const double step = 6.2831853 / count;
    const double r = static_cast<double>(static_cast<int>(radius));
    for (int k = 0; k < count; ++k) {
        angle += step; // by addition: the first vertex lies one step past the rotation
        figurePoints[k].x = static_cast<LONG>(r * std::cos(angle) + centreX);
        figurePoints[k].y = static_cast<LONG>(r * std::sin(angle) + centreY);
    }
}

UINT stepSpin(UINT angle) { return angle >= 355 ? 0 : angle + 5; }

int figureCorners(UINT group)
{
    static const int corners[GROUP_COUNT] = {3, 3, 6, 5, 4};
    return corners[group];
}

KeyFacePlan planKeyFace(UINT anim, UINT animSteps, UINT group)
{
    KeyFacePlan plan = {};
    UINT state = hoverMode < HOVER_KEY ? static_cast<UINT>(ANIM_IDLE) : anim;
    UINT counter = animSteps;
    UINT shade = SHADE_DARK;
    plan.mesh = false;
    switch (state) {
    case ANIM_HOVERED:
        plan.pen = palette.HoverInk;
        plan.rotation = hoverSpin;
        shade = SHADE_MEDIUM;
        plan.vertexCount = figureCorners(group);
        break;
    case ANIM_PRESSED:
        plan.pen = palette.PressInk;
        shade = SHADE_LIGHT;
        plan.vertexCount = 10 - static_cast<int>(counter); // grows 5 .. 10
        plan.mesh = true;
        if (counter > 0)
            --counter;
        break;
    case ANIM_RELEASED:
        plan.pen = palette.PressInk;
        shade = SHADE_MEDIUM;
        plan.vertexCount = static_cast<int>(counter) + 5; // shrinks 10 .. 5
        plan.mesh = true;
        if (counter > 0) {
            --counter;
        } else {
            state = ANIM_HOVERED; // the release has run out: a closed figure again
            plan.mesh = false;
        }
        break;
    default:
        plan.pen = palette.IdleInk;
        plan.rotation = idleSpin;
        plan.vertexCount = figureCorners(group);
        break;
    }
    if (!effectsEnabled)
        plan.pen = palette.BaseColor;

    const COLORREF *shades = &palette.GroupShades[group * SHADES_PER_GROUP];
    if (hoverMode < HOVER_BODY) {
        plan.fill = palette.BaseColor;
    } else if (hoverMode == HOVER_KEY && state != ANIM_IDLE) {
        plan.fill = shades[shade - 1];
        plan.speckled = true;
        plan.speckle = shades[shade];
    } else {
        plan.fill = shades[shade];
    }
    plan.state = state;
    plan.counter = counter;
    return plan;
}

void composeKeyFace(UINT index)
{
    KeyEntry &key = keyTable[index];
    if (highContrast) {
        composePlainFace(index);
        copyArea(FrameSurface, key.x, key.y, KEY_SIZE, KEY_SIZE, FaceSurface, 0, 0);
        noteFrameChanged();
        return;
    }
    KeyFacePlan plan = planKeyFace(key.anim, key.animSteps, key.group);
    const FigurePixels *figure = figurePixels(plan); // drawn in FaceSurface when new
    copyArea(FaceSurface, 0, 0, KEY_SIZE, KEY_SIZE, BackBuffer, key.x, key.y);
    const KeyMark &mark = keyMarks[index];
    drawRestProgress(FaceSurface, mark.flashing ? PIE_FULL : mark.restProgress);
    if (figure) {
        GdiFlush(); // the background is in before its memory is written
        const UINT32 pen = pixelWord(plan.pen);
        for (UINT i = 0; i < figure->count; ++i)
            FaceSurface.bits[figure->at[i]] = pen;
    } else {
        drawFigure(FaceSurface.dc, plan);
    }
    prepareTile(plan);
    maskedCopy(FaceSurface, 0, 0, KEY_SIZE, KEY_SIZE, TileSurface, key.glyph, GlyphMaskBits[index]);
    if (mark.highlighted)
        drawHighlight(FaceSurface);
    // The clock's next frame shows the key as it is now, whoever painted it.
    copyArea(FrameSurface, key.x, key.y, KEY_SIZE, KEY_SIZE, FaceSurface, 0, 0);
    noteFrameChanged();
    key.anim = plan.state;
    key.animSteps = plan.counter;
}

void drawKeyFace(HDC dc, UINT index)
{
    // A face without one of its surfaces is not shown: the key keeps its last one.
    if (!keyFaceCanBeWhole())
        return;
    composeKeyFace(index);
    presentCopy(dc, 0, 0, KEY_SIZE, KEY_SIZE, FaceSurface.dc, 0, 0);
}

void paintKeyFace(HWND window)
{
    UINT index = keyIndexFromWindow(window);
    PAINTSTRUCT ps;
    HDC dc = BeginPaint(window, &ps);
    drawKeyFace(dc, index);
    EndPaint(window, &ps);
    forgetShownFrame(); // the system repaints when what it showed was lost
}
