/*
 * Stores the marks and gathers changes as bits until takeChangedMarks hands them over and clears
 * them.
 */
#include "keys/key_marks.h"

KeyMark keyMarks[KEY_COUNT];

namespace {

UINT32 changedMarks;

bool sameMark(const KeyMark &a, const KeyMark &b)
{
    return a.restProgress == b.restProgress && a.highlighted == b.highlighted &&
           a.flashing == b.flashing;
}

} // namespace

void setKeyMark(UINT index, const KeyMark &mark)
{
    // An equal mark sets no bit, so callers may rewrite all keys on each step.
    if (index >= KEY_COUNT || sameMark(keyMarks[index], mark))
        return;
    keyMarks[index] = mark;
    changedMarks |= 1u << index;
}

UINT32 takeChangedMarks()
{
    const UINT32 changed = changedMarks;
    changedMarks = 0;
    return changed;
}

void clearKeyMarks()
{
    // Goes through setKeyMark so that only keys that lose a mark are noted as changed.
    for (UINT i = 0; i < KEY_COUNT; ++i)
        setKeyMark(i, KeyMark{});
}
