#include "keys/texts.h"

#include <stdarg.h>

#include "keys/app_instance.h"
#include "res/resource_ids.h"

namespace {

constexpr UINT TEXT_COUNT = IDS_TEXT_LAST - IDS_TEXT_FIRST + 1;
wchar_t texts[TEXT_COUNT][TEXT_CAPACITY];
bool loaded[TEXT_COUNT];
const wchar_t NO_TEXT[1] = {};

// English's string where the user's language has its table but not this one:
// the loader finds the language's block of 16 and answers an empty string.
// A block holds each string as its length and that many characters, no end.
int loadEnglish(UINT id, wchar_t *buffer, int capacity)
{
    HRSRC found = FindResourceExW(appInstance, RT_STRING, MAKEINTRESOURCEW(id / 16 + 1),
                                  MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    HGLOBAL block = found ? LoadResource(appInstance, found) : nullptr;
    const WCHAR *entry = block ? static_cast<const WCHAR *>(LockResource(block)) : nullptr;
    if (!entry)
        return 0;
    for (UINT i = 0; i < id % 16; ++i)
        entry += 1 + *entry;
    const int length = *entry < capacity ? *entry : capacity - 1;
    for (int i = 0; i < length; ++i)
        buffer[i] = entry[1 + i];
    buffer[length] = 0;
    return length;
}

} // namespace

int loadTextInto(UINT id, wchar_t *buffer, int capacity)
{
    const int length = LoadStringW(appInstance, id, buffer, capacity);
    return length > 0 ? length : loadEnglish(id, buffer, capacity);
}

const wchar_t *loadedText(UINT id)
{
    if (id < IDS_TEXT_FIRST || id > IDS_TEXT_LAST)
        return NO_TEXT;
    const UINT slot = id - IDS_TEXT_FIRST;
    if (!loaded[slot]) {
        // One missing in English too stays empty, and is looked for again next time.
        loaded[slot] = loadTextInto(id, texts[slot], TEXT_CAPACITY) > 0;
    }
    return texts[slot];
}

void formatText(wchar_t (&buffer)[TEXT_CAPACITY], UINT id, ...)
{
    // wvsprintf stops only at its own 1,024, and a rest's countdown fills in
    // a whole button's text: filled apart, then cut to the caller's buffer.
    wchar_t filled[1025];
    va_list arguments;
    va_start(arguments, id);
    wvsprintfW(filled, loadedText(id), arguments);
    va_end(arguments);
    lstrcpynW(buffer, filled, TEXT_CAPACITY);
}
