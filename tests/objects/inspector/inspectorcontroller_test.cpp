// The inspector controller and the single inspector on real patchers with real boxes, without a display: what the
// window controller shows as a followed view's selection changes (the same boxes again, another order, nothing
// selected, inside an edit or a drag), what the active window makes it follow, the window's title, boxes, the
// patcher and the followed view freed while shown in either order, and the single inspector's one window per
// object, its rectangle and its tab kept across windows, and its going with its object.
// The followed view and the active window are small stand-ins that answer the messages a patcher view and a window
// answer the controller; the patcher, the boxes, the inspector, the tab box and the window patcher are the real ones.
#include <gtest/gtest.h>

#include "objects/inspector/inspectorcontroller.h"
#include "objects/inspector/jinspector.h"
#include "objects/inspector/singleinspector.h"
#include "objects/inspector/tabbox.h"
#include "objects/objects_helper.h"
#include "objects/properties/objectlist.h"
#include "patcher/dataview/jdataview.h"

#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"

#include <cstdio>
#include <limits>
#include <string>
#include <vector>

namespace inspectorcontroller_test {

symbol *sym(const char *s)
{
    // Symbols are interned, so the same text gives the same pointer and names can be compared with
    // ==.
    return gensym(s);
}

/* ---- A followed view: its selection, its patcher, its holder, and the notices a view sends ---- */
struct view_t {
    // The object header has to come first: the view is passed around as an object pointer, and the
    // object system reads the header at that address.
    object ob;
    // A pointer and not a vector, because object_alloc hands out memory without running C++
    // constructors: view_new creates the vector and view_free deletes it.
    std::vector<object *> *selection;
    // The patcher and the holder are borrowed. The view frees neither, so whoever made them has to
    // free them.
    t_jpatcher *patcher;
    object *holder;
    char locked;
};
plixclass *s_view = nullptr;

// Getter of the selectedboxes attribute. Each call hands the caller a newly allocated atom array;
// an empty selection gives a count of 0 and a null pointer, with nothing allocated.
t_plixerr view_getselection(view_t *v, void *, long *ac, atom **av)
{
    if (!ac || !av)
        return PLIX_ERR_GENERIC;
    *ac = (long)v->selection->size();
    *av = *ac ? (atom *)sysmem_newptr((long)sizeof(atom) * *ac) : nullptr;
    for (long i = 0; i < *ac; i++)
        atom_setobj(*av + i, (*v->selection)[(size_t)i]);
    return PLIX_ERR_NONE;
}

void view_getholder(view_t *v, object **out)
{
    // The result goes out through a pointer. A null holder is what the views for the inspector
    // window have; the sidebar tests pass an object here.
    if (out)
        *out = v->holder;
}

void view_free(view_t *v)
{
    delete v->selection;
}

view_t *view_new(t_jpatcher *p, object *holder)
{
    // The class is built by the first view and reused after that. Building it again would replace
    // s_view while older views still belong to the previous class.
    if (!s_view) {
        // Named as the patcher view's class, never registered: the controller tells views by their class name.
        s_view = class_new("patcherview", nullptr, PLIX_METHOD(view_free), (long)sizeof(view_t), nullptr, 0, 0);
        class_addmethod(s_view, PLIX_METHOD(view_getholder), "getholder", A_CANT, 0);
        // There is no setter: a test changes the vector directly, and the notice that would
        // normally follow a set has to be sent by hand, as select does.
        class_addattr(s_view, attribute_new("selectedboxes", csym_object, 0, PLIX_METHOD(view_getselection), nullptr));
        class_addattr(s_view, attr_offset_new("patcher", csym_object, 0, nullptr, nullptr, (long)offsetof(view_t, patcher)));
        class_addattr(s_view, attr_offset_new("locked", csym_char, 0, nullptr, nullptr, (long)offsetof(view_t, locked)));
    }
    auto *v = (view_t *)object_alloc(s_view);
    v->selection = new std::vector<object *>();
    v->patcher = p;
    v->holder = holder;
    v->locked = 0;
    // Registered under a unique name so that the controller can attach to the view and receive
    // what object_notify sends; an unregistered object has no listeners.
    object_register(csym_nobox, symbol_unique(), v);
    return v;
}

/* The view selects the boxes and tells its listeners, as a patcher view does, a notice a box; with settle, the
** main thread's queue runs after, as it does once the gesture's events are handled. */
void select(view_t *v, std::vector<t_jbox *> boxes, bool settle = true)
{
    // The old selection is emptied and then grows by one box a notice. For {a, b, r} the listeners
    // are told three times, with one, two and three boxes selected, so reacting at once would mean
    // showing partial selections.
    v->selection->clear();
    for (t_jbox *b : boxes) {
        v->selection->push_back((object *)b);
        object_notify(v, csym_attr_modified, object_attr_get(v, csym_selectedboxes));
    }
    // The loop sends nothing for an empty list, so a deselection needs this notice of its own or
    // the controller would never hear of it.
    if (boxes.empty())
        object_notify(v, csym_attr_modified, object_attr_get(v, csym_selectedboxes));
    // The controller puts its rebuild on the main thread's queue. With settle false the rebuild
    // stays pending, which lets a test count how many notices share one.
    if (settle)
        drain_scheduler();
}

void tell(view_t *v, const char *notice)
{
    object_notify(v, sym(notice), nullptr);
}

/* ---- A window whose associated object is a view, and an application object naming the active window ---- */
struct window_t {
    object ob;
    object *assoc;
};
plixclass *s_window = nullptr;

// Answers by return value, unlike getholder, which writes through a pointer; the two calls are not
// interchangeable.
void *window_getassoc(window_t *w)
{
    return w->assoc;
}

// With null the window has no associated view. The tests also use such a window wherever just some
// object is needed: as a sidebar's holder and as the colour panel mark.
window_t *window_new(object *assoc)
{
    if (!s_window) {
        s_window = class_new("inspectorcontrollertest.window", nullptr, nullptr, (long)sizeof(window_t), nullptr, 0, 0);
        class_addmethod(s_window, PLIX_METHOD(window_getassoc), "getassoc", A_CANT, 0);
    }
    auto *w = (window_t *)object_alloc(s_window);
    w->assoc = assoc;
    return w;
}

struct app_t {
    object ob;
    // Borrowed, and null while no window is active.
    object *active;
};
plixclass *s_app = nullptr;

app_t *app_new()
{
    if (!s_app) {
        s_app = class_new("inspectorcontrollertest.app", nullptr, nullptr, (long)sizeof(app_t), nullptr, 0, 0);
        class_addattr(s_app, attr_offset_new("activewindow", csym_object, 0, nullptr, nullptr, (long)offsetof(app_t, active)));
    }
    auto *a = (app_t *)object_alloc(s_app);
    a->active = nullptr;
    // As with the view, the controller hears of a new active window only if this object is
    // registered.
    object_register(csym_nobox, symbol_unique(), a);
    return a;
}

void activate(app_t *app, window_t *w)
{
    // The field is written before the notice goes out, so that a listener reading the attribute in
    // answer gets the new window and not the previous one.
    app->active = (object *)w;
    object_notify(app, csym_attr_modified, object_attr_get(app, csym_activewindow));
}

/* The objects the controller shows, in order. */
std::vector<object *> shown(t_inspectorcontroller *x)
{
    std::vector<object *> v;
    for (long i = 0; i < objectlist_count(x->inspected); i++)
        v.push_back(x->inspected->objects[i]);
    return v;
}

std::string title(t_inspectorcontroller *x)
{
    // A missing window patcher or title gives an empty string, since building a std::string from a
    // null pointer is undefined.
    symbol *t = x->windowpatcher ? object_attr_getsym(x->windowpatcher, sym("title")) : nullptr;
    return t ? t->s_name : "";
}

// a and b are of the same class and r of another, which the title and remembered-tab tests rely
// on. v shows the patcher with these boxes; w shows a second patcher that starts empty.
struct Controller : ::testing::Test {
    t_jpatcher *p = nullptr, *q = nullptr;
    t_jbox *a = nullptr, *b = nullptr, *r = nullptr;
    view_t *v = nullptr, *w = nullptr;
    t_inspectorcontroller *x = nullptr;

    void SetUp() override
    {
        inspectorcontroller_initclass();
        p = (t_jpatcher *)object_new_typed(sym("nobox"), sym("jpatcher"), 0, nullptr);
        q = (t_jpatcher *)object_new_typed(sym("nobox"), sym("jpatcher"), 0, nullptr);
        ASSERT_TRUE(p && q);
        a = make_box(p, "pack 1 2", 10);
        b = make_box(p, "pack 3 4", 50);
        r = make_box(p, "route x y", 90);
        ASSERT_TRUE(a && b && r);
        v = view_new(p, nullptr);
        w = view_new(q, nullptr);
        // No boxes are passed and the sidebar flag is 0, so this sets up the one window
        // controller. It outlives a view and may carry over between tests, so a test that changes
        // its global settings puts them back.
        x = inspectorcontroller_setup((object *)v, 0, nullptr, 0);
        ASSERT_NE(x, nullptr);
        ASSERT_EQ(x, inspectorcontroller_window());
        ASSERT_EQ(x->followed, (object *)v);
    }
    // A test that frees a view or a patcher itself has to set the field to null, or it would be
    // freed a second time here. The boxes need no entry: they go with their patcher.
    void TearDown() override
    {
        // The views go first, as with a closing window: the controller lets go of what it showed.
        for (view_t **o : {&v, &w})
            if (*o)
                object_free(*o);
        for (t_jpatcher **o : {&p, &q})
            if (*o)
                object_free(*o);
        if (inspectorcontroller_window()) {
            // The patchers are gone by now, so anything still listed here would be a pointer to a
            // freed box or patcher.
            EXPECT_EQ(objectlist_count(inspectorcontroller_window()->inspected), 0);
        }
    }
    /* Marks the inspector shown now: a later inspector (a rebuild) does not carry the mark. */
    void mark()
    {
        // A rebuild makes a new inspector instead of refilling the old one, so a value written
        // into this field disappears with it.
        if (x->inspector)
            x->inspector->category = sym("inspectorcontrollertest.mark");
    }
    // Having no inspector counts as rebuilt, so a test that needs one has to check for null
    // itself.
    bool rebuilt() const { return !x->inspector || x->inspector->category != sym("inspectorcontrollertest.mark"); }
};

TEST_F(Controller, FollowsTheSelectionAndRebuildsOnlyWhenItChanges)
{
    // The steps run in order on one controller, each starting from what the previous one left. The
    // same boxes in another order count as a change, as {a, b} followed by {b, a} shows; repeating
    // a selection does not.
    const struct {
        std::vector<t_jbox *> select;
        bool rebuilds;
        std::vector<object *> want;   // empty: the patcher itself
    } steps[] = {
        {{a}, true, {(object *)a}},
        {{a, b}, true, {(object *)a, (object *)b}},
        {{a, b}, false, {(object *)a, (object *)b}},
        {{b, a}, true, {(object *)b, (object *)a}},
        {{}, true, {}},
        {{}, false, {}},
        {{r}, true, {(object *)r}},
    };
    int n = 0;
    for (const auto &s : steps) {
        SCOPED_TRACE(n++);
        // The mark has to be set before the selection changes, while the inspector that may be
        // replaced is still there.
        mark();
        select(v, s.select);
        EXPECT_EQ(rebuilt(), s.rebuilds);
        ASSERT_NE(x->inspector, nullptr);
        const std::vector<object *> want = s.want.empty() ? std::vector<object *>{(object *)p} : s.want;
        EXPECT_EQ(shown(x), want);
        EXPECT_EQ(objectlist_count(x->inspector->inspectees), (long)want.size());
        // This field is set just when nothing is selected and the patcher stands in for the boxes;
        // with boxes selected it has to go back to null.
        EXPECT_EQ(x->inspectedpatcher, s.want.empty() ? (object *)p : nullptr);
        EXPECT_EQ(x->inspector->boxtarget, s.want.empty() ? 0 : 1) << "the patcher's own attributes are no box's";
        EXPECT_GT(jinspector_editorcount(x->inspector), 0);
        // The inspector is itself a box and lives in the patcher that makes up the controller's
        // window.
        EXPECT_EQ(jbox_get_patcher((t_jbox *)x->inspector), x->windowpatcher);
    }
}

TEST_F(Controller, ASelectionInsideAnEditOrADragIsShownOnceAtItsEnd)
{
    auto *pc = (t_jpatchercontroller *)jpatcher_get_controller(p);
    ASSERT_NE(pc, nullptr);
    // A drag runs no transaction of its own, so its notices alone have to hold the selection back.
    const struct {
        const char *begin, *end;
        bool edit;   // the patcher's editing controller runs a transaction meanwhile
    } brackets[] = {{"begintransaction", "endtransaction", true}, {"startdrag", "enddrag", false}};
    for (const auto &k : brackets) {
        SCOPED_TRACE(k.begin);
        select(v, {a});
        mark();
        if (k.edit) {
            ASSERT_EQ(jpatchercontroller_begintransaction(pc, "inspectorcontrollertest"), 0);
        }
        // The transaction is already running when the controller is told. A notice without a
        // running transaction holds nothing back, as the next test shows.
        tell(v, k.begin);
        // Both selections also run the queue, so the unchanged inspector below shows a rebuild
        // held back and not merely one still waiting.
        select(v, {b});
        select(v, {a, b});
        EXPECT_FALSE(rebuilt()) << "nothing changes while the edit runs";
        EXPECT_EQ(shown(x), (std::vector<object *>{(object *)a}));
        if (k.edit) {
            // It changes something, so that its end is told.
            atom place[4];
            for (int i = 0; i < 4; i++)
                atom_setfloat(place + i, std::vector<double>{20, 30, 100, 22}[(size_t)i]);
            // The change is made to r, which is not selected, so the edit ends with a real change
            // while the expected list stays {a, b}.
            object *one[1] = {(object *)r};
            t_objectlist *l = objectlist_new(1, one);
            objectlist_setattr(l, sym("patching_rect"), pc, 4, place);
            // Frees the list but not the box in it: r stays in the patcher and is used again
            // below.
            object_free(l);
            ASSERT_EQ(jpatchercontroller_endtransaction(pc), 0);
        }
        tell(v, k.end);
        EXPECT_TRUE(rebuilt());
        EXPECT_EQ(shown(x), (std::vector<object *>{(object *)a, (object *)b}));
        if (k.edit) {
            // The edit's rebuild keeps a closed section closed.
            ASSERT_GT(jdataview_numsections(x->inspector->dv), 1);
            t_jdataview_section *sec = jdataview_getnthsection(x->inspector->dv, 1);
            // The rebuild replaces the inspector and its sections, so the name is what can be used
            // afterwards to find the section again.
            symbol *name = sec->name;
            jdataview_section_setopen(x->inspector->dv, sec, 0);
            ASSERT_EQ(jpatchercontroller_begintransaction(pc, "inspectorcontrollertest"), 0);
            tell(v, k.begin);
            // {b, a} differs from the {a, b} shown now, so the end of this edit forces a rebuild,
            // during which the closed section could be lost.
            select(v, {b, a});
            atom place[4];
            // The left edge is 24 here and was 20 before. Setting the same rectangle again would
            // change nothing, and the end of such an edit is not told.
            for (int i = 0; i < 4; i++)
                atom_setfloat(place + i, std::vector<double>{24, 30, 100, 22}[(size_t)i]);
            object *one[1] = {(object *)r};
            t_objectlist *l = objectlist_new(1, one);
            objectlist_setattr(l, sym("patching_rect"), pc, 4, place);
            object_free(l);
            ASSERT_EQ(jpatchercontroller_endtransaction(pc), 0);
            tell(v, k.end);
            ASSERT_EQ(shown(x), (std::vector<object *>{(object *)b, (object *)a}));
            // Stays -1 if no section has that name, so a section lost in the rebuild is not
            // mistaken for a closed one, which answers 0.
            long open = -1;
            for (t_atom_long i = 0; i < jdataview_numsections(x->inspector->dv); i++) {
                t_jdataview_section *n = jdataview_getnthsection(x->inspector->dv, i);
                if (n->name == name)
                    open = jdataview_section_isopen(x->inspector->dv, n);
                else
                    EXPECT_EQ(jdataview_section_isopen(x->inspector->dv, n), 1) << n->name->s_name;
            }
            EXPECT_EQ(open, 0) << name->s_name;
            select(v, {a, b});
        }
        mark();
        // The selection is the same as before the mark, so an end notice has to compare before it
        // rebuilds.
        tell(v, k.end);
        EXPECT_FALSE(rebuilt()) << "an end without a change in between shows the same";
    }
}

TEST_F(Controller, AnEditThatChangedNothingHoldsNoSelectionBack)
{
    // Such an edit tells its beginning and never its end: the next selection shows at once.
    auto *pc = (t_jpatchercontroller *)jpatcher_get_controller(p);
    ASSERT_NE(pc, nullptr);
    select(v, {a});
    ASSERT_EQ(jpatchercontroller_begintransaction(pc, "inspectorcontrollertest"), 0);
    // This notice is what could leave the controller waiting: the transaction then ends without a
    // change, and the test sends no end notice.
    tell(v, "begintransaction");
    ASSERT_EQ(jpatchercontroller_endtransaction(pc), 0);
    select(v, {b});
    EXPECT_EQ(shown(x), (std::vector<object *>{(object *)b}));
    // Since no end was told, a zero here means that the controller dropped the waiting state
    // itself on finding the transaction over.
    EXPECT_EQ(x->intransaction, 0);
}

TEST_F(Controller, TheNoticesOfOneGestureAndAWindowChangeRebuildOnce)
{
    select(v, {a});
    // Read after a selection that ran the queue, so no earlier rebuild is pending and the
    // difference counts this test's alone.
    const long before = x->rebuilds;
    // Three boxes join one by one (three notices), then a second gesture before the queue runs.
    select(v, {a, b, r}, false);
    // The two gestures send five notices, three and then two, before the queue runs. One rebuild
    // has to serve them all and show the selection as it is by then, {b, r}.
    select(v, {b, r}, false);
    EXPECT_EQ(x->rebuilds, before) << "nothing yet: the notices wait for the main thread's queue";
    drain_scheduler();
    EXPECT_EQ(x->rebuilds, before + 1);
    EXPECT_EQ(shown(x), (std::vector<object *>{(object *)b, (object *)r}));
    // A second run of the queue would reveal a further rebuild queued by one of the remaining
    // notices.
    drain_scheduler();
    EXPECT_EQ(x->rebuilds, before + 1);
}

TEST_F(Controller, TheTitleNamesWhatIsShown)
{
    // Boxes of one class are named by that class, however many there are; the title changes once
    // the classes differ.
    const struct {
        std::vector<t_jbox *> select;
        const char *want;
    } cases[] = {{{a}, "pack inspector"}, {{a, b}, "pack inspector"}, {{a, r}, "multiple objects inspector"}};
    for (const auto &c : cases) {
        select(v, c.select);
        EXPECT_EQ(title(x), c.want);
    }
    // The sidebar names no kind for boxes of different kinds.
    object *holder = (object *)window_new(nullptr);
    // The holder is what separates a sidebar from the inspector window, so this view gets one
    // although it shows the same patcher as v.
    view_t *sv = view_new(p, holder);
    const struct {
        std::vector<object *> boxes;
        const char *want;
    } sidebar[] = {{{(object *)a, (object *)r}, "inspector"}, {{(object *)a, (object *)b}, "pack inspector"}};
    for (const auto &c : sidebar) {
        // The call takes an array that is not const, hence the cast. The second pass finds the
        // controller made by the first, since a holder has just one.
        t_inspectorcontroller *s = inspectorcontroller_setup((object *)sv, (long)c.boxes.size(),
                                                             const_cast<object **>(c.boxes.data()), 1);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(title(s), c.want);
    }
    // The view goes before its holder: the sidebar controller is freed with the view, and the view
    // still points to the holder.
    object_free(sv);
    object_free(holder);
}

TEST_F(Controller, TheTabChosenInTheTabBoxIsTheViewAndTheLastTab)
{
    select(v, {a});
    ASSERT_NE(x->tab, nullptr);
    // The order makes each step after the first a real change of tab, and it ends on 1, the tab
    // that the other class is expected to open on below.
    for (long n : {2L, 0L, 3L, 1L}) {
        atom t;
        atom_setlong(&t, n);
        object_method_typed(x->tab, csym_int, 1, &t, nullptr);
        EXPECT_EQ(x->inspector->view, n);
        // One choice has to reach three places: the inspector shown now, the controller, and the
        // last tab used for classes without a remembered one.
        EXPECT_EQ(x->tabnum, n);
        EXPECT_EQ(inspectorcontroller_lasttab(), n);
    }
    // Another class with nothing remembered for it opens on the last tab.
    select(v, {r});
    EXPECT_EQ(tabbox_active(x->tab), 1);
    EXPECT_EQ(x->inspector->view, 1);
    // The last tab is shared by the whole process, so it is set to -1 here; otherwise later
    // inspectors would start from tab 1.
    inspectorcontroller_setlasttab(-1);
}

long column_width(t_jinspector *insp, const char *name)
{
    // Answers -1 when the inspector, its data view or the column is missing, so the checks for a
    // width above 0 catch those cases too.
    t_jcolumn *c = insp && insp->dv ? jdataview_getnamedcolumn(insp->dv, sym(name)) : nullptr;
    return c ? jcolumn_getwidth(c) : -1;
}

TEST_F(Controller, ColumnWidthsKeptAsTheWindowGoesOutOfViewAreTheNextInspectorsToo)
{
    select(v, {a});
    ASSERT_NE(x->inspector, nullptr);
    const long before = column_width(x->inspector, "name");
    ASSERT_GT(before, 0);
    // The width is changed on the inspector's own column. The next selection makes a new
    // inspector, so the change survives only if it has been stored elsewhere by then.
    jcolumn_setwidth(jdataview_getnamedcolumn(x->inspector->dv, sym("name")), before + 37);
    select(v, {b});
    EXPECT_EQ(column_width(x->inspector, "name"), before) << "not kept while the window stays in view";
    jcolumn_setwidth(jdataview_getnamedcolumn(x->inspector->dv, sym("name")), before + 37);
    // Sent by hand in place of a window going out of view. This message is the moment when the
    // widths are stored for the inspectors that follow.
    object_method(x, sym("patcherview_invis"));
    select(v, {r});
    EXPECT_EQ(column_width(x->inspector, "name"), before + 37);
    EXPECT_GT(column_width(x->inspector, "value"), 0);
}

TEST_F(Controller, TheWindowPlacePreferenceTakesOnlyAPlaceAndASize)
{
    // The preference is an attribute of the application object, which the symbol holds in s_thing.
    object *app = csym_plix ? csym_plix->s_thing : nullptr;
    ASSERT_NE(app, nullptr);
    double saved[4];
    // The rectangle is shared by the whole process, so it is read first and put back at the end.
    inspectorcontroller_getsaverect(saved);
    const double inf = std::numeric_limits<double>::infinity();
    // A full rectangle of usable numbers is stored. A negative width, an infinite position, a size
    // far out of range or a list of two numbers is refused as a whole, even if its other numbers
    // are fine.
    const struct {
        std::vector<double> given;
        std::vector<double> kept;
    } cases[] = {
        {{30, 40, 600, 500}, {30, 40, 600, 500}},
        {{0, 0, 0, 0}, {0, 0, 0, 0}},
        {{30, 40, -600, 500}, {0, 0, 0, 0}},
        {{30, inf, 600, 500}, {0, 0, 0, 0}},
        {{30, 40, 1e300, 500}, {0, 0, 0, 0}},
        {{30, 40}, {0, 0, 0, 0}},
    };
    for (const auto &c : cases) {
        const double zero[4] = {0, 0, 0, 0};
        // Set back to zeros before each case, so that a refusal leaves zeros and not the rectangle
        // the previous case stored.
        inspectorcontroller_setsaverect(zero);
        std::vector<atom> av(c.given.size());
        for (size_t i = 0; i < c.given.size(); i++)
            atom_setfloat(&av[i], c.given[i]);
        object_attr_setvalueof(app, sym("inspectorwindow_rect"), (long)av.size(), av.data());
        double r[4];
        inspectorcontroller_getsaverect(r);
        EXPECT_EQ(std::vector<double>(r, r + 4), c.kept) << c.given.size();
    }
    inspectorcontroller_setsaverect(saved);
}

TEST_F(Controller, BoxesFreedWhileShownLeaveTheListsAtOnce)
{
    select(v, {a, b});
    // The queue is not run before the checks, so the box has to leave both the controller's and
    // the inspector's list during the deletion itself.
    jpatcher_deleteobj(p, a);
    a = nullptr;
    EXPECT_EQ(shown(x), (std::vector<object *>{(object *)b}));
    EXPECT_EQ(objectlist_count(x->inspector->inspectees), 1);
    // The view deselects what went: the inspector follows without touching the freed box.
    select(v, {b});
    EXPECT_EQ(shown(x), (std::vector<object *>{(object *)b}));
    jpatcher_deleteobj(p, b);
    b = nullptr;
    // With the last box gone the list is empty and does not fall back to the patcher. That happens
    // when the view reports its empty selection, just below.
    EXPECT_TRUE(shown(x).empty());
    select(v, {});
    EXPECT_EQ(shown(x), (std::vector<object *>{(object *)p}));
}

TEST_F(Controller, ThePatcherAndItsViewGoInEitherOrder)
{
    for (bool patcherFirst : {true, false}) {
        SCOPED_TRACE(patcherFirst ? "the patcher first" : "the view first");
        // The first pass freed the patcher and the view, so the second makes new ones. Setup has
        // to answer the same controller, which shows that it outlives the view it followed.
        if (!p) {
            p = (t_jpatcher *)object_new_typed(sym("nobox"), sym("jpatcher"), 0, nullptr);
            a = make_box(p, "pack 1 2", 10);
            v = view_new(p, nullptr);
            ASSERT_EQ(inspectorcontroller_setup((object *)v, 0, nullptr, 0), x);
        }
        select(v, {a});
        // Showing the patcher once before the box makes the controller hold on to the patcher too,
        // so both kinds of reference are tried when things are freed.
        select(v, {});   // the patcher itself
        ASSERT_EQ(shown(x), (std::vector<object *>{(object *)p}));
        select(v, {a});
        if (patcherFirst) {
            object_free(p);
            p = nullptr;
            // The box was shown and went with its patcher, while the view is still there with that
            // box in its selection.
            EXPECT_TRUE(shown(x).empty());
            object_free(v);
            v = nullptr;
        } else {
            object_free(v);
            v = nullptr;
            EXPECT_TRUE(shown(x).empty());
            object_free(p);
            p = nullptr;
        }
        // Both orders have to end in the same state: nothing followed and no inspector, with the
        // controller itself kept.
        EXPECT_EQ(x->followed, nullptr);
        EXPECT_EQ(x->inspector, nullptr);
        // The boxes were freed with the patcher, so the fixture's pointers to them are dropped as
        // well.
        a = b = r = nullptr;
    }
}

TEST_F(Controller, TheActiveWindowIsFollowedUnlessLockedOrAColourPanel)
{
    app_t *app = app_new();
    object *old = x->app;
    // The controller listens to the real application object, if there is one. It is detached
    // first, so that notices about real windows cannot change what is followed during the test.
    if (old)
        object_detach_byptr(x, old);
    x->app = (object *)app;
    object_attach_byptr(x, app);
    t_jbox *c = make_box(q, "route 1", 10);
    ASSERT_NE(c, nullptr);
    // Added directly and not through select, so that no notice is sent: the box has to appear
    // because the view becomes followed.
    w->selection->push_back((object *)c);
    window_t *win = window_new((object *)w);
    // The two refused cases come first and expect v to stay followed. The accepted one comes last,
    // because it moves the controller to w for good.
    struct {
        const char *why;
        char locked, panel;
        object *follows;
    } const cases[] = {
        {"locked", 1, 0, (object *)v}, {"a colour panel", 0, 1, (object *)v}, {"a patcher window", 0, 0, (object *)w}};
    select(v, {a});
    for (const auto &k : cases) {
        SCOPED_TRACE(k.why);
        w->locked = k.locked;
        if (k.panel)   // the patcher's table owns the mark, and frees it when it is taken out
            object_obex_store(q, sym("colorpanel"), (object *)window_new(nullptr));
        activate(app, win);
        EXPECT_EQ(x->followed, k.follows);
        EXPECT_EQ(shown(x), k.follows == (object *)w ? std::vector<object *>{(object *)c}
                                                     : std::vector<object *>{(object *)a});
        if (k.panel)
            object_obex_store(q, sym("colorpanel"), nullptr);
        // Having no active window leaves the followed view as it is, or the next refused case
        // could not find v still followed.
        activate(app, nullptr);
    }
    // A window that is no patcher window: the window controller shows nothing.
    window_t *other = window_new(nullptr);
    // This window's associated object is null, so there is nothing to follow. Unlike having no
    // active window, that clears what is shown.
    activate(app, other);
    EXPECT_EQ(x->followed, nullptr);
    EXPECT_TRUE(shown(x).empty());
    object_detach_byptr(x, app);
    x->app = old;
    if (old)
        object_attach_byptr(x, old);
    object_free(other);
    object_free(win);
    object_free(app);
    // The controller follows nothing at this point, so v is handed back to it, which is the state
    // the fixture set up.
    ASSERT_EQ(inspectorcontroller_setup((object *)v, 0, nullptr, 0), x);
}

TEST_F(Controller, ASidebarControllerIsItsHoldersAndGoesWithItsView)
{
    object *holder = (object *)window_new(nullptr);
    view_t *sv = view_new(p, holder);
    object *one[1] = {(object *)a};
    // A sidebar controller is given its boxes by the caller; the view's own selection is still
    // empty here.
    t_inspectorcontroller *s = inspectorcontroller_setup((object *)sv, 1, one, 1);
    ASSERT_NE(s, nullptr);
    EXPECT_NE(s, x);
    EXPECT_EQ(s->sidebar, 1);
    EXPECT_EQ(inspectorcontroller_forholder(holder), s);
    EXPECT_EQ(inspectorcontroller_setup((object *)sv, 1, one, 1), s) << "one per holder";
    EXPECT_EQ(shown(s), (std::vector<object *>{(object *)a}));
    // Hidden in the sidebar (no visible window view), it leaves its selection alone.
    select(sv, {b});
    EXPECT_EQ(shown(s), (std::vector<object *>{(object *)a}));
    atom rv;
    atom_setlong(&rv, 0);
    // One command name answers differently by kind of controller: closing the sidebar makes sense
    // for s and is off for the window controller x.
    EXPECT_EQ(object_commandenabled(s, sym("closesidebar")), 1);
    EXPECT_EQ(object_commandenabled(x, sym("closesidebar")), 0);
    EXPECT_EQ(object_commandenabled(s, sym("sidebarpatcherinspector")), 1);
    // The command is a toggle: the first call turns the showing of the patcher on and the second
    // turns it off.
    ASSERT_EQ(object_handlecommand(s, sym("sidebarpatcherinspector"), 0, nullptr, &rv), PLIX_ERR_NONE);
    EXPECT_EQ(s->showpatcher, 1);
    ASSERT_EQ(object_handlecommand(s, sym("sidebarpatcherinspector"), 0, nullptr, &rv), PLIX_ERR_NONE);
    EXPECT_EQ(s->showpatcher, 0);
    // The controller is freed with the view, so s must not be used after this line; the holder is
    // asked instead. It outlives both and is freed last.
    object_free(sv);
    EXPECT_EQ(inspectorcontroller_forholder(holder), nullptr) << "freed with its view";
    object_free(holder);
}

TEST_F(Controller, CommandsAnswerForTheirRowAndTheFollowedView)
{
    select(v, {a});
    long count = 1;
    object *one[1] = {(object *)a}, *two[2] = {(object *)a, (object *)b};
    // An untyped method call passes its arguments and result at pointer size, so the count is cast
    // to that size first. The answer is 1 for exactly the boxes shown and 0 when there is one
    // more.
    EXPECT_EQ((long)(t_ptr_int)object_method(x, sym("matchinspectees"), (void *)(t_ptr_int)count, one), 1);
    EXPECT_EQ((long)(t_ptr_int)object_method(x, sym("matchinspectees"), (void *)(t_ptr_int)2, two), 0);
    EXPECT_EQ(object_commandenabled(x, sym("addattr")), 1);
    // Without a selected row the row's commands are off.
    for (const char *c : {"copy", "paste", "revert", "removeattr", "freeze", "attr_ref"})
        EXPECT_EQ(object_commandenabled(x, sym(c)), 0) << c;
    // The stand-in view answers no commands of its own: undo is off, and without a view it answers -1.
    EXPECT_EQ(object_commandenabled(x, sym("undo")), -1);
    object_free(v);
    v = nullptr;
    atom rv;
    // Starts at 0, so the -1 read below has to come from the failed command.
    atom_setlong(&rv, 0);
    EXPECT_NE(object_handlecommand(x, sym("undo"), 0, nullptr, &rv), PLIX_ERR_NONE);
    EXPECT_EQ(atom_getlong(&rv), -1);
}

// A box for the selected row's attribute needs a selected row (a table on the screen selects one: the window
// tests make the box).
TEST_F(Controller, MakeSelectedAttrWantsASelectedRow)
{
    // Tried with the patcher itself shown and with two boxes shown; in neither case is a row
    // selected.
    for (const std::vector<t_jbox *> &boxes : {std::vector<t_jbox *>{}, std::vector<t_jbox *>{a, b}}) {
        select(v, boxes);
        ASSERT_NE(x->inspector, nullptr);
        EXPECT_EQ(object_commandenabled(x, sym("makeselectedattr")), 0) << boxes.size();
        // The number of boxes in the patcher is compared, since the command reports no error even
        // when it makes nothing.
        const t_atom_long before = jpatcher_get_count(p);
        atom rv;
        atom_setlong(&rv, 0);
        EXPECT_EQ(object_handlecommand(x, sym("makeselectedattr"), 0, nullptr, &rv), PLIX_ERR_NONE);
        EXPECT_EQ(jpatcher_get_count(p), before) << "nothing made";
        EXPECT_EQ(atom_getlong(&rv), 0) << "nothing done";
    }
}

// The inspector's two row colours follow the theme's colours while it is shown; a colour not of four numbers is
// refused and changes nothing, a number outside 0 to 1 is kept within it.
TEST_F(Controller, TheRowColoursFollowTheThemeAndTakeOnlyFourNumbers)
{
    const t_jrgba grey = {0.5, 0.5, 0.5, 1};
    // The colours may not exist when no theme is loaded. Missing ones are created, so that the
    // links below have something to follow.
    for (const char *id : {"inspector_background", "refbar_stripe2"})
        if (!jcolor_lookup(sym(id))) {
            ASSERT_NE(jcolor_new(sym(id), &grey, nullptr, 0, nullptr, nullptr), nullptr);
        }
    // The colours are shared by the process, so their values are kept and put back at the end.
    t_jrgba keep[2] = {};
    ASSERT_EQ(jcolor_getcolor(sym("inspector_background"), keep, nullptr), PLIX_ERR_NONE);
    ASSERT_EQ(jcolor_getcolor(sym("refbar_stripe2"), keep + 1, nullptr), PLIX_ERR_NONE);
    select(v, {a});
    t_jinspector *insp = x->inspector;
    ASSERT_TRUE(insp && insp->dv);
    // Pointers to members let one loop check both links. The numbering crosses over: frgba colours
    // rowcolor2 and brgba rowcolor1.
    const struct {
        const char *id;
        t_jrgba t_jinspector::*field;
        t_jrgba t_jdataview::*row;
    } links[] = {{"inspector_background", &t_jinspector::frgba, &t_jdataview::rowcolor2},
                 {"refbar_stripe2", &t_jinspector::brgba, &t_jdataview::rowcolor1}};
    for (const auto &l : links) {
        const t_jrgba c = {0.1, 0.2, 0.3, 1};
        jcolor_setcolor(sym(l.id), &c, nullptr);
        EXPECT_EQ((insp->*l.field).green, 0.2) << l.id;
        EXPECT_EQ((insp->dv->*l.row).blue, 0.3) << l.id << ": the rows take it";
    }
    atom av[4];
    // 0.7 differs from the 0.1 stored now, so a setter that wrote the first number before finding
    // the list too short, or the symbol in it, would show in the red channel.
    atom_setfloat(av, 0.7);
    atom_setsym(av + 1, sym("x"));
    EXPECT_NE(object_attr_setvalueof(insp, sym("frgba"), 2, av), PLIX_ERR_NONE);
    EXPECT_NE(object_attr_setvalueof(insp, sym("frgba"), 4, av), PLIX_ERR_NONE);
    EXPECT_EQ(insp->frgba.red, 0.1) << "unchanged";
    // One number too high and three too low: 2.0 is cut to 1.0 and -1.0 to 0.0, and the call still
    // succeeds.
    for (int i = 0; i < 4; i++)
        atom_setfloat(av + i, i == 0 ? 2.0 : -1.0);
    EXPECT_EQ(object_attr_setvalueof(insp, sym("frgba"), 4, av), PLIX_ERR_NONE);
    EXPECT_EQ(insp->frgba.red, 1.0);
    EXPECT_EQ(insp->frgba.alpha, 0.0);
    jcolor_setcolor(sym("inspector_background"), keep, nullptr);
    jcolor_setcolor(sym("refbar_stripe2"), keep + 1, nullptr);
}

/* ---- The single inspector ---- */
struct thing_t {
    object ob;
    t_atom_long level;
    double colour[4];
    double rect[4];
};
plixclass *s_thing = nullptr;

// Answers with four doubles through one pointer, as x, y, width and height. sized_rect further
// down answers the same message in two pointers.
void thing_rect(thing_t *t, double *r)
{
    for (int i = 0; i < 4; i++)
        r[i] = t->rect[i];
}

long thing_refuse(thing_t *, symbol *, symbol *)
{
    // Says no to whatever command it is asked about, so a command that is on for this object does
    // not depend on its answer.
    return 0;
}

// The vector has to hold four numbers, as they are read without a check.
thing_t *thing_new(std::vector<double> rect)
{
    if (!s_thing) {
        s_thing = class_new("inspectorcontrollertest.thing", nullptr, nullptr, (long)sizeof(thing_t), nullptr, 0, 0);
        class_addattr(s_thing, attr_offset_new("level", csym_long, 0, nullptr, nullptr, (long)offsetof(thing_t, level)));
        class_addattr(s_thing, attr_offset_array_new("colour", csym_float64, 4, 0, nullptr, nullptr, 0,
                                                     (long)offsetof(thing_t, colour)));
        // The style marks the attribute as a colour. The colour tab picks its rows by it, so
        // without this line that tab would show none for this class.
        class_attr_addattr_parse(s_thing, "colour", "style", csym_symbol, 0, "rgba");
        class_addmethod(s_thing, PLIX_METHOD(thing_rect), "inspector_rect", A_CANT, 0);
        class_addmethod(s_thing, PLIX_METHOD(thing_refuse), "command_enable", A_CANT, 0);
    }
    auto *t = (thing_t *)object_alloc(s_thing);
    t->level = 1;
    for (int i = 0; i < 4; i++) {
        t->colour[i] = 0.5;
        t->rect[i] = rect[(size_t)i];
    }
    return t;
}

std::vector<double> defrect(t_singleinspector *s)
{
    // Starts from -1, so a missing inspector or window cannot be mistaken for a rectangle of
    // zeros.
    t_rect r = {-1, -1, -1, -1};
    if (s && s->inspector_patcher)
        jpatcher_get_defrect(s->inspector_patcher, &r);
    return {r.x, r.y, r.width, r.height};
}

TEST(SingleInspector, OneWindowPerObjectInTheRectangleItAsksFor)
{
    singleinspector_initclass();
    // Each zero is replaced by its own default, from 100, 100, 300 and 400: {0, 50, 0, 200} keeps
    // its y and height and opens at {100, 50, 300, 200}.
    const struct {
        std::vector<double> asks, gets;
    } cases[] = {{{0, 0, 0, 0}, {100, 100, 300, 400}}, {{20, 30, 640, 480}, {20, 30, 640, 480}},
                 {{0, 50, 0, 200}, {100, 50, 300, 200}}};
    for (const auto &c : cases) {
        thing_t *t = thing_new(c.asks);
        t_singleinspector *s = singleinspector_open((object *)t);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(defrect(s), c.gets);
        EXPECT_EQ(singleinspector_open((object *)t), s) << "opening again brings the same one";
        EXPECT_EQ(singleinspector_find((object *)t), s);
        ASSERT_NE(s->inspector, nullptr);
        EXPECT_NE(jinspector_editor(s->inspector, sym("level")), nullptr);
        EXPECT_EQ(s->inspector->view, 3) << "the All tab first";
        // The forwarded commands ask the object, but saving the colours is always on.
        EXPECT_EQ(object_commandenabled(s, sym("loadskin")), 0);
        EXPECT_EQ(object_commandenabled(s, sym("savecolors")), 1);
        // The object goes: so do its single inspector and its window.
        object_free(t);
        // The single inspector was freed with the object, so s must not be used from here on; the
        // lookup is what is left to ask.
        EXPECT_EQ(singleinspector_find((object *)t), nullptr);
    }
}

/* An object answering its window's size in two pointers, and its title and toolbar in a result atom. */
struct sized_t {
    object ob;
};
plixclass *s_sized = nullptr;

// Gives a size and no position, so the window keeps the default place, (100, 100), and takes 640
// by 360 from here.
void sized_rect(sized_t *, double *width, double *height)
{
    *width = 640;
    *height = 360;
}

// The title comes back in the result atom and takes the place of the one the window would
// otherwise have.
t_plixerr sized_title(sized_t *, symbol *, long, atom *, atom *rv)
{
    atom_setsym(rv, gensym("Sized Things"));
    return PLIX_ERR_NONE;
}

TEST(SingleInspector, TheWindowTakesASizeAnsweredInTwoPointersAndATitleInAResult)
{
    singleinspector_initclass();
    if (!s_sized) {
        s_sized = class_new("inspectorcontrollertest.sized", nullptr, nullptr, (long)sizeof(sized_t), nullptr, 0, 0);
        class_addmethod(s_sized, PLIX_METHOD(sized_rect), "inspector_rect", A_CANT, 0);
        class_addmethod(s_sized, PLIX_METHOD(sized_title), "inspector_title", A_GIMMEBACK, 0);
    }
    auto *o = (sized_t *)object_alloc(s_sized);
    t_singleinspector *s = singleinspector_open((object *)o);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(defrect(s), (std::vector<double>{100, 100, 640, 360}));
    EXPECT_STREQ(object_attr_getsym(s->inspector_patcher, sym("title"))->s_name, "Sized Things");
    object_free(o);
    EXPECT_EQ(singleinspector_find((object *)o), nullptr);
}

TEST(SingleInspector, ClosingKeepsTheRectangleAndTheTabForTheNextWindow)
{
    singleinspector_initclass();
    // Two objects of one class: the first chooses a tab and the second shows what the class
    // remembers. Both ask for zeros and so get the default rectangle.
    thing_t *t = thing_new({0, 0, 0, 0}), *u = thing_new({0, 0, 0, 0});
    t_singleinspector *s = singleinspector_open((object *)t);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->tab, nullptr);
    atom n;
    atom_setlong(&n, 2);
    object_method_typed(s->tab, csym_int, 1, &n, nullptr);
    // The single inspector keeps the tab by name while the inspector keeps its number, so both
    // have to change together.
    EXPECT_EQ(s->category, jinspector_tabname(2));
    EXPECT_EQ(s->inspector->view, 2);
    // The common tab is the colour filter: only the colour row.
    atom_setlong(&n, 1);
    object_method_typed(s->tab, csym_int, 1, &n, nullptr);
    ASSERT_EQ(s->inspector->view, 1);
    long rows = 0;
    for (const char *name : {"level", "colour"}) {
        // A tab filters by hiding: the editor of the level row still exists on the colour tab,
        // with shown at 0.
        t_attreditor *e = jinspector_editor(s->inspector, sym(name));
        ASSERT_NE(e, nullptr) << name;
        rows += e->shown;
        EXPECT_EQ(e->shown, std::string(name) == "colour") << name;
    }
    EXPECT_EQ(rows, 1);
    // Back to tab 2, so that the window closes on a tab other than the one it first opens on,
    // which is 3.
    atom_setlong(&n, 2);
    object_method_typed(s->tab, csym_int, 1, &n, nullptr);
    // The window closes: the single inspector goes, the object stays.
    object_free(s->inspector_patcher);
    // Freeing the window took the single inspector with it, so s is gone while t lives on and can
    // be opened again.
    EXPECT_EQ(singleinspector_find((object *)t), nullptr);
    // The next object of the class opens on that tab.
    t_singleinspector *s2 = singleinspector_open((object *)u);
    ASSERT_NE(s2, nullptr);
    ASSERT_NE(s2->tab, nullptr);
    // The tab was chosen in a window for t, so finding it here shows that it is remembered by
    // class and not by object.
    EXPECT_EQ(tabbox_activename(s2->tab), jinspector_tabname(2));
    EXPECT_EQ(s2->inspector->view, 2);
    // Also frees the single inspector opened on it; t then opens a new window of its own.
    object_free(u);
    // The same object's next window opens where the last one was (none had a view here: its asked rectangle).
    t_singleinspector *s3 = singleinspector_open((object *)t);
    ASSERT_NE(s3, nullptr);
    EXPECT_EQ(defrect(s3), (std::vector<double>{100, 100, 300, 400}));
    object_free(t);
    EXPECT_EQ(singleinspector_find((object *)t), nullptr);
}

/* An inspectee that takes the single inspector's commands: it adds an attribute on "addattr" and says which, and
** keeps what its result atom held when a forwarded command reached it. */
struct taker_t {
    object ob;
    long made;
    atom heard;     // the result atom as the command found it
};
plixclass *s_taker = nullptr;

t_plixerr taker_addattr(taker_t *t, symbol *, long, atom *, atom *rv)
{
    // Copied before the result is overwritten below, so that the test can see what the inspector
    // had put there.
    t->heard = *rv;
    atom one;
    atom_setlong(&one, 1);
    char name[32];
    // The counter is raised first, so the names run from extra1 upward and do not repeat. With a
    // 64-bit number the name takes at most 25 characters and fits.
    std::snprintf(name, sizeof(name), "extra%ld", ++t->made);
    if (object_addattr_atoms(t, name, csym_long, 0, 1, &one) != PLIX_ERR_NONE)
        return PLIX_ERR_GENERIC;
    // The result names the new attribute, which is how the inspector knows which row to add.
    atom_setsym(rv, gensym(name));
    return PLIX_ERR_NONE;
}

// Used for both addattr_enable and command_enable, so adding an attribute and the forwarded
// commands are on.
long taker_yes(taker_t *, symbol *, symbol *)
{
    return 1;
}

// Records the result atom and leaves it as it came.
t_plixerr taker_listpaths(taker_t *t, symbol *, long, atom *, atom *rv)
{
    t->heard = *rv;
    return PLIX_ERR_NONE;
}

TEST(SingleInspector, CommandsReachTheInspecteeWithTheirPresetResults)
{
    singleinspector_initclass();
    if (!s_taker) {
        s_taker = class_new("inspectorcontrollertest.taker", nullptr, nullptr, (long)sizeof(taker_t), nullptr, 0, 0);
        class_addmethod(s_taker, PLIX_METHOD(taker_addattr), "addattr", A_GIMMEBACK, 0);
        class_addmethod(s_taker, PLIX_METHOD(taker_yes), "addattr_enable", A_CANT, 0);
        class_addmethod(s_taker, PLIX_METHOD(taker_yes), "command_enable", A_CANT, 0);
        class_addmethod(s_taker, PLIX_METHOD(taker_listpaths), "listpaths", A_GIMMEBACK, 0);
    }
    auto *t = (taker_t *)object_alloc(s_taker);
    ASSERT_NE(t, nullptr);
    // The allocation runs no constructor, so the counter is set here; the first attribute is then
    // extra1, which the test looks for.
    t->made = 0;
    t_singleinspector *s = singleinspector_open((object *)t);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->inspector, nullptr);
    EXPECT_EQ(object_commandenabled(s, sym("addattr_single")), 1);
    EXPECT_EQ(object_commandenabled(s, sym("listpaths")), 1);
    EXPECT_EQ(object_commandenabled(s, sym("removeattr_single")), 0) << "no selected row";
    // Left unset on purpose: the 0 that the object hears then has to come from the single
    // inspector and not from the caller.
    atom rv;
    ASSERT_EQ(object_handlecommand(s, sym("addattr_single"), 0, nullptr, &rv), PLIX_ERR_NONE);
    EXPECT_EQ(atom_gettype(&t->heard), A_LONG);
    EXPECT_EQ(atom_getlong(&t->heard), 0) << "the result comes preset to 0";
    EXPECT_NE(jinspector_editor(s->inspector, sym("extra1")), nullptr) << "the attribute it names gets a row";
    // Without a selected row, a forwarded command's result comes preset to the empty name.
    atom_setlong(&t->heard, 7);
    ASSERT_EQ(object_handlecommand(s, sym("listpaths"), 0, nullptr, &rv), PLIX_ERR_NONE);
    EXPECT_EQ(atom_gettype(&t->heard), A_SYM);
    EXPECT_EQ(atom_getsym(&t->heard), csym_emptyname);
    object_free(t);
    EXPECT_EQ(singleinspector_find((object *)t), nullptr);
}

TEST(SingleInspector, ColumnWidthsAreKeptForTheClass)
{
    singleinspector_initclass();
    // Both objects have the same class, since the widths are remembered by class: one window
    // stores them and the other reads them.
    thing_t *t = thing_new({0, 0, 0, 0}), *u = thing_new({0, 0, 0, 0});
    t_singleinspector *s = singleinspector_open((object *)t);
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->inspector, nullptr);
    const long before = column_width(s->inspector, "value");
    ASSERT_GT(before, 0);
    jcolumn_setwidth(jdataview_getnamedcolumn(s->inspector->dv, sym("value")), before + 21);
    // As with the window controller, the widths are stored when the view goes out of sight. The
    // first window stays open while the second one is made.
    object_method(s, sym("patcherview_invis"));
    t_singleinspector *s2 = singleinspector_open((object *)u);
    ASSERT_NE(s2, nullptr);
    EXPECT_EQ(column_width(s2->inspector, "value"), before + 21);
    object_free(u);
    object_free(t);
}

TEST(SingleInspector, RefusesWhatIsNoObject)
{
    singleinspector_initclass();
    atom a;
    // A plain number must not be taken for an object's address. Both this and an empty argument
    // list make the constructor answer null.
    atom_setlong(&a, 12345);
    EXPECT_EQ(object_new_typed(csym_nobox, sym("singleinspector"), 1, &a), nullptr);
    EXPECT_EQ(object_new_typed(csym_nobox, sym("singleinspector"), 0, nullptr), nullptr);
}

} // namespace inspectorcontroller_test
