/*
** The clipboard owner from XGetSelectionOwner, on the platform layer's one X connection (platform_x11).
*/
#include "platform/platform_selection.h"
#include "platform/platform_x11.h"

unsigned long platform_clipboard_owner(void)
{
    platform_x11::Connection x;
    platform_x11::XDisplay *d = x.display();
    if (!d)
        return 0;
    // Atoms live as long as the server: interned once, under the connection's lock.
    static platform_x11::XId clipboard = 0;
    if (!clipboard)
        clipboard = x.api().InternAtom(d, "CLIPBOARD", 0);
    return clipboard ? (unsigned long)x.api().GetSelectionOwner(d, clipboard) : 0;
}
