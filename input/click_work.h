// A click is one piece of work: what another program sends to the keypad or a
// key while a click is being handled runs after it, not inside it.
#pragma once

#include <windows.h>

// Marks the work of a click (press, release, repeat); calls nest.
void beginClickWork();
void endClickWork();
bool clickInProgress();

// Whether a message would act on the keypad or a key: a button message, a command,
// a close or a destruction.
bool actsOnKeypad(UINT message);
// Whether a message waits for the click to end: one that acts on the keypad, sent
// from another thread (sendKind is InSendMessageEx's answer) while a click is handled.
bool waitsForClick(UINT message, bool clickBusy, DWORD sendKind);
// Puts such a message back on the queue of its window and answers true; false for
// every other message, which its window procedure then handles as usual.
bool deferredPastClick(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
