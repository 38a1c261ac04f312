/*
** Handlers of the application object's messages whose subsystems are not built yet: each posts
** "<message>: not available yet" as the application object's error, so no such message passes for done, and
** answers as for an absent feature (0, null, or -1). A message that takes a list goes to one of the two
** general handlers below, which post the selector they are given; a typed message is not handed its
** selector, so it keeps a handler of its own here. Whoever builds a feature gives its rows their own handler
** in appmessages.tsv.
*/
#include "app/appobject/appobject.h"

#include "kernel/services/post.h"

extern "C" {

/* Every message whose feature is not built yet: its one line, "<message>: not available yet", as the
** application object's error. */
void plix_notavailable(t_plix *x, symbol *s, long, atom *)
{
    object_notavailable(x, s->s_name);
}

/* The same for a message that answers: it fails. */
t_plixerr plix_notavailable_result(t_plix *x, symbol *s, long, atom *, atom *)
{
    object_notavailable(x, s->s_name);
    return PLIX_ERR_GENERIC;
}

/* The support-information dictionary is made by the diagnostics messages' module. */
void plix_initsupportinfo(void) {}

void plix_clean(t_plix *x)
{
    object_notavailable(x, "clean");
}
void plix_clearplixwindow(t_plix *x)
{
    object_notavailable(x, "clearplixwindow");
}
void plix_dolaunch_browser(t_plix *x, symbol *s, long, atom *)
{
    object_notavailable(x, s->s_name);
}
void plix_dohtml_ref(t_plix *x, symbol *s, long, atom *)
{
    object_notavailable(x, s->s_name);
}
void plix_doopenfile(t_plix *x, symbol *, symbol *, t_atom_long)
{
    object_notavailable(x, "openfile");
}
void plix_openfilefront(t_plix *x, symbol *, symbol *, t_atom_long)
{
    object_notavailable(x, "openfilefront");
}
void *plix_notify(t_plix *x, symbol *, symbol *, void *, void *)
{
    object_notavailable(x, "notify");
    return nullptr;
}
void plix_reveal(t_plix *x, symbol *)
{
    object_notavailable(x, "reveal");
}
void plix_setrefgensourcepath(t_plix *x, symbol *)
{
    object_notavailable(x, "setrefgensourcepath");
}
void plix_setrefgendestinationpath(t_plix *x, symbol *)
{
    object_notavailable(x, "setrefgendestinationpath");
}
void plix_setrefgentestpath(t_plix *x, symbol *)
{
    object_notavailable(x, "setrefgentestpath");
}
void plix_invalidaterefcache(t_plix *x)
{
    object_notavailable(x, "invalidaterefcache");
}
void plix_openrefbar(t_plix *x, symbol *)
{
    object_notavailable(x, "openrefbar");
}
void plix_pupdate(t_plix *x, t_atom_long, t_atom_long)
{
    object_notavailable(x, "pupdate");
}
void plix_hidemenubar(t_plix *x)
{
    object_notavailable(x, "hidemenubar");
}
void plix_showmenubar(t_plix *x)
{
    object_notavailable(x, "showmenubar");
}
void plix_plixinwmenu(t_plix *x, t_atom_long)
{
    object_notavailable(x, "plixinwmenu");
}
void plix_boxcolor(t_plix *x, t_atom_long, t_atom_long, t_atom_long, t_atom_long, t_atom_long)
{
    object_notavailable(x, "boxcolor");
}
void plix_getboxcolor(t_plix *x, t_atom_long, symbol *)
{
    object_notavailable(x, "getboxcolor");
}
void plix_refreshall(t_plix *x)
{
    object_notavailable(x, "refresh");
}
void plix_hidecursor(t_plix *x)
{
    object_notavailable(x, "hidecursor");
}
void plix_showcursor(t_plix *x)
{
    object_notavailable(x, "showcursor");
}
void plix_movecursor(t_plix *x, t_atom_long, t_atom_long)
{
    object_notavailable(x, "movecursor");
}
void plix_debugrepaints(t_plix *x, t_atom_long)
{
    object_notavailable(x, "debugrepaints");
}
void plix_coalescerepaintrectangles(t_plix *x, t_atom_long)
{
    object_notavailable(x, "coalescerepaintrectangles");
}
void plix_triggerrepaintsfrommainthread(t_plix *x, t_atom_long)
{
    object_notavailable(x, "triggerrepaintsfrommainthread");
}
void plix_setdefaultscrollbarwidth(t_plix *x, t_atom_long)
{
    object_notavailable(x, "setdefaultscrollbarwidth");
}
void plix_updateclippings(t_plix *x)
{
    object_notavailable(x, "updateclippings");
}
void plix_setscrollmultiplier(t_plix *x, double)
{
    object_notavailable(x, "setscrollmultiplier");
}
void plix_showstylemap(t_plix *x, t_atom_long)
{
    object_notavailable(x, "showstylemap");
}
void plix_editmenustatus(t_plix *x)
{
    object_notavailable(x, "editmenustatus");
}
void plix_counter(t_plix *x)
{
    object_notavailable(x, "counter");
}
void plix_goto(t_plix *x, t_atom_long, t_atom_long, t_atom_long)
{
    object_notavailable(x, "goto");
}
void plix_reset(t_plix *x)
{
    object_notavailable(x, "reset");
}
void plix_size(t_plix *x)
{
    object_notavailable(x, "size");
}
void plix_externs(t_plix *x)
{
    object_notavailable(x, "externs");
}
void plix_printsymvalue(t_plix *x, symbol *)
{
    object_notavailable(x, "printsymvalue");
}
void plix_notypeinfo(t_plix *x, t_atom_long)
{
    object_notavailable(x, "notypeinfo");
}
void plix_printproperty(t_plix *x, symbol *, symbol *)
{
    object_notavailable(x, "printproperty");
}
void plix_dumpxpcolls(t_plix *x, t_atom_long)
{
    object_notavailable(x, "dumpxpcolls");
}
void plix_formats(t_plix *x)
{
    object_notavailable(x, "formats");
}
void plix_test2floats(t_plix *x, double, double)
{
    object_notavailable(x, "test2floats");
}
void plix_test3floats(t_plix *x, double, double, double)
{
    object_notavailable(x, "test3floats");
}
void plix_test4floats(t_plix *x, double, double, double, double)
{
    object_notavailable(x, "test4floats");
}
void plix_test5floats(t_plix *x, double, double, double, double, double)
{
    object_notavailable(x, "test5floats");
}
void plix_reportnonfactoryexternals(t_plix *x)
{
    object_notavailable(x, "reportnonfactoryexternals");
}
void plix_testdialog(t_plix *x, symbol *, symbol *)
{
    object_notavailable(x, "testdialog");
}
void plix_mempagealign(t_plix *x, t_atom_long)
{
    object_notavailable(x, "mempagealign");
}
void plix_mempagetest(t_plix *x)
{
    object_notavailable(x, "mempagetest");
}
void plix_membench(t_plix *x)
{
    object_notavailable(x, "membench");
}
void plix_copysupportinfotoclipboard(t_plix *x)
{
    object_notavailable(x, "copysupportinfotoclipboard");
}
void plix_testing_dialogsuppress(t_plix *x, t_atom_long)
{
    object_notavailable(x, "testing_dialogsuppress");
}
void plix_stopplixserver(t_plix *x)
{
    object_notavailable(x, "stopplixserver");
}
void plix_debugipc(t_plix *x, t_atom_long)
{
    object_notavailable(x, "debugipc");
}
void plix_relaunchplix(t_plix *x)
{
    object_notavailable(x, "relaunchplix");
}
void plix_openhelp(t_plix *x, symbol *, symbol *)
{
    object_notavailable(x, "openhelp");
}
void plix_optionsdirty(t_plix *x)
{
    object_notavailable(x, "optionsdirty");
}
void plix_traceautostep(t_plix *x, t_atom_long)
{
    object_notavailable(x, "traceautostep");
}
void *plix_listrecent(t_plix *x, void *, void *)
{
    object_notavailable(x, "listrecent");
    return nullptr;
}
void *plix_listrecentprojects(t_plix *x, void *, void *)
{
    object_notavailable(x, "listrecentprojects");
    return nullptr;
}
void *plix_listtemplates(t_plix *x, void *, void *)
{
    object_notavailable(x, "listtemplates");
    return nullptr;
}
void *plix_listcolors(t_plix *x, void *, void *)
{
    object_notavailable(x, "listcolors");
    return nullptr;
}
void *plix_listfonts(t_plix *x, void *, void *)
{
    object_notavailable(x, "listfonts");
    return nullptr;
}
void *plix_listeditors(t_plix *x, void *, void *)
{
    object_notavailable(x, "listeditors");
    return nullptr;
}
void *plix_listwindows(t_plix *x, void *, void *)
{
    object_notavailable(x, "listwindows");
    return nullptr;
}
void *plix_listextras(t_plix *x, void *, void *)
{
    object_notavailable(x, "listextras");
    return nullptr;
}
void *plix_listextras_packages(t_plix *x, void *, void *)
{
    object_notavailable(x, "listextras_packages");
    return nullptr;
}
void *plix_listexamples(t_plix *x, void *, void *)
{
    object_notavailable(x, "listexamples");
    return nullptr;
}
void *plix_listclippings_box(t_plix *x, void *, void *)
{
    object_notavailable(x, "listclippings_box");
    return nullptr;
}
void *plix_listclippings_dsp_kolvo(t_plix *x, void *, void *)
{
    object_notavailable(x, "listclippings_dsp.kolvo");
    return nullptr;
}
void *plix_listclippings_gmr_kolvo(t_plix *x, void *, void *)
{
    object_notavailable(x, "listclippings_gmr.kolvo");
    return nullptr;
}
void *plix_dbupdated(t_plix *x)
{
    object_notavailable(x, "dbupdated");
    return nullptr;
}
void *plix_updatecommand(t_plix *x, symbol *)
{
    object_notavailable(x, "updatecommand");
    return nullptr;
}
void *plix_updatemenu(t_plix *x, void *)
{
    object_notavailable(x, "updatemenu");
    return nullptr;
}
void *plix_refreshmenu(t_plix *x, symbol *)
{
    object_notavailable(x, "refreshmenu");
    return nullptr;
}
void plix_snaptogrid(t_plix *x, t_atom_long)
{
    object_notavailable(x, "snaptogrid");
}
void plix_getglengine(t_plix *x, symbol *)
{
    object_notavailable(x, "getglengine");
}
void plix_midilist(t_plix *x)
{
    object_notavailable(x, "midilist");
}
void plix_oblist(t_plix *x, symbol *, symbol *, symbol *)
{
    object_notavailable(x, "oblist");
}
void plix_findertest(t_plix *x)
{
    object_notavailable(x, "findertest");
}
void plix_showtour(t_plix *x, symbol *)
{
    object_notavailable(x, "showtour");
}
void *plix_listskinfiles(t_plix *x, void *, void *)
{
    object_notavailable(x, "listskinfiles");
    return nullptr;
}
void *plix_listcolorfiles(t_plix *x, void *, void *)
{
    object_notavailable(x, "listcolorfiles");
    return nullptr;
}
void plix_db_reset(t_plix *x)
{
    object_notavailable(x, "db.reset");
}
void plix_userdb_reset(t_plix *x)
{
    object_notavailable(x, "userdb.reset");
}
void plix_userdb_purge(t_plix *x)
{
    object_notavailable(x, "userdb.purge");
}
void plix_exportobjects(t_plix *x, symbol *)
{
    object_notavailable(x, "exportobjects");
}
void plix_setmaxdeferredpaintrects(t_plix *x, t_atom_long)
{
    object_notavailable(x, "setmaxdeferredpaintrects");
}

} // extern "C"
