// What typing without a click shows on a key, over its face: the progress of a
// rest, the scan's highlight and the flash of a key the switch picked.
#pragma once

#include <windows.h>

#include "keys/key_table.h"

struct KeyMark {
    UINT restProgress; // thousandths of a rest; 0 shows none
    bool highlighted;  // in the scan: assistive programs see it hot-tracked
    bool flashing;     // just picked by the switch
};

extern KeyMark keyMarks[KEY_COUNT];

// Sets a key's mark; a change is noted for the clock, which shows the key anew.
void setKeyMark(UINT index, const KeyMark &mark);
// The keys whose marks changed since the last call, a bit each by index.
UINT32 takeChangedMarks();
// Every mark off.
void clearKeyMarks();
