/*
** Between the console's row queue and its listeners: the queue counts each row it takes in.
*/
#ifndef PLIX_CONSOLE_PLIXWINDOW_PRIVATE_H
#define PLIX_CONSOLE_PLIXWINDOW_PRIVATE_H

/* Any thread: a row of this kind was queued; listeners hear of it on the main thread. */
void plixwindow_rowposted(long kind);

#endif
