#include <gtest/gtest.h>

#include "keypad_fixture.h"

#include "input/key_windows.h"
#include "keys/key_table.h"

namespace {

using KeyIndex = KeypadTest;

// Any program may write a window's user data; a key window must never index
// past the key table because of it.
TEST_F(KeyIndex, ForeignUserDataReadsAsTheFirstKey)
{
    makeKeypad();
    restoreKeypad();
    stopClock();
    HWND key = keyTable[9].window;
    ASSERT_EQ(keyIndexFromWindow(key), 9u);
    for (LONG_PTR foreign : {LONG_PTR{28}, LONG_PTR{100000}, LONG_PTR{-1}}) {
        SCOPED_TRACE(foreign);
        SetWindowLongPtrW(key, GWLP_USERDATA, foreign);
        EXPECT_EQ(keyIndexFromWindow(key), 0u);
        SendMessageW(key, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(5, 5));
        EXPECT_EQ(keyTable[0].anim, static_cast<UINT>(ANIM_PRESSED));
        ReleaseCapture(); // the press ends, typing nothing, before the next
        keyTable[0].anim = ANIM_IDLE;
    }
}

} // namespace
