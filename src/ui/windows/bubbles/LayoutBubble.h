/*
** The layout bubble of the patcher canvas's sizing listener: the window layer fills the canvas's record with
** a message bubble that shows the numbers of a move or size change. Main thread only.
*/
#pragma once

/* Fills g_patcherview_layoutbubbleseams (ui start-up). */
void layoutbubble_fillseams();
