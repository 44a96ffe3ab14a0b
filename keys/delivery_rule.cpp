/*
 * Compares token facts and event counts to choose a notice, keeping no state between calls.
 */
#include "keys/delivery_rule.h"

bool keysBlockedByPrivilege(const TokenFacts &keypad, const TokenFacts &target)
{
    if (!keypad.read || !target.read || keypad.uiAccess)
        return false;
    // At equal integrity, only an elevated target with an unelevated keypad blocks.
    return target.integrity > keypad.integrity || (target.elevated && !keypad.elevated);
}

KeyNotice noticeForKeystroke(bool blocked, UINT sent, UINT given)
{
    if (blocked)
        return NOTICE_ADMINISTRATOR;
    // Sending 1 of 2 is refused; 0 of 0 is not.
    return sent < given ? NOTICE_REFUSED : NOTICE_NONE;
}

KeyNotice noticeForForeground(bool blocked) { return blocked ? NOTICE_SWITCH_UNHEARD : NOTICE_NONE; }
