/*
** The application's messages on the object catalogue ("oblist", "findertest", "exportobjects"): the
** category finder and the catalogue belong to the browser layer above; these hand the words on through its
** seams. Main thread only.
*/
#include "app/appobject/appobject.h"

#include "kernel/threads/systhread.h"

#include <cassert>

void plix_oblist(t_plix *, symbol *category, symbol *classname, symbol *)
{
    assert(systhread_ismainthread());
    g_appobject_seams.finder_symaddclass(category, classname);
}

void plix_findertest(t_plix *)
{
    assert(systhread_ismainthread());
    g_appobject_seams.finder_test();
}

void plix_exportobjects(t_plix *, symbol *filename)
{
    assert(systhread_ismainthread());
    g_appobject_seams.objdata_exportobjects(filename);
}
