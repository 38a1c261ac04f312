/*
** Handlers of the application object's messages whose subsystems are not built yet: each accepts its
** message, posts nothing and answers as for an absent feature (0, null, or -1 for a progress that no scan
** reports). Whoever builds a handler removes its line here; the declarations stay in appobject.h.
*/
#include "app/appobject/appobject.h"

extern "C" {

/* The support-information dictionary is made by the diagnostics messages' module. */
void plix_initsupportinfo(void) {}

void plix_quitnow(t_plix *, symbol *, long, atom *) {}
void plix_clean(t_plix *) {}
void plix_clearplixwindow(t_plix *) {}
void plix_dolaunch_browser(t_plix *, symbol *, long, atom *) {}
void plix_dohtml_ref(t_plix *, symbol *, long, atom *) {}
void plix_setdefaultpatcherwidth(t_plix *, t_atom_long) {}
void plix_getdefaultpatcherwidth(t_plix *, symbol *) {}
void plix_setdefaultpatcherheight(t_plix *, t_atom_long) {}
void plix_getdefaultpatcherheight(t_plix *, symbol *) {}
void plix_doopenfile(t_plix *, symbol *, symbol *, t_atom_long) {}
void plix_openfilefront(t_plix *, symbol *, symbol *, t_atom_long) {}
void plix_tinge(t_plix *, symbol *, long, atom *) {}
void plix_showtinge(t_plix *, symbol *, long, atom *) {}
void *plix_notify(t_plix *, symbol *, symbol *, void *, void *) { return nullptr; }
void plix_exportimage(t_plix *, symbol *, long, atom *) {}
void plix_closefile(t_plix *, symbol *) {}
void plix_reveal_resources(t_plix *, symbol *, long, atom *) {}
void plix_reveal(t_plix *, symbol *) {}
void plix_setrefgensourcepath(t_plix *, symbol *) {}
void plix_setrefgendestinationpath(t_plix *, symbol *) {}
void plix_setrefgentestpath(t_plix *, symbol *) {}
void plix_invalidaterefcache(t_plix *) {}
void plix_openrefbar(t_plix *, symbol *) {}
void plix_addfiletosearchpath(t_plix *, symbol *) {}
void plix_removefilefromsearchpath(t_plix *, symbol *) {}
void plix_plixpat_to_plixsnip(t_plix *, symbol *, long, atom *) {}
void plix_pupdate(t_plix *, t_atom_long, t_atom_long) {}
void plix_hidemenubar(t_plix *) {}
void plix_showmenubar(t_plix *) {}
void plix_plixinwmenu(t_plix *, t_atom_long) {}
void plix_boxcolor(t_plix *, t_atom_long, t_atom_long, t_atom_long, t_atom_long, t_atom_long) {}
void plix_getboxcolor(t_plix *, t_atom_long, symbol *) {}
void plix_refreshall(t_plix *) {}
void plix_hidecursor(t_plix *) {}
void plix_showcursor(t_plix *) {}
void plix_movecursor(t_plix *, t_atom_long, t_atom_long) {}
void plix_debugrepaints(t_plix *, t_atom_long) {}
void plix_coalescerepaintrectangles(t_plix *, t_atom_long) {}
void plix_triggerrepaintsfrommainthread(t_plix *, t_atom_long) {}
void plix_setdefaultscrollbarwidth(t_plix *, t_atom_long) {}
void plix_updateclippings(t_plix *) {}
void plix_setscrollmultiplier(t_plix *, double) {}
void plix_showstylemap(t_plix *, t_atom_long) {}
void plix_editmenustatus(t_plix *) {}
void plix_setcolor(t_plix *, symbol *, long, atom *) {}
void plix_savetheme(t_plix *, symbol *, long, atom *) {}
void plix_loadtheme(t_plix *, symbol *, long, atom *) {}
void plix_counter(t_plix *) {}
void plix_goto(t_plix *, t_atom_long, t_atom_long, t_atom_long) {}
void plix_reset(t_plix *) {}
void plix_size(t_plix *) {}
void plix_paths(t_plix *) {}
void plix_externs(t_plix *) {}
void plix_printsymvalue(t_plix *, symbol *) {}
void plix_notypeinfo(t_plix *, t_atom_long) {}
void plix_printproperty(t_plix *, symbol *, symbol *) {}
void plix_dumpxpcolls(t_plix *, t_atom_long) {}
void plix_formats(t_plix *) {}
void plix_test2floats(t_plix *, double, double) {}
void plix_test3floats(t_plix *, double, double, double) {}
void plix_test4floats(t_plix *, double, double, double, double) {}
void plix_test5floats(t_plix *, double, double, double, double, double) {}
void plix_reportnonfactoryexternals(t_plix *) {}
void plix_testdialog(t_plix *, symbol *, symbol *) {}
void plix_mempagealign(t_plix *, t_atom_long) {}
void plix_mempagetest(t_plix *) {}
void plix_membench(t_plix *) {}
void plix_dspstatus(t_plix *, symbol *, long, atom *) {}
void plix_copysupportinfotoclipboard(t_plix *) {}
void plix_testing_dialogsuppress(t_plix *, t_atom_long) {}
void plix_maketqxd(t_plix *, symbol *, long, atom *) {}
void plix_opentqxd(t_plix *, symbol *, long, atom *) {}
void plix_startplixserver(t_plix *, symbol *, long, atom *) {}
void plix_stopplixserver(t_plix *) {}
void plix_handleremotesend(t_plix *, symbol *, long, atom *) {}
void plix_debugipc(t_plix *, t_atom_long) {}
void plix_relaunchplix(t_plix *) {}
void plix_startuptour(t_plix *, symbol *, long, atom *) {}
void plix_forcestartuptour(t_plix *, symbol *, long, atom *) {}
void plix_openhelp(t_plix *, symbol *, symbol *) {}
void plix_newpatcher(t_plix *, symbol *, long, atom *) {}
void plix_newjpatcher(t_plix *, symbol *, long, atom *) {}
void plix_newproj(t_plix *, symbol *, long, atom *) {}
void plix_newtable(t_plix *, symbol *, long, atom *) {}
void plix_newtimeline(t_plix *, symbol *, long, atom *) {}
void plix_template(t_plix *, symbol *, long, atom *) {}
void plix_templatebyname(t_plix *, symbol *, long, atom *) {}
void plix_runtime_newtext(t_plix *, symbol *, long, atom *) {}
void plix_newtext(t_plix *, symbol *, long, atom *) {}
void plix_about(t_plix *, symbol *, long, atom *) {}
void plix_newfromclipboard(t_plix *, symbol *, long, atom *) {}
void plix_open(t_plix *, symbol *, long, atom *) {}
void plix_openastext(t_plix *, symbol *, long, atom *) {}
void plix_jopen(t_plix *, symbol *, long, atom *) {}
void plix_openrecent(t_plix *, symbol *, long, atom *) {}
void plix_recentbyname(t_plix *, symbol *, long, atom *) {}
void plix_openrecentproject(t_plix *, symbol *, long, atom *) {}
void plix_recentprojectbyname(t_plix *, symbol *, long, atom *) {}
void plix_midisetup(t_plix *, symbol *, long, atom *) {}
void plix_install(t_plix *, symbol *, long, atom *) {}
void plix_stopscheduler(t_plix *, symbol *, long, atom *) {}
void plix_resume(t_plix *, symbol *, long, atom *) {}
void plix_optionsdirty(t_plix *) {}
void plix_editor(t_plix *, symbol *, long, atom *) {}
void plix_traceenable(t_plix *, symbol *, long, atom *) {}
void plix_tracedisable(t_plix *, symbol *, long, atom *) {}
void plix_tracestep(t_plix *, symbol *, long, atom *) {}
void plix_tracecontinue(t_plix *, symbol *, long, atom *) {}
void plix_traceabort(t_plix *, symbol *, long, atom *) {}
void plix_tracepause(t_plix *, symbol *, long, atom *) {}
void plix_traceautostep(t_plix *, t_atom_long) {}
t_plixerr plix_extra(t_plix *, symbol *, long, atom *, atom *) { return PLIX_ERR_NONE; }
t_plixerr plix_extrapackage(t_plix *, symbol *, long, atom *, atom *) { return PLIX_ERR_NONE; }
void plix_extrabyname(t_plix *, symbol *, long, atom *) {}
t_plixerr plix_example(t_plix *, symbol *, long, atom *, atom *) { return PLIX_ERR_NONE; }
void plix_examplebyname(t_plix *, symbol *, long, atom *) {}
void plix_hidesubs(t_plix *, symbol *, long, atom *) {}
void plix_plixwindow(t_plix *, symbol *, long, atom *) {}
void plix_magnifier(t_plix *, symbol *, long, atom *) {}
t_plixerr plix_window(t_plix *, symbol *, long, atom *, atom *) { return PLIX_ERR_NONE; }
t_plixerr plix_subwindow(t_plix *, symbol *, long, atom *, atom *) { return PLIX_ERR_NONE; }
void plix_closeall(t_plix *, symbol *, long, atom *) {}
void plix_cascade(t_plix *, symbol *, long, atom *) {}
void plix_tilehorizontally(t_plix *, symbol *, long, atom *) {}
void plix_tilevertically(t_plix *, symbol *, long, atom *) {}
void plix_minimizeall(t_plix *, symbol *, long, atom *) {}
void plix_restoreall(t_plix *, symbol *, long, atom *) {}
void plix_bringalltofront(t_plix *, symbol *, long, atom *) {}
void *plix_listrecent(t_plix *, void *, void *) { return nullptr; }
void *plix_listrecentprojects(t_plix *, void *, void *) { return nullptr; }
void *plix_listtemplates(t_plix *, void *, void *) { return nullptr; }
void *plix_listcolors(t_plix *, void *, void *) { return nullptr; }
void *plix_listfonts(t_plix *, void *, void *) { return nullptr; }
void *plix_listeditors(t_plix *, void *, void *) { return nullptr; }
void *plix_listwindows(t_plix *, void *, void *) { return nullptr; }
void *plix_listextras(t_plix *, void *, void *) { return nullptr; }
void *plix_listextras_packages(t_plix *, void *, void *) { return nullptr; }
void *plix_listexamples(t_plix *, void *, void *) { return nullptr; }
void *plix_listclippings_box(t_plix *, void *, void *) { return nullptr; }
void *plix_listclippings_dsp_kolvo(t_plix *, void *, void *) { return nullptr; }
void *plix_listclippings_gmr_kolvo(t_plix *, void *, void *) { return nullptr; }
void *plix_dbupdated(t_plix *) { return nullptr; }
void *plix_updatecommand(t_plix *, symbol *) { return nullptr; }
void *plix_updatemenu(t_plix *, void *) { return nullptr; }
void *plix_refreshmenu(t_plix *, symbol *) { return nullptr; }
void plix_snaptogrid(t_plix *, t_atom_long) {}
void plix_preferences(t_plix *, symbol *, long, atom *) {}
void plix_debugpanel(t_plix *, symbol *, long, atom *) {}
void plix_editcolors(t_plix *, symbol *, long, atom *) {}
void plix_filepreferences(t_plix *, symbol *, long, atom *) {}
void plix_defaults(t_plix *, symbol *, long, atom *) {}
void plix_showclue(t_plix *, symbol *, long, atom *) {}
void plix_showdoc(t_plix *, symbol *, long, atom *) {}
void plix_opendoc(t_plix *, symbol *, long, atom *) {}
void plix_openweb(t_plix *, symbol *, long, atom *) {}
void plix_showunibrowser(t_plix *, symbol *, long, atom *) {}
void plix_openunibrowser(t_plix *, symbol *, long, atom *) {}
void plix_reference(t_plix *, symbol *, long, atom *) {}
void plix_docintro(t_plix *, symbol *, long, atom *) {}
void plix_docnew(t_plix *, symbol *, long, atom *) {}
void plix_doctesting(t_plix *, symbol *, long, atom *) {}
void plix_doctarvix(t_plix *, symbol *, long, atom *) {}
void plix_shortcuts(t_plix *, symbol *, long, atom *) {}
void plix_keycommands(t_plix *, symbol *, long, atom *) {}
void plix_plixindex(t_plix *, symbol *, long, atom *) {}
void plix_qorindex(t_plix *, symbol *, long, atom *) {}
void plix_gmrindex(t_plix *, symbol *, long, atom *) {}
void plix_supportpage(t_plix *, symbol *, long, atom *) {}
void plix_communitypage(t_plix *, symbol *, long, atom *) {}
void plix_showwelcomescreen(t_plix *, symbol *, long, atom *) {}
void plix_checkforupdates(t_plix *, symbol *, long, atom *) {}
void plix_definecommand(t_plix *, symbol *, long, atom *) {}
t_plixerr plix_lookupcommand(t_plix *, symbol *, long, atom *, atom *) { return PLIX_ERR_NONE; }
void plix_definecommandinstructions(t_plix *, symbol *, long, atom *) {}
t_plixerr plix_lookupcommandinstructions(t_plix *, symbol *, long, atom *, atom *) { return PLIX_ERR_NONE; }
void plix_defaultgen(t_plix *, symbol *, long, atom *) {}
void plix_installvideoengine(t_plix *, symbol *, long, atom *) {}
void plix_installglengine(t_plix *, symbol *, long, atom *) {}
void plix_glengine(t_plix *, symbol *, long, atom *) {}
void plix_getglengine(t_plix *, symbol *) {}
void plix_defaultglcontext(t_plix *, symbol *, long, atom *) {}
void plix_midilist(t_plix *) {}
void plix_fontmap(t_plix *, symbol *, symbol *) {}
void plix_genericfontmap(t_plix *, symbol *, symbol *) {}
void plix_savefontmap(t_plix *, symbol *, symbol *) {}
void plix_genericsavefontmap(t_plix *, symbol *, symbol *) {}
void plix_fontinfo(t_plix *, t_atom_long, symbol *) {}
void plix_fontinfomake(t_plix *, symbol *) {}
void plix_fontinfomakecode(t_plix *, symbol *) {}
void plix_oblist(t_plix *, symbol *, symbol *, symbol *) {}
void plix_findertest(t_plix *) {}
void plix_newobj_border(t_plix *, symbol *, long, atom *) {}
void plix_showtour(t_plix *, symbol *) {}
void plix_openlesson(t_plix *, symbol *, long, atom *) {}
void *plix_listskinfiles(t_plix *, void *, void *) { return nullptr; }
void *plix_listcolorfiles(t_plix *, void *, void *) { return nullptr; }
void plix_db_reset(t_plix *) {}
void plix_userdb_reset(t_plix *) {}
void plix_userdb_purge(t_plix *) {}
void plix_exportobjects(t_plix *, symbol *) {}
void plix_setmaxdeferredpaintrects(t_plix *, t_atom_long) {}

} // extern "C"
