/*
** Between the console's rows and the console: the standard-output mirror of one row (any thread).
*/
#ifndef PLIX_CONSOLE_PLIXWINDOW_PRIVATE_H
#define PLIX_CONSOLE_PLIXWINDOW_PRIVATE_H

#include "console/postrow.h"

void postrow_mirror(const postrow *row);

#endif
