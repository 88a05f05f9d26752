/*
 * Wires a run's transfer session to the surface, which must outlive it: the surface's limits, plus
 * waits that keep the window responsive, check for a stop and report the bytes received.
 */
#include "run/Surface.h"

TransferSession transfersFor(Surface& surface)
{
    return TransferSession(surface.networkLimits(),
                           TransferSession::Waiter{[&surface] { surface.keepResponsive(); },
                                                   [&surface] { return surface.stopRequested(); },
                                                   [&surface](qint64 bytes) { surface.bytesReceived(bytes); }});
}
