/*
** The stacking order of X windows: which of a set of top-level windows lies in front of which, read from
** the X server (XQueryTree of the root: its children bottom to top, window-manager frames included).
** libX11 is loaded at run time, so without a display every window counts as unknown. Main thread only.
*/
#ifndef PLIX_PLATFORM_STACKING_H
#define PLIX_PLATFORM_STACKING_H

#include <vector>

/* The given X windows front to back. Windows the server does not list (unmapped, gone, or no display)
   keep their given order after the listed ones. */
std::vector<unsigned long> platform_stacking_fronttoback(const std::vector<unsigned long> &windows);

#endif
