/*
** The text-editor object's record and the calls its files share (see jed.h). The record's fields are in the
** order the window and its owners know them; the file pairs split the class into its set-up and life
** (jed.cpp), text in and out, files and saving (jed_text.cpp) and commands, find and errors
** (jed_commands.cpp).
** Invariants: frame and wind exist from creation until the destructor; editor is always frame's current text
** editor; errors holds the editor's own copies of the annotation dictionaries.
*/
#ifndef PLIX_UI_CODEEDITOR_JED_JED_PRIVATE_H
#define PLIX_UI_CODEEDITOR_JED_JED_PRIVATE_H

#include "kernel/types.h"
#include "ui/codeeditor/jed/jed.h"

struct _linklist;
struct _dictionary;

typedef struct _jed {
    object j_ob;
    void *j_obex;                 /* the object-extension record (dynamic attributes, "#P") */
    object *j_owner;              /* the client, or null */
    object *j_wind;               /* the window object ("jwind"); owned */
    JedFrameComponent *j_frame;   /* the window content; owned */
    JedTextEditor *j_editor;      /* the frame's current text editor; not owned */
    symbol *j_filename;
    symbol *j_title;
    short j_path;
    double j_rect[4];             /* the fallback window rectangle */
    char j_dirty;
    char j_visible;               /* 255 while shown ("listwindow" is the same byte) */
    char j_scratch;               /* closing never asks */
    symbol *j_fontname;
    double j_fontsize;
    char j_fontface;              /* bit 0 bold, bit 1 italic */
    symbol *j_syntax;             /* the syntax the current editor colours by */
    struct _linklist *j_errors;   /* copies of the annotations given */
    double j_dummycolor[4];       /* linked to "jed_background": a change refreshes the colours */
    char j_isfixedwidth;          /* "fontpanel_isfixedwidth" */
} t_jed;

extern plixclass *g_jed_class;

/* jed.cpp */
void jed_vis(t_jed *x);
void jed_invis(t_jed *x);
void jed_setfont(t_jed *x);
symbol *jed_getsyntax(t_jed *x);
void jed_updatesyntax(t_jed *x);
void jed_reconstructeditor(t_jed *x);
long jed_getwindowrect(t_jed *x, double *r);
long jed_setwindowrect(t_jed *x, const double *r);
void jed_savewindowlocation(t_jed *x, symbol *key);
void jed_restorewindowlocation(t_jed *x);
symbol *jed_getfilepath(t_jed *x);
void jed_setfilename(t_jed *x, const char *name, short path);

/* jed_text.cpp */
void jed_addtextmethods(plixclass *c);
long jed_settext(t_jed *x, const char *text, symbol *encoding);
char *jed_copytext(t_jed *x, long *length);   /* a new zero-terminated UTF-8 copy (sysmem_newptrclear) */

/* jed_commands.cpp */
void jed_addcommands(plixclass *c);
void jed_findnext(t_jed *x, bool forward);
void jed_selectline(t_jed *x, long line);
void jed_handoff(t_jed *x);

/* codebox (its class is set up with the editor's) */
PLIX_EXTERN_C_BEGIN
void codebox_initclass(void);
PLIX_EXTERN_C_END

#endif
