/*
** The application's command handlers that live in the application layer: new patchers, the open dialog and
** the key-command tables that scripts define ("definecommand", "lookupcommand" and their instructions).
** The key-command tables grow for the life of the process and are never emptied: a record handed out by
** "lookupcommand" stays valid. Main thread.
*/
#ifndef PLIX_APP_COMMANDS_APP_COMMANDS_H
#define PLIX_APP_COMMANDS_APP_COMMANDS_H

#include "app/appobject/appobject.h"

PLIX_EXTERN_C_BEGIN

struct _atomarray;

/* "new", "newjpatcher", "newpatcher": a new untitled patcher in a window of its own, unlocked. */
void plix_newjpatcher(t_plix *x, symbol *s, long ac, atom *av);
/* "newfromclipboard": a new untitled patcher holding the clipboard's boxes (the "clipboard" class's "newfrom"). */
void plix_newfromclipboard(t_plix *x, symbol *s, long ac, atom *av);
/* "open", "jopen": the open dialog and loading of the chosen file, outside the current event context. */
void plix_open(t_plix *x, symbol *s, long ac, atom *av);
/* "newtext", "runtime_newtext": a new text window titled with the next untitled name. */
void plix_newtext(t_plix *x, symbol *s, long ac, atom *av);
/* "openastext": the open dialog into a text window, outside the current event context. */
void plix_openastext(t_plix *x, symbol *s, long ac, atom *av);

/* "definecommand" name context action args...: stores the record (count of atoms after the action, 0, the
** action and its atoms) under the context and name; an "insertobj" action also notes its class. */
void plix_definecommand(t_plix *x, symbol *s, long ac, atom *av);
/* "lookupcommand" context name: the record as an object atom, else the empty symbol. */
t_plixerr plix_lookupcommand(t_plix *x, symbol *s, long ac, atom *av, atom *rv);
void plix_definecommandinstructions(t_plix *x, symbol *s, long ac, atom *av);
t_plixerr plix_lookupcommandinstructions(t_plix *x, symbol *s, long ac, atom *av, atom *rv);

/* The key-command name that inserts an object of that class, or null. */
symbol *interface_lookupinsertobj(symbol *classname);
/* Whether a key-command record may run in a patcher of that class namespace. */
long interface_keycommand_enabled(struct _atomarray *record, symbol *classnamespace);

/* ---- Menu-facing commands (app_menucommands.cpp) ---- */

/* The snap-to-grid setting; changed only by "snaptogrid". */
extern t_atom_long g_plix_snaptogrid;

/* "updatemenu" (a system menu about to open), "updatecommand" (a command's enabled state: 0 or 1, or -1 for
** no change; answered as the method's result) and "dbupdated" (the paste-from menus rebuild once more). */
void *plix_updatemenu(t_plix *x, void *menu);
void *plix_updatecommand(t_plix *x, symbol *command);
void *plix_dbupdated(t_plix *x);
/* Enumerators: each fills the menu with the command's entries. */
void *plix_listwindows(t_plix *x, void *menu, void *command);
void *plix_listclippings_box(t_plix *x, void *menu, void *command);
void *plix_listclippings_dsp_kolvo(t_plix *x, void *menu, void *command);
void *plix_listclippings_gmr_kolvo(t_plix *x, void *menu, void *command);
void *plix_listcolors(t_plix *x, void *menu, void *command);
void *plix_listrecent(t_plix *x, void *menu, void *command);
void *plix_listrecentprojects(t_plix *x, void *menu, void *command);
void *plix_ignoremenu(t_plix *x, void *menu, void *command);
/* "window", "subwindow" (item text, menu id): brings that window to the front. */
t_plixerr plix_window(t_plix *x, symbol *s, long ac, atom *av, atom *rv);

/* Commands the application accepts and leaves alone. */
void plix_ignore(t_plix *x, symbol *s, long ac, atom *av);
void plix_ignore_long(t_plix *x, t_atom_long n);
/* The debugger's commands ("traceenable", "tracedisable", "tracestep", "tracecontinue", "traceabort",
** "tracepause"; "traceautostep" with its number), handed to the debugger. */
void plix_tracecommand(t_plix *x, symbol *s, long ac, atom *av);
void plix_traceautostep(t_plix *x, t_atom_long n);
void plix_optionsdirty(t_plix *x);
void plix_newtable(t_plix *x, symbol *s, long ac, atom *av);
void plix_install(t_plix *x, symbol *s, long ac, atom *av);
void plix_checkforupdates(t_plix *x, symbol *s, long ac, atom *av);
void plix_defaultgen(t_plix *x, symbol *s, long ac, atom *av);

void plix_openrecent(t_plix *x, symbol *s, long ac, atom *av);
void plix_recentbyname(t_plix *x, symbol *s, long ac, atom *av);
/* A changed value checks the menu item and tells every patcher; an equal one does nothing. */
void plix_snaptogrid(t_plix *x, t_atom_long on);
void plix_hidesubs(t_plix *x, symbol *s, long ac, atom *av);
void plix_closeall(t_plix *x, symbol *s, long ac, atom *av);
/* "minimizeall", "bringalltofront", "plixwindow" (the console): then the chosen item, as "hidesubs". */
void plix_minimizeall(t_plix *x, symbol *s, long ac, atom *av);
void plix_bringalltofront(t_plix *x, symbol *s, long ac, atom *av);
void plix_plixwindow(t_plix *x, symbol *s, long ac, atom *av);
/* "lessonbrowser": the lessons sidebar of the patcher window in front, toggled (its view's own command). */
void plix_lessonbrowser(t_plix *x, symbol *s, long ac, atom *av);
/* "magnifier": shows or hides the magnifier's lens. */
void plix_magnifier(t_plix *x, symbol *s, long ac, atom *av);
/* Clears the console (on the main thread, whichever thread sends it). */
void plix_clearplixwindow(t_plix *x);
/* Starts the application anew once this process has ended, and quits. */
void plix_relaunchplix(t_plix *x);
/* The preferences window: an inspector of the application object. */
void plix_preferences(t_plix *x, symbol *s, long ac, atom *av);
/* "filepreferences": the file preferences window of the user's search-path slots, one editor for the
   application's life. */
void plix_filepreferences(t_plix *x, symbol *s, long ac, atom *av);
/* "forcestartuptour", or "startuptour" with the option on: the start-up tour. */
void plix_startuptour(t_plix *x, symbol *s, long ac, atom *av);
/* "showtour" (a tour file's name): makes the tour's guide and starts it; a guide whose tour has no stops shows
   nothing and goes when its window would. Answers 0. */
long plix_showtour(t_plix *x, symbol *name);
/* The examples menu ("example": item text and menu id, or the id alone) and the preference editors. */
t_plixerr plix_example(t_plix *x, symbol *s, long ac, atom *av, atom *rv);
void plix_examplebyname(t_plix *x, symbol *s, long ac, atom *av);
void *plix_listexamples(t_plix *x, void *menu, void *command);
/* The templates menu: "template" (item text and menu id, or the id alone) and "templatebyname" (a name) open
   a new untitled patcher from a template; "saveastemplate" (a name and a make-default flag, both optional:
   without a name one is asked for) saves the front patcher as one. */
void plix_template(t_plix *x, symbol *s, long ac, atom *av);
void plix_templatebyname(t_plix *x, symbol *s, long ac, atom *av);
void plix_saveastemplate(t_plix *x, symbol *s, long ac, atom *av);
void *plix_listtemplates(t_plix *x, void *menu, void *command);
/* The colour-file menu (the colour editor's files). */
void *plix_listcolorfiles(t_plix *x, void *menu, void *command);
void plix_editor(t_plix *x, symbol *s, long ac, atom *av);
void *plix_listeditors(t_plix *x, void *menu, void *command);

void plix_showunibrowser(t_plix *x, symbol *s, long ac, atom *av);
void plix_showweb(t_plix *x, symbol *s, long ac, atom *av);
void plix_showdoc(t_plix *x, symbol *s, long ac, atom *av);
void plix_reference(t_plix *x, symbol *s, long ac, atom *av);
void plix_docmenu_plixvig(t_plix *x, symbol *s, long ac, atom *av);
void plix_docmenu_plixtut(t_plix *x, symbol *s, long ac, atom *av);
void plix_docmenu_testing(t_plix *x, symbol *s, long ac, atom *av);
void plix_supportpage(t_plix *x, symbol *s, long ac, atom *av);
void plix_communitypage(t_plix *x, symbol *s, long ac, atom *av);
/* Queued: an empty second symbol opens the class's help patcher; anything else has no help file. */
void plix_openhelp(t_plix *x, symbol *name, symbol *how);

/* Engine names join the preference's listed values (at most 32, the name last) unless listed already. */
void plix_installvideoengine(t_plix *x, symbol *s, long ac, atom *av);
void plix_installglengine(t_plix *x, symbol *s, long ac, atom *av);
void plix_glengine(t_plix *x, symbol *s, long ac, atom *av);
void plix_getglengine(t_plix *x, symbol *receiver);

PLIX_EXTERN_C_END

#endif
