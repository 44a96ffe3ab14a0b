#include <gtest/gtest.h>

#include <vector>

#include "render/frame_present.h"

namespace {

constexpr int WIDTH = 350, HEIGHT = 245;

// Rows of a 350 x 245 frame in which the given rectangles changed.
std::vector<RowChange> changedRows(std::initializer_list<RECT> changes)
{
    std::vector<RowChange> rows(HEIGHT, RowChange{WIDTH, -1});
    for (const RECT &r : changes)
        for (int y = r.top; y < r.bottom; ++y) {
            rows[y].first = std::min<int>(rows[y].first, r.left);
            rows[y].last = std::max<int>(rows[y].last, r.right - 1);
        }
    return rows;
}

std::string describe(const RECT &r)
{
    return "{" + std::to_string(r.left) + "," + std::to_string(r.top) + "," +
           std::to_string(r.right) + "," + std::to_string(r.bottom) + "}";
}

TEST(PresentPlan, CopiesWhatChangedInTheFewestPixelsWorthTheCopies)
{
    const struct {
        const char *name;
        bool known;
        std::initializer_list<RECT> changed;
        std::vector<RECT> areas;
    } cases[] = {
        {"nothing changed", true, {}, {}},
        {"screen not known, nothing changed", false, {}, {{0, 0, 350, 245}}},
        {"screen not known, one key changed", false, {{25, 40, 55, 70}}, {{0, 0, 350, 245}}},
        {"one pixel", true, {{349, 244, 350, 245}}, {{349, 244, 350, 245}}},
        {"one key square", true, {{25, 40, 55, 70}}, {{25, 40, 55, 70}}},
        {"two keys side by side", true, {{25, 40, 55, 70}, {70, 40, 100, 70}}, {{25, 40, 100, 70}}},
        // 105 rows of 30 between them cost less than a second copy.
        {"two keys of one column",
         true,
         {{25, 40, 55, 70}, {25, 175, 55, 205}},
         {{25, 40, 55, 205}}},
        // 195 rows of 350 between them cost more.
        {"both bands",
         true,
         {{0, 0, 350, 25}, {0, 220, 350, 245}},
         {{0, 0, 350, 25}, {0, 220, 350, 245}}},
        {"a band and a key",
         true,
         {{0, 0, 350, 25}, {295, 175, 325, 205}},
         {{0, 0, 350, 25}, {295, 175, 325, 205}}},
        {"the whole frame", true, {{0, 0, 350, 245}}, {{0, 0, 350, 245}}},
        // Five stripes are one too many: the first two become one copy.
        {"five stripes far apart",
         true,
         {{0, 0, 350, 2},
          {0, 50, 350, 52},
          {0, 100, 350, 102},
          {0, 150, 350, 152},
          {0, 200, 350, 202}},
         {{0, 0, 350, 52}, {0, 100, 350, 102}, {0, 150, 350, 152}, {0, 200, 350, 202}}},
        // Six: the first three become one copy, the pair first joined counting as one.
        {"six stripes far apart",
         true,
         {{0, 0, 350, 2},
          {0, 40, 350, 42},
          {0, 80, 350, 82},
          {0, 120, 350, 122},
          {0, 160, 350, 162},
          {0, 200, 350, 202}},
         {{0, 0, 350, 82}, {0, 120, 350, 122}, {0, 160, 350, 162}, {0, 200, 350, 202}}},
        // 16 untouched rows of 350 in between cost what a copy costs; 17 cost more.
        {"stripes 16 rows apart", true, {{0, 0, 350, 4}, {0, 20, 350, 24}}, {{0, 0, 350, 24}}},
        {"stripes 17 rows apart",
         true,
         {{0, 0, 350, 4}, {0, 21, 350, 25}},
         {{0, 0, 350, 4}, {0, 21, 350, 25}}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<RowChange> rows = changedRows(c.changed);
        const PresentPlan plan = planPresent(rows.data(), WIDTH, HEIGHT, c.known);
        ASSERT_EQ(plan.count, c.areas.size());
        for (UINT i = 0; i < plan.count; ++i)
            EXPECT_EQ(describe(plan.areas[i]), describe(c.areas[i])) << "area " << i;
    }
}

// Sparkles: one pixel in each of many rows, a row or two apart; whatever the
// plan, every changed pixel is inside one of its areas, and it never copies
// more areas than it may.
TEST(PresentPlan, EveryChangedPixelIsCopied)
{
    std::vector<RowChange> rows(HEIGHT, RowChange{WIDTH, -1});
    UINT32 seed = 7;
    std::vector<POINT> changed;
    for (int i = 0; i < 140; ++i) {
        seed = seed * 214013u + 2531011u;
        const int x = static_cast<int>((seed >> 16) % WIDTH);
        seed = seed * 214013u + 2531011u;
        const int y = static_cast<int>((seed >> 16) % HEIGHT);
        rows[y].first = std::min(rows[y].first, x);
        rows[y].last = std::max(rows[y].last, x);
        changed.push_back({x, y});
    }
    const PresentPlan plan = planPresent(rows.data(), WIDTH, HEIGHT, true);
    ASSERT_GE(plan.count, 1u);
    ASSERT_LE(plan.count, PRESENT_AREA_MAX);
    for (const POINT &p : changed) {
        bool inside = false;
        for (UINT i = 0; i < plan.count; ++i)
            inside = inside || PtInRect(&plan.areas[i], p);
        EXPECT_TRUE(inside) << p.x << "," << p.y;
    }
}

} // namespace
