#include "input/key_delivery.h"

TokenFacts keypadToken;

namespace {

KeyNoticeHandler noticeHandler;

TokenFacts tokenFacts(HANDLE token)
{
    TokenFacts facts = {};
    // The label's SID follows the structure; aligned as the structure is.
    union {
        TOKEN_MANDATORY_LABEL label;
        BYTE bytes[sizeof(TOKEN_MANDATORY_LABEL) + SECURITY_MAX_SID_SIZE];
    } integrity;
    DWORD size = 0;
    if (!GetTokenInformation(token, TokenIntegrityLevel, &integrity, sizeof integrity, &size))
        return facts;
    PSID sid = integrity.label.Label.Sid;
    const UCHAR *count = GetSidSubAuthorityCount(sid);
    if (!count || *count == 0)
        return facts;
    TOKEN_ELEVATION elevation = {};
    if (!GetTokenInformation(token, TokenElevation, &elevation, sizeof elevation, &size))
        return facts;
    facts.integrity = *GetSidSubAuthority(sid, *count - 1u);
    facts.elevated = elevation.TokenIsElevated != 0;
    DWORD uiAccess = 0;
    // Older systems may not answer this one: no UIAccess then.
    facts.uiAccess =
        GetTokenInformation(token, TokenUIAccess, &uiAccess, sizeof uiAccess, &size) && uiAccess;
    facts.read = true;
    return facts;
}

TokenFacts processToken(HANDLE process)
{
    HANDLE token = nullptr;
    if (!OpenProcessToken(process, TOKEN_QUERY, &token))
        return {};
    const TokenFacts facts = tokenFacts(token);
    CloseHandle(token);
    return facts;
}

} // namespace

void readKeypadToken() { keypadToken = processToken(GetCurrentProcess()); }

TokenFacts windowProcessToken(HWND window)
{
    DWORD id = 0;
    if (!GetWindowThreadProcessId(window, &id) || id == 0)
        return {};
    // The least right there is: it opens elevated processes from a limited one too.
    HANDLE process = OpenProcess(PROCESS_QUERY_LIMITED_INFORMATION, FALSE, id);
    if (!process)
        return {};
    const TokenFacts facts = processToken(process);
    CloseHandle(process);
    return facts;
}

void setKeyNoticeHandler(KeyNoticeHandler handler) { noticeHandler = handler; }

void reportKeystroke(KeyNotice notice, HWND receiver)
{
    if (noticeHandler)
        noticeHandler(notice, receiver);
}

void lookAtForeground(HWND window)
{
    DWORD process = 0;
    // The keypad's own windows (a box, the notice) take the switch as they should.
    if (!window || !GetWindowThreadProcessId(window, &process) ||
        process == GetCurrentProcessId())
        return;
    reportKeystroke(
        noticeForForeground(keysBlockedByPrivilege(keypadToken, windowProcessToken(window))),
        window);
}
