// The clock ticks only while something moves or is waited for: an idle keypad
// runs no tick at all, and each thing that moves starts the ticks until it is
// done. The ticks are counted through the clock's own counter and timer state.
#include <windows.h>

#include "keypad_fixture.h"

#include "app/animation_clock.h"
#include "input/key_windows.h"
#include "input/switch_hook.h"
#include "input/tick_request.h"
#include "input/typing_modes.h"
#include "keys/build_settings.h"
#include "keys/key_marks.h"
#include "keys/key_table.h"
#include "render/hover_mode.h"
#include "res/resource_ids.h"

namespace {

constexpr UINT SEVEN = 4;

class IdleClock : public KeypadTest {
  protected:
    void choose(UINT command) { SendMessageW(keypad, WM_SYSCOMMAND, command, 0); }

    // Some tick ran within timeoutMs.
    static bool ticks(DWORD timeoutMs = 1000)
    {
        const UINT32 ticks = tickCount;
        return pumpUntil([ticks] { return tickCount != ticks; }, timeoutMs);
    }

    void pointAtKey(UINT index)
    {
        RECT rect;
        GetWindowRect(keyTable[index].window, &rect);
        SetCursorPos((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    }

    bool anyHighlight() const
    {
        for (const KeyMark &mark : keyMarks) {
            if (mark.highlighted)
                return true;
        }
        return false;
    }
};

// The plain keypad shown and the full one minimized, with the pointer away:
// clicking, resting and a paused scan run no tick for two seconds.
TEST_F(IdleClock, AnIdleKeypadRunsNoTick)
{
    const struct Row {
        const char *name;
        UINT command;
    } rows[] = {
        {"typing by clicking", TYPECMD_CLICK},
        {"typing by resting", TYPECMD_REST},
        {"scanning, paused", TYPECMD_SCAN},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        makeKeypad();
        ASSERT_EQ(IsIconic(keypad) != 0, BUILD_STARTS_MINIMIZED);
        choose(SCANCMD_500);
        choose(row.command);
        // A scan on the screen pauses after two passes over the rows, 4.5 s.
        ASSERT_TRUE(settles(8000)) << "the clock never stopped";
        EXPECT_FALSE(anyHighlight());
        EXPECT_TRUE(staysIdle(2000)) << "a tick on an idle keypad";
        destroyKeypad();
        typingMode = TYPING_CLICK;
    }
}

// Two switches: nothing moves by itself, so the highlight waits on its row,
// or on its key, with no tick; a step or a pick ticks only until it is shown.
TEST_F(IdleClock, TwoSwitchesRunNoTickWhileTheHighlightWaits)
{
    if (BUILD_EFFECTS)
        GTEST_SKIP() << "the full build animates whenever it is on the screen";
    makeKeypad();
    choose(SWITCHCMD_SPACE + 0x30);
    choose(TYPECMD_SCAN);
    ASSERT_TRUE(pumpUntil([] { return keyMarks[0].highlighted; })) << "the scan did not start";
    const struct Row {
        const char *name;
        UINT key;         // the switch pressed before, 0 for none
        UINT highlighted; // a key highlighted then
    } rows[] = {
        {"the first row", 0, 0},
        {"stepped by Space to the second row", VK_SPACE, 1},
        {"its row picked by Enter: its first key", VK_RETURN, 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (row.key) {
            SendMessageW(keypad, KEYPADMSG_SWITCH, SWITCH_KEY, row.key);
            EXPECT_TRUE(ticks()) << "the switch was not shown";
        }
        ASSERT_TRUE(settles()) << "the clock ticks on under a highlight that waits";
        EXPECT_TRUE(staysIdle(2000)) << "a tick while nothing moves";
        EXPECT_TRUE(keyMarks[row.highlighted].highlighted) << "the highlight moved by itself";
    }
    EXPECT_FALSE(keyMarks[5].highlighted) << "a picked row highlighted as a whole";
    choose(TYPECMD_CLICK);
}

// The full build's animation runs while it is on the screen, and stops once
// it is minimized; restored, it runs again.
TEST_F(IdleClock, TheFullBuildAnimatesOnlyOnTheScreen)
{
    if (!BUILD_EFFECTS)
        GTEST_SKIP() << "the plain build does not animate";
    makeKeypad();
    restoreKeypad();
    const UINT32 before = tickCount;
    pumpUntil([] { return false; }, 1000);
    EXPECT_GE(tickCount - before, 15u) << "the animation is not running";
    EXPECT_TRUE(clockTimerRunning());
    CloseWindow(keypad);
    EXPECT_TRUE(settles()) << "a minimized keypad ticks on";
    EXPECT_TRUE(staysIdle(2000));
    ShowWindow(keypad, SW_RESTORE);
    EXPECT_TRUE(ticks()) << "a restore did not start the animation";
    pumpUntil([] { return false; }, 500);
    EXPECT_TRUE(clockTimerRunning());
}

// The pointer leaving a key or the body is a message, not something a tick
// finds out: with no tick at all the effects learn that it has gone.
TEST_F(IdleClock, ThePointerLeavingIsHeardWithoutATick)
{
    if (!BUILD_EFFECTS)
        GTEST_SKIP() << "the plain build has no hover mode";
    makeKeypad();
    restoreKeypad();
    stopClock();
    const UINT32 ticksBefore = tickCount;
    const POINT body = screenPoint(62, 77); // between the first two columns and rows
    const struct Row {
        const char *name;
        POINT point;
        UINT mode;
    } rows[] = {
        {"the body", body, HOVER_BODY},
        {"a key", {body.x + 30, body.y + 30}, HOVER_KEY},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        SetCursorPos(row.point.x, row.point.y);
        ASSERT_TRUE(pumpUntil([&row] { return hoverMode == row.mode; })) << "no hit test";
        SetCursorPos(1200, 1000);
        EXPECT_TRUE(pumpUntil([] { return hoverMode == HOVER_AWAY; }))
            << "the pointer left unheard";
    }
    EXPECT_EQ(tickCount, ticksBefore);
}

// On the still keypad each thing that moves starts the ticks, and they stop
// again once nothing moves: a hover, a press, a rest, a scan and a restore.
TEST_F(IdleClock, EachThingThatMovesStartsTheTicksUntilItIsDone)
{
    if (BUILD_EFFECTS)
        GTEST_SKIP() << "the full build animates whenever it is on the screen";
    makeKeypad();
    ASSERT_TRUE(settles());

    pointAtKey(SEVEN);
    EXPECT_TRUE(ticks()) << "a hover";
    EXPECT_TRUE(settles());
    SetCursorPos(1200, 1000);
    ASSERT_TRUE(settles());

    onKeyPress(SEVEN);
    onKeyRelease(SEVEN);
    EXPECT_TRUE(ticks()) << "a press";
    EXPECT_TRUE(settles());

    choose(RESTCMD_500);
    choose(TYPECMD_REST);
    ASSERT_TRUE(settles());
    pointAtKey(SEVEN);
    EXPECT_TRUE(pumpUntil([] { return keyMarks[SEVEN].restProgress > 0; })) << "a rest";
    EXPECT_TRUE(clockTimerRunning()) << "the rest under way stopped the ticks";
    SetCursorPos(1200, 1000);
    EXPECT_TRUE(settles()) << "the ticks went on after the rest";

    choose(SCANCMD_500);
    choose(TYPECMD_SCAN);
    EXPECT_TRUE(ticks()) << "a scan";
    EXPECT_TRUE(pumpUntil([] { return keyMarks[1].highlighted; })) << "the scan did not step";
    EXPECT_TRUE(clockTimerRunning());
    ASSERT_TRUE(settles(8000)) << "the paused scan ticks on";
    SendMessageW(keypad, KEYPADMSG_SWITCH, SWITCH_BUTTON, 0); // wakes the paused scan
    EXPECT_TRUE(ticks()) << "a switch press";
    EXPECT_TRUE(keyMarks[0].highlighted);
    choose(TYPECMD_CLICK);
    ASSERT_TRUE(settles());

    CloseWindow(keypad);
    ASSERT_TRUE(settles());
    ShowWindow(keypad, SW_RESTORE);
    EXPECT_TRUE(ticks()) << "a restore";
    EXPECT_TRUE(settles());
}

// Hover asks for ticks at every hit test, many times a period while the
// pointer moves. A request while the timer runs must leave it alone: set
// afresh, it would start its period again each time and the keypad would
// stand still for as long as the pointer moves. Requests come here every few
// milliseconds, several a period even on a loaded machine; a generous third
// of the timer's rate must tick (the plain build's timer stops after each
// tick and starts again at the next request, so it ticks at most at the
// timer's rate).
TEST_F(IdleClock, AStreamOfRequestsKeepsTheTickRate)
{
    makeKeypad();
    restoreKeypad();
    const UINT32 before = tickCount;
    const DWORD start = GetTickCount();
    UINT requests = 0;
    while (GetTickCount() - start < 1500) {
        pumpPending();
        requestTicks();
        ++requests;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 3, QS_ALLINPUT);
    }
    const DWORD periods = (GetTickCount() - start) / ANIMATION_PERIOD_MS;
    // A machine that gives this thread a turn less often than a period cannot
    // show the fault: a timer set afresh at each request would tick between them.
    if (requests <= periods)
        GTEST_SKIP() << "this thread ran too seldom to stand for a moving pointer: " << requests
                     << " requests over " << periods << " periods";
    EXPECT_GE(tickCount - before, periods / 3)
        << requests << " requests over " << periods << " periods";
}

} // namespace
