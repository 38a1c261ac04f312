// The "results" and "photogrid" boxes fed from the real file database: a folder of our own (three pictures,
// two of them same-named in two subfolders, a patcher and a snippet, all named with one unusual word) is
// indexed by the file layer, the real browser model runs the real image owner's statement over it, and a
// relay controller answers the boxes' prefixed questions from the model's rows, as the file-browser panel
// does. With real input: the list shows one row per picture and none for the patcher or the snippet, rows
// are selected by click and Shift-click, and the selection dragged onto a patcher makes a box per row; the
// grid loads the same rows and each same-named picture shows its own colour; a snippet row's context menu,
// asked of the real snippet owner through the relay, offers its "Remove" and the choice reaches the owner.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/colours_near.h"
#include "ui/scoped_theme_colour.h"
#include "ui/services/popup/menuscript_helper.h"
#include "postcapture.h"

#include "app/appobject/dialogsuppress.h"
#include "browser/categories/browsermodel.h"
#include "browser/categories/listowners.h"
#include "browser/db/plixdb.h"
#include "browser/registry/categoryowner.h"
#include "files/files.h"
#include "files/load/load.h"
#include "files/search/search.h"
#include "graphics/jgraphics_types.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/atomarray.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/scheduler.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/placeholder/placeholder.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/results/PhotoGrid2Component.h"
#include "ui/windows/results/ResultsComponent.h"
#include "ui/windows/results/photogridbox.h"
#include "ui/windows/results/resultsbox.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace GuiResultsDatabase_tests {
namespace {

namespace gh = plix_gui_harness;

// Even rows take kLight and odd rows kDark, kSelected frames a selected row and kText is the ink
// the pixel count looks for; the three strong colours fill the pictures, so a picture can be told
// by its colour alone.
const juce::Colour kDark(30, 30, 60), kLight(60, 30, 30), kSelected(220, 200, 40), kText(250, 250, 250),
    kRed(220, 20, 20), kBlue(20, 20, 220), kGreen(20, 200, 20);

/* The relay: the model's rows under the "results_" selectors, as the panel answers them. */
struct Relay {
    // Has to stay the first member, since the object system's pointer and the Relay pointer are
    // cast into each other.
    object ob;
    // Made and freed by the fixture; the class has no free method, so freeing a relay does not
    // free its model.
    t_browsermodel *model;
    object *owner;   // the category's owner: context menus go to it, with the relay as its panel
    // Points at the fixture's vector: the object's memory comes from object_alloc, which runs no
    // C++ constructors, so no vector may live here by value.
    std::vector<long> *selected;
    // Also the fixture's vector; relay_getdrag adds each drag it makes and TearDown frees them.
    std::vector<object *> *drags;
};

/* The model's n-th row dictionary, or null beyond its rows. */
t_dictionary *relay_row(Relay *x, t_atom_long n)
{
    // The results are looked up again at each call and no row is kept between calls, so a second
    // query is seen at once.
    t_dictionary *results = browsermodel_results(x->model);
    t_atomarray *rows = nullptr;
    if (!results || n < 0 || dictionary_getatomarray(results, gensym("results"), (object **)&rows) != PLIX_ERR_NONE ||
        !rows)
        return nullptr;
    long ac = 0;
    atom *av = nullptr;
    atomarray_getatoms(rows, &ac, &av);
    // The atoms stay the array's own and are not freed here. With three rows, n = 2 gives the last
    // one and n = 3 gives null.
    return n < ac ? (t_dictionary *)atom_getobj(av + n) : nullptr;
}
// A null row, a missing key and a null symbol all give the empty string, so a row lookup can be
// passed straight in without a check.
std::string relay_text(t_dictionary *row, const char *key)
{
    symbol *s = nullptr;
    return row && dictionary_getsym(row, gensym(key), &s) == PLIX_ERR_NONE && s ? s->s_name : "";
}
// Joins the folder, kept under "path" in the row's nested "metadata", with the row's own
// "filename". The folder is what tells the two files named "quorbly red.png" apart; without it the
// result is empty.
std::string relay_fullname(t_dictionary *row)
{
    object *meta = nullptr;
    symbol *folder = nullptr;
    if (!row || dictionary_getdictionary(row, gensym("metadata"), &meta) != PLIX_ERR_NONE || !meta ||
        dictionary_getsym((t_dictionary *)meta, gensym("path"), &folder) != PLIX_ERR_NONE || !folder)
        return "";
    return std::string(folder->s_name) + "/" + relay_text(row, "filename");
}

// Counts the same array relay_row reads, so the valid rows are 0 to n - 1. Results that are absent
// or hold no array count as 0 rows.
void relay_count(Relay *x, long *n)
{
    t_dictionary *results = browsermodel_results(x->model);
    t_atomarray *rows = nullptr;
    *n = results && dictionary_getatomarray(results, gensym("results"), (object **)&rows) == PLIX_ERR_NONE && rows
             ? (long)atomarray_getsize(rows)
             : 0;
}
// Hands out the model's own dictionary, not a copy.
void *relay_getnthresult(Relay *x, t_atom_long n) { return relay_row(x, n); }
void relay_getitem(Relay *x, t_atom_long row, t_atom_long, char **text, void *, void *, char *freeit)
{
    // The column is ignored, so each column would get the same name. A row beyond the end gives an
    // empty text, still allocated.
    const std::string s = relay_text(relay_row(x, row), "displayname");
    *text = (char *)sysmem_newptr((t_ptr_size)s.size() + 1);
    // The extra byte carries the terminating zero. The block comes from sysmem_newptr and freeit
    // is set to 1, which leaves the freeing to the caller.
    std::memcpy(*text, s.c_str(), s.size() + 1);
    *freeit = 1;
}
// Channels go from 0..255 to 0..1; the alpha is taken from the argument and not from the colour.
t_jrgba guiResultsDatabaseRgba(juce::Colour c, double alpha = 1.0)
{
    return {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), alpha};
}
// All three colours are written at each call. An unselected row gets the frame colour with alpha
// 0, so its frame is invisible; row 0 is even and gets kLight, row 1 gets kDark.
void relay_itemcolors(Relay *, t_atom_long row, t_atom_long selected, t_jrgba *bg, t_jrgba *frame, t_jrgba *fg)
{
    *bg = guiResultsDatabaseRgba(row % 2 ? kDark : kLight);
    *frame = selected ? guiResultsDatabaseRgba(kSelected) : guiResultsDatabaseRgba(kSelected, 0.0);
    *fg = guiResultsDatabaseRgba(kText);
}
// Appends without removing duplicates, so a row reported twice would show up as a failed
// comparison in the list test.
void relay_itemselected(Relay *x, t_atom_long row) { x->selected->push_back((long)row); }
// Leaves the out parameter untouched when the row does not exist.
void relay_getdrag(Relay *x, t_atom_long row, object **o)
{
    t_dictionary *r = relay_row(x, row);
    if (!r)
        return;
    // The full path is used so that each of the two same-named pictures drops as its own file.
    const std::string full = relay_fullname(r);
    object *d = filedrag_new(gensym(full.c_str()), gensym(full.c_str()), gensym(relay_text(r, "kind").c_str()));
    // Recorded before it is handed over, both for the test that counts the drags and for TearDown,
    // which frees them.
    x->drags->push_back(d);
    *o = d;
}
// Passes the relay itself along with the row number. Without an owner the count and texts stay as
// the caller set them.
void relay_getcontextmenu(Relay *x, t_atom_long row, long *count, symbol ***texts)
{
    if (x->owner)
        object_method(x->owner, gensym("getcontextmenu"), &x->ob, (long)row, count, texts);
}
void relay_contextmenu(Relay *x, t_atom_long row, t_atom_long item)
{
    if (x->owner)
        object_method(x->owner, gensym("contextmenu"), &x->ob, (long)row, (long)item);
}
// Runs the model at once with the query it was last given by the fixture's query().
void relay_sendquery(Relay *x) { browsermodel_run(x->model); }
// Answers the messages whose effect no test here looks at.
void relay_nothing(Relay *, t_atom_long) {}

// The static makes and registers the class at the first call only. A_CANT methods are called with
// raw C arguments and no type check, so each handler's parameters must match what the sender
// passes.
plixclass *relay_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("resultsdbtest_relay", nullptr, nullptr, (long)sizeof(Relay), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(relay_count), "results_count", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(relay_getnthresult), "getnthresult", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(relay_getitem), "results_getitem", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(relay_itemcolors), "results_itemcolors", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(relay_itemselected), "results_itemselected", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(relay_getdrag), "results_getdrag", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(relay_nothing), "results_displayinfo", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(relay_nothing), "results_itemdblclick", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(relay_nothing), "enableclickscreen", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(relay_getcontextmenu), "results_getcontextmenu", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(relay_contextmenu), "results_contextmenu", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(relay_sendquery), "sendquery", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

// A client attached to a box that counts its "results_refreshed" notices, which is how the grid
// test learns that loading has ended.
struct Listener {
    object ob;
    long refreshed;
};
// Other messages are ignored, so notices of another kind from the box do not disturb the count.
void *listener_notify(Listener *x, symbol *, symbol *msg, void *, void *)
{
    if (msg == gensym("results_refreshed"))
        x->refreshed++;
    return nullptr;
}
plixclass *listener_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("resultsdbtest_listener", nullptr, nullptr, (long)sizeof(Listener), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(listener_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

// One flat colour over the whole picture, so a single pixel from its middle identifies it at
// whatever size it is drawn.
void guiResultsDatabaseWritePng(const juce::File &f, juce::Colour c)
{
    juce::Image img(juce::Image::RGB, 64, 64, false);
    img.clear(img.getBounds(), c);
    // A juce::FileOutputStream on an existing file appends to it, so an old file has to go first
    // or the new picture would follow the old bytes.
    f.deleteFile();
    juce::FileOutputStream out(f);
    juce::PNGImageFormat().writeImageToStream(img, out);
}

t_jpatcher *load(const std::string &text)
{
    return (t_jpatcher *)jpatcher_load_frombuffer("resultsdb.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                  nullptr);
}

/* The indexed folder, made once for the process (the database keeps its rows while the process lives). */
const juce::File &indexedFolder()
{
    // The lambda runs once, at the first call. It uses EXPECT and not ASSERT because gtest's fatal
    // assertions return without a value, which a function returning a file cannot do.
    static const juce::File folder = [] {
        const char *data = std::getenv("XDG_DATA_HOME");
        EXPECT_TRUE(data && *data) << "the tests' own data folder";
        // Picks a name not yet in use, so files left by an earlier run cannot add rows to the
        // counts.
        juce::File root = juce::File(data && *data ? data : "/tmp").getNonexistentChildFile("resultsdb", "");
        EXPECT_TRUE(root.createDirectory());
        EXPECT_TRUE(root.getChildFile("a").createDirectory());
        EXPECT_TRUE(root.getChildFile("b").createDirectory());
        // The same file name goes into both subfolders with different colours: red in a, blue in
        // b.
        guiResultsDatabaseWritePng(root.getChildFile("a/quorbly red.png"), kRed);
        guiResultsDatabaseWritePng(root.getChildFile("b/quorbly red.png"), kBlue);
        guiResultsDatabaseWritePng(root.getChildFile("a/quorbly green.png"), kGreen);
        EXPECT_TRUE(root.getChildFile("a/quorbly patch.plixpat")
                        .replaceWithText(R"({"patcher": {"rect": [0, 0, 100, 100], "boxes": []}})"));
        EXPECT_TRUE(root.getChildFile("a/quorbly clip.plixsnip").replaceWithText("{}"));
        EXPECT_EQ(path_addnamed(1, root.getFullPathName().toRawUTF8(), 1), 0);
        // Waits for the database to finish its work before a query is made; one run earlier could
        // find fewer rows than files.
        plixdb_waitidle();
        return root;
    }();
    return folder;
}

// Each test gets a fresh scheduler, relay and model over the one indexed folder. SetUp leaves the
// picture rows queried, show() then builds the box over them, and a test wanting another category
// calls query() before show().
class GuiResultsDatabase : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        // Freed while the session still exists, the reverse of the order in which they came to be.
        photo2ComponentCache_free();
        delete session_;
        session_ = nullptr;
    }
    // Classes and owners are set up before anything looks them up, and the scheduler before the
    // model made on it. If an ASSERT stops this halfway, gtest still calls TearDown, which is why
    // the members start null and are checked there.
    void SetUp() override
    {
        ASSERT_NE(plixdb_getdb(), nullptr) << "no file database";
        ASSERT_TRUE(indexedFolder().isDirectory());
        patcherview_initclass();
        results_initclass();
        photogrid2_initclass();
        image_categoryowner_setup();
        snippet_categoryowner_setup();
        sched = scheduler_new();
        ASSERT_NE(sched, nullptr);
        scheduler_is_run_by_pluginterface(sched);
        relay = (Relay *)object_alloc(relay_class());
        ASSERT_NE(relay, nullptr);
        relay->model = browsermodel_new_onscheduler(sched);
        ASSERT_NE(relay->model, nullptr);
        relay->owner = nullptr;
        relay->selected = &selected;
        relay->drags = &drags;
        // The boxes name their controller by this symbol in "controllername", so it must be bound
        // before show() loads the patcher.
        gensym("resultsdbtest_relay")->s_thing = &relay->ob;
        // The image owner lists pictures only, in file-name order: the patcher and the snippet are no rows.
        ASSERT_EQ(query("browser_images"), 3) << "rows the image owner found";
    }
    /* Runs the category's statement for the fixture's word now; the number of rows. */
    long query(const char *category)
    {
        // Replaced along with the query, so that a context menu goes to the owner of the rows now
        // shown.
        relay->owner = categoryowner_lookup(gensym(category), gensym("box"), nullptr);
        EXPECT_NE(relay->owner, nullptr) << category;
        t_dictionary *q = dictionary_new();
        dictionary_appendsym(q, gensym("category"), gensym(category));
        dictionary_appendsym(q, gensym("text"), gensym("quorbly"));
        dictionary_appendsym(q, gensym("classnamespace"), gensym("box"));
        browsermodel_query(relay->model, q);
        object_free(q);
        // Run directly instead of waiting for the scheduler, so the rows can be counted on the
        // next lines.
        browsermodel_run(relay->model);
        long n = 0;
        relay_count(relay, &n);
        // Rebuilt at each query in row order: names[i] is the full path of row i, which the tests
        // use as the expected value for that row.
        names.clear();
        for (long i = 0; i < n; i++)
            names.push_back(relay_fullname(relay_row(relay, i)));
        return n;
    }
    void TearDown() override
    {
        // Lets running animations finish before the windows and components they move are freed.
        EXPECT_TRUE(gh::waitFor([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }));
        if (listener) {
            // Detached while the box still exists; the box goes with its patcher below.
            object_detach_byptr(listener, box);
            object_free(listener);
        }
        if (target)
            object_free(target);
        // The patcher goes before the relay, because its box uses the relay as its controller.
        if (patcher)
            object_free(patcher);
        gh::settle();
        // Unbound before the relay is freed, or the symbol would go on pointing at freed memory
        // into the next test.
        gensym("resultsdbtest_relay")->s_thing = nullptr;
        if (relay) {
            // The model was made on the scheduler, so it is freed first and the scheduler last.
            if (relay->model)
                object_free(relay->model);
            object_free(relay);
        }
        // Freed only after both patchers, the one dragged from and the one dropped on, are gone.
        for (object *d : drags)
            object_free(d);
        if (sched)
            object_free(sched);
    }
    /* Shows a patcher holding one box of the class, driven by the relay. */
    void show(const char *plixclass, const char *size)
    {
        // The size is spliced in as text and must be "width, height": "280.0, 200.0" gives the
        // patching_rect [10.0, 10.0, 280.0, 200.0]. The same attributes are written for the list
        // and for the grid.
        patcher = load(std::string(R"({"patcher": {"rect": [100, 100, 340, 300], "boxes": [)"
                                   R"({"box": {"id": "obj-1", "plixclass": ")") +
                       plixclass + R"(", "controllername": "resultsdbtest_relay", "multiselect": 1,)" +
                       R"( "kind": "imagefile", "itemsize": 80, "patching_rect": [10.0, 10.0, )" + size + "]}}]}}");
        ASSERT_NE(patcher, nullptr);
        object_method(patcher, gensym("vis"));
        auto *view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        // Locked, so that clicks work the box instead of editing the patcher.
        object_attr_setlong(view, gensym("locked"), 1);
        PlixTopLevelWindow *window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::settle());
        box = jpatcher_getboxfromid(patcher, gensym("obj-1"));
        ASSERT_NE(box, nullptr);
    }
    /* A second, unlocked patcher to drop on. */
    PlixTopLevelWindow *showTarget()
    {
        // Starts at x 520, while the first patcher spans 100 to 440, so the drop target does not
        // cover the box. Failures return null, since a function with a result cannot use ASSERT;
        // the tests check it.
        target = load(R"({"patcher": {"rect": [520, 100, 400, 400], "boxes": []}})");
        if (!target)
            return nullptr;
        object_method(target, gensym("vis"));
        auto *tview = (t_patcherview *)jpatcher_get_firstview(target);
        PlixTopLevelWindow *tw = tview ? jwind_getwindow((t_jwind *)tview->v_window) : nullptr;
        if (!tw || !gh::waitUntilPlaced(*tw))
            return nullptr;
        // Unlocked, because the drop has to edit this patcher by adding boxes.
        object_attr_setlong(tview, gensym("locked"), 0);
        gh::settle();
        return tw;
    }
    // Drags with the real mouse from one screen point to another; "started" is the caller's test
    // that the component has begun its drag.
    void dragTo(juce::Point<int> from, juce::Point<int> to, const std::function<bool()> &started)
    {
        // A first short move of 8 pixels with the button down turns the press into a drag, and the
        // rest waits until that has happened.
        const juce::Point<int> first = from + juce::Point<int>(8, 0);
        gh::moveTo(from);
        gh::settle();
        gh::buttonDown();
        gh::moveTo(first);
        EXPECT_TRUE(gh::waitFor(started)) << "no drag started";
        for (int k = 1; k <= 10; k++) {
            // Ten steps with a settle after each, so the windows on the way see the pointer pass.
            // At k = 5 it is about halfway and at k = 10 it is on the target point.
            gh::moveTo(first + (to - first) * k / 10);
            gh::settle();
        }
        // Reached even when no drag started, as the check above is not fatal, so the button is not
        // left pressed for the next test.
        gh::buttonUp();
    }
    // Settles first so that pending painting reaches the screen. A failed grab gives the default
    // colour, transparent black.
    juce::Colour screenAt(juce::Point<int> p) const
    {
        gh::settle();
        const juce::Image img = gh::grabScreen({p.x, p.y, 1, 1});
        return img.isValid() ? img.getPixelAt(0, 0) : juce::Colour();
    }
    // Takes a new pixel at each try for up to 3000 ms, since painting may come later than the
    // event that caused it.
    bool screenShows(juce::Point<int> p, juce::Colour c) const
    {
        return gh::waitFor([&] { return colours_near(screenAt(p), c, 40); }, 3000);
    }
    // Reads the state the box itself holds, whereas the fixture's "selected" lists the messages
    // the relay received.
    std::vector<long> selectedAttr() const
    {
        long ac = 0;
        atom *av = nullptr;
        std::vector<long> out;
        if (object_attr_getvalueof(box, gensym("selected"), &ac, &av) == PLIX_ERR_NONE) {
            for (long i = 0; i < ac; i++)
                out.push_back((long)atom_getlong(av + i));
            // The attribute call allocates the atoms for a null pointer, and the caller has to
            // free them.
            sysmem_freeptr(av);
        }
        return out;
    }
    /* The files the dropped boxes load, sorted: each box's "pic", when its class is the picture box's. */
    std::vector<std::string> droppedPictures() const
    {
        std::vector<std::string> out;
        for (object *o = jpatcher_get_firstobject(target); o; o = (object *)jbox_get_nextobject((t_jbox *)o)) {
            object *b = jbox_get_object(o);
            // A box whose class is not loaded is a placeholder that keeps the wanted class in
            // j_realclass, so the check works with or without the picture class.
            symbol *cls = object_classname(b) == gensym("juibogus") ? ((t_juibogus *)b)->j_realclass
                                                                     : object_classname(b);
            symbol *pic = object_attr_getsym(b, gensym("pic"));
            // A box of another class adds a text naming that class, so the comparison fails with a
            // readable reason instead of passing over the box.
            out.push_back(cls == gensym("fpic") && pic ? std::string(pic->s_name)
                                                       : std::string("not a picture box: ") + cls->s_name);
        }
        // Sorted because the order in which the boxes were made is not part of what is tested; the
        // expected paths are listed in sorted order too.
        std::sort(out.begin(), out.end());
        return out;
    }

    static gh::Session *session_;
    struct _scheduler *sched = nullptr;
    Relay *relay = nullptr;
    std::vector<long> selected;
    std::vector<object *> drags;
    std::vector<std::string> names;
    Listener *listener = nullptr;
    t_jpatcher *patcher = nullptr, *target = nullptr;
    t_jbox *box = nullptr;
};
gh::Session *GuiResultsDatabase::session_ = nullptr;

TEST_F(GuiResultsDatabase, TheListShowsTheOwnersRowsAndItsSelectionDropsAsBoxes)
{
    const std::string folder = indexedFolder().getFullPathName().toStdString();
    // Green comes before red by file name, and the two red files follow in folder order, a before
    // b.
    EXPECT_EQ(names, (std::vector<std::string>{folder + "/a/quorbly green.png", folder + "/a/quorbly red.png",
                                               folder + "/b/quorbly red.png"}));
    show("results", "280.0, 200.0");
    ResultsComponent *list = results_getcomponent(&box->b_ob);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return list->isShowing(); }));
    juce::ListBox &lb = list->getListBox();
    const auto rowPoint = [&](int row, int x) {
        const juce::Rectangle<int> r = lb.getRowPosition(row, true);
        return lb.localPointToGlobal(juce::Point<int>(r.getX() + x, r.getCentreY()));
    };
    ASSERT_EQ(lb.getModel()->getNumRows(), 3);
    // Three rows in their grounds, nothing after the last: the list's own background there.
    EXPECT_TRUE(screenShows(rowPoint(0, 250), kLight)) << "row 0";
    EXPECT_TRUE(screenShows(rowPoint(1, 250), kDark)) << "row 1";
    EXPECT_TRUE(screenShows(rowPoint(2, 250), kLight)) << "row 2";
    // Row 3 would be odd, so a fourth row would be painted in kDark; that is the colour that must
    // be missing.
    EXPECT_FALSE(colours_near(screenAt(rowPoint(3, 250)), kDark, 40)) << "a fourth row";
    // Each row shows the owner's display name: text-coloured pixels on the screen along the row.
    for (int row = 0; row < 3; row++) {
        // Only the first 200 pixels are searched for text; the ground colours above were read at
        // 250, outside that part.
        const juce::Rectangle<int> r = lb.getRowPosition(row, true);
        const juce::Image shot = gh::grabScreen(lb.localAreaToGlobal(r.withWidth(200)));
        ASSERT_TRUE(shot.isValid());
        int textPixels = 0;
        for (int y = 0; y < shot.getHeight(); y++)
            for (int x = 0; x < shot.getWidth(); x++)
                textPixels += colours_near(shot.getPixelAt(x, y), kText, 60) ? 1 : 0;
        EXPECT_GT(textPixels, 20) << "row " << row << "'s text";
    }

    PlixTopLevelWindow *tw = showTarget();
    ASSERT_NE(tw, nullptr);
    gh::click(rowPoint(0, 150));
    gh::settle();
    // Shift extends the selection from row 0 to row 1, so both stay selected.
    gh::click(rowPoint(1, 150), 1, gh::shift);
    gh::settle();
    ASSERT_EQ(selectedAttr(), (std::vector<long>{0, 1}));
    EXPECT_EQ(selected, (std::vector<long>{0, 1}));
    EXPECT_TRUE(screenShows(rowPoint(1, 0), kSelected)) << "row 1's selection frame";
    // Starts on a row that is already selected, so the whole selection is dragged and not just the
    // row under the mouse.
    dragTo(rowPoint(1, 150), tw->getScreenBounds().getCentre(), [&] { return list->isDragAndDropActive(); });
    // Polled, because the boxes may appear only some time after the button is released.
    ASSERT_TRUE(gh::waitFor([&] { return jpatcher_get_count(target) == 2; }))
        << jpatcher_get_count(target) << " boxes made";
    EXPECT_EQ(drags.size(), 2u) << "one drag source per selected row";
    // Each is a picture box loading its row's file (a placeholder here, the picture class not being loaded).
    EXPECT_EQ(droppedPictures(), (std::vector<std::string>{names[0], names[1]}));
    EXPECT_EQ(jpatcher_get_count(patcher), 1) << "nothing lands in the list's own patcher";
}

TEST_F(GuiResultsDatabase, TheGridLoadsTheSameRowsAndEachSameNamedPictureIsItsOwn)
{
    show("photogrid", "320.0, 200.0");
    PhotoGrid2Component *grid = photogrid2_getgrid(&box->b_ob);
    ASSERT_NE(grid, nullptr);
    listener = (Listener *)object_alloc(listener_class());
    listener->refreshed = 0;
    // Attached before the refresh is asked for, so that its notice cannot be missed.
    object_attach_byptr_register(listener, box, csym_box);
    object_method(box, gensym("refresh"));
    // The queue is served by hand at each try, so that work waiting there can go on while the test
    // waits for the notice.
    ASSERT_TRUE(gh::waitFor([&] {
        sched_dequeue();
        return listener->refreshed > 0;
    })) << "loading never ended";
    ASSERT_TRUE(gh::settle());
    PhotoGrid2ContentComponent &content = *grid->getContent();
    ASSERT_EQ(content.getNumItems(), 3);
    // In the order of names: a's green, a's red, b's blue.
    const juce::Colour expected[] = {kGreen, kRed, kBlue};
    for (int i = 0; i < 3; i++) {
        SCOPED_TRACE(names[(size_t)i]);
        Photo2Component *item = content.getItem(i);
        ASSERT_NE(item, nullptr);
        // Compares the bare file name, which is the same for items 1 and 2; only the colour check
        // below shows that each loaded from its own folder.
        EXPECT_EQ(item->getFileName(), juce::File(names[(size_t)i]).getFileName().toStdString());
        EXPECT_TRUE(screenShows(item->localPointToGlobal(item->getLocalBounds().getCentre()), expected[i]));
    }
    EXPECT_NE(content.getItem(1), content.getItem(2)) << "same-named files of two folders share an item";

    PlixTopLevelWindow *tw = showTarget();
    ASSERT_NE(tw, nullptr);
    // A point inside an item, in the item's own coordinates; show() sets "itemsize" to 80.
    const auto itemPoint = [&](int i) { return content.getItem(i)->localPointToGlobal(juce::Point<int>(40, 60)); };
    gh::click(itemPoint(0));
    gh::settle();
    // Ctrl adds item 2 alone and leaves item 1 out, giving {0, 2} where a range would give {0, 1,
    // 2}.
    gh::click(itemPoint(2), 1, gh::ctrl);
    gh::settle();
    ASSERT_EQ(selectedAttr(), (std::vector<long>{0, 2}));
    dragTo(itemPoint(2), tw->getScreenBounds().getCentre(), [&] { return grid->isDragAndDropActive(); });
    ASSERT_TRUE(gh::waitFor([&] { return jpatcher_get_count(target) == 2; }))
        << jpatcher_get_count(target) << " boxes made";
    EXPECT_EQ(droppedPictures(), (std::vector<std::string>{names[0], names[2]}));
}

TEST_F(GuiResultsDatabase, ASnippetRowsContextMenuGoesToTheSnippetOwner)
{
    // Replaces the picture rows and the image owner from SetUp before the box is made.
    ASSERT_EQ(query("browser_snippet"), 1) << "rows the snippet owner found";
    const std::string file = indexedFolder().getChildFile("a/quorbly clip.plixsnip").getFullPathName().toStdString();
    EXPECT_EQ(names, std::vector<std::string>{file});
    show("results", "280.0, 200.0");
    ResultsComponent *list = results_getcomponent(&box->b_ob);
    ASSERT_NE(list, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return list->isShowing(); }));
    juce::ListBox &lb = list->getListBox();
    ASSERT_EQ(lb.getModel()->getNumRows(), 1);
    const juce::Rectangle<int> r = lb.getRowPosition(0, true);
    const juce::Point<int> at = lb.localPointToGlobal(juce::Point<int>(r.getX() + 150, r.getCentreY()));
    EXPECT_TRUE(screenShows(at, kLight)) << "the snippet's row";
    // The owner's one item, "Remove" and the row's name, chosen from the menu; dialogs are suppressed, so it
    // says it removed nothing and the file stays.
    const t_atom_long suppressed = g_plix_testing_dialogsuppress;
    // The switch is global, so its old value was saved and is put back below for the tests that
    // follow.
    g_plix_testing_dialogsuppress = 1;
    PostCapture cap;
    // Set up before the click that opens the menu. Down moves to the first item and Return chooses
    // it.
    MenuScript script([](juce::Component &) {
        gh::pressKey("Down");
        gh::pressKey("Return");
    });
    gh::click(at, 3);
    // Waits for the keys to have been sent and for the menu to be gone, so the choice has been
    // made before the posted text is read.
    EXPECT_TRUE(gh::waitFor([&] { return script.ran && juce::Component::getCurrentlyModalComponent() == nullptr; }));
    gh::settle();
    g_plix_testing_dialogsuppress = suppressed;
    const std::string posted = cap.text();
    EXPECT_NE(posted.find("removing the snippet quorbly clip: dialogs are suppressed, nothing was removed"),
              std::string::npos)
        << posted;
    EXPECT_TRUE(juce::File(file).existsAsFile());
    EXPECT_TRUE(selected.empty()) << "a right-click selects nothing";
}

} // namespace
} // namespace GuiResultsDatabase_tests
