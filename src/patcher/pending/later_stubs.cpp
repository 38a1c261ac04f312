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
void jpatcher_script(t_jpatcher *, symbol *, long, atom *) {}
long jpatcher_acceptsdrag(t_jpatcher *, object *, object *) { return 0; }
long jpatcher_couldacceptdrag(t_jpatcher *, object *) { return 0; }
void jpatcher_dragenter(t_jpatcher *, object *, object *) {}
long jpatcher_dragmove(t_jpatcher *, object *, object *, long *) { return 0; }
void jpatcher_dragexit(t_jpatcher *, object *, object *) {}
long jpatcher_dragdrop(t_jpatcher *, object *, object *, long, atom *) { return 0; }
void jpatcher_dragfail(t_jpatcher *) {}
void jpatcher_insertdrag(t_jpatcher *, object *, object *) {}
long jpatcher_isindrop(t_jpatcher *, object **) { return 0; }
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
t_plixerr jpatcher_baglines(t_jpatcher *, t_jbox *, long *, struct _dictionary ***) { return -1; }
t_plixerr jpatcher_restorelines(t_jpatcher *, long, struct _dictionary **) { return -1; }
void jpatcher_freelinesconnectedto(t_jpatcher *, t_jbox *, long, object *) {}
void jpatcher_updatelines(t_jpatcher *) {}
t_plixerr jpatcher_getrect_imp(t_jpatcher *, t_rect *, long) { return -1; }
void jpatcher_setrect(t_jpatcher *, double, double, double, double) {}
void jpatcher_updatetallnewobj(t_jbox *, t_jpatcher *) {}
void jpatcher_getplixworkspacedata(t_jpatcher *, struct _dictionary *) {}
void jpatcher_restorefromplixworkspace(t_jpatcher *, struct _dictionary *, long) {}
void jpatcher_restorefromplixworkspace_initsubpatcher(t_jpatcher *) {}
void jpatcher_notifyplixworkspacechange(t_jpatcher *) {}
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
void jpatcher_filechanged(t_jpatcher *) {}
object *patchertabimpl_new(t_jpatcher *, long) { return nullptr; }
void patchertabimpl_setshowontab(object *, long) {}
void patchertabimpl_updatename(object *) {}
void jpatcher_addtab(t_jpatcher *, object *) {}
void jpatcher_set_showrootpatcherontab(t_jpatcher *, long) {}
t_jpatcher *jpatcher_gettabpatcherbyname(t_jpatcher *, symbol *) { return nullptr; }
t_jpatcher *jpatcher_gettabpatcherbyindex(t_jpatcher *, long) { return nullptr; }
void *jpatcher_cansnapshot(t_jpatcher *) { return nullptr; }
symbol *jpatcher_snapshotname(t_jpatcher *) { return nullptr; }
void jpatcher_createsnapshotpayload(t_jpatcher *, symbol **, symbol **, symbol **, struct _dictionary **) {}
void jpatcher_applysnapshotpayload(t_jpatcher *, struct _dictionary *) {}
void jpatcher_getsearchdata(t_jpatcher *, void *, symbol **, symbol **) {}
t_plixerr jboxgroup_boxes_forbox(t_jbox *, long *, atom **) { return -1; }
t_plixerr jboxgroup_newforpatcherview(object *, t_jpatcher *, long, atom *) { return -1; }
long patcherview_freegroup_withboxes(object *, long, atom *) { return 0; }
void jboxgroup_appendtodictionary(t_jpatcher *, struct _dictionary *) {}
void jboxgroup_restorefromdictionary(t_jpatcher *, struct _dictionary *) {}
object *jpatcher_get_firstview(t_jpatcher *) { return nullptr; }
t_plixerr jpatcher_get_gridsize(t_jpatcher *, double *, double *) { return -1; }
object *jbox_get_textfield(t_jbox *) { return nullptr; }
t_plixerr object_attr_getcolor(object *, symbol *, t_jrgba *) { return -1; }
t_plixerr jrgba_attr_set(t_jrgba *, long, atom *) { return -1; }
void set_jrgba_from_boxcolor_index(long, t_jrgba *) {}
void jpatcher_api_init() {}

/* src/patcher/patcher_editing.h */
void defaults_startup() {}
void defaults_shutdown() {}
long defaults_comparevalue(object *, symbol *) { return 0; }
void defaults_setdefaultvalue(object *, void *) {}
void defaults_update_transaction_object_apply(object *, object *) {}
void prototype_init5() {}
t_plixerr prototype_getdictionary(symbol *, symbol *, struct _dictionary **) { return -1; }
t_plixerr prototype_getbinbuf(symbol *, symbol *, struct _binbuf **) { return -1; }
t_jpatcher *templates_loaddefault(symbol *) { return nullptr; }
long jpatcher_getsnippetinfo(t_jpatcher *, object *, struct _dictionary *, long, atom *) { return 0; }
long jpatcher_drag_url(t_jpatcher *, object *, long, object *) { return 0; }
void snippet_init() {}
void undomanager_updatelogfile(t_undomanager *) {}
void undomanager_doupdatelogfile(t_undomanager *) {}
t_plixerr jpatchercontroller_deletelogfile(t_jpatchercontroller *, long) { return -1; }
void jpatchercontroller_restoreundofromdictionary(t_jpatchercontroller *, struct _dictionary *) {}
void jpatchercontroller_notifyloadfinished(t_jpatchercontroller *) {}
t_plixerr jpatchercontroller_replacesnapshot_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_addsnapshot_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_deletesnapshot_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_movesnapshot_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_namesnapshot_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_autosavesnapshot_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_setparameterbanks_state_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_jboxgroup_create_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_jboxgroup_delete_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_jboxgroup_append_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_jboxgroup_remove_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_mapping_state_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_mapping_update_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_mapping_delete_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_mapping_create_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_copyboxes_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_cutboxes_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_paste_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_pastefromdictionary(t_jpatchercontroller *, struct _dictionary *, long) { return -1; }
t_plixerr jpatchercontroller_pastereplaceboxes_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_duplicateboxes_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_adddependency(t_jpatchercontroller *, symbol *, t_fourcc) { return -1; }
t_plixerr jpatchercontroller_removedependencyat(t_jpatchercontroller *, long) { return -1; }
t_plixerr jpatchercontroller_cleardependencies(t_jpatchercontroller *) { return -1; }
t_plixerr jpatchercontroller_adddependency_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_setdependency_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_removedependency_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
t_plixerr jpatchercontroller_restoredependencies_imp(t_jpatchercontroller *, symbol *, long, atom *) { return -1; }
long object_attr_getfill(object *, symbol *) { return 0; }
t_plixerr class_attr_setfill(struct plixclass *, const char *, long) { return -1; }
void style_setfilldefaults(struct _dictionary *) {}
t_plixerr object_style_fill_setvalueof(object *, symbol *, long, atom *) { return -1; }
t_plixerr object_attr_getfilldictionary(object *, void *, long *, atom **) { return -1; }
void jpatcher_stylecolors_appendtodictionary(t_jpatcher *, struct _dictionary *) {}
void jpatcher_stylecolors_fromdictionary(t_jpatcher *, struct _dictionary *) {}
void jpatcher_style_attrchanged(t_jpatcher *, symbol *) {}
void style_dumpcolors(t_jbox *, symbol *) {}
void box_dumpstyle(t_jbox *) {}
long filldemo_initclass() { return 0; }
void style_restorelibrary() {}

PLIX_EXTERN_C_END
