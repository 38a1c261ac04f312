/*
** What the box header's two files share: the symbols the box code uses, interned once by jbox_initclass
** (and on first use by anything that may run before it), and small helpers over the header's fields.
** Main thread only.
*/
#ifndef PLIX_PATCHER_BOX_JBOX_PRIVATE_H
#define PLIX_PATCHER_BOX_JBOX_PRIVATE_H

#include "patcher/patcher_records.h"

struct jbox_symbols {
    symbol *emptysym, *nobox, *box, *pound_B, *pound_P, *patching_rect, *presentation_rect, *rect,
        *patching_position, *presentation_position, *presentation, *hint, *hidden, *fontname, *fontface, *fontsize,
        *color, *varname, *id, *background, *ignoreclick, *boxalpha, *annotation, *hinttrack, *prototypename,
        *orderbefore, *orderfront, *fixwidth, *linecount, *presentation_linecount, *nextfocus, *prevfocus, *text,
        *textfield, *plixclass, *newobj, *message, *comment, *arguments, *replaced_args, *frozen_text,
        *instance_attributes, *frozen_box_attributes, *frozen_pendingattrs, *saved_attribute_attributes, *valueof,
        *boxtextinfo, *textjustification, *textcolor, *jspainterfile, *jspainter, *ready, *newobject, *free_,
        *imbed, *legacydefault, *legacyexception, *legacydefaults, *grabfocus, *startprogress, *stopprogress,
        *opaque, *useimagebuffer, *filename, *resetbox, *js_init_global_vars, *js, *droprole_locked,
        *droprole_unlocked, *locked, *bold, *italic, *bold_italic, *semicolon, *comma, *methods, *prototype,
        *obex_container, *textfield_class;
};

/* The box symbols, interned on first call. */
const jbox_symbols &jbox_syms(void);

/* The patcher's "arguments" (its "#n" values): fills *ac and *av (allocated; free with sysmem_freeptr) and
   answers 1 when the patcher has any, else 0 with both cleared. */
long jbox_patcher_arguments(t_jpatcher *p, long *ac, atom **av);

/* Adds o's saved attribute-attributes (its attributes marked "attr_attr_save", those at their default left
   out) to d's "saved_attribute_attributes", made when d has none. One already there is merged with them into
   one entry, in its place: each attribute name and each attribute-attribute once (the entry already there
   wins), names in byte order. Nothing when o has none to save. */
void jbox_mergeattrattributes(object *o, struct _dictionary *d);

PLIX_EXTERN_C_BEGIN
/* Adds the messages of the box header to a class (after jbox_initclass_attrs, as part of jbox_initclass): the
   rows of the box table whose box flags fit flags. */
void jbox_initclass_messages(struct plixclass *c, long flags);
/* The "bfixwidth" handlers of text and other boxes (the box table registers one of them). */
void jbox_bfixwidth_msg(t_jbox *b, symbol *s, long argc, atom *argv);
void jbox_set_to_defaultsize_msg(t_jbox *b, symbol *s, long argc, atom *argv);
/* A box being freed leaves the record of any drop onto it that is still running (see jbox_dragdrop). */
void jbox_drop_forget(t_jbox *b);
PLIX_EXTERN_C_END

#endif
