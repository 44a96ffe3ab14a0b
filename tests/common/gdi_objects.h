// The number of GDI objects this process owns. Windows answers through
// GetGuiResources; Wine 8 answers 0 there, so the count is then taken from the
// process's GDI handle table, which Wine shares through the PEB as Windows does.
#pragma once

#include <windows.h>

#include <winternl.h>

inline DWORD gdiObjectCount()
{
    DWORD count = GetGuiResources(GetCurrentProcess(), GR_GDIOBJECTS);
    if (count != 0)
        return count;

    struct HandleEntry { // GDI_HANDLE_ENTRY of the 64-bit handle table
        UINT64 object;
        ULONG owner;
        USHORT unique; // bit 7: a stock object
        UCHAR type;
        UCHAR flags;
        UINT64 userPointer;
    };
    static_assert(sizeof(HandleEntry) == 24, "handle table entry layout");
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Warray-bounds" // MinGW's __readgsqword under -O2
#endif
    const BYTE *peb = reinterpret_cast<const BYTE *>(NtCurrentTeb()->ProcessEnvironmentBlock);
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif
    const HandleEntry *table = *reinterpret_cast<const HandleEntry *const *>(peb + 0xF8);
    if (!table)
        return 0;
    for (DWORD i = 0; i < 0x10000; ++i) {
        if (table[i].type != 0 && !(table[i].unique & 0x80))
            ++count;
    }
    return count;
}
