/*
** Window owners through WM_TRANSIENT_FOR (see platform_windowowner.h), on the platform layer's one X
** connection (platform_x11). Every change waits for the server (XSync), so what the next reader asks sees it.
*/
#include "platform/platform_windowowner.h"
#include "platform/platform_x11.h"

namespace {

constexpr unsigned long windowowner_atom_transientfor = 68; // XA_WM_TRANSIENT_FOR, a predefined atom

} // namespace

int platform_windowowner_set(unsigned long window, unsigned long owner)
{
    platform_x11::Connection x;
    platform_x11::XDisplay *d = x.display();
    if (!d || !window || window == owner)
        return 0;
    if (owner)
        x.api().SetTransientForHint(d, window, owner);
    else
        x.api().DeleteProperty(d, window, windowowner_atom_transientfor);
    x.api().Sync(d, 0);
    return 1;
}

unsigned long platform_windowowner_get(unsigned long window)
{
    platform_x11::Connection x;
    platform_x11::XDisplay *d = x.display();
    platform_x11::XId owner = 0;
    if (!d || !window || !x.api().GetTransientForHint(d, window, &owner))
        return 0;
    return owner;
}
