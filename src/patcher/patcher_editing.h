/*
** Boxes, styles and editing: what every box shares beyond its header (saving, hit testing, z-order, messages
** and drops, placeholders), the object box, object defaults, prototypes, templates and snippets, the undo core,
** the editing controller with every edit it records, user gestures, styles, fills and box transforms.
** Main thread only; every user edit enters through the patcher's editing controller. Calls whose code has not
** landed yet answer the "nothing" written beside them (null, 0, or -1 for error codes).
*/
#ifndef PLIX_PATCHER_EDITING_H
#define PLIX_PATCHER_EDITING_H

#include "graphics/patterns/jfill.h"
#include "patcher/patcher_records.h"

PLIX_EXTERN_C_BEGIN

struct _binbuf;
struct _dictionary;
struct _hashtab;
struct _linklist;
struct _qelem;
struct _jgraphics;
struct _jsonwriter;
struct plixclass;
struct inlet;
struct outlet;

/* ==== Records of the undo core and the editing controller =================================== */

/* One recorded message. It owns its argument array and every object held by an object atom in it. */
typedef struct _invocation {
    object i_ob;
    object *i_target;               /* receives the message; not owned */
    symbol *i_selector;
    t_atom_long i_argc;
    atom *i_argv;                   /* owned */
} t_invocation;

/* A named undo step: do invocations replayed to redo, undo invocations replayed to undo, both front first. */
typedef struct _undoable_command {
    object c_ob;
    char *c_name;                   /* owned; never null (empty when made without a name) */
    t_atom_long c_serialnumber;     /* given when stacked; 0 before */
    struct _linklist *c_do;         /* t_invocation, owned */
    struct _linklist *c_undo;       /* t_invocation, owned */
    struct _hashtab *c_doindex;     /* key -> do invocation while recording, else null; values not owned */
    struct _hashtab *c_undoindex;   /* key -> undo invocation while recording, else null */
    symbol *c_category;             /* "snapshotlist", "parameter_map" or the empty symbol */
    t_atom_long c_sealeddo;         /* leading do invocations of an earlier step: never matched, kept on cancel */
    t_atom_long c_sealedundo;       /* trailing undo invocations of an earlier step: the same */
} t_undoable_command;

/* A patcher's undo and redo stacks; the top of each stack is its first item. Each stack holds at most m_limit
   commands (the oldest are dropped; 0 = no limit), so hours of editing do not grow memory without end. */
typedef struct _undomanager {
    object m_ob;
    object *m_owner;                /* the editing controller: target of every invocation read back */
    struct _linklist *m_undostack;  /* t_undoable_command, owned */
    struct _linklist *m_redostack;  /* t_undoable_command, owned */
    t_atom_long m_lastserial;       /* highest serial number given out or read back */
    t_atom_long m_baseserial;       /* stands for the state with an empty undo stack ("savedserialnumber") */
    t_undoable_command *m_current;  /* running during an undo or a redo, else null */
    unsigned char m_undodepth;
    unsigned char m_redodepth;
    char m_loading;                 /* set while the crash-recovery log is read back */
    struct _qelem *m_logqelem;      /* writes the crash-recovery log on the main thread */
    t_atom_long m_limit;            /* most commands on either stack; 0 = no limit */
    struct _undolog *m_log;         /* the crash-recovery log's writing state, owned; null until first used */
} t_undomanager;

/* Default most commands on each stack of a new undo manager. */
#define UNDOMANAGER_DEFAULT_LIMIT 10000

/* The editing controller of one patcher: transactions, the undo manager and the state of paste and typing. */
typedef struct _jpatchercontroller {
    object c_ob;
    t_jpatcher *c_patcher;          /* never changes */
    t_undomanager *c_undomanager;   /* owned */
    t_undoable_command *c_opencommand; /* owned while a transaction is open, else null */
    t_atom_long c_depth;            /* nesting depth of open transactions */
    double c_lastendtime;           /* ms: the last transaction end that stacked a command */
    t_undoable_command *c_typingbox;  /* "savebox" record while a box is typed into, else null */
    t_undoable_command *c_typingtext; /* "savetext" record while a box is typed into, else null */
    t_atom_long c_savedboxcount;
    atom *c_savedboxes;             /* owned: the view's selected boxes before a paste or insert */
    t_atom_long c_savedlinecount;
    atom *c_savedlines;             /* owned: the view's selected cords, saved with the boxes */
    object *c_view;                 /* the view acted for; set around an operation, else null */
    t_pt c_pasteoffset;             /* (15, 15) after a copy, (0, 0) after a cut */
    t_atom_long c_offsetdisabled;
    t_atom_long c_autoeditnextbox;
    t_atom_long c_keepnewobjects;
    short c_logpath;                /* folder of the crash-recovery log; 0 = none */
    char c_logname[512];            /* at most 511 characters */
    void *c_obex;                   /* the object-extension slot the class is made with */
} t_jpatchercontroller;

/* Merge rule callbacks of recorded invocations: two invocations that match change the same thing and give
   equal keys; a key function may answer null (no key). */
typedef long (*t_invocation_matchfn)(t_invocation *existing, t_invocation *candidate);
typedef void *(*t_invocation_keyfn)(t_invocation *inv);

/* ==== Records of styles and fills =========================================================== */

/* A named style: attribute values per box class name (multi) or under "default". */
typedef struct _style {
    object s_ob;
    t_atom_long s_multi;
    symbol *s_name;
    symbol *s_parentstyle;          /* the empty symbol for none; "global" names the global style */
    symbol *s_classname;            /* recorded only */
    object *s_context;              /* owning patcher; null for every style made here */
    struct _dictionary *s_values;   /* owned: attribute -> (class name or "default" -> value atoms) */
    void *s_obex;                   /* per-object table: holds the inheritance record (bit 0: defined) */
} t_style;

/* An object's inheritance record, kept in its per-object table under "inheritab". */
typedef struct _inheritab {
    object i_ob;
    struct _hashtab *i_flags;       /* attribute -> long; bit 0: local value; made on first use */
    struct _hashtab *i_fills;       /* attribute -> the object's own fill dictionary; made on first use */
    struct style_readcache *i_reads; /* the style getter's recent answers (stylereadcache.h); made on first use */
} t_inheritab;

/* t_fillspec, what drawing code makes of a fill dictionary, belongs to the drawing layer. */

/* ==== User gestures ========================================================================= */

typedef void (*t_usergesture_callback)(void *data);

typedef struct _usergesture_subscriber {
    t_usergesture_callback s_callback;
    void *s_data;
} t_usergesture_subscriber;

/* One mouse interaction with a box; each thread has its own current gesture. */
typedef struct _usergesture {
    t_atom_long g_kind;             /* 1 for mouse gestures on boxes */
    struct _linklist *g_subscribers; /* owned copies of t_usergesture_subscriber; null until the first */
} t_usergesture;

/* ==== Box saving and the box entry of the patcher file ====================================== */
/* Attribute walks visit names in byte order of the name (the kernel's attribute tables keep no order of
   their own), so a box's entry comes out the same on every save. */

/* The state of one walk of jbox_appendattributes_cb over an attribute table. */
typedef struct _jbox_appendattributes_record {
    object *r_object;               /* whose attributes are written */
    struct _dictionary *r_dict;     /* where they are written */
    symbol *r_selector;             /* the attribute-attribute that selects: "save", "bogus" or "instanceattr" */
    long r_imprint;                 /* non-zero: values at their default are written too */
    struct _linklist *r_frozen;     /* receives the names of attributes frozen by the user (not automatically),
                                       in the order met; may be null */
} t_jbox_appendattributes_record;

/* The saved attributes of the box (its class's, its instance attributes under "instance_attributes", a
   placeholder's own), "frozen_box_attributes", then jbox_appendparameters. */
void jbox_appendattributes(t_jbox *b, struct _dictionary *d);
/* The step for one attribute: entry is a t_hashtab_entry of an attribute table (its key names the attribute),
   record a t_jbox_appendattributes_record. Always 0 (the walk goes on). */
long jbox_appendattributes_cb(void *entry, void *record);
long jbox_isdefaultattribute(object *o, symbol *attrname);         /* 0 or 1; 0 without such an attribute */
/* "valueof" when the box's valueof attribute is marked "save", then jbox_appendattrattributes. */
void jbox_appendparameters(t_jbox *b, struct _dictionary *d);
/* "saved_attribute_attributes": the attribute-attributes marked "save" of the attributes marked
   "attr_attr_save", those at their default left out; nothing when none is left. */
void jbox_appendattrattributes(t_jbox *b, struct _dictionary *d);
/* Drops the entries of d (and the inner entries of its dictionary entries) that are at their default in o. */
void jbox_removedefaultattributes(object *o, struct _dictionary *d);
/* Stores under key a dictionary of o's attributes whose attribute-attribute named by selector is on (with
   frozen, their frozen values); nothing when there is none. */
void jbox_appendobjectattributes(object *o, struct _dictionary *d, symbol *selector, long frozen, symbol *key);
/* The keys of the box's embedded patcher view (its view record's eight attributes). */
void jbox_append_boxview_attributes(t_jbox *b, struct _dictionary *d);
/* The box's element {itemkey: entry} of a file's "boxes" array, written by w straight from the box after the
   text before (none when null): the bytes the writer gives for the dictionary of it that
   jbox_appendtodictionary makes, without that dictionary. 1: written; 0: nothing written, the box's class
   writes its entry itself (its own "appendtodictionary", a "jsave" other than the object box's, or an object
   that appends to its box's entry), so the element is to be made as a dictionary; -1: memory ran out (the
   text is incomplete). */
long jbox_writeentry(t_jbox *b, symbol *itemkey, struct _jsonwriter *w, const char *before);
/* Hints the cache ahead of writing a live box's entry, a few boxes before it is written: step 0 fetches the
   box, each later step (1 to 7) a level further into what the entry reads (its extra table, its text field
   and object and theirs, then its style inheritance record), reading only what the step before fetched.
   Changes nothing. */
void jbox_prefetchentry(t_jbox *b, long step);

/* ==== Box hit testing, z-order and naming =================================================== */

/* What the hit test asks of the patcher view, filled by the view when it starts. An empty entry answers the
   "nothing" beside it. */
/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is ever null. */
typedef struct jbox_view_seams {
    /* jbox_is_selected_in_view; empty: 0 */
    long (*is_selected_in_view)(t_jbox *b, object *view);
    /* drawercontroller_reference_forbox: opens the reference sidebar of the window showing the box's patcher on
       the box's class. Empty: posts "reference: not available yet". */
    void (*reference_open)(t_jbox *b);
    /* Whether the box shows its embedded patcher view now. (tests may replace it) */
    long (*boxview_displayed)(t_jbox *b);
    /* The embedded view of b at (x, y) relative to b (jboxview_hittest): non-zero when it hit something, with its
       result code, the box it hit (or null) and the inlet or outlet index. (tests may replace it) */
    long (*boxview_hittest)(t_jbox *b, object *view, long *result, t_jbox **hit, long *index, double x, double y);
} jbox_view_seams;
extern const jbox_view_seams g_jbox_view_seams_defaults;
extern jbox_view_seams g_jbox_view_seams;

/* Result codes of jbox_hittest. */
enum {
    JBOX_HIT_NONE = 0,
    JBOX_HIT_CONTENT = 1,           /* the click goes to the object */
    JBOX_HIT_INLET = 2,             /* index: the inlet */
    JBOX_HIT_OUTLET = 3,            /* index: the outlet */
    JBOX_HIT_EDIT = 7               /* select, move or resize the box */
};

/* The point is in patcher coordinates of the view; flag 0x8 inverts the cord-priority preference. */
/* Answers the result code, also written to *result; *index gets the inlet or outlet number (from 0). */
long jbox_hittest(t_jbox *b, object *view, long flags, long *result, long *index, double x, double y);
t_plixerr jbox_hiddenforview(t_jbox *b, object *view);            /* -1 hidden in that view, else 0 */
long jbox_intersectsrect(t_jbox *b, symbol *rectname, const t_rect *r);   /* 0 or 1 */
long jbox_intersectspt(t_jbox *b, symbol *rectname, const t_pt *pt);      /* [left, right) x [top, bottom) */
symbol *jbox_get_boxpath(t_jbox *b);   /* box ids from the outermost patcher inwards, joined by "::" */
/* Help file and display names (buffers of size bytes) of the box's class in that namespace. */
t_plixerr jbox_get_helpname_for_namespace(t_jbox *b, symbol *ns, char *helpname, char *displayname, long size);
long jbox_containsbpatcher(t_jbox *b);
long jbox_containsvsttilde(t_jbox *b);
long jbox_containsplixtilde(t_jbox *b);
void jbox_show_caption(t_jbox *b);
void jbox_hide_caption(t_jbox *b);

/* ==== Placeholder boxes, assistance texts and quick-reference objects ======================== */

long jbogus_initclass(void);
object *jbogus_new(void);
void *juibogus_new(symbol *s, long argc, atom *argv);              /* null without a box dictionary */
void juibogus_free(t_jbox *b);
void juibogus_paint(t_jbox *b, object *view);
/* The name the box posts under, its `realclass` (null when none): the console calls "postname" with the
   box alone and reads the answer. */
symbol *juibogus_postname(t_jbox *b);
void juibogus_helpname(t_jbox *b, char *text);                      /* text holds 256 bytes */
void jbogus_helpname(object *o, char *text);                         /* text holds 256 bytes */
/* The "appendtodictionary" of "juibogus": the dictionary the box was made from, key for key in its order, each
   value as read unless its attribute changed since; then header keys set since that it did not have. */
void juibogus_appendtodictionary(t_jbox *b, struct _dictionary *d);
/* Per-key step of juibogus_new; record is (dictionary, box). */
long object_addattrs_fromdictionary_cb(void *entry, void *record);
/* Draws text fitted into a rectangle, its size between min and max. */
void jgraphics_textbox(struct _jgraphics *g, const char *text, const t_rect *r, const t_jrgba *color,
                       long justification, symbol *fontname, double inset, double minsize, double maxsize,
                       long slant, long weight);
/* The assistance text of inlet n (kind 1) or outlet n (kind 2); text holds 512 bytes (ASSIST_TEXT_SIZE). */
void assist_getstring(t_jbox *b, long kind, long n, char *text, char *inletinfo);
/* Whether inlet n of b is cold, as assist_getstring answers it in inletinfo, without making the assistance
   text (the canvas asks it of every inlet on each paint). */
char assist_inletiscold(t_jbox *b, long n);
void jpatcher_assist(t_jpatcher *x, void *b, long m, long a, char *s);   /* does nothing */
void jpatcher_inletinfo(t_jpatcher *x, void *b, long a, char *t);        /* does nothing */
/* Makes and connects a control box for a message or attribute of the box. */
t_jbox *jbox_quickref_makeobject(t_jbox *b, object *view, long inletnum, symbol *s);

/* ==== The object box ======================================================================== */

long jnewobj_initclass(void);
/* The constructor; argv holds one object atom, the box dictionary. Null without it or on failure. */
void *jnewobj_new(symbol *s, long argc, atom *argv);
void jnewobj_free(t_jbox *b);
void jnewobj_enter(t_jbox *b);
/* The abstraction instance whose box makes it again because its file changed, set around that "pupdate"
   only: the new instance takes its state from the file, so the old one is not written out for it. */
extern struct _jpatcher *g_jnewobj_changedfile;
/* The older text form's creation arguments into a box dictionary; always 0. */
long jnewobj_stdargs(struct _dictionary *d, symbol *s, long argc, atom *argv);
long jnewobj_containspatcher(t_jbox *b);  /* 1 when the text begins with "p" or "patcher" */
void jnewobj_settextmargins(t_jbox *b, t_jpatcher *p);
void jnewobj_jsave(t_jbox *b, struct _dictionary *d);
void jnewobj_addstandardtransforms(struct plixclass *c);
void substitute_set(symbol *name, long argc, atom *argv);
const char *substitute_lookup(symbol *name, const char *text);    /* the stored text, else text itself */

/* ==== Object defaults ======================================================================= */

void defaults_startup(void);
void defaults_shutdown(void);
long defaults_comparevalue(object *o, symbol *attrname);          /* 1 when at its default */
/* The default that applies to o's attribute, in place (until a default changes); null without one. */
const atom *defaults_applying_value(object *o, symbol *attrname, long *argc);
/* Moves o's attribute from the old to the new default when it still holds the old one. */
void defaults_setdefaultvalue(object *o, void *change);
void defaults_update_transaction_object_apply(object *defaults, object *o);

/* ==== Prototypes and templates ============================================================== */

void prototype_init5(void);
/* A ".plixproto" prototype as a new dictionary; a null class takes the first class that has the name. */
t_plixerr prototype_getdictionary(symbol *classname, symbol *name, struct _dictionary **out);
t_plixerr prototype_getbinbuf(symbol *classname, symbol *name, struct _binbuf **out);
t_jpatcher *templates_loaddefault(symbol *ns);                     /* null: no template patcher is made */

/* ==== Snippets ============================================================================== */

void snippet_init(void);               /* does nothing */

/* ==== Undo core ============================================================================= */

long undomanager_initclass(void);      /* also registers "invocation" and "undoable_command" */
long invocation_initclass(void);
long undoable_command_initclass(void);

/* A copy of the atoms (object atoms pass to the invocation); null when it cannot be made. */
t_invocation *invocation_new(object *target, symbol *selector, long argc, atom *argv);
void invocation_free(t_invocation *x);
void invocation_invoke(t_invocation *x);
t_invocation *invocation_clone(t_invocation *x);                  /* deep copy of the arguments */

t_undoable_command *undoable_command_new(const char *name);
void undoable_command_free(t_undoable_command *x);
void undoable_command_setname(t_undoable_command *x, const char *name);
void undoable_command_set_category(t_undoable_command *x, symbol *category);
void undoable_command_do(t_undoable_command *x);
void undoable_command_undo(t_undoable_command *x);
/* Adds inv to list (the command's do or undo list) under the merge rule; the command takes inv over. */
t_plixerr undoable_command_add_invocation(t_undoable_command *x, struct _linklist *list, long flags,
                                          t_invocation *inv, t_invocation_matchfn match, t_invocation_keyfn key);
t_plixerr undoable_command_add_do_invocation(t_undoable_command *x, t_invocation *inv, t_invocation_matchfn match,
                                             t_invocation_keyfn key);
t_plixerr undoable_command_add_undo_invocation(t_undoable_command *x, t_invocation *inv,
                                               t_invocation_matchfn match, t_invocation_keyfn key);
/* Clones of other's undo invocations go in front of x's, in other's order. */
void undoable_command_append_command_undo_invocations(t_undoable_command *x, t_undoable_command *other);

t_undomanager *undomanager_new(object *owner);
void undomanager_free(t_undomanager *x);
void undomanager_pushundoablecommand(t_undomanager *x, t_undoable_command *cmd);
t_plixerr undomanager_undo(t_undomanager *x);                     /* -1 for an empty stack */
t_plixerr undomanager_redo(t_undomanager *x);
long undomanager_canundo(t_undomanager *x);
long undomanager_canredo(t_undomanager *x);
long undomanager_insideundo(t_undomanager *x);
long undomanager_inside_undo_or_redo(t_undomanager *x);
long undomanager_inside_loadfromlogfile(t_undomanager *x);
t_undoable_command *undomanager_currentcommand(t_undomanager *x);
const char *undomanager_topundoname(t_undomanager *x);             /* "" for an empty stack */
const char *undomanager_topredoname(t_undomanager *x);
symbol *undomanager_topundocategory(t_undomanager *x);
symbol *undomanager_topredocategory(t_undomanager *x);
t_atom_long undomanager_topserialnumber(t_undomanager *x);        /* the base number for an empty stack */
/* Most commands kept on each stack (0 = no limit); a smaller limit drops the oldest at once. Dropping the
   oldest undo command moves the base serial number up to its number, so the dirty state stays right. */
void undomanager_setlimit(t_undomanager *x, t_atom_long limit);
t_atom_long undomanager_getlimit(t_undomanager *x);

/* ==== Editing controller and transactions =================================================== */

long jpatchercontroller_initclass(void);
t_jpatchercontroller *jpatchercontroller_new(t_jpatcher *p);
void jpatchercontroller_free(t_jpatchercontroller *c);

t_plixerr jpatchercontroller_begintransaction(t_jpatchercontroller *c, const char *name);
t_plixerr jpatchercontroller_begintransaction_command(t_jpatchercontroller *c, symbol *command);
t_plixerr jpatchercontroller_begintransaction_submenu_command(t_jpatchercontroller *c, symbol *menu, symbol *command);
t_plixerr jpatchercontroller_begintransaction_localized(t_jpatchercontroller *c, symbol *s);
t_plixerr jpatchercontroller_renametransaction_localized(t_jpatchercontroller *c, symbol *s);  /* -1: none open */
t_plixerr jpatchercontroller_endtransaction(t_jpatchercontroller *c);                          /* -1: none open */
t_plixerr jpatchercontroller_canceltransaction(t_jpatchercontroller *c, long revert);          /* -1: none open */
long jpatchercontroller_insidetransaction(t_jpatchercontroller *c);
long jpatchercontroller_currenttransactionisempty(t_jpatchercontroller *c);
/* A localised transaction around grouped edits, skipped while an undo or a redo runs; discard drops it. */
t_plixerr jpatchercontroller_wrapper_begin(t_jpatchercontroller *c, symbol *s);
t_plixerr jpatchercontroller_wrapper_end(t_jpatchercontroller *c, long discard);

long jpatchercontroller_canundo(t_jpatchercontroller *c);
long jpatchercontroller_canredo(t_jpatchercontroller *c);
const char *jpatchercontroller_topundoname(t_jpatchercontroller *c);      /* "" when none */
const char *jpatchercontroller_topredoname(t_jpatchercontroller *c);
t_atom_long jpatchercontroller_topserialnumber(t_jpatchercontroller *c);
symbol *jpatchercontroller_topundocategory(t_jpatchercontroller *c);
symbol *jpatchercontroller_topredocategory(t_jpatchercontroller *c);
t_plixerr jpatchercontroller_undo(t_jpatchercontroller *c);
t_plixerr jpatchercontroller_redo(t_jpatchercontroller *c);

void jpatchercontroller_setpatcherview(t_jpatchercontroller *c, object *view);
void jpatchercontroller_setautoeditnextbox(t_jpatchercontroller *c);
void jpatchercontroller_setkeepnewobjects(t_jpatchercontroller *c, long value);
long jpatchercontroller_disableoffset(t_jpatchercontroller *c, long value);   /* the previous value */

/* What the controller asks of the subsystems built after it, filled by their owners when they start. An
   empty entry answers what is written beside it. */
/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is ever null. */
typedef struct jpatchercontroller_seams {
    /* ms for coalescing; empty: systimer_gettime (not built yet: windows) */
    double (*now)(void);
    /* Display texts of interface commands and menus, and of the "transactions" table; null for none. Empty: no
       command or menu is known, and a transaction text is its symbol's own name. */
    const char *(*command_label)(symbol *command);
    const char *(*menu_label)(symbol *menu);
    /* tests may replace it */
    const char *(*transaction_text)(symbol *s);
    /* the steps preference; empty or 0: the default (not built yet: windows) */
    t_atom_long (*undo_limit)(void);
} jpatchercontroller_seams;
extern const jpatchercontroller_seams g_jpatchercontroller_seams_defaults;
extern jpatchercontroller_seams g_jpatchercontroller_seams;

/* ==== Undo crash-recovery log =============================================================== */

/* The log file: a header line, then records, each "<length> <checksum>\n", that many bytes of JSON and a
   line end. The first record holds the commands between the saved and the current state ("undo" as
   undomanager_appendtodictionary writes it); each later one a single stacking, undo or redo with its command.
   A record cut short or failing its checksum ends the log: what came before it is replayed. */
void undomanager_updatelogfile(t_undomanager *x);  /* coalesced: one write per main-thread turn */
void undomanager_doupdatelogfile(t_undomanager *x);
void undomanager_lognote(t_undomanager *x, char op, t_undoable_command *cmd); /* 'p'ush, 'u'ndo, 'r'edo */
void undomanager_logrelease(t_undomanager *x);
t_plixerr undomanager_appendtodictionary(t_undomanager *x, struct _dictionary *d, long whole);
t_plixerr undomanager_fromdictionary(t_undomanager *x, struct _dictionary *d);
/* The replay of a read log over stacks as they are on disk (the algorithm of the restore; the manager's
   stacks must be empty). */
t_plixerr undomanager_restorefromdictionary(t_undomanager *x, struct _dictionary *d, t_atom_long saved);
void undomanager_loadfromlogfile(t_undomanager *x);
void undoable_command_appendtodictionary(t_undoable_command *x, struct _dictionary *d);
t_undoable_command *undoable_command_new_fromdictionary(struct _dictionary *d, object *target);
/* The log's bytes read back as {"undo": ...}: a new dictionary, or null when no whole first record is there. */
struct _dictionary *undolog_read(const char *bytes, long size);

short jpatchercontroller_geteditorlogspath(void);  /* 0 when the folder cannot be made */
t_plixerr jpatchercontroller_createlogfile(t_jpatchercontroller *c);
t_plixerr jpatchercontroller_deletelogfile(t_jpatchercontroller *c, long notify);
void jpatchercontroller_getlogfilepath(t_jpatchercontroller *c, short *path, char *name); /* name: 512 bytes */
void jpatchercontroller_setlogfilename(t_jpatchercontroller *c, const char *name);
void jpatchercontroller_restorependingchanges(t_jpatchercontroller *c);
void jpatchercontroller_restoreundofromdictionary(t_jpatchercontroller *c, struct _dictionary *d);
void jpatchercontroller_notifyloadfinished(t_jpatchercontroller *c);

/* ==== Box geometry and stacking edits ======================================================= */
/* Every `_imp` handler is the controller's message of that name: replayed by undo and redo. */

t_plixerr jpatchercontroller_setboxrect(t_jpatchercontroller *c, long flags, atom *box, symbol *rectname,
                                        const t_rect *r);
t_plixerr jpatchercontroller_setboxrect_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
/* argv[0] is a view or a rectangle name, the rest boxes: their rectangles as undo invocations. */
t_plixerr jpatchercontroller_saveboxrect(t_jpatchercontroller *c, long argc, atom *argv);
t_plixerr jpatchercontroller_dosaveboxrects(t_jpatchercontroller *c, struct _linklist *list, symbol *rectname,
                                            long argc, atom *argv);
t_plixerr jpatchercontroller_finishmoveorsizebox(t_jpatchercontroller *c, t_jbox *b, symbol *rectname,
                                                 const t_rect *before, double fontsizebefore);
t_plixerr jpatchercontroller_moveboxes(t_jpatchercontroller *c, long argc, atom *argv, symbol *rectname,
                                       double dx, double dy);
t_plixerr jpatchercontroller_moveboxes_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_sizeboxes_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv); /* -1 */
t_plixerr jpatchercontroller_fixwidth_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
void jpatchercontroller_dofixwidth(t_jbox *b, object *view);
t_plixerr jpatchercontroller_alignboxes_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_alignboxes_specific_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_distribute(t_jpatchercontroller *c, symbol *rectname, symbol *direction, long argc,
                                        atom *argv);
t_plixerr jpatchercontroller_distribute_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_alignconnections_imp(t_jpatchercontroller *c, long argc, atom *argv);
t_plixerr jpatchercontroller_bringtofront_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_sendtoback_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_bringforward_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_sendbackward_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_includebg_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_excludebg_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
/* The shared stacking step: command names the transaction, message goes to the patcher, attr (or null) is
   recorded as well. */
t_plixerr jpatchercontroller_modifyzorder_imp(t_jpatchercontroller *c, symbol *command, symbol *message,
                                              symbol *attr, long argc, atom *argv);
t_plixerr jpatchercontroller_setzorder_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_savezorders(t_jpatchercontroller *c, struct _linklist *list, long argc, atom *argv);
long jpatchercontroller_match_setboxrect_invocation(t_invocation *existing, t_invocation *candidate);
void *jpatchercontroller_hash_setboxrect_invocation(t_invocation *inv);

/* ==== Making, removing and replacing boxes ================================================== */

t_plixerr jpatchercontroller_newobjects(t_jpatchercontroller *c, long flags, long argc, atom *argv);
t_plixerr jpatchercontroller_newobjects_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
/* Makes one box from d (taken over) and answers it, or null. */
t_jbox *jpatchercontroller_createobject(t_jpatchercontroller *c, struct _dictionary *d, long flags);
void jpatchercontroller_processnewobjects(t_jpatchercontroller *c, object *view, long flags);
void jpatchercontroller_saveselections(t_jpatchercontroller *c);
/* The "newobjects" invocation of the boxes and, with lines given, the "newlines" one of their cords. */
t_invocation *jpatchercontroller_create_newobjects_invocation(t_jpatchercontroller *c, long flags, long argc,
                                                              atom *argv, t_invocation **lines);
t_invocation *jpatchercontroller_create_newlines_invocation(t_jpatchercontroller *c, long argc, atom *argv);
t_invocation *jpatchercontroller_create_removeobjects_invocation(t_jpatchercontroller *c, long argc, atom *argv);
t_plixerr jpatchercontroller_saveboxes(t_jpatchercontroller *c, t_undoable_command *cmd, struct _linklist *list,
                                       long flags, long argc, atom *argv);
t_plixerr jpatchercontroller_refreshboxes(t_jpatchercontroller *c, t_undoable_command *cmd,
                                          struct _linklist *list, long flags, long argc, atom *argv);
long jpatchercontroller_match_newobjects(t_invocation *existing, t_invocation *candidate);
t_plixerr jpatchercontroller_removeobjects(t_jpatchercontroller *c, long argc, atom *argv);
t_plixerr jpatchercontroller_removeobjects_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
/* -1 (with an error posted) when one of the boxes' objects is on the debugger's message stack. */
t_plixerr jpatchercontroller_checkdebugstack(t_jpatchercontroller *c, long argc, atom *argv, const char *name);
t_plixerr jpatchercontroller_replaceboxes(t_jpatchercontroller *c, struct _dictionary *d, long argc, atom *argv,
                                          long flags);
t_plixerr jpatchercontroller_replaceboxes_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_applyboxprototype(t_jpatchercontroller *c, t_jbox *b, symbol *name, long flags);
t_plixerr jpatchercontroller_movetoavoidcollision(t_jpatchercontroller *c, long argc, atom *argv, object *view);
t_plixerr jpatchercontroller_autoconnectnewobjects(t_jpatchercontroller *c);
t_plixerr jpatchercontroller_doconnectobj(t_jpatcher *p, t_jbox *src, long outletnum, t_jbox *dst, long inletnum,
                                          long flags, long extra1, long extra2);

/* ==== Snapshot, box group, parameter bank and mapping edits ================================= */

t_plixerr jpatchercontroller_replacesnapshot_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_addsnapshot_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_deletesnapshot_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_movesnapshot_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_namesnapshot_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_autosavesnapshot_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_setparameterbanks_state_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);

t_plixerr jpatchercontroller_jboxgroup_create_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_jboxgroup_delete_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_jboxgroup_append_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_jboxgroup_remove_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
/* The group edits on boxes (object atoms, monikers or box ids): create and append need 2 boxes, -1 otherwise. */
t_plixerr jpatchercontroller_jboxgroup_create(t_jpatchercontroller *c, long argc, atom *argv);
t_plixerr jpatchercontroller_jboxgroup_delete(t_jpatchercontroller *c, long argc, atom *argv);
t_plixerr jpatchercontroller_jboxgroup_append(t_jpatchercontroller *c, long argc, atom *argv);
t_plixerr jpatchercontroller_jboxgroup_remove(t_jpatchercontroller *c, long argc, atom *argv);
t_invocation *jpatchercontroller_jboxgroup_newinvocation(t_jpatchercontroller *c, symbol *selector, long argc,
                                                         atom *argv);
t_plixerr jpatchercontroller_jboxgroup_newcreateinvocations(t_jpatchercontroller *c, long argc, atom *argv);

t_plixerr jpatchercontroller_mapping_state_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_mapping_update_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_mapping_delete_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_mapping_create_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);

/* The snapshot edits as calls: obj is the object that keeps the snapshots (its moniker is recorded). The
   snapshot list answers these messages (raw arguments): "getcontainerid" (container) -> symbol, "getcontainerbyid"
   (id) -> its container (borrowed), "getcontainerposition" (id) -> position, and takes over the containers of
   "replacecontainer" (id, container) and "insertcontainer" (container, position, replaying); "deletecontainerandfile"
   (id), "movecontainer" (id, position), "namecontainer" (id, name). */
t_plixerr jpatchercontroller_replacesnapshot(t_jpatchercontroller *c, object *obj, symbol *id,
                                             struct _dictionary *container);
t_plixerr jpatchercontroller_addsnapshot(t_jpatchercontroller *c, object *obj, struct _dictionary *container,
                                         long position);
t_plixerr jpatchercontroller_deletesnapshot(t_jpatchercontroller *c, object *obj, symbol *id, long position);
t_plixerr jpatchercontroller_movesnapshot(t_jpatchercontroller *c, object *obj, symbol *id, long position);
t_plixerr jpatchercontroller_namesnapshot(t_jpatchercontroller *c, object *obj, symbol *id, symbol *oldname,
                                          symbol *newname);
t_plixerr jpatchercontroller_autosavesnapshot(t_jpatchercontroller *c, object *obj, long onoff);
/* Invocations to c of the snapshot edits, with obj's moniker and clones of the containers; null on failure. */
t_invocation *jpatchercontroller_replacesnapshotinvocation(t_jpatchercontroller *c, object *obj, symbol *id,
                                                           struct _dictionary *container);
t_invocation *jpatchercontroller_addsnapshotinvocation(t_jpatchercontroller *c, object *obj,
                                                       struct _dictionary *container, long position);
t_invocation *jpatchercontroller_deletesnapshotinvocation(t_jpatchercontroller *c, object *obj, symbol *id,
                                                          long position);
t_invocation *jpatchercontroller_movesnapshotinvocation(t_jpatchercontroller *c, object *obj, symbol *id,
                                                        long position);
t_invocation *jpatchercontroller_namesnapshotinvocation(t_jpatchercontroller *c, object *obj, symbol *id,
                                                        symbol *oldname, symbol *newname);
t_plixerr jpatchercontroller_setparameterbanks_state(t_jpatchercontroller *c, struct _dictionary *state);
/* The mapping edits as calls. With perform 0 the caller has made the change already: only the step is recorded. */
t_plixerr jpatchercontroller_mapping_state(t_jpatchercontroller *c, struct _dictionary *state);
t_plixerr jpatchercontroller_mapping_update(t_jpatchercontroller *c, struct _dictionary *first,
                                            struct _dictionary *second);
t_plixerr jpatchercontroller_mapping_delete(t_jpatchercontroller *c, struct _dictionary *mapping, long perform);
t_plixerr jpatchercontroller_mapping_create(t_jpatchercontroller *c, struct _dictionary *mapping, long perform);
/* After a paste: one step "boxgroup_create_wrapper" recording each group made since
   jboxgroup_beginlognewgroups (do create, undo delete); nothing when none was made. */
t_plixerr jpatchercontroller_processnewgroups(t_jpatchercontroller *c);

/* What the mapping edits ask of the parameter subsystem, filled by its owner when it starts. */
/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is ever null. */
typedef struct parameter_map_seams {
    /* The parameter mappings of a patcher, for the mapping edits (parameter_map_fromdictionary_direct,
       parameter_map_appendtodictionary, parameter_map_doupdate_direct, parameter_map_dodelete_direct,
       parameter_map_docreate_direct). 0 when done. Empty: each change posts "<edit>: not available yet" and answers
       -1, so no undo step is recorded. The dictionaries given stay the caller's. */
    t_plixerr (*map_fromdictionary)(t_jpatcher *p, struct _dictionary *state, long direct);
    t_plixerr (*map_appendtodictionary)(t_jpatcher *p, struct _dictionary *state);
    t_plixerr (*map_doupdate)(t_jpatcher *p, struct _dictionary *first, struct _dictionary *second);
    t_plixerr (*map_dodelete)(t_jpatcher *p, struct _dictionary *mapping);
    t_plixerr (*map_docreate)(t_jpatcher *p, struct _dictionary *mapping);
} parameter_map_seams;
extern const parameter_map_seams g_parameter_map_seams_defaults;
extern parameter_map_seams g_parameter_map_seams;

/* ==== User gestures ========================================================================= */

t_usergesture *usergesture_begin(t_atom_long kind);   /* becomes the thread's current gesture */
void usergesture_end(void);
void usergesture_free(t_usergesture *g);  /* calls every subscriber once, in order */
t_usergesture *usergesture_get(void);
void usergesture_set(t_usergesture *g);
long usergesture_isopen(t_atom_long kind);
long usergesture_add_subscriber_unique(t_usergesture *g, const t_usergesture_subscriber *sub); /* 1 when added */
long usergesture_add_tarvix_undo_subscriber(t_usergesture_callback callback, void *data);
long usergesture_subscribercompare(void *a, void *b);

/* ==== Attribute and text edits ============================================================== */

t_plixerr jpatchercontroller_setattr(t_jpatchercontroller *c, long targetc, atom *targetv, symbol *attrname,
                                     long inheritance, long argc, atom *argv);
t_plixerr jpatchercontroller_setattr_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
/* Records the targets' current values of the attribute on the do (flag nonzero) or undo list. */
t_plixerr jpatchercontroller_saveattr(t_jpatchercontroller *c, long flag, long targetc, atom *targetv,
                                      symbol *attrname);
/* Records a value of the target's attribute (its objects taken over, also on failure) on the do (flag nonzero)
   or undo list: for an attribute whose getter makes its value anew, which the caller owns. On the undo list it
   runs after the steps recorded before it. */
t_plixerr jpatchercontroller_savevalue(t_jpatchercontroller *c, long flag, object *target, symbol *attrname,
                                       long argc, atom *argv);
long jpatchercontroller_match_setattr_invocation(t_invocation *existing, t_invocation *candidate);
void *jpatchercontroller_hash_setattr_invocation(t_invocation *inv);
t_plixerr jpatchercontroller_hideobjects_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_showobjects_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_ignoreclick_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_respondtoclick_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_addtopresentation_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_removefrompresentation_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_setcolorattr(t_jpatchercontroller *c, long targetc, atom *targetv, symbol *attrname,
                                          long inheritance, const t_jrgba *color);
/* Sets "prefix_key" to each entry's atoms, in the dictionary's order. */
t_plixerr jpatchercontroller_dictionary_setattr(t_jpatchercontroller *c, symbol *prefix, struct _dictionary *d,
                                                long inheritance, long targetc, atom *targetv);
t_plixerr jpatchercontroller_setpatcherattr(t_jpatchercontroller *c, symbol *attrname, long argc, atom *argv);
/* Freezing and instance attributes of any object of the patcher (a box, its inner object, a cord), named by its
   moniker. The save calls record the object's present state on the do (flag nonzero) or undo list of the open
   transaction: whether the attribute is frozen and its frozen value ("freezeattr"), and whether the object has
   an instance attribute of that name, with a copy of it ("instanceattr"). Each answers -1 and records nothing
   without an open transaction, while an undo or a redo runs, or when the object cannot be named. */
t_plixerr jpatchercontroller_savefreeze(t_jpatchercontroller *c, long flag, object *o, symbol *attrname);
t_plixerr jpatchercontroller_saveinstanceattr(t_jpatchercontroller *c, long flag, object *o, symbol *attrname);
/* "freezeattr" name frozen count value... moniker; "instanceattr" name present [attribute] moniker. */
t_plixerr jpatchercontroller_freezeattr_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_instanceattr_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_setpatcherattr_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_savepatcherattr(t_jpatchercontroller *c, long flag, symbol *attrname);
t_plixerr jpatchercontroller_setglobalattr_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_setparameterattr(t_jpatchercontroller *c, symbol *paramname, symbol *attrname,
                                              long argc, atom *argv);
t_plixerr jpatchercontroller_setparameterattr_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
/* The message "setdefaults" carries the keep-style flag first, then the boxes. */
t_plixerr jpatchercontroller_setdefaults(t_jpatchercontroller *c, long argc, atom *argv, long keepstyle);
t_plixerr jpatchercontroller_setdefaults_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_beginentertext(t_jpatchercontroller *c, atom *box);
/* text may be null; -1 when the box does not resolve. */
t_plixerr jpatchercontroller_entertext(t_jpatchercontroller *c, atom *box, long fixwidth, const char *text);
t_plixerr jpatchercontroller_entertext_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_savetext(t_jpatchercontroller *c, struct _linklist *list, atom *box);

/* What the attribute edits ask of the parameter subsystem, filled by its owner when it starts. */
/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is ever null. */
typedef struct jpatchercontroller_attr_seams {
    /* object_parameter_get_param_object: the parameter object named name in p. Empty or null: none. */
    object *(*parameter_get_param_object)(t_jpatcher *p, symbol *name);
} jpatchercontroller_attr_seams;
extern const jpatchercontroller_attr_seams g_jpatchercontroller_attr_seams_defaults;
extern jpatchercontroller_attr_seams g_jpatchercontroller_attr_seams;

/* ==== Patch cord edits ====================================================================== */

t_plixerr jpatchercontroller_newlines_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_removelines(t_jpatchercontroller *c, long argc, atom *argv);
t_plixerr jpatchercontroller_removelines_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_completeconnection(t_jpatchercontroller *c, t_jpatchline *l, t_jbox *b, long inletnum);
t_plixerr jpatchercontroller_completeconnection_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
/* name (or null for "insertobject") names the transaction of the new cord. */
t_plixerr jpatchercontroller_connectobjects(t_jpatchercontroller *c, t_jbox *src, long outletnum, t_jbox *dst,
                                            long inletnum, symbol *name);
t_plixerr jpatchercontroller_alignlines_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_route_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_savelinemidpoints(t_jpatchercontroller *c, long flag, long argc, atom *argv);
t_plixerr jpatchercontroller_movelines(t_jpatchercontroller *c, long recordbefore, long argc, atom *argv, double dx,
                                       double dy);
t_plixerr jpatchercontroller_movesegment(t_jpatchercontroller *c, t_jpatchline *l, long recordbefore, long index,
                                         double x, double y);
t_plixerr jpatchercontroller_removesegment(t_jpatchercontroller *c, atom *line, long index);
t_invocation *jpatchercontroller_create_removelines_invocation(t_jpatchercontroller *c, long argc, atom *argv);
t_plixerr jpatchercontroller_savelines(t_jpatchercontroller *c, struct _linklist *list, long argc, atom *argv);

/* ==== Copy, cut, paste and duplicate edits ================================================== */

t_plixerr jpatchercontroller_copyboxes_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_cutboxes_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_paste_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_pastefromdictionary(t_jpatchercontroller *c, struct _dictionary *d, long flags);
t_plixerr jpatchercontroller_pastereplaceboxes_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_duplicateboxes_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
/* The boxes and the cords between them as a new fragment dictionary for the caller (*out); -1 for no boxes. */
t_plixerr jpatchercontroller_copytodictionary(t_jpatchercontroller *c, long argc, atom *argv,
                                              struct _dictionary **out);
/* One "dup" step: copies of the boxes at the patcher's offset, or (15, 15) from them unless the caller disabled
   the controller's offset; the copies are selected in the controller's view. */
t_plixerr jpatchercontroller_duplicateboxes(t_jpatchercontroller *c, long argc, atom *argv);
/* The explicit dependency list's edits, each one undo step: add (-1 for a duplicate), remove the item at index
   (-1, posted, for a bad index), clear (-1 for an empty list). */
t_plixerr jpatchercontroller_adddependency(t_jpatchercontroller *c, symbol *name, t_fourcc type);
t_plixerr jpatchercontroller_removedependencyat(t_jpatchercontroller *c, long index);
t_plixerr jpatchercontroller_cleardependencies(t_jpatchercontroller *c);
t_plixerr jpatchercontroller_adddependency_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_setdependency_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_removedependency_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);
t_plixerr jpatchercontroller_restoredependencies_imp(t_jpatchercontroller *c, symbol *s, long argc, atom *argv);

/* ==== Styles ================================================================================ */

long style_initclass(void);
void style_initsymbols(void);
t_style *style_new(symbol *name);
void style_free(t_style *x);
void style_setvalueof(t_style *x, symbol *attrname, symbol *classname, long argc, atom *argv);
/* A value for attrname (name: the attribute asked, classname: the box class) of obj; 0 with one, else -1. */
t_plixerr style_getvalueof(t_style *x, symbol *attrname, symbol *name, symbol *classname, long *argc, atom **argv,
                           object *obj);
t_plixerr style_getparent(t_style *x, object *obj, t_style **parent);
void style_appendtodictionary(t_style *x, struct _dictionary *d);
t_style *style_fromdictionary(struct _dictionary *d);
long style_equal(t_style *a, t_style *b);
long style_color_equal(long argc1, atom *argv1, long argc2, atom *argv2);   /* per component x 255, rounded */
void style_copy_internal(object *obj, t_style *source, t_style *target, long clone);
t_style *style_lookup(object *obj, symbol *name);
object *style_context(object *obj);
symbol *style_hash(object *obj, symbol *name);                    /* "%p|||%s", or name for no context */
symbol *style_unhash(symbol *key, object **context);              /* the name; context null for plain names */
struct _hashtab *style_gethashtab(object *obj, long create);
/* The style names of obj's context, sorted; the caller frees the array. */
t_plixerr style_getnames(object *obj, long *count, symbol ***names);
t_style *style_getglobal(void);

t_plixerr object_style_getter(object *obj, void *attr, long *argc, atom **argv);
t_plixerr object_style_setter(object *obj, void *attr, long argc, atom *argv);   /* always 0 */
long object_attr_getinherited(object *obj, symbol *attrname);
t_plixerr object_attr_setinherited(object *obj, symbol *attrname, long inherited, long notify);
t_plixerr object_style_attr_getnamedstyle(object *obj, void *attr, long *argc, atom **argv);
t_plixerr object_style_attr_setnamedstyle(object *obj, void *attr, long argc, atom *argv);
t_plixerr object_style_attr_getparentstyle(object *obj, void *attr, long *argc, atom **argv);
void object_updateinherited_forstyle(object *obj);
t_plixerr object_attr_getstylenames(object *obj, long *count, symbol ***names);
long object_attr_isstyleattr(object *obj, symbol *attrname);
void object_attr_style_process(object *obj, struct _dictionary *d);
object *object_style_attrlookup(object *obj, symbol *attrname);
object *jpatcher_style_attrlookup(t_jpatcher *x, symbol *attrname);
t_plixerr object_style_getparent(object *obj, void *reader, object **parent);    /* -1 without a patcher */
t_plixerr jpatcher_style_getparent(t_jpatcher *x, void *reader, object **parent);
void jpatcher_initstyle(t_jpatcher *x);
long object_hasstyle(object *obj);
/* The flags of attrname in obj's inheritance record; setflag sets (on) or clears the bits of mask. */
long inheritab_getflags(object *obj, symbol *attrname);
void inheritab_setflag(object *obj, symbol *attrname, long mask, long on, long extra);
/* Stores the style of d in p's table unless p already finds one of that name; *conflict is set to 1 when that
   one differs, else left as it was. */
void style_mergetopatcher(t_jpatcher *p, struct _dictionary *d, long *conflict);
void style_applydifferences(t_jpatcher *p, t_jbox *b, symbol *name, struct _dictionary *d);
void style_resetdefault(void);
void style_setdefaultvalue(symbol *attrname, long argc, atom *argv);

/* ==== Fills ================================================================================= */

long object_attr_getfill(object *obj, symbol *attrname);
/* Makes attrname of c a fill attribute with its dictionary and fill-key attributes; option bit 0 keeps the
   class's own "jsave". */
t_plixerr class_attr_setfill(struct plixclass *c, const char *attrname, long options);
void style_setfilldefaults(struct _dictionary *d);
/* Sets a fill attribute: (dictionary object), (anything, registered dictionary name) or a colour; marks it local. */
t_plixerr object_style_fill_setvalueof(object *obj, symbol *attrname, long argc, atom *argv);
/* Changes one key of obj's fill (its own, or a copy of the inherited one, which becomes its own). */
t_plixerr object_style_setfillattribute(object *obj, symbol *attrname, symbol *key, long argc, atom *argv);
/* Accessors of "<attr>_dictionary": one object atom, the fill; setting stores a copy (on the main thread). */
t_plixerr object_attr_getfilldictionary(object *obj, void *attr, long *argc, atom **argv);
t_plixerr object_attr_setfilldictionary(object *obj, void *attr, long argc, atom *argv);
symbol *style_filldictionary_colorattrname(symbol *name);           /* the name without "_dictionary" */
/* Accessors of the `bgcolor` a `bgfillcolor` class gets: the fill's colour at 0.5; setting makes it solid. */
t_plixerr fill_attr_getbgcolor(object *obj, void *attr, long *argc, atom **argv);
t_plixerr fill_attr_setbgcolor(object *obj, void *attr, long argc, atom *argv);
/* Accessors of the fill-key attributes "<attr>_<key>". */
t_plixerr fill_dictattr_getter(object *obj, void *attr, long *argc, atom **argv);
t_plixerr fill_dictattr_setter(object *obj, void *attr, long argc, atom *argv);
/* The flat "<attr>_<key>" entries of a box dictionary: written for every fill attribute not at its default,
   read back for the keys the current fill has (a subpatcher template's legacy default gradient is skipped). */
void fill_jsave(object *obj, struct _dictionary *d);
void fill_appendtodictionary(struct _dictionary *fill, symbol *attrname, struct _dictionary *d);
void fill_fromdictionary(object *obj, symbol *attrname, struct _dictionary *d, long subpatcher);
long fill_isplix7default(struct _dictionary *d);   /* 1 for the legacy default background gradient */

/* ==== Patcher colours ======================================================================= */

void jpatcher_stylecolors_appendtodictionary(t_jpatcher *x, struct _dictionary *d);
void jpatcher_stylecolors_fromdictionary(t_jpatcher *x, struct _dictionary *d);
/* Tells every box of x that the patcher's style attribute changed ("fontchanged" for the font ones) and redraws it. */
void jpatcher_style_attrchanged(t_jpatcher *x, symbol *attrname);
/* Adds the patcher's colour, justification and font style attributes to its class. */
void jpatcher_class_style_init(struct plixclass *c);
t_plixerr jpatcher_attr_setpatchlinecolor(t_jpatcher *x, void *attr, long argc, atom *argv);
void jpatcher_redraw_cb(t_jbox *b);
/* The global style's colours as the "styledefaults" dictionary of themes, and back. */
void style_defaultcolors_appendtodictionary(struct _dictionary *d);
void style_defaultcolors_fromdictionary(struct _dictionary *d);

/* ==== Style attributes of classes =========================================================== */

t_plixerr class_attr_setstyle(struct plixclass *c, const char *attrname);
void style_override_custom_accessor(struct plixclass *c, const char *attrname, const char *which); /* "get"/"set" */
void class_addstyleattr(struct plixclass *c);
void style_class_setaccessors(struct plixclass *c);
t_plixerr class_attr_stylemap(struct plixclass *c, const char *attrname, const char *genericname);
symbol *object_attr_stylemapname(object *obj, symbol *attrname);
symbol *object_attr_attrname_forstylemap(object *obj, symbol *genericname);
long attribute_isstyleattr(object *attr);
/* Adds aliasname, an atom attribute that reads and sets targetname; legacy: it serves legacy patchers only (with
   "setlegacyonly" on the alias, sets are ignored while a modern patcher loads or none does). */
t_plixerr class_attr_style_alias(struct plixclass *c, const char *targetname, const char *aliasname, long legacy);
void style_dumpcolors(t_jbox *b, symbol *filename);
void box_dumpstyle(t_jbox *b);

/* ==== Fill editor box ======================================================================= */

long filldemo_initclass(void);   /* the box class "filldemo" in "box" */

/* ==== Box transforms ======================================================================== */

typedef long (*t_transform_fn)(t_jbox *b, symbol *name, struct _dictionary **out);

void class_addtransform(struct plixclass *c, t_transform_fn fn, const char *name, const char *enabler,
                        const char *label, const char *text);
long object_transform_parse(t_jbox *b, symbol *name, struct _dictionary **out);
long object_transform_changedattrs(t_jbox *b, symbol *name, struct _dictionary **out);
long get_object_name_class(const char *text);   /* 2 "gmr.gl.", 1 "gmr.", else 0 */
long object_attr_isblacklisted(object *obj, symbol *attrname, long kind);
void ob3d_consolodate_rotation_attributes(object *obj, struct _dictionary *d);

/* ==== Style library and style menu ========================================================== */

void style_restorelibrary(void);

PLIX_EXTERN_C_END

#endif
