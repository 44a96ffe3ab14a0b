// The rules of typing without a click: rests that turn into one press, the
// scan that one or two switches drive over the keys or a box's rows, and the
// Keep that a new way of typing waits for.
#include <gtest/gtest.h>

#include <vector>

#include "input/switch_hook.h"
#include "keys/confirm_rule.h"
#include "keys/key_table.h"
#include "keys/rest_rule.h"
#include "keys/scan_rule.h"
#include "keys/typing_choices.h"

namespace {

constexpr UINT SEVEN = 4;
constexpr UINT FOUR = 5;
constexpr UINT EIGHT = 8;
constexpr UINT CLOSE = 25;
constexpr DWORD REST = 1000;

// The pointer over a key (or NO_KEY) for a while, in steps of the clock's 30 ms.
struct Stay {
    UINT under;
    DWORD ms;
    bool allowed = true;
};

struct RestRun {
    std::vector<UINT> presses;
    UINT progress;      // after the last step
    UINT restingOn;     // the key rested on after the last step
    bool waiting;       // after the last step
    DWORD firstPressAt; // ms from the start, 0 for none
};

RestRun runRest(const std::vector<Stay> &stays, DWORD restMs = REST, UINT clickedBefore = NO_KEY)
{
    RestState state = restStart();
    if (clickedBefore != NO_KEY)
        restClicked(state, clickedBefore);
    RestRun run = {{}, 0, NO_KEY, false, 0};
    DWORD now = 0;
    for (const Stay &stay : stays) {
        for (DWORD t = 0; t < stay.ms; t += 30) {
            now += 30;
            const RestStep step = stepRest(state, stay.under, 30, restMs, stay.allowed);
            if (step.press != NO_KEY) {
                run.presses.push_back(step.press);
                if (!run.firstPressAt)
                    run.firstPressAt = now;
            }
            run.progress = step.progress;
            run.waiting = step.waiting;
        }
    }
    run.restingOn = state.key;
    return run;
}

TEST(RestRule, RestsTurnIntoOnePressEach)
{
    const struct Row {
        const char *name;
        std::vector<Stay> stays;
        DWORD restMs;
        std::vector<UINT> presses;
        DWORD firstPressAt;
    } rows[] = {
        {"a rest of the rest time types once", {{SEVEN, 1020}}, REST, {SEVEN}, 1020},
        {"resting on: still one press", {{SEVEN, 3000}}, REST, {SEVEN}, 1020},
        {"just short of the rest time", {{SEVEN, 960}}, REST, {}, 0},
        {"a rest time of 0.5 s", {{SEVEN, 3000}}, 500, {SEVEN}, 510},
        {"a rest time of 3 s", {{SEVEN, 3000}}, 3000, {SEVEN}, 3000},
        {"passing over a row at 150 ms a key",
         {{NO_KEY, 150},
          {SEVEN, 150},
          {EIGHT, 150},
          {12, 150},
          {16, 150},
          {20, 150},
          {24, 150},
          {NO_KEY, 2000}},
         REST,
         {},
         0},
        {"left and back: it types again",
         {{SEVEN, 1100}, {NO_KEY, 60}, {SEVEN, 1100}},
         REST,
         {SEVEN, SEVEN},
         1020},
        {"onto another key and back: each once",
         {{SEVEN, 1100}, {EIGHT, 1100}, {SEVEN, 1100}},
         REST,
         {SEVEN, EIGHT, SEVEN},
         1020},
        {"a slip of 300 ms keeps the progress",
         {{SEVEN, 600}, {NO_KEY, 300}, {SEVEN, 420}},
         REST,
         {SEVEN},
         1320},
        {"a slip over the next key keeps it too",
         {{SEVEN, 600}, {EIGHT, 210}, {SEVEN, 420}},
         REST,
         {SEVEN},
         1230},
        {"a slip of 600 ms loses it", {{SEVEN, 600}, {NO_KEY, 600}, {SEVEN, 900}}, REST, {}, 0},
        {"settling on another key ends the slip",
         {{SEVEN, 600}, {EIGHT, 1020}},
         REST,
         {EIGHT},
         1620},
        {"close needs twice the rest time", {{CLOSE, 1500}}, REST, {}, 0},
        {"close after twice the rest time", {{CLOSE, 2100}}, REST, {CLOSE}, 2010},
        {"no rest counts while it may not", {{SEVEN, 900, false}, {SEVEN, 900}}, REST, {}, 0},
        {"a rest stopped by a drag starts again",
         {{SEVEN, 900}, {SEVEN, 90, false}, {SEVEN, 1020}},
         REST,
         {SEVEN},
         2010},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const RestRun run = runRest(row.stays, row.restMs);
        EXPECT_EQ(run.presses, row.presses);
        EXPECT_EQ(run.firstPressAt, row.firstPressAt);
    }
}

// The progress shows only after the lock-on time and fills to the rest time;
// nothing waits once the pointer is off the keys.
TEST(RestRule, ProgressStartsAfterTheLockOnAndFills)
{
    const struct Row {
        const char *name;
        std::vector<Stay> stays;
        UINT progress;
        bool waiting;
    } rows[] = {
        {"240 ms: none yet", {{SEVEN, 240}}, 0, true},
        {"270 ms: it starts", {{SEVEN, 270}}, 26, true},
        {"630 ms: half", {{SEVEN, 630}}, 506, true},
        {"close at 630 ms: a fifth", {{CLOSE, 630}}, 217, true},
        {"kept through a slip", {{SEVEN, 630}, {NO_KEY, 300}}, 506, true},
        {"gone after the slip", {{SEVEN, 630}, {NO_KEY, 510}}, 0, false},
        {"off the keys: nothing to wait for", {{NO_KEY, 300}}, 0, false},
        {"on the key that typed: waits for it to be left", {{SEVEN, 1500}}, 0, true},
        {"left after typing: nothing", {{SEVEN, 1500}, {NO_KEY, 30}}, 0, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const RestRun run = runRest(row.stays);
        EXPECT_EQ(run.progress, row.progress);
        EXPECT_EQ(run.waiting, row.waiting);
    }
}

// A click types the key: resting on there after it types nothing until the
// pointer has left; the same holds for a key that a rest disallowed in between.
TEST(RestRule, AKeyThatTypedMustBeLeftFirst)
{
    EXPECT_EQ(runRest({{SEVEN, 3000}}, REST, SEVEN).presses, std::vector<UINT>{});
    EXPECT_EQ(runRest({{SEVEN, 500}, {FOUR, 1020}}, REST, SEVEN).presses, std::vector<UINT>{FOUR});
    // The About box opened by a rest: while it is open nothing counts, and after
    // it the pointer still on the key does not open it again.
    const UINT about = 26;
    EXPECT_EQ(runRest({{about, 2100}, {about, 600, false}, {about, 3000}}).presses,
              std::vector<UINT>{about});
    // As the clock feeds it: no key at all while nothing may count.
    EXPECT_EQ(runRest({{about, 2100}, {NO_KEY, 600, false}, {about, 3000}}).presses,
              std::vector<UINT>{about});
    // Left once the spell is over, and back: it types again.
    EXPECT_EQ(runRest({{SEVEN, 1100}, {NO_KEY, 600, false}, {NO_KEY, 60}, {SEVEN, 1100}}).presses,
              (std::vector<UINT>{SEVEN, SEVEN}));
    EXPECT_EQ(restNeededMs(SEVEN, 1500), 1500u);
    EXPECT_EQ(restNeededMs(24, 1500), 3000u);
    EXPECT_EQ(restNeededMs(about, 500), 1000u);
}

// ---- the scan ----

constexpr DWORD STEP = 1000;

std::vector<UINT> highlighted(const ScanState &state)
{
    std::vector<UINT> keys;
    for (UINT i = 0; i < KEY_COUNT; ++i) {
        if (scanHighlights(state, i))
            keys.push_back(i);
    }
    return keys;
}

std::vector<UINT> row(UINT r)
{
    std::vector<UINT> keys;
    for (UINT column = 0; column < 7; ++column)
        keys.push_back(column * 4 + r);
    return keys;
}

// The highlight at each moment after a start at 0, with no switch.
TEST(ScanRule, StepsDownTheRowsAndPausesAfterTwoCycles)
{
    const struct Row {
        DWORD at;
        std::vector<UINT> keys;
    } rows[] = {
        {0, row(0)},    {1499, row(0)}, {1500, row(1)}, {2499, row(1)}, {2500, row(2)},
        {3500, row(3)}, {4499, row(3)}, {4500, row(0)}, {5999, row(0)}, {6000, row(1)},
        {8999, row(3)}, {9000, {}},     {60000, {}},
    };
    ScanState state = scanWaiting();
    EXPECT_TRUE(highlighted(state).empty()) << "nothing before the start";
    scanStart(state, 0, STEP);
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << r.at << " ms");
        for (DWORD t = 0; t <= r.at; t += 1) {
            if (t % 10 == 0 || t == r.at)
                scanAdvance(state, t, STEP);
        }
        EXPECT_EQ(highlighted(state), r.keys);
        state = scanWaiting();
        scanStart(state, 0, STEP);
    }
    scanAdvance(state, 9000, STEP); // far behind: one step at a time
    EXPECT_EQ(highlighted(state), row(1));
    // The steps missed are not made up at the calls that follow: the next step
    // is a whole step from the late call.
    EXPECT_FALSE(scanAdvance(state, 9010, STEP)) << "the missed steps rushed by";
    EXPECT_FALSE(scanAdvance(state, 9999, STEP));
    EXPECT_EQ(highlighted(state), row(1));
    EXPECT_TRUE(scanAdvance(state, 10000, STEP));
    EXPECT_EQ(highlighted(state), row(2));
}

// Late by a whole step or more (a busy machine, one back from sleep), wherever
// the scan stands: the late call steps once, and the calls after it, at the
// clock's 10 ms, step once a step length counted from it, not once a call
// until the steps missed are made up. Late by less, the steps keep their times.
TEST(ScanRule, ALateScanStepsOnceAndCountsOnFromThen)
{
    struct Step {
        DWORD at;
        std::vector<UINT> keys; // highlighted after it
    };
    const struct Row {
        const char *name;
        DWORD stepMs;
        std::vector<DWORD> presses; // switch presses, on time
        DWORD onTimeUntil;          // calls every 10 ms from 0 up to here
        DWORD lateAt;               // the first call after the delay
        DWORD until;                // calls every 10 ms from it up to here
        std::vector<Step> steps;    // every call that stepped, from the late one on
    } rows[] = {
        {"late by just one step",
         STEP,
         {},
         0,
         2500,
         4600,
         {{2500, row(1)}, {3500, row(2)}, {4500, row(3)}}},
        {"late by less than a step: on its own times",
         STEP,
         {},
         0,
         2490,
         4600,
         {{2490, row(1)}, {2500, row(2)}, {3500, row(3)}, {4500, row(0)}}},
        {"along a row", STEP, {100}, 110, 5000, 7100, {{5000, {4}}, {6000, {8}}, {7000, {12}}}},
        {"onto the first row of a pass: half as long again from the late call",
         STEP,
         {},
         4500,
         5600,
         8200,
         {{5600, row(0)}, {7100, row(1)}, {8100, row(2)}}},
        {"the end of a flash long gone: the rows from the late call",
         STEP,
         {100, 1700},
         1710,
         5000,
         7600,
         {{5000, row(0)}, {6500, row(1)}, {7500, row(2)}}},
        {"0.5 s steps",
         500,
         {},
         0,
         3000,
         5300,
         {{3000, row(1)}, {3500, row(2)}, {4000, row(3)}, {4500, row(0)}, {5250, row(1)}}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        ScanState state = scanWaiting();
        scanStart(state, 0, r.stepMs);
        size_t pressed = 0;
        for (DWORD t = 0; t < r.onTimeUntil; t += 10) {
            scanAdvance(state, t, r.stepMs);
            if (pressed < r.presses.size() && r.presses[pressed] == t)
                scanSwitch(state, r.presses[pressed++], r.stepMs);
        }
        ASSERT_EQ(pressed, r.presses.size());
        std::vector<DWORD> at, want;
        for (DWORD t = r.lateAt; t <= r.until; t += 10) {
            if (!scanAdvance(state, t, r.stepMs))
                continue;
            at.push_back(t);
            const size_t i = at.size() - 1;
            if (i < r.steps.size()) {
                EXPECT_EQ(highlighted(state), r.steps[i].keys) << "after the step at " << t;
            }
        }
        for (const Step &step : r.steps)
            want.push_back(step.at);
        EXPECT_EQ(at, want) << "the times the calls stepped";
    }
}

// Drives a scan from 0: advances by the clock's 30 ms up to each switch press,
// and answers what each press picked.
struct Press {
    DWORD at;
    UINT picks;
    std::vector<UINT> after; // highlighted right after the press
};

void runPresses(const std::vector<Press> &presses, DWORD stepMs = STEP)
{
    ScanState state = scanWaiting();
    scanStart(state, 0, stepMs);
    DWORD now = 0;
    for (const Press &press : presses) {
        SCOPED_TRACE(testing::Message() << "press at " << press.at << " ms");
        for (; now + 30 <= press.at; now += 30)
            scanAdvance(state, now + 30, stepMs);
        now = press.at;
        scanAdvance(state, now, stepMs);
        EXPECT_EQ(scanSwitch(state, now, stepMs), press.picks);
        EXPECT_EQ(highlighted(state), press.after);
    }
}

TEST(ScanRule, ARowThenAKeyIsPickedAndTheScanStartsAgain)
{
    // 7 is row 0, column 1; Backspace row 1, column 0; Space row 3, column 2.
    runPresses({
        {100, NO_KEY, {0}},  // row 0 picked: its first key, for 1.5 steps
        {1700, 4, {}},       // the second key, 7, picked: it flashes
        {1900, NO_KEY, {}},  // the switch is not heard while it flashes
        {2090, NO_KEY, {}},  // nor at its end
        {2150, NO_KEY, {0}}, // the rows again from 2100: row 0 picked
    });
    runPresses({
        {2000, NO_KEY, {1}}, // row 1 (after 1.5 s of row 0)
        {2500, 1, {}},       // Backspace, the first key
        {4390, NO_KEY, {0}}, // the rows again from 2900, row 0 for 1.5 s: picked
    });
    // The first key of a row lasts 1.5 steps too.
    runPresses({{100, NO_KEY, {0}}, {1590, 0, {}}});
    runPresses({{100, NO_KEY, {0}}, {1610, 4, {}}});
    // Space: row 3 (from 3.5 s), then its third key (from 1.5 + 1 s into the row).
    runPresses({{4000, NO_KEY, {3}}, {4000 + 2500 + 100, 11, {}}});
}

// Two passes along a row with no pick lead back to the rows; two cycles of rows
// with no pick pause it, and a press then only starts it again.
TEST(ScanRule, TwoPassesLeadBackAndTwoCyclesPause)
{
    ScanState state = scanWaiting();
    scanStart(state, 0, STEP);
    EXPECT_EQ(scanSwitch(state, 100, STEP), NO_KEY); // row 0
    // Each pass along the row: 1.5 + 6 steps.
    for (DWORD t = 100; t < 100 + 2 * 7500; t += 30)
        scanAdvance(state, t, STEP);
    EXPECT_EQ(highlighted(state), std::vector<UINT>{24});
    scanAdvance(state, 100 + 2 * 7500, STEP);
    EXPECT_EQ(highlighted(state), row(0)) << "back to the rows after two passes";
    EXPECT_TRUE(scanRunning(state));

    for (DWORD t = 15100; t <= 15100 + 9000; t += 30)
        scanAdvance(state, t, STEP);
    EXPECT_TRUE(highlighted(state).empty());
    EXPECT_FALSE(scanRunning(state)) << "paused: nothing runs";
    EXPECT_EQ(scanSwitch(state, 40000, STEP), NO_KEY) << "the waking press picks nothing";
    EXPECT_EQ(highlighted(state), row(0));
    EXPECT_TRUE(scanRunning(state));
}

// The steps follow the chosen time; the first of a pass is half as long again.
TEST(ScanRule, StepTimesFollowTheChoice)
{
    const struct Row {
        DWORD stepMs;
        DWORD firstEnds;
        DWORD secondEnds;
    } rows[] = {{500, 750, 1250}, {750, 1125, 1875}, {1500, 2250, 3750}, {2000, 3000, 5000}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.stepMs);
        ScanState state = scanWaiting();
        scanStart(state, 0, r.stepMs);
        scanAdvance(state, r.firstEnds - 1, r.stepMs);
        EXPECT_EQ(highlighted(state), row(0));
        scanAdvance(state, r.firstEnds, r.stepMs);
        EXPECT_EQ(highlighted(state), row(1));
        scanAdvance(state, r.secondEnds - 1, r.stepMs);
        EXPECT_EQ(highlighted(state), row(1));
        scanAdvance(state, r.secondEnds, r.stepMs);
        EXPECT_EQ(highlighted(state), row(2));
    }
}

// A box's rows of unequal lengths, numbered row after row: the same rule as
// the keys', its targets the box's buttons.
TEST(ScanRule, ABoxsRowsAreScannedAsTheKeysAre)
{
    const UINT lengths[] = {3, 0, 1, 2}; // an empty row has no place in the scan
    const ScanShape shape = rowsScanShape(lengths, 4);
    ASSERT_EQ(shape.rows, 3u);
    const auto lit = [](const ScanState &state) {
        std::vector<UINT> targets;
        for (UINT i = 0; i < 6; ++i) {
            if (scanHighlights(state, i))
                targets.push_back(i);
        }
        return targets;
    };
    ScanState state = scanWaiting(shape, false);
    scanStart(state, 0, STEP);
    EXPECT_EQ(lit(state), (std::vector<UINT>{0, 1, 2}));
    EXPECT_EQ(scanHighlightedRow(state), 0u);
    scanAdvance(state, 1500, STEP);
    EXPECT_EQ(lit(state), std::vector<UINT>{3});
    scanAdvance(state, 2500, STEP);
    EXPECT_EQ(lit(state), (std::vector<UINT>{4, 5}));
    EXPECT_EQ(scanSwitch(state, 2600, STEP), SCAN_NOTHING);
    EXPECT_EQ(scanHighlightedRow(state), SCAN_NOTHING) << "a button, not the row";
    EXPECT_EQ(lit(state), std::vector<UINT>{4});
    scanAdvance(state, 2600 + 1500, STEP);
    EXPECT_EQ(lit(state), std::vector<UINT>{5});
    EXPECT_EQ(scanSwitch(state, 4200, STEP), 5u);
    // Two cycles of three rows, then the pause.
    ScanState paused = scanWaiting(shape, false);
    scanStart(paused, 0, STEP);
    for (DWORD t = 0; t < 7000; t += 30)
        scanAdvance(paused, t, STEP);
    EXPECT_TRUE(scanRunning(paused));
    scanAdvance(paused, 7000, STEP); // 1.5 + 1 + 1 steps a cycle
    EXPECT_FALSE(scanRunning(paused));
}

// Two switches: one steps the highlight on, the other picks; nothing moves by
// itself but the end of a flash, and the rows go round with no pause.
TEST(ScanRule, TwoSwitchesStepAndPick)
{
    ScanState state = scanWaiting(keypadScanShape(), true);
    scanStart(state, 0, STEP);
    EXPECT_FALSE(scanAdvance(state, 60000, STEP)) << "stepped by itself";
    EXPECT_EQ(highlighted(state), row(0));
    for (UINT step = 1; step <= 9; ++step) {
        scanStep(state, 60000 + step, STEP);
        EXPECT_EQ(highlighted(state), row(step % 4)) << "step " << step;
    }
    EXPECT_TRUE(scanRunning(state)) << "paused after two cycles of steps";
    EXPECT_EQ(scanSwitch(state, 70000, STEP), NO_KEY); // row 1 picked: its first key
    scanStep(state, 70001, STEP);
    EXPECT_EQ(highlighted(state), std::vector<UINT>{5});
    EXPECT_EQ(scanSwitch(state, 70002, STEP), 5u);
    scanStep(state, 70003, STEP); // not heard while the pick flashes
    EXPECT_TRUE(highlighted(state).empty());
    EXPECT_TRUE(scanAdvance(state, 70002 + SCAN_FLASH_MS, STEP)) << "the flash did not end";
    EXPECT_EQ(highlighted(state), row(0));
    // Fourteen steps along a row: two passes, and back to the rows.
    scanSwitch(state, 80000, STEP);
    for (UINT step = 0; step < 14; ++step)
        scanStep(state, 80001 + step, STEP);
    EXPECT_EQ(highlighted(state), row(0));
}

// The clock ticks for the scan only while time moves it: a scan that steps
// by itself, or a flash. Stepped by two switches, a highlight that stands
// still needs no tick, whatever the phase.
TEST(ScanRule, OnlyTimeMovesTheScanThatTheClockTicksFor)
{
    const struct Row {
        UINT phase;
        bool stepsBySwitch;
        bool moves;
    } rows[] = {
        {SCAN_WAITING, false, false}, {SCAN_ROWS, false, true},    {SCAN_KEYS, false, true},
        {SCAN_FLASH, false, true},    {SCAN_PAUSED, false, false}, {SCAN_WAITING, true, false},
        {SCAN_ROWS, true, false},     {SCAN_KEYS, true, false},    {SCAN_FLASH, true, true},
        {SCAN_PAUSED, true, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message()
                     << "phase " << r.phase << ", two switches " << r.stepsBySwitch);
        ScanState state = scanWaiting(keypadScanShape(), r.stepsBySwitch);
        state.phase = r.phase;
        EXPECT_EQ(scanMovesByItself(state), r.moves);
    }
    // And so through the rule's own steps: two switches started, stepped and picking.
    ScanState two = scanWaiting(keypadScanShape(), true);
    scanStart(two, 0, STEP);
    EXPECT_FALSE(scanMovesByItself(two)) << "the first row, waiting for a step";
    scanStep(two, 10, STEP);
    EXPECT_FALSE(scanMovesByItself(two)) << "stepped to the second row";
    scanSwitch(two, 20, STEP);
    scanSwitch(two, 30, STEP);
    EXPECT_TRUE(scanMovesByItself(two)) << "the pick's flash ends by time";
    scanAdvance(two, 30 + SCAN_FLASH_MS, STEP);
    EXPECT_FALSE(scanMovesByItself(two)) << "back on the first row after the flash";
}

TEST(SwitchKeys, EachChoiceHasItsKeys)
{
    const struct Row {
        UINT choice;
        UINT step, pick;
    } rows[] = {
        {SWITCH_SPACE, VK_SPACE, VK_SPACE},  {SWITCH_ENTER, VK_RETURN, VK_RETURN},
        {SWITCH_INSERT, VK_INSERT, VK_INSERT}, {SWITCH_TWO, VK_SPACE, VK_RETURN},
        {7, VK_SPACE, VK_SPACE},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.choice);
        EXPECT_EQ(switchKeysOf(r.choice).step, r.step);
        EXPECT_EQ(switchKeysOf(r.choice).pick, r.pick);
    }
}

// A switch key down again with no release between: a repeat while it comes
// within the keyboard's delay, else a new press whose release was lost.
TEST(SwitchKeys, ARepeatComesWithinTheKeyboardsDelay)
{
    EXPECT_TRUE(isSwitchRepeat(1000, 1000, 750));
    EXPECT_TRUE(isSwitchRepeat(1000, 1750, 750));
    EXPECT_FALSE(isSwitchRepeat(1000, 1751, 750));
    EXPECT_FALSE(isSwitchRepeat(1000, 4000, 750));
    EXPECT_TRUE(isSwitchRepeat(0xFFFFFF00u, 0x100, 750)) << "across the tick count's wrap";
}

// What the hook sees of one switch key, one event at a time: a key going down
// or up (its time), or the hook going in afresh with the key down or up for
// the applications. Between two events the hook may have been out, and what
// happened then is told only by that key state.
enum SwitchEvent { KEY_DOWN, KEY_UP, RENEWED_DOWN, RENEWED_UP };
struct SwitchStep {
    SwitchEvent event;
    DWORD time;
    UINT verdict = 0; // for a key's event
};
constexpr DWORD KEYBOARD_DELAY = 500;

std::vector<UINT> runSwitchTrack(const std::vector<SwitchStep> &steps)
{
    SwitchTrack track = {};
    std::vector<UINT> verdicts;
    for (const SwitchStep &step : steps) {
        if (step.event == RENEWED_DOWN || step.event == RENEWED_UP)
            renewSwitchTrack(track, step.event == RENEWED_DOWN);
        else
            verdicts.push_back(
                trackSwitchKey(track, step.event == KEY_DOWN, step.time, KEYBOARD_DELAY));
    }
    return verdicts;
}

std::vector<UINT> verdictsOf(const std::vector<SwitchStep> &steps)
{
    std::vector<UINT> verdicts;
    for (const SwitchStep &step : steps) {
        if (step.event == KEY_DOWN || step.event == KEY_UP)
            verdicts.push_back(step.verdict);
    }
    return verdicts;
}

// A release lost while the hook was out leaves nothing behind: no key stuck
// down for the applications, no press taken for a repeat, and a key of
// theirs never taken from them.
TEST(SwitchKeys, ALostReleaseLeavesNoMark)
{
    const UINT P = SWITCH_PASSES, S = SWITCH_SWALLOWED, X = SWITCH_PRESSED;
    const struct Row {
        const char *name;
        std::vector<SwitchStep> steps;
    } rows[] = {
        {"a press and its release, and a quick press again",
         {{KEY_DOWN, 0, X}, {KEY_UP, 100, S}, {KEY_DOWN, 250, X}, {KEY_UP, 300, S}}},
        // Out: the release and a press again went by to the application.
        {"swallowed, then released and pressed again while the hook was out",
         {{KEY_DOWN, 0, X}, {RENEWED_DOWN, 300}, {KEY_UP, 400, P}, {KEY_DOWN, 450, X},
          {KEY_UP, 500, S}}},
        // Out: the release went by; the next press comes within the delay.
        {"swallowed, released while the hook was out, pressed soon after",
         {{KEY_DOWN, 0, X}, {RENEWED_UP, 100}, {KEY_DOWN, 200, X}, {KEY_UP, 250, S}}},
        {"swallowed, released while the hook was out, pressed long after",
         {{KEY_DOWN, 0, X}, {RENEWED_UP, 2000}, {KEY_DOWN, 2100, X}, {KEY_UP, 2200, S}}},
        // Held as the hook went in afresh, and its first repeat at the delay.
        {"swallowed and held across a renewal within the delay",
         {{KEY_DOWN, 0, X}, {RENEWED_UP, 100}, {KEY_DOWN, 520, S}, {KEY_DOWN, 560, S},
          {KEY_UP, 600, S}, {KEY_DOWN, 700, X}}},
        {"held before the hook went in",
         {{RENEWED_DOWN, 0}, {KEY_DOWN, 40, P}, {KEY_UP, 100, P}, {KEY_DOWN, 300, X},
          {KEY_UP, 350, S}}},
        // Out: the application's key went up.
        {"the application's, released while the hook was out",
         {{RENEWED_DOWN, 0}, {RENEWED_UP, 2000}, {KEY_DOWN, 2100, X}, {KEY_UP, 2150, S}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(runSwitchTrack(row.steps), verdictsOf(row.steps));
    }
}

// A switch held past the keyboard's repeat delay is one press, whatever the
// rate of its repeats and however often the hook goes in afresh meanwhile.
TEST(SwitchKeys, ASwitchHeldPastTheRepeatDelayIsOnePress)
{
    const struct Row {
        const char *name;
        DWORD firstRepeat;
        DWORD interval;
    } rows[] = {
        {"the system's delay, 30 a second", KEYBOARD_DELAY, 33},
        {"as X repeats it: 660 ms, 25 a second", 660, 40},
        {"2.5 a second", KEYBOARD_DELAY + 100, 400},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        std::vector<SwitchStep> steps = {{KEY_DOWN, 5000, SWITCH_PRESSED}};
        DWORD renewal = 5000 + 150; // within the delay, and every 2 s after
        for (DWORD t = 5000 + row.firstRepeat; t < 5000 + 6000; t += row.interval) {
            for (; renewal < t; renewal += SWITCH_HOOK_RENEW_MS)
                steps.push_back({RENEWED_UP, renewal, 0});
            steps.push_back({KEY_DOWN, t, SWITCH_SWALLOWED});
        }
        steps.push_back({KEY_UP, 5000 + 6000, SWITCH_SWALLOWED});
        steps.push_back({KEY_DOWN, 5000 + 6100, SWITCH_PRESSED});
        EXPECT_EQ(runSwitchTrack(steps), verdictsOf(steps));
    }
}

// The hook's thread left behind, that did not end when asked, and the one
// started after it: only the acting thread's mark says a hook is in, and
// neither can take or clear the other's.
TEST(SwitchKeys, OnlyTheActingHookThreadsMarkCounts)
{
    const LONG OLD = 100, NEW = 200;
    EXPECT_EQ(hookMarkAfterIn(0, NEW, NEW), NEW);
    EXPECT_TRUE(hookMarkShowsIn(NEW, NEW));
    EXPECT_EQ(hookMarkAfterIn(NEW, OLD, NEW), NEW) << "the old thread took the new one's mark";
    EXPECT_EQ(hookMarkAfterIn(0, OLD, 0), 0) << "the old thread marked with none acting";
    EXPECT_EQ(hookMarkAfterOut(NEW, OLD), NEW) << "the old thread cleared the new one's mark";
    EXPECT_EQ(hookMarkAfterOut(NEW, NEW), 0);
    EXPECT_EQ(hookMarkAfterIn(OLD, NEW, NEW), NEW) << "a mark left behind stood in the way";
    EXPECT_FALSE(hookMarkShowsIn(OLD, NEW)) << "a mark left behind counted";
    EXPECT_FALSE(hookMarkShowsIn(OLD, 0)) << "a mark counted with no thread acting";
    EXPECT_FALSE(hookMarkShowsIn(0, 0));
}

// ---- keeping a new way of typing ----

TEST(ConfirmRule, ANewWayOfTypingOrALiveSwitchNeedsAKeep)
{
    const struct Row {
        UINT keptMode, keptSwitch, mode, switchChoice;
        bool needed;
    } rows[] = {
        {TYPING_REST, SWITCH_SPACE, TYPING_CLICK, SWITCH_SPACE, true},
        {TYPING_CLICK, SWITCH_SPACE, TYPING_REST, SWITCH_SPACE, true},
        {TYPING_REST, SWITCH_SPACE, TYPING_SCAN, SWITCH_SPACE, true},
        {TYPING_SCAN, SWITCH_SPACE, TYPING_SCAN, SWITCH_ENTER, true},
        {TYPING_SCAN, SWITCH_SPACE, TYPING_SCAN, SWITCH_TWO, true},
        // A switch chosen while it types nothing is proven once scanning is chosen.
        {TYPING_CLICK, SWITCH_SPACE, TYPING_CLICK, SWITCH_INSERT, false},
        {TYPING_REST, SWITCH_ENTER, TYPING_REST, SWITCH_SPACE, false},
        {TYPING_SCAN, SWITCH_ENTER, TYPING_SCAN, SWITCH_ENTER, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&r - rows));
        EXPECT_EQ(confirmNeeded(r.keptMode, r.keptSwitch, r.mode, r.switchChoice), r.needed);
    }
}

// Keep keeps only when pressed by the new way: a click for clicking, a rest for
// resting, the switch key for scanning; the keypad's button, a switch in every
// choice, for scanning with the switch that was kept.
TEST(ConfirmRule, KeepIsPressedByTheNewWay)
{
    const struct Row {
        UINT mode, switchChoice; // chosen over resting with Space
        UINT means;
        bool kept;
    } rows[] = {
        {TYPING_CLICK, SWITCH_SPACE, PRESS_BY_CLICK, true},
        {TYPING_CLICK, SWITCH_SPACE, PRESS_BY_REST, false},
        {TYPING_CLICK, SWITCH_SPACE, PRESS_BY_SWITCH_KEY, false},
        {TYPING_SCAN, SWITCH_SPACE, PRESS_BY_SWITCH_KEY, true},
        {TYPING_SCAN, SWITCH_SPACE, PRESS_BY_SWITCH_BUTTON, true},
        {TYPING_SCAN, SWITCH_SPACE, PRESS_BY_REST, false},
        {TYPING_SCAN, SWITCH_SPACE, PRESS_BY_CLICK, false},
        {TYPING_SCAN, SWITCH_ENTER, PRESS_BY_SWITCH_KEY, true},
        {TYPING_SCAN, SWITCH_ENTER, PRESS_BY_SWITCH_BUTTON, false},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&r - rows));
        Confirmation state = confirmNothing();
        confirmChoice(state, TYPING_REST, SWITCH_SPACE, r.mode, r.switchChoice, 1000);
        ASSERT_TRUE(state.pending);
        EXPECT_EQ(confirmKeptBy(state, r.means), r.kept);
    }
    // From clicking to resting: only a rest.
    Confirmation state = confirmNothing();
    confirmChoice(state, TYPING_CLICK, SWITCH_SPACE, TYPING_REST, SWITCH_SPACE, 0);
    EXPECT_TRUE(confirmKeptBy(state, PRESS_BY_REST));
    EXPECT_FALSE(confirmKeptBy(state, PRESS_BY_CLICK));
    EXPECT_FALSE(confirmKeptBy(confirmNothing(), PRESS_BY_CLICK)) << "nothing to keep";
}

// The time runs from the latest choice; going back to what was kept leaves
// nothing to keep, and what was kept stays what comes back.
TEST(ConfirmRule, FifteenSecondsFromTheLatestChoice)
{
    Confirmation state = confirmNothing();
    confirmChoice(state, TYPING_REST, SWITCH_SPACE, TYPING_SCAN, SWITCH_SPACE, 1000);
    EXPECT_EQ(confirmSecondsLeft(state, 1000), 15u);
    EXPECT_EQ(confirmSecondsLeft(state, 1001), 15u);
    EXPECT_EQ(confirmSecondsLeft(state, 14999), 2u);
    EXPECT_EQ(confirmSecondsLeft(state, 15000), 1u);
    EXPECT_EQ(confirmSecondsLeft(state, 15999), 1u);
    EXPECT_FALSE(confirmExpired(state, 15999));
    EXPECT_TRUE(confirmExpired(state, 16000));
    EXPECT_EQ(confirmSecondsLeft(state, 16000), 0u);

    confirmChoice(state, TYPING_SCAN, SWITCH_SPACE, TYPING_SCAN, SWITCH_ENTER, 10000);
    EXPECT_TRUE(state.pending);
    EXPECT_EQ(state.keptMode, UINT(TYPING_REST)) << "what was kept is what comes back";
    EXPECT_EQ(state.keptSwitch, UINT(SWITCH_SPACE));
    EXPECT_FALSE(confirmExpired(state, 16000)) << "the time did not start again";
    EXPECT_TRUE(confirmExpired(state, 25000));

    confirmChoice(state, TYPING_SCAN, SWITCH_ENTER, TYPING_REST, SWITCH_SPACE, 20000);
    EXPECT_FALSE(state.pending) << "back to what was kept: nothing to keep";
    EXPECT_FALSE(confirmExpired(state, 90000));
}

// Two switches are kept only by both: the one that steps must have gone down
// since the choice, then the one that picks keeps. Keep's row comes first, so
// the picking switch alone could reach it. The keypad's button picks too, but
// proves no new switch key.
TEST(ConfirmRule, TwoSwitchesAreKeptOnlyByBoth)
{
    const struct Row {
        UINT keptMode, keptSwitch, mode, switchChoice;
        bool stepped;
        UINT means;
        bool kept;
    } rows[] = {
        // Scanning with Enter, two switches chosen.
        {TYPING_SCAN, SWITCH_ENTER, TYPING_SCAN, SWITCH_TWO, false, PRESS_BY_SWITCH_KEY, false},
        {TYPING_SCAN, SWITCH_ENTER, TYPING_SCAN, SWITCH_TWO, true, PRESS_BY_SWITCH_KEY, true},
        {TYPING_SCAN, SWITCH_ENTER, TYPING_SCAN, SWITCH_TWO, true, PRESS_BY_SWITCH_BUTTON, false},
        {TYPING_SCAN, SWITCH_ENTER, TYPING_SCAN, SWITCH_TWO, true, PRESS_BY_CLICK, false},
        // Scanning with two switches chosen by a resting user who had them.
        {TYPING_REST, SWITCH_TWO, TYPING_SCAN, SWITCH_TWO, false, PRESS_BY_SWITCH_BUTTON, false},
        {TYPING_REST, SWITCH_TWO, TYPING_SCAN, SWITCH_TWO, false, PRESS_BY_SWITCH_KEY, false},
        {TYPING_REST, SWITCH_TWO, TYPING_SCAN, SWITCH_TWO, true, PRESS_BY_SWITCH_BUTTON, true},
        {TYPING_REST, SWITCH_TWO, TYPING_SCAN, SWITCH_TWO, true, PRESS_BY_REST, false},
        {TYPING_CLICK, SWITCH_SPACE, TYPING_SCAN, SWITCH_TWO, true, PRESS_BY_SWITCH_KEY, true},
        // From two switches to one: the one alone keeps it.
        {TYPING_SCAN, SWITCH_TWO, TYPING_SCAN, SWITCH_SPACE, false, PRESS_BY_SWITCH_KEY, true},
        {TYPING_SCAN, SWITCH_TWO, TYPING_SCAN, SWITCH_ENTER, false, PRESS_BY_SWITCH_KEY, true},
        // Away from scanning, no switch is asked for.
        {TYPING_SCAN, SWITCH_TWO, TYPING_CLICK, SWITCH_TWO, false, PRESS_BY_CLICK, true},
        {TYPING_SCAN, SWITCH_TWO, TYPING_REST, SWITCH_TWO, false, PRESS_BY_REST, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&r - rows));
        Confirmation state = confirmNothing();
        confirmChoice(state, r.keptMode, r.keptSwitch, r.mode, r.switchChoice, 1000);
        ASSERT_TRUE(state.pending);
        if (r.stepped)
            confirmStepped(state);
        EXPECT_EQ(confirmKeptBy(state, r.means), r.kept);
    }
    // A step proves nothing of a later choice, nor with nothing waiting.
    Confirmation state = confirmNothing();
    confirmStepped(state);
    EXPECT_FALSE(state.stepped);
    confirmChoice(state, TYPING_SCAN, SWITCH_ENTER, TYPING_SCAN, SWITCH_TWO, 1000);
    EXPECT_FALSE(confirmKeptBy(state, PRESS_BY_SWITCH_KEY)) << "the step came before the choice";
    confirmStepped(state);
    confirmChoice(state, TYPING_SCAN, SWITCH_TWO, TYPING_SCAN, SWITCH_TWO, 2000);
    EXPECT_FALSE(confirmKeptBy(state, PRESS_BY_SWITCH_KEY))
        << "the step came before the latest choice";
}

// A command from outside the box (a script, say) while a choice waits: what
// it sets is kept as it is at once, and stored by its caller; the wait goes on
// only while the box's choice of the other setting still needs a Keep. So when
// the time runs out, what comes back is what is stored.
TEST(ConfirmRule, ACommandDuringTheWaitIsKept)
{
    const struct Row {
        UINT keptMode, keptSwitch, mode, switchChoice; // before and as chosen in the box
        bool typing; // the command's: a way of typing, else a switch
        UINT value;
        bool pending;
        UINT nowKeptMode, nowKeptSwitch, nowMode, nowSwitch;
    } rows[] = {
        {TYPING_CLICK, SWITCH_SPACE, TYPING_REST, SWITCH_SPACE, true, TYPING_SCAN, false,
         TYPING_SCAN, SWITCH_SPACE, TYPING_SCAN, SWITCH_SPACE},
        {TYPING_CLICK, SWITCH_SPACE, TYPING_REST, SWITCH_SPACE, true, TYPING_REST, false,
         TYPING_REST, SWITCH_SPACE, TYPING_REST, SWITCH_SPACE},
        {TYPING_REST, SWITCH_SPACE, TYPING_SCAN, SWITCH_SPACE, true, TYPING_CLICK, false,
         TYPING_CLICK, SWITCH_SPACE, TYPING_CLICK, SWITCH_SPACE},
        // A switch set while the box's way of typing waits: the way still waits.
        {TYPING_REST, SWITCH_SPACE, TYPING_SCAN, SWITCH_SPACE, false, SWITCH_INSERT, true,
         TYPING_REST, SWITCH_INSERT, TYPING_SCAN, SWITCH_INSERT},
        {TYPING_CLICK, SWITCH_SPACE, TYPING_REST, SWITCH_SPACE, false, SWITCH_ENTER, true,
         TYPING_CLICK, SWITCH_ENTER, TYPING_REST, SWITCH_ENTER},
        // Scanning set while the box's new switch waits: the switch still waits.
        {TYPING_SCAN, SWITCH_ENTER, TYPING_SCAN, SWITCH_TWO, true, TYPING_SCAN, true, TYPING_SCAN,
         SWITCH_ENTER, TYPING_SCAN, SWITCH_TWO},
        {TYPING_SCAN, SWITCH_ENTER, TYPING_SCAN, SWITCH_TWO, false, SWITCH_ENTER, false,
         TYPING_SCAN, SWITCH_ENTER, TYPING_SCAN, SWITCH_ENTER},
        // Resting set: the box's new switch types nothing, and needs no Keep.
        {TYPING_SCAN, SWITCH_ENTER, TYPING_SCAN, SWITCH_TWO, true, TYPING_REST, false, TYPING_REST,
         SWITCH_ENTER, TYPING_REST, SWITCH_TWO},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(testing::Message() << "row " << (&r - rows));
        Confirmation state = confirmNothing();
        confirmChoice(state, r.keptMode, r.keptSwitch, r.mode, r.switchChoice, 1000);
        ASSERT_TRUE(state.pending);
        confirmStepped(state);
        confirmCommanded(state, r.typing, r.value);
        EXPECT_EQ(state.pending, r.pending);
        EXPECT_EQ(state.keptMode, r.nowKeptMode);
        EXPECT_EQ(state.keptSwitch, r.nowKeptSwitch);
        EXPECT_EQ(state.mode, r.nowMode);
        EXPECT_EQ(state.switchChoice, r.nowSwitch);
        // The time to keep what still waits runs on from the box's choice.
        EXPECT_EQ(confirmSecondsLeft(state, 1000), r.pending ? 15u : 0u);
        EXPECT_EQ(confirmExpired(state, 16000), r.pending);
        if (!r.typing && r.nowMode == TYPING_SCAN && r.pending) {
            EXPECT_FALSE(state.stepped) << "a step of the switch before it proves nothing";
        }
    }
    // With nothing waiting, a command leaves nothing to keep.
    Confirmation state = confirmNothing();
    confirmCommanded(state, true, TYPING_SCAN);
    EXPECT_FALSE(state.pending);
}

// The box's countdown as its timer sees it, every 250 ms from a choice made
// just before the millisecond count wraps: each whole second from 15 down to
// 1 is shown in turn for a second, and the tick at 15 s goes back.
TEST(ConfirmRule, TheCountdownShowsEachSecondThenGoesBackAtFifteen)
{
    constexpr DWORD CHOSEN = 0xFFFFF000u; // the count wraps 4096 ms later
    constexpr DWORD TIMER_MS = 250;
    Confirmation state = confirmNothing();
    confirmChoice(state, TYPING_CLICK, SWITCH_SPACE, TYPING_REST, SWITCH_SPACE, CHOSEN);
    std::vector<UINT> shown;
    std::vector<DWORD> firstShown; // ms after the choice
    DWORD wentBack = 0;
    for (DWORD after = 0; after <= 20000; after += TIMER_MS) {
        const DWORD now = CHOSEN + after;
        if (confirmExpired(state, now)) {
            wentBack = after;
            break;
        }
        const UINT left = confirmSecondsLeft(state, now);
        if (shown.empty() || shown.back() != left) {
            shown.push_back(left);
            firstShown.push_back(after);
        }
    }
    std::vector<UINT> seconds;
    for (UINT s = 15; s >= 1; --s)
        seconds.push_back(s);
    EXPECT_EQ(shown, seconds);
    for (size_t i = 0; i < firstShown.size(); ++i)
        EXPECT_EQ(firstShown[i], DWORD(i) * 1000) << shown[i] << " s";
    EXPECT_EQ(wentBack, CONFIRM_MS);
}

} // namespace
