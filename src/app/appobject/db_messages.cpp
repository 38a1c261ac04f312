/*
** The application's messages on the file database ("db.reset", "userdb.reset", "userdb.purge"): the
** database belongs to the browser layer above; these hand the words on through its seams. Main thread only.
*/
#include "app/appobject/appobject.h"

#include "kernel/threads/systhread.h"

#include <cassert>

void plix_db_reset(t_plix *)
{
    assert(systhread_ismainthread());
    g_appobject_seams.db_reset();
}

void plix_userdb_reset(t_plix *)
{
    assert(systhread_ismainthread());
    g_appobject_seams.userdb_reset();
}

void plix_userdb_purge(t_plix *)
{
    assert(systhread_ismainthread());
    g_appobject_seams.userdb_purge();
}
