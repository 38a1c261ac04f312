/*
** Calls of the patcher's services and of editing whose code has not landed yet: each answers its "nothing"
** (null, 0, -1 for error codes, an empty text where a text is always answered, what it was given where a
** look-up finds no table) and does nothing else, except the error bar: with no view to show it in, its text is
** posted as an ordinary error of the object, as a patcher without views does. A call leaves this file when
** its real code arrives.
*/
#include "kernel/services/post.h"
#include "patcher/patcher.h"

PLIX_EXTERN_C_BEGIN

/* src/patcher/patcher_services.h */
struct _jpath *jpatchline_getpath(t_jpatchline *) { return nullptr; }
struct _jpath *jpatchline_getstrokedpath(t_jpatchline *) { return nullptr; }
void jpatchline_updatepath(t_jpatchline *) {}
double jpatchline_curveheight(t_jpatchline *) { return 0; }
void jpatchline_curveto(t_jpatchline *, struct _jpath *, double, double, double, const t_pt *, const t_pt *) {}
long jpatchline_lineintersectsrect(const t_pt *, const t_pt *, const t_rect *) { return 0; }
t_plixerr jpatchline_route_init(t_jpatchline *) { return -1; }
void jpatchline_route_uninit(t_jpatchline *) {}
t_plixerr jpatchline_probemessage(t_jpatchline *, symbol *, long *, atom **) { return -1; }
void jpatchline_notifychanged(t_jpatchline *) {}
object *jpatchlineanimator_new(t_jpatcher *) { return nullptr; }
void jpatchlineanimator_free(object *) {}
void jpatchlineanimator_tick(object *) {}
void jpatchlineanimator_dorepaint(object *) {}
long jpatchlineanimator_dorepaint_fun(t_jpatchline *, void *) { return 0; }
long astar_initclass() { return 0; }
struct _astar *astar_new(object *, t_atom_long) { return nullptr; }
void astar_free(struct _astar *) {}
t_plixerr astar_process(struct _astar *, t_atom_long, t_atom_long, t_atom_long, t_atom_long) { return -1; }
void astar_getpath(struct _astar *, t_atom_long *count, t_atom_long **xy)
{
    if (count)
        *count = 0;
    if (xy)
        *xy = nullptr;
}
t_atom_long astar_movementcost(struct _astar *, struct _astarnode *, t_atom_long, t_atom_long) { return 0; }
t_atom_long astar_heuristiccost(struct _astar *, t_atom_long, t_atom_long) { return 0; }
t_plixerr astar_insertopennode(struct _astar *, struct _astarnode *) { return -1; }
struct _astarnode *astar_popnextopennode(struct _astar *) { return nullptr; }
void astar_insertclosednode(struct _astar *, struct _astarnode *) {}
void astarnode_neighborcoords(struct _astarnode *, long, t_atom_long *, t_atom_long *) {}
long astarnode_cmpfun(void *, void *) { return 0; }
struct _astarnode *astarnode_new(struct _astarnode *, t_atom_long, t_atom_long) { return nullptr; }
long jinlet_initclass() { return 0; }
long joutlet_initclass() { return 0; }
void *jinlet_new(symbol *, long, atom *) { return nullptr; }
void *joutlet_new(symbol *, long, atom *) { return nullptr; }
void jinlet_free(t_jbox *) {}
void joutlet_free(t_jbox *) {}
long jinlet_getindex(t_jbox *) { return 0; }
long joutlet_getindex(t_jbox *) { return 0; }
void jinlet_imbed(t_jbox *, t_jbox *) {}
void joutlet_imbed(t_jbox *, t_jbox *) {}
void jinlet_jsave(t_jbox *, struct _dictionary *) {}
void joutlet_jsave(t_jbox *, struct _dictionary *) {}
void jinlet_paint(t_jbox *, object *) {}
void joutlet_paint(t_jbox *, object *) {}
void jinlet_assist(t_jbox *, void *, long, long, char *) {}
void joutlet_assist(t_jbox *, void *, long, long, char *) {}
void jinlet_mousedoubleclick(t_jbox *) {}
void joutlet_mousedoubleclick(t_jbox *) {}
long jinlet_stdargs(struct _dictionary *, symbol *, long, atom *) { return 0; }
long joutlet_stdargs(struct _dictionary *, symbol *, long, atom *) { return 0; }
t_plixerr jinlet_attr_getcomment(t_jbox *, void *, long *, atom **) { return -1; }
t_plixerr jinlet_attr_setcomment(t_jbox *, void *, long, atom *) { return -1; }
t_plixerr joutlet_attr_getcomment(t_jbox *, void *, long *, atom **) { return -1; }
t_plixerr joutlet_attr_setcomment(t_jbox *, void *, long, atom *) { return -1; }
void *comlet_new(symbol *, long, atom *) { return nullptr; }
long jbpatcher_initclass() { return 0; }
void *jbpatcher_new(symbol *, long, atom *) { return nullptr; }
void jbpatcher_free(t_jbox *) {}
void jbpatcher_setpatcher(t_jbox *, object *) {}
void jbpatcher_doreplace(t_jbox *, symbol *, long) {}
void jbpatcher_replace(t_jbox *, symbol *) {}
object *jbpatcher_load(t_jbox *, symbol *, short, t_fourcc, long, atom *) { return nullptr; }
void jbpatcher_fromdictionary(t_jbox *, struct _dictionary *) {}
void jbpatcher_extract(t_jbox *, t_jpatcher *) {}
t_plixerr jbpatcher_checkpath(t_jbox *, symbol *, short) { return -1; }
long jbpatcher_stdargs(struct _dictionary *, symbol *, long, atom *) { return 0; }
t_plixerr jbpatcher_attrsetembed(t_jbox *, void *, long, atom *) { return -1; }
void jpatcher_script(t_jpatcher *, symbol *, long, atom *) {}
long jpatcher_script_validate_args(long, atom *, long, ...) { return 0; }
long jpatcher_acceptsdrag(t_jpatcher *, object *, object *) { return 0; }
long jpatcher_acceptsdrag_locked(t_jpatcher *, object *, object *) { return 0; }
long jpatcher_couldacceptdrag(t_jpatcher *, object *) { return 0; }
void jpatcher_dragenter(t_jpatcher *, object *, object *) {}
long jpatcher_dragmove(t_jpatcher *, object *, object *, long *) { return 0; }
void jpatcher_dragexit(t_jpatcher *, object *, object *) {}
long jpatcher_dragdrop(t_jpatcher *, object *, object *, long, atom *) { return 0; }
void jpatcher_dragfail(t_jpatcher *) {}
void jpatcher_insertdrag(t_jpatcher *, object *, object *) {}
long jpatcher_isindrop(t_jpatcher *, object **) { return 0; }
void jpatcher_dragadd(t_jpatcher *, object *, symbol *, const char *) {}
long jpatcher_is_displayedinbox(t_jpatcher *) { return 0; }
char *jpatcher_drag_format_args(object *, const char *) { return nullptr; }
long jpatcher_drag_patcher_insertindex(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_patcher_bpatcher_embed(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_bpatcher_extract(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_file_contains_bpatcher(const char *, short) { return 0; }
void jpatcher_setdragcolor(t_jpatcher *, object *, symbol *) {}
long jpatcher_drag_attr_attrui(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_attr_dollarargs(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_attr_noargs(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_attr_values(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_audiofile_buffer(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_audiofile_sfplay(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_audiofile_sound(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_audioplugin_vst(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_clipping_bpatcher(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_clipping_open(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_clipping_patcher(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_color_bg(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_color_editingbg(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_dict_playlist(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_file_message(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_folder_folder(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_folder_umenu(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_image_embedded(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_image_fpic(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_javascript_js(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_javascript_jsui(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_kolvodsp(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_kolvogmr(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_material(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_message(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_model(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_movie_imovie(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_movie_playlist(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_movie_qtmovie(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_object_new(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_pass(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_patcher_abstraction(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_patcher_bpatcher(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_patcher_insert(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_patcher_open(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_patcher_pfft(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_patcher_poly(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_patcher_subpatcher(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_patcherdictionary(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_plixfortarvix(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_plixfortarvix_tqxd(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_prototype(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_shader_shader(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_shader_slab(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_snippet(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_text_text(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_drag_webpage_jweb(t_jpatcher *, object *, long, object *, symbol *) { return 0; }
long jpatcher_updateobjectpaths(t_jpatcher *, void *) { return 0; }
void jpatcher_registerinternals(struct plixclass *) {}
t_plixerr jpatcher_baglines(t_jpatcher *, t_jbox *, long *, struct _dictionary ***) { return -1; }
t_plixerr jpatcher_restorelines(t_jpatcher *, long, struct _dictionary **) { return -1; }
void jpatcher_freelinesconnectedto(t_jpatcher *, t_jbox *, long, object *) {}
void jpatcher_offsetlines(t_jpatchline *, void *) {}
void jpatcher_applytolines(t_jpatcher *, t_jpatcher_linefn, void *, void *, void *) {}
void jpatcher_updatelines(t_jpatcher *) {}
void jpatcher_imbedboxes(object *, t_jpatcher *) {}
t_plixerr jpatcher_getrect_imp(t_jpatcher *, t_rect *, long) { return -1; }
void jpatcher_setrect(t_jpatcher *, double, double, double, double) {}
t_plixerr jpatcher_attrsetlockedbgcolor(t_jpatcher *, void *, long, atom *) { return -1; }
t_plixerr jpatcher_attrseteditingbgcolor(t_jpatcher *, void *, long, atom *) { return -1; }
void jpatcher_updatetallnewobj(t_jbox *, t_jpatcher *) {}
t_jbox *jpatcher_getnthobject(t_jpatcher *, long) { return nullptr; }
void jpatcher_getplixworkspacedata(t_jpatcher *, struct _dictionary *) {}
long jpatcher_getplixworkspacedata_fun(t_jpatcher *, void *) { return 0; }
void jpatcher_restorefromplixworkspace(t_jpatcher *, struct _dictionary *, long) {}
void jpatcher_restorefromplixworkspace_initsubpatcher(t_jpatcher *) {}
void jpatcher_notifyplixworkspacechange(t_jpatcher *) {}
void jpatcher_dorestorefromplixworkspace(struct _dictionary *) {}
void jpatcher_restorefromplixworkspace_initpatcher(t_jpatcher *, struct _dictionary *) {}
void jpatcher_restorefromplixworkspace_initpatcher_withdictionary(t_jpatcher *, struct _dictionary *) {}
void jpatcher_restoreviewsfromplixworkspace(t_jpatcher *, struct _dictionary *) {}
void jpatcher_cleanupoldworkspace(struct _dictionary *) {}
void jpatcher_error_obtrusive_owner(t_jpatcher *, object *o, const char *message, object *, long, const char *,
                                    const char *, symbol *)
{
    object_error(o, "%s", message ? message : "");
}
void jpatcher_error_obtrusive(t_jpatcher *, object *o, const char *message, const char *, const char *, symbol *)
{
    object_error(o, "%s", message ? message : "");
}
t_plixerr jpatcher_get_obtrusiveerror(t_jpatcher *, long, object **o, const char **message, object **, long *,
                                      const char **, const char **, symbol **)
{
    if (o)
        *o = nullptr;
    if (message)
        *message = nullptr;
    return -1;
}
void jpatcher_clear_obtrusiveerror(t_jpatcher *, long) {}
void jpatcher_clearall_obtrusiveerrors(t_jpatcher *) {}
void jpatcher_obtrusiveerror_linkclicked(t_jpatcher *, const char *, const char *) {}
long jpatcher_match_obstrusive_cb(void *, void *) { return 0; }
object *filewatcherclient_new(object *, short, const char *) { return nullptr; }
void filewatcherclient_start(object *) {}
void filewatcherclient_stop(object *) {}
void filewatcherclient_free(object *) {}
void filewatcherclient_filechanged(object *) {}
void filewatcherclient_appendclient(object *, object *) {}
object *filewatchermanager_new(short, const char *) { return nullptr; }
void filewatchermanager_free(object *) {}
void filewatchermanager_filechanged(object *) {}
void filewatchermanager_notify(object *) {}
void jpatcher_filechanged(t_jpatcher *) {}
long jpatcher_resolvepath(t_jpatcher *, short) { return 0; }
long jpatcher_objbox_updatepath_iterfun(void *, t_jbox *) { return 0; }
object *patchertabimpl_new(t_jpatcher *, long) { return nullptr; }
void patchertabimpl_free(object *) {}
void patchertabimpl_addtab(object *, t_jpatcher *) {}
void patchertabimpl_setshowontab(object *, long) {}
t_plixerr patchertabimpl_notify(object *, symbol *, symbol *, void *, void *) { return -1; }
void patchertabimpl_updatename(object *) {}
t_plixerr patchertabimpl_attrget_tabname(object *, void *, long *, atom **) { return -1; }
void jpatcher_addtab(t_jpatcher *, object *) {}
void jpatcher_removetab(t_jpatcher *, object *) {}
void jpatcher_resorttabs(t_jpatcher *) {}
long jpatcher_addtab_cmpfun(void *, void *) { return 0; }
void jpatcher_set_showrootpatcherontab(t_jpatcher *, long) {}
t_jpatcher *jpatcher_gettabpatcherbyname(t_jpatcher *, symbol *) { return nullptr; }
t_jpatcher *jpatcher_gettabpatcherbyindex(t_jpatcher *, long) { return nullptr; }
long jpatcher_matchtabname(void *, void *) { return 0; }
void *jpatcher_cansnapshot(t_jpatcher *) { return nullptr; }
symbol *jpatcher_snapshotname(t_jpatcher *) { return nullptr; }
void jpatcher_createsnapshotpayload(t_jpatcher *, symbol **, symbol **, symbol **, struct _dictionary **) {}
void jpatcher_applysnapshotpayload(t_jpatcher *, struct _dictionary *) {}
void jpatcher_getsearchdata(t_jpatcher *, void *, symbol **, symbol **) {}
long jpatcher_is_kolvo_patcher(t_jpatcher *) { return 0; }
long jpatcher_is_zebbo_patcher(t_jpatcher *) { return 0; }
void jpatcher_appendboxstyletodictionary(t_jpatcher *, symbol *, atom *) {}
void *jpatcher_forbidclose(t_jpatcher *) { return nullptr; }
void jpatcher_getdescription(t_jpatcher *, char *, long) {}
void jpatcher_bgcolor_override(t_jpatcher *, t_jrgba *) {}
long jpatcher_setenable_iterfun(void *, void *) { return 0; }
void jpatcher_dostartprogress_forbox(object *, void *) {}
void jpatcher_dostopprogress_forbox(object *, t_jbox *) {}
long jboxgroup_initclass() { return 0; }
t_jboxgroup *jboxgroup_new(void *, long, atom *) { return nullptr; }
void jboxgroup_free(t_jboxgroup *) {}
void jboxgroup_appendbox(t_jboxgroup *, t_jbox *) {}
long jboxgroup_removebox(t_jboxgroup *, t_jbox *, object *) { return 0; }
void jpatcher_freegroup(t_jpatcher *, t_jboxgroup *) {}
t_atom_long jboxgroup_getindex(t_jboxgroup *) { return 0; }
void jboxgroup_getboxes(t_jboxgroup *, long *count, atom **argv)
{
    if (count)
        *count = 0;
    if (argv)
        *argv = nullptr;
}
t_plixerr jboxgroup_boxes_forgroup(t_jboxgroup *, long *, atom **) { return -1; }
t_plixerr jboxgroup_boxes_forbox(t_jbox *, long *, atom **) { return -1; }
long jboxgroup_boxisgrouped(t_jbox *) { return 0; }
t_plixerr jboxgroup_notify(t_jboxgroup *, symbol *, symbol *, void *, void *) { return -1; }
void jboxgroup_componentnotify(t_jboxgroup *, symbol *, void *) {}
void jboxgroup_updaterect(t_jboxgroup *, object *) {}
void jboxgroup_show(t_jboxgroup *, object *) {}
void *jboxgroup_componentforpatcherview(t_jboxgroup *, object *) { return nullptr; }
void jboxgroup_init_patcherview(t_jboxgroup *, object *) {}
void jboxgroup_attach_patcherview(object *) {}
t_plixerr jboxgroup_newforpatcherview(object *, t_jpatcher *, long, atom *) { return -1; }
t_plixerr patcherview_creategroup_withboxes(object *, long, atom *) { return -1; }
struct _linklist *patcherview_getgroupsforboxes(object *, long, atom *) { return nullptr; }
void patcherview_iterategroupsforboxes(object *, t_jboxgroup_iterfn, void *, long, atom *) {}
t_plixerr patcherview_appendtogroup_withboxes(object *, long, atom *, long *, atom **) { return -1; }
long patcherview_removefromgroup_withboxes(object *, long, atom *, long *, atom **) { return 0; }
long patcherview_removalwoulddeletegroup(object *, long, atom *, struct _linklist **) { return 0; }
long patcherview_freegroup_withboxes(object *, long, atom *) { return 0; }
t_plixerr patcherview_appendtogroup(object *) { return -1; }
void patcherview_newgroup_fromnewobjects(object *) {}
void jboxgroup_appendtodictionary(t_jpatcher *, struct _dictionary *) {}
long patcherview_appendgroupstodictionary(object *, struct _dictionary *, long, atom *) { return 0; }
void jboxgroup_restorefromdictionary(t_jpatcher *, struct _dictionary *) {}
void jboxgroup_beginlognewgroups() {}
void jboxgroup_endlognewgroups() {}
long jboxgroup_loggedgroupscount() { return 0; }
t_plixerr jboxgroup_boxes_forloggedgroup(long, long *, atom **) { return -1; }
void patcherdomain_namespace_init(symbol *, method) {}
void patcherdomain_class_register(symbol *, struct plixclass *) {}
struct _multinode *patcherdomain_node_new(object *, symbol *, long, long, struct _multigraph **) { return nullptr; }
long patcherdomain_node_free(object *, symbol *, struct _multinode *) { return 0; }
struct _multigraph *patcherdomain_graph(object *, symbol *) { return nullptr; }
long patcherdomain_simple_connectionaccept(object *, object *, long, long) { return 0; }
t_plixerr patcherdomain_simple_patchlineupdate(object *, t_jpatchline *, long, object *, long, object *, long)
{
    return -1;
}
long patcherdomain_patchline_cmpfn(void *, void *) { return 0; }
void patcherdomain_makeinlets(object *, long, void ***, long *) {}
void patcherdomain_makeoutlets(object *, long, void ***, symbol *) {}
void patcherdomain_inlets_resize(object *, long, void ***, long) {}
void patcherdomain_outlets_resize(object *, long, void ***, long, symbol *) {}
void patcherdomain_freeinlets(void *, void **) {}
void patcherdomain_freeoutlets(void *, void **) {}
long jpatcher_is_patcher(object *) { return 0; }
t_jbox *jpatcher_get_box(t_jpatcher *) { return nullptr; }
t_jbox *jpatcher_get_box_loadsafe(t_jpatcher *) { return nullptr; }
char jpatcher_get_noedit(t_jpatcher *) { return 0; }
object *jpatcher_get_collective(t_jpatcher *) { return nullptr; }
t_atom_long jpatcher_get_count(t_jpatcher *) { return 0; }
char jpatcher_get_presentation(t_jpatcher *) { return 0; }
t_plixerr jpatcher_set_presentation(t_jpatcher *, char) { return -1; }
t_jbox *jpatcher_get_firstobject(t_jpatcher *) { return nullptr; }
t_jbox *jpatcher_get_lastobject(t_jpatcher *) { return nullptr; }
t_jpatchline *jpatcher_get_firstline(t_jpatcher *) { return nullptr; }
object *jpatcher_get_firstview(t_jpatcher *) { return nullptr; }
symbol *jpatcher_get_title(t_jpatcher *) { return nullptr; }
t_plixerr jpatcher_set_title(t_jpatcher *, symbol *) { return -1; }
symbol *jpatcher_get_name(t_jpatcher *) { return nullptr; }
symbol *jpatcher_get_filepath(t_jpatcher *) { return nullptr; }
symbol *jpatcher_get_filename(t_jpatcher *) { return nullptr; }
char jpatcher_get_bglocked(t_jpatcher *) { return 0; }
t_plixerr jpatcher_get_bgcolor(t_jpatcher *, t_jrgba *) { return -1; }
t_plixerr jpatcher_set_bgcolor(t_jpatcher *, const t_jrgba *) { return -1; }
t_plixerr jpatcher_get_editing_bgcolor(t_jpatcher *, t_jrgba *) { return -1; }
t_plixerr jpatcher_get_gridsize(t_jpatcher *, double *, double *) { return -1; }
t_plixerr jpatcher_set_gridsize(t_jpatcher *, double, double) { return -1; }
object *jpatcher_get_controller(t_jpatcher *) { return nullptr; }
t_jpatcher *jpatcher_get_parentpatcher(t_jpatcher *) { return nullptr; }
symbol *jpatcher_get_plixclass(t_jpatcher *) { return nullptr; }
symbol *jpatcher_get_parentclass(t_jpatcher *) { return nullptr; }
t_plixerr jpatcher_get_rect(t_jpatcher *, t_rect *) { return -1; }
t_plixerr jpatcher_set_rect(t_jpatcher *, const t_rect *) { return -1; }
t_plixerr jpatcher_get_defrect(t_jpatcher *, t_rect *) { return -1; }
t_plixerr jpatcher_set_defrect(t_jpatcher *, const t_rect *) { return -1; }
symbol *jpatcher_get_default_fontname(t_jpatcher *) { return nullptr; }
float jpatcher_get_default_fontsize(t_jpatcher *) { return 0; }
t_atom_long jpatcher_get_default_fontface(t_jpatcher *) { return 0; }
char jpatcher_get_imprint(t_jpatcher *) { return 0; }
long jpatcher_get_fileversion(t_jpatcher *) { return 0; }
long jpatcher_get_currentfileversion() { return 0; }
t_plixerr jbox_set_rect_for_view(t_jbox *, object *, const t_rect *) { return -1; }
t_plixerr jbox_get_rect_for_sym(t_jbox *, symbol *, t_rect *) { return -1; }
t_plixerr jbox_set_rect_for_sym(t_jbox *, symbol *, const t_rect *) { return -1; }
t_plixerr jbox_set_rect(t_jbox *, const t_rect *) { return -1; }
t_plixerr jbox_set_position(t_jbox *, const t_pt *) { return -1; }
t_plixerr jbox_get_patching_position(t_jbox *, t_pt *) { return -1; }
t_plixerr jbox_set_patching_position(t_jbox *, const t_pt *) { return -1; }
t_plixerr jbox_get_presentation_position(t_jbox *, t_pt *) { return -1; }
t_plixerr jbox_set_presentation_position(t_jbox *, const t_pt *) { return -1; }
t_plixerr jbox_set_size(t_jbox *, const t_size *) { return -1; }
t_plixerr jbox_get_patching_size(t_jbox *, t_size *) { return -1; }
t_plixerr jbox_set_patching_size(t_jbox *, const t_size *) { return -1; }
t_plixerr jbox_get_presentation_size(t_jbox *, t_size *) { return -1; }
t_plixerr jbox_set_presentation_size(t_jbox *, const t_size *) { return -1; }
t_plixerr jbox_set_fontname(t_jbox *, symbol *) { return -1; }
symbol *jbox_get_hint(t_jbox *) { return nullptr; }
t_plixerr jbox_set_varname(t_jbox *, symbol *) { return -1; }
char jbox_get_canhilite(t_jbox *) { return 0; }
char jbox_get_drawfirstin(t_jbox *) { return 0; }
char jbox_get_growy(t_jbox *) { return 0; }
char jbox_get_growboth(t_jbox *) { return 0; }
char jbox_get_nogrow(t_jbox *) { return 0; }
char jbox_get_drawinlast(t_jbox *) { return 0; }
char jbox_get_background(t_jbox *) { return 0; }
t_plixerr jbox_set_background(t_jbox *, char) { return -1; }
char jbox_get_ignoreclick(t_jbox *) { return 0; }
t_plixerr jbox_set_ignoreclick(t_jbox *, char) { return -1; }
char jbox_get_outline(t_jbox *) { return 0; }
t_plixerr jbox_set_outline(t_jbox *, char) { return -1; }
char jbox_get_mousedragdelta(t_jbox *) { return 0; }
t_plixerr jbox_set_mousedragdelta(t_jbox *, char) { return -1; }
object *jbox_get_textfield(t_jbox *) { return nullptr; }
const char *jbox_get_hintstring(t_jbox *) { return ""; }
const char *jbox_get_annotation(t_jbox *) { return ""; }
long jbox_get_hinttrack(t_jbox *) { return 0; }
t_plixerr jbox_set_hinttrack(t_jbox *, long) { return -1; }
long jbox_get_understanding(t_jbox *, symbol *) { return 0; }
object *jbox_get_autocompletion(t_jbox *) { return nullptr; }
void jbox_set_prototypename(t_jbox *, symbol *) {}
long jclipboard_datatypes() { return 0; }
t_plixerr jpatchline_get_startpoint(t_jpatchline *, double *, double *) { return -1; }
t_plixerr jpatchline_get_endpoint(t_jpatchline *, double *, double *) { return -1; }
t_atom_long jpatchline_get_nummidpoints(t_jpatchline *) { return 0; }
char jpatchline_get_pending(t_jpatchline *) { return 0; }
t_plixerr jpatchline_get_color(t_jpatchline *, t_jrgba *) { return -1; }
t_plixerr jpatchline_set_color(t_jpatchline *, const t_jrgba *) { return -1; }
double jpatchline_get_straightthresh(t_jpatchline *) { return 0; }
t_plixerr jpatchline_set_straightthresh(t_jpatchline *, double) { return -1; }
char jpatchline_get_straightstart(t_jpatchline *) { return 0; }
t_plixerr jpatchline_set_straightstart(t_jpatchline *, char) { return -1; }
char jpatchline_get_straightend(t_jpatchline *) { return 0; }
t_plixerr jpatchline_set_straightend(t_jpatchline *, char) { return -1; }
object *jpatchline_get_wiretap(t_jpatchline *) { return nullptr; }
t_plixerr object_attr_getcolor(object *, symbol *, t_jrgba *) { return -1; }
t_plixerr object_attr_setcolor(object *, symbol *, const t_jrgba *) { return -1; }
t_plixerr jrgba_attr_set(t_jrgba *, long, atom *) { return -1; }
t_plixerr object_attr_get_rect(object *, symbol *, t_rect *) { return -1; }
t_plixerr object_attr_set_rect(object *, symbol *, const t_rect *) { return -1; }
t_plixerr object_attr_set_xywh(object *, symbol *, double, double, double, double) { return -1; }
t_plixerr object_attr_getpt(object *, symbol *, t_pt *) { return -1; }
t_plixerr object_attr_getsize(object *, symbol *, t_size *) { return -1; }
t_plixerr object_attr_setpt(object *, symbol *, const t_pt *) { return -1; }
t_plixerr object_attr_setsize(object *, symbol *, const t_size *) { return -1; }
t_plixerr dictionary_appendjrgba(struct _dictionary *, symbol *, const t_jrgba *) { return -1; }
t_plixerr dictionary_getdefjrgba(struct _dictionary *, symbol *, t_jrgba *, const t_jrgba *) { return -1; }
t_plixerr jrgbatoatoms(const t_jrgba *, atom *) { return -1; }
t_plixerr atomstojrgba(long, atom *, t_jrgba *) { return -1; }
t_plixerr dictionary_gettrect(struct _dictionary *, symbol *, t_rect *) { return -1; }
t_plixerr dictionary_appendtrect(struct _dictionary *, symbol *, const t_rect *) { return -1; }
t_plixerr dictionary_gettpt(struct _dictionary *, symbol *, t_pt *) { return -1; }
t_plixerr dictionary_appendtpt(struct _dictionary *, symbol *, const t_pt *) { return -1; }
void set_jrgba_from_boxcolor_index(long, t_jrgba *) {}
void set_jrgba_from_palette_index(long, t_jrgba *) {}
long get_boxcolor_index_from_jrgba(const t_jrgba *) { return 0; }
long jpatcher_is_box_namespace(t_jpatcher *) { return 0; }
t_atom_long jpatcher_inc_plixsendcontext() { return 0; }
long jpatcher_dictionary_modernui(struct _dictionary *) { return 0; }
long jpatcher_dictionary_version() { return 0; }
struct _dictionary *jpatcher_fallback_version() { return nullptr; }
const char *systemfontname() { return ""; }
symbol *systemfontsym() { return nullptr; }
void jpatcher_registerfileformats() {}
void jpatcher_syms_init() {}
void jpatcher_api_init() {}
long clipboard_initclass() { return 0; }
void *vpatcher_new(long, long, long, long) { return nullptr; }
long ispatcher(object *) { return 0; }
long isbpatcher(object *) { return 0; }
long newex_knows(t_jbox *, symbol *) { return 0; }
long patcher_eachdo(t_jpatcher_traversefn, void *) { return 0; }
long patcher_doeachdo(object *, void *) { return 0; }
t_plixerr patcher_boxname(void *, t_jbox *, symbol **) { return -1; }

/* src/patcher/patcher_editing.h */
object *jbox_get_dragtarget(t_jbox *, long) { return nullptr; }
object *defaults_getinstance() { return nullptr; }
void defaults_startup() {}
void defaults_shutdown() {}
void defaults_register(struct plixclass *, object *) {}
t_plixerr defaults_attr_getvalueof(object *, symbol *, long *, atom **, char *) { return -1; }
long defaults_comparevalue(object *, symbol *) { return 0; }
void defaults_setdefaultvalue(object *, void *) {}
void defaults_update_transaction_begin(object *) {}
void defaults_update_transaction_end(object *) {}
void defaults_update_transaction_object_apply(object *, object *) {}
symbol *defaults_sym(symbol *, symbol *) { return nullptr; }
t_plixerr patcher_setdefault(t_jpatcher *, symbol *, long, atom *) { return -1; }
t_plixerr patcher_getdefault(t_jpatcher *, symbol *, long *, atom *) { return -1; }
t_plixerr patcher_removedefault(t_jpatcher *, symbol *) { return -1; }
void prototype_init5() {}
void *prototype_getnamed(symbol *, symbol *) { return nullptr; }
t_plixerr prototype_getdictionary(symbol *, symbol *, struct _dictionary **) { return -1; }
t_plixerr prototype_getbinbuf(symbol *, symbol *, struct _binbuf **) { return -1; }
void templates_enumerate(object *, symbol *) {}
t_plixerr templates_getfilenames(long *, symbol ***) { return -1; }
symbol *templates_getdefaultname(symbol *) { return nullptr; }
void templates_setdefaultname(symbol *, symbol *) {}
t_plixerr templates_applyattributes(t_jpatcher *, symbol *) { return -1; }
t_plixerr templates_applyattributesfrompatcherdictionary(t_jpatcher *, struct _dictionary *) { return -1; }
t_plixerr templates_savepatcher(t_jpatcher *, symbol *, long) { return -1; }
t_jpatcher *templates_loaddefault(symbol *) { return nullptr; }
t_jpatcher *templates_load(symbol *, symbol *) { return nullptr; }
long jpatcher_getsnippetinfo(t_jpatcher *, object *, struct _dictionary *, long, atom *) { return 0; }
long jpatcher_wantsdrag_snippet(t_jpatcher *, object *) { return 0; }
long jpatcher_wantsdrag_url(t_jpatcher *, object *, char **) { return 0; }
long jpatcher_drag_url(t_jpatcher *, object *, long, object *) { return 0; }
long jpatcher_snippet_drop(t_jpatcher *, object *, long, object *, const char *) { return 0; }
t_atom_long snippet_file_to_dbid(const char *, short) { return 0; }
t_plixerr snippet_locate(struct _dictionary *, char *, short *) { return -1; }
long snippet_exists_forobjectname(symbol *) { return 0; }
void snippet_showbrowserforid(t_atom_long) {}
void snippet_showbrowserforname(const char *) {}
short snippet_getuserfolder() { return 0; }
long snippet_pathisreadonly(short) { return 0; }
void snippet_init() {}
t_plixerr patcherview_savesnippetwithname(object *, const char *, long, t_atom_long *) { return -1; }
long favoritesave_initclass() { return 0; }
void undoable_command_appendtodictionary(t_undoable_command *, struct _dictionary *) {}
t_undoable_command *undoable_command_new_fromdictionary(struct _dictionary *, object *) { return nullptr; }
t_plixerr undomanager_appendtodictionary(t_undomanager *, struct _dictionary *, long) { return -1; }
t_plixerr undomanager_fromdictionary(t_undomanager *, struct _dictionary *) { return -1; }
void undomanager_updatelogfile(t_undomanager *) {}
void undomanager_doupdatelogfile(t_undomanager *) {}
t_plixerr undomanager_loadfromlogfile(t_undomanager *) { return -1; }
t_plixerr jpatchercontroller_createlogfile(t_jpatchercontroller *) { return -1; }
t_plixerr jpatchercontroller_deletelogfile(t_jpatchercontroller *, long) { return -1; }
void jpatchercontroller_getlogfilepath(t_jpatchercontroller *, short *, char *) {}
void jpatchercontroller_setlogfilename(t_jpatchercontroller *, const char *) {}
short jpatchercontroller_geteditorlogspath() { return 0; }
t_plixerr jpatchercontroller_restorependingchanges(t_jpatchercontroller *) { return -1; }
void jpatchercontroller_restoreundofromdictionary(t_jpatchercontroller *, struct _dictionary *) {}
void jpatchercontroller_notifyloadfinished(t_jpatchercontroller *) {}
long jpatcher_notifyloadfinished_fun(t_jpatcher *, void *) { return 0; }
t_plixerr jpatchercontroller_replacesnapshot(t_jpatchercontroller *, object *, long, object *) { return -1; }
t_plixerr jpatchercontroller_addsnapshot(t_jpatchercontroller *, object *, object *, long) { return -1; }
t_plixerr jpatchercontroller_deletesnapshot(t_jpatchercontroller *, object *, long, long) { return -1; }
t_plixerr jpatchercontroller_movesnapshot(t_jpatchercontroller *, object *, long, long) { return -1; }
t_plixerr jpatchercontroller_namesnapshot(t_jpatchercontroller *, object *, long, symbol *, symbol *) { return -1; }
t_plixerr jpatchercontroller_autosavesnapshot(t_jpatchercontroller *, object *, long) { return -1; }
t_plixerr jpatchercontroller_replacesnapshot_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_addsnapshot_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_deletesnapshot_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_movesnapshot_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_namesnapshot_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_autosavesnapshot_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_invocation *jpatchercontroller_replacesnapshotinvocation(t_jpatchercontroller *, long, atom *) { return nullptr; }
t_invocation *jpatchercontroller_addsnapshotinvocation(t_jpatchercontroller *, long, atom *) { return nullptr; }
t_invocation *jpatchercontroller_deletesnapshotinvocation(t_jpatchercontroller *, long, atom *) { return nullptr; }
t_invocation *jpatchercontroller_movesnapshotinvocation(t_jpatchercontroller *, long, atom *) { return nullptr; }
t_invocation *jpatchercontroller_namesnapshotinvocation(t_jpatchercontroller *, long, atom *) { return nullptr; }
t_plixerr jpatchercontroller_setparameterbanks_state_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_jboxgroup_create(t_jpatchercontroller *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_jboxgroup_delete(t_jpatchercontroller *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_jboxgroup_append(t_jpatchercontroller *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_jboxgroup_remove(t_jpatchercontroller *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_jboxgroup_create_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_jboxgroup_delete_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_jboxgroup_append_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_jboxgroup_remove_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_invocation *jpatchercontroller_jboxgroup_newinvocation(t_jpatchercontroller *, symbol *, long, atom *)
{
    return nullptr;
}
t_plixerr jpatchercontroller_jboxgroup_newcreateinvocations(t_jpatchercontroller *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_mapping_state(t_jpatchercontroller *, struct _dictionary *) { return -1; }
t_plixerr jpatchercontroller_mapping_state_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_mapping_update(t_jpatchercontroller *, struct _dictionary *, struct _dictionary *)
{
    return -1;
}
t_plixerr jpatchercontroller_mapping_update_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_mapping_delete(t_jpatchercontroller *, struct _dictionary *, long) { return -1; }
t_plixerr jpatchercontroller_mapping_delete_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_mapping_delete_doimp(t_jpatchercontroller *, struct _dictionary *, long) { return -1; }
t_plixerr jpatchercontroller_mapping_create(t_jpatchercontroller *, struct _dictionary *, long) { return -1; }
t_plixerr jpatchercontroller_mapping_create_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_mapping_create_doimp(t_jpatchercontroller *, struct _dictionary *, long) { return -1; }
t_plixerr jpatchercontroller_copytodictionary(t_jpatchercontroller *, long, atom *, struct _dictionary **)
{
    return -1;
}
t_plixerr jpatchercontroller_copyboxes(t_jpatchercontroller *, long, atom *, long) { return -1; }
t_plixerr jpatchercontroller_copyboxes_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_cutboxes(t_jpatchercontroller *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_cutboxes_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_paste(t_jpatchercontroller *) { return -1; }
t_plixerr jpatchercontroller_pasteat(t_jpatchercontroller *, double, double) { return -1; }
t_plixerr jpatchercontroller_paste_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_pastefromdictionary(t_jpatchercontroller *, struct _dictionary *, long) { return -1; }
t_plixerr jpatchercontroller_processnewgroups(t_jpatchercontroller *) { return -1; }
t_plixerr jpatchercontroller_pastefrombinbuf(t_jpatchercontroller *, struct _binbuf *, long, long) { return -1; }
t_plixerr jpatchercontroller_pastereplaceboxes_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_duplicateboxes(t_jpatchercontroller *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_duplicateboxes_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_pastefileat(t_jpatchercontroller *, const char *, void *, double, double) { return -1; }
void *jpatchercontroller_pastefileintoobject(t_jpatchercontroller *, t_jbox *, const char *, void *) { return nullptr; }
t_plixerr jpatchercontroller_dopastefileat(t_jpatchercontroller *, const char *, void *, long, double, double)
{
    return -1;
}
t_plixerr jpatchercontroller_pastedictionaryat(t_jpatchercontroller *, symbol *, void *, double, double) { return -1; }
t_plixerr jpatchercontroller_pastedictobjat(t_jpatchercontroller *, struct _dictionary *, double, double) { return -1; }
t_plixerr jpatchercontroller_adddependency(t_jpatchercontroller *, symbol *, t_fourcc) { return -1; }
t_plixerr jpatchercontroller_removedependencyat(t_jpatchercontroller *, long) { return -1; }
t_plixerr jpatchercontroller_cleardependencies(t_jpatchercontroller *) { return -1; }
t_plixerr jpatchercontroller_adddependency_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_setdependency_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_removedependency_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_restoredependencies_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
void jpatchercontroller_undo_or_redo_to_position(t_jpatchercontroller *, long) {}
long object_attr_getfill(object *, symbol *) { return 0; }
t_plixerr class_attr_setfill(struct plixclass *, const char *, long) { return -1; }
void fillspec_fromdictionary(struct _dictionary *, t_fillspec *) {}
void fillspec_setdictionary(const t_fillspec *, struct _dictionary *) {}
void fillspec_getfillcolor_atposition(const t_fillspec *, double, t_jrgba *) {}
t_plixerr object_attr_getfillcolor_atposition(object *, const char *, t_jrgba *, double) { return -1; }
t_plixerr object_attr_getfillspec(object *, symbol *, t_fillspec *) { return -1; }
void jgraphics_attr_fillrect(object *, struct _jgraphics *, symbol *, const t_rect *) {}
void *jgraphics_attr_setfill(object *, struct _jgraphics *, symbol *, const t_rect *) { return nullptr; }
void *jgraphics_attr_setfill_transformed(object *, struct _jgraphics *, symbol *, const t_rect *, struct _dictionary *)
{
    return nullptr;
}
void fillspec_transform(t_fillspec *, struct _dictionary *) {}
void style_setfilldefaults(struct _dictionary *) {}
t_plixerr object_style_fill_setvalueof(object *, symbol *, long, atom *) { return -1; }
t_plixerr object_style_setfillattribute(object *, symbol *, symbol *, long, atom *) { return -1; }
t_plixerr object_attr_getfilldictionary(object *, void *, long *, atom **) { return -1; }
t_plixerr object_attr_setfilldictionary(object *, void *, long, atom *) { return -1; }
symbol *style_filldictionary_colorattrname(symbol *) { return nullptr; }
t_plixerr fill_attr_getbgcolor(object *, void *, long *, atom **) { return -1; }
t_plixerr fill_attr_setbgcolor(object *, void *, long, atom *) { return -1; }
t_plixerr fill_dictattr_getter(object *, void *, long *, atom **) { return -1; }
t_plixerr fill_dictattr_setter(object *, void *, long, atom *) { return -1; }
void fill_jsave(object *, struct _dictionary *) {}
void fill_appendtodictionary(struct _dictionary *, symbol *, struct _dictionary *) {}
void fill_fromdictionary(object *, symbol *, struct _dictionary *, long) {}
long fill_isplix7default(struct _dictionary *) { return 0; }
void jpatcher_class_style_init(struct plixclass *) {}
t_plixerr jpatcher_attr_setpatchlinecolor(t_jpatcher *, void *, long, atom *) { return -1; }
void jpatcher_stylecolors_appendtodictionary(t_jpatcher *, struct _dictionary *) {}
void jpatcher_stylecolors_fromdictionary(t_jpatcher *, struct _dictionary *) {}
void style_defaultcolors_appendtodictionary(struct _dictionary *) {}
void style_defaultcolors_fromdictionary(struct _dictionary *) {}
void jpatcher_style_attrchanged(t_jpatcher *, symbol *) {}
long jpatcher_attrchanged_cb(t_jbox *, symbol *) { return 0; }
long jpatcher_redraw_cb(t_jbox *) { return 0; }
t_plixerr class_attr_style_alias(struct plixclass *, const char *, const char *, long) { return -1; }
void style_dumpcolors(t_jbox *, symbol *) {}
void box_dumpstyle(t_jbox *) {}
void style_dump(t_style *) {}
long jpatcher_dumpboxcolor_cb(t_jbox *, void *) { return 0; }
long filldemo_initclass() { return 0; }
void *filldemo_new(symbol *, long, atom *) { return nullptr; }
void filldemo_paint(t_jbox *, object *) {}
t_plixerr filldemo_notify(t_jbox *, symbol *, symbol *, void *, void *) { return -1; }
t_plixerr filldemo_attr_getangle(t_jbox *, void *, long *, atom **) { return -1; }
t_plixerr filldemo_attr_setangle(t_jbox *, void *, long, atom *) { return -1; }
t_plixerr filldemo_attr_setpoints(t_jbox *, void *, long, atom *) { return -1; }
void filldemo_recalculate(t_jbox *) {}
void style_restorelibrary() {}
void style_loadstylesfromfolder(short, long, long) {}
short style_prefslibrarypath() { return 0; }
short style_getlibrarypath() { return 0; }
void style_fixup(short) {}
object *style_getmenu(object *, symbol *, long, long *, long *) { return nullptr; }
t_plixerr style_handlemenu(object *, long, symbol **) { return -1; }
void style_menutitle(object *, symbol *, const char **) {}
t_plixerr style_merge(object *, symbol **) { return -1; }
symbol *style_uniquename(object *, symbol *) { return nullptr; }

PLIX_EXTERN_C_END
