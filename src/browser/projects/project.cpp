/*
** The project document (see project.h). Not filled in yet: every call answers that nothing was made.
** Invariants: as project.h.
*/
#include "browser/projects/project.h"

void project_init(void) {}
void project_shutdown(void) {}
long project_registertypeinclusion(symbol *, symbol *) { return -1; }
t_project_category *project_resolve_catname(symbol *) { return nullptr; }
t_project_category *project_category_getindex(long) { return nullptr; }
long project_category_accepts(t_project_category *, symbol *) { return 0; }
t_project_category *project_category_forkind(symbol *) { return nullptr; }
t_project *project_new(symbol *, short, long) { return nullptr; }
void project_free(t_project *) {}
t_project *project_load(const char *, short) { return nullptr; }
void project_unload(t_project *) {}
t_linklist *project_openprojects(void) { return nullptr; }
long project_initload(t_project *) { return -1; }
void project_setup_itemdict(t_project *) {}
t_project *project_clone(t_project *, symbol *, short) { return nullptr; }
long project_is_device(t_project *) { return 0; }
long project_is_frozendevice(t_project *, object **) { return 0; }
symbol *project_getfilepath(t_project *) { return nullptr; }
long project_checkname(const char *, const char **) { return 0; }
long project_checkfolder(short, char *) { return -1; }
void project_update(t_project *) {}
void project_setdirty(t_project *) {}
long project_writefile(t_project *) { return 0; }
long project_tqxdtype_toindex(t_fourcc) { return 0; }
t_fourcc project_tqxdtype_fromindex(long) { return 0; }
