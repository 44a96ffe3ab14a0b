// Starting with Windows: the program's own path, quoted, under the user's Run key.
#pragma once

bool startsWithWindows();
bool setStartWithWindows(bool on);
