// The keypad's first show never activates it, minimized or not.
#include <gtest/gtest.h>

#include "app/startup.h"

namespace {

// Two results cover all the rows: a minimizing command or a set flag gives SW_SHOWMINNOACTIVE, and
// the rest give SW_SHOWNOACTIVATE, so even SW_HIDE shows the window and SW_SHOWMAXIMIZED does not
// maximize it.
TEST(FirstShow, NeverActivatesAndMinimizesWhenAskedOrBuiltTo)
{
    const struct Row {
        int given;
        // Either input is enough to minimize: true turns SW_SHOWNORMAL into SW_SHOWMINNOACTIVE,
        // while false leaves a given SW_MINIMIZE minimized.
        bool startsMinimized;
        int shown;
    } rows[] = {
        {SW_SHOWNORMAL, false, SW_SHOWNOACTIVATE},
        {SW_SHOW, false, SW_SHOWNOACTIVATE},
        {SW_SHOWDEFAULT, false, SW_SHOWNOACTIVATE},
        {SW_SHOWMAXIMIZED, false, SW_SHOWNOACTIVATE},
        {SW_RESTORE, false, SW_SHOWNOACTIVATE},
        {SW_SHOWNA, false, SW_SHOWNOACTIVATE},
        {SW_HIDE, false, SW_SHOWNOACTIVATE},
        {SW_SHOWMINIMIZED, false, SW_SHOWMINNOACTIVE},
        {SW_MINIMIZE, false, SW_SHOWMINNOACTIVE},
        {SW_SHOWMINNOACTIVE, false, SW_SHOWMINNOACTIVE},
        {SW_FORCEMINIMIZE, false, SW_SHOWMINNOACTIVE},
        {SW_SHOWNORMAL, true, SW_SHOWMINNOACTIVE},
        {SW_SHOWMAXIMIZED, true, SW_SHOWMINNOACTIVE},
        {SW_SHOWMINIMIZED, true, SW_SHOWMINNOACTIVE},
    };
    for (const Row &row : rows) {
        // Rows have no name, so the trace identifies a failing one by its two inputs.
        SCOPED_TRACE(testing::Message() << "show command " << row.given << ", starts minimized "
                                        << row.startsMinimized);
        EXPECT_EQ(firstShowCommand(row.given, row.startsMinimized), row.shown);
    }
}

} // namespace
