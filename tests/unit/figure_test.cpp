/*
 * Checks the corner points computed for a key's figure, for 3 to 10 corners on a circle of radius
 * 15 around (15,15). The points land in the shared array figurePoints, are copied out and compared
 * as text, with fixed lists and with a second calculation. Two further tests cover counts that
 * give no figure and the corner counts of groups 0 to 4.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "render/key_face.h"

namespace {

// Copies the points out because the next call writes to the same array. A negative count would
// turn the copied range backwards, so it must not come through here.
std::vector<POINT> figure(int count, float rotation)
{
    makeFigureVertices(count, 15.0f, 15.0f, 15.0f, rotation);
    return std::vector<POINT>(figurePoints, figurePoints + count);
}

// The vertices worked out independently, with either way of turning degrees into radians.
std::vector<POINT> reference(int count, int rotation, bool byDivision)
{
    double angle = byDivision ? rotation * 3.14159265 / 180 : rotation * 0.0174532925;
    std::vector<POINT> points;
    for (int k = 1; k <= count; ++k) {
        // The angle advances before the point is stored, so the starting rotation comes last. The
        // constant is slightly below a full turn: with 4 corners the last sine is just under 0,
        // and 14.99 truncates to 14, giving (30,14).
        angle += 6.2831853 / count;
        points.push_back({static_cast<LONG>(15.0 * std::cos(angle) + 15.0),
                          static_cast<LONG>(15.0 * std::sin(angle) + 15.0)});
    }
    return points;
}

std::string text(const std::vector<POINT> &points)
{
    std::string s;
    for (const POINT &p : points)
        s += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
    return s;
}

TEST(Figure, VerticesAtRotationZero)
{
    const struct {
        int count;
        const char *vertices;
    } cases[] = {
        {3, "(7,27)(7,2)(30,14)"},
        {4, "(15,30)(0,15)(14,0)(30,14)"},
        {5, "(19,29)(2,23)(2,6)(19,0)(30,14)"},
        {6, "(22,27)(7,27)(0,15)(7,2)(22,2)(30,14)"},
        {10, "(27,23)(19,29)(10,29)(2,23)(0,15)(2,6)(10,0)(19,0)(27,6)(30,14)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(text(figure(c.count, 0.0f)), c.vertices);
    }
}

TEST(Figure, StaysInsideTheKeyAndAgreesWithBothAngleFormulas)
{
    for (int count = 3; count <= 10; ++count) {
        for (int rotation = 0; rotation <= 355; rotation += 5) {
            SCOPED_TRACE(testing::Message() << count << " corners at " << rotation);
            std::vector<POINT> points = figure(count, static_cast<float>(rotation));
            for (const POINT &p : points) {
                ASSERT_TRUE(p.x >= 0 && p.x <= 30 && p.y >= 0 && p.y <= 30) << text(points);
            }
            ASSERT_EQ(text(points), text(reference(count, rotation, false)));
            ASSERT_EQ(text(points), text(reference(count, rotation, true)));
        }
    }
}

TEST(Figure, NoCountLeavesThePointsAlone)
{
    // A loop that ran even once would overwrite this marker.
    figurePoints[0] = {99, 98};
    makeFigureVertices(0, 15, 15, 15, 0);
    makeFigureVertices(-3, 15, 15, 15, 0);
    EXPECT_EQ(figurePoints[0].x, 99);
    EXPECT_EQ(figurePoints[0].y, 98);
}

TEST(Figure, CornersFollowTheKeyGroup)
{
    const int corners[] = {3, 3, 6, 5, 4};
    for (UINT group = 0; group < 5; ++group)
        EXPECT_EQ(figureCorners(group), corners[group]) << "group " << group;
}

} // namespace
