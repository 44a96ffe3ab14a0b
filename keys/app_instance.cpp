/*
 * Holds the one module handle that the glyph loading reads its bitmaps through.
 */
#include "keys/app_instance.h"

HINSTANCE appInstance;
