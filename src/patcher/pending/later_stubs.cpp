/*
** Calls of the patcher's services and of editing whose code has not landed yet: each answers its "nothing"
** (null, 0, -1 for error codes, an empty text where a text is always answered, what it was given where a
** look-up finds no table). Those a class registers as messages also post "<message>: not available yet" as
** the receiver's error, so no such message passes for done; the error bar, with no view to show it in, posts
** its text as an ordinary error of the object. A call leaves this file when its real code arrives.
*/
#include "kernel/services/post.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

PLIX_EXTERN_C_BEGIN

/* src/patcher/patcher_services.h */
void jpatcher_script(t_jpatcher *x, symbol *, long, atom *)
{
    object_notavailable(x, "script");
}
long jpatcher_acceptsdrag(t_jpatcher *x, object *, object *)
{
    object_notavailable(x, "acceptsdrag");
    return 0;
}
long jpatcher_couldacceptdrag(t_jpatcher *x, object *)
{
    object_notavailable(x, "couldacceptdrag");
    return 0;
}
void jpatcher_dragenter(t_jpatcher *x, object *, object *)
{
    object_notavailable(x, "dragenter");
}
long jpatcher_dragmove(t_jpatcher *x, object *, object *, long *)
{
    object_notavailable(x, "dragmove");
    return 0;
}
void jpatcher_dragexit(t_jpatcher *x, object *, object *)
{
    object_notavailable(x, "dragexit");
}
long jpatcher_dragdrop(t_jpatcher *x, object *, object *, long, atom *)
{
    object_notavailable(x, "dragdrop");
    return 0;
}
void jpatcher_insertdrag(t_jpatcher *x, object *, object *)
{
    object_notavailable(x, "insertdrag");
}
long jpatcher_isindrop(t_jpatcher *x, object **)
{
    object_notavailable(x, "isindrop");
    return 0;
}
long jpatcher_drag_attr_attrui(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_attr_attrui");
    return 0;
}
long jpatcher_drag_attr_dollarargs(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_attr_dollarargs");
    return 0;
}
long jpatcher_drag_attr_noargs(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_attr_noargs");
    return 0;
}
long jpatcher_drag_attr_values(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_attr_values");
    return 0;
}
long jpatcher_drag_audiofile_buffer(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_audiofile_buffer");
    return 0;
}
long jpatcher_drag_audiofile_sfplay(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_audiofile_sfplay");
    return 0;
}
long jpatcher_drag_audiofile_sound(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_audiofile_sound");
    return 0;
}
long jpatcher_drag_audioplugin_vst(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_audioplugin_vst");
    return 0;
}
long jpatcher_drag_clipping_bpatcher(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_clipping_bpatcher");
    return 0;
}
long jpatcher_drag_clipping_open(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_clipping_open");
    return 0;
}
long jpatcher_drag_clipping_patcher(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_clipping_patcher");
    return 0;
}
long jpatcher_drag_color_bg(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_color_bg");
    return 0;
}
long jpatcher_drag_color_editingbg(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_color_editingbg");
    return 0;
}
long jpatcher_drag_dict_playlist(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_dict_playlist");
    return 0;
}
long jpatcher_drag_file_message(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_file_message");
    return 0;
}
long jpatcher_drag_folder_folder(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_folder_folder");
    return 0;
}
long jpatcher_drag_folder_umenu(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_folder_umenu");
    return 0;
}
long jpatcher_drag_image_embedded(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_image_embedded");
    return 0;
}
long jpatcher_drag_image_fpic(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_image_fpic");
    return 0;
}
long jpatcher_drag_javascript_js(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_javascript_js");
    return 0;
}
long jpatcher_drag_javascript_jsui(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_javascript_jsui");
    return 0;
}
long jpatcher_drag_kolvodsp(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_kolvodsp");
    return 0;
}
long jpatcher_drag_kolvogmr(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_kolvogmr");
    return 0;
}
long jpatcher_drag_material(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_material");
    return 0;
}
long jpatcher_drag_message(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_message");
    return 0;
}
long jpatcher_drag_model(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_model");
    return 0;
}
long jpatcher_drag_movie_imovie(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_movie_imovie");
    return 0;
}
long jpatcher_drag_movie_playlist(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_movie_playlist");
    return 0;
}
long jpatcher_drag_movie_qtmovie(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_movie_qtmovie");
    return 0;
}
long jpatcher_drag_object_new(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_object_new");
    return 0;
}
long jpatcher_drag_pass(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_pass");
    return 0;
}
long jpatcher_drag_patcher_abstraction(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_patcher_abstraction");
    return 0;
}
long jpatcher_drag_patcher_bpatcher(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_patcher_bpatcher");
    return 0;
}
long jpatcher_drag_patcher_insert(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_patcher_insert");
    return 0;
}
long jpatcher_drag_patcher_open(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_patcher_open");
    return 0;
}
long jpatcher_drag_patcher_pfft(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_patcher_pfft");
    return 0;
}
long jpatcher_drag_patcher_poly(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_patcher_poly");
    return 0;
}
long jpatcher_drag_patcher_subpatcher(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_patcher_subpatcher");
    return 0;
}
long jpatcher_drag_patcherdictionary(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_patcher_dictionary");
    return 0;
}
long jpatcher_drag_plixfortarvix(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_plixfortarvix");
    return 0;
}
long jpatcher_drag_plixfortarvix_tqxd(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_plixfortarvix_tqxd");
    return 0;
}
long jpatcher_drag_prototype(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_prototype");
    return 0;
}
long jpatcher_drag_shader_shader(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_shader_shader");
    return 0;
}
long jpatcher_drag_shader_slab(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_shader_slab");
    return 0;
}
long jpatcher_drag_snippet(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_snippet");
    return 0;
}
long jpatcher_drag_text_text(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_text_text");
    return 0;
}
long jpatcher_drag_webpage_jweb(t_jpatcher *x, object *, long, object *, symbol *)
{
    object_notavailable(x, "drag_webpage_jweb");
    return 0;
}
long jpatcher_updateobjectpaths(t_jpatcher *, void *) { return 0; }
t_plixerr jpatcher_baglines(t_jpatcher *x, t_jbox *, long *, struct _dictionary ***)
{
    object_notavailable(x, "baglines");
    return -1;
}
t_plixerr jpatcher_restorelines(t_jpatcher *x, long, struct _dictionary **)
{
    object_notavailable(x, "restorelines");
    return -1;
}
void jpatcher_updatelines(t_jpatcher *) {}
t_plixerr jpatcher_getrect_imp(t_jpatcher *, t_rect *, long) { return -1; }
void jpatcher_setrect(t_jpatcher *, double, double, double, double) {}
void jpatcher_updatetallnewobj(t_jbox *, t_jpatcher *) {}
void jpatcher_getplixworkspacedata(t_jpatcher *x, struct _dictionary *)
{
    object_notavailable(x, "getplixworkspacedata");
}
void jpatcher_restorefromplixworkspace(t_jpatcher *x, struct _dictionary *, long)
{
    object_notavailable(x, "restorefromplixworkspace");
}
// Called for every subpatcher made: only while a workspace restore is under way is there anything to apply,
// and none can be (restoring arrives with the workspace).
void jpatcher_restorefromplixworkspace_initsubpatcher(t_jpatcher *) {}
void jpatcher_notifyplixworkspacechange(t_jpatcher *x)
{
    object_notavailable(x, "notifyplixworkspacechange");
}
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
void jpatcher_filechanged(t_jpatcher *x)
{
    object_notavailable(x, "filechanged");
}
object *patchertabimpl_new(t_jpatcher *, long) { return nullptr; }
void patchertabimpl_setshowontab(object *, long) {}
void patchertabimpl_updatename(object *) {}
void jpatcher_addtab(t_jpatcher *, object *) {}
void jpatcher_set_showrootpatcherontab(t_jpatcher *, long) {}
t_jpatcher *jpatcher_gettabpatcherbyname(t_jpatcher *x, symbol *)
{
    object_notavailable(x, "gettabpatcherbyname");
    return nullptr;
}
t_jpatcher *jpatcher_gettabpatcherbyindex(t_jpatcher *x, long)
{
    object_notavailable(x, "gettabpatcherbyindex");
    return nullptr;
}
void *jpatcher_cansnapshot(t_jpatcher *x)
{
    object_notavailable(x, "cansnapshot");
    return nullptr;
}
symbol *jpatcher_snapshotname(t_jpatcher *x)
{
    object_notavailable(x, "snapshotname");
    return nullptr;
}
void jpatcher_createsnapshotpayload(t_jpatcher *x, symbol **, symbol **, symbol **, struct _dictionary **)
{
    object_notavailable(x, "createsnapshotpayload");
}
void jpatcher_applysnapshotpayload(t_jpatcher *x, struct _dictionary *)
{
    object_notavailable(x, "applysnapshotpayload");
}
void jpatcher_getsearchdata(t_jpatcher *x, void *, symbol **, symbol **)
{
    object_notavailable(x, "getsearchdata");
}
t_plixerr jboxgroup_boxes_forbox(t_jbox *, long *, atom **) { return -1; }
t_plixerr jboxgroup_newforpatcherview(object *, t_jpatcher *, long, atom *) { return -1; }
long patcherview_freegroup_withboxes(object *, long, atom *) { return 0; }
void jboxgroup_appendtodictionary(t_jpatcher *, struct _dictionary *) {}
void jboxgroup_restorefromdictionary(t_jpatcher *, struct _dictionary *) {}
object *jpatcher_get_firstview(t_jpatcher *) { return nullptr; }
t_plixerr jpatcher_get_gridsize(t_jpatcher *, double *, double *) { return -1; }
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
long jpatcher_getsnippetinfo(t_jpatcher *x, object *, struct _dictionary *, long, atom *)
{
    object_notavailable(x, "getsnippetinfo");
    return 0;
}
long jpatcher_drag_url(t_jpatcher *x, object *, long, object *)
{
    object_notavailable(x, "drag_url");
    return 0;
}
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
void style_dumpcolors(t_jbox *x, symbol *)
{
    object_notavailable(x, "dumpcolors");
}
void box_dumpstyle(t_jbox *x)
{
    object_notavailable(x, "dumpstyle");
}
long filldemo_initclass() { return 0; }
void style_restorelibrary() {}

PLIX_EXTERN_C_END
