/*
** The patcher module's start: first the kernel's calls into boxes and patchers (the object model reaching the
** object inside a box, the outlet stack guard disabling a patcher's outlets), then its classes in dependency
** order (cords and boxes are made by patchers, so their classes exist before the first patcher can be; styles
** before any class that declares style attributes). Runs once, on the main thread, after the files layer.
*/
#include "patcher/patcher_startup.h"
#include "patcher/defaults/objdefaults.h"
#include "patcher/prototypes/templates.h"
#include "patcher/groups/jboxgroup.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_private.h"
#include "patcher/box/textfield.h"
#include "patcher/document/seams.h"
#include "patcher/document/jpatcher_apiinit.h"
#include "patcher/dataview/indexmap.h"
#include "patcher/dataview/jdataview.h"

#include "app/appobject/appobject.h"
#include "data/boxtext/boxtext.h"
#include "app/prefs/objectcollection.h"
#include "patcher/editing/edits/boxes.h"
#include "patcher/editing/edits/drop.h"
#include "kernel/symbols/plixsyms.h"
#include "files/dependencies/dependencies.h"
#include "files/kinds/seams.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/themes/jcolor.h"
#include "kernel/containers/dictionary.h"
#include "graphics/fonts/fontinfo.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/ports/outlet.h"
#include "kernel/services/post.h"
#include "kernel/symbols/commonsyms.h"

#include <cassert>
#include <cstring>
#include <utility>

namespace {

using patcher_private::as_patcher;

object *guard_toppatcher(object *patcher)
{
    t_jpatcher *p = as_patcher(patcher);
    return p ? reinterpret_cast<object *>(jpatcher_get_toppatcher(p)) : patcher;
}

char *guard_outletsdisabled(object *patcher)
{
    t_jpatcher *p = as_patcher(patcher);
    return p ? &p->p_outletsdisabled : nullptr;
}

/* 1 when the error bar keeps the error, so that its owner hears the dismissal; 0 when it was posted (no window
** shows it) or the same message is shown already: the guard then frees its listener at once. */
long guard_errorbar(object *patcher, object *x, const char *text, object *owner)
{
    return jpatcher_error_obtrusive_owner_kept(as_patcher(patcher), x, text, owner, 0, nullptr, nullptr, nullptr);
}

/* The box's text for the help tables: what its text field holds, cut to size-1 bytes. */
long box_gettext(object *box, char *out, long size)
{
    object *tf = jbox_get_textfield(reinterpret_cast<t_jbox *>(box));
    if (!tf || size <= 0)
        return -1;
    std::strncpy(out, textfield_gettext(tf), size_t(size) - 1);
    out[size - 1] = 0;
    return 0;
}

/* What the kernel's object model, outlets and posting ask of patchers and boxes. */
void fill_kernel_seams()
{
    g_post_seams.jbox_get_patcher = [](object *box) -> object * {
        return reinterpret_cast<object *>(jbox_get_patcher(reinterpret_cast<t_jbox *>(box)));
    };
    g_post_seams.jpatcher_error_obtrusive = [](object *patcher, object *x, const char *text) {
        jpatcher_error_obtrusive(reinterpret_cast<t_jpatcher *>(patcher), x, text, nullptr, nullptr, nullptr);
    };
    g_obex_seams.isnewex = isnewex;
    // The version of the patcher dictionary being loaded decides the legacy conversions of the data layer.
    g_boxtext_patcherseams.dictionary_modernui = jpatcher_dictionary_modernui;
    g_obex_seams.jbox_get_object = jbox_get_object;
    // Before any class with a "defaultname" attribute is registered (the patcher's own among them).
    g_obex_seams.defaults_register = defaults_register;
    g_ports_seams.jpatcher_get_toppatcher = guard_toppatcher;
    g_ports_seams.jpatcher_outletsdisabled = guard_outletsdisabled;
    g_ports_seams.jpatcher_error_obtrusive_owner = guard_errorbar;
}

/* What the files layer's help tables ask of boxes: the object inside, whether it is an object box or a
** patcher, and its text. */
void fill_files_seams()
{
    g_kinds_boxseams.jbox_get_object = jbox_get_object;
    g_kinds_boxseams.isnewex = isnewex;
    g_kinds_boxseams.ispatcher = [](object *x) -> long { return as_patcher(x) ? 1 : 0; };
    g_kinds_boxseams.box_gettext = box_gettext;
}

/* The rows of the interface classes' set-up this module brings: the classes made above in dependency order,
** and what jpatcher_api_init runs in the table's order. */
void fill_api_rows()
{
    for (const char *made :
         {"style_initclass", "jpatcher_initclass", "jpatchline_initclass", "jpatchercontroller_initclass",
          "undomanager_initclass", "jnewobj_initclass", "jdrag_initclass", "jbogus_initclass",
          "dependencylist_initclass", "dependency_initclass", "objectcollection_initclass", "jboxgroup_initclass"}) {
        const t_plixerr err = jpatcher_api_fill(made, nullptr);
        assert(err == PLIX_ERR_NONE);
        (void)err;
    }
    // The data view model's classes: the index map its sections order their rows with, then the model.
    for (auto row : {std::pair<const char *, void (*)(void)>{"indexmap_initclass", indexmap_initclass},
                     std::pair<const char *, void (*)(void)>{"jdataview_initclass", jdataview_initclass}}) {
        const t_plixerr err = jpatcher_api_fill(row.first, row.second);
        assert(err == PLIX_ERR_NONE);
        (void)err;
    }
    jpatcher_api_fill("jgraphics_init", jgraphics_init);
    jpatcher_api_fill("jpatcher_registerfileformats", jpatcher_registerfileformats);
}

} // namespace

extern "C" void patcher_startup(void)
{
    static bool started = false;
    assert(!started);
    if (started)
        return;
    started = true;
    fill_kernel_seams();
    fill_files_seams();
    // Styles first: class registration in "box" asks which attributes are style attributes.
    g_obex_seams.attribute_isstyleattr = attribute_isstyleattr;
    g_attr_seams.object_attr_style_process = [](void *x, void *d) -> t_plixerr {
        object_attr_style_process((object *)x, (struct _dictionary *)d);
        return PLIX_ERR_NONE;
    };
    style_initclass();
    g_appobject_seams.style_resetdefault = style_resetdefault;
    g_appobject_seams.style_setdefaultvalue = style_setdefaultvalue;
    g_jcolor_seams.styledefaults_fromdictionary = style_defaultcolors_fromdictionary;
    g_jcolor_seams.styledefaults_todictionary = []() -> struct _dictionary * {
        t_dictionary *d = dictionary_new();
        if (d)
            style_defaultcolors_appendtodictionary(d);
        return d;
    };
    g_appobject_seams.patcher_newdefault = []() -> void * { return jpatcher_newdefault(); };
    templates_fillseams();
    textfield_standin_setup();   // boxes with text make their text field as they are made
    jpatchline_initclass();
    // The editing controller before the patcher class: every patcher is made with its controller.
    jpatchercontroller_initclass();
    undomanager_initclass();
    jpatcher_initclass();
    jboxgroup_initclass();
    jdrag_initclass();      // the drag description that drops onto patchers carry
    jbogus_initclass();     // placeholders stand in for classes that fail to load
    jnewobj_initclass();
    // The lists of what patchers need, which saving a top-level patcher asks for.
    dependencylist_initclass();
    dependency_initclass();
    // Recently made object names, restored from the simple preferences; edits add the boxes they make.
    objectcollection_initclass();
    fill_api_rows();
}
