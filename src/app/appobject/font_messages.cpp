/*
** The application's messages on fonts: the legacy font-number table ("fontinfo") and the font-name map
** ("fontmap", "genericfontmap" and their save-list forms), as preference and start-up files send them. The
** tables belong to the drawing layer's fonts; these only hand the words on. Main thread only.
*/
#include "app/appobject/appobject.h"

#include "graphics/fonts/fontinfo.h"
#include "kernel/threads/systhread.h"

#include <cassert>

void plix_fontmap(t_plix *, symbol *name, symbol *mapped)
{
    assert(systhread_ismainthread());
    fontmap_add(name, mapped);
}

void plix_genericfontmap(t_plix *, symbol *name, symbol *mapped)
{
    assert(systhread_ismainthread());
    fontmap_addgeneric(name, mapped);
}

void plix_savefontmap(t_plix *, symbol *name, symbol *mapped)
{
    assert(systhread_ismainthread());
    fontmap_addsave(name, mapped);
}

void plix_genericsavefontmap(t_plix *, symbol *name, symbol *mapped)
{
    assert(systhread_ismainthread());
    fontmap_addsavegeneric(name, mapped);
}

void plix_fontinfo(t_plix *, t_atom_long number, symbol *name)
{
    assert(systhread_ismainthread());
    fontinfo_add((long)number, name);
}

// Writing the table out as a file or as code is retired: the messages are understood and do nothing.
void plix_fontinfomake(t_plix *x, symbol *s)
{
    fontinfo_makefile((object *)x, s);
}

void plix_fontinfomakecode(t_plix *x, symbol *s)
{
    fontinfo_makecode((object *)x, s);
}
