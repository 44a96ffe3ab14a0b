/*
 * Passes each tick request to the one handler stored here, or drops it while none is set.
 */
#include "input/tick_request.h"

namespace {

TickRequestHandler tickRequestHandler;

} // namespace

void setTickRequestHandler(TickRequestHandler handler) { tickRequestHandler = handler; }

void requestTicks()
{
    if (tickRequestHandler)
        tickRequestHandler();
}
