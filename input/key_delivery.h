// Whether the program in front can take the keypad's keys: the tokens of the
// keypad's process and of the receiver's, and a word to the notice above when
// a key did not or could not arrive.
#pragma once

#include <windows.h>

#include "keys/delivery_rule.h"

// The keypad's own token, read once at start.
extern TokenFacts keypadToken;
void readKeypadToken();
// What the token of the process that owns the window says; not read when the
// process or its token cannot be opened.
TokenFacts windowProcessToken(HWND window);

// Told after every keystroke what it tells the user; receiver is the window
// the keys went to. nullptr: nobody listens (a test drives the keys itself).
using KeyNoticeHandler = void (*)(KeyNotice notice, HWND receiver);
void setKeyNoticeHandler(KeyNoticeHandler handler);
void reportKeystroke(KeyNotice notice, HWND receiver);

// A window in front while scanning is looked at as a key's receiver would
// be, and the handler told whether the switch's keys would go to it unheard.
void lookAtForeground(HWND window);
