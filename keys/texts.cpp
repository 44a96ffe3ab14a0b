#include "keys/texts.h"

#include <stdarg.h>

#include "keys/app_instance.h"
#include "res/resource_ids.h"

namespace {

constexpr UINT TEXT_COUNT = IDS_TEXT_LAST - IDS_TEXT_FIRST + 1;
wchar_t texts[TEXT_COUNT][TEXT_CAPACITY];
bool loaded[TEXT_COUNT];
const wchar_t NO_TEXT[1] = {};

} // namespace

const wchar_t *loadedText(UINT id)
{
    if (id < IDS_TEXT_FIRST || id > IDS_TEXT_LAST)
        return NO_TEXT;
    const UINT slot = id - IDS_TEXT_FIRST;
    if (!loaded[slot]) {
        // A missing one stays empty, and is looked for again next time.
        loaded[slot] = LoadStringW(appInstance, id, texts[slot], TEXT_CAPACITY) > 0;
    }
    return texts[slot];
}

void formatText(wchar_t (&buffer)[TEXT_CAPACITY], UINT id, ...)
{
    va_list arguments;
    va_start(arguments, id);
    wvsprintfW(buffer, loadedText(id), arguments);
    va_end(arguments);
}
