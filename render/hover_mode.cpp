#include "render/hover_mode.h"

bool effectsEnabled;
UINT hoverMode;

UINT nextHoverMode(HoverEvent event, UINT mode, bool effects)
{
    if (!effects)
        return HOVER_OFF; // every writer writes 0 while the effects are off
    switch (event) {
    case HOVER_AT_START:
        return HOVER_AWAY;
    case HOVER_ON_BODY_HIT:
        return HOVER_BODY;
    case HOVER_ON_KEY_HIT:
        return HOVER_KEY;
    case HOVER_POINTER_OUTSIDE:
        return HOVER_AWAY;
    case HOVER_POINTER_INSIDE:
        // Only a hit test over the body takes the pointer off a key.
        return mode == HOVER_KEY ? HOVER_KEY : HOVER_BODY;
    }
    return mode;
}
