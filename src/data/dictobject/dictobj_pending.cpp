/*
** Placeholders for the dict object's file, coll and editor handlers until their own files replace them one
** by one: each does nothing and answers 0, so the messages exist and are harmless meanwhile.
*/
#include "data/dictobject/dictobject.h"

extern "C" {

void dictobj_import(t_dictobj *, symbol *, long, atom *) {}
void dictobj_export(t_dictobj *, symbol *) {}
void dictobj_writeagain(t_dictobj *) {}
void dictobj_readagain(t_dictobj *) {}
void dictobj_filechanged(t_dictobj *, char *, short) {}
void dictobj_pullcoll(t_dictobj *, symbol *) {}
void dictobj_pushcoll(t_dictobj *, symbol *) {}
void dictobj_dblclick(t_dictobj *) {}
void dictobj_wclose(t_dictobj *) {}
void dictobj_edclose(t_dictobj *, char **, long) {}
void dictobj_eddidsave(t_dictobj *, char *, short) {}
void dictobj_okclose(t_dictobj *, char *, short *) {}
void *dictobj_getsyntax(t_dictobj *) { return nullptr; }
t_plixerr dictwrap_import(t_dictobj *, symbol *, long, atom *, atom *) { return PLIX_ERR_NONE; }
t_plixerr dictwrap_export(t_dictobj *, symbol *, long, atom *, atom *) { return PLIX_ERR_NONE; }
t_plixerr dictwrap_writeagain(t_dictobj *, symbol *, long, atom *, atom *) { return PLIX_ERR_NONE; }
t_plixerr dictwrap_pullcoll(t_dictobj *, symbol *, long, atom *, atom *) { return PLIX_ERR_NONE; }
t_plixerr dictwrap_pushcoll(t_dictobj *, symbol *, long, atom *, atom *) { return PLIX_ERR_NONE; }

} // extern "C"
