/*
** Named interface colours: one table from id symbol to colour (an on colour and maybe an off colour, a label
** and a category), the change notices it sends, attributes linked to ids, theme files and the "colortheme"
** preference. The table owns its colours and replaces one whenever its id is read again, so callers look
** colours up each time and keep no pointers. Main thread only.
*/
#ifndef PLIX_GRAPHICS_THEMES_JCOLOR_H
#define PLIX_GRAPHICS_THEMES_JCOLOR_H

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"

#include <stdint.h>

PLIX_EXTERN_C_BEGIN

struct _dictionary;
struct _hashtab;

#define JCOLOR_FLAG_NOOFF 1    /* the colour has no off colour */
#define JCOLOR_THEME_STYLES 2  /* theme flags: also the box styles' default colours */

/* "jcolor" (nobox): one named colour. */
typedef struct _jcolor {
    object c_ob;
    symbol *c_id;
    t_jrgba c_on;
    t_jrgba c_off;
    int64_t c_flags;          /* JCOLOR_FLAG_NOOFF */
    const char *c_label;      /* a symbol's text, or null */
    const char *c_category;   /* a symbol's text, or null */
} t_jcolor;

/* "jcolorlistener" (nobox): the attributes of one owner that follow named colours. */
typedef struct _jcolorlistener {
    object l_ob;
    object *l_owner;
    struct _hashtab *l_links;  /* id -> hash table of attribute names (values 1); owned */
} t_jcolorlistener;

/* ---- The table */
void jcolor_initclass(void);             /* the class and the table, once */
struct _hashtab *jcolor_table(void);     /* the table, also the sender of change notices (null before init) */
/* A new colour stored under id, replacing (and freeing) an earlier one; label and category may be null. */
t_jcolor *jcolor_new(symbol *id, const t_jrgba *on, const t_jrgba *off, int64_t flags, const char *label,
                     const char *category);
t_jcolor *jcolor_lookup(symbol *id);     /* null when unknown */
/* 0, or -1 for an unknown id (nothing copied). off is filled only when the colour has an off colour. */
t_plixerr jcolor_getcolor(symbol *id, t_jrgba *on, t_jrgba *off);
/* Replaces the given colours (off only when the colour has one) and notifies the id, also when both are
** null. Unknown ids: nothing, no notice. */
void jcolor_setcolor(symbol *id, const t_jrgba *on, const t_jrgba *off);
void jcolor_fromdictionary(struct _dictionary *entry);  /* one "colors" entry; skipped without "id" */
/* The count and ids of every colour, in an array the caller frees with sysmem_freeptr (null for none). */
void jcolor_getnames(long *count, symbol ***ids);
/* 4 atoms: red, green, blue, alpha; 3: alpha 1; fewer: opaque black. Floats as they are, the rest / 255. */
void jcolor_atoms2color(long ac, const atom *av, t_jrgba *c);

/* ---- Linked attributes */
/* The owner's attribute follows the id from now on, and takes its on colour now when the id is known. */
void jcolor_linkcolor(object *owner, symbol *id, symbol *attrname);
t_jcolorlistener *jcolorlistener_new(object *owner);
void jcolorlistener_free(t_jcolorlistener *x);
void jcolorlistener_link(t_jcolorlistener *x, symbol *id, symbol *attrname);
void *jcolorlistener_notify(t_jcolorlistener *x, symbol *sender_name, symbol *msg, void *sender, void *data);

/* ---- Themes */
/* Reads a theme file into the table (every colour of it notified) and, with JCOLOR_THEME_STYLES, the box
** styles' defaults. 0 when the file was read; else the reader's error, and nothing changed. */
t_plixerr jcolor_loadtheme(const char *filename, short path, long flags);
/* All colours in byte order of their ids, as a theme file holds them; null when there are none. */
struct _dictionary *jcolor_create_current_theme_dictionary(long flags);
/* Writes the theme file (through a temporary file put in place when complete). 0, -1 when there are no
** colours, or the writer's error. */
t_plixerr jcolor_savetheme(const char *filename, short path, long flags);
/* Start-up: the "themecolor" class, the theme list from the "themes" subfolder of folder, the current theme
** "default" (its file loaded when the folder exists) and the "colortheme" preference. Folder 0: there is no
** interfaces folder, so no theme list and nothing loaded (the default folder is never searched for themes). */
void jcolor_initthemes(short folder);
/* The theme names joined by single spaces, a new block (sysmem_freeptr); null when there are none. */
char *jcolor_theme_getenumstring(void);
long jcolor_theme_count(void);
symbol *jcolor_theme_current(void);
void jcolor_theme_initpreferences(void);
t_plixerr jcolor_attr_gettheme(void *x, void *attr, long *ac, atom **av);
t_plixerr jcolor_attr_settheme(void *x, void *attr, long ac, atom *av);

/* ---- The "themecolor" box object */
void themecolor_setup(void);

/* ---- What the colour table asks of the layers above it, filled by their owners when they start. An empty
** entry: no themes folder (so no theme list), no style defaults read or written, no preference defined. */
typedef struct jcolor_seams {
    short (*path_getpath)(short path, const char *name, short *outpath);        /* 0 and the subfolder */
    void *(*path_openfolder)(short path);                                        /* null when unreadable */
    short (*path_foldernextfile)(void *folder, t_fourcc *type, char *name, short flags); /* 1, 0 at the end */
    void (*path_closefolder)(void *folder);
    void (*styledefaults_fromdictionary)(struct _dictionary *d);                 /* "styledefaults" read */
    struct _dictionary *(*styledefaults_todictionary)(void);                     /* a new one, or null */
    object *(*preferences_define)(const char *name, const char *type, const char *label, const char *style,
                                  const char *category, long attrflags, method getter, method setter,
                                  long flags);
} jcolor_seams;
extern jcolor_seams g_jcolor_seams;

PLIX_EXTERN_C_END

#endif
