// The program's texts, loaded by number from its resources in the language
// the resource loader picks from the thread's preferred UI languages, English
// where the user's is not there, and English for a string the user's lacks.
#pragma once

#include <windows.h>

constexpr int TEXT_CAPACITY = 128;

// A text of the range IDS_TEXT_FIRST to IDS_TEXT_LAST, loaded once and kept;
// empty for one outside it or missing.
const wchar_t *loadedText(UINT id);
// Any string, loaded into the caller's buffer with the same fallback to
// English; answers its length (0: none in either).
int loadTextInto(UINT id, wchar_t *buffer, int capacity);
// A text of that range with its placeholders filled in, into the caller's buffer.
void formatText(wchar_t (&buffer)[TEXT_CAPACITY], UINT id, ...);
