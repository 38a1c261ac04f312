/*
** The application object's messages that the file layer answers: search-path slots and listings, file
** formats and sniffers, file kinds, the object name table and its help categories, the legacy recent-list
** entries. Start-up files send most of them before any window exists. Each handler only reshapes its
** typed arguments for the file layer's call; the file layer checks the values.
*/
#include "app/appobject/appobject.h"

#include "files/files.h"
#include "files/search/search.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/plixsyms.h"
#include "kernel/symbols/symbol.h"

namespace {

object *self(t_plix *x)
{
    return &x->p_ob;
}

} // namespace

extern "C" {

void plix_dumppathcache(t_plix *x)
{
    (void)x;
    path_dumppathcache();
}

// Without a name there is nothing to look for; the number is not used by the look-up.
void plix_pathtest(t_plix *x, symbol *a1, t_atom_long a2)
{
    (void)x;
    (void)a2;
    if (a1 && a1->s_name[0])
        path_test(a1->s_name);
}

void plix_sendapppath(t_plix *x, symbol *a1)
{
    if (a1 && a1->s_thing)
        path_sendapppath(self(x), a1->s_thing);
}

void plix_setsearchpath(t_plix *x, symbol *s, long ac, atom *av)
{
    path_setsearchpath(self(x), s, ac, av);
}

void plix_setsearchpath_nonrecursive(t_plix *x, symbol *s, long ac, atom *av)
{
    path_setsearchpath(self(x), s, ac, av);
}

// The empty symbol (no argument) reaches the file layer as no argument at all.
void plix_sethelppath(t_plix *x, symbol *a1)
{
    atom a;
    atom_setsym(&a, a1);
    bool given = a1 && a1->s_name[0];
    path_sethelppath(self(x), psym_sethelppath, given ? 1 : 0, given ? &a : nullptr);
}

void plix_paths(t_plix *x)
{
    (void)x;
    t_pathlink *actions = nullptr; // "setactionpath" is accepted and ignored: the action list stays empty
    post("-- startup paths:");
    path_printnamed("plix-startup");
    post("-- search paths:");
    path_printlist(path_searchlist());
    post("-- help paths:");
    path_printlist(path_helplist());
    post("-- action paths:");
    path_printlist(&actions);
    post("-- current default paths:");
    path_printlist(path_defaultlist());
}

void plix_setactionpath(t_plix *x, symbol *a1)
{
    (void)x;
    (void)a1;
}

void plix_definesniffer(t_plix *x, symbol *s, long ac, atom *av)
{
    (void)x;
    (void)s;
    fileformat_definesniffer(ac, av);
}

static void recent_entry(t_plix *x, const char *selector, symbol *a1, symbol *a2, t_atom_long a3)
{
    atom av[3];
    atom_setsym(av, a1);
    atom_setsym(av + 1, a2);
    atom_setlong(av + 2, a3);
    recent_recentfile(self(x), gensym(selector), 3, av);
}

void plix_recentfile(t_plix *x, symbol *a1, symbol *a2, t_atom_long a3)
{
    recent_entry(x, "recentfile", a1, a2, a3);
}

void plix_recentproject(t_plix *x, symbol *a1, symbol *a2, t_atom_long a3)
{
    recent_entry(x, "recentproject", a1, a2, a3);
}

void plix_classnamehelpcategory(t_plix *x, symbol *a1, symbol *a2)
{
    nametab_defineclassnamehelpcategory(self(x), a1, a2);
}

void plix_texthelpcategory(t_plix *x, symbol *a1, symbol *a2)
{
    nametab_definetexthelpcategory(self(x), a1, a2);
}

void plix_taghelpcategory(t_plix *x, symbol *a1, symbol *a2)
{
    nametab_definetaghelpcategory(self(x), a1, a2);
}

void plix_generalhelpcategory(t_plix *x, symbol *a1, symbol *a2)
{
    nametab_definegeneralhelpcategory(self(x), a1, a2);
}

void plix_categoryhelp(t_plix *x, symbol *a1, symbol *a2, symbol *a3)
{
    nametab_definehelpnameforcategory(self(x), a1, a2, a3);
}

void plix_definekind(t_plix *x, symbol *s, long ac, atom *av)
{
    filekind_define(self(x), s, ac, av);
}

void plix_dumpkinds(t_plix *x)
{
    (void)x;
    filekind_dump();
}

// Registered with a free list rather than four symbols: the name table keeps an integer as the fourth word,
// which a typed symbol argument would refuse along with the whole entry.
void plix_objectfile(t_plix *x, symbol *s, long ac, atom *av)
{
    nametab_objectfile(self(x), s, ac, av);
}

void plix_fileformat(t_plix *x, symbol *s, long ac, atom *av)
{
    (void)x;
    (void)s;
    fileformat_addfromatoms(ac, av);
}

} // extern "C"
