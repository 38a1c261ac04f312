/*
** The owner of an X window (its WM_TRANSIENT_FOR): a window owned by another is kept in front of its owner
** by the window manager and goes with it, as a popup beside its document window should. Asked on the platform
** layer's one X connection (platform_x11), so without a display nothing is tied and the call says so.
** Main thread only.
*/
#ifndef PLIX_PLATFORM_WINDOWOWNER_H
#define PLIX_PLATFORM_WINDOWOWNER_H

/* Makes owner the owner of the X window; an owner of 0 unties the window from any owner. 1 when done (the
   server has taken the request), 0 when it could not be (no display, a null window, a window its own owner). */
int platform_windowowner_set(unsigned long window, unsigned long owner);

/* The X window's owner as the server holds it now, 0 for none (or no display). */
unsigned long platform_windowowner_get(unsigned long window);

#endif
