/*
** The kernel side of toolbar controls. A control definition's "classname" names a class of the "nobox"
** namespace whose instances are the control's model: made with two raw arguments (the toolbar item
** component and the control definition), each answers "createcomponent" (out component pointer) with a new
** component for the item, which the item owns: it deletes the component first and then frees the object.
** Every such object begins with t_toolbarcontrol. Also the "caption" class, which shows one caption bubble
** for a box or a toolbar. All messages are raw calls (A_CANT): a patcher never reaches them. Main thread only.
*/
#ifndef PLIX_UI_WINDOWS_TOOLBARS_CONTROLS_TOOLBARCONTROL_H
#define PLIX_UI_WINDOWS_TOOLBARS_CONTROLS_TOOLBARCONTROL_H

#include <juce_gui_basics/juce_gui_basics.h>

#include "graphics/colour/jrgba.h"
#include "kernel/types.h"

class PatcherToolbarItemComponent;
class ToolbarControlComponent;
class ToolbarCaptionContainer;

/* The head of every toolbar control object. */
typedef struct _toolbarcontrol {
    object tc_ob;
    PatcherToolbarItemComponent *tc_item;   /* not owned */
    object *tc_control;                     /* the control definition; not owned */
    ToolbarControlComponent *tc_component;  /* the component made, owned by the item; null before */
} t_toolbarcontrol;

/* Makes the control object of class classname for the item and asks it for its component. The object comes
   back through madeObject (null when the class is unknown or makes none); the component is the caller's to
   delete, before it frees the object. Null when no component was made (the object, if any, is freed). */
juce::Component *toolbarcontrol_make(PatcherToolbarItemComponent *item, symbol *classname, object *control,
                                     object **madeObject);

/* The view the control's item serves now (its toolbar's); null without an item. */
object *toolbarcontrol_activeview(const t_toolbarcontrol *x);
/* Makes self observe server in place of *slot: detaches from the one observed before, attaches to server
   (registering it in "nobox" when it is not registered) and stores it; a null server only detaches. */
void toolbarcontrol_observe(object *self, object **slot, object *server);
/* Fills the control's part of a new control object (the constructor's two arguments). */
void toolbarcontrol_init(t_toolbarcontrol *x, PatcherToolbarItemComponent *item, object *control);

/* The "caption" class. */
typedef struct _caption {
    object c_ob;
    ToolbarCaptionContainer *c_container;   /* owned; holds at most one bubble */
} t_caption;

void caption_initclass(void);
/* A new caption object (its class made on first use); null when memory runs out. */
t_caption *caption_new(void);
/* "show": a bubble with the text (UTF-8) beside target (screen coordinates), kept inside the view's
   "windowrect", shown after the caption delay; text and background colours default to "toolbar_enabled_off"
   and "toolbar_background_active"; position 0 above, 1 below, 2 right, 3 left. Replaces any bubble shown. */
void caption_show(t_caption *x, object *view, const t_rect *target, const char *text, const t_jrgba *textcolor,
                  const t_jrgba *bgcolor, long position, long sidelines);
/* "hide": removes the bubble at once; nothing when none shows. */
void caption_hide(t_caption *x);

#endif
