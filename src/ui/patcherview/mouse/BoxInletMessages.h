/*
** The entries of a box's inlet menu: the messages an inlet of the box's object takes. The leftmost inlet is
** the object itself and takes every message its class has for users (internal ones and those marked
** undocumented are left out); a further inlet that forwards everything (through a proxy or straight to the
** owner) takes the same, one forwarding to another object takes that object's, and a typed inlet takes its
** type (an int or float inlet converts the other number). The view answers the inlet menu's enumeration
** "listinletmessages" with them, for the inlet whose menu is being built, and sends the one chosen to that inlet
** ("inletmessage"). Main thread only.
*/
#ifndef PLIX_UI_PATCHERVIEW_MOUSE_BOXINLETMESSAGES_H
#define PLIX_UI_PATCHERVIEW_MOUSE_BOXINLETMESSAGES_H

#include "kernel/types.h"

#include <vector>

struct _patcherview;

/* The messages inlet `inlet` of object o takes, sorted by name, each once; empty past the last inlet. */
std::vector<symbol *> boxInletMessages(object *o, long inlet);
/* Sends message msg to inlet `inlet` of object o, as a message box holding only the word would (a number
   selector sends 0). False when o has no such inlet (a message it does not take is said by the object). */
bool boxInletSend(object *o, long inlet, symbol *msg);

PLIX_EXTERN_C_BEGIN

/* The view's "listinletmessages": the enumeration of the inlet menu for box (the inlet the menu being shown
   is for; the leftmost when no inlet menu is being built). Texts are a new array the menu frees; no images,
   drawables or names; keep 0. */
void *patcherview_listinletmessages(struct _patcherview *x, symbol *msg, object *box, long *count, symbol ***texts,
                                    void ***images, void ***drawables, object **names, long *keep);

/* The view's "inletmessage", the inlet menu's result (index, text, box[, names]): sends the text to the inlet
   the menu was shown for (the leftmost outside a showing). An error without a box or a message. */
t_plixerr patcherview_inletmessage(struct _patcherview *x, symbol *s, long argc, atom *argv, atom *rv);

PLIX_EXTERN_C_END

#endif
