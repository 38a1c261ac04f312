/*
** The graphics layer's half of the seams of the layers below it. Filling only stores function pointers, so
** it needs nothing running and may come before the kernel starts.
*/
#include "graphics/graphics_startup.h"

#include "graphics/fonts/textmeasure.h"
#include "patcher/box/textfield.h"

extern "C" void graphics_fill_seams(void)
{
    g_textfield_seams.textmeasure_layout = textmeasure_layout;
    g_textfield_seams.textmeasure_heighttocharheightratio = textmeasure_heighttocharheightratio;
}
