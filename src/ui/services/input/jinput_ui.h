/*
** The user interface's answers to the kernel's mouse, display and keyboard calls (kernel/system/jinput.h),
** through the input seam that jinput_fillseams fills at the window layer's start-up. Cursor and pointer
** calls run on the message thread (asserted); without a running GUI library every call answers as if no
** display were attached (no displays, scale 1, pointer at 0, 0).
*/
#pragma once

#include "kernel/types.h"

namespace juce
{
class MouseCursor;
}

/** Fills g_input_seams with this module's answers. */
void jinput_fillseams();

/** Gives the cursor to the box's component in the view; with no view, to the box's component in every view
    of its patcher; with no box, to the view's content component, updating the shown cursor at once. Nothing
    with neither. */
void jmouse_dosetcursor (object* patcherview, object* box, const juce::MouseCursor& cursor);
