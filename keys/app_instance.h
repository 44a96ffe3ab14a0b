// The module the program runs from: its resources hold the glyphs, the skin,
// the icons and the About box.
#pragma once

#include <windows.h>

// Set once at start, before anything is loaded.
extern HINSTANCE appInstance;
