// The hotkey's rule: a hidden or minimized keypad comes back, a shown one is
// minimized, and one whose box is open stays as it is.
#include <gtest/gtest.h>

#include "app/keypad_hotkey.h"

namespace {

TEST(HotkeyRule, AShownKeypadWithABoxOpenStaysAsItIs)
{
    struct Row {
        bool hidden;
        bool boxOpen;
        HotkeyAction action;
    } rows[] = {
        {true, false, HOTKEY_SHOWS},
        {false, false, HOTKEY_MINIMIZES},
        {false, true, HOTKEY_DOES_NOTHING},
        // A box opened for a hidden keypad: the keypad comes back to it.
        {true, true, HOTKEY_SHOWS},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(testing::Message() << "hidden " << row.hidden << ", box " << row.boxOpen);
        EXPECT_EQ(hotkeyAction(row.hidden, row.boxOpen), row.action);
    }
}

} // namespace
