#include "app/start_with_windows.h"

#include <windows.h>

// Placeholder until the Run value module lands.
bool startsWithWindows() { return false; }
bool setStartWithWindows(bool) { return false; }
