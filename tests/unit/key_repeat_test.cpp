#include <gtest/gtest.h>

#include "input/click_work.h"
#include "input/key_repeat.h"

namespace {

// The system's two keyboard settings as the held key's timing: the delay in
// quarter seconds, the rate in even steps from about 2.5 to 30 a second.
TEST(KeyRepeat, TimingFollowsTheSystemsKeyboardDelayAndSpeed)
{
    const struct Row {
        UINT delaySetting, speedSetting;
        UINT delayMs, intervalMs;
    } rows[] = {
        {0, 31, 250, 33}, // the quickest: 30 a second
        {1, 31, 500, 33}, // the system's usual setting
        {2, 31, 750, 33},           {3, 31, 1000, 33},
        {1, 0, 500, 400},  // the slowest: 2.5 a second
        {1, 1, 500, 295},  // 3.4 a second
        {1, 15, 500, 63},  // 15.8 a second
        {1, 16, 500, 60},  // 16.7 a second
        {1, 20, 500, 49},  // 20.3 a second
        {1, 30, 500, 34},  // 29.1 a second
        {4, 31, 1000, 33}, // out of range: the largest
        {0xFFFFFFFF, 32, 1000, 33}, {0, 1000, 250, 33},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message()
                     << "delay " << row.delaySetting << " speed " << row.speedSetting);
        const KeyRepeatTiming timing = keyRepeatTiming(row.delaySetting, row.speedSetting);
        EXPECT_EQ(timing.delayMs, row.delayMs);
        EXPECT_EQ(timing.intervalMs, row.intervalMs);
    }
}

// While a click is handled, what another thread sends to act on the keypad
// waits; what the keypad's own thread sends or posts, and what only shows it, runs.
TEST(ClickWork, MessagesFromOtherThreadsThatActOnTheKeypadWaitForTheClick)
{
    const struct Row {
        const char *name;
        UINT message;
        bool busy;
        DWORD sendKind;
        bool waits;
    } rows[] = {
        {"button-up sent", WM_LBUTTONUP, true, ISMEX_SEND, true},
        {"button-down sent", WM_LBUTTONDOWN, true, ISMEX_SEND, true},
        {"right button sent", WM_RBUTTONUP, true, ISMEX_SEND, true},
        {"body pressed", WM_NCLBUTTONDOWN, true, ISMEX_SEND, true},
        {"command sent", WM_COMMAND, true, ISMEX_SEND, true},
        {"command notified", WM_COMMAND, true, ISMEX_NOTIFY, true},
        {"command with a callback", WM_COMMAND, true, ISMEX_CALLBACK, true},
        {"command replied to", WM_COMMAND, true, ISMEX_SEND | ISMEX_REPLIED, true},
        {"close sent", WM_CLOSE, true, ISMEX_SEND, true},
        {"system close sent", WM_SYSCOMMAND, true, ISMEX_SEND, true},
        {"destroy sent", WM_DESTROY, true, ISMEX_SEND, true},
        {"no click: button-up sent", WM_LBUTTONUP, false, ISMEX_SEND, false},
        {"no click: command sent", WM_COMMAND, false, ISMEX_SEND, false},
        {"own thread's command", WM_COMMAND, true, ISMEX_NOSEND, false},
        {"own thread's button-up", WM_LBUTTONUP, true, ISMEX_NOSEND, false},
        {"hit test sent", WM_NCHITTEST, true, ISMEX_SEND, false},
        {"paint", WM_PAINT, true, ISMEX_SEND, false},
        {"text asked", WM_GETTEXT, true, ISMEX_SEND, false},
        {"session ends", WM_ENDSESSION, true, ISMEX_SEND, false},
        {"activation", WM_MOUSEACTIVATE, true, ISMEX_SEND, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(waitsForClick(row.message, row.busy, row.sendKind), row.waits);
    }
}

} // namespace
