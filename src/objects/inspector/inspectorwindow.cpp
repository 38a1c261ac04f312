/*
** The inspector windows' view selector and layout (inspectorwindow.h). The selector's names are translated
** texts, so each is quoted where it holds a blank and the box is checked to have read exactly four tabs.
*/
#include "objects/inspector/inspectorwindow.h"

#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "objects/inspector/jinspector.h"
#include "objects/inspector/tabbox.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"

#include <cassert>
#include <string>

extern "C" {

// Makes the locked window patcher that inspector_maketab later fills. The settings are passed
// through a dictionary so they are present while the patcher is being created; colours, lock and
// scroll bars are set on the finished object. The result is null when the dictionary or the
// patcher cannot be made.
t_jpatcher *inspector_makepatcher(object *owner, const double *rect, symbol *toolbarid)
{
    const double fallback[4] = {200, 200, 500, 400};
    // Only the width decides: a null rectangle, or one of 0 0 0 0, gives a window at 200, 200
    // sized 500 by 400, while a rectangle with a width is taken whole.
    const double *r = rect && rect[2] != 0 ? rect : fallback;
    std::string title = mayquote(str_tr("inspector"));
    // An empty id still has to be written as a pair of quotes, or @toolbarid would have no value
    // before the next attribute name in the text.
    std::string toolbar = toolbarid && toolbarid->s_name[0] ? mayquote(toolbarid->s_name) : "\"\"";
    t_dictionary *d = dictionary_sprintf("@defrect %.6f %.6f %.6f %.6f @title %s @presentation 0 @noedit 1 "
                                         "@toolbarid %s @defaultfocusbox insp",
                                         r[0], r[1], r[2], r[3], title.c_str(), toolbar.c_str());
    if (!d)
        return nullptr;
    atom a;
    atom_setobj(&a, d);
    auto *p = (t_jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
    // Freed before the null test, so the dictionary goes on both paths.
    object_free(d);
    if (!p)
        return nullptr;
    jcolor_linkcolor((object *)p, gensym("inspector_background"), gensym("locked_bgcolor"));
    object_attr_setlong(p, gensym("locked"), 1);
    object_attr_setlong(p, gensym("enablehscroll"), 0);
    object_attr_setlong(p, gensym("enablevscroll"), 0);
    for (const char *w : {"nomenu", "exec"}) {
        atom arg;
        atom_setsym(&arg, gensym(w));
        jpatcher_window(p, gensym("window"), 1, &arg);
    }
    // Registering the owner lets it receive the patcher's notices; without an owner nothing is
    // attached.
    if (owner)
        object_attach_byptr_register(owner, p, csym_nobox);
    return p;
}

// Adds the dividing line, when the caller asks for it, and then the four-tab selector to the
// patcher. Answers the tab box, or null; the line goes back through lineout and may be null even
// when the tab was made.
object *inspector_maketab(object *owner, t_jpatcher *patcher, object **lineout, const char *extra, double tabheight)
{
    // Cleared first so that the caller reads null, not a stale pointer, after an early return.
    if (lineout)
        *lineout = nullptr;
    if (!patcher)
        return nullptr;
    tabbox_initclass();
    t_rect r = {0, 0, 0, 0};
    // The width comes from the default rectangle and is only a starting size; inspector_layout
    // sets the real one.
    jpatcher_get_defrect(patcher, &r);
    // Only a real line: a missing class would leave a placeholder box in the window.
    if (lineout && class_findbyname(csym_box, gensym("tarvix.line"))) {
        // The line is 2 high and starts 1 above the tab's lower edge: with a tabheight of 24 it
        // covers 23 to 25, overlapping tab and inspector by 1 each.
        object *line = newobject_sprintf((object *)patcher, "@plixclass tarvix.line @patching_rect 0. %.2f %.2f 2.",
                                         tabheight - 1, r.width);
        if (line)
            jcolor_linkcolor(line, gensym("toolbar_disabled_active"), gensym("linecolor"));
        *lineout = line;
    }
    symbol *common = nullptr;
    // The owner may name the second tab itself; it is asked only if it has the method, and a null
    // or empty answer falls back to the standard name.
    if (owner && zgetfn(owner, gensym("getcommontabname")))
        common = (symbol *)object_method(owner, gensym("getcommontabname"));
    if (!common || common == gensym(""))
        common = jinspector_tabname(1);
    std::string names;
    // The order here is the tab order, so the owner's name must stay in position 1.
    for (symbol *n : {jinspector_tabname(0), common, jinspector_tabname(2), jinspector_tabname(3)}) {
        if (!names.empty())
            names += ' ';
        names += mayquote(n->s_name);
    }
    std::string font = systemfontname();   // quoted already where it holds a blank
    std::string annotation_name = mayquote(str_tr("View Selector"));
    std::string annotation = mayquote(str_tr("Use this tab to filter the attributes you are viewing"));
    // The caller's extra attributes come last in the text, unquoted, so they must already be in
    // attribute syntax.
    object *tab = newobject_sprintf((object *)patcher,
                                    "@plixclass tab\t\t\t\t\t\t\t  @patching_rect 0. 0. %.6f %.6f\t\t\t\t\t\t\t  "
                                    "@fontsize 11.6\t\t\t\t\t\t\t  @fontname %s @fontface bold\t\t\t\t\t\t\t  "
                                    "@tabs %s @mode 1\t\t\t\t\t\t\t  @valign 1 @segmented 1\t\t\t\t\t\t\t  "
                                    "@colorselectedtext 1\t\t\t\t\t\t\t  @annotation_name %s\t\t\t\t\t\t\t  "
                                    "@annotation %s\t\t\t\t\t\t\t  %s",
                                    r.width, tabheight, font.c_str(), names.c_str(), annotation_name.c_str(),
                                    annotation.c_str(), extra ? extra : "");
    if (!tab)
        return nullptr;
    // A wrong count is only reported; the tab box is still coloured and returned.
    if (tabbox_count(tab) != 4) {
        // A translated name that the box text read as more or fewer words: the tabs would not match the views.
        object_error(owner, "inspector: the view selector read %ld tabs instead of 4", tabbox_count(tab));
    }
    jcolor_linkcolor(tab, gensym("toolbar_enabled_off"), gensym("tabcolor"));
    jcolor_linkcolor(tab, gensym("inspector_tab"), gensym("htabcolor"));
    return tab;
}

void inspector_layout(double width, double height, object *inspector, object *tab, double tabheight, object *line)
{
    if (tab) {
        const t_rect r = {0, 0, width, tabheight};
        jbox_set_patching_rect((t_jbox *)tab, &r);
    }
    if (line) {
        const t_rect r = {0, tabheight - 1, width, 2};
        jbox_set_patching_rect((t_jbox *)line, &r);
    }
    if (inspector) {
        const t_rect r = {0, tabheight, width, height - tabheight};
        jbox_set_patching_rect((t_jbox *)inspector, &r);
    }
}

// Takes a snapshot of the widths in a new dictionary that the caller must free; null without an
// inspector or its data view.
t_dictionary *inspector_columnwidths(t_jinspector *inspector)
{
    if (!inspector || !inspector->dv)
        return nullptr;
    t_dictionary *d = dictionary_new();
    if (!d)
        return nullptr;
    // Keyed by column name, not index, so restoring does not depend on the column order.
    for (t_atom_long i = 0; i < jdataview_getnumcolumns(inspector->dv); i++)
        if (t_jcolumn *c = jdataview_getnthcolumn(inspector->dv, i))
            dictionary_appendlong(d, jcolumn_getname(c), jcolumn_getwidth(c));
    return d;
}

// Puts back widths saved by inspector_columnwidths; the dictionary is only read and stays the
// caller's.
void inspector_setcolumnwidths(t_jinspector *inspector, t_dictionary *widths)
{
    if (!inspector || !inspector->dv || !widths)
        return;
    for (t_atom_long i = 0; i < jdataview_getnumcolumns(inspector->dv); i++) {
        t_jcolumn *c = jdataview_getnthcolumn(inspector->dv, i);
        t_atom_long w = 0;
        // A column with no entry, or with a stored width of 0 or less, keeps its present width.
        if (c && dictionary_getlong(widths, jcolumn_getname(c), &w) == PLIX_ERR_NONE && w > 0)
            jcolumn_setwidth(c, (long)w);
    }
}

} // extern "C"
