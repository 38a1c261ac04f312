/*
** The file-browser panel (patcherbrowser.h). Invariants: a panel is in the registry under its target from
** its opening until its free; `extra` is never null (a new empty dictionary at creation, replaced only by an
** owner's answer); `savedsel` is set only together with a non-zero `savedselcount` and freed once; the tab
** memory holds copies, never the panel's own dictionaries; the "__patcherbrowser__" symbol names the panel only
** while it makes its result boxes; a dragger the panel hands to a drag is freed once, by the panel, when the
** live drag no longer holds it or with the panel.
*/
#include "ui/windows/filebrowser/patcherbrowser.h"
#include "ui/windows/filebrowser/browserlabel.h"
#include "ui/windows/console/SearchRowStandIns.h"
#include "ui/windows/frame/PatcherFrameClickScreenComponent.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/window/PlixTopLevelWindow.h"


#include "browser/categories/browsermodel.h"
#include "browser/registry/categoryowner.h"
#include "data/boxtext/boxtext.h"
#include "data/translate/translate.h"
#include "graphics/jgraphics_types.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/charset.h"
#include "kernel/text/strutils.h"
#include "kernel/threads/systhread.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "kernel/objects/obex.h"
#include "ui/services/commands/commands.h"
#include "ui/services/popup/jpopupmenu.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/window/jwind.h"

#include <cassert>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

// A named namespace: the layer compiles its sources in batches, where every source's anonymous names meet.
namespace patcherbrowser_detail {

// One panel per target view. The boxes inside the panel's patcher call back into the pb_ handlers,
// which read rows and tabs from these fields and ask `owner` for whatever depends on the category.
// `owner`, `model` and `tabsdict` are borrowed and are not freed with the panel, while `extra`,
// `savedsel` and the draggers in `handed` are its own.
struct t_patcherbrowser {
    object ob;
    // Null once the panel's window has been closed, while the panel itself can live on in the
    // registry; patcherbrowser_open uses this to tell a showing panel from a leftover one.
    object *panelpatcher;
    object *panelview;
    object *target;
    object *labelbox;
    object *resultsbox;
    // Null when the view is not the plain list or when the owner lays out its own filter tabs;
    // initquery then asks the owner directly for its dictionary.
    object *tabbox;
    object *searchfield;
    object *detailsbox;
    symbol *category;
    // Never null: it starts as the empty symbol, and a null search text from a notification is
    // turned into that symbol. handoff relies on this when it reads the name without a check.
    symbol *searchtext;
    object *divider;
    symbol *classnamespace;
    object *dblistener;
    object *gridlabel, *gridmark, *gridarea, *listlabel, *listmark, *listarea;
    // The model's latest answer, kept by pointer from the "results" notification and not freed
    // here. It is null until the first answer, and the row functions then report no rows.
    t_dictionary *resultsdict;
    t_dictionary *extra;
    object *owner;
    // Holds a "tabs" array of dictionaries, each with a "label" and, where it has them,
    // "subcategories".
    t_dictionary *tabsdict;
    long savedselcount;
    atom *savedsel;
    // Index into the selected tab's "subcategories". With 0 the tab's row shows its label alone,
    // and with a higher index the subcategory's name follows it.
    long subcategory;
    // A subcategory waiting for the next tab selection, or -1 for none. pb_filtertab_itemselected
    // uses it once and sets it back to -1.
    long pendingsubcategory;
    // Set when the panel has been narrowed instead of freed; the next "mouseup" then frees it.
    char shrunk;
    char viewcontrolrow;
    // 1 while the subcategory menu is up, so that a click on the click screen does not free the
    // panel underneath the running menu.
    char popupopen;
    symbol *menucommand; // the command checked while the panel is open: its own, never the category's field
    object *model;
    char opening; // its window is being shown: the activation that brings is its own
    std::vector<object *> *handed; // the draggers handed to the results' drags, which only borrow them
};

// What a result row becomes when it is dragged or inserted. `panel` is a plain pointer that
// dragger_getname follows, which is why pb_free releases the draggers in `handed` before anything
// else.
struct t_browserdragger {
    object ob;
    t_patcherbrowser *panel;
    long row;
    // Published as the attribute "dragrole" through its offset in this struct, so its type has to
    // stay a symbol.
    symbol *kind;
    symbol *filename;
};

plixclass *s_class = nullptr;
plixclass *s_draggerclass = nullptr;
t_hashtab *s_registry = nullptr; // target view -> panel, by the view's address as a symbol-free key
t_dictionary *s_tabmemory = nullptr;
t_browsermodel *s_model = nullptr; // shared by every panel, for the run

// The symbol the result boxes are given as @controllername. constructresults points its s_thing at
// the panel for the length of the creation, so the name leads to the right panel even with several
// of them open.
symbol *ps_controller()
{
    return gensym("__patcherbrowser__");
}

// The registry's key of a view: its address, as text no user can type into a symbol by chance.
symbol *target_key(object *target)
{
    char buf[64];
    std::snprintf(buf, sizeof buf, "#patcherbrowser_%p", (void *)target);
    return gensym(buf);
}

// The checked cast for objects that come from outside: null or an object of another class gives
// null, so the exported functions can be called with either.
t_patcherbrowser *pb(object *o)
{
    return o && object_classname(o) == gensym("patcherbrowser") ? (t_patcherbrowser *)o : nullptr;
}

// Gives the empty symbol rather than null when there is no owner or no value, so callers may
// compare it or read s_name directly.
symbol *owner_sym(t_patcherbrowser *x, const char *attr)
{
    symbol *s = x->owner ? object_attr_getsym(x->owner, gensym(attr)) : nullptr;
    return s ? s : csym_emptyname;
}

// Gives 0 without an owner. For "detailsheight" that means the layout puts the details box out of
// sight.
long owner_long(t_patcherbrowser *x, const char *attr)
{
    return x->owner ? (long)object_attr_getlong(x->owner, gensym(attr)) : 0;
}

// Asks whether the owner has a method before it is called. The optional parts of a category, such
// as its own tab layout or the view control, are switched on by this test alone.
bool owner_answers(t_patcherbrowser *x, const char *msg)
{
    return x->owner && zgetfn(x->owner, gensym(msg));
}

// Starts from opaque black, which is what the caller gets if the lookup leaves the colour
// untouched.
t_jrgba colour(const char *id)
{
    t_jrgba c = {0, 0, 0, 1};
    jcolor_getcolor(gensym(id), &c, nullptr);
    return c;
}

/* ---- rows and tabs ---- */

long rows_of(t_dictionary *d, const char *key, atom **av)
{
    t_atomarray *rows = nullptr;
    long ac = 0;
    *av = nullptr;
    if (!d || dictionary_getatomarray(d, gensym(key), (object **)&rows) != PLIX_ERR_NONE || !rows)
        return 0;
    atomarray_getatoms(rows, &ac, av);
    return ac;
}

// Bounds and type are both checked: with 3 entries, indexes 0 to 2 can give a dictionary, while
// -1, 3 or an entry that is no object gives null.
t_dictionary *nth(t_dictionary *d, const char *key, t_atom_long n)
{
    atom *av = nullptr;
    const long ac = rows_of(d, key, &av);
    if (n < 0 || n >= ac || atom_gettype(av + n) != A_OBJ)
        return nullptr;
    return (t_dictionary *)atom_getobj(av + n);
}

t_dictionary *row_of(t_patcherbrowser *x, t_atom_long n)
{
    return nth(x->resultsdict, "results", n);
}

// Accepts a null dictionary, so the result of row_of or nth can be passed on without a test; a
// missing entry and a missing row both come back as null.
symbol *dsym(t_dictionary *d, const char *key)
{
    symbol *s = nullptr;
    if (!d || dictionary_getsym(d, gensym(key), &s) != PLIX_ERR_NONE)
        return nullptr;
    return s;
}

/* ---- the query ---- */

bool extra_good(t_patcherbrowser *x)
{
    return x->extra && object_classname((object *)x->extra) == csym_dictionary;
}

// Remembers the current filter under the category's key, so that the next panel opened for that
// category starts where this one was. The memory is shared by the panels and outlives them.
void saveselectedtab(t_patcherbrowser *x)
{
    if (!extra_good(x)) {
        cpost("NOGOOD!\n");
        return;
    }
    if (!s_tabmemory)
        s_tabmemory = dictionary_new();
    t_dictionary *copy = dictionary_new();
    if (!s_tabmemory || !copy)
        return;
    // A copy is stored because replace_extra frees `extra` at the next tab change, which would
    // leave the memory holding a freed dictionary.
    dictionary_clone_to_existing(x->extra, copy);
    symbol *key = patcherbrowser_tabkey(x->category);
    // The old entry is removed first so that each category keeps one remembered filter.
    if (dictionary_hasentry(s_tabmemory, key))
        dictionary_deleteentry(s_tabmemory, key);
    dictionary_appenddictionary(s_tabmemory, key, (object *)copy);
}

// Builds a fresh query from the search text, category, namespace and a copy of `extra`, and gives
// it to the shared model. The rows come back separately, as a "results" notification that
// pb_notify handles.
void sendquery(t_patcherbrowser *x)
{
    if (!extra_good(x))
        cpost("SENDQUERY NOGOOD\n");
    t_dictionary *q = dictionary_new();
    if (!q)
        return;
    dictionary_appendsym(q, gensym("text"), x->searchtext);
    dictionary_appendsym(q, gensym("category"), x->category ? x->category : csym_emptyname);
    dictionary_appendsym(q, gensym("classnamespace"), x->classnamespace ? x->classnamespace : csym_box);
    // The query gets its own copy, since freeing the query below also frees the dictionaries
    // inside it; appending `extra` itself would destroy the panel's filter.
    t_dictionary *extra = dictionary_new();
    if (extra) {
        if (extra_good(x))
            dictionary_clone_to_existing(x->extra, extra);
        dictionary_appenddictionary(q, gensym("extra"), (object *)extra);
    }
    if (x->model)
        object_method(x->model, gensym("query"), q);
    object_free(q);
}

// Takes ownership of `d` and frees the previous dictionary. A null answer changes nothing, so the
// old filter stays in force and `extra` is not lost.
void replace_extra(t_patcherbrowser *x, t_dictionary *d)
{
    if (!d)
        return;
    if (x->extra)
        object_free(x->extra);
    x->extra = d;
}

// Applies a tab and subcategory: the owner turns the pair into a new filter, which is then
// remembered and queried. The order matters, because both saving and querying read `extra`, so it
// has to be replaced before them.
void filtertab_update(t_patcherbrowser *x, long tab, long sub)
{
    // The row's text includes the subcategory's name, so the row is redrawn when the index
    // changes.
    if (sub != x->subcategory) {
        x->subcategory = sub;
        if (x->tabbox)
            object_method(x->tabbox, gensym("repaintrow"), (t_atom_long)tab);
    }
    t_dictionary *d = nullptr;
    if (x->owner)
        object_method(x->owner, gensym("ouc_dictionary"), tab, sub, &d);
    replace_extra(x, d);
    saveselectedtab(x);
    sendquery(x);
}

// Sets "selected" as a list of one index. For the tab box this is how a tab is chosen from code,
// with pb_filtertab_itemselected as the handler that applies it.
void set_selected(object *box, long n)
{
    atom a;
    atom_setlong(&a, n);
    object_attr_setvalueof(box, gensym("selected"), 1, &a);
}

// Looks up the remembered filter of this category and selects the matching tab. Returns 1 when a
// tab was selected; on 0 the caller has to choose one. A remembered search text is put back before
// the tab is looked for, so it stays even when no tab matches.
long restoreselectedtab(t_patcherbrowser *x)
{
    object *o = nullptr;
    if (!s_tabmemory || dictionary_getdictionary(s_tabmemory, patcherbrowser_tabkey(x->category), &o) != PLIX_ERR_NONE ||
        !o)
        return 0;
    auto *d = (t_dictionary *)o;
    if (symbol *filter = dsym(d, "filter")) {
        x->searchtext = filter;
        if (x->searchfield) {
            atom a;
            atom_setsym(&a, filter);
            object_method_typed(x->searchfield, gensym("set"), 1, &a, nullptr);
        }
    }
    symbol *label = dsym(d, "category");
    if (!label)
        return 0;
    atom *tabs = nullptr;
    const long n = rows_of(x->tabsdict, "tabs", &tabs);
    for (long t = 0; t < n; t++) {
        t_dictionary *tab = atom_gettype(tabs + t) == A_OBJ ? (t_dictionary *)atom_getobj(tabs + t) : nullptr;
        // Symbols are unique per text, so comparing pointers compares the labels. A tab that is no
        // dictionary gives a null label here and is skipped.
        if (dsym(tab, "label") != label)
            continue;
        // Stays 0 when no subcategory was remembered or the name is no longer in the tab. With
        // subcategories "All", "Short", "Long" and "Long" remembered, the loop leaves 2.
        long sub = 0;
        long sc = 0;
        atom *subs = nullptr;
        symbol *wanted = dsym(d, "subcategory");
        if (wanted && dictionary_getatoms(tab, gensym("subcategories"), &sc, &subs) == PLIX_ERR_NONE)
            for (long i = 0; i < sc; i++)
                if (atom_gettype(subs + i) == A_SYM && atom_getsym(subs + i) == wanted) {
                    sub = i;
                    break;
                }
        // Stored before the selection is set, because pb_filtertab_itemselected reads it when it
        // applies the tab; set afterwards, it would be applied to a later tab instead.
        x->pendingsubcategory = sub;
        set_selected(x->tabbox, t);
        return 1;
    }
    return 0;
}

// Starts the first query. With a tab box it only selects a tab and lets the selection handler
// fetch the filter and send the query; without one it asks the owner for tab 0, subcategory 0 and
// sends the query itself.
void initquery(t_patcherbrowser *x)
{
    if (x->tabbox) {
        if (!restoreselectedtab(x))
            set_selected(x->tabbox, 0);
        return;
    }
    t_dictionary *d = nullptr;
    if (x->owner)
        object_method(x->owner, gensym("ouc_dictionary"), (long)0, (long)0, &d);
    replace_extra(x, d);
    sendquery(x);
}

// Fetches the tabs from the owner and has the tab box reread them. During opening it runs before
// the tab box exists, so patcherbrowser_open refreshes the box later.
void initfiltertabs(t_patcherbrowser *x)
{
    t_dictionary *d = nullptr;
    if (x->owner)
        object_method(x->owner, gensym("filtertab"), &d);
    x->tabsdict = d; // the owner's
    if (x->tabbox)
        object_method(x->tabbox, gensym("refresh"));
}

long tabcount(t_patcherbrowser *x)
{
    atom *av = nullptr;
    return rows_of(x->tabsdict, "tabs", &av);
}

// Keeps the selected index when it still exists: with tab 3 selected and only 2 tabs left, the
// selection falls back to tab 0.
void updatefiltertabs(t_patcherbrowser *x)
{
    const long old = x->tabbox ? (long)object_attr_getlong(x->tabbox, gensym("selected")) : 0;
    initfiltertabs(x);
    if (x->tabbox)
        set_selected(x->tabbox, old < tabcount(x) ? old : 0);
}

/* ---- the result boxes ---- */

void constructresults(t_patcherbrowser *x)
{
    if (!x->panelpatcher)
        return;
    symbol *cls = owner_sym(x, "results_classname");
    if (cls == csym_emptyname)
        cls = gensym("results");
    // Bound before either box is made and cleared after the second, since both name it as their
    // controller. A box created outside this stretch would not find the panel.
    ps_controller()->s_thing = &x->ob;
    const t_jrgba bg = colour("browser_background");
    const double bgv[4] = {bg.red, bg.green, bg.blue, bg.alpha};
    char text[1024];
    patcherbrowser_resultstext(cls, owner_sym(x, "kind"), systemfontname(), owner_long(x, "multiselect"), bgv, text,
                               (long)sizeof text);
    x->resultsbox = newobject_sprintf(x->panelpatcher, "%s", text);
    if (x->resultsbox) {
        if (owner_answers(x, "results_customize"))
            object_method(x->owner, gensym("results_customize"), x->resultsbox);
        // Attached so that the box's notifications reach pb_notify, "results_refreshed" among
        // them. The tab box is not attached, and deleteresults accordingly detaches only this one.
        object_attach_byptr_register(x, x->resultsbox, csym_box);
    }
    x->tabbox = nullptr;
    if (cls == gensym("results") && !owner_answers(x, "filtertab_layout"))
        x->tabbox = newobject_sprintf(x->panelpatcher,
                                      "@plixclass results @controllername %s @fontsize 11 @fontname %s "
                                      "@patching_rect 10 10 10 10 @prefix filtertab",
                                      ps_controller()->s_name, mayquote(systemfontname()));
    ps_controller()->s_thing = nullptr;
}

void deleteresults(t_patcherbrowser *x)
{
    if (x->resultsbox) {
        // Detached first, so that deleting the box does not come back to pb_notify as a "free"
        // message.
        object_detach_byptr(x, x->resultsbox);
        object_method(x->panelpatcher, gensym("deleteobj"), x->resultsbox);
    }
    if (x->tabbox)
        object_method(x->panelpatcher, gensym("deleteobj"), x->tabbox);
    x->resultsbox = nullptr;
    x->tabbox = nullptr;
}

// Sets left, top, width and height. A null box is skipped, which lets the layout place optional
// boxes without asking whether they were made.
void place(object *box, double l, double t, double w, double h)
{
    if (!box)
        return;
    atom r[4];
    atom_setfloat(r, l);
    atom_setfloat(r + 1, t);
    atom_setfloat(r + 2, w);
    atom_setfloat(r + 3, h);
    object_attr_setvalueof(box, gensym("patching_rect"), 4, r);
}

// Reads width and height from the third and fourth values of the view's rectangle. Without a view,
// or with a shorter answer, the size is 240 by 400.
void panel_rect(t_patcherbrowser *x, double *w, double *h)
{
    *w = 240;
    *h = 400;
    long ac = 0;
    atom *av = nullptr;
    if (x->panelview && object_attr_getvalueof(x->panelview, csym_rect, &ac, &av) == PLIX_ERR_NONE && ac >= 4) {
        *w = atom_getfloat(av + 2);
        *h = atom_getfloat(av + 3);
    }
    // Freed outside the test, so an answer with too few values is released as well.
    if (av)
        sysmem_freeptr(av);
}

void set_textcolour(object *label, const char *id)
{
    if (!label)
        return;
    const t_jrgba c = colour(id);
    atom av[4];
    atom_setfloat(av, c.red);
    atom_setfloat(av + 1, c.green);
    atom_setfloat(av + 2, c.blue);
    atom_setfloat(av + 3, c.alpha);
    object_attr_setvalueof(label, gensym("textcolor"), 4, av);
}

// The chosen side's mark on and its label in the active colour, the other side's off and plain.
void show_viewcontrol(t_patcherbrowser *x, bool list)
{
    auto mark = [](object *box, long v) {
        if (box)
            object_method(box, gensym("int"), (t_atom_long)v);
    };
    mark(x->listmark, list ? 1 : 0);
    mark(x->gridmark, list ? 0 : 1);
    set_textcolour(x->listlabel, list ? "toolbar_active_unique" : "plixwindow_posttext");
    set_textcolour(x->gridlabel, list ? "plixwindow_posttext" : "toolbar_active_unique");
}

// Switches between list and grid by telling the owner the new class, then replacing the boxes and
// running the query again. The selection has to be read before deleteresults, and the layout has
// to follow constructresults, because new boxes start as 10 by 10 placeholders.
void setviewcontrol(t_patcherbrowser *x, bool list)
{
    if (x->owner) {
        atom a;
        atom_setsym(&a, gensym(list ? "results" : "photogrid"));
        object_attr_setvalueof(x->owner, gensym("results_classname"), 1, &a);
        if (list)
            object_method(x->owner, gensym("close"));
    }
    show_viewcontrol(x, list);
    if (x->resultsbox) {
        long ac = 0;
        atom *av = nullptr;
        if (object_attr_getvalueof(x->resultsbox, gensym("selected"), &ac, &av) == PLIX_ERR_NONE && ac > 0 && av) {
            // Two switches in a row can come before the first selection was restored; the earlier
            // array is then freed and the newer one takes its place.
            if (x->savedsel)
                sysmem_freeptr(x->savedsel);
            x->savedselcount = ac;
            // The array passes to the panel here and is freed by restore_selection, by the next
            // switch or by pb_free.
            x->savedsel = av;
        } else if (av) {
            sysmem_freeptr(av);
        }
    }
    deleteresults(x);
    constructresults(x);
    double w, h;
    panel_rect(x, &w, &h);
    patcherbrowser_layout(&x->ob, w, h);
    sendquery(x);
}

// Runs on "results_refreshed", when the new box has rows that can be selected. The saved array is
// dropped afterwards even if there is no box, so a later refresh does not bring back an old
// selection.
void restore_selection(t_patcherbrowser *x)
{
    if (!x->savedselcount || !x->savedsel)
        return;
    if (x->resultsbox)
        object_attr_setvalueof(x->resultsbox, gensym("selected"), x->savedselcount, x->savedsel);
    sysmem_freeptr(x->savedsel);
    x->savedsel = nullptr;
    x->savedselcount = 0;
}

/* ---- the hand-off ---- */

// The address is made at once and the window later: the panel may be gone by then.
void handoff_open(void *, symbol *address, short, atom *)
{
    atom av[2];
    atom_setsym(av, address);
    atom_setsym(av + 1, gensym("file"));
    object_new_typed(csym_nobox, gensym("unibrowser"), 2, av);
}

// Joins the owner's "omnistring" and the search text with a space, URL-encodes the result and
// opens it as a "#browse/" address. If the encoding fails, nothing is opened.
void handoff(t_patcherbrowser *x)
{
    char joined[1024];
    std::snprintf(joined, sizeof joined, "%s %s", owner_sym(x, "omnistring")->s_name, x->searchtext->s_name);
    // URL encoding turns a byte into at most three characters (a space becomes %20), and one more
    // is needed for the terminator: 10 characters of input need at most 31.
    std::string encoded(std::strlen(joined) * 3 + 1, '\0');
    if (charset_urlencode(joined, &encoded[0]) != PLIX_ERR_NONE)
        return;
    // Going through c_str() cuts the string at its terminator; the unused zero bytes of the buffer
    // would otherwise become part of the address.
    const std::string address = "#browse/" + std::string(encoded.c_str());
    defer_low(nullptr, PLIX_METHOD(handoff_open), gensym(address.c_str()), 0, nullptr);
}

/* ---- the messages ---- */

void pb_free(t_patcherbrowser *x);

// The panel stands in a window of its own beside its view's: activating either keeps it open.
bool owns_window(t_patcherbrowser *x, object *active)
{
    if (!active || x->opening)
        return true;
    for (object *v : {x->panelview, x->target}) {
        if (!v)
            continue;
        if (active == v || (object_classname(v) == csym_patcherview &&
                            active == (object *)((t_patcherview *)v)->v_window))
            return true;
        if (object_classname(v) == csym_patcherview && patcherview_get_topview(v) == active)
            return true;
    }
    return false;
}

// The boxes of the panel's patcher, gone with it.
void forget_boxes(t_patcherbrowser *x)
{
    x->resultsbox = x->tabbox = x->searchfield = x->detailsbox = x->labelbox = x->divider = nullptr;
    x->gridlabel = x->gridmark = x->gridarea = x->listlabel = x->listmark = x->listarea = nullptr;
}

// Receives the messages of the objects the panel is attached to: the target, its own patcher and
// view, the results box, the search field, the model and the application. Some branches free `x`,
// and nothing may touch it after that.
void *pb_notify(t_patcherbrowser *x, symbol *, symbol *msg, void *sender, void *data)
{
    if (msg == csym_free) {
        if (sender == x->target) {
            // The view is going, its window's frame and the click screen in it too: neither is touched again.
            object_detach_byptr(x, x->target);
            if (s_registry)
                hashtab_chuckkey(s_registry, target_key(x->target));
            // Cleared before the panel is freed, so that pb_free skips its steps on the target:
            // the command update, the frame lookup and the click screen.
            x->target = nullptr;
            object_free(x);
        } else if (sender == x->panelpatcher) {
            // The user closed the panel's window. The panel drops its boxes and unchecks the menu
            // command but stays registered; it is freed by the next activation of a foreign
            // window, by its target going, or by patcherbrowser_open.
            if (x->owner)
                object_method(x->owner, gensym("close"));
            object_detach_byptr(x, x->panelpatcher);
            if (x->panelview)
                object_detach_byptr(x, x->panelview);
            x->panelpatcher = nullptr;
            x->panelview = nullptr;
            forget_boxes(x);
            x->category = nullptr;
            if (x->menucommand)
                jmenu_command_setstate(x->menucommand, 0);
        } else if (sender == x->dblistener) {
            object_detach_byptr(x, x->dblistener);
            x->dblistener = nullptr;
        } else if (sender == x->resultsbox) {
            x->resultsbox = nullptr;
        }
        return nullptr;
    }
    if (msg == csym_attr_modified) {
        symbol *name = data ? (symbol *)object_method(data, csym_getname) : nullptr;
        // Another window became active. The panel closes itself unless the window is its own or
        // its target's.
        if (name == gensym("activewindow") && sender == csym_plix->s_thing) {
            if (!owns_window(x, object_attr_getobj(sender, gensym("activewindow"))))
                object_free(x);
        }
        else if (name == gensym("visible") && sender == x->panelview && x->panelview &&
                 !object_attr_getlong(x->panelview, gensym("visible")) && x->menucommand)
            jmenu_command_setstate(x->menucommand, 0);
        return nullptr;
    }
    if (msg == gensym("searchtext")) {
        x->searchtext = data ? (symbol *)data : csym_emptyname;
        saveselectedtab(x);
        sendquery(x);
    } else if (msg == gensym("results")) {
        // Stored before the refresh, because the results box asks back for the count and the
        // items, and those answers are read from this dictionary.
        x->resultsdict = (t_dictionary *)data;
        if (x->resultsbox)
            object_method(x->resultsbox, gensym("refresh"));
    } else if (msg == gensym("openquery")) {
        handoff(x);
    } else if (msg == gensym("update") && sender == x->dblistener && !data) {
        sendquery(x);
    } else if (msg == gensym("results_refreshed")) {
        restore_selection(x);
    }
    return nullptr;
}

// Both click areas report here. The list's area chooses the list, and any other sender chooses the
// grid.
void pb_clickscreen_mousedown(t_patcherbrowser *x, object *box, object *, t_pt, long)
{
    setviewcontrol(x, box == x->listarea);
}

void pb_clickinscreen(t_patcherbrowser *x)
{
    if (!x->popupopen)
        object_free(x);
}

// The first atom names a message and the rest are its arguments, so "open 3" calls the owner's
// "open" with the single argument 3. An empty list or a first atom that is no symbol is ignored.
void pb_detailsaction(t_patcherbrowser *x, symbol *, long ac, atom *av)
{
    if (ac < 1 || atom_gettype(av) != A_SYM || !x->owner)
        return;
    object_method_typed(x->owner, atom_getsym(av), ac - 1, av + 1, nullptr);
}

void pb_results_getrowheight(t_patcherbrowser *, long *h)
{
    if (h)
        *h = 22;
}

// Frees nothing and records nothing: the caller decides who owns the dragger. The double click
// gives it to the drag, while pb_results_getdrag keeps it in `handed`.
t_browserdragger *dragger_new(t_patcherbrowser *x, long row, symbol *kind, symbol *filename)
{
    auto *d = (t_browserdragger *)object_alloc(s_draggerclass);
    if (d) {
        d->panel = x;
        d->row = row;
        d->kind = kind;
        d->filename = filename;
    }
    return d;
}

// A double click acts as a drop: it builds a drag with one item and asks the target's patcher to
// insert it. A row without a "kind" cannot be inserted and does nothing.
void pb_results_itemdblclick(t_patcherbrowser *x, t_atom_long row)
{
    t_dictionary *r = row_of(x, row);
    symbol *kind = dsym(r, "kind");
    if (!r || !kind || !x->target)
        return;
    t_browserdragger *d = dragger_new(x, (long)row, kind, dsym(r, "filename"));
    if (!d)
        return;
    t_jdrag *drag = jdrag_new();
    symbol *name = nullptr;
    object_method(d, gensym("getname"), &name);
    // The dragger goes in through jdrag_addowned and is therefore not listed in `handed`; listing
    // it too would have the panel free it a second time.
    jdrag_addowned(drag, name ? name->s_name : "", &d->ob, 1, &kind);
    object *patcher = object_classname(x->target) == csym_patcherview ? patcherview_get_patcher(x->target)
                                                                             : nullptr;
    if (patcher)
        object_method(patcher, gensym("insertdrag"), drag, x->target);
}

// The texts returned are symbol names, which must not be freed, so `freeit` is 0. A row out of
// range gives empty texts. `info` is null unless the owner can supply it.
void pb_results_getitem(t_patcherbrowser *x, t_atom_long row, t_atom_long, char **text, char **filename, char **info,
                        char *freeit)
{
    t_dictionary *r = row_of(x, row);
    if (freeit)
        *freeit = 0;
    if (info)
        *info = nullptr;
    symbol *display = dsym(r, "displayname");
    if (text)
        *text = (display ? display : csym_emptyname)->s_name;
    if (filename) {
        symbol *f = dsym(r, "filename");
        *filename = (f ? f : csym_emptyname)->s_name;
    }
    if (r && info && owner_answers(x, "getresultinfo"))
        object_method(x->owner, gensym("getresultinfo"), row, r, info);
}

void *pb_getnthresult(t_patcherbrowser *x, t_atom_long row)
{
    return row_of(x, row);
}

void pb_results_count(t_patcherbrowser *x, long *n)
{
    atom *av = nullptr;
    if (n)
        *n = rows_of(x->resultsdict, "results", &av);
}

// Row 0 is light, row 1 dark, and so on in turn. Selection shows only in the frame, which is fully
// transparent on the other rows.
void pb_results_itemcolors(t_patcherbrowser *, t_atom_long row, t_atom_long selected, t_jrgba *bg, t_jrgba *frame,
                           t_jrgba *fg)
{
    if (bg)
        *bg = colour(row % 2 ? "patcherbrowser_results_darkrowbg" : "patcherbrowser_results_lightrowbg");
    if (frame) {
        if (selected)
            *frame = colour("patcherbrowser_results_selected");
        else
            *frame = t_jrgba{0, 0, 0, 0};
    }
    if (fg)
        *fg = colour("patcherbrowser_results_textcolor");
}

// The box is emptied first, so row -1, a missing row or an owner with no text leaves it blank and
// not showing the previous result.
void show_details(t_patcherbrowser *x, t_atom_long row)
{
    if (!x->detailsbox)
        return;
    atom a;
    atom_setsym(&a, csym_emptyname);
    object_attr_setvalueof(x->detailsbox, gensym("text"), 1, &a);
    t_dictionary *r = row < 0 ? nullptr : row_of(x, row);
    if (!r || !x->owner)
        return;
    const char *text = nullptr;
    char mustfree = 0;
    // The owner says through `mustfree` whether the text is allocated. It is released only after
    // the box has been given it.
    object_method(x->owner, gensym("makedetails"), r, &text, &mustfree);
    if (!text)
        return;
    object_method(x->detailsbox, gensym("prepend2"), text);
    if (mustfree)
        sysmem_freeptr((void *)text);
}

void pb_results_itemselected(t_patcherbrowser *x, t_atom_long row)
{
    show_details(x, row);
}

// Frees the draggers handed out that the live drag no longer holds (all of them with keeplive 0; the live drag
// is then emptied if it held one, so that no drop reaches a freed dragger).
void release_draggers(t_patcherbrowser *x, bool keeplive)
{
    if (!x->handed)
        return;
    t_jdrag *live = jdrag_getlive();
    auto held = [live](object *d) {
        for (long i = 0, n = live ? jdrag_itemcount(live) : 0; i < n; i++)
            if (jdrag_getobject(live, i) == d)
                return true;
        return false;
    };
    std::vector<object *> kept;
    bool heldgone = false;
    for (object *d : *x->handed) {
        if (held(d)) {
            if (keeplive) {
                kept.push_back(d);
                continue;
            }
            heldgone = true;
        }
        object_free(d);
    }
    // Done after the loop, because `held` looks through the old live drag for each dragger.
    if (heldgone)
        jdrag_new();
    x->handed->swap(kept);
}

// The drags of the results borrow their sources: the panel keeps what it hands out until the live drag no
// longer holds it, or until the panel goes.
void pb_results_getdrag(t_patcherbrowser *x, t_atom_long row, object **out)
{
    t_dictionary *r = row_of(x, row);
    symbol *kind = dsym(r, "kind");
    if (!kind || !out)
        return;
    // Runs before the new dragger is made and listed: that one is not in the live drag yet, so a
    // later sweep here would free it at once.
    release_draggers(x, true);
    *out = (object *)dragger_new(x, (long)row, kind, dsym(r, "filename"));
    if (*out) {
        if (!x->handed)
            x->handed = new std::vector<object *>;
        x->handed->push_back(*out);
    }
}

void pb_results_previewcomponent(t_patcherbrowser *x, t_atom_long, void **out)
{
    if (out && x->owner)
        object_method(x->owner, gensym("createpreviewcomponent"), x, out);
}

void pb_results_rowfilename(t_patcherbrowser *x, t_atom_long row, const char **out)
{
    symbol *f = dsym(row_of(x, row), "filename");
    if (out)
        *out = f ? f->s_name : "";
}

// Merges the row's "metadata" into the caller's dictionary, which stays the caller's. A row
// without metadata leaves it unchanged.
void pb_results_addmetadata(t_patcherbrowser *x, t_atom_long row, t_dictionary *into)
{
    object *meta = nullptr;
    t_dictionary *r = row_of(x, row);
    if (!r || !into || dictionary_getdictionary(r, gensym("metadata"), &meta) != PLIX_ERR_NONE || !meta)
        return;
    dictionary_merge_to_existing((t_dictionary *)meta, into);
}

void pb_results_getcontextmenu(t_patcherbrowser *x, t_atom_long row, long *count, symbol ***items)
{
    if (x->owner)
        object_method(x->owner, gensym("getcontextmenu"), x, (long)row, count, items);
}

void pb_results_contextmenu(t_patcherbrowser *x, t_atom_long row, t_atom_long item)
{
    if (x->owner)
        object_method(x->owner, gensym("contextmenu"), x, (long)row, (long)item);
}

void pb_filtertab_getrowheight(t_patcherbrowser *x, long *h)
{
    if (h)
        *h = owner_long(x, "rowheight");
}

void pb_filtertab_itemdblclick(t_patcherbrowser *, t_atom_long) {}

// Gives the tab's label and, for the selected tab with a subcategory above 0, both names: label
// "Loops" with subcategory "Drums" becomes "Loops Drums". That text is allocated, so `freeit`
// becomes 1 and the caller has to free it; a plain label is a symbol name and is left alone.
void pb_filtertab_getitem(t_patcherbrowser *x, t_atom_long tab, t_atom_long selected, char **text, void *, void *,
                          char *freeit)
{
    if (freeit)
        *freeit = 0;
    t_dictionary *t = nth(x->tabsdict, "tabs", tab);
    symbol *label = dsym(t, "label");
    if (text)
        *text = (label ? label : csym_emptyname)->s_name;
    if (!t || !text || !selected || x->subcategory == 0)
        return;
    long sc = 0;
    atom *subs = nullptr;
    // The index is compared with the count before it is used, since the tab now being drawn may
    // have fewer subcategories than the one the index came from.
    if (dictionary_getatoms(t, gensym("subcategories"), &sc, &subs) != PLIX_ERR_NONE || x->subcategory >= sc ||
        atom_gettype(subs + x->subcategory) != A_SYM)
        return;
    char *buf = sysmem_newptr(256);
    if (!buf)
        return;
    snprintf_zero(buf, 256, "%s %s", (label ? label : csym_emptyname)->s_name, atom_getsym(subs + x->subcategory)->s_name);
    *text = buf;
    if (freeit)
        *freeit = 1;
}

void pb_filtertab_count(t_patcherbrowser *x, long *n)
{
    if (n)
        *n = tabcount(x);
}

void pb_filtertab_itemcolors(t_patcherbrowser *, t_atom_long, t_atom_long selected, t_jrgba *bg, t_jrgba *frame,
                             t_jrgba *fg)
{
    if (bg)
        *bg = colour("browser_background");
    if (frame)
        frame->alpha = 0;
    if (fg)
        *fg = colour(selected ? "toolbar_active_unique" : "patcherbrowser_results_textcolor");
}

// Applies a newly selected tab. A waiting subcategory from restoreselectedtab is used once; an
// ordinary selection finds -1 and starts at subcategory 0.
void pb_filtertab_itemselected(t_patcherbrowser *x, t_atom_long tab)
{
    filtertab_update(x, (long)tab, x->pendingsubcategory == -1 ? 0 : x->pendingsubcategory);
    x->pendingsubcategory = -1;
}

void pb_filtertab_itemsubmenucount(t_patcherbrowser *x, t_atom_long tab, long *count)
{
    // Set to 0 before asking, so that without an owner the tab has no submenu.
    if (count)
        *count = 0;
    if (x->owner)
        object_method(x->owner, gensym("submenucount"), tab, count);
}

// The tab's subcategories in a menu below its row (items numbered from 1); a chosen item n applies the tab with
// subcategory n - 1. While the menu is open a click elsewhere does not close the panel.
void pb_filtertab_itemsubmenupopup(t_patcherbrowser *x, t_atom_long tab, const double *rect)
{
    t_dictionary *t = nth(x->tabsdict, "tabs", tab);
    long sc = 0;
    atom *subs = nullptr;
    if (!t || !rect || dictionary_getatoms(t, gensym("subcategories"), &sc, &subs) != PLIX_ERR_NONE || sc < 1)
        return;
    t_jpopupmenu *menu = jpopupmenu_create();
    if (!menu)
        return;
    jpopupmenu_setstandardstyle(menu, 1, 0, 0);
    // The item numbers start at 1 so that a choice differs from 0: with three subcategories,
    // choosing item 2 applies subcategory 1, and a result of 0 or less changes nothing. Entries
    // that are no symbols still get an item, which keeps numbers and indexes in step.
    for (long i = 0; i < sc; i++)
        jpopupmenu_additem(menu, i + 1, atom_gettype(subs + i) == A_SYM ? atom_getsym(subs + i)->s_name : "", nullptr,
                           i == x->subcategory ? 1 : 0, 0, nullptr);
    x->popupopen = 1;
    const long chosen = jpopupmenu_popup_belowrect(menu, 0, t_rect{rect[0], rect[1], rect[2], rect[3]});
    x->popupopen = 0;
    jpopupmenu_destroy(menu);
    if (chosen > 0)
        filtertab_update(x, (long)tab, chosen - 1);
}

void pb_initquery(t_patcherbrowser *x) { initquery(x); }
void pb_sendquery(t_patcherbrowser *x) { sendquery(x); }
void pb_updatefiltertabs(t_patcherbrowser *x) { updatefiltertabs(x); }

// Narrows the panel's view to a width of 1 and keeps the panel alive until "mouseup" frees it. Its
// draggers may still be in the live drag, and freeing the panel now would take them out of it. A
// second call does nothing.
void pb_shrink(t_patcherbrowser *x)
{
    if (x->shrunk)
        return;
    long ac = 0;
    atom *av = nullptr;
    if (x->panelview && object_attr_getvalueof(x->panelview, csym_rect, &ac, &av) == PLIX_ERR_NONE && ac >= 4) {
        atom_setfloat(av + 2, 1);
        object_attr_setvalueof(x->panelview, csym_rect, ac, av);
    }
    if (av)
        sysmem_freeptr(av);
    x->shrunk = 1;
}

void pb_mouseup(t_patcherbrowser *x)
{
    if (x->shrunk)
        object_free(x);
}

// Null when the target has no "getframecomponent" or its component is of another kind; callers
// test for that. It reads x->target, so it has to be called before that field is cleared.
PatcherFrameComponent *target_frame(t_patcherbrowser *x)
{
    juce::Component *c = nullptr;
    if (x->target && zgetfn(x->target, gensym("getframecomponent")))
        object_method(x->target, gensym("getframecomponent"), &c);
    return dynamic_cast<PatcherFrameComponent *>(c);
}

// A click screen over the target's window (its left edge left free) closes the panel when it is clicked.
void pb_enableclickscreen(t_patcherbrowser *x, long on)
{
    PatcherFrameComponent *frame = target_frame(x);
    if (!frame)
        return;
    // A shrunk panel puts up no new screen. Taking one down checks its owner first, because the
    // frame's current screen may belong to something else.
    if (on && !x->shrunk) {
        const int border[4] = {0, 1, 0, 0};
        frame->addClickScreen(&x->ob, border);
    } else if (!on) {
        auto *screen = dynamic_cast<PatcherFrameClickScreenComponent *>(frame->getClickScreen());
        if (screen && screen->getOwner() == &x->ob)
            frame->removeClickScreen();
    }
}

// Makes a panel without target, owner or window; patcherbrowser_open fills those in. It attaches
// to the application to hear of changes to "activewindow", which is how the panel learns that
// another window has been activated.
void *pb_new(symbol *, long, atom *)
{
    auto *x = (t_patcherbrowser *)object_alloc(s_class);
    if (!x)
        return nullptr;
    x->searchtext = csym_emptyname;
    x->extra = dictionary_new();
    x->pendingsubcategory = -1;
    x->subcategory = 0;
    if (object *app = csym_plix->s_thing)
        object_attach_byptr_register(x, app, csym_nobox);
    return x;
}

// Runs for every way the panel ends. Steps that need the target come before it is cleared, and the
// panel's patcher goes last. The model is only detached, since other panels share it.
void pb_free(t_patcherbrowser *x)
{
    // First, while the panel is still whole, because the draggers point back to it.
    release_draggers(x, false);
    delete x->handed;
    x->handed = nullptr;
    if (x->target)
        object_method(x->target, gensym("commandupdate"));
    if (x->model)
        object_detach_byptr(x, x->model);
    if (object *app = csym_plix->s_thing)
        object_detach_byptr(x, app);
    if (x->target) {
        // Fetched while x->target is still set; it is needed further down to take the click screen
        // away.
        PatcherFrameComponent *frame = target_frame(x);
        object_detach_byptr(x, x->target);
        if (s_registry)
            hashtab_chuckkey(s_registry, target_key(x->target));
        x->target = nullptr;
        // Only a screen the panel put up goes.
        auto *screen = frame ? dynamic_cast<PatcherFrameClickScreenComponent *>(frame->getClickScreen()) : nullptr;
        if (screen && screen->getOwner() == &x->ob)
            frame->removeClickScreen();
    }
    if (x->resultsbox)
        object_detach_byptr(x, x->resultsbox);
    if (x->searchfield)
        object_detach_byptr(x, x->searchfield);
    if (x->panelview)
        object_detach_byptr(x, x->panelview);
    x->panelview = nullptr;
    if (x->savedsel)
        sysmem_freeptr(x->savedsel);
    x->savedsel = nullptr;
    if (x->extra)
        object_free(x->extra);
    x->extra = nullptr;
    if (object *p = x->panelpatcher) {
        // As when the patcher goes first: the owner is told, the menu command unchecked.
        if (x->owner)
            object_method(x->owner, gensym("close"));
        // Detached and cleared before the patcher is freed, so that its "free" message does not
        // reach pb_notify and run the closing steps a second time.
        object_detach_byptr(x, p);
        x->panelpatcher = nullptr;
        if (x->menucommand)
            jmenu_command_setstate(x->menucommand, 0);
        object_free(p);
    }
}

// The name is the file name unless the owner has a "getname" that answers with another one. It can
// be null when the row has no file name; the caller in pb_results_itemdblclick allows for that.
void *dragger_getname(t_browserdragger *x, symbol **out)
{
    if (!out)
        return nullptr;
    *out = x->filename;
    t_patcherbrowser *p = x->panel;
    if (p && p->owner && zgetfn(p->owner, gensym("getname"))) {
        symbol *answer = nullptr;
        object_method(p->owner, gensym("getname"), p, x->row, x->filename, &answer);
        if (answer)
            *out = answer;
    }
    return nullptr;
}

// Made out of sight at -100, -100 until the layout places it. The text is sent by "set" as one
// symbol and not written into the creation string, so spaces or an @ in it cannot be read as
// further attributes.
object *label_box(t_patcherbrowser *x, const char *text, const char *colourid)
{
    const t_jrgba c = colour(colourid);
    object *b = newobject_sprintf(x->panelpatcher,
                                  "@plixclass browserlabel @patching_rect -100 -100 10 10 @fontsize 11 @fontname %s "
                                  "@textcolor %.3f %.3f %.3f %.3f",
                                  mayquote(systemfontname()), c.red, c.green, c.blue, c.alpha);
    if (b && text) {
        atom a;
        atom_setsym(&a, gensym(text));
        object_method_typed(b, gensym("set"), 1, &a, nullptr);
    }
    return b;
}

// The label, and the view-control row when the owner names its two views ("viewcontrol": the grid's text,
// then the list's): each side a text, a mark and a click area over both that tells the panel.
void make_labels(t_patcherbrowser *x)
{
    // Left without text here; patcherbrowser_layout sets the owner's "label" each time it runs.
    x->labelbox = label_box(x, nullptr, "plixwindow_posttext");
    if (!owner_answers(x, "viewcontrol"))
        return;
    const char *grid = nullptr, *list = nullptr;
    object_method(x->owner, gensym("viewcontrol"), &grid, &list);
    if (!grid || !list)
        return;
    const t_jrgba on = colour("toolbar_active_unique");
    auto mark = [&] {
        return newobject_sprintf(x->panelpatcher, "@plixclass browsermark @patching_rect -100 -100 12 12 "
                                 "@color %.3f %.3f %.3f %.3f", on.red, on.green, on.blue, on.alpha);
    };
    auto area = [&] {
        object *b = newobject_sprintf(x->panelpatcher, "@plixclass clickscreen @patching_rect -100 -100 1 1");
        if (b)
            object_attr_setobj(b, gensym("listener"), &x->ob);
        return b;
    };
    x->gridlabel = label_box(x, grid, "plixwindow_posttext");
    x->listlabel = label_box(x, list, "plixwindow_posttext");
    x->gridmark = mark();
    x->listmark = mark();
    x->gridarea = area();
    x->listarea = area();
    // The row counts only when both texts and both click areas exist. Then the layout starts the
    // results 24 lower, at 55 in place of 31. A missing mark is tolerated, because
    // show_viewcontrol skips null boxes.
    x->viewcontrolrow = x->gridlabel && x->listlabel && x->gridarea && x->listarea ? 1 : 0;
    show_viewcontrol(x, owner_sym(x, "results_classname") != gensym("photogrid"));
}

} // namespace patcherbrowser_detail

PLIX_EXTERN_C_BEGIN

namespace patcherbrowser_detail {

// Registers the panel and dragger classes and makes the registry. A second call returns at once,
// so patcherbrowser_open can call it each time.
void patcherbrowser_initclass(void)
{
    if (s_class)
        return;
    browserlabel_initclass();
    searchrow_standins_register(); // the click areas
    plixclass *c = class_new("patcherbrowser", PLIX_METHOD(pb_new), PLIX_METHOD(pb_free), (long)sizeof(t_patcherbrowser),
                             nullptr, A_GIMME, 0);
    struct Row {
        method fn;
        const char *name;
    };
    // These handlers take plain C arguments, not atoms, so their parameters have to match what the
    // sending box passes. The "results_" and "filtertab_" names are made of the box's prefix and
    // the message, and "results_displayinfo" shares the handler for a selected row.
    const Row rows[] = {
        {PLIX_METHOD(pb_notify), "notify"},
        {PLIX_METHOD(pb_clickscreen_mousedown), "clickscreen_mousedown"},
        {PLIX_METHOD(pb_clickinscreen), "clickinscreen"},
        {PLIX_METHOD(pb_detailsaction), "detailsaction"},
        {PLIX_METHOD(pb_results_getrowheight), "results_getrowheight"},
        {PLIX_METHOD(pb_results_itemdblclick), "results_itemdblclick"},
        {PLIX_METHOD(pb_results_getitem), "results_getitem"},
        {PLIX_METHOD(pb_getnthresult), "getnthresult"},
        {PLIX_METHOD(pb_results_count), "results_count"},
        {PLIX_METHOD(pb_results_itemcolors), "results_itemcolors"},
        {PLIX_METHOD(pb_results_itemselected), "results_itemselected"},
        {PLIX_METHOD(pb_results_itemselected), "results_displayinfo"},
        {PLIX_METHOD(pb_results_getdrag), "results_getdrag"},
        {PLIX_METHOD(pb_results_previewcomponent), "results_previewcomponent"},
        {PLIX_METHOD(pb_results_rowfilename), "results_rowfilename"},
        {PLIX_METHOD(pb_results_addmetadata), "results_addmetadata"},
        {PLIX_METHOD(pb_results_getcontextmenu), "results_getcontextmenu"},
        {PLIX_METHOD(pb_results_contextmenu), "results_contextmenu"},
        {PLIX_METHOD(pb_filtertab_getrowheight), "filtertab_getrowheight"},
        {PLIX_METHOD(pb_filtertab_itemdblclick), "filtertab_itemdblclick"},
        {PLIX_METHOD(pb_filtertab_getitem), "filtertab_getitem"},
        {PLIX_METHOD(pb_filtertab_count), "filtertab_count"},
        {PLIX_METHOD(pb_filtertab_itemcolors), "filtertab_itemcolors"},
        {PLIX_METHOD(pb_filtertab_itemselected), "filtertab_itemselected"},
        {PLIX_METHOD(pb_filtertab_itemsubmenucount), "filtertab_itemsubmenucount"},
        {PLIX_METHOD(pb_filtertab_itemsubmenupopup), "filtertab_itemsubmenupopup"},
        {PLIX_METHOD(pb_initquery), "initquery"},
        {PLIX_METHOD(pb_sendquery), "sendquery"},
        {PLIX_METHOD(pb_updatefiltertabs), "updatefiltertabs"},
        {PLIX_METHOD(pb_shrink), "shrink"},
        {PLIX_METHOD(pb_mouseup), "mouseup"},
        {PLIX_METHOD(pb_enableclickscreen), "enableclickscreen"},
    };
    for (const Row &r : rows)
        class_addmethod(c, r.fn, r.name, A_CANT, 0);
    class_register(csym_box, c);
    s_class = c;

    plixclass *d = class_new("browserdragger", nullptr, nullptr, (long)sizeof(t_browserdragger), nullptr, 0);
    class_addmethod(d, PLIX_METHOD(dragger_getname), "getname", A_CANT, 0);
    if (object *a = attr_offset_new("dragrole", csym_symbol, 0, nullptr, nullptr, (long)offsetof(t_browserdragger, kind)))
        if (class_addattr(d, a) != PLIX_ERR_NONE)
            object_free(a);
    class_register(csym_nobox, d);
    s_draggerclass = d;
    s_registry = hashtab_new(0);
    // The table refers to the panels without owning them. Removing a key must not free the panel,
    // since pb_free removes the key while the panel is already being freed.
    hashtab_flags(s_registry, OBJ_FLAG_REF);
}

// Finds the registered panel of a view, or null. The panel found may have lost its window;
// patcherbrowser_open checks `panelpatcher` for that.
object *patcherbrowser_visiblefortarget(object *target)
{
    object *o = nullptr;
    if (!s_registry || !target || hashtab_lookup(s_registry, target_key(target), &o) != PLIX_ERR_NONE)
        return nullptr;
    return o;
}

// Returns the target's panel, opening one if needed. A panel already showing is returned as it is,
// whatever category is asked for. An unknown category or a null target posts an error and returns
// null before a new panel is made.
object *patcherbrowser_open(object *target, symbol *category, symbol *classnamespace, symbol *menucommand)
{
    assert(systhread_ismainthread());
    patcherbrowser_initclass();
    if (object *open = patcherbrowser_visiblefortarget(target)) {
        if (pb(open)->panelpatcher)
            return open;
        object_free(open); // its window was closed
    }
    symbol *ns = classnamespace && classnamespace->s_name[0] ? classnamespace : csym_box;
    object *owner = category ? categoryowner_lookup(category, ns, nullptr) : nullptr;
    if (!target || !owner) {
        object_error(nullptr, "File Browser: no category %s", category ? category->s_name : "");
        return nullptr;
    }
    auto *x = (t_patcherbrowser *)object_new_typed(csym_box, gensym("patcherbrowser"), 0, nullptr);
    if (!x)
        return nullptr;
    x->target = target;
    x->category = category;
    x->classnamespace = ns;
    x->owner = owner;
    x->menucommand = menucommand;
    // Registered and attached before the window is made, so that a target that goes away from here
    // on takes the panel with it.
    hashtab_store(s_registry, target_key(target), &x->ob);
    object_attach_byptr_register(x, target, csym_nobox);
    if (!s_model)
        s_model = browsermodel_new();
    x->model = (object *)s_model;
    if (x->model)
        object_attach_byptr_register(x, x->model, csym_nobox);
    // The panel's own patcher, in a window beside its view's when that view has one.
    double left = 0, top = 0;
    if (object_classname(target) == csym_patcherview) {
        if (PlixTopLevelWindow *w = jwind_getwindow((t_jwind *)((t_patcherview *)target)->v_window)) {
            const juce::Rectangle<int> b = w->getScreenBounds();
            // Eight units right of the target's window with the tops level: a window from x 100 to
            // 900 puts the panel at x 908. Without such a window the panel opens at 0, 0.
            left = b.getRight() + 8;
            top = b.getY();
        }
    }
    t_dictionary *d = dictionary_sprintf("@defrect %.1f %.1f 320.0 420.0 @title \"File Browser\" @noedit 1 "
                                         "@presentation 0 @workspacedisabled 1 @lefttoolbarpinned 2 "
                                         "@righttoolbarpinned 2 @toptoolbarpinned 2 @bottomtoolbarpinned 2",
                                         left, top);
    if (d) {
        atom a;
        atom_setobj(&a, (object *)d);
        x->panelpatcher = (object *)object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
        object_free(d);
    }
    if (x->panelpatcher) {
        object_attach_byptr_register(x, x->panelpatcher, csym_nobox);
        object_attr_setlong(x->panelpatcher, csym_locked, 1);
        x->detailsbox = newobject_sprintf(x->panelpatcher, "@plixclass markup @patching_rect -100 -100 10 10");
        x->searchfield = newobject_sprintf(x->panelpatcher, "@plixclass browsersearchfield @patching_rect 94 3 100 22");
        if (x->searchfield)
            object_attach_byptr_register(x, x->searchfield, csym_box);
        make_labels(x);
    }
    initfiltertabs(x);
    constructresults(x);
    if (x->panelpatcher && object_classname(target) == csym_patcherview) {
        // Showing the window activates it, and the application's notification arrives before
        // `panelview` is known. The flag stops pb_notify from taking the panel's own window for a
        // foreign one and freeing the panel.
        x->opening = 1;
        object_method(x->panelpatcher, csym_vis);
        x->opening = 0;
        x->panelview = jpatcher_get_firstview((t_jpatcher *)x->panelpatcher);
        if (x->panelview)
            object_attach_byptr_register(x, x->panelview, csym_nobox);
    }
    if (x->tabbox)
        object_method(x->tabbox, gensym("refresh"));
    double w, h;
    panel_rect(x, &w, &h);
    patcherbrowser_layout(&x->ob, w, h);
    // Sets the model's category and namespace before initquery sends the first query, which works
    // on that base.
    browsermodel_basequery(s_model, category, ns);
    initquery(x);
    if (menucommand)
        jmenu_command_setstate(menucommand, 1);
    pb_enableclickscreen(x, 1);
    return &x->ob;
}

// Opens the panel for the view that belongs to a window; returns 1 when a panel is open and 0
// otherwise. A null or empty category means "browser_audio". The category is looked up here first,
// so an unknown one gives 0 without the error patcherbrowser_open would post.
long patcherbrowser_openforwindow(object *window, symbol *category)
{
    object *view = window ? (object *)object_method(window, csym_getassoc) : nullptr;
    if (!view || object_classname(view) != csym_patcherview)
        return 0;
    if (!category || !category->s_name[0])
        category = gensym("browser_audio");
    if (!categoryowner_lookup(category, csym_box, nullptr))
        return 0;
    return patcherbrowser_open(view, category, csym_box, gensym("showunibrowser")) ? 1 : 0;
}

object *patcherbrowser_resultsbox(object *panel)
{
    t_patcherbrowser *x = pb(panel);
    return x ? x->resultsbox : nullptr;
}

object *patcherbrowser_tabbox(object *panel)
{
    t_patcherbrowser *x = pb(panel);
    return x ? x->tabbox : nullptr;
}

object *patcherbrowser_detailsbox(object *panel)
{
    t_patcherbrowser *x = pb(panel);
    return x ? x->detailsbox : nullptr;
}

object *patcherbrowser_labelbox(object *panel)
{
    t_patcherbrowser *x = pb(panel);
    return x ? x->labelbox : nullptr;
}

object *patcherbrowser_viewmark(object *panel, long list)
{
    t_patcherbrowser *x = pb(panel);
    return x ? (list ? x->listmark : x->gridmark) : nullptr;
}

object *patcherbrowser_searchfield(object *panel)
{
    t_patcherbrowser *x = pb(panel);
    return x ? x->searchfield : nullptr;
}

object *patcherbrowser_panelview(object *panel)
{
    t_patcherbrowser *x = pb(panel);
    return x ? x->panelview : nullptr;
}

object *patcherbrowser_panelpatcher(object *panel)
{
    t_patcherbrowser *x = pb(panel);
    return x ? x->panelpatcher : nullptr;
}

symbol *patcherbrowser_menucommand(object *panel)
{
    t_patcherbrowser *x = pb(panel);
    return x ? x->menucommand : nullptr;
}

// A category "foo" gives "patcherbrowser_foo_selectedtab". Saving and restoring both take the key
// from here, so changing the form in this one place keeps them in agreement.
symbol *patcherbrowser_tabkey(symbol *category)
{
    char buf[512];
    snprintf_zero(buf, sizeof buf, "patcherbrowser_%s_%s", category ? category->s_name : "", "selectedtab");
    return gensym(buf);
}

void patcherbrowser_resultstext(symbol *cls, symbol *kind, const char *font, long multiselect, const double bg[4],
                                char *out, long size)
{
    // A font name holding a space is one atom only when quoted; a kind is a plain word.
    snprintf_zero(out, (size_t)size,
                  "@plixclass %s @controllername %s @kind %s @fontsize 11 @fontname %s @patching_rect 10 10 10 10 "
                  "@multiselect %ld @bgcolor %.2f %.2f %.2f %.2f",
                  cls ? cls->s_name : "results", ps_controller()->s_name,
                  kind && kind->s_name[0] ? mayquote(kind->s_name) : "\"\"", mayquote(font ? font : ""), multiselect,
                  bg[0], bg[1], bg[2], bg[3]);
}

// Places every box for a panel of w by h. With w 320, h 420, a details height of 100 and no view
// row or owner's options, the results start at y 31, are 279 high and 200 wide, and the details
// box starts at y 320. Safe to repeat, as it only sets positions and the label's text.
void patcherbrowser_layout(object *panel, double w, double h)
{
    t_patcherbrowser *x = pb(panel);
    if (!x)
        return;
    const double d = (double)owner_long(x, "detailsheight");
    double top;
    if (owner_answers(x, "option_layout")) {
        // The owner may move or resize this strip. The results begin 29 below its top: 59 if the
        // owner leaves y at 30, or 83 if the view row put it at 54.
        t_rect r = {0, x->viewcontrolrow ? 54.0 : 30.0, 240, 28};
        object_method(x->owner, gensym("option_layout"), x, x->panelpatcher, x->panelview, &r);
        top = r.y + 29;
    } else {
        top = x->viewcontrolrow ? 55 : 31;
    }
    if (x->labelbox) {
        atom a;
        atom_setsym(&a, owner_sym(x, "label"));
        object_method_typed(x->labelbox, gensym("set"), 1, &a, nullptr);
    }
    place(x->labelbox, 5, 3, 70, 20);
    place(x->searchfield, 94, 3, w - 97, 22);
    // The details take their height plus a gap of 10 from the bottom; without details the list
    // runs to the lower edge.
    const double list = d > 0 ? h - (d + 10) - top : h - top;
    if (x->tabbox) {
        place(x->tabbox, 5, top, 115, list);
    } else if (owner_answers(x, "filtertab_layout")) {
        t_rect r = {5, top, 115, list};
        object_method(x->owner, gensym("filtertab_layout"), x, x->panelpatcher, x->panelview, &r);
    }
    if (x->resultsbox) {
        // The plain list leaves 120 on the left for the tabs; any other class, such as the grid,
        // takes the full width.
        if (object_classname(jbox_get_object(x->resultsbox)) == gensym("results"))
            place(x->resultsbox, 120, top, w - 120, list);
        else
            place(x->resultsbox, 0, top, w, list);
    }
    if (d > 0) {
        place(x->detailsbox, 5, h - d, w - 10, d);
        place(x->divider, 5, h - d - 1, w - 10, 1);
    } else {
        // A details height of 0 moves the boxes out of sight without deleting them, so a later
        // layout can bring them back.
        place(x->detailsbox, -100, -100, 10, 10);
        place(x->divider, -100, -100, 1, 1);
    }
    if (x->gridlabel) {
        place(x->gridlabel, 22, 31, 98, 24);
        place(x->listlabel, 142, 31, 98, 24);
        place(x->gridmark, 7, 36, 12, 12);
        place(x->listmark, 127, 36, 12, 12);
        // Each click area spans a mark and its text, so a press on either one chooses that side.
        // The two meet at x 120 and do not overlap.
        place(x->gridarea, 0, 31, 120, 24);
        place(x->listarea, 120, 31, 120, 24);
    }
}

} // namespace patcherbrowser_detail

PLIX_EXTERN_C_END
