/*
** The records of the patcher document: the patcher, the box header every box begins with, the patch cord and
** a box's drawing parameters. Their field order is part of the plug-in interface (plug-ins embed the box
** header at the start of their own records and read these fields directly), so it only ever grows at the end.
** All of them live on the main thread; nothing here takes a lock.
*/
#ifndef PLIX_PATCHER_RECORDS_H
#define PLIX_PATCHER_RECORDS_H

#include <stddef.h>
#include <stdint.h>

#include "graphics/jgraphics_types.h"
#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _linklist;
struct _hashtab;
struct _dictionary;
struct _atombuf;
struct outlet;
struct inlet;

/* ---- Box flags: the one 32-bit word given to jbox_initclass (what a class gets) and to jbox_new (the
** initial state of an instance's flag fields). Bits not named here are not read by the box header. ---- */
enum {
    JBOX_DRAWFIRSTIN = 0x1,          /* boxflag_drawfirstin */
    JBOX_NODRAWBOX = 0x2,            /* boxflag_nooutline */
    JBOX_DRAWINLAST = 0x4,           /* boxflag_drawinlast */
    JBOX_NOGROW = 0x10,              /* boxflag_nogrow */
    JBOX_GROWY = 0x20,               /* boxflag_growy */
    JBOX_GROWBOTH = 0x40,            /* boxflag_growboth */
    JBOX_IGNORELOCKCLICK = 0x80,     /* boxflag_ignorelockclick */
    JBOX_HILITE = 0x100,             /* boxflag_hilite */
    JBOX_BACKGROUND = 0x200,         /* boxflag_background */
    JBOX_TEXTFIELD = 0x800,          /* boxflag_textfield */
    JBOX_MOUSEDRAGDELTA = 0x1000,    /* boxflag_mousedragdelta */
    JBOX_COLOR = 0x2000,             /* boxflag_color */
    JBOX_BINBUF = 0x4000,            /* boxflag_boxatoms */
    JBOX_DRAWIOLOCKED = 0x8000,      /* boxflag_iolocked */
    JBOX_DRAWBACKGROUND = 0x10000,   /* boxflag_drawbackground */
    JBOX_INSPECTBOX = 0x20000,       /* boxflag_inspectbox */
    JBOX_FONTATTR = 0x40000,         /* boxflag_fontattr */
    JBOX_FIXWIDTH = 0x80000,         /* boxflag_fixwidth */
    JBOX_TEXTJUSTIFICATIONATTR = 0x200000, /* boxflag_textjustification */
    JBOX_LEGACYCOLOR = 0x400000,     /* boxflag_legacycolor */
    JBOX_BOXVIEW = 0x800000,         /* boxflag_boxview */
    JBOX_MULTITOUCH = 0x4000000      /* boxflag_multitouch */
};

/* The same bits under the names the box code and its documentation use. */
enum {
    boxflag_drawfirstin = JBOX_DRAWFIRSTIN,
    boxflag_nooutline = JBOX_NODRAWBOX,
    boxflag_drawinlast = JBOX_DRAWINLAST,
    boxflag_nogrow = JBOX_NOGROW,
    boxflag_growy = JBOX_GROWY,
    boxflag_growboth = JBOX_GROWBOTH,
    boxflag_ignorelockclick = JBOX_IGNORELOCKCLICK,
    boxflag_hilite = JBOX_HILITE,
    boxflag_background = JBOX_BACKGROUND,
    boxflag_textfield = JBOX_TEXTFIELD,
    boxflag_mousedragdelta = JBOX_MOUSEDRAGDELTA,
    boxflag_color = JBOX_COLOR,
    boxflag_boxatoms = JBOX_BINBUF,
    boxflag_iolocked = JBOX_DRAWIOLOCKED,
    boxflag_drawbackground = JBOX_DRAWBACKGROUND,
    boxflag_inspectbox = JBOX_INSPECTBOX,
    boxflag_fontattr = JBOX_FONTATTR,
    boxflag_fixwidth = JBOX_FIXWIDTH,
    boxflag_textjustification = JBOX_TEXTJUSTIFICATIONATTR,
    boxflag_legacycolor = JBOX_LEGACYCOLOR,
    boxflag_boxview = JBOX_BOXVIEW,
    boxflag_multitouch = JBOX_MULTITOUCH
};

/* Bits of a box's state byte. */
enum {
    JBOX_STATE_READY = 1,            /* jbox_ready has run */
    JBOX_STATE_DEFERMEASURE = 2,     /* made while the patcher had no visible view: size checks skipped */
    JBOX_STATE_VALIDATING = 4        /* jbox_validaterects is running */
};

/* Values of a box's redraw request. */
enum { JBOX_REDRAW_NONE = 0, JBOX_REDRAW_CONTENTS = 1, JBOX_REDRAW_ALL = 2 };

/* ---- The box header. Every box record begins with it; b_firstin receives the leftmost inlet. ---- */
typedef struct _jbox {
    object b_ob;                    /* for a box the port lists are those of its first-inlet object */
    void *b_obex;                   /* the box's named extras; the class's obex offset points here */
    struct _jpatcher *b_patcher;    /* owning patcher */
    t_rect b_patching_rect;
    t_rect b_presentation_rect;     /* all zero while the box is not in presentation */
    symbol *b_varname;              /* scripting name; the empty symbol when unnamed */
    symbol *b_id;                   /* "obj-%ld", unique within the patcher */
    object *b_firstin;              /* the box itself (UI boxes), the object made from the text, or null */
    object *b_textfield;            /* "textfield" object of classes with boxflag_textfield */
    symbol *b_fontname;
    double b_fontsize;
    char *b_hint;                   /* owned; null when none */
    t_jrgba b_color;
    struct _atombuf *b_binbuf;      /* the box text as atoms, with boxflag_boxatoms */
    char b_redrawstate;             /* JBOX_REDRAW_... */
    char b_hidden;                  /* hide on lock */
    char b_canhilite;
    char b_background;
    char b_ignoreclick;
    char b_bogus;                   /* stands in for an object that failed to load */
    char b_drawfirstin;
    char b_outline;
    char b_growy;
    char b_growboth;
    char b_nogrow;
    char b_drawinlast;
    char b_paintoverchildren;
    char b_mousedragdelta;
    char b_presentation;
    char b_drawiolocked;
    char b_dragactive;
    char b_drawbackground;
    char b_fontface;                /* 0 regular, 1 bold, 2 italic, 3 bold italic */
    char *b_annotation;             /* owned; null when none */
    char b_opaque;
    char b_useimagebuffer;
    char b_inspectbox;
    char b_editactive;
    symbol *b_prototypename;        /* the empty symbol when none */
    char b_objectboxtext;           /* class key "newobj": text converted with object-box quoting */
    unsigned char b_state;          /* JBOX_STATE_... */
    char b_textjustification;       /* 0 left, 1 center, 2 right */
    object *b_dropview;             /* view in which a drop is being processed, or null */
    /* Ours, after the published fields: */
    uint64_t b_tempmark;            /* temporary-mark word: the mark bits that markings have set on the box */
} t_jbox;

/* ---- A box's drawing parameters, copied from its patcher by jbox_getdrawparams. ---- */
typedef struct _jboxdrawparams {
    float d_inletheight;
    float d_inletvoffset;
    float d_outletheight;
    float d_outletvoffset;
    float d_reserved;               /* not written */
    float d_cornersize;
    float d_borderthickness;        /* the patcher's when the box's outline flag is set, else 0 */
    t_jrgba d_bordercolor;
    t_jrgba d_boxfillcolor;
} t_jboxdrawparams;

/* ---- The patch cord. It keeps the kernel connection of its outlet to its inlet while connected and
** enabled; it owns its midpoints, paths, path context, wiretap and animation, never its boxes or ports. ---- */
typedef struct _jpatchline_midpoints {
    t_atom_long count;
    t_atom_long capacity;
    double xy[1];                   /* capacity pairs x, y in patcher coordinates */
} t_jpatchline_midpoints;

typedef struct _jpatchline {
    object l_ob;
    struct _jpatcher *l_patcher;
    t_jbox *l_box1;                 /* source box; null while pending at its start */
    t_atom_long l_outletnum;
    t_jbox *l_box2;                 /* destination box; null while pending at its end */
    t_atom_long l_inletnum;
    struct outlet *l_outlet;        /* set while plugged in */
    struct inlet *l_inlet;          /* the destination inlet: an inlet record, or the first-inlet object */
    t_atom_long l_wiretapflags;
    t_atom_long l_wiretapid;
    object *l_wiretap;              /* owned, or null */
    t_jpatchline_midpoints *l_midpoints; /* owned; null until the cord first has a bend */
    void *l_pathcontext;            /* owned drawing context without a surface, made on first use off the main
                                       thread (the main thread builds every path in one shared context) */
    void *l_path;                   /* cached path; null when it must be rebuilt */
    void *l_strokedpath;            /* cached outline; null when it must be rebuilt */
    double l_pathcurvefactor;
    t_atom_long l_pathcurved;
    t_rect l_bounds;                /* of the cached path, with a margin */
    void *l_paintmethod;            /* entry of the paint-method table, or null for the plain painter */
    void *l_routedata;              /* only while routing */
    t_jrgba l_color;                /* the custom colour */
    char l_disabled;
    char l_connected;
    char l_straightstart;
    char l_straightend;
    char l_hidden;
    char l_pulsate;
    signed char l_probecounter;     /* 0..31 */
    char l_customcolor;             /* the custom colour differs from the patcher's cord colour */
    char l_probeactive;
    char l_editactive;
    double l_straightthresh;        /* pixels; 6 for a new cord */
    symbol *l_defpaintmethod;
    void *l_animation;              /* owned running animation, or null */
    t_atom_long l_lastorder;        /* outlet order last announced; -1 initially */
    t_atom_long l_outletserial;     /* the outlet's message serial when connected */
    /* Ours, after the published fields: */
    uint64_t l_tempmark;            /* temporary mark of the cord: 0 or 1, never nested */
} t_jpatchline;

/* ---- The patcher. The box list is in drawing order: index 0 is the back-most box. ---- */
typedef struct _jpatcher_fontrecord {  /* the 32-byte legacy font record */
    symbol *f_name;
    t_atom_long f_number;
    double f_size;
    t_atom_long f_word;
} t_jpatcher_fontrecord;

typedef struct _jpatcher {
    object p_ob;
    void *p_obex;                       /* named objects: "#S", prototype entries, ... */
    struct _linklist *p_boxes;          /* t_jbox in drawing order */
    struct _linklist *p_lines;          /* t_jpatchline; a new cord goes to index 0 */
    struct _linklist *p_views;          /* a new view is appended */
    t_jbox *p_box;                      /* the box embedding this patcher; null for a document window */
    uint64_t p_loadbangserial;          /* event serial of the last load-bang */
    struct _jpatcher *p_nextloadbang;   /* next patcher of the load-bang queue */
    t_rect p_defrect;                   /* 640 x 480 unless given */
    symbol *p_title;
    symbol *p_name;
    symbol *p_filename;
    t_atom_long p_path;                 /* folder of the file (attribute "vol"); 0 when unsaved */
    t_atom_long p_nextobjid;            /* starts at 1, only grows */
    t_jrgba p_locked_bgcolor;
    object *p_controller;               /* editing controller */
    void *p_redrawqelem;                /* system queue element of the redraw pass */
    struct _hashtab *p_namedboxes;      /* scripting name -> box */
    struct _dictionary *p_namechanges;  /* during a paste: taken id -> id given instead; else null */
    struct _linklist *p_newobjlog;      /* boxes made while logging is on, else null */
    struct _jpatcher *p_creator;        /* "#P" when made: the parent of a subpatcher */
    t_jbox *p_creatorbox;               /* "#B" when made */
    object *p_lastnewobject;
    t_jpatcher_fontrecord *p_fontrecord;
    t_jpatchline *p_lastline;
    t_atom_long p_hidenewboxes;
    t_atom_long p_linecount;
    t_pt p_newboxoffset;
    struct _linklist *p_vismessages;    /* window messages replayed when the first view opens */
    char p_freeing;                     /* box and cord lists being torn down: unlinking does nothing */
    char p_locked;
    char p_noedit;
    char p_abstraction;
    char p_cansave;
    char p_bglocked;
    char p_compiled;
    char p_freed;
    object *p_association;              /* hosts this patcher without a box; asked "parentpatcher" */
    t_size p_gridsize;
    t_size p_scale;
    double p_inlettargetwidth;          /* 7 */
    double p_inletscaleratio;           /* 0.85 */
    double p_inletparam;                /* 3, handed back by jbox_ioplacement */
    t_jrgba p_locked_iocolor;
    t_jrgba p_unlocked_iocolor;
    double p_inletheight;               /* the box drawing parameters: 8 */
    double p_inletvoffset;              /* 0 */
    double p_outletheight;              /* 8 */
    double p_outletvoffset;             /* 0 */
    double p_cornersize;                /* 0 */
    double p_borderthickness;           /* 1 */
    t_jrgba p_bordercolor;              /* 146/255 grey, opaque */
    t_jrgba p_boxfillcolor;             /* white, transparent */
    int32_t p_boxanimatetime;           /* ms, 0..10000, default 200 */
    char p_presentation;
    char p_windowmessage[2];            /* set while a "window" message goes to the first view */
    char p_enablehscroll;
    char p_enablevscroll;
    char p_openinpresentation;
    char p_toolbarvisible;
    symbol *p_toolbarid;
    symbol *p_fontname;
    double p_fontsize;
    int32_t p_fontface;
    symbol *p_globalpatchername;        /* unique across all patchers */
    symbol *p_patcherid;                /* "pat-%ld" */
    object *p_collective;               /* referenced while held */
    struct _linklist *p_pvars;
    symbol *p_defaultfocusbox;
    t_jrgba p_editing_bgcolor;
    t_jrgba p_default_plcolor;          /* also the "patchlinecolor" style attribute */
    char p_editedabstraction;
    char p_gridonopen;
    char p_gridsnaponopen;
    char p_importing;
    char p_legacycreation;
    char p_visited;
    char p_save_frozen_text;
    char p_bulkupdate;
    double p_inletinset;                /* 6 */
    t_jrgba p_default_sigplcolor;
    t_jrgba p_default_matrixplcolor;
    symbol *p_openedfilename;
    struct _linklist *p_obtrusiveerrors;
    object *p_savingview;
    t_rect p_openrect;
    struct _linklist *p_boxlisteners;
    t_atom_long p_fileversion;          /* 1 */
    t_atom_long p_tempmarkbit;
    void *p_dspchain;
    struct _linklist *p_dependencies;
    object *p_dependencylist;
    double p_zoomfactor;                /* 1 */
    double p_devicewidth;
    double p_deviceheight;
    object *p_filewatcher;
    t_atom_long p_savedserial;          /* controller's top serial at which the patcher is clean */
    symbol *p_classnamespace;           /* "box" */
    struct _linklist *p_tabs;
    char p_showrootpatcherontab;
    object *p_tabobject;
    void *p_mixerownerqelem;
    char p_lockededit;
    char p_statusbarvisible;            /* 2 */
    char p_lineoutline;                 /* 1 */
    double p_linecontrast;              /* 0.3 */
    double p_linecurvefactor;           /* 0.3 */
    double p_linewidth;                 /* 3 */
    double p_lineoutlinewidth;          /* 0.5 */
    object *p_project;
    char p_ownsproject;
    char p_showcpuusage;
    symbol *p_description;
    symbol *p_digest;
    symbol *p_tags;
    object *p_saver;
    short p_savepath;
    char p_ishelpfile;
    char p_inconstructor;
    char p_newviewdisabled;
    char p_workspacedisabled;
    struct _dictionary *p_fileinfo;
    struct _linklist *p_toolbarexclusions;
    struct _linklist *p_toolbarinclusions;
    t_jrgba p_stylecolors[9];           /* color, bgcolor, elementcolor, selectioncolor, textcolor,
                                           textcolor_inverse, accentcolor, clearcolor, stripecolor */
    char p_textjustification;
    char p_isolateaudio;
    char p_lefttoolbarpinned;           /* 0 last saved, 1 pin, 2 unpin */
    char p_toptoolbarpinned;
    char p_righttoolbarpinned;
    char p_bottomtoolbarpinned;
    char p_toolbars_unpinned_last_save;
    char p_tallnewobj;
    symbol *p_subpatcher_template;
    char p_objectsnaponopen;            /* 1 */
    struct _hashtab *p_idtable;         /* id symbol -> box: a cache of the box list */
    t_jrgba p_default_multichannelplcolor;
    object *p_styleoverride;
    char p_helpsidebarclosed;
    /* Ours, after the published fields: */
    t_atom_long p_visviews;             /* views currently visible */
    char p_colorsset[9];                /* which of p_stylecolors are set locally */
    uint64_t p_generation;              /* process-wide serial of this patcher, never reused */
    char p_dragflag;                    /* a view reports a drag of boxes under way */
    uint64_t p_boxchanges;              /* counts changes of box rectangles, the box list and its order: code
                                           that changes them other than by linking, unlinking, jbox_setrect or
                                           the jbox order calls bumps it (jpatcher_boxindex_changed) */
    void *p_boxindex;                   /* owned grid of box rectangles for point look-ups, or null */
    char p_outletsdisabled;             /* set and cleared only by the outlet stack guard: while set, no
                                           outlet of an object whose top patcher this is sends anything */
    void *p_members;                    /* owned index of the linked boxes and cords, or null */
    t_jrgba p_darkcolor;                /* the patcher's own `darkcolor` and `lightcolor`, each in a field of */
    t_jrgba p_lightcolor;               /* its own (not the text colour's) */
} t_jpatcher;

/* Indices of t_jpatcher.p_stylecolors. */
enum {
    JPATCHER_COLOR = 0,
    JPATCHER_BGCOLOR,
    JPATCHER_ELEMENTCOLOR,
    JPATCHER_SELECTIONCOLOR,
    JPATCHER_TEXTCOLOR,
    JPATCHER_TEXTCOLOR_INVERSE,
    JPATCHER_ACCENTCOLOR,
    JPATCHER_CLEARCOLOR,
    JPATCHER_STRIPECOLOR
};

PLIX_EXTERN_C_END

#ifdef __cplusplus
/* Plug-in box classes embed the header and compile against these offsets. */
static_assert(offsetof(t_jbox, b_obex) == 32, "box header field order");
static_assert(offsetof(t_jbox, b_patcher) == 40, "box header field order");
static_assert(offsetof(t_jbox, b_varname) == 112, "box header field order");
static_assert(offsetof(t_jbox, b_firstin) == 128, "box header field order");
#endif

#endif
