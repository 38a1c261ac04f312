/*
** The assistance bubble of the patcher canvas: the window layer fills the canvas's record with a message
** bubble that tells what a hovered inlet or outlet does, with a circle on it. Main thread only.
*/
#pragma once

/* Fills g_patcherview_assistanceseams (ui start-up). */
void assistancebubble_fillseams();
