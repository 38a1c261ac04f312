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
/* "open", "jopen": the open dialog and loading of the chosen file, outside the current event context. */
void plix_open(t_plix *x, symbol *s, long ac, atom *av);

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

PLIX_EXTERN_C_END

#endif
