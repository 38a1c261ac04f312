/*
** Who owns the X clipboard selection, read on the platform layer's one X connection (platform_x11), for
** the clipboard's change number. 0 without a display or without an owner. Main thread only.
*/
#ifndef PLIX_PLATFORM_SELECTION_H
#define PLIX_PLATFORM_SELECTION_H

/* The window owning the CLIPBOARD selection now, or 0. */
unsigned long platform_clipboard_owner(void);

#endif
