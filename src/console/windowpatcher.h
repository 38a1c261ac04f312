/*
** The patcher a console-side floating window shows (the Clue Window, the Watchpoint List): made from its
** rectangle, title (translated by the caller) and background colour, locked, in patching view, not editable, without a
** toolbar or scroll bars. Main thread.
*/
#ifndef PLIX_CONSOLE_WINDOWPATCHER_H
#define PLIX_CONSOLE_WINDOWPATCHER_H

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"

struct _jpatcher;

/* The new patcher, or null when it could not be made; rect holds x, y, width, height. */
struct _jpatcher *console_windowpatcher_new(const double *rect, const char *title, const t_jrgba &bg);

#endif
