#include "input/click_work.h"

namespace {

UINT clickDepth;

} // namespace

void beginClickWork() { ++clickDepth; }

void endClickWork()
{
    if (clickDepth > 0)
        --clickDepth;
}

bool clickInProgress() { return clickDepth > 0; }

bool actsOnKeypad(UINT message)
{
    switch (message) {
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_LBUTTONDBLCLK:
    case WM_RBUTTONDOWN:
    case WM_RBUTTONUP:
    case WM_RBUTTONDBLCLK:
    case WM_MBUTTONDOWN:
    case WM_MBUTTONUP:
    case WM_MBUTTONDBLCLK:
    case WM_NCLBUTTONDOWN: // the body's: a move loop would run inside the click
    case WM_NCLBUTTONUP:
    case WM_NCLBUTTONDBLCLK:
    case WM_NCRBUTTONDOWN: // the window menu's loop likewise
    case WM_NCRBUTTONUP:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
    case WM_CLOSE:
    case WM_DESTROY:
        return true;
    }
    return false;
}

bool waitsForClick(UINT message, bool clickBusy, DWORD sendKind)
{
    // Sent, notified or sent with a callback: all come from another thread and are
    // handled wherever this thread waits, the wait for the target included.
    return clickBusy && sendKind != ISMEX_NOSEND && actsOnKeypad(message);
}

bool deferredPastClick(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!waitsForClick(message, clickInProgress(), InSendMessageEx(nullptr)))
        return false;
    // The queue is read again only once the click is over; the sender is answered now.
    PostMessageW(window, message, wParam, lParam);
    return true;
}
