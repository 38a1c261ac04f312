/*
** The attribute inspector box ("inspector") and its rows ("attreditor"): gathering the rows of the inspectees,
** marking the basic ones, the views and their filters, the category sections, the search text, the data view's
** client answers, editing through the patcher's editing controller, the row tools and the recent attributes.
** Invariants (asserted in debug builds): the data view holds only editors marked shown, each in its category's
** section; every editor is in the table under its name; the inspectees were live when handed in and leave the
** lists on their "free" notice. Nothing here walks a whole patcher: work is per inspectee and per attribute.
*/
#include "objects/inspector/jinspector.h"

#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/kernhelpers.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/system/systime.h"
#include "files/refpages/classinfo.h"
#include "kernel/threads/systhread.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/jsonwriter.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/surface/jsurface.h"
#include "graphics/svg/jsvg.h"
#include "graphics/themes/jcolor.h"
#include "objects/properties/objectlist.h"
#include "patcher/defaults/objdefaults.h"
#include "patcher/dataview/jdataview.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

#include <algorithm>
#include <cassert>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <string>
#include <vector>

/* Attribute names in byte-wise order (a symbol's address says nothing of its name). */
struct byname {
    // Both names must be non-null, as strcmp reads them at once. The maps that use this order
    // therefore list names alphabetically by byte, with capitals before small letters, and analyze
    // relies on that order when it picks rows.
    bool operator()(const symbol *a, const symbol *b) const { return std::strcmp(a->s_name, b->s_name) < 0; }
};

// The containers hang on one pointer in the inspector: jinspector_new makes them with new and
// jinspector_free deletes them, so that their constructors and destructors run.
struct jinspector_rows {
    // An entry's key must equal its editor's name field. Whoever erases or replaces an entry also
    // frees the editor, except jinspector_name_setvalue, which moves the same editor to a new key.
    std::map<symbol *, t_attreditor *, byname> editors;  /* by attribute name; the editors are owned */
    // The key is the raw category name, with any ".svg" ending, while the section itself carries
    // the shortened title. The pointers come from the data view, so the map is emptied together
    // with jdataview_clear in show_view and on the "free" notice.
    std::map<std::string, t_jdataview_section *> sections;   /* the categories of the current view */
};

namespace {

// Non-null also means that jinspector_initclass has run; it is set as the last step there.
plixclass *s_inspector_class = nullptr;
plixclass *s_attreditor_class = nullptr;

/* The objects jinspector_make hands the constructor: the dictionary of a box never carries them, so a patcher
** file or typed text cannot make an inspector over arbitrary addresses. */
struct pending {
    // Already filtered by jinspector_make_text and not empty when the constructor reads it.
    std::vector<object *> objects;
    long boxtarget;
};
// Points at a local variable of jinspector_make_text and is non-null just while
// newobject_fromdictionary runs. The constructor refuses to work without it, and a second make is
// refused while it is set.
pending *s_pending = nullptr;

/* The live inspectors by number: a menu runs its own loop, and the inspector that showed it may be gone after. */
auto *s_liveinspectors = new std::map<t_jinspector *, long>();   // kept for the process, as the class is
// Raised by one for each inspector made. An address can be handed out again after an inspector is
// freed, so the address and this number together identify one inspector.
long s_serial = 0;

symbol *sym(const char *s)
{
    return gensym(s);
}

// Entries 0 to 3 name the views of the same number. Entry 4 is a second name for view 1 and has
// nothing to do with view 4, the category view. All are null until jinspector_initclass fills
// them.
symbol *s_tabs[5];

/* ---- Recent attributes ---- */
const size_t RECENT_BOX = 4;
// Room per class, while RECENT_BOX is the room of the one list that box attributes of all classes
// share.
const size_t RECENT_CLASS = 10;
// Newest first, at most RECENT_BOX names, shared by all inspectors of the process.
std::deque<symbol *> &recent_box()
{
    static std::deque<symbol *> d;
    return d;
}
// One list per class name, newest first, for the attributes that are not box attributes. The
// subscript operator makes an empty list for a new class, so the readers use find instead.
std::map<symbol *, std::deque<symbol *>, byname> &recent_classes()
{
    static std::map<symbol *, std::deque<symbol *>, byname> m;
    return m;
}
// Moves a name to the front or adds it there, so a list holds no duplicates. With room 4, pushing
// c onto a b c d gives c a b d, and pushing e after that gives e c a b, with d dropped.
void recent_push(std::deque<symbol *> &d, symbol *s, size_t room)
{
    auto it = std::find(d.begin(), d.end(), s);
    // In an empty list begin and end are equal and find returns both at once. Without the second
    // test the first name ever pushed would count as already in front and be lost.
    if (it == d.begin() && it != d.end())
        return;
    if (it != d.end())
        d.erase(it);
    d.push_front(s);
    while (d.size() > room)
        d.pop_back();
}

/* ---- Small helpers ---- */
object *first_of(t_attreditor *e)
{
    // The row callbacks reach their object through here, since the "free" notice can take objects
    // out of a list while the editors on that list stay in the table. Callers test the result for
    // null.
    return e && e->list ? objectlist_getfirst(e->list) : nullptr;
}

long is_box(object *o)
{
    // The registry is asked before a pointer is cast to t_jbox, because an inspectee may also be a
    // patcher or another object.
    return o && jbox_islive(o);
}

std::vector<atom> value_of(object *o, symbol *name)
{
    // The answer is a private copy, and the atoms the attribute call allocated are freed here. An
    // empty vector stands for a null object, a failed read and an empty value alike, so callers
    // cannot tell these apart.
    std::vector<atom> v;
    long ac = 0;
    atom *av = nullptr;
    if (o && object_attr_getvalueof(o, name, &ac, &av) == PLIX_ERR_NONE && av) {
        v.assign(av, av + ac);
        sysmem_freeptr(av);
    }
    return v;
}

std::string upper(const char *s)
{
    // Changes the letters a to z and leaves other bytes alone, so a search matches an accented
    // letter just in the case it was typed in.
    std::string u = s ? s : "";
    for (char &c : u)
        if (c >= 'a' && c <= 'z')
            c = (char)(c - 'a' + 'A');
    return u;
}

void cut_copy(char *dst, long maxlen, const char *src)
{
    if (!dst || maxlen <= 0)
        return;
    // strncpy writes no end mark when the source fills the space, which is why the last byte is
    // set afterwards. With maxlen 5, "inspector" becomes "insp".
    std::strncpy(dst, src ? src : "", (size_t)maxlen - 1);
    dst[maxlen - 1] = 0;
}

t_jpatchercontroller *controller_of(t_jinspector *x)
{
    // The first inspectee decides: a box leads to the patcher it lies in, a patcher stands for
    // itself, and anything else gives null. The editing methods must therefore be able to work
    // without a controller.
    object *o = objectlist_getfirst(x->inspectees);
    t_jpatcher *p = nullptr;
    if (is_box(o))
        p = jbox_get_patcher((t_jbox *)o);
    else if (o && object_classname(o) == csym_jpatcher)
        p = (t_jpatcher *)o;
    return p ? (t_jpatchercontroller *)jpatcher_get_controller(p) : nullptr;
}

/* ---- Editors ---- */
t_attreditor *attreditor_new(t_jinspector *x, t_objectlist *list, symbol *name, long shown, long objlist)
{
    // Makes the row for one attribute of the objects in list and puts it in the table. The list is
    // borrowed and must live longer than the editor. The row is not put into the data view here;
    // show_view does that.
    auto *e = (t_attreditor *)object_alloc(s_attreditor_class);
    if (!e)
        return nullptr;
    object *o = objectlist_getfirst(list);
    // Null when there is no object or it has no such attribute. order_of reads this record, so it
    // must be fetched again whenever the first object of the list changes.
    e->attr = o ? object_attr_get(o, name) : nullptr;
    e->inspector = x;
    e->list = list;
    e->name = name;
    e->dragrole = sym("attribute");
    e->revert = nullptr;
    e->revertcount = 0;
    e->filekind = nullptr;
    e->shown = (char)shown;
    e->objlist = (char)objlist;
    e->classdefault = 0;
    // The value to go back to is kept for a single object. With several objects revertcount stays
    // 0, and both attreditor_changed and jinspector_tool_revert then do nothing.
    if (objectlist_count(list) == 1) {
        std::vector<atom> v = value_of(o, name);
        if (!v.empty()) {
            e->revert = (atom *)sysmem_newptr((long)(v.size() * sizeof(atom)));
            if (e->revert) {
                std::copy(v.begin(), v.end(), e->revert);
                e->revertcount = (long)v.size();
            }
        }
    }
    // Symbols are unique per text, so comparing the pointers compares the names. "varname" counts
    // as basic whatever the objects say.
    e->basic = (char)(objectlist_attr_allbasic(list, name) || name == sym("varname"));
    e->boxattr = (char)objectlist_attr_alljboxattr(list, name);
    auto &tab = x->rows->editors;
    auto it = tab.find(name);
    // A second editor of the same name replaces the first. The old one is freed without taking a
    // row out of the data view, so it must not be shown at this point; gather runs before any row
    // is shown, and the other callers use names without an editor.
    if (it != tab.end() && it->second != e)
        object_free(it->second);
    tab[name] = e;
    return e;
}

void attreditor_free(t_attreditor *e)
{
    // The revert copy is all an editor owns. Its list belongs to the inspector.
    sysmem_freeptr(e->revert);
    e->revert = nullptr;
    e->revertcount = 0;
}

symbol *attreditor_getname(t_attreditor *e)
{
    return e->name;
}

long attreditor_changed(t_attreditor *e)
{
    // Without a copy there is nothing to compare with, and the row counts as unchanged. The same
    // answer is given below when the value can no longer be read.
    if (!e->revertcount)
        return 0;
    std::vector<atom> v = value_of(first_of(e), e->name);
    if (v.empty())
        return 0;
    if ((long)v.size() != e->revertcount)
        return 1;
    for (long i = 0; i < e->revertcount; i++)
        if (atom_gettype(&v[(size_t)i]) != atom_gettype(e->revert + i) ||
            std::memcmp(&v[(size_t)i].a_w, &e->revert[i].a_w, sizeof(v[0].a_w)) != 0)
            return 1;
    return 0;
}

/* Deletes the row from whichever section holds it (the view's own delete looks in the first section only). */
void delete_row(t_jinspector *x, t_attreditor *e)
{
    t_jdataview_section *sec = nullptr;
    if (jdataview_row2id(x->dv, e, &sec) >= 0 && sec) {
        void *row = e;
        // The flag makes the value callbacks ignore an edit that ends because its row goes away.
        // The earlier state is put back rather than 0, so a deletion inside a larger rebuild does
        // not lift the protection too soon.
        const char was = x->rebuilding;
        x->rebuilding = 1;
        jdataview_deleterowsfromsection(x->dv, sec, 1, &row);
        x->rebuilding = was;
    }
    e->shown = 0;
}

void drop_editor(t_jinspector *x, symbol *name)
{
    // The order matters: the row leaves the data view first, then the table, and the editor is
    // freed last, because the view holds the bare editor pointer and may call back with it. An
    // unknown name is ignored.
    auto &tab = x->rows->editors;
    auto it = tab.find(name);
    if (it == tab.end())
        return;
    t_attreditor *e = it->second;
    if (e->shown && x->dv)
        delete_row(x, e);
    tab.erase(it);
    object_free(e);
}

void make_editors(t_jinspector *x, t_objectlist *list, long objlist, long boxes)
{
    long n = 0;
    symbol **names = nullptr;
    // Asks for the names that all objects of the list share, either their box attributes or their
    // own ones. An error or a missing array makes no rows.
    t_plixerr err = boxes ? objectlist_getcommonboxattributes(list, &n, &names)
                          : objectlist_getcommonobjattributes(list, &n, &names);
    if (err || !names)
        return;
    // Whether a name may be inspected is asked of the first object alone.
    for (long i = 0; i < n; i++)
        if (object_attr_inspectable(objectlist_getfirst(list), names[i]))
            attreditor_new(x, list, names[i], 0, objlist);
    sysmem_freeptr(names);
}

/* Marks the basic rows: those every object marks, then a few of the rows only these objects have. */
void analyze(t_jinspector *x)
{
    auto &tab = x->rows->editors;   // a map: byte-wise ascending names
    // Counts first and decides afterwards. Rows with no box attribute are the ones special to
    // these objects, and their number decides below whether box attributes are added too.
    long exclusive = 0, basic = 0;
    for (auto &kv : tab) {
        t_attreditor *e = kv.second;
        e->basic = (char)(objectlist_attr_allbasic(e->list, e->name) || e->name == sym("varname"));
        if (!e->boxattr)
            exclusive++;
        if (e->basic)
            basic++;
    }
    // Three or more basic rows are enough and the marks stay as they are.
    if (basic > 2)
        return;
    // With 1 basic row the budget is 4, so the first four non-box rows by name are marked. A row
    // that was basic already uses up budget as well.
    long budget = 5 - basic;
    for (auto &kv : tab) {
        if (budget <= 0)
            break;
        if (!kv.second->boxattr) {
            kv.second->basic = 1;
            budget--;
        }
    }
    // Objects with at most two attributes of their own would leave the basic view nearly empty, so
    // four box attributes are added by name.
    if (exclusive > 2)
        return;
    for (auto &kv : tab) {
        const char *n = kv.first->s_name;
        if (kv.second->boxattr && (!std::strcmp(n, "hidden") || !std::strcmp(n, "varname") ||
                                   !std::strcmp(n, "annotation") || !std::strcmp(n, "color")))
            kv.second->basic = 1;
    }
}

void gather(t_jinspector *x)
{
    if (objectlist_count(x->inspectees) == 0)
        return;
    // The first inspectee decides whether the objects inside the boxes get rows of their own. A
    // box with b_inspectbox set is inspected as a box alone.
    object *first = objectlist_getfirst(x->inspectees);
    t_objectlist *inner = nullptr;
    if (is_box(first) && !((t_jbox *)first)->b_inspectbox) {
        inner = objectlist_fromboxobjectlist(x->inspectees);
        // Where the boxes are their own objects the two lists are the same, and one pass over the
        // inspectees covers them.
        if (inner && !objectlist_same(inner, x->inspectees))
            make_editors(x, inner, 1, 0);
    }
    // Counts the rows made for the inner objects. The pass over the boxes must make the table
    // larger than this; if it adds nothing, the inner rows are dropped again as well. The inner
    // pass goes first, so a name found in both ends up as the box's row.
    size_t before = x->rows->editors.size();
    make_editors(x, x->inspectees, 0, 1);
    if (x->rows->editors.size() == before) {
        // Nothing in common: the inspector shows nothing and hears nothing.
        for (auto &kv : x->rows->editors)
            object_free(kv.second);
        // The editors were freed just above and some may point at the inner list, so that list is
        // freed last.
        x->rows->editors.clear();
        if (inner)
            object_free(inner);
        return;
    }
    analyze(x);
    // From here on notices of the inspectees arrive in jinspector_notify, which refuses senders
    // that are in neither list.
    objectlist_attach(x->inspectees, (object *)x);
    // The inner list is kept when rows were made from it, since those editors point at it. With
    // before at 0 no editor uses it and it can go.
    if (inner && before > 0) {
        x->objects = inner;
        objectlist_attach(x->objects, (object *)x);
    } else if (inner) {
        object_free(inner);
    }
}

/* ---- Views ---- */
long all_hidden_param(t_attreditor *e)
{
    object *o = first_of(e);
    // Asks the first object alone. A row with no object is not treated as hidden.
    return o && object_attr_params_purgeable(o, e->name);
}

jinspector_filterfn view_filter(t_jinspector *x, long view)
{
    // Views 0 to 3 are the four tabs. Everything else, in practice view 4, filters by x->category,
    // which must be set beforehand.
    switch (view) {
    case 0:
        return jinspector_basic_filter;
    case 1: {
        // Without a controller (or one that names none) the common tab shows the box attributes.
        jinspector_filterfn f = nullptr;
        // The controller answers with a function of the filter's own type. It is asked for the
        // method first, so a controller without it is not called at all.
        if (x->controller && zgetfn(x->controller, sym("getcommontabfiltermethod")))
            f = (jinspector_filterfn)object_method(x->controller, sym("getcommontabfiltermethod"));
        return f ? f : jinspector_common_filter;
    }
    case 2:
        return jinspector_recent_filter;
    case 3:
        return jinspector_all_filter;
    default:
        return jinspector_category_filter;
    }
}

void remember_tab(t_jinspector *x, symbol *name);

void check_view(t_jinspector *x)
{
#ifndef NDEBUG
    // Each shown editor must be found in the view and the counts must agree, which together also
    // rules out rows in the view that no editor accounts for.
    long shown = 0;
    for (auto &kv : x->rows->editors) {
        assert(kv.first == kv.second->name);
        if (kv.second->shown) {
            shown++;
            assert(jdataview_row2id(x->dv, kv.second, nullptr) >= 0);
        }
    }
    assert(shown == (long)jdataview_getnumrows(x->dv));
#else
    (void)x;
#endif
}

/* The icon of a category naming an SVG file: the drawing found on the search path, rendered at its own size
** and kept for the process (null, also kept, when it is missing, unreadable or of no usable size). */
t_jsurface *category_icon(const std::string &cat)
{
    // Kept for the whole process, as the drawings' own cache is: never torn down at exit.
    static auto *cache = new std::map<std::string, t_jsurface *>();
    // A stored null counts as a hit too, so a missing drawing is searched for once per process.
    // The surface stays the cache's, and callers must not destroy it.
    auto it = cache->find(cat);
    if (it != cache->end())
        return it->second;
    t_jsvg *svg = nullptr;   // the drawing cache's own
    jsvg_load_cached(gensym(cat.c_str()), &svg);
    t_jsurface *surface = nullptr;
    double w = 0, h = 0;
    if (svg)
        jsvg_get_size(svg, &w, &h);
    // Sides from 1 to 1024 are accepted, which bounds the memory one icon can take. Fractions are
    // cut off: a drawing 24.5 wide gets a surface 24 wide.
    if (svg && w >= 1 && h >= 1 && w <= 1024 && h <= 1024) {
        surface = jgraphics_image_surface_create(JGRAPHICS_FORMAT_ARGB32, (long)w, (long)h);
        if (t_jgraphics *g = surface ? jgraphics_create(surface) : nullptr) {
            jsvg_render(svg, g);
            jgraphics_destroy(g);
        }
    }
    (*cache)[cat] = surface;
    return surface;
}

symbol *svgless(const std::string &cat, std::string *name)
{
    *name = cat;
    // Takes the last four bytes off, so "Colors.svg" is titled "Colors". The raw name remains the
    // key for the icon and for the sections map.
    if (cat.find(".svg") != std::string::npos && cat.size() >= 4)
        name->resize(cat.size() - 4);
    return gensym(name->c_str());
}

// Builds the data view anew for one view: filter the editors, group them by category, make the
// sections, sort. A change of tab, of search text or of the set of rows ends up here, and it is
// the one place that sets an editor's shown flag.
void show_view(t_jinspector *x, long view)
{
    if (!x->dv)
        return;
    // The filter is chosen before the old rows go. For view 1 this may call the controller.
    jinspector_filterfn f = view_filter(x, view);
    x->view = view;
    x->rebuilding = 1;   // a cell whose edit ends as its row leaves commits nothing
    jdataview_clear(x->dv);
    x->rebuilding = 0;
    // The section pointers are of no use after the clear above, and popup_open and the category
    // popup read this map.
    x->rows->sections.clear();
    // Sorted by category name, byte by byte. The sections are made in this order, and
    // x->rows->sections has the same order.
    std::map<std::string, std::vector<t_attreditor *>> bycat;
    for (auto &kv : x->rows->editors) {
        t_attreditor *e = kv.second;
        // A row must pass both the view's filter and the search text. Each editor's flag is
        // written afresh, so nothing is left over from the view before.
        e->shown = (char)(f(x, e) && jinspector_textfilter(x, e));
        if (e->shown)
            bycat[attreditor_category(e)->s_name].push_back(e);   // names ascend within a category
    }
    for (auto &kv : bycat) {
        std::string name;
        svgless(kv.first, &name);
        t_jsurface *icon = kv.first.find(".svg") != std::string::npos ? category_icon(kv.first) : nullptr;
        t_jdataview_section *s = jdataview_newsection(x->dv, name.c_str(), nullptr, icon, 1, 1);
        if (!s)
            continue;
        x->rows->sections[kv.first] = s;
        // The rows handed over are the editor pointers themselves. The view gives them back as the
        // editor argument of the cell methods.
        jdataview_addrowstosection(x->dv, s, (t_atom_long)kv.second.size(), (void **)kv.second.data());
    }
    // The rows were added by attribute name; this puts them in the order of the current sort
    // column by way of jinspector_name_sort.
    jdataview_resort(x->dv);
    jdataview_scrolltotop(x->dv);
    // The category view is left out here, because jinspector_viewname has no name for it;
    // jinspector_selectcategory remembers the category itself.
    if (view >= 0 && view <= 3)
        remember_tab(x, jinspector_viewname(x, view));
    check_view(x);
}

/* ---- Remembered tabs ---- */
std::map<symbol *, symbol *> &class_tabs()
{
    // Ordered by symbol address, which is enough here, as the table is searched but not listed.
    static std::map<symbol *, symbol *> m;
    return m;
}

void remember_tab(t_jinspector *x, symbol *name)
{
    // Remembers at two levels: for the class when all inspectees share one, and on the object
    // itself when there is just one. jinspector_classtab and jinspector_boxtab read them back.
    if (!name || name == csym_emptyname)
        return;
    if (objectlist_sameclass(x->inspectees))
        if (symbol *cn = objectlist_classname(x->inspectees))
            class_tabs()[cn] = name;
    if (objectlist_count(x->inspectees) == 1)
        if (t_symobject *so = symobject_new(name))
            object_obex_store(objectlist_getfirst(x->inspectees), sym("inspector_tab"), (object *)so);   // the box's table owns it
}

/* ---- The data view's questions ---- */
void cell_text(t_jinspector *, symbol *col, t_attreditor *e, std::string *out, bool *set)
{
    *set = true;
    // Fills the text for both the length and the text question. When set comes back false the
    // caller's buffer is to stay as it was. An attribute name that starts with an underscore is
    // shown as "(hidden)".
    object *o = first_of(e);
    if (!o) {
        out->clear();
        return;
    }
    if (col == sym("name")) {
        *out = object_attr_getlabel(o, e->name)->s_name;
        // The frozen value follows the label in braces, such as "Size {12}" for a label "Size"
        // frozen at 12.
        if (objectlist_attr_anyfrozen(e->list, e->name)) {
            long len = 0;
            char *t = nullptr;
            object_attr_gettext_frozen(o, e->name, 1, &len, &t);
            *out += std::string(" {") + (t ? t : "") + "}";
            if (len > 0)
                sysmem_freeptr(t);
        }
    } else if (col == sym("value")) {
        // A value without text is reported as not set rather than as an empty string. The text
        // counts as allocated when its length is above 0, and is freed under the same condition.
        long len = 0;
        char *t = nullptr;
        object_attr_gettext(o, e->name, &len, &t);
        if (len > 0 && t)
            *out = t;
        else
            *set = false;
        if (len > 0)
            sysmem_freeptr(t);
    } else if (col == sym("attrname")) {
        *out = e->name->s_name[0] == '_' ? gensym_tr("(hidden)")->s_name : e->name->s_name;
    } else {
        out->clear();
    }
}

void jinspector_getcelltext(t_jinspector *x, symbol *col, t_attreditor *e, char *text, long maxlen)
{
    std::string t;
    bool set = false;
    cell_text(x, col, e, &t, &set);
    // When no text was set the buffer is not touched, so what the caller put there stays.
    if (set)
        cut_copy(text, maxlen, t.c_str());
}

void jinspector_getcelltextlength(t_jinspector *x, symbol *col, t_attreditor *e, long *len)
{
    std::string t;
    bool set = false;
    cell_text(x, col, e, &t, &set);
    // Counts the end mark, so it is the buffer size needed: 5 for "Size". A cell without text
    // answers 1.
    if (len)
        *len = (long)t.size() + 1;
}

void jinspector_getcellvalue(t_jinspector *, symbol *col, t_attreditor *e, long *argc, atom *argv)
{
    // The cell passes its capacity in *argc: at most that many atoms are written.
    const long cap = argc ? *argc : 0;
    // Set to 0 before any test, so each early return below already answers "no atoms". The
    // capacity was saved first, as this overwrites it.
    if (argc)
        *argc = 0;
    object *o = first_of(e);
    if (!o || !argc || !argv || cap <= 0)
        return;
    if (col == sym("name")) {
        atom_setsym(argv, object_attr_getlabel(o, e->name));
        *argc = 1;
    } else if (col == sym("attrname")) {
        atom_setsym(argv, e->name);
        *argc = 1;
    } else if (col == sym("value")) {
        std::vector<atom> v = value_of(o, e->name);
        // With room for 4 atoms and a value of 6, the first 4 are given and *argc becomes 4.
        long n = std::min(cap, (long)v.size());
        std::copy(v.begin(), v.begin() + n, argv);
        *argc = n;
    }
}

void jinspector_getcellmenu(t_jinspector *, symbol *col, t_attreditor *e, long *argc, atom *argv, char **enabled,
                            long *current)
{
    const long cap = argc ? *argc : 0;
    if (argc)
        *argc = 0;
    // -1 means that no entry is the current one, and it stays so when the value matches none of
    // the entries.
    if (current)
        *current = -1;
    if (enabled)
        *enabled = nullptr;
    object *o = first_of(e);
    if (!o || col != sym("value") || !argc || !argv || cap <= 0)
        return;
    long n = 0;
    atom *items = nullptr;
    // The entries come from the attribute's own "enumvals" attribute. A row without it gets no
    // menu. The array is this method's to free at the end.
    if (object_attr_attr_getvalueof(o, e->name, sym("enumvals"), &n, &items) != PLIX_ERR_NONE || !items)
        return;
    // An enumeration longer than the cell can hold is answered to the cell's capacity.
    long count = std::min(n, cap);
    std::copy(items, items + count, argv);
    *argc = count;
    long en = 0;
    atom *ena = nullptr;
    // One flag per entry in a new array left to the caller. Without a list of its own the
    // attribute leaves *enabled null.
    if (enabled && objectlist_attr_getenumenabled(e->list, e->name, &en, &ena) == PLIX_ERR_NONE && en > 0 && ena) {
        *enabled = (char *)sysmem_newptrclear(count);
        if (*enabled)
            for (long i = 0; i < count; i++)
                (*enabled)[i] = (char)(i < en ? atom_getlong(ena + i) != 0 : 1);   // past the list: enabled
        sysmem_freeptr(ena);
    }
    std::vector<atom> v = value_of(o, e->name);
    symbol *type = object_attr_geteditortype(o, e->name);
    if (current && !v.empty()) {
        // These types store the value, so it is looked up among the entries: "medium" in small,
        // medium, large gives 1. An "enumindex" attribute stores the position itself and needs no
        // search.
        if (type == sym("enum") || type == sym("fontsize")) {
            for (long i = 0; i < count; i++)
                if (atom_gettype(items + i) == atom_gettype(&v[0]) &&
                    (atom_gettype(&v[0]) == A_SYM ? atom_getsym(items + i) == atom_getsym(&v[0])
                                                  : atom_getfloat(items + i) == atom_getfloat(&v[0]))) {
                    *current = i;
                    break;
                }
        } else if (type == sym("enumindex")) {
            *current = (long)atom_getlong(&v[0]);
        }
    }
    sysmem_freeptr(items);
}

void jinspector_value_rowcomponent(t_jinspector *, symbol *, t_attreditor *e, long *kind, long *options,
                                   symbol **label)
{
    object *o = first_of(e);
    // Chooses the control for a value cell from the attribute's editor type. Exact names in the
    // table win, then "font", then names that contain certain words, and last a text field chosen
    // by the numeric type. A row without an object answers 0 for both.
    long k = 0, opt = 0;
    if (o) {
        if (object_attr_usercanset(o, e->name)) {
            symbol *type = object_attr_geteditortype(o, e->name);
            const char *t = type ? type->s_name : "";
            // Cleared on each question, so that a kind noted earlier does not survive a change of
            // editor type. jinspector_getcellfiletypes reads it.
            e->filekind = nullptr;
            struct {
                const char *type;
                long kind, opt;
            } static const table[] = {{"rgba", 4, 0},           {"onoff", 1, 0},
                                      {"enum", 5, 8},           {"enumindex", 5, 9},
                                      {"fontsize", 2, 2048},    {"text_onesymbol", 2, 1},
                                      {"text_large", 2, 72},    {"text_large_stringobject", 2, 17480},
                                      {"time", 2, 128},         {"filtertext", 2, 8192},
                                      {"pitch", 2, 0x8000},     {"style", 5, 72},
                                      {"text_large_onesymbol", 2, 73}, {"scanbutton", 2, 132104}};
            bool found = false;
            for (auto &r : table)
                if (!std::strcmp(t, r.type)) {
                    k = r.kind;
                    opt = r.opt;
                    found = true;
                }
            if (!found && !std::strcmp(t, "font")) {
                k = 5;
                opt = 10;
                found = true;
            }
            // This must come before the test for "file", which "fileclear" also contains. A type
            // such as "filefolder" falls into the second branch and is stored as the file kind.
            if (!found && std::strstr(t, "fileclear")) {
                k = 2, opt = 65545, e->filekind = type, found = true;
            } else if (!found && (std::strstr(t, "file") || std::strstr(t, "patcher") || std::strstr(t, "application"))) {
                k = 2, opt = 25, e->filekind = type, found = true;
            }
            if (!found) {
                // No editor type matched. The numeric answer 1 gives 512, 2 gives 256, and
                // anything else gives plain text with no options.
                k = 2;
                long num = object_attr_numeric(o, e->name);
                opt = num == 1 ? 512 : num == 2 ? 256 : 0;
            }
        } else {
            // A value the user cannot set gets no control, apart from an attribute added to the
            // instance.
            k = object_attr_attr_getlong(o, e->name, sym("instanceattr")) ? 2 : 0;
        }
        // Added on top of whatever was chosen above, so a disabled row keeps its kind of control.
        if (object_attr_getdisabled(o, e->name))
            opt |= 0x1000;
    }
    if (kind)
        *kind = k;
    if (options)
        *options = opt;
    if (label)
        *label = e->name;
}

void jinspector_name_rowcomponent(t_jinspector *x, symbol *, t_attreditor *e, long *kind, long *options,
                                  symbol **label)
{
    // Instance attributes are added to the inspectees, so these are asked and not the row's own
    // list.
    object *o = objectlist_getfirst(x->inspectees);
    bool inst = o && object_attr_attr_getlong(o, e->name, sym("instanceattr"));
    // Non-zero just for instance attributes, the ones jinspector_name_setvalue is ready to rename.
    if (kind)
        *kind = inst ? 2 : 0;
    if (options)
        *options = inst ? 1 : 0;
    if (label)
        *label = e->name;
}

/* Row order: positive "order" first (smaller first), then none, then negative (nearest 0 first); ties by text. */
t_jdataview_sortrec *s_sortrec = nullptr;

long order_of(t_attreditor *e)
{
    // A missing record counts as order 0, the middle group.
    return e->attr ? (long)object_attr_getlong(e->attr, sym("order")) : 0;
}

long order_rank(long o)
{
    // Three groups: 0 for positive orders, 1 for none, 2 for negative ones. Comparing the group
    // first keeps a row without an order between the other two.
    return o > 0 ? 0 : o == 0 ? 1 : 2;
}

long jinspector_name_sort(void *a, void *b)
{
    // Orders 2, 5, 0, -1, -3 come out in just that sequence: groups first, then smaller first
    // among positive ones and larger first among negative ones. The result is -1, 0 or 1.
    auto *ea = (t_attreditor *)a, *eb = (t_attreditor *)b;
    long oa = order_of(ea), ob = order_of(eb);
    long r = 0;
    if (order_rank(oa) != order_rank(ob))
        r = order_rank(oa) < order_rank(ob) ? -1 : 1;
    else if (oa != ob)
        r = (oa > 0 ? oa < ob : oa > ob) ? -1 : 1;
    else {
        // The tie goes by attribute name when the sorted column is "attrname" and by the visible
        // label otherwise. Both are compared byte by byte.
        bool byname = s_sortrec && s_sortrec->column && s_sortrec->column->name == sym("attrname");
        const char *ta = byname ? ea->name->s_name : object_attr_getlabel(first_of(ea), ea->name)->s_name;
        const char *tb = byname ? eb->name->s_name : object_attr_getlabel(first_of(eb), eb->name)->s_name;
        int c = std::strcmp(ta, tb);
        r = c < 0 ? -1 : c > 0 ? 1 : 0;
    }
    // Turns the whole result round, groups included, so in descending order the rows with a
    // negative order come first.
    if (s_sortrec && !s_sortrec->direction)
        r = -r;
    return r;
}

void jinspector_sortdata(t_jinspector *, symbol *, t_jdataview_sortrec *rec)
{
    // Keeps the pointer and no copy, so the record must stay valid while jinspector_name_sort
    // runs. The view is expected to call this before it compares rows.
    s_sortrec = rec;
}

void jinspector_getcellcolor(t_jinspector *x, symbol *, t_attreditor *, long parity, t_jrgba *c)
{
    // Odd rows take frgba and even ones brgba, the same pairing as jdataview_setrowcolor2 and
    // jdataview_setrowcolor1.
    if (c)
        *c = (parity & 1) ? x->frgba : x->brgba;
}

t_attreditor *jinspector_getrowobject(t_jinspector *, symbol *, t_attreditor *e)
{
    return e;
}

void read_colour(const char *name, t_jrgba *c)
{
    // Both start from the caller's colour, and the caller's value is replaced on success alone, so
    // an unknown name leaves the colour as it came in.
    t_jrgba on = *c, off = *c;
    if (jcolor_getcolor(gensym(name), &on, &off) == PLIX_ERR_NONE)
        *c = on;
}

/* Disabled rows grey, rows frozen on any object in the frozen colour, the rest in the text colour. */
void jinspector_name_textcolor(t_jinspector *, symbol *, t_attreditor *e, t_jrgba *c)
{
    object *o = first_of(e);
    if (!o || !c)
        return;
    if (object_attr_getdisabled(o, e->name))
        read_colour("inspector_disabled_text", c);
    else if (objectlist_attr_anyfrozen(e->list, e->name))
        read_colour("iceice", c);
    else
        read_colour("plixwindow_posttext", c);
}

/* Style 2 marks a label whose attribute is not saved with the patcher (when the inspector shows that). */
void jinspector_name_textstyle(t_jinspector *x, symbol *, t_attreditor *e, long *style, long *)
{
    object *o = first_of(e);
    if (!o || !style || !x->showsaveable)
        return;
    // All three must hold: a frozen value and a parameter are not marked, even when the attribute
    // is not saveable.
    if (!objectlist_attr_allsaveable(e->list, e->name) && !objectlist_attr_anyfrozen(e->list, e->name) &&
        !object_attr_isparam(o, e->name))
        *style = 2;
}

t_ptr_int jinspector_getcellindentlevel(t_jinspector *x, symbol *col, t_attreditor *)
{
    if (col == sym("attrname"))
        return 1;
    if (col == sym("name")) {
        // The leftmost visible column carries the indent. "name" takes it over when "attrname" is
        // hidden; otherwise both columns would be indented.
        t_jcolumn *an = x->dv ? jdataview_getnamedcolumn(x->dv, sym("attrname")) : nullptr;
        return an && !jcolumn_getvisible(an) ? 1 : 0;
    }
    return 0;
}

symbol *jinspector_getcellfilterval(t_jinspector *, symbol *, t_attreditor *e)
{
    object *o = first_of(e);
    long n = 0;
    atom *av = nullptr;
    symbol *s = nullptr;
    if (o && object_attr_attr_getvalueof(o, e->name, sym("filterval"), &n, &av) == PLIX_ERR_NONE && n > 0 && av)
        s = atom_getsym(av);
    // The atoms can go here although the symbol is returned: a symbol does not live in the atom
    // that names it.
    sysmem_freeptr(av);
    return s;
}

/* A double click on a name starts editing the row's value. */
void jinspector_doubleclick(t_jinspector *x, symbol *col, t_attreditor *e)
{
    if (x->dv && e && col == sym("name"))
        jdataview_editcell(x->dv, sym("value"), e);
}

void jinspector_editattr(t_jinspector *x, symbol *name, long)
{
    t_attreditor *e = name ? jinspector_editor(x, name) : nullptr;
    // A row outside the current view has no cell to edit, so an editor that is not shown is passed
    // over.
    if (x->dv && e && e->shown)
        jdataview_editcell(x->dv, sym("value"), e);
}

/* The editor of the first selected row; -1 (result untouched) when none is selected. */
t_plixerr jinspector_getselected(t_jinspector *x, t_attreditor **result)
{
    // The array is new and is freed on both paths. The editor it names still belongs to the
    // inspector's table, so the caller must not free it.
    void **rows = x->dv ? jdataview_getselectedrows(x->dv) : nullptr;
    if (!rows || !rows[0]) {
        sysmem_freeptr(rows);
        return PLIX_ERR_GENERIC;
    }
    if (result)
        *result = (t_attreditor *)rows[0];
    sysmem_freeptr(rows);
    return PLIX_ERR_NONE;
}

void jinspector_attr_added(t_jinspector *x, symbol *name)
{
    // A name that already has a row is ignored, so being told twice of one attribute makes no
    // second row.
    if (!name || jinspector_editor(x, name) || objectlist_count(x->inspectees) == 0)
        return;
    attreditor_new(x, x->inspectees, name, 0, 0);
    // The whole view is rebuilt, as the new row may need a section that does not exist yet. It
    // appears if it passes the current filter and search text.
    show_view(x, x->view);
}

void jinspector_attr_deleted(t_jinspector *x, symbol *name)
{
    if (name)
        drop_editor(x, name);
}

void jinspector_newpatcherview(t_jinspector *x, object *view)
{
    if (x->dv)
        jdataview_patchervis(x->dv, view, (object *)x);
}

void jinspector_freepatcherview(t_jinspector *x, object *view)
{
    if (x->dv)
        jdataview_patcherinvis(x->dv, view);
}

/* The large-text editor's description buffer: the cell passes no size, and holds this many bytes. */
const long DESCRIPTION_BYTES = 4096;

void jinspector_getcelldescription(t_jinspector *, symbol *, t_attreditor *e, char *text)
{
    object *o = first_of(e);
    // The large-text editor is headed by the attribute's label.
    if (o && text)
        cut_copy(text, DESCRIPTION_BYTES, object_attr_getlabel(o, e->name)->s_name);
}

void jinspector_getcellunits(t_jinspector *, symbol *col, t_attreditor *e, char *text, long maxlen)
{
    if (!text || maxlen <= 0)
        return;
    // The empty text is the answer for other columns and for objects that have no "getunitstext"
    // method.
    text[0] = 0;
    object *o = first_of(e);
    if (col != sym("value") || !o || !zgetfn(o, sym("getunitstext")))
        return;
    object_method(o, sym("getunitstext"), e->name, text, maxlen);
    // The object wrote this buffer itself, so the end mark is set again in the last byte.
    text[maxlen - 1] = 0;
}

void jinspector_setcellunits(t_jinspector *, symbol *col, t_attreditor *e, symbol *units)
{
    // Sets the units on all objects of the row's list, where the question above asks the first
    // one.
    if (col == sym("value") && units)
        objectlist_attr_setunits(e->list, e->name, units);
}

void jinspector_getcellunitsyms(t_jinspector *, symbol *col, t_attreditor *e, long *argc, atom **argv)
{
    object *o = first_of(e);
    // Both results are reset before the tests, so a caller that frees or reads them finds defined
    // values on each path. On success the atoms are the caller's.
    if (argc)
        *argc = 0;
    if (argv)
        *argv = nullptr;
    if (col != sym("value") || !o || !argc || !argv)
        return;
    if (object_attr_attr_getvalueof(o, e->name, sym("units"), argc, argv) != PLIX_ERR_NONE) {
        *argc = 0;
        *argv = nullptr;
    }
}

/* The file types a row's chooser offers, by the file kind its component stored. */
void jinspector_getcellfiletypes(t_jinspector *, symbol *, t_attreditor *e, long *count, t_ptr_int **types,
                                 char *alloc)
{
    if (count)
        *count = 0;
    if (alloc)
        *alloc = 0;
    if (!e || !count || !types)
        return;
    // The kind stored by jinspector_value_rowcomponent decides. A folder row is answered here with
    // one new entry, and *alloc set to 1 tells the caller that the array is its own.
    if (e->filekind == sym("filefolder")) {
        *types = (t_ptr_int *)sysmem_newptr((long)sizeof(t_ptr_int));
        if (!*types)
            return;
        (*types)[0] = (t_ptr_int)PLIX_FOURCC('f', 'o', 'l', 'd');
        *count = 1;
        if (alloc)
            *alloc = 1;
        return;
    }
    object *o = first_of(e);
    long n = 0;
    atom *av = nullptr;
    symbol *m = nullptr;
    // Otherwise the attribute names a message, and the object that has it fills in count, types
    // and alloc itself. An object without that method leaves the count at 0.
    if (o && object_attr_attr_getvalueof(o, e->name, sym("filetypemessage"), &n, &av) == PLIX_ERR_NONE && n > 0 && av)
        m = atom_getsym(av);
    sysmem_freeptr(av);
    if (m && m != csym_emptyname && zgetfn(o, m))
        object_method(o, m, count, types, alloc);
}

/* The inspector's own listeners (its controller) hear which row is selected. */
void jinspector_selected(t_jinspector *x, symbol *, t_attreditor *e)
{
    object_notify(x, sym("selectedrow"), e);
}

void jinspector_unselected(t_jinspector *x)
{
    object_notify(x, sym("unselected"), nullptr);
}

/* ---- Following the inspectees ---- */
/* The font panel's targets for the inspector: the inspectees, and the controller's font view (null without). A
** single inspectee that names its own font attributes ("inspector_fontattr") is reached through a font view that
** hands the panel's font on ("fontinfochanged"): the panel sets "fontname", "fontsize" and "fontface", which such
** an inspectee may not have. The atoms are new (sysmem), the caller's. */
void jinspector_getfonttarget(t_jinspector *x, long *count, atom **atoms, object **view)
{
    if (!count || !atoms || !view)
        return;
    *count = 0;
    *atoms = nullptr;
    *view = nullptr;
    // Starts from the inspectees themselves. When the list cannot be turned into atoms, the caller
    // gets none and no view either.
    if (objectlist_toatoms(x->inspectees, count, atoms) != PLIX_ERR_NONE) {
        *count = 0;
        *atoms = nullptr;
        return;
    }
    if (x->controller && zgetfn(x->controller, sym("getfontview")))
        *view = (object *)object_method(x->controller, sym("getfontview"));
    object *only = *count == 1 && *atoms ? static_cast<object *>(atom_getobj(*atoms)) : nullptr;
    // All conditions are needed for the exchange: one inspectee, a font view that is not that
    // inspectee, an inspectee that names its font attributes and a view that takes
    // "fontinfochanged". Failing any of them, the panel gets the inspectees.
    if (only && *view && *view != only && zgetfn(only, sym("inspector_fontattr")) &&
        zgetfn(*view, sym("fontinfochanged")))
        atom_setobj(*atoms, *view);
}

void modified(t_jinspector *x, object *sender, symbol *name)
{
    if (!name || name == csym_emptyname)
        return;
    // The editor may be missing or hidden; the change still counts for the font panel and the
    // recent lists below.
    t_attreditor *e = jinspector_editor(x, name);
    if (e && e->shown && x->dv)
        jdataview_redrawrow(x->dv, e);   // the row's controls read their values again
    // The font panel shows the inspected objects' font.
    if ((name == csym_fontname || name == csym_fontsize) && x->dv && objectlist_contains(x->inspectees, sender))
        jdataview_updatefontpanelforclient(x->dv, 0);
    // The recent lists grow just for inspectors that have a controller. The change is noted
    // whoever made it, in this inspector or elsewhere.
    if (x->controller)
        jinspector_addrecent(sender, name, object_attr_jboxattr(sender, name));
}

void deferred_modified(t_jinspector *x, symbol *, short ac, atom *av)
{
    // The two atoms are the sender and the attribute's name, as packed by jinspector_notify.
    if (ac < 2 || !av)
        return;
    auto *sender = (object *)atom_getobj(av);
    // Only a sender still in the lists is read: one freed meanwhile left them on its "free" notice.
    if (objectlist_contains(x->inspectees, sender) || (x->objects && objectlist_contains(x->objects, sender)))
        modified(x, sender, atom_getsym(av + 1));
}

void *jinspector_notify(t_jinspector *x, symbol *s, symbol *msg, void *sender, void *data)
{
    // The inspector is attached to itself in the constructor, so its own notices come here too.
    // They go on to the box code when the inspector works on boxes and are dropped otherwise.
    if (sender == x)
        return x->boxtarget ? jbox_notify(&x->j_box, s, msg, sender, data) : nullptr;
    if (!systhread_ismainthread()) {
        // Another thread changed an attribute: the rows and the recent lists belong to the main thread, which
        // takes the change up later (skipped when the inspector is freed first; the sender is looked up again).
        if (msg == sym("attr_modified") && data) {
            // The name is taken out now, on the sender's thread, since the attribute record need
            // not exist any more when the deferred call runs.
            atom av[2];
            atom_setobj(av, sender);
            atom_setsym(av + 1, attr_getname((t_attr *)data));
            defer_low(x, PLIX_METHOD(deferred_modified), msg, 2, av);
        }
        return nullptr;
    }
    // A sender counts if it is one of the inspectees or one of the objects inside them.
    bool ours = objectlist_contains(x->inspectees, (object *)sender) ||
                (x->objects && objectlist_contains(x->objects, (object *)sender));
    if (!ours)
        return nullptr;
    if (msg == sym("attr_modified")) {
        modified(x, (object *)sender, data ? attr_getname((t_attr *)data) : nullptr);
    } else if (msg == sym("free")) {
        // An inspected object is going away. The view is emptied first, since its cells read the
        // objects, and the flag keeps an open edit from being written to the dying one. After that
        // the object leaves both lists. The rows stay away until show_view runs again.
        x->rebuilding = 1;
        if (x->dv)
            jdataview_clear(x->dv);
        x->rebuilding = 0;
        // The flags must follow the emptied view, or a later notice would redraw or delete a row
        // that is not there.
        for (auto &kv : x->rows->editors)
            kv.second->shown = 0;
        x->rows->sections.clear();
        // Only this sender is let go; the notices of the remaining inspectees still arrive.
        object_detach_byptr(x, sender);
        objectlist_remove(x->inspectees, (object *)sender);
        if (x->objects)
            objectlist_remove(x->objects, (object *)sender);
        // A row's attribute record may have been the freed object's own: take the new first object's.
        for (auto &kv : x->rows->editors)
            kv.second->attr = first_of(kv.second) ? object_attr_get(first_of(kv.second), kv.first) : nullptr;
        // The view's context may have been the freed object, so it gets the new first one.
        if (x->dv)
            jdataview_setcontext(x->dv, objectlist_getfirst(x->inspectees));
    } else if (msg == sym("attr_setdisabled")) {
        // A row outside the current view has nothing to enable or grey out.
        symbol *name = data ? attr_getname((t_attr *)data) : nullptr;
        t_attreditor *e = name ? jinspector_editor(x, name) : nullptr;
        if (e && e->shown && x->dv)
            jdataview_enablerow(x->dv, e, !object_attr_getdisabled(sender, name));
    } else if (msg == sym("attr_setinvisible")) {
        symbol *name = data ? attr_getname((t_attr *)data) : nullptr;
        if (!name)
            return nullptr;
        t_attreditor *e = jinspector_editor(x, name);
        // Of the four cases two need work: an attribute that has become inspectable and has no row
        // gets one, and one that no longer is loses its row. The other two already agree.
        long ins = object_attr_inspectable(sender, name);
        if (!e && ins) {
            // Decides which list the new row belongs to. A sender that is no inspectee must be in
            // x->objects, as the test for ours has shown.
            bool inboxes = objectlist_contains(x->inspectees, (object *)sender);
            e = attreditor_new(x, inboxes ? x->inspectees : x->objects, name, 0, !inboxes);
            show_view(x, x->view);
        } else if (e && !ins) {
            drop_editor(x, name);
        }
    }
    return nullptr;
}

/* "frgba" or "brgba": four numbers, each kept within 0 to 1; the data view's rows take the colour. Anything
   else is refused by name and changes nothing. */
t_plixerr set_rowcolour(t_jinspector *x, object *attr, long ac, atom *av)
{
    symbol *name = attr_getname((t_attr *)attr);
    if (ac < 4 || !av) {
        object_error((object *)x, "%s: four numbers wanted", name ? name->s_name : "colour");
        return PLIX_ERR_GENERIC;
    }
    // The numbers are collected first and stored after all four have passed, so a wrong fourth
    // atom leaves the old colour whole.
    double v[4];
    for (int i = 0; i < 4; i++) {
        const long type = atom_gettype(av + i);
        if (type != A_FLOAT && type != A_LONG) {
            object_error((object *)x, "%s: four numbers wanted", name ? name->s_name : "colour");
            return PLIX_ERR_GENERIC;
        }
        const double d = atom_getfloat(av + i);
        // A value that is not a number differs from itself and becomes 0. Others are clamped: -0.2
        // gives 0, 1.7 gives 1 and 0.5 stays.
        v[i] = d != d ? 0 : d < 0 ? 0 : d > 1 ? 1 : d;
    }
    const bool front = name == sym("frgba");
    t_jrgba &c = front ? x->frgba : x->brgba;
    c = {v[0], v[1], v[2], v[3]};
    // Colours set in the box's own text arrive before the data view is made; the constructor then
    // hands both colours over itself.
    if (x->dv) {
        if (front)
            jdataview_setrowcolor2(x->dv, &c);
        else
            jdataview_setrowcolor1(x->dv, &c);
    }
    return PLIX_ERR_NONE;
}

/* ---- Life ---- */
/* ---- Clues ---- */
char *sysmem_copy(const std::string &t)
{
    // One byte more than the text for the end mark. The copy is the receiver's, to be released
    // with sysmem_freeptr, and is null when memory runs out.
    auto *p = (char *)sysmem_newptr((t_ptr_size)t.size() + 1);
    if (p)
        std::memcpy(p, t.c_str(), t.size() + 1);
    return p;
}

/* A text entry of a reference dictionary, a string or a symbol; null without one. */
const char *ref_text(t_dictionary *d, const char *key)
{
    // Tries the entry as a string and then as a symbol. The pointer given back is not a copy, so
    // it must be used or copied while the dictionary lives.
    if (!d)
        return nullptr;
    const char *str = nullptr;
    if (dictionary_getstring(d, gensym(key), &str) == PLIX_ERR_NONE && str)
        return str;
    symbol *s = nullptr;
    if (dictionary_getsym(d, gensym(key), &s) == PLIX_ERR_NONE && s)
        return s->s_name;
    return nullptr;
}

void jinspector_columnheaderclue(t_jinspector *, symbol *col, symbol **cls, symbol **element, long *flag)
{
    // Another column gives null, and the results are then left untouched.
    const char *name = col == sym("attrname") ? "attrnameheader"
                       : col == sym("name")   ? "nameheader"
                       : col == sym("value")  ? "valueheader"
                                              : nullptr;
    if (!name || !cls || !element || !flag)
        return;
    *cls = sym("inspector");
    *element = sym(name);
    *flag = 1;
}

/* ---- The category popup ---- */

/* Opens the chosen category's section, closes every other, and scrolls to it: run once the popup has closed. */
void popup_open(t_jinspector *x)
{
    // The choice is taken and cleared at once, so a second run of the queue element does nothing.
    symbol *chosen = x->popupchoice;
    x->popupchoice = nullptr;
    if (!chosen || !x->dv || !x->rows)
        return;
    // Looked up by the raw category name, which is what jinspector_tabdrag stored, not by the
    // shortened title.
    auto it = x->rows->sections.find(chosen->s_name);
    if (it == x->rows->sections.end())
        return;   // the view changed meanwhile: no such section now
    for (auto &kv : x->rows->sections)
        jdataview_section_setopen(x->dv, kv.second, kv.second == it->second ? 1 : 0);
    jdataview_scrolltosection(x->dv, it->second);
}

void *jinspector_new(symbol *, long argc, atom *argv)
{
    if (!s_pending)
        return nullptr;   // only jinspector_make makes one: the objects never come from a dictionary
    // The list is copied while s_pending is set, as it belongs to a local variable of the caller.
    std::vector<object *> objs = s_pending->objects;
    auto *x = (t_jinspector *)object_alloc(s_inspector_class);
    if (!x)
        return nullptr;
    x->rows = new jinspector_rows();
    x->instancecounter = 1;
    x->listener = nullptr;
    x->controller = nullptr;
    x->inspectees = nullptr;
    x->objects = nullptr;
    x->searchtext = csym_emptyname;
    x->category = csym_emptyname;
    x->changing = 0;
    x->rebuilding = 0;
    x->clueclass = sym("inspector");
    x->cluelookupattr = 0;
    x->popuptime = 0;
    x->popupchoice = nullptr;
    // Raised before use, so the first inspector gets 1. jinspector_tabdrag compares this number
    // after its menu has closed.
    x->serial = ++s_serial;
    // Must be freed before the inspector, as the queue element holds a pointer to it.
    x->popupqelem = qelem_new(x, PLIX_METHOD(popup_open));
    // Names the view, but shows nothing: the editors are made unshown and the constructor does not
    // call show_view, so the data view fills when a view is selected later.
    x->view = 3;
    x->rowheight = 24;
    x->boxtarget = (char)(s_pending->boxtarget ? 1 : 0);
    x->brgba = {1, 1, 1, 1};
    x->frgba = {0.95, 0.95, 0.95, 1};
    // On failure what was made so far is undone by hand. Both pointers are set to null before
    // object_free, because jinspector_free tests them and would otherwise release them again.
    if (jbox_new(&x->j_box, 327, argc, argv) != PLIX_ERR_NONE) {
        delete x->rows;
        x->rows = nullptr;
        if (x->popupqelem)
            qelem_free((t_qelem *)x->popupqelem);
        x->popupqelem = nullptr;
        object_free(x);
        return nullptr;
    }
    x->j_box.b_firstin = (object *)x;
    // Runs before the columns are made, as attrvisible decides whether "attrname" is visible, and
    // after the defaults above, so that given values replace them.
    attr_dictionary_process(x, (t_dictionary *)object_dictionaryarg(argc, argv));
    x->inspectees = objectlist_new((long)objs.size(), objs.data());
    // The first inspectee may adjust the inspector here. The data view does not exist yet, so a
    // row height or colour set now is picked up just below, and a controller set now is known to
    // all later steps.
    if (object *f = objectlist_getfirst(x->inspectees))
        if (zgetfn(f, sym("inspector_customize")))
            object_method(f, sym("inspector_customize"), x);
    x->dv = jdataview_new();
    if (x->dv) {
        jdataview_setclient(x->dv, (object *)x);
        jdataview_setautosizeright(x->dv, 1);
        jdataview_setautosizebottom(x->dv, 0);
        jdataview_setheight(x->dv, (long)x->rowheight);
        jdataview_setdragenabled(x->dv, 1);
        // The message names in this block must match the names under which jinspector_initclass
        // adds the methods; the view reaches the inspector by them.
        jdataview_setcolumnheadercluemsg(x->dv, sym("columnheaderclue"));
        jdataview_setpaintcellseparator(x->dv, 0);
        jdataview_setdrawgrid(x->dv, 0);
        jdataview_setrowcolor1(x->dv, &x->brgba);
        jdataview_setrowcolor2(x->dv, &x->frgba);
        jdataview_setautosizerightcolumn(x->dv, 1);
        jdataview_setcontext(x->dv, objectlist_getfirst(x->inspectees));
        struct {
            const char *name, *label;
            double w, mn, mx;
        } static const cols[] = {{"attrname", "Attribute", 120, 60, 450},
                                 {"name", "Setting", 160, 100, 550},
                                 {"value", "Value", 180, 100, 450}};
        for (auto &cd : cols) {
            // Added hidden and made visible as the last step, so the column is complete before it
            // is seen. A column that cannot be made is skipped.
            t_jcolumn *c = jdataview_addcolumn_hidden(x->dv, sym(cd.name), nullptr);
            if (!c)
                continue;
            jcolumn_setlabel(c, gensym_tr(cd.label));
            jcolumn_setwidth(c, (long)cd.w);
            jcolumn_setminwidth(c, (long)cd.mn);
            jcolumn_setmaxwidth(c, (long)cd.mx);
            // strcmp is not 0 for the two name columns, which therefore sort with
            // jinspector_name_sort. The value column has no sort of its own.
            jcolumn_setcustomsort(c, std::strcmp(cd.name, "value") ? sym("name_sort") : nullptr);
            if (!std::strcmp(cd.name, "value")) {
                jcolumn_setrowcomponentmsg(c, sym("value_rowcomponent"));
                // An edit arrives as begin, one or more sets, and end, which is what lets the
                // value methods wrap it in one transaction.
                jcolumn_setvaluemsg(c, sym("value_setvalue"), sym("value_beginchange"), sym("value_endchange"));
                jdataview_setreturnkeycolumn(x->dv, c);
            } else {
                jcolumn_setrowcomponentmsg(c, sym("name_rowcomponent"));
                jcolumn_setvaluemsg(c, sym("name_setvalue"), nullptr, nullptr);
                jcolumn_setindentspacing(c, 20);
                jcolumn_setcelltextstylemsg(c, sym("name_textstyle"));
            }
            jcolumn_setcelltextcolormsg(c, sym("name_textcolor"));
            jcolumn_setcellcluemsg(c, sym("cell_clue"));
            // "name" and "value" are visible in any case, "attrname" just when the attrvisible
            // attribute asks for it.
            jcolumn_setvisible(c, std::strcmp(cd.name, "attrname") || x->attrvisible);
        }
        if (t_jcolumn *n = jdataview_getnamedcolumn(x->dv, sym("name")))
            jdataview_setsearchcolumn(x->dv, n);
    }
    // Comes after jinspector_customize had its say and after the inspectees are set. It fills the
    // table of editors and attaches to the objects.
    gather(x);
    if (x->dv)
        jdataview_sortcolumn(x->dv, sym("name"), 1);
    jbox_ready(&x->j_box);
    // Attaching to itself is what brings the inspector's own notices to jinspector_notify with
    // itself as sender.
    object_attach_byptr_register(x, x, csym_box);
    (*s_liveinspectors)[x] = x->serial;
    return x;
}

void jinspector_free(t_jinspector *x)
{
    // First of all, so that jinspector_islive and a menu that is still open see the inspector as
    // gone.
    s_liveinspectors->erase(x);
    if (x->popupqelem)
        qelem_free((t_qelem *)x->popupqelem);
    x->popupqelem = nullptr;
    // Stays set for the rest of the life, so a cell that closes its edit during the teardown
    // changes no object.
    x->rebuilding = 1;
    if (x->dv)
        jdataview_clear(x->dv);
    // No more notices are wanted while the parts below disappear. The lists themselves are still
    // needed here and are freed at the very end.
    if (x->inspectees)
        objectlist_detach(x->inspectees, (object *)x);
    if (x->objects)
        objectlist_detach(x->objects, (object *)x);
    jbox_free(&x->j_box);
    if (x->dv)
        object_free(x->dv);
    if (x->rows) {
        // The data view was emptied above and holds none of these any more. The editors go before
        // the lists they point at.
        for (auto &kv : x->rows->editors)
            object_free(kv.second);
        delete x->rows;
    }
    if (x->inspectees)
        object_free(x->inspectees);
    if (x->objects)
        object_free(x->objects);
}

} // namespace

extern "C" {

char g_jinspector_showattrs = 0;

symbol *jinspector_tabname(long n)
{
    // Numbers outside 0 to 4 give the empty name. Before jinspector_initclass the entries are
    // null.
    return n >= 0 && n < 5 ? s_tabs[n] : csym_emptyname;
}

t_attreditor *jinspector_editor(t_jinspector *x, symbol *attrname)
{
    // Gives null for an unknown name. The editor stays the table's and is good until the next
    // change of the rows, so it should not be kept.
    if (!x || !x->rows)
        return nullptr;
    auto it = x->rows->editors.find(attrname);
    return it == x->rows->editors.end() ? nullptr : it->second;
}

long jinspector_editorcount(t_jinspector *x)
{
    return x && x->rows ? (long)x->rows->editors.size() : 0;
}

symbol *attreditor_category(t_attreditor *e)
{
    object *o = first_of(e);
    long n = 0;
    atom *av = nullptr;
    symbol *cat = nullptr;
    // The attribute's own "category" comes first, then the class name of the objects, then
    // "Uncategorized". The result is used as a key straight away, so it must not be null.
    if (o && object_attr_attr_getvalueof(o, e->name, sym("category"), &n, &av) == PLIX_ERR_NONE && n > 0 && av)
        cat = atom_getsym(av);
    sysmem_freeptr(av);
    if (cat && cat != csym_emptyname)
        return cat;
    if (symbol *cn = objectlist_classname(e->list))
        return cn;
    return gensym_tr("Uncategorized");
}

long jinspector_basic_filter(t_jinspector *, t_attreditor *e)
{
    return e->basic;
}

long jinspector_common_filter(t_jinspector *, t_attreditor *e)
{
    const char *n = e->name->s_name;
    // strcmp is non-zero for a different name, so this lets all box attributes through but these
    // four.
    return e->boxattr && std::strcmp(n, "ignoreclick") && std::strcmp(n, "varname") && std::strcmp(n, "hint") &&
           std::strcmp(n, "annotation");
}

long jinspector_recent_filter(t_jinspector *, t_attreditor *e)
{
    // A box's position changes with each move, so it would hold a place in the recent view all the
    // time.
    if (e->name == sym("patching_rect"))
        return 0;
    if (e->boxattr) {
        auto &d = recent_box();
        return std::find(d.begin(), d.end(), e->name) != d.end();
    }
    object *o = first_of(e);
    // Attributes that are not the box's are looked up under the class of the row's first object.
    // With no object the search ends at once with no match.
    auto it = o ? recent_classes().find(object_classname(o)) : recent_classes().end();
    return it != recent_classes().end() && std::find(it->second.begin(), it->second.end(), e->name) != it->second.end();
}

long jinspector_all_filter(t_jinspector *, t_attreditor *e)
{
    return !all_hidden_param(e);
}

long jinspector_category_filter(t_jinspector *x, t_attreditor *e)
{
    if (all_hidden_param(e))
        return 0;
    // "Color" is not looked up as a category here: it collects the rows edited as colours,
    // whichever category they name.
    if (x->category == gensym_tr("Color"))
        return object_attr_geteditortype(first_of(e), e->name) == sym("rgba");
    // The name of the All tab used as a category lets every row through that the parameter test
    // above has left.
    if (attreditor_category(e) == x->category || x->category == s_tabs[3])
        return 1;
    // When the class name is chosen, the rows of objects of that class belong to it even if their
    // attribute names a category of its own.
    return objectlist_sameclass(e->list) && objectlist_classname(e->list) == x->category;
}

long jinspector_textfilter(t_jinspector *x, t_attreditor *e)
{
    // No search text means that nothing is filtered out.
    if (!x->searchtext || x->searchtext == csym_emptyname)
        return 1;
    const char *s = x->searchtext->s_name;
    const char *label = object_attr_getlabel(first_of(e), e->name)->s_name;
    // The name or the label may contain the text. This exact test is a short cut; the one in
    // capitals below finds the same rows and more, so "COL" matches "bgcolor" there.
    if (std::strstr(e->name->s_name, s) || std::strstr(label, s))
        return 1;
    std::string us = upper(s);
    return upper(e->name->s_name).find(us) != std::string::npos || upper(label).find(us) != std::string::npos;
}

symbol *jinspector_viewname(t_jinspector *x, long view)
{
    // View 1 can be named by the controller. The other names are fixed, and view 4 has the empty
    // name.
    if (view == 1 && x && x->controller && zgetfn(x->controller, sym("getcommontabname")))
        return (symbol *)object_method(x->controller, sym("getcommontabname"));
    return view >= 0 && view <= 3 ? s_tabs[view] : csym_emptyname;
}

void jinspector_selectview(t_jinspector *x, long view)
{
    // 4 shows the category chosen last, since x->category is left as it is.
    if (x && view >= 0 && view <= 4)
        show_view(x, view);
}

void jinspector_selectcategory(t_jinspector *x, symbol *name)
{
    if (!x || !name)
        return;
    // The names of tabs are tested first, so a category that carries a tab's name opens the tab.
    // View 1 answers to "Common" as well as to its current name.
    if (name == s_tabs[0])
        show_view(x, 0);
    else if (name == s_tabs[4] || name == jinspector_viewname(x, 1))
        show_view(x, 1);
    else if (name == s_tabs[2])
        show_view(x, 2);
    else if (name == s_tabs[3])
        show_view(x, 3);
    else {
        // Must be set before show_view, because jinspector_category_filter reads it.
        x->category = name;
        show_view(x, 4);
        remember_tab(x, name);
    }
}

void jinspector_setsearch(t_jinspector *x, symbol *text)
{
    if (!x)
        return;
    x->searchtext = text ? text : csym_emptyname;
    show_view(x, x->view);
}

/* ---- Editing ---- */
void jinspector_value_beginchange(t_jinspector *x, symbol *, t_attreditor *e)
{
    // Ignored during a rebuild, when cells close because their rows go.
    if (!x || x->rebuilding || !e)
        return;
    // Lets jinspector_value_endchange know that a begin was really accepted, so no transaction is
    // ended that was not begun.
    x->changing = 1;
    // A row that had no value when it was made gets its revert copy before the first edit, while
    // the old value can still be read.
    if (!e->revertcount && objectlist_count(e->list) == 1) {
        std::vector<atom> v = value_of(first_of(e), e->name);
        if (!v.empty() && (e->revert = (atom *)sysmem_newptr((long)(v.size() * sizeof(atom)))) != nullptr) {
            std::copy(v.begin(), v.end(), e->revert);
            e->revertcount = (long)v.size();
        }
    }
    t_jpatchercontroller *c = controller_of(x);
    if (!c)
        return;
    // The two cases here and the two in jinspector_value_endchange must stay alike, or a
    // transaction would stay open or be ended without a start. An inspectee that is neither box
    // nor patcher has no transaction.
    if (x->boxtarget)
        jpatchercontroller_begintransaction(c, "attrchange");
    else if (object_classname(objectlist_getfirst(x->inspectees)) == csym_jpatcher)
        jpatchercontroller_begintransaction(c, "patcherattrchange");
}

void jinspector_value_setvalue(t_jinspector *x, symbol *col, t_attreditor *e, long argc, atom *argv)
{
    // Zero atoms are accepted, but a count above 0 needs an array.
    if (!x || x->rebuilding || !e || argc < 0 || (argc > 0 && !argv))
        return;
    long k = 0, o = 0;
    symbol *l = nullptr;
    // The kind, options and label are not used. What remains of the call is that it refreshes
    // e->filekind.
    jinspector_value_rowcomponent(x, col, e, &k, &o, &l);
    // For boxes the controller makes the change, inside the transaction begun before. Otherwise
    // the objects are set directly and the listener, if any, is told the attribute's name.
    t_jpatchercontroller *c = x->boxtarget ? controller_of(x) : nullptr;
    if (c) {
        objectlist_setattr(e->list, e->name, c, argc, argv);
    } else {
        objectlist_attr_setvalueof(e->list, e->name, argc, argv);
        if (x->listener)
            object_notify(x->listener, sym("inspectorchange"), e->name);
    }
}

void jinspector_value_endchange(t_jinspector *x, symbol *, t_attreditor *e)
{
    if (!x || !x->changing)
        return;
    t_jpatchercontroller *c = controller_of(x);
    if (c && x->boxtarget) {
        // Must be asked before the transaction ends, as there is no current one afterwards. The
        // objects are redrawn just when something was really changed.
        long empty = jpatchercontroller_currenttransactionisempty(c);
        jpatchercontroller_endtransaction(c);
        if (!empty)
            objectlist_redraw(x->inspectees);
    } else if (c && object_classname(objectlist_getfirst(x->inspectees)) == csym_jpatcher) {
        jpatchercontroller_endtransaction(c);
    }
    if (e && e->shown && x->dv)
        jdataview_redrawrow(x->dv, e);
    // Cleared last, so a second end without a new begin does nothing.
    x->changing = 0;
}

static void whole_change(t_jinspector *x, t_attreditor *e, long argc, atom *argv)
{
    // Puts a change made by a tool through the same three steps as an edit in a cell. With no
    // atoms it opens and closes an empty transaction, which redraws no inspectee.
    jinspector_value_beginchange(x, sym("value"), e);
    if (argc > 0)
        jinspector_value_setvalue(x, sym("value"), e, argc, argv);
    jinspector_value_endchange(x, sym("value"), e);
}

void jinspector_tool_revert(t_jinspector *x, t_attreditor *e)
{
    if (!x || !e || !e->revertcount)
        return;
    // A copy of its own, so the atoms handed on do not depend on the editor keeping its revert
    // array.
    std::vector<atom> v(e->revert, e->revert + e->revertcount);
    whole_change(x, e, (long)v.size(), v.data());
}

void jinspector_tool_settofrozenvalue(t_jinspector *x, t_attreditor *e)
{
    if (!x || !e)
        return;
    std::vector<atom> v;
    // Stops at the first object with a frozen value and gives that value to the whole list: if the
    // first object has none and the second is frozen at 12, both become 12.
    for (long i = 0; i < objectlist_count(e->list) && v.empty(); i++) {
        object *o = e->list->objects[i];
        long n = 0;
        atom *av = nullptr;
        if (object_attr_frozen(o, e->name) && object_attr_getvalueof_frozen(o, e->name, 1, &n, &av) == 0 && av) {
            v.assign(av, av + n);
            sysmem_freeptr(av);
        }
    }
    whole_change(x, e, (long)v.size(), v.data());
}

/* The value the defaults give the first object of the list that has one; empty when none has. */
static std::vector<atom> named_default(t_attreditor *e)
{
    std::vector<atom> v;
    for (long i = 0; i < objectlist_count(e->list) && v.empty(); i++) {
        long n = 0;
        atom *av = nullptr;
        char owned = 0;
        // The defaults may lend the atoms or hand them over; owned says which, and lent ones must
        // not be freed.
        if (defaults_attr_getvalueof(e->list->objects[i], e->name, &n, &av, &owned) == PLIX_ERR_NONE && av) {
            v.assign(av, av + n);
            if (owned)
                sysmem_freeptr(av);
        }
    }
    return v;
}

void jinspector_tool_settonamedvalue(t_jinspector *x, t_attreditor *e)
{
    if (!x || !e)
        return;
    // Writes the default as a value of the object, while jinspector_tool_default lets styled
    // objects inherit it again.
    std::vector<atom> v = named_default(e);
    whole_change(x, e, (long)v.size(), v.data());
}

void jinspector_tool_default(t_jinspector *x, t_attreditor *e)
{
    if (!x || !e || objectlist_count(e->list) == 0)
        return;
    t_jpatchercontroller *c = controller_of(x);
    // When all objects have a style, the attribute is set back to inherited and no value is
    // stored. This needs a controller; without one, or without a style, the default value is
    // written instead.
    if (objectlist_allhavestyle(e->list) && c) {
        jinspector_value_beginchange(x, sym("value"), e);
        objectlist_setinherited(e->list, e->name, c, 1);
        jinspector_value_endchange(x, sym("value"), e);
        return;
    }
    std::vector<atom> v = named_default(e);
    if (!v.empty())
        whole_change(x, e, (long)v.size(), v.data());
}

t_plixerr jinspector_copy(t_jinspector *x, t_attreditor *e)
{
    if (!x || !e)
        return PLIX_ERR_GENERIC;
    // Text selected inside a cell has priority, and then the text is copied and not the attribute.
    if (x->dv && jdataview_numviews(x->dv) > 0 && jdataview_iscelltextselected(x->dv, 0)) {
        jdataview_cellcopy(x->dv);
        return PLIX_ERR_NONE;
    }
    std::vector<atom> v = value_of(first_of(e), e->name);
    // The clipboard gets a dictionary "attributes" that holds one entry under the attribute's
    // name; jinspector_paste looks for just that shape.
    t_dictionary *inner = dictionary_new();
    t_dictionary *outer = dictionary_new();
    if (!inner || !outer) {
        if (inner)
            object_free(inner);
        if (outer)
            object_free(outer);
        return PLIX_ERR_OUT_OF_MEM;
    }
    // A dictionary value is cloned, because the inner dictionary takes over what is added and is
    // freed with it, while the object keeps its own.
    if (v.size() == 1 && atomisdictionary(&v[0]))
        dictionary_appenddictionary(inner, e->name, (object *)dictionary_clone((t_dictionary *)atom_getobj(&v[0])));
    else
        dictionary_appendatoms(inner, e->name, (long)v.size(), v.data());
    // From here the inner dictionary belongs to the outer one, so the end of the method frees the
    // outer one alone.
    dictionary_appenddictionary(outer, sym("attributes"), (object *)inner);
    t_plixerr err = PLIX_ERR_GENERIC;
    if (object *clip = (object *)object_new(csym_nobox, csym_clipboard)) {
        err = (t_plixerr)(t_ptr_int)object_method(clip, csym_fromdictionary, outer);
        object_free(clip);
    } else {
        object_error((object *)x, "copy attribute: the clipboard is not available yet");
    }
    object_free(outer);
    return err;
}

t_plixerr jinspector_paste(t_jinspector *x, t_attreditor *e)
{
    if (!x || !e)
        return PLIX_ERR_GENERIC;
    object *clip = (object *)object_new(csym_nobox, csym_clipboard);
    if (!clip) {
        object_error((object *)x, "paste attribute: the clipboard is not available yet");
        return PLIX_ERR_GENERIC;
    }
    t_dictionary *d = nullptr;
    t_plixerr err = (t_plixerr)(t_ptr_int)object_method(clip, csym_todictionary, &d);
    object_free(clip);
    object *attrs = nullptr;
    // The entry must bear this row's own name: a copied "fontsize" can be pasted on a "fontsize"
    // row and on no other. The inner dictionary belongs to d and is not freed separately.
    if (!err && d && dictionary_getdictionary(d, sym("attributes"), &attrs) == PLIX_ERR_NONE && attrs &&
        dictionary_hasentry((t_dictionary *)attrs, e->name)) {
        // Applies the entry to all objects of the row's list, not just to the first.
        objectlist_apply(e->list, e->name, (t_dictionary *)attrs);
        if (e->shown && x->dv)
            jdataview_redrawrow(x->dv, e);
    } else {
        // What the clipboard holds is no attribute of this row: refused, nothing changes.
        object_error((object *)x, "paste attribute: the clipboard holds no %s", e->name->s_name);
        err = PLIX_ERR_GENERIC;
    }
    if (d)
        object_free(d);
    return err;
}

void jinspector_tool_addinstance(t_jinspector *x)
{
    if (!x || objectlist_count(x->inspectees) == 0)
        return;
    char name[64];
    // The counter starts at 1, so the names run untitled_attr_1, untitled_attr_2 and so on within
    // one inspector.
    std::snprintf(name, sizeof(name), "untitled_attr_%ld", x->instancecounter++);
    t_jpatchercontroller *c = controller_of(x);
    if (c)
        jpatchercontroller_begintransaction(c, "attrchange");
    // Added to all inspectees, in one transaction when there is a controller. The row is made
    // after that, as an editor reads the attribute when it is created.
    objectlist_addattr(x->inspectees, sym(name), csym_atom, 0, 0, nullptr);
    if (c)
        jpatchercontroller_endtransaction(c);
    attreditor_new(x, x->inspectees, sym(name), 0, 0);
    show_view(x, x->view);
}

void jinspector_tool_removeinstance(t_jinspector *x, t_attreditor *e)
{
    if (!x || !e)
        return;
    // Just attributes added to the instance can be removed; those of the class are refused.
    object *f = objectlist_getfirst(x->inspectees);
    if (!f || !object_attr_attr_getlong(f, e->name, sym("instanceattr")))
        return;
    // The name is taken out first, because deleting the attribute may already drop the editor
    // through jinspector_attr_deleted. The call at the end then finds no entry and does nothing.
    symbol *name = e->name;
    t_jpatchercontroller *c = controller_of(x);
    if (c)
        jpatchercontroller_begintransaction(c, "attrchange");
    objectlist_deleteattr(x->inspectees, name);
    if (c)
        jpatchercontroller_endtransaction(c);
    drop_editor(x, name);
}

void jinspector_name_setvalue(t_jinspector *x, symbol *, t_attreditor *e, long argc, atom *argv)
{
    if (!x || x->rebuilding || !e || argc < 1 || !argv || atom_gettype(argv) != A_SYM)
        return;
    symbol *nn = atom_getsym(argv), *old = e->name;
    if (nn == old || nn == csym_emptyname || jinspector_editor(x, nn))
        return;   // a name another row holds would be overwritten: refused
    // As in removing, the attribute must be one added to the instance.
    object *f = objectlist_getfirst(x->inspectees);
    if (!f || !object_attr_attr_getlong(f, old, sym("instanceattr")))
        return;
    atom names[2];
    atom_setsym(names, old);
    atom_setsym(names + 1, nn);
    // Sent while the old attribute still exists, with the old name first and the new one second.
    objectlist_notify(e->list, sym("attr_renamed"), names);
    // Read before the old attribute is deleted: renaming means adding the new name with this value
    // and then deleting the old one, both in one transaction.
    std::vector<atom> v = value_of(first_of(e), old);
    t_jpatchercontroller *c = controller_of(x);
    if (c)
        jpatchercontroller_begintransaction(c, "attrchange");
    objectlist_addattr(x->inspectees, nn, csym_atom, 0, (long)v.size(), v.data());
    objectlist_deleteattr(e->list, old);
    if (c)
        jpatchercontroller_endtransaction(c);
    // The editor moves to the new key and is not freed. Key and name field must change together,
    // as check_view asserts, and the record is fetched again because the old one went with the old
    // attribute.
    x->rows->editors.erase(old);
    x->rows->editors[nn] = e;
    e->name = nn;
    e->attr = object_attr_get(first_of(e), nn);
    if (e->shown && x->dv)
        jdataview_redrawrow(x->dv, e);
}

/* ---- Recent attributes ---- */
void jinspector_addrecent(object *o, symbol *attrname, long boxattr)
{
    // Attributes that cannot be inspected have no row to show, so they take up no room in the
    // lists.
    if (!o || !attrname || !object_attr_inspectable(o, attrname))
        return;
    if (boxattr)
        recent_push(recent_box(), attrname, RECENT_BOX);
    else
        recent_push(recent_classes()[object_classname(o)], attrname, RECENT_CLASS);
}

long jinspector_recent_count(symbol *classname)
{
    // A null class name stands for the list of box attributes. jinspector_recent_get follows the
    // same rule.
    if (!classname)
        return (long)recent_box().size();
    auto it = recent_classes().find(classname);
    return it == recent_classes().end() ? 0 : (long)it->second.size();
}

symbol *jinspector_recent_get(symbol *classname, long n)
{
    const std::deque<symbol *> *d = &recent_box();
    if (classname) {
        auto it = recent_classes().find(classname);
        if (it == recent_classes().end())
            return nullptr;
        d = &it->second;
    }
    // Position 0 is the newest. A position outside the list gives null.
    return n >= 0 && n < (long)d->size() ? (*d)[(size_t)n] : nullptr;
}

symbol *jinspector_boxtab(object *o)
{
    object *so = nullptr;
    if (!o || object_obex_lookup(o, sym("inspector_tab"), &so) != PLIX_ERR_NONE || !so)
        return nullptr;
    // The object's table can hold any object under a name, so the class is tested before the cast.
    return object_classname(so) == sym("symobject") ? ((t_symobject *)so)->sym : nullptr;
}

symbol *jinspector_classtab(symbol *classname)
{
    auto it = class_tabs().find(classname);
    return it == class_tabs().end() ? nullptr : it->second;
}

void jinspector_recent_clear(void)
{
    // The tabs remembered per class and per object are kept.
    recent_box().clear();
    recent_classes().clear();
}

t_plixerr jinspector_saverecent(short path)
{
    t_dictionary *d = dictionary_new();
    if (!d)
        return PLIX_ERR_OUT_OF_MEM;
    // Writes one list as an array of symbols, newest first, under the given key.
    auto put = [d](symbol *key, const std::deque<symbol *> &list) {
        std::vector<atom> av(list.size());
        for (size_t i = 0; i < list.size(); i++)
            atom_setsym(&av[i], list[i]);
        dictionary_appendatoms(d, key, (long)av.size(), av.data());
    };
    if (!recent_box().empty())
        put(sym("jboxattr"), recent_box());
    for (auto &kv : recent_classes())
        if (!kv.second.empty() && kv.first != sym("jboxattr"))
            put(kv.first, kv.second);
    t_plixerr err = dictionary_write(d, "inspector_recent.plixpref", path);
    object_free(d);
    return err;
}

t_plixerr jinspector_loadrecent(short path)
{
    t_dictionary *d = nullptr;
    t_plixerr err = dictionary_read("inspector_recent.plixpref", path, &d);
    if (err || !d)
        return err ? err : (t_plixerr)PLIX_ERR_GENERIC;
    long nkeys = 0;
    symbol **keys = nullptr;
    if (dictionary_getkeys_ordered(d, &nkeys, &keys) == PLIX_ERR_NONE && keys) {
        for (long k = 0; k < nkeys; k++) {
            long ac = 0;
            atom *av = nullptr;
            if (dictionary_getatoms(d, keys[k], &ac, &av) != PLIX_ERR_NONE || !av)
                continue;
            bool box = keys[k] == sym("jboxattr");
            // The same key decides here which list an entry belongs to. The names are added to
            // what the lists already hold.
            auto &list = box ? recent_box() : recent_classes()[keys[k]];
            // A stored array c b a is pushed as a, b, c, and recent_push turns this back into c b
            // a. If there are more names than room, the oldest drop out.
            for (long i = ac - 1; i >= 0; i--)   // oldest first, so that the newest ends in front
                if (atom_gettype(av + i) == A_SYM && atom_getsym(av + i) != csym_emptyname)
                    recent_push(list, atom_getsym(av + i), box ? RECENT_BOX : RECENT_CLASS);
        }
        sysmem_freeptr(keys);
    }
    object_free(d);
    return PLIX_ERR_NONE;
}

void jinspector_prefsclient(long code, short path)
{
    // Code 1 loads and code 2 saves; other codes are ignored.
    if (code == 1)
        jinspector_loadrecent(path);
    else if (code == 2)
        jinspector_saverecent(path);
}

/* ---- Making ---- */
t_jinspector *jinspector_make(t_jpatcher *host, long count, object **objects, long boxtarget)
{
    return jinspector_make_text(host, count, objects, boxtarget, 0, nullptr);
}

t_jinspector *jinspector_make_text(t_jpatcher *host, long count, object **objects, long boxtarget, long others,
                                   const char *text)
{
    // Done before anything else, so no caller has to set up the class first.
    jinspector_initclass();
    // A set s_pending means that another inspector is being made right now; a nested make would
    // take over its objects, so it is refused.
    if (!host || count <= 0 || !objects || s_pending)
        return nullptr;
    pending live;
    live.boxtarget = boxtarget;
    for (long i = 0; i < count; i++) {
        object *o = objects[i];
        // Only what the box registry vouches for is read; with others, a caller's own live object (the patcher
        // or the application object it holds) passes on its header's marker.
        if (o && (jbox_islive(o) || (others && o->o_magic == OB_MAGIC)))
            live.objects.push_back(o);
    }
    // Entries that failed the test above were left out silently; an inspector is made if at least
    // one is left.
    if (live.objects.empty())
        return nullptr;
    // The given text replaces the default rectangle as a whole, so it has to bring its own.
    t_dictionary *box = dictionary_sprintf("@plixclass inspector %s",
                                           text && text[0] ? text : "@patching_rect 0. 0. 200. 200.");
    t_dictionary *wrapped = dictionary_new();
    if (!box || !wrapped) {
        if (box)
            object_free(box);
        if (wrapped)
            object_free(wrapped);
        return nullptr;
    }
    // The outer dictionary now owns the inner one, so a single free below releases both.
    dictionary_appenddictionary(wrapped, csym_box, (object *)box);
    // Set for this one call and reset straight after it, because live ends with this method. The
    // constructor copies what it needs.
    s_pending = &live;
    object *b = newobject_fromdictionary((object *)host, wrapped);
    s_pending = nullptr;
    object_free(wrapped);
    return (t_jinspector *)b;
}

void jinspector_initclass(void)
{
    // The set-up runs once; later calls return here.
    if (s_inspector_class)
        return;
    s_tabs[0] = gensym_tr("Basic");
    s_tabs[1] = gensym_tr("Layout");
    s_tabs[2] = gensym_tr("Recent");
    char all[32];
    // The marker after the word is part of the symbol. Code that wants to know the All tab must
    // compare with s_tabs[3], not with a symbol made from the word alone.
    std::snprintf(all, sizeof(all), "%s \xE2\x96\xBE", gensym_tr("All")->s_name);
    s_tabs[3] = gensym(all);
    s_tabs[4] = gensym_tr("Common");

    // Without a constructor: editors are made by attreditor_new through object_alloc.
    plixclass *ae = class_new("attreditor", nullptr, PLIX_METHOD(attreditor_free), (long)sizeof(t_attreditor),
                              nullptr, 0, 0);
    class_addmethod(ae, PLIX_METHOD(attreditor_getname), "getname", A_CANT, 0);
    class_addmethod(ae, PLIX_METHOD(attreditor_changed), "changed", A_CANT, 0);
    class_register(csym_nobox, ae);
    s_attreditor_class = ae;

    plixclass *c = class_new("inspector", PLIX_METHOD(jinspector_new), PLIX_METHOD(jinspector_free),
                             (long)sizeof(t_jinspector), nullptr, A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, JBOX_COLOR | JBOX_FONTATTR | 0x100000);   // the box's font and colour attributes
    // The text is the message by which the data view, a column or the patcher finds the method.
    // The constructor uses several of them, so a name changed here must be changed there too.
    struct {
        method m;
        const char *name;
    } const cant[] = {
        {PLIX_METHOD(jinspector_notify), "notify"},
        {PLIX_METHOD(jinspector_getcelltext), "getcelltext"},
        {PLIX_METHOD(jinspector_getcelltextlength), "getcelltextlength"},
        {PLIX_METHOD(jinspector_getcellvalue), "getcellvalue"},
        {PLIX_METHOD(jinspector_getcellmenu), "getcellmenu"},
        {PLIX_METHOD(jinspector_getcellcolor), "getcellcolor"},
        {PLIX_METHOD(jinspector_getrowobject), "getrowobject"},
        {PLIX_METHOD(jinspector_value_rowcomponent), "value_rowcomponent"},
        {PLIX_METHOD(jinspector_name_rowcomponent), "name_rowcomponent"},
        {PLIX_METHOD(jinspector_value_beginchange), "value_beginchange"},
        {PLIX_METHOD(jinspector_value_setvalue), "value_setvalue"},
        {PLIX_METHOD(jinspector_value_endchange), "value_endchange"},
        {PLIX_METHOD(jinspector_name_setvalue), "name_setvalue"},
        {PLIX_METHOD(jinspector_sortdata), "sortdata"},
        {PLIX_METHOD(jinspector_name_sort), "name_sort"},
        {PLIX_METHOD(jinspector_selectview), "selectview"},
        {PLIX_METHOD(jinspector_selectcategory), "selectcategory"},
        {PLIX_METHOD(jinspector_name_textcolor), "name_textcolor"},
        {PLIX_METHOD(jinspector_name_textstyle), "name_textstyle"},
        {PLIX_METHOD(jinspector_getcellindentlevel), "getcellindentlevel"},
        {PLIX_METHOD(jinspector_getcellfilterval), "getcellfilterval"},
        {PLIX_METHOD(jinspector_doubleclick), "doubleclick"},
        {PLIX_METHOD(jinspector_editattr), "editattr"},
        {PLIX_METHOD(jinspector_getselected), "getselected"},
        {PLIX_METHOD(jinspector_attr_added), "attr_added"},
        {PLIX_METHOD(jinspector_attr_deleted), "attr_deleted"},
        {PLIX_METHOD(jinspector_newpatcherview), "newpatcherview"},
        {PLIX_METHOD(jinspector_getcelldescription), "getcelldescription"},
        {PLIX_METHOD(jinspector_selected), "selected"},
        {PLIX_METHOD(jinspector_unselected), "unselected"},
        {PLIX_METHOD(jinspector_getcellunits), "getcellunits"},
        {PLIX_METHOD(jinspector_setcellunits), "setcellunits"},
        {PLIX_METHOD(jinspector_getcellunitsyms), "getcellunitsyms"},
        {PLIX_METHOD(jinspector_getcellfiletypes), "getcellfiletypes"},
        {PLIX_METHOD(jinspector_freepatcherview), "freepatcherview"},
        {PLIX_METHOD(jinspector_cell_clue), "cell_clue"},
        {PLIX_METHOD(jinspector_getfonttarget), "getfonttarget"},
        {PLIX_METHOD(jinspector_columnheaderclue), "columnheaderclue"},
    };
    for (auto &m : cant)
        class_addmethod(c, m.m, m.name, A_CANT, 0);
    // The offset is picked by name, and the last one is taken for anything not matched before. A
    // name added to this list needs its own test, or it would share the storage of attrvisible.
    for (auto *n : {"showsaveable", "savelasttab", "attrvisible"})
        if (object *a = attr_offset_new(n, csym_char, 0,  nullptr, nullptr,
                                        !std::strcmp(n, "showsaveable") ? (long)offsetof(t_jinspector, showsaveable)
                                        : !std::strcmp(n, "savelasttab") ? (long)offsetof(t_jinspector, savelasttab)
                                                                         : (long)offsetof(t_jinspector, attrvisible)))
            class_addattr(c, a);
    // The two row colours: a theme colour linked to either reaches the table's rows at once.
    for (const char *n : {"frgba", "brgba"})
        if (object *a = attr_offset_array_new(n, csym_float64, 4, 0, nullptr, PLIX_METHOD(set_rowcolour), 0,
                                              !std::strcmp(n, "frgba") ? (long)offsetof(t_jinspector, frgba)
                                                                       : (long)offsetof(t_jinspector, brgba)))
            class_addattr(c, a);
    if (object *a = attr_offset_new("cluelookupattr", csym_char, 0, nullptr, nullptr,
                                    (long)offsetof(t_jinspector, cluelookupattr)))
        class_addattr(c, a);
    if (object *a = attr_offset_new("clueclass", csym_symbol, 0, nullptr, nullptr,
                                    (long)offsetof(t_jinspector, clueclass)))
        class_addattr(c, a);
    class_register(csym_box, c);
    // Set at the very end, since a non-null value makes later calls return at once.
    s_inspector_class = c;
}

long jinspector_islive(t_jinspector *x)
{
    // Compares the address with the table and does not read x, so it can be asked about an
    // inspector that is already freed.
    return x && s_liveinspectors->count(x) ? 1 : 0;
}

long attreditor_cluefromobjref(t_attreditor *e, char **title, char **text)
{
    object *o = first_of(e);
    std::string t = str_tr("No reference description available");
    // The title starts as the bare attribute name and becomes the label when there is an object to
    // ask.
    std::string head = e && e->name ? e->name->s_name : "";
    long found = -1;
    if (o && e->name) {
        head = object_attr_getlabel(o, e->name)->s_name;
        // Box attributes are described under the class "jbox", all others under the object's own
        // class.
        symbol *cls = object_attr_jboxattr(o, e->name) ? sym("jbox") : object_classname(o);
        t_dictionary *info = cls ? refpage_classinfo_get(csym_box, cls) : nullptr;
        object *attrs = nullptr, *entry = nullptr;
        if (info && dictionary_getdictionary(info, sym("attributes"), &attrs) == PLIX_ERR_NONE && attrs)
            dictionary_getdictionary((t_dictionary *)attrs, e->name, &entry);
        // Answers 0 when a description was found. On -1 the title and the stand-by sentence are
        // still delivered, so the caller has two texts to release either way.
        if (const char *d = ref_text((t_dictionary *)entry, "description")) {
            t = d;
            found = 0;
        }
    }
    if (title)
        *title = sysmem_copy(head);
    if (text)
        *text = sysmem_copy(t);
    return found;
}

void jinspector_cell_clue(t_jinspector *x, symbol *col, t_attreditor *e, char **headline, char **text,
                          long *ismessage, long *isusertext)
{
    if (headline)
        *headline = nullptr;
    if (text)
        *text = nullptr;
    // Both results are null by now, which means no clue. The "tool" column has none.
    if (!x || !e || !headline || !text || col == sym("tool"))
        return;
    char *title = nullptr, *body = nullptr;
    const long found = attreditor_cluefromobjref(e, &title, &body);
    // With no description found and cluelookupattr set, the answer changes its meaning: the
    // headline becomes a class name and the text the attribute's name, and *ismessage is 1 to say
    // so.
    if (found != 0 && x->cluelookupattr && x->clueclass && x->clueclass != csym_emptyname) {
        // The two texts made above are not delivered on this path, so they are released before the
        // results are replaced.
        sysmem_freeptr(title);
        sysmem_freeptr(body);
        *headline = sysmem_copy(x->clueclass->s_name);
        *text = sysmem_copy(e->name->s_name);
        if (ismessage)
            *ismessage = 1;
        return;
    }
    *headline = title;
    *text = body;
    if (ismessage)
        *ismessage = 0;
    if (isusertext)
        *isusertext = 0;
}

void jinspector_tabdrag(void *arg, object *tabbox, symbol *tabname, double offset)
{
    assert(systhread_ismainthread());
    auto *x = (t_jinspector *)arg;
    // The argument may be an inspector that has gone meanwhile, so its address is tested before
    // any field is read.
    if (!jinspector_islive(x))
        return;
    // 1.
    if (!tabname) {
        // The drag has left the tabs; the next time it reaches All the popup may show at once.
        x->popuptime = 0;
        return;
    }
    if (tabname != s_tabs[3])
        return;
    // 2. A popup shown within the last second (or showing now) is not shown again by the same drag.
    const unsigned long now = systime_ms();
    // 1 means that a popup is showing now. Otherwise the value is the time it closed: closed at
    // 5000, a call at 5900 is ignored and one at 6100 shows it again.
    if (x->popuptime == 1 || (x->popuptime && now - x->popuptime <= 1000))
        return;
    x->popuptime = 1;
    // 3. The categories of the view, in ascending order, numbered from 1.
    std::vector<std::string> cats, texts;
    std::vector<t_jsurface *> icons;
    // Names are copied out of the map, since the sections may be rebuilt while the menu is open.
    // The copies also fix which number means which category.
    for (auto &kv : x->rows->sections) {
        cats.push_back(kv.first);
        std::string name;
        svgless(kv.first, &name);
        texts.push_back(name);
        icons.push_back(kv.first.find(".svg") != std::string::npos ? category_icon(kv.first) : nullptr);
    }
    // Collected after texts is complete. Adding a string can move the others in memory, and
    // pointers taken earlier would then point nowhere.
    std::vector<const char *> ptrs;
    for (auto &t : texts)
        ptrs.push_back(t.c_str());
    // 4. Below the tab box from the tab's left edge on.
    const long serial = x->serial;
    const long chosen = g_jinspector_seams.categorymenu((long)ptrs.size(), ptrs.data(), icons.data(), tabbox, offset);
    // The menu ran a loop of its own: the inspector may have gone with its window meanwhile.
    auto live = s_liveinspectors->find(x);
    if (live == s_liveinspectors->end() || live->second != serial)
        return;
    // 5.
    if (chosen >= 1 && chosen <= (long)cats.size()) {
        // The menu counts from 1 and the vector from 0, so choice 2 is cats[1]. Choices outside
        // the range, such as none, change nothing.
        x->popupchoice = gensym(cats[(size_t)chosen - 1].c_str());
        // The section is opened later by popup_open from the queue, not inside this drag.
        qelem_set((t_qelem *)x->popupqelem);
    }
    // 6.
    x->popuptime = systime_ms();
    if (x->popuptime <= 1)
        x->popuptime = 2;   // 0 and 1 mean none and showing
}

} // extern "C"
