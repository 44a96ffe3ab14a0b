/*
 * Turns timed pointer samples into single key presses. The caller keeps one RestState, begun with
 * restStart, and passes it to stepRest with the time since the last step. Time builds up on one
 * key, pauses during a short slip, and at the full rest moves the key to spent, which blocks a
 * repeat; restClicked sets the same block.
 */
#include "keys/rest_rule.h"

#include "keys/key_table.h"

RestState restStart() { return {NO_KEY, 0, 0, NO_KEY, 0, NO_KEY}; }

DWORD restNeededMs(UINT key, DWORD restMs) { return isCommandKey(key) ? 2 * restMs : restMs; }

namespace {

// Leaves spent alone, so dropping a rest never frees a key that has typed.
void dropRest(RestState &state)
{
    state.key = NO_KEY;
    state.restedMs = 0;
    state.awayMs = 0;
    state.next = NO_KEY;
    state.nextMs = 0;
}

UINT progressOf(const RestState &state, DWORD restMs)
{
    if (state.key == NO_KEY || state.restedMs <= REST_LOCK_ON_MS)
        return 0;
    // With restMs 1000 on a typing key, span is 750; 625 ms rested gives 375 * 1000 / 750 = 500.
    // The cap also keeps a span of 0 from dividing.
    const DWORD span = restNeededMs(state.key, restMs) - REST_LOCK_ON_MS;
    const DWORD done = state.restedMs - REST_LOCK_ON_MS;
    return done >= span ? REST_PROGRESS_FULL - 1 : done * REST_PROGRESS_FULL / span;
}

} // namespace

RestStep stepRest(RestState &state, UINT under, DWORD elapsedMs, DWORD restMs, bool allowed)
{
    RestStep step = {NO_KEY, 0, false};
    if (!allowed) {
        // Nothing is known of the pointer meanwhile: a key that typed stays spent.
        dropRest(state);
        step.waiting = state.spent != NO_KEY;
        return step;
    }
    if (state.spent != NO_KEY && under != state.spent)
        state.spent = NO_KEY; // left: the key may type again
    if (under != NO_KEY && under == state.spent) {
        dropRest(state);
        step.waiting = true; // until the pointer leaves it
        return step;
    }

    if (under != NO_KEY && under == state.key) {
        state.restedMs += elapsedMs;
        state.awayMs = 0;
        state.next = NO_KEY;
        state.nextMs = 0;
    } else if (state.key != NO_KEY) {
        state.awayMs += elapsedMs;
        // Changing neighbours restarts nextMs, while awayMs runs on.
        if (under != NO_KEY && under != state.next) {
            state.next = under;
            state.nextMs = elapsedMs;
        } else if (under == NO_KEY) {
            state.next = NO_KEY;
            state.nextMs = 0;
        } else {
            state.nextMs += elapsedMs;
        }
        // A slip ends when its time is up or the pointer has settled on another key.
        if (state.awayMs >= REST_SLIP_MS || state.nextMs >= REST_LOCK_ON_MS) {
            // Saved before dropRest clears them: the new key keeps the time it has already earned.
            const UINT next = state.next;
            const DWORD nextMs = state.nextMs;
            dropRest(state);
            state.key = next;
            state.restedMs = nextMs;
        }
    } else if (under != NO_KEY) {
        state.key = under;
        state.restedMs = elapsedMs;
    }

    // Time held through a slip cannot press while the pointer is away.
    if (state.key != NO_KEY && state.awayMs == 0 &&
        state.restedMs >= restNeededMs(state.key, restMs)) {
        step.press = state.key;
        state.spent = state.key;
        dropRest(state);
        step.waiting = true;
        return step;
    }
    step.progress = progressOf(state, restMs);
    step.waiting = state.key != NO_KEY || state.spent != NO_KEY;
    return step;
}

void restClicked(RestState &state, UINT key)
{
    dropRest(state);
    state.spent = key;
}
