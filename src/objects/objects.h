/*
** The built-in object classes: their set-up calls (run once by objects_startup, on the main thread) and the
** few calls that other layers make into them. Each family keeps its declarations in its own block.
*/
#ifndef PLIX_OBJECTS_OBJECTS_H
#define PLIX_OBJECTS_OBJECTS_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

/* Makes every built-in class; called once from plix_startup after patcher_startup. */
void objects_startup(void);
/* The built-in objects' half of the kernel's seams (kernel_seams.cpp); plix_startup's first step. */
void objects_fill_kernel_seams(void);

/* ---- operators ---- */
/* The seventeen two-operand operator classes ("+", "-", ... "<<"), integer forms first, then the float forms;
** each name entered in the name table with its file name ("plus", ...). Once; later calls do nothing. */
void obj2_init(void);

/* ---- pack ---- */
void pack_setup(void);           /* "pack" with the alias "list"; once */

/* ---- gate, switch, swap and grab ---- */
void gate_setup(void);           /* "gate"; once */
void switch_setup(void);         /* "switch"; once */
void grab_setup(void);           /* "grab"; once */
/* The class "swap", made on the first call (null when it could not be); its alias "fswap" makes the fswap
** form. The two creation calls below are what the creation class of object names calls for those names:
** typed list, the optional right value; null when nothing was made. */
plixclass *c_swap(void);
void *swap_new(symbol *s, long ac, atom *av);
void *fswap_new(symbol *s, long ac, atom *av);

/* ---- load-bang queue (events/loadbang_queue.cpp) --------------------------------------------------------
** Patchers whose load-bangs wait for the outermost load, newest first, linked through each patcher's
** "getnextloadbang" / "setnextloadbang" methods; only the head is kept here. */

/* Makes the patcher the new head; its link receives the old head. */
void loadbang_queueobject(void *patcher);
/* Runs the queue oldest first: each patcher gets "loadbang", then "clean". Patchers queued meanwhile start a
   new queue; a patcher freed meanwhile is passed over. */
void loadbang_dequeue(void);
/* Empties the head (links stay as they are); does nothing while the queue is being run. */
void loadbang_clearqueue(void);
/* Unlinks the patcher from the queue (and from a run under way); a patcher not queued is ignored. */
void loadbang_deleteobject(void *patcher);
/* "loadbang" to the patcher and to every patcher inside it (its "traverse"); nothing for null. */
void loadbang_patcher(void *patcher);
/* One patcher's "loadbang"; a patcher walk's callback, always 0 so the walk goes on. */
long jpatcher_doloadbang(void *patcher, void *data);
/* Fills the load-bang seams of the patcher and of the loaders; from objects_startup. */
void loadbang_queue_startup(void);
/* ---- patcher event objects (events/events.cpp) ------------------------------------------------------------
** Objects that turn events of their patcher into messages. Main thread. */

/* "loadbang", "closebang", "freebang", "savebang" and "active"; fills the loaders' "opened" seam; once. */
void events_setup(void);
/* The class of "opened", made on first use (null when it could not be). It is registered under no name: the
** creation class of object names makes its objects through opened_new. */
plixclass *c_opened(void);
/* What the creation class calls for "opened": the four-character file type to wait for (null or empty: any
** type) and the patcher file to open when such a file arrives (null or empty: none). Null when nothing was
** made. */
void *opened_new(symbol *type, symbol *patcherfile);
/* Offers a file the loaders did not open as a document to every opened object, newest first; each object
** outputs it later, on the main thread. 1 when at least one object took it, else 0. Main thread. */
long opened_load(const char *name, short path, t_fourcc type);
/* The key state loadbang reads when its patcher loads. Empty: the system's keys at the moment of the call. */
typedef struct events_seams {
    long (*cmdshift_down)(void);   /* 1 while Command and Shift are both held */
} events_seams;
extern events_seams g_events_seams;

/* ---- key and keyup (events/key.cpp) -----------------------------------------------------------------------
** Every key object of the application reports every key the canvas hands on, whatever patcher it sits in.
** The canvas calls these on the main thread with the key's character (0: none), the platform key code (-1:
** none; the GUI library's code), the kernel modifier word (1 Command, 2 Shift, 4 Control, 8 Option, 256 a
** further key flag, 512: output nothing) and the kernel's key code. "##eventnotifier##", when bound, is
** notified first ("key" or "keyup", data: a long[4] of the values in that order). Each answers 1 once a key
** object of its kind has ever been made, else 0; flags bit 0 (mappings being learnt) notifies only, and
** answers 1. */
void key_setup(void);              /* "key" and "keyup"; once */
long plix_unicodekeydown_flags(long character, long keycode, long modifiers, long kernelkeycode, long flags);
long plix_unicodekeydown(long character, long keycode, long modifiers, long kernelkeycode);
long plix_unicodekeyup_flags(long character, long keycode, long modifiers, long kernelkeycode);
long plix_unicodekeyup(long character, long keycode, long modifiers, long kernelkeycode);

/* ---- print (console/print.cpp) -------------------------------------------------------------------------- */
void print_setup(void);            /* "print"; once */
/* What print needs of the windows and the console, filled by their owners. Empty entries: no popup bubble,
** no console window to show, texts untranslated. */
typedef struct print_seams {
    void *(*popup_new)(void);
    void (*popup_free)(void *popup);
    void (*popup_show)(void *popup, object *box, object *view, const char *text);   /* main thread */
    void (*showoutput)(object *print);       /* the console showing only this object's output */
    void (*showconsole)(void);               /* the console window */
    const char *(*translate)(const char *text);   /* null: the text itself */
} print_seams;
extern print_seams g_print_seams;

/* ---- send and receive ---- */
void send_initclass(void);       /* "send" ("s"), then "receive" ("r") */
/* What the partner items of the context menu need of the translation service; empty: texts untranslated. */
typedef struct sendreceive_seams {
    const char *(*translate)(const char *format);   /* a format with the same one "%s", or null */
} sendreceive_seams;
extern sendreceive_seams g_sendreceive_seams;

/* ---- route, messfilt and select ---- */
void route_initclass(void);      /* "route" ("routepass") and "messfilt" */
void sel_initclass(void);        /* "select" ("sel") */

/* ---- trigger and unpack ---- */
void trigger_initclass(void);    /* "trigger" ("t") */
void unpack_initclass(void);     /* "unpack" */

/* ---- value and pvar ---- */
void value_initclass(void);      /* "value" ("v") */
void pvar_initclass(void);       /* "pvar"; also fills the patcher's pvar seam */
/* The patcher's calls when a box of its own gets (connect) or loses (disconnect) a scripting name; a pvar
** acts only when it follows that name. Main thread. */
void pvar_connectsym(object *pvar, symbol *name);
void pvar_disconnectsym(object *pvar, symbol *name);

/* ---- small state objects (state/state.cpp) ---- */
/* "int" ("i"), "abs", "accum", "change", "random", "bag", "bangbang" ("b") and "stripnote"; once. */
void state_initclass(void);
/* The float box's class "float", made on the first call (null when it could not be). */
plixclass *c_real(void);
/* The constructors the creation class of object names calls for "f"/"float" and "stripnote". */
void *float_new(double f);
void *stripnote_new(void);

/* ---- creation class of object names (creation/creation.cpp) ---- */
/* The classic set-up of the class "#N" (one creation method per old or unregistered name, "anything" loads
** every other name); the new-object set-up runs it through its seam, which objects_fill_kernel_seams fills. */
void c_qnew(void);

/* ---- thispatcher and pcontrol (patcher/thispatcher.cpp) ---- */
void thispatcher_initclass(void);   /* "thispatcher", binds "g_thispatcher_out" and "g_thispatcher_out2" */
void pcontrol_initclass(void);      /* "pcontrol" */
/* The outlets of the thispatcher whose message the patcher is handling now; null otherwise. */
extern void *g_thispatcher_out;
extern void *g_thispatcher_out2;
/* What pcontrol needs of the help service; empty: "help" opens nothing. */
typedef struct pcontrol_seams {
    void (*classname_openhelp)(symbol *classname);
} pcontrol_seams;
extern pcontrol_seams g_pcontrol_seams;
/* ---- expression language (expr/) ------------------------------------------------------------------------
** Exported to plug-ins. Expression objects run on the thread that drives them, one call at a time each;
** compiling may happen on several threads at once. */
struct _expr;
void expr_setup(void);           /* "expr"; once */
void ifthen_setup(void);         /* "if"; once */
plixclass *expr_getclass(void);  /* the class "expr", made on first use */
/* Compiles the atoms' text (at most 255 characters); writes each variable's type (0 unused, 1 int, 2 float,
** 3 symbol, 4 signal) into the type word of the nine atoms of types. Null after posting "bad expression". */
struct _expr *expr_new(long argc, atom *argv, atom *types);
/* Stores the matching atoms into the variables (the rest become 0), evaluates, and writes the result: 1, or
** 0 when the evaluation failed or x is no expression. */
short expr_eval(struct _expr *x, long argc, atom *argv, atom *result);
void expr_free(struct _expr *x);  /* the class's free function (use object_free) */
/* A table by name: the data handle and element count of the "tabledata" object bound to the name: 0, or -1
** with both outputs untouched. */
long table_get(symbol *name, t_atom_long ***data, t_atom_long *size);
/* Tells the table's clients "modified": 0, or -1 when the name has no table. */
long table_dirty(symbol *name);

PLIX_EXTERN_C_END

#endif
