#include <gtest/gtest.h>

#include "app/key_notice.h"
#include "keys/delivery_rule.h"

namespace {

constexpr DWORD MEDIUM = SECURITY_MANDATORY_MEDIUM_RID;
constexpr DWORD HIGH = SECURITY_MANDATORY_HIGH_RID;
constexpr DWORD SYSTEM = SECURITY_MANDATORY_SYSTEM_RID;
constexpr DWORD LOW = SECURITY_MANDATORY_LOW_RID;

TokenFacts token(DWORD integrity, bool elevated, bool uiAccess = false)
{
    return {true, integrity, elevated, uiAccess};
}
constexpr TokenFacts UNREAD = {false, 0, false, false};

TEST(DeliveryRule, KeysAreBlockedOnlyWhereWindowsBlocksThemAndNothingUnreadRaisesANotice)
{
    const struct Row {
        const char *name;
        TokenFacts keypad;
        TokenFacts target;
        bool blocked;
    } rows[] = {
        {"a user's keypad, a user's program", token(MEDIUM, false), token(MEDIUM, false), false},
        {"a user's keypad, a program of higher integrity", token(MEDIUM, false),
         token(HIGH, true), true},
        {"integrity above, neither elevated", token(MEDIUM, false), token(HIGH, false), true},
        {"a service's window", token(HIGH, true), token(SYSTEM, false), true},
        {"integrity below", token(HIGH, true), token(MEDIUM, false), false},
        {"a low-integrity program", token(MEDIUM, false), token(LOW, false), false},
        // As under Wine: one level for all, the elevation tells them apart.
        {"equal integrity, the target elevated", token(HIGH, false), token(HIGH, true), true},
        {"equal integrity, the keypad elevated", token(HIGH, true), token(HIGH, false), false},
        {"both elevated", token(HIGH, true), token(HIGH, true), false},
        {"UIAccess reaches a higher program", token(MEDIUM, false, true), token(HIGH, true),
         false},
        {"UIAccess reaches an elevated one", token(HIGH, false, true), token(HIGH, true), false},
        {"UIAccess on the target changes nothing", token(MEDIUM, false), token(HIGH, true, true),
         true},
        {"the target's token unread", token(MEDIUM, false), UNREAD, false},
        {"the keypad's own token unread", UNREAD, token(HIGH, true), false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(keysBlockedByPrivilege(row.keypad, row.target), row.blocked);
    }
}

TEST(DeliveryRule, TheNoticeNamesTheBlockedProgramFirstThenARefusalElseGoes)
{
    const struct Row {
        const char *name;
        bool blocked;
        UINT sent;
        KeyNotice notice;
    } rows[] = {
        {"both events went", false, 2, NOTICE_NONE},
        {"none went", false, 0, NOTICE_REFUSED},
        {"only the press went", false, 1, NOTICE_REFUSED},
        {"blocked, though SendInput says all went", true, 2, NOTICE_ADMINISTRATOR},
        {"blocked and refused", true, 0, NOTICE_ADMINISTRATOR},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(noticeForKeystroke(row.blocked, row.sent, 2), row.notice);
    }
    // A scan's switch keys go unheard to a window that would not take the keypad's keys.
    EXPECT_EQ(noticeForForeground(true), NOTICE_SWITCH_UNHEARD);
    EXPECT_EQ(noticeForForeground(false), NOTICE_NONE);
}

bool overlaps(const RECT &a, const RECT &b)
{
    RECT both;
    return IntersectRect(&both, &a, &b) != FALSE;
}

TEST(NoticePlace, BesideTheKeypadWhereTheWorkAreaHoldsItNeverOverItWhereThereIsRoom)
{
    const RECT work = {0, 0, 1280, 800};
    const SIZE size = {300, 60};
    const int gap = 4;
    const struct Row {
        const char *name;
        RECT keypad;
        POINT at;
        bool beside;
    } rows[] = {
        {"room below", {100, 100, 450, 345}, {100, 349}, true},
        {"at the bottom: above", {100, 555, 450, 800}, {100, 491}, true},
        {"at the right edge, below, moved in", {1100, 100, 1450, 345}, {980, 349}, true},
        {"a tall keypad at the top: at its right", {0, 0, 700, 800}, {704, 0}, true},
        {"a tall keypad at the right: at its left", {580, 0, 1280, 800}, {276, 0}, true},
        // The caller then tries a narrower notice beside it.
        {"no room anywhere: below, moved into the work area", {0, 0, 1280, 800}, {0, 740}, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        POINT at = {-1, -1};
        EXPECT_EQ(placeNoticeBeside(row.keypad, work, size, gap, at), row.beside);
        EXPECT_EQ(at.x, row.at.x);
        EXPECT_EQ(at.y, row.at.y);
        const RECT notice = {at.x, at.y, at.x + size.cx, at.y + size.cy};
        EXPECT_GE(notice.left, work.left);
        EXPECT_GE(notice.top, work.top);
        EXPECT_LE(notice.right, work.right);
        EXPECT_LE(notice.bottom, work.bottom);
        if (row.beside) {
            EXPECT_FALSE(overlaps(notice, row.keypad));
        }
    }
}

TEST(NoticeDpi, TheWordsGrowWithTheKeypadNeverBelowTheMonitors)
{
    const struct Row {
        const char *name;
        UINT monitor, scale, dpi;
    } rows[] = {
        {"1x on a 96 DPI monitor", 96, 1, 96},
        {"made 2x on a 96 DPI monitor", 96, 2, 192},
        {"made 3x on a 96 DPI monitor", 96, 3, 288},
        {"2x by itself on a 192 DPI monitor", 192, 2, 192},
        {"made 1x on a 192 DPI monitor: the monitor's", 192, 1, 192},
        {"2x on a 144 DPI monitor", 144, 2, 192},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(noticeDpi(row.monitor, row.scale), row.dpi);
    }
}

} // namespace
