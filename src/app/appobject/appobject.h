/*
** The application object: the one instance of the "nobox" class "plix", bound to the symbol "plix", which
** receives every message addressed to the application as a whole; the new-object pseudo-object bound to
** "#N"; the video-library placeholder bound to "glimr" and "gmr"; the jargon table. Everything here is made
** once by m_obj_init on the main thread and lives until the process ends. The message table is generated
** from appmessages.tsv (scripts/gen_appmessages.py); its handlers are declared below, group by group.
*/
#ifndef PLIX_APP_APPOBJECT_H
#define PLIX_APP_APPOBJECT_H

#include "kernel/types.h"

PLIX_EXTERN_C_BEGIN

struct _dictionary;

/* ---- The instance --------------------------------------------------------------------------------------- */

/* Fields in the order of the class's attributes; those not named in plix_new start at zero. */
typedef struct _plix {
    object p_ob;
    object *activewindow;            /* the active window object (set by the window layer) */
    object *activenonfloatingwindow;
    t_atom_long eventinterval;       /* main-thread pump interval, ms: 2 */
    symbol *fontpanelfontname;
    float fontpanelfontsize;
    double mixerlatency;             /* ms: 30 */
    double mixerramptime;            /* ms: 10 */
    double fontpanelfontcolor[4];    /* red, green, blue, alpha */
    t_atom_long locked;              /* 1 */
    char fontpanelfontface;
    char mixerparallel;
    char mixerasyncmode;
    char mixergbitmode;
    char openplixzip;                /* 1 */
    char scrollbarmode;              /* 2 */
    char quitting;                   /* set while the application quits */
    char isruntime;                  /* 1 */
    char islib;
    symbol *plixurlproxy;            /* the empty symbol */
    symbol *pbs;                     /* package-browser server: "production" or "development" */
    char disablevirtualmidisources;
    char disablevirtualmididestinations;
} t_plix;

/* ---- The message table (generated) ---------------------------------------------------------------------- */

/* Where a handler runs: on the caller's thread, deferred to the main thread (at once when already there), or
** always queued at the tail of the main-thread queue. */
enum { APPMESSAGE_NOW = 0, APPMESSAGE_MAIN = 1, APPMESSAGE_LOW = 2 };

typedef struct _appmessage {
    const char *selector;
    method fn;              /* what the class registers: the handler, or its deferring wrapper */
    char types[8];          /* method-table argument codes, ended by 0 */
    signed char hidden;     /* the method attribute "undocumented": 1, 0, or -1 for none */
    char sticky;            /* 1: added while the sticky "undocumented" 1 is in force */
    char defer;             /* APPMESSAGE_NOW, _MAIN or _LOW */
    const char *handler;    /* the handler's name, for reports */
} t_appmessage;

extern const t_appmessage g_appmessages[];   /* in table order */
extern const long g_appmessages_count;

/* ---- Set-up --------------------------------------------------------------------------------------------- */

/* The new-object set-up: the pseudo-object "#N", the class "plix" and its instance bound to "plix" and
** registered in "nobox", "g_plix_newest", the preference defaults, the class "dll", the video placeholder
** bound to "glimr" and "gmr". Main thread, once; later calls do nothing. */
void m_obj_init(void);
/* The class set-up of "plix" (messages, attributes, preferences, registration, the placeholder class, the
** support information). Once; answers the class (null when it could not be made). */
plixclass *plix_initclass(void);
/* The constructor: a new instance with the initial values above (null without the class or memory). */
t_plix *plix_new(void);
/* The one instance (the thing of "plix"), or null before m_obj_init. */
t_plix *plix_get(void);

/* The new-object pseudo-object: a static object header of the legacy creation class; the thing of "#N". */
extern object g_plix_qnewobj;

/* ---- The video-library placeholder ---------------------------------------------------------------------- */

typedef struct _glimrdummy {
    object ob;
    t_atom_long initialised;   /* set once the library's object has taken over "glimr" */
} t_glimrdummy;

/* The class "glimrdummy" ("nobox"); once. */
void glimrdummy_initclass(void);
/* The thing of "glimr" when it has one, else a new placeholder. */
void *glimrdummy_new(void);
/* Every message sent to the placeholder: loads the library on first use, then forwards to its object. */
void glimrdummy_anything(t_glimrdummy *x, symbol *s, long ac, atom *av);

/* ---- The jargon table ----------------------------------------------------------------------------------- */

/* Word -> definition text; null until the first definition and after "killjargon". Main thread. */
extern struct _dictionary *g_jargon_dictionary;

/* ---- Debugger traps ------------------------------------------------------------------------------------- */

/* Developer setting, off (0) by default and set only by code: lets "crash", "debugbreak" and "debug" trap
** even without an attached debugger. Without it they act only under a debugger and are otherwise refused
** with a posted line, so a document cannot kill the application. */
extern char g_plix_allowdebugtraps;
/* 1 when a debugger is attached to the process. */
long appobject_debuggerattached(void);

/* ---- Diagnostic switches and support information ----------------------------------------------------------- */

/* "notypeinfo" and "mempagealign" set these; nothing else reads them. The table is made on the first
** "mempagealign" (1,023 slots). */
extern char g_plix_notypeinfo;
extern char g_plix_mempagealign;
extern struct _hashtab *g_plix_mempagealign_hashtab;
/* Makes the support-information dictionary once (version, platform, arch, osversion) and binds it as the thing
** of "#plix:supportinfo"; "copysupportinfotoclipboard" adds the settings to it. */
void plix_initsupportinfo(void);

/* ---- Services of subsystems that are not here yet --------------------------------------------------------- */

/* Each member is filled by its owner before m_obj_init; an empty member is the "nothing" written beside it. */
/* Generated by scripts/gen_seams.py from scripts/data/seams.tsv; no slot is ever null. */
typedef struct appobject_seams {
    /* c_qnew: the built-in objects' classic set-up of the legacy creation class. Empty: a creation class whose
       only message, "anything", makes objects by name through newload. */
    void (*c_qnew)(void);
    /* jclue_writetext: shows a headline and a text in the clue window (user-text flag, or -1 to keep the window's
       colouring). Empty: nothing is shown. */
    void (*jclue_writetext)(long usertext, const char *headline, const char *text);
    /* plixwindowcontroller_clearall: clears the console ("clearplixwindow"); any thread, the clear itself on the
       main thread. Empty: nothing is cleared. */
    void (*plixwindowcontroller_clearall)(void);
    /* The global style's defaults ("resetdefaultstyle", "setdefaultstylecolor"); filled by the patcher module when
       it starts. Empty: the messages change nothing. */
    void (*style_resetdefault)(void);
    void (*style_setdefaultvalue)(symbol *attrname, long ac, atom *av);
    /* quit: the application's quit ("quit", "quitnow"), the runner's, which owns the message loop that ends.
       Empty: the application goes on. */
    void (*quit)(t_plix *x, symbol *s, long ac, atom *av);
    /* the Extras menu lists the application's extras (packages 0) or the packages' (1) into the menu for the
       command. */
    void (*extras_enumerate)(void *menu, void *command, long packages);
    /* opens the Extras entry of that menu id (application's or packages' table). Empty: posts that it is not
       available yet. */
    void (*extras_open)(long id, long packages);
    /* opens the Extras entry recording that file name. */
    void (*extras_fromname)(symbol *name);
    /* regenerates the command's entries in every menu that shows them. */
    void (*menu_refreshcommand)(symbol *command);
    /* patcher_newdefault: a new untitled patcher shown in a window of its own, unlocked ("new", "newjpatcher").
       Empty: null (the handler says the patcher could not be made). */
    void *(*patcher_newdefault)(void);
    /* sets how many separate areas a window keeps waiting to be repainted ("setmaxdeferredpaintrects"). Empty:
       nothing is set (no GUI library). */
    void (*set_maxdeferredpaintrects)(long count);
    /* shows the about box ("about"). Empty: posts that it is not available yet. */
    void (*about_show)(void);
    /* a new text window titled with the next untitled name ("newtext", "runtime_newtext"). Empty: posts that it is
       not available yet. */
    void (*text_new)(void);
    /* jed_open: the open dialog into a text window ("openastext"). */
    void (*text_open)(void);
    /* "updatemenu": a menu about to open refreshes its generated entries and its commands' enabling for the front
       window. Empty: nothing. */
    void (*menu_update)(void *sysmenu);
    /* the window menu lists the open windows into the menu for the command. */
    void (*menu_listwindows)(void *menu, void *command);
    /* brings the window of that window-menu id to the front (to the main screen first with Option held). */
    void (*menu_selectwindow)(long id);
    /* tells a patcher's menu bar which window-menu item was chosen. Empty: nothing. */
    void (*menu_windowitem)(long id);
    /* the paste-from menus rebuild once more the next time they open. Empty: nothing. */
    void (*menu_dbupdated)(void);
    /* the paste-from menu of that clipping kind lists its snippet and clipping files. */
    void (*menu_listclippings)(void *menu, void *command, symbol *kind);
    /* the colour-swatch entries of a menu. */
    void (*menu_listcolors)(void *menu, void *command);
    /* checks or unchecks every menu item of the command. Empty: nothing. */
    void (*menu_setstate)(symbol *command, long state);
    /* sends the message without arguments to the patcher of every window. Empty: nothing. */
    void (*patchers_notify)(symbol *message);
    /* 1 when the debugger may pause. Empty: 0. */
    long (*msg_debug_canpause)(void);
    /* the number of wiretaps. Empty: 0. */
    long (*wiretap_count)(void);
    /* the debugger's commands ("traceenable", "tracedisable", "tracestep", "tracecontinue", "traceabort",
       "tracepause", "traceautostep" with its number, "removeallwiretaps") and its windows ("showwiretaps" and
       "showwatchpoints" open the Watchpoint List, "showclue" the Clue Window). Empty: posts "<command>: not available
       yet". */
    void (*msg_debug_command)(symbol *command, long arg);
    /* filebrowser_open: opens the file-browser panel of the patcher view of that window on the category (null: the
       default one); 1 when the window shows a patcher view and the category has an owner. Empty: 0 (the browser
       window opens instead). */
    long (*filebrowser_open)(object *window, symbol *category);
    /* opens the help patcher of the class of that name; 1 when it did (it reports a missing one itself). Empty: 0. */
    long (*classname_openhelp)(symbol *classname);
    /* shows the objects to the user: opens the window of the first one's patcher when needed and tints their boxes
       there ("showtinge"). */
    void (*object_show)(long count, object **objects, atom *text);
    /* tints the objects' boxes where their patcher is already shown, opening nothing ("tinge"). */
    void (*object_show_ifvisible)(long count, object **objects, atom *text);
    /* marks the patcher of every document window clean ("clean"). Empty: nothing (no windows). */
    void (*windows_allclean)(void);
    /* minimises every window of the application ("minimizeall"). */
    void (*windows_minimizeall)(void);
    /* raises every window of the application above the other programs' ("bringalltofront"). */
    void (*windows_bringalltofront)(void);
    /* shows the magnifier's lens, or hides it when it is shown ("magnifier"). */
    void (*magnifier_toggle)(void);
    /* starts the application anew once this process has ended, and quits ("relaunchplix"). */
    void (*relaunch)(void);
    /* the examples menu lists the examples folder into the menu for the command. */
    void (*examples_enumerate)(void *menu, void *command);
    /* opens the example of that menu id. */
    void (*examples_open)(long id);
    /* opens the example recording that file name. */
    void (*examples_fromname)(symbol *name);
    /* the preference editors' menu lists the "preference-editors" folder into the menu for the command. */
    void (*prefeditors_enumerate)(void *menu, void *command);
    /* opens the preference editor of that menu id, one copy only. */
    void (*prefeditors_open)(long id);
    /* files the class under the category of the object category finder ("oblist"). */
    void (*finder_symaddclass)(symbol *category, symbol *classname);
    /* posts the object category finder's categories and classes ("findertest"). */
    void (*finder_test)(void);
    /* writes the file database's object list as comma-separated lines, posted or to that file ("exportobjects"). */
    void (*objdata_exportobjects)(symbol *filename);
    /* the templates menu lists the template folders into the menu for the command. */
    void (*templates_enumerate)(void *menu, void *command);
    /* the colour-file menu lists the colour files of the interfaces and save folders into the menu for the
       command. */
    void (*coloreditor_listcolorfiles)(void *menu, void *command);
    /* opens a new untitled patcher from the template of that menu id. */
    void (*templates_open)(long id);
    /* opens a new untitled patcher from the template of that name. */
    void (*templates_fromname)(symbol *name);
    /* saves the front window's patcher as a template (an empty name is asked for); 0 when written. Empty: -1. */
    long (*templates_saveas)(symbol *name, long makedefault);
    /* writes the view's patcher as a PNG file of dpi (0 or less: the preference) of the canvas rectangle (empty:
       the selection's span, else the whole canvas), to filename or where a save dialog says (null or empty)
       ("exportimage"). */
    void (*view_exportimage)(object *view, symbol *filename, long dpi, double x, double y, double width,
                             double height);
    /* sends "refresh" to every document window, the last of the window list first ("refresh", "loadtheme"). Empty:
       nothing (no windows). */
    void (*windows_refreshall)(void);
    /* shows (non-zero) or hides the system mouse cursor ("showcursor", "hidecursor"). Empty: nothing (no GUI
       library). */
    void (*cursor_show)(long on);
    /* shows (non-zero) every window's menu bar, or hides them until the pointer is over one ("showmenubar",
       "hidemenubar"). Empty: nothing (no windows). */
    void (*menubars_show)(long on);
    /* sysmidi_listinfo: posts the MIDI ports ("midilist"). Empty: nothing. */
    void (*sysmidi_listinfo)(void);
    /* sysmidi_setup: opens the MIDI Setup window, or brings it in front ("midisetup"). */
    void (*sysmidi_setup)(void);
    /* plixserver_startmessage: makes and starts the remote object server when none runs ("startplixserver"): a
       port, or nothing for the local socket. */
    void (*plixserver_start)(long ac, atom *av);
    /* plixserver_stopmessage: frees the remote object server ("stopplixserver"). */
    void (*plixserver_stop)(void);
    /* plixremote_setdebug: switches the remote protocol's trace on (non-zero) or off ("debugipc"). */
    void (*plixremote_setdebug)(long on);
    /* sysabout_getversion: the application's version text into buf (at most size bytes, terminated). Empty: the
       empty text. */
    void (*about_getversion)(char *buf, long size);
    /* the one-line text dialog ("testdialog"): 1 when confirmed, *text a new block (sysmem_freeptr); 0 when
       cancelled. Empty: every dialog is cancelled. */
    long (*dialog_showtext)(const char *prompt, const char *deftext, char **text);
    /* puts the plain text on the system clipboard ("copysupportinfotoclipboard"); 0 when it did. Empty: -1 (no
       clipboard). */
    long (*clipboard_puttext)(const char *text, long length);
    /* the file database is emptied and every search-path folder walked again ("db.reset"). */
    void (*db_reset)(void);
    /* the files the user added alone are forgotten ("userdb.reset"). */
    void (*userdb_reset)(void);
    /* the files the user added alone that are gone from disk are forgotten ("userdb.purge"). */
    void (*userdb_purge)(void);
} appobject_seams;
extern const appobject_seams g_appobject_seams_defaults;
extern appobject_seams g_appobject_seams;

/* ---- Message handlers ----------------------------------------------------------------------------------- */

/* BEGIN GENERATED HANDLERS (scripts/gen_appmessages.py): do not edit by hand. */
/* Scheduler, timing and threads */
void plix_set(t_plix *x, double a1);
void plix_preempt(t_plix *x, t_atom_long a1);
void plix_checkpreempt(t_plix *x, symbol *a1);
void plix_interval(t_plix *x, double a1);
void plix_sendinterval(t_plix *x, symbol *a1);
void plix_takedump(t_plix *x);
void plix_setcontext(t_plix *x, t_atom_long a1);
void plix_usecontext(t_plix *x, t_atom_long a1);
void plix_seteventinterval(t_plix *x, t_atom_long a1);
void plix_geteventinterval(t_plix *x, symbol *a1);
void plix_setslop(t_plix *x, double a1);
void plix_getslop(t_plix *x, symbol *a1);
void plix_setpollthrottle(t_plix *x, t_atom_long a1);
void plix_getpollthrottle(t_plix *x, symbol *a1);
void plix_setqueuethrottle(t_plix *x, t_atom_long a1);
void plix_getqueuethrottle(t_plix *x, symbol *a1);
void plix_setsysqelemthrottle(t_plix *x, t_atom_long a1);
void plix_getsysqelemthrottle(t_plix *x, symbol *a1);
void plix_printthreads(t_plix *x);
void plix_printqueue(t_plix *x);
void plix_refreshrate(t_plix *x, double a1);
void plix_getrefreshrate(t_plix *x, symbol *a1);
void plix_enablerefresh(t_plix *x, t_atom_long a1);
void plix_getenablerefresh(t_plix *x, symbol *a1);
void *plix_within_freeobject(t_plix *x);
t_plixerr plix_loadbangsuspend(t_plix *x, symbol *s, long ac, atom *av, atom *rv);
t_plixerr plix_loadbangresume(t_plix *x, symbol *s, long ac, atom *av, atom *rv);
void plix_testschedulepurge(t_plix *x);
/* Documents, files and windows */
void plix_quitnow(t_plix *x, symbol *s, long ac, atom *av);
void plix_quit(t_plix *x, symbol *s, long ac, atom *av);
void plix_clean(t_plix *x);
void plix_setdefaultpatcherwidth(t_plix *x, t_atom_long a1);
void plix_getdefaultpatcherwidth(t_plix *x, symbol *a1);
void plix_setdefaultpatcherheight(t_plix *x, t_atom_long a1);
void plix_getdefaultpatcherheight(t_plix *x, symbol *a1);
void plix_exportimage(t_plix *x, symbol *s, long ac, atom *av);
void plix_closefile(t_plix *x, symbol *a1);
void plix_addfiletosearchpath(t_plix *x, symbol *a1);
void plix_removefilefromsearchpath(t_plix *x, symbol *a1);
/* Display, colours, cursor and menu bar */
void plix_pupdate(t_plix *x, t_atom_long a1, t_atom_long a2);
void plix_hidemenubar(t_plix *x);
void plix_showmenubar(t_plix *x);
void plix_plixinwmenu(t_plix *x, t_atom_long a1);
void plix_boxcolor(t_plix *x, t_atom_long a1, t_atom_long a2, t_atom_long a3, t_atom_long a4, t_atom_long a5);
void plix_getboxcolor(t_plix *x, t_atom_long a1, symbol *a2);
void plix_refresh(t_plix *x);
void plix_hidecursor(t_plix *x);
void plix_showcursor(t_plix *x);
void plix_movecursor(t_plix *x, t_atom_long a1, t_atom_long a2);
void plix_debugrepaints(t_plix *x, t_atom_long a1);
void plix_coalescerepaintrectangles(t_plix *x, t_atom_long a1);
void plix_triggerrepaintsfrommainthread(t_plix *x, t_atom_long a1);
void plix_setdefaultscrollbarwidth(t_plix *x, t_atom_long a1);
void plix_updateclippings(t_plix *x);
void plix_setscrollmultiplier(t_plix *x, double a1);
void plix_showstylemap(t_plix *x, t_atom_long a1);
void plix_editmenustatus(t_plix *x);
void plix_setcolor(t_plix *x, symbol *s, long ac, atom *av);
void plix_setdefaultstylecolor(t_plix *x, symbol *s, long ac, atom *av);
void plix_resetdefaultstyle(t_plix *x, symbol *s, long ac, atom *av);
void plix_savetheme(t_plix *x, symbol *s, long ac, atom *av);
void plix_loadtheme(t_plix *x, symbol *s, long ac, atom *av);
/* Diagnostics, support information and tests */
void plix_debug(t_plix *x, t_atom_long a1);
void plix_counter(t_plix *x);
void plix_goto(t_plix *x, t_atom_long a1, t_atom_long a2, t_atom_long a3);
void plix_reset(t_plix *x);
void plix_size(t_plix *x);
void plix_paths(t_plix *x);
void plix_externs(t_plix *x);
void plix_printsymvalue(t_plix *x, symbol *a1);
void plix_notypeinfo(t_plix *x, t_atom_long a1);
void plix_printproperty(t_plix *x, symbol *a1, symbol *a2);
void plix_crash(t_plix *x);
void plix_debugbreak(t_plix *x);
void plix_dumpxpcolls(t_plix *x, t_atom_long a1);
void plix_formats(t_plix *x);
void plix_test2floats(t_plix *x, double a1, double a2);
void plix_test3floats(t_plix *x, double a1, double a2, double a3);
void plix_test4floats(t_plix *x, double a1, double a2, double a3, double a4);
void plix_test5floats(t_plix *x, double a1, double a2, double a3, double a4, double a5);
void plix_reportnonfactoryexternals(t_plix *x);
void plix_testdialog(t_plix *x, symbol *a1, symbol *a2);
void plix_mempagealign(t_plix *x, t_atom_long a1);
void plix_mempagetest(t_plix *x);
void plix_membench(t_plix *x);
void plix_dspstatus(t_plix *x, symbol *s, long ac, atom *av);
void plix_copysupportinfotoclipboard(t_plix *x);
/* Device patchers and the remote-object server */
void plix_maketqxd(t_plix *x, symbol *s, long ac, atom *av);
void plix_opentqxd(t_plix *x, symbol *s, long ac, atom *av);
void plix_startplixserver(t_plix *x, symbol *s, long ac, atom *av);
void plix_stopplixserver(t_plix *x);
void plix_handleremotesend(t_plix *x, symbol *s, long ac, atom *av);
void plix_debugipc(t_plix *x, t_atom_long a1);
/* Jargon */
void plix_jargon(t_plix *x, symbol *s, long ac, atom *av);
void plix_definejargon(t_plix *x, symbol *s, long ac, atom *av);
void plix_killjargon(t_plix *x);
/* Settings, queries and forwarding */
void plix_v2(t_plix *x);
void plix_plix(t_plix *x, symbol *s, long ac, atom *av);
void plix_gmr(t_plix *x, symbol *s, long ac, atom *av);
void plix_dsp(t_plix *x, symbol *s, long ac, atom *av);
void plix_int(t_plix *x, t_atom_long a1);
void plix_stop(t_plix *x, t_atom_long a1);
void plix_write(t_plix *x, t_atom_long a1);
void plix_start(t_plix *x);
void plix_granularity(t_plix *x, t_atom_long a1);
void plix_getversion(t_plix *x, symbol *a1);
void plix_modifiers(t_plix *x, t_atom_long a1);
void plix_enabledspstatus(t_plix *x);
void plix_objectfile(t_plix *x, symbol *s, long ac, atom *av);
void plix_definesubstitution(t_plix *x, symbol *s, long ac, atom *av);
void plix_fileformat(t_plix *x, symbol *s, long ac, atom *av);
void plix_midi(t_plix *x, symbol *s, long ac, atom *av);
void plix_system(t_plix *x, symbol *s, long ac, atom *av);
void plix_getsystem(t_plix *x, symbol *a1);
void plix_getarch(t_plix *x, symbol *a1);
void plix_runtime(t_plix *x, symbol *s, long ac, atom *av);
void plix_getruntime(t_plix *x, symbol *a1);
void plix_setplixwindowsize(t_plix *x, t_atom_long a1, t_atom_long a2, t_atom_long a3, t_atom_long a4);
void plix_setfinderwindowsize(t_plix *x, t_atom_long a1, t_atom_long a2, t_atom_long a3, t_atom_long a4);
void plix_setcollwindowsize(t_plix *x, t_atom_long a1, t_atom_long a2, t_atom_long a3, t_atom_long a4);
void plix_portenforce(t_plix *x, t_atom_long a1);
void plix_buildcollective(t_plix *x, symbol *a1, symbol *a2);
void plix_lowprioritycollectives(t_plix *x, t_atom_long a1);
void plix_shortcut(t_plix *x, symbol *s, long ac, atom *av);
void plix_setfloatplixwindow(t_plix *x, t_atom_long a1);
void plix_getfloatplixwindow(t_plix *x, symbol *a1);
void plix_setmirrortoconsole(t_plix *x, t_atom_long a1);
void plix_getmirrortoconsole(t_plix *x, symbol *a1);
void plix_autoboxedit(t_plix *x, t_atom_long a1);
void plix_autoboxedit_patching(t_plix *x, t_atom_long a1);
void plix_selecttextonclick_patching(t_plix *x, t_atom_long a1);
void plix_getautoboxedit(t_plix *x, symbol *a1);
void plix_getautoboxedit_patching(t_plix *x, symbol *a1);
void plix_getselecttextonclick_patching(t_plix *x, symbol *a1);
void plix_importfontscale(t_plix *x, double a1);
void plix_getimportfontscale(t_plix *x, symbol *a1);
void plix_useslowbutcompletesearching(t_plix *x, t_atom_long a1);
void plix_sortpatcherdictonsave(t_plix *x, t_atom_long a1);
void plix_setdlgtofilepath(t_plix *x, t_atom_long a1);
void plix_getsetdlgtofilepath(t_plix *x, symbol *a1);
void plix_setdialogpath(t_plix *x, symbol *a1, symbol *a2);
void plix_enablepathcache(t_plix *x, t_atom_long a1);
void plix_getenablepathcache(t_plix *x, symbol *a1);
void plix_updatepath(t_plix *x, symbol *a1);
void plix_userprefcfminstall(t_plix *x, t_atom_long a1);
void plix_disablecfmobjects(t_plix *x, t_atom_long a1);
void plix_sendrecentlist(t_plix *x, symbol *a1);
void plix_sendrecentprojectlist(t_plix *x, symbol *a1);
void plix_newfilebrowser(t_plix *x, symbol *s, long ac, atom *av);
void plix_db_enable(t_plix *x, t_atom_long a1);
void plix_packagebrowser(t_plix *x, symbol *s, long ac, atom *av);
void plix_setpbs(t_plix *x, symbol *a1);
void *plix_getpbs(t_plix *x);
void plix_db_filter(t_plix *x, symbol *s, long ac, atom *av);
void plix_db_flushorphans(t_plix *x, symbol *s, long ac, atom *av);
void plix_db_object_addinternal(t_plix *x, symbol *s, long ac, atom *av);
void plix_db_addvirtual(t_plix *x, symbol *s, long ac, atom *av);
void plix_db_object_typed(t_plix *x, symbol *s, long ac, atom *av);
void plix_db_addobjectmetadata(t_plix *x, symbol *s, long ac, atom *av);
void plix_db_addmetadata(t_plix *x, symbol *s, long ac, atom *av);
void plix_db_updatemetadata(t_plix *x, symbol *s, long ac, atom *av);
void plix_db_exportmetadata(t_plix *x, symbol *s, long ac, atom *av);
void plix_db_importmetadata(t_plix *x, symbol *s, long ac, atom *av);
void plix_db_log(t_plix *x, symbol *s, long ac, atom *av);
void plix_db_dump(t_plix *x, symbol *s, long ac, atom *av);
void plix_db_search(t_plix *x, symbol *s, long ac, atom *av);
void plix_showdebugger(t_plix *x, symbol *s, long ac, atom *av);
void plix_showmatrixprobe(t_plix *x, symbol *s, long ac, atom *av);
void plix_showwiretaps(t_plix *x, symbol *s, long ac, atom *av);
void plix_showwatchpoints(t_plix *x, symbol *s, long ac, atom *av);
void plix_favoritefont(t_plix *x, symbol *a1);
void plix_refgen(t_plix *x, symbol *s, long ac, atom *av);
void plix_ref_generate(t_plix *x, symbol *s, long ac, atom *av);
void *plix_getpattr_separator(t_plix *x);
void plix_safemode(t_plix *x, t_atom_long a1);
void *plix_checkpatcherversion(t_plix *x, t_atom_long major, t_atom_long minor, t_atom_long revision);
void plix_settranslation(t_plix *x, symbol *a1);
void plix_sendattr(t_plix *x, symbol *a1, symbol *a2);
void plix_addobjecttocategory(t_plix *x, symbol *a1, symbol *a2);
void plix_setbadgeforcategory(t_plix *x, symbol *a1, symbol *a2);
void plix_sendtonamed(t_plix *x, symbol *s, long ac, atom *av);
void *plix_vstscan_getprogress(t_plix *x);
void *plix_vstscan_gettooltip(t_plix *x);
/* Application commands, menus and windows */
void plix_setoption(t_plix *x, symbol *s, long ac, atom *av);
void plix_midisetup(t_plix *x, symbol *s, long ac, atom *av);
void plix_stopscheduler(t_plix *x, symbol *s, long ac, atom *av);
void plix_resume(t_plix *x, symbol *s, long ac, atom *av);
t_plixerr plix_extra(t_plix *x, symbol *s, long ac, atom *av, atom *rv);
void plix_extrabyname(t_plix *x, symbol *s, long ac, atom *av);
void *plix_listextras(t_plix *x, void *menu, void *owner);
void *plix_listextras_packages(t_plix *x, void *menu, void *owner);
void *plix_refreshmenu(t_plix *x, symbol *command);
void plix_showclue(t_plix *x, symbol *s, long ac, atom *av);
/* Search path, file kinds, formats and names */
void plix_dumppathcache(t_plix *x);
void plix_pathtest(t_plix *x, symbol *a1, t_atom_long a2);
void plix_sendapppath(t_plix *x, symbol *a1);
void plix_setsearchpath(t_plix *x, symbol *s, long ac, atom *av);
void plix_setsearchpath_nonrecursive(t_plix *x, symbol *s, long ac, atom *av);
void plix_sethelppath(t_plix *x, symbol *a1);
void plix_setactionpath(t_plix *x, symbol *a1);
void plix_definesniffer(t_plix *x, symbol *s, long ac, atom *av);
void plix_recentfile(t_plix *x, symbol *a1, symbol *a2, t_atom_long a3);
void plix_recentproject(t_plix *x, symbol *a1, symbol *a2, t_atom_long a3);
void plix_classnamehelpcategory(t_plix *x, symbol *a1, symbol *a2);
void plix_texthelpcategory(t_plix *x, symbol *a1, symbol *a2);
void plix_taghelpcategory(t_plix *x, symbol *a1, symbol *a2);
void plix_generalhelpcategory(t_plix *x, symbol *a1, symbol *a2);
void plix_categoryhelp(t_plix *x, symbol *a1, symbol *a2, symbol *a3);
void plix_definekind(t_plix *x, symbol *s, long ac, atom *av);
void plix_dumpkinds(t_plix *x);
/* Services of other subsystems */
void plix_midilist(t_plix *x);
void plix_fontmap(t_plix *x, symbol *a1, symbol *a2);
void plix_genericfontmap(t_plix *x, symbol *a1, symbol *a2);
void plix_savefontmap(t_plix *x, symbol *a1, symbol *a2);
void plix_genericsavefontmap(t_plix *x, symbol *a1, symbol *a2);
void plix_fontinfo(t_plix *x, t_atom_long a1, symbol *a2);
void plix_fontinfomake(t_plix *x, symbol *a1);
void plix_fontinfomakecode(t_plix *x, symbol *a1);
void plix_oblist(t_plix *x, symbol *a1, symbol *a2, symbol *a3);
void plix_findertest(t_plix *x);
void plix_openlesson(t_plix *x, symbol *s, long ac, atom *av);
void *plix_listskinfiles(t_plix *x, void *menu, void *owner);
void plix_db_reset(t_plix *x);
void plix_userdb_reset(t_plix *x);
void plix_userdb_purge(t_plix *x);
void plix_exportobjects(t_plix *x, symbol *a1);
/* Messages whose features are not built yet: each posts "<message>: not available yet" (the
** selector it is given) as the application object's error; the answering form fails. */
void plix_notavailable(t_plix *x, symbol *s, long ac, atom *av);
/* END GENERATED HANDLERS */

/* The legacy creation class of the application alone (its one message, "anything", makes objects by name
   through newload): c_qnew's set-up while the built-in objects have not brought theirs. */
void appobject_qnew_setup(void);

PLIX_EXTERN_C_END

#endif
