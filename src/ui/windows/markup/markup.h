/*
** The "markup" box: shows a text in the markup language (markuplayout.h) with styled runs and clickable
** links. "set", "append", "prepend" change the text; a click on a link leaves the outlet, goes to the
** listener, or is evaluated as message text, as the box's attributes choose; with "documentation" set (text
** read from documentation) links that would run messages ("; receiver ...", "evaluatehref") do nothing. Main
** thread only.
*/
#pragma once

#include "kernel/types.h"

class MarkupComponent;

void markup_initclass(void);
/* The component the box's view made last, or null (none made, or its view has freed it). */
MarkupComponent *markup_component(object *box);
/* The box's text, or null when it has none. */
const char *markup_gettext(object *box);
