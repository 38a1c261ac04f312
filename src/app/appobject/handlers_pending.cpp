/*
** Handlers of the application object's messages whose subsystems are not built yet: each posts
** "<message>: not available yet" as the application object's error, so no such message passes for done, and
** answers as for an absent feature (0, null, or -1). Whoever builds a handler removes it here; the
** declarations stay in appobject.h.
*/
#include "app/appobject/appobject.h"

#include "kernel/services/post.h"

extern "C" {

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
void plix_tinge(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "tinge");
}
void plix_showtinge(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "showtinge");
}
void *plix_notify(t_plix *x, symbol *, symbol *, void *, void *)
{
    object_notavailable(x, "notify");
    return nullptr;
}
void plix_exportimage(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "exportimage");
}
void plix_reveal_resources(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "reveal_resources");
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
void plix_plixpat_to_plixsnip(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "plixpat_to_plixsnip");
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
void plix_dspstatus(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "dspstatus");
}
void plix_copysupportinfotoclipboard(t_plix *x)
{
    object_notavailable(x, "copysupportinfotoclipboard");
}
void plix_testing_dialogsuppress(t_plix *x, t_atom_long)
{
    object_notavailable(x, "testing_dialogsuppress");
}
void plix_maketqxd(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "maketqxd");
}
void plix_opentqxd(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "opentqxd");
}
void plix_startplixserver(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "startplixserver");
}
void plix_stopplixserver(t_plix *x)
{
    object_notavailable(x, "stopplixserver");
}
void plix_handleremotesend(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "handleremotesend");
}
void plix_debugipc(t_plix *x, t_atom_long)
{
    object_notavailable(x, "debugipc");
}
void plix_relaunchplix(t_plix *x)
{
    object_notavailable(x, "relaunchplix");
}
void plix_startuptour(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "startuptour");
}
void plix_forcestartuptour(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "forcestartuptour");
}
void plix_openhelp(t_plix *x, symbol *, symbol *)
{
    object_notavailable(x, "openhelp");
}
void plix_newpatcher(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "newpatcher");
}
void plix_newjpatcher(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "newjpatcher");
}
void plix_newproj(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "newproj");
}
void plix_newtable(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "newtable");
}
void plix_newtimeline(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "newtimeline");
}
void plix_template(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "template");
}
void plix_templatebyname(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "templatebyname");
}
void plix_runtime_newtext(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "runtime_newtext");
}
void plix_newtext(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "newtext");
}
void plix_about(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "about");
}
void plix_newfromclipboard(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "newfromclipboard");
}
void plix_open(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "open");
}
void plix_openastext(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "openastext");
}
void plix_jopen(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "jopen");
}
void plix_openrecent(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "openrecent");
}
void plix_recentbyname(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "recentbyname");
}
void plix_openrecentproject(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "openrecentproject");
}
void plix_recentprojectbyname(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "recentprojectbyname");
}
void plix_midisetup(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "midisetup");
}
void plix_install(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "install");
}
void plix_optionsdirty(t_plix *x)
{
    object_notavailable(x, "optionsdirty");
}
void plix_editor(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "editor");
}
void plix_traceenable(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "traceenable");
}
void plix_tracedisable(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "tracedisable");
}
void plix_tracestep(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "tracestep");
}
void plix_tracecontinue(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "tracecontinue");
}
void plix_traceabort(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "traceabort");
}
void plix_tracepause(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "tracepause");
}
void plix_traceautostep(t_plix *x, t_atom_long)
{
    object_notavailable(x, "traceautostep");
}
t_plixerr plix_extra(t_plix *x, symbol *, long, atom *, atom *)
{
    object_notavailable(x, "extra");
    return PLIX_ERR_GENERIC;
}
t_plixerr plix_extrapackage(t_plix *x, symbol *, long, atom *, atom *)
{
    object_notavailable(x, "extrapackage");
    return PLIX_ERR_GENERIC;
}
void plix_extrabyname(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "extrabyname");
}
t_plixerr plix_example(t_plix *x, symbol *, long, atom *, atom *)
{
    object_notavailable(x, "example");
    return PLIX_ERR_GENERIC;
}
void plix_examplebyname(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "examplebyname");
}
void plix_hidesubs(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "hidesubs");
}
void plix_plixwindow(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "plixwindow");
}
void plix_magnifier(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "magnifier");
}
t_plixerr plix_window(t_plix *x, symbol *, long, atom *, atom *)
{
    object_notavailable(x, "window");
    return PLIX_ERR_GENERIC;
}
t_plixerr plix_subwindow(t_plix *x, symbol *, long, atom *, atom *)
{
    object_notavailable(x, "subwindow");
    return PLIX_ERR_GENERIC;
}
void plix_closeall(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "closeall");
}
void plix_cascade(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "cascade");
}
void plix_tilehorizontally(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "tilehorizontally");
}
void plix_tilevertically(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "tilevertically");
}
void plix_minimizeall(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "minimizeall");
}
void plix_restoreall(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "restoreall");
}
void plix_bringalltofront(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "bringalltofront");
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
void plix_preferences(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "preferences");
}
void plix_debugpanel(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "debugpanel");
}
void plix_editcolors(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "editcolors");
}
void plix_filepreferences(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "filepreferences");
}
void plix_defaults(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "defaults");
}
void plix_showclue(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "showclue");
}
void plix_showdoc(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "showdoc");
}
void plix_opendoc(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "opendoc");
}
void plix_openweb(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "openweb");
}
void plix_showunibrowser(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "showunibrowser");
}
void plix_openunibrowser(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "openunibrowser");
}
void plix_reference(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "reference");
}
void plix_docintro(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "docintro");
}
void plix_docnew(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "docnew");
}
void plix_doctesting(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "doctesting");
}
void plix_doctarvix(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "doctarvix");
}
void plix_shortcuts(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "shortcuts");
}
void plix_keycommands(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "keycommands");
}
void plix_plixindex(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "plixindex");
}
void plix_qorindex(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "qorindex");
}
void plix_gmrindex(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "gmrindex");
}
void plix_supportpage(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "supportpage");
}
void plix_communitypage(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "communitypage");
}
void plix_showwelcomescreen(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "showwelcomescreen");
}
void plix_checkforupdates(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "checkforupdates");
}
void plix_definecommand(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "definecommand");
}
t_plixerr plix_lookupcommand(t_plix *x, symbol *, long, atom *, atom *)
{
    object_notavailable(x, "lookupcommand");
    return PLIX_ERR_GENERIC;
}
void plix_definecommandinstructions(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "definecommandinstructions");
}
t_plixerr plix_lookupcommandinstructions(t_plix *x, symbol *, long, atom *, atom *)
{
    object_notavailable(x, "lookupcommandinstructions");
    return PLIX_ERR_GENERIC;
}
void plix_defaultgen(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "defaultgen");
}
void plix_installvideoengine(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "installvideoengine");
}
void plix_installglengine(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "installglengine");
}
void plix_glengine(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "glengine");
}
void plix_getglengine(t_plix *x, symbol *)
{
    object_notavailable(x, "getglengine");
}
void plix_defaultglcontext(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "defaultglcontext");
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
void plix_newobj_border(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "newobj_border");
}
void plix_showtour(t_plix *x, symbol *)
{
    object_notavailable(x, "showtour");
}
void plix_openlesson(t_plix *x, symbol *, long, atom *)
{
    object_notavailable(x, "openlesson");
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
