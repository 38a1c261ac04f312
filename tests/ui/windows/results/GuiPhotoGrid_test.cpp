// The "photogrid" box in a shown, locked patcher, fed by a test controller whose results are picture files
// in two folders, with real input: a refresh loads one result per queue run and notifies once; two
// same-named files of two folders show their own pictures; a file that is no picture shows the placeholder;
// clicks, Shift-clicks and Ctrl-clicks select as a list box does, the screen showing the frames; hovering
// fades the dark overlay in and out; the context menu's first item reaches the controller as 0; the selection
// dragged onto a patcher makes a box per item; the play button tells the image supplier and selects nothing.
// The cache of items keeps within its bounds and never drops a shown item; snippet pictures are size-checked.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "postcapture.h"
#include "ui/colours_near.h"
#include "ui/scoped_theme_colour.h"
#include "ui/services/popup/menuscript_helper.h"

#include "files/load/load.h"
#include "graphics/images/jimage.h"
#include "graphics/surface/jsurface.h"
#include "files/files.h"
#include "files/search/search.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/qelem.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/buttons/buttonboxes.h"
#include "ui/windows/results/PhotoGrid2Component.h"
#include "ui/windows/results/photogridbox.h"
#include "ui/windows/results/photogridsnippet.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

namespace GuiPhotoGrid_tests {
namespace {

namespace gh = plix_gui_harness;

const juce::Colour kRed(220, 30, 30), kBlue(30, 30, 220), kGreen(30, 200, 30), kGround(20, 20, 20),
    kFrame(250, 200, 0);

struct DragItem {
    object ob;
    symbol *role;
};
void dragitem_getname(DragItem *, symbol **name) { *name = gensym("closebutton"); }
plixclass *dragitem_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("photogridtest_dragitem", nullptr, nullptr, (long)sizeof(DragItem), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(dragitem_getname), "getname", A_CANT, 0);
        class_addattr(k, attr_offset_new("dragrole", gensym("symbol"), 0, nullptr, nullptr,
                                         (long)offsetof(DragItem, role)));
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

struct Log {
    std::vector<std::string> lines;
    void add(const std::string &s) { lines.push_back(s); }
    bool has(const std::string &s) const
    {
        for (const std::string &l : lines)
            if (l == s)
                return true;
        return false;
    }
};

struct Controller {
    object ob;
    std::vector<t_dictionary *> *results;
    Log *log;
    DragItem *item;
};
void ctl_count(Controller *x, long *n) { *n = (long)x->results->size(); }
void *ctl_getnth(Controller *x, t_atom_long i)
{
    return i >= 0 && i < (t_atom_long)x->results->size() ? (*x->results)[(size_t)i] : nullptr;
}
void ctl_itemselected(Controller *x, t_atom_long i) { x->log->add("selected " + std::to_string(i)); }
void ctl_dblclick(Controller *x, t_atom_long i) { x->log->add("dblclick " + std::to_string(i)); }
void ctl_displayinfo(Controller *x, t_atom_long i) { x->log->add("info " + std::to_string(i)); }
void ctl_getdrag(Controller *x, t_atom_long, object **o) { *o = &x->item->ob; }
void ctl_getitem(Controller *, t_atom_long i, t_atom_long, char **title, void *, char **, char *)
{
    static std::string t;
    t = "title " + std::to_string(i);
    *title = t.data();
}
void ctl_getcontextmenu(Controller *, t_atom_long, long *count, symbol ***texts)
{
    *count = 2;
    *texts = (symbol **)sysmem_newptr(2 * sizeof(symbol *));
    (*texts)[0] = gensym("Open");
    (*texts)[1] = gensym("Reveal");
}
void ctl_contextmenu(Controller *x, t_atom_long i, t_atom_long item)
{
    x->log->add("menu " + std::to_string(i) + " " + std::to_string(item));
}
void ctl_clickscreen(Controller *x, t_atom_long on) { x->log->add("clickscreen " + std::to_string(on)); }
plixclass *controller_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("photogridtest_controller", nullptr, nullptr, (long)sizeof(Controller), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(ctl_count), "results_count", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_getnth), "getnthresult", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_itemselected), "results_itemselected", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_dblclick), "results_itemdblclick", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_displayinfo), "results_displayinfo", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_getdrag), "results_getdrag", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_getitem), "results_getitem", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_getcontextmenu), "results_getcontextmenu", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_contextmenu), "results_contextmenu", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(ctl_clickscreen), "enableclickscreen", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

/* An image supplier that only plays: it supplies no pictures of its own but logs the previews asked. */
struct Supplier {
    object ob;
    Log *log;
};
void sup_play(Supplier *x, object *, t_atom_long index, const char *file, t_atom_long, t_atom_long play)
{
    x->log->add("play " + std::to_string(index) + " " + file + " " + std::to_string(play));
}
void sup_supply(Supplier *, t_atom_long index, const char *file, t_atom_long path, t_jsurface **s)
{
    // The pictures of the files, as the supplier reads them.
    (void)index;
    *s = jgraphics_image_surface_create_from_file(file, (short)path);
}
void sup_dims(Supplier *, t_atom_long, t_atom_long) {}
plixclass *supplier_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("photogridtest_supplier", nullptr, nullptr, (long)sizeof(Supplier), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(sup_play), "playpreview", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(sup_supply), "supplyimage", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(sup_dims), "imagedimensions", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

struct Listener {
    object ob;
    long refreshed;
};
void *listener_notify(Listener *x, symbol *, symbol *msg, void *, void *)
{
    if (msg == gensym("results_refreshed"))
        x->refreshed++;
    return nullptr;
}
plixclass *listener_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("photogridtest_listener", nullptr, nullptr, (long)sizeof(Listener), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(listener_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

void writePng(const juce::File &f, juce::Colour c, int w, int h)
{
    juce::Image img(juce::Image::ARGB, w, h, false);
    juce::Graphics(img).fillAll(c);
    f.deleteFile();
    juce::FileOutputStream out(f);
    ASSERT_TRUE(out.openedOk());
    juce::PNGImageFormat().writeImageToStream(img, out);
}

t_dictionary *result(const juce::File &f)
{
    t_dictionary *d = dictionary_new();
    t_dictionary *meta = dictionary_new();
    dictionary_appendsym(meta, gensym("path"), gensym(f.getParentDirectory().getFullPathName().toRawUTF8()));
    dictionary_appendsym(d, gensym("filename"), gensym(f.getFileName().toRawUTF8()));
    dictionary_appenddictionary(d, gensym("metadata"), (object *)meta);
    return d;
}

t_jpatcher *load(const std::string &text)
{
    return (t_jpatcher *)jpatcher_load_frombuffer("photogrid.plixpat", 0, text.c_str(), (long)text.size(), 0,
                                                  nullptr);
}

class GuiPhotoGrid : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        photo2ComponentCache_free();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        closebutton_initclass();
        photogrid2_initclass();
        root = juce::File::createTempFile("photogrid");
        ASSERT_TRUE(root.createDirectory());
        ASSERT_TRUE(root.getChildFile("a").createDirectory());
        ASSERT_TRUE(root.getChildFile("b").createDirectory());
        // Results 0 and 1: same-named files of two folders; 2: no picture; 3..7 green pictures.
        writePng(root.getChildFile("a/pic.png"), kRed, 120, 90);
        writePng(root.getChildFile("b/pic.png"), kBlue, 90, 120);
        root.getChildFile("a/broken.png").replaceWithText("no picture here");
        files = {root.getChildFile("a/pic.png"), root.getChildFile("b/pic.png"), root.getChildFile("a/broken.png")};
        for (int i = 0; i < 5; i++) {
            files.push_back(root.getChildFile("a/g" + juce::String(i) + ".png"));
            writePng(files.back(), kGreen, 100, 100);
        }
        for (const juce::File &f : files)
            results.push_back(result(f));
        ctl = (Controller *)object_alloc(controller_class());
        ctl->results = &results;
        ctl->log = &log;
        ctl->item = (DragItem *)object_alloc(dragitem_class());
        ctl->item->role = gensym("object");
        gensym("photogridtest_ctl")->s_thing = &ctl->ob;
        sup = (Supplier *)object_alloc(supplier_class());
        sup->log = &log;
        patcher = load(R"({"patcher": {"rect": [100, 100, 440, 300], "boxes": [)"
                       R"({"box": {"id": "obj-1", "plixclass": "photogrid", "controllername": "photogridtest_ctl",)"
                       R"( "kind": "imagefile", "itemsize": 80, "bgcolor": [0.08, 0.08, 0.08, 1.0],)"
                       R"( "patching_rect": [10.0, 10.0, 400.0, 240.0]}}]}})");
        ASSERT_NE(patcher, nullptr);
        // The pointer a test before left where the grid comes would fade an item's overlay in over its picture.
        gh::moveTo({2, 2});
        object_method(patcher, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        object_attr_setlong(view, gensym("locked"), 1);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::settle());
        box = jpatcher_getboxfromid(patcher, gensym("obj-1"));
        ASSERT_NE(box, nullptr);
        grid = photogrid2_getgrid(&box->b_ob);
        ASSERT_NE(grid, nullptr);
        listener = (Listener *)object_alloc(listener_class());
        listener->refreshed = 0;
        object_attach_byptr_register(listener, box, csym_box);
    }
    void TearDown() override
    {
        // A finished drag's image fades out in a window of its own: gone before the window is.
        EXPECT_TRUE(gh::waitFor([] { return !juce::Desktop::getInstance().getAnimator().isAnimating(); }));
        if (listener) {
            object_detach_byptr(listener, box);
            object_free(listener);
        }
        if (target)
            object_free(target);
        if (patcher)
            object_free(patcher);
        gh::settle();
        gensym("photogridtest_ctl")->s_thing = nullptr;
        if (ctl) {
            object_free(ctl->item);
            object_free(ctl);
        }
        object_free(sup);
        for (t_dictionary *d : results)
            object_free(d);
        root.deleteRecursively();
    }
    /* Waits, serving the main-thread queue as the application's pump does, until the loading ended. */
    bool loaded()
    {
        const long before = listener->refreshed;
        return gh::waitFor([&] {
            sched_dequeue();
            return listener->refreshed > before;
        });
    }
    void refreshAndLoad()
    {
        object_method(box, gensym("refresh"));
        ASSERT_TRUE(loaded()) << "loading never ended";
        ASSERT_TRUE(gh::settle());
    }
    PhotoGrid2ContentComponent &content() const { return *grid->getContent(); }
    juce::Point<int> itemPoint(int i, int x, int y) const
    {
        return content().getItem(i)->localPointToGlobal(juce::Point<int>(x, y));
    }
    juce::Colour screenAt(juce::Point<int> p) const
    {
        gh::settle();
        const juce::Image img = gh::grabScreen({p.x, p.y, 1, 1});
        return img.isValid() ? img.getPixelAt(0, 0) : juce::Colour();
    }
    bool screenShows(juce::Point<int> p, juce::Colour c) const
    {
        return gh::waitFor([&] { return colours_near(screenAt(p), c, 40); }, 3000);
    }
    /* Waits for item i's first paint, where it finds whether it has a picture: the loading's end only adds
    ** the items and asks for a paint, which the window does later. True when the item found none. */
    bool paintedWithoutPicture(int i) const
    {
        return gh::waitFor([&] { return content().getItem(i)->isNoImage(); }, 3000);
    }
    std::vector<long> selectedAttr() const
    {
        long ac = 0;
        atom *av = nullptr;
        std::vector<long> out;
        if (object_attr_getvalueof(box, gensym("selected"), &ac, &av) == PLIX_ERR_NONE) {
            for (long i = 0; i < ac; i++)
                out.push_back((long)atom_getlong(av + i));
            sysmem_freeptr(av);
        }
        return out;
    }

    static gh::Session *session_;
    ScopedThemeColour selectionColour{"patcher_box_selection", kFrame};
    juce::File root;
    std::vector<juce::File> files;
    std::vector<t_dictionary *> results;
    Log log;
    Controller *ctl = nullptr;
    Supplier *sup = nullptr;
    Listener *listener = nullptr;
    t_jpatcher *patcher = nullptr, *target = nullptr;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    t_jbox *box = nullptr;
    PhotoGrid2Component *grid = nullptr;
};
gh::Session *GuiPhotoGrid::session_ = nullptr;

TEST_F(GuiPhotoGrid, ARefreshLoadsOneResultPerRunAndEachFolderShowsItsOwnPicture)
{
    object_method(box, gensym("refresh"));
    EXPECT_TRUE(log.has("selected -1"));
    EXPECT_EQ(content().getNumItems(), 0) << "nothing loads before the queue runs";
    EXPECT_EQ(photogrid2_loading(&box->b_ob), 1);
    // Refreshed again while loading: each result once, in order.
    object_method(box, gensym("refresh"));
    ASSERT_TRUE(loaded());
    ASSERT_TRUE(gh::settle());
    sched_dequeue();
    EXPECT_EQ(listener->refreshed, 1);
    ASSERT_EQ(content().getNumItems(), (int)files.size());
    for (int i = 0; i < content().getNumItems(); i++) {
        EXPECT_EQ(content().getItem(i)->getIndex(), i);
        EXPECT_EQ(content().getItem(i)->getFileName(), files[(size_t)i].getFileName().toStdString());
    }
    EXPECT_NE(content().getItem(0), content().getItem(1)) << "same-named files of two folders share an item";
    // 400 pixels at 80: five columns of 80.
    EXPECT_EQ(content().getColumns(), 5);
    EXPECT_EQ(content().getItem(6)->getBounds(), juce::Rectangle<int>(80, 80, 80, 80));
    EXPECT_TRUE(screenShows(itemPoint(0, 40, 40), kRed)) << "a/pic.png";
    EXPECT_TRUE(screenShows(itemPoint(1, 40, 40), kBlue)) << "b/pic.png";
    EXPECT_TRUE(screenShows(itemPoint(3, 40, 40), kGreen));
    EXPECT_TRUE(paintedWithoutPicture(2)) << "a file that is no picture";
    EXPECT_FALSE(screenShows(itemPoint(2, 40, 40), kGreen));
    // Seen again, the items come back from the cache with their pictures.
    Photo2Component *first = content().getItem(0);
    refreshAndLoad();
    EXPECT_EQ(content().getItem(0), first);
}

TEST_F(GuiPhotoGrid, ClicksSelectAsAListBoxDoesAndTheFramesShow)
{
    refreshAndLoad();
    log.lines.clear();
    gh::click(itemPoint(1, 40, 60));
    gh::settle();
    gh::click(itemPoint(3, 40, 60), 1, gh::shift);
    gh::settle();
    EXPECT_EQ(selectedAttr(), (std::vector<long>{1, 2, 3}));
    gh::click(itemPoint(6, 40, 60), 1, gh::ctrl);
    gh::settle();
    EXPECT_EQ(selectedAttr(), (std::vector<long>{1, 2, 3, 6}));
    EXPECT_TRUE(log.has("selected 1") && log.has("selected 3") && log.has("selected 6"));
    EXPECT_TRUE(screenShows(itemPoint(6, 1, 40), kFrame)) << "the selection frame";
    EXPECT_FALSE(screenShows(itemPoint(4, 1, 40), kFrame)) << "no frame on an unselected item";
    // A press on a selected item keeps a multiple selection, and so does its release.
    juce::Thread::sleep(600);
    gh::click(itemPoint(2, 40, 60));
    gh::settle();
    EXPECT_EQ(selectedAttr(), (std::vector<long>{1, 2, 3, 6}));
    // A plain click on an unselected item selects it alone.
    juce::Thread::sleep(600);
    gh::click(itemPoint(7, 40, 60));
    gh::settle();
    EXPECT_EQ(selectedAttr(), (std::vector<long>{7}));
    // Setting the attribute drops what lies beyond the items, and tells the controller nothing.
    log.lines.clear();
    atom a[2];
    atom_setlong(a, 4);
    atom_setlong(a + 1, 99);
    object_attr_setvalueof(box, gensym("selected"), 2, a);
    EXPECT_EQ(selectedAttr(), (std::vector<long>{4}));
    EXPECT_TRUE(log.lines.empty());
    // A double click: selected for the first press, double-clicked for the second.
    juce::Thread::sleep(600);
    log.lines.clear();
    gh::click(itemPoint(5, 40, 60));
    gh::click(itemPoint(5, 40, 60));
    gh::settle();
    EXPECT_TRUE(log.has("selected 5"));
    EXPECT_TRUE(log.has("dblclick 5"));
}

TEST_F(GuiPhotoGrid, HoveringFadesTheOverlayInAndOutWithTheTitle)
{
    refreshAndLoad();
    const juce::Colour before = kGreen;
    ASSERT_TRUE(screenShows(itemPoint(3, 40, 70), before));
    gh::moveTo(itemPoint(3, 40, 70));
    Photo2Component *item = content().getItem(3);
    ASSERT_TRUE(gh::waitFor([&] { return item->getOverlayAlpha() >= 0.39f; })) << item->getOverlayAlpha();
    EXPECT_TRUE(item->isHover());
    EXPECT_TRUE(log.has("info 3"));
    // 40 % of a dark grey over the green.
    const juce::Colour dimmed = before.interpolatedWith(juce::Colour(40, 40, 40), 0.4f);
    EXPECT_TRUE(screenShows(itemPoint(3, 40, 70), dimmed)) << "the overlay darkens the picture";
    gh::moveTo(itemPoint(3, 40, 70) + juce::Point<int>(0, 300));
    ASSERT_TRUE(gh::waitFor([&] { return item->getOverlayAlpha() <= 0.01f; }));
    EXPECT_FALSE(item->isHover());
    EXPECT_TRUE(screenShows(itemPoint(3, 40, 70), before));
}

TEST_F(GuiPhotoGrid, TheContextMenusFirstItemReachesTheControllerAsZero)
{
    refreshAndLoad();
    log.lines.clear();
    MenuScript script([](juce::Component &) {
        gh::pressKey("Down");
        gh::pressKey("Return");
    });
    gh::click(itemPoint(4, 40, 60), 3);
    ASSERT_TRUE(gh::waitFor([&] { return script.ran && juce::Component::getCurrentlyModalComponent() == nullptr; }));
    gh::settle();
    EXPECT_TRUE(log.has("menu 4 0"));
    EXPECT_TRUE(selectedAttr().empty()) << "a right press selects nothing";
}

TEST_F(GuiPhotoGrid, TheSelectionDraggedOntoAPatcherMakesABoxPerItem)
{
    refreshAndLoad();
    target = load(R"({"patcher": {"rect": [600, 100, 400, 400], "boxes": []}})");
    ASSERT_NE(target, nullptr);
    object_method(target, gensym("vis"));
    auto *tview = (t_patcherview *)jpatcher_get_firstview(target);
    ASSERT_NE(tview, nullptr);
    PlixTopLevelWindow *tw = jwind_getwindow((t_jwind *)tview->v_window);
    ASSERT_NE(tw, nullptr);
    ASSERT_TRUE(gh::waitUntilPlaced(*tw));
    object_attr_setlong(tview, gensym("locked"), 0);
    ASSERT_TRUE(gh::settle());
    gh::click(itemPoint(3, 40, 60));
    gh::settle();
    gh::click(itemPoint(4, 40, 60), 1, gh::ctrl);
    gh::settle();
    ASSERT_EQ(selectedAttr(), (std::vector<long>{3, 4}));
    log.lines.clear();
    const juce::Point<int> from = itemPoint(4, 40, 60), first = from + juce::Point<int>(8, 0);
    const juce::Point<int> to = tw->getScreenBounds().getCentre();
    gh::moveTo(from);
    gh::settle();
    gh::buttonDown();
    gh::moveTo(first);
    ASSERT_TRUE(gh::waitFor([&] { return grid->isDragAndDropActive(); })) << "no drag started";
    EXPECT_TRUE(log.has("clickscreen 0"));
    t_jdrag *live = jdrag_getlive();
    ASSERT_NE(live, nullptr);
    EXPECT_EQ(jdrag_itemcount(live), 2);
    for (int k = 1; k <= 10; k++) {
        gh::moveTo(first + (to - first) * k / 10);
        gh::settle();
    }
    gh::buttonUp();
    ASSERT_TRUE(gh::waitFor([&] { return jpatcher_get_count(target) == 2; }))
        << jpatcher_get_count(target) << " boxes made";
    EXPECT_TRUE(gh::waitFor([&] { return log.has("clickscreen 1"); }));
    // The composite image: two cells side by side, the dragged item one cell in. It draws the items as they are:
    // once the pointer has left the dragged item, its hover overlay fades out on its own timer first.
    ASSERT_TRUE(gh::waitFor([&] { return content().getItem(4)->getOverlayAlpha() <= 0.0f; }));
    juce::Point<int> offset;
    const juce::Image img = content().getDragImageForSelectedItems(4, offset);
    EXPECT_EQ(img.getWidth(), 160);
    EXPECT_EQ(img.getHeight(), 80);
    EXPECT_EQ(offset, juce::Point<int>(80, 0));
    EXPECT_TRUE(colours_near(img.getPixelAt(120, 40), kGreen, 40));
    // The placeholder item cannot be dragged, once it has found it has no picture (on its first paint).
    content().getItem(2)->repaint();
    ASSERT_TRUE(gh::waitFor([&] { return content().getItem(2)->isNoImage(); }));
    EXPECT_TRUE(content().getItem(2)->getDragSourceDescription().isEmpty());
}

TEST_F(GuiPhotoGrid, ThePlayButtonTellsTheSupplierAndSelectsNothing)
{
    object_attr_setchar(box, gensym("playpreview"), 1);
    object_attr_setobj(box, gensym("imagesupplier"), &sup->ob);
    // A new query: items made now show the button (the cache holds those of earlier tests' files).
    photo2ComponentCache_free();
    refreshAndLoad();
    EXPECT_TRUE(screenShows(itemPoint(3, 40, 70), kGreen)) << "the supplier's picture";
    log.lines.clear();
    gh::moveTo(itemPoint(3, 40, 60));
    gh::settle();
    gh::click(itemPoint(3, 40, 30));
    gh::settle();
    EXPECT_TRUE(log.has("play 3 g0.png 1")) << (log.lines.empty() ? "" : log.lines.back());
    EXPECT_TRUE(content().getItem(3)->isPlaying());
    EXPECT_TRUE(selectedAttr().empty());
    EXPECT_FALSE(log.has("selected 3"));
    juce::Thread::sleep(600);
    gh::click(itemPoint(3, 40, 30));
    gh::settle();
    EXPECT_TRUE(log.has("play 3 g0.png 0"));
    // Another item's preview takes the place of the first.
    gh::click(itemPoint(4, 40, 30));
    gh::settle();
    EXPECT_FALSE(content().getItem(3)->isPreviewActive());
    EXPECT_TRUE(content().getItem(4)->isPreviewActive());
}

TEST_F(GuiPhotoGrid, TheControllerFreedDuringLoadingStopsIt)
{
    EXPECT_EQ((long)(t_ptr_int)object_method(box, gensym("acceptsdrag"), nullptr, nullptr), 0)
        << "a grid with a controller takes no drops";
    object_method(box, gensym("refresh"));
    gensym("photogridtest_ctl")->s_thing = nullptr;
    object_free(ctl->item);
    object_free(ctl);
    ctl = nullptr;
    EXPECT_EQ(photogrid2_loading(&box->b_ob), 0);
    for (int i = 0; i < 20; i++) {
        sched_dequeue();
        gh::settle();
    }
    EXPECT_EQ(listener->refreshed, 0);
    EXPECT_EQ(content().getNumItems(), 0);
    EXPECT_EQ((long)(t_ptr_int)object_method(box, gensym("acceptsdrag"), nullptr, nullptr), 1);
}

TEST_F(GuiPhotoGrid, NamesLongerThanAFullPathAreRefusedWithAMessage)
{
    const std::string longName(MAX_PATH_CHARS + 10, 'x');
    post_capture_begin();
    object_method_typed(box, gensym("additem"), 1, [&] {
        static atom a;
        atom_setsym(&a, gensym(longName.c_str()));
        return &a;
    }(), nullptr);
    const std::string posted = post_capture_end();
    EXPECT_NE(posted.find("additem: a name of 2058 bytes is refused"), std::string::npos) << posted;
    EXPECT_EQ(content().getNumItems(), 0);
    // A result whose folder and name together pass the limit is skipped with a message; the others load.
    const std::string folder = "/" + std::string(MAX_PATH_CHARS - 5, 'd');
    t_dictionary *d = dictionary_new(), *meta = dictionary_new();
    dictionary_appendsym(meta, gensym("path"), gensym(folder.c_str()));
    dictionary_appendsym(d, gensym("filename"), gensym("pic.png"));
    dictionary_appenddictionary(d, gensym("metadata"), (object *)meta);
    results.insert(results.begin(), d);
    post_capture_begin();
    refreshAndLoad();
    const std::string skipped = post_capture_end();
    EXPECT_NE(skipped.find("is refused: its full name is longer than 2047 bytes"), std::string::npos) << skipped;
    EXPECT_EQ(content().getNumItems(), (int)files.size());
}

TEST_F(GuiPhotoGrid, ASnippetFilesPictureIsReadFromItsSnippetInfo)
{
    juce::Image img(juce::Image::ARGB, 6, 4, false);
    juce::Graphics(img).fillAll(kBlue);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(img, out);
    const juce::String b64 = juce::Base64::toBase64(out.getData(), out.getDataSize());
    const juce::File snippet = root.getChildFile("a/blue.plixsnip");
    ASSERT_TRUE(snippet.replaceWithText("{\"patcher\": {\"snippetinfo\": {\"image\": \"" + b64 + "\"}, \"boxes\": []}}"));
    const juce::File bare = root.getChildFile("a/bare.plixsnip");
    ASSERT_TRUE(bare.replaceWithText("{\"patcher\": {\"boxes\": []}}"));
    char name[MAX_PATH_CHARS];
    short path = 0;
    ASSERT_EQ(path_frompathname(snippet.getFullPathName().toRawUTF8(), &path, name), 0);
    t_jsurface *s = photogrid_snippet_surface(name, path);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(s), 6);
    EXPECT_EQ(jgraphics_image_surface_get_height(s), 4);
    jgraphics_surface_destroy(s);
    EXPECT_EQ(photogrid_snippet_surface("bare.plixsnip", path), nullptr) << "no snippetinfo: no picture";
    EXPECT_EQ(photogrid_snippet_surface("missing.plixsnip", path), nullptr);
}

TEST_F(GuiPhotoGrid, SvgFilesAreDrawnRecolouredAndTheCapitalSuffixIsNoDrawing)
{
    const juce::Colour kLight(220, 0, 220);
    ScopedThemeColour light{"patcherbrowser_results_lightrowbg", kLight};
    const char *svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"64\" height=\"64\">"
                      "<rect x=\"0\" y=\"0\" width=\"64\" height=\"64\" fill=\"#000000\"/></svg>";
    ASSERT_TRUE(root.getChildFile("a/vec.svg").replaceWithText(svg));
    ASSERT_TRUE(root.getChildFile("a/VEC2.SVG").replaceWithText(svg));
    // Drawings are found by name on the search path; so is the placeholder, among the application's icons.
    short folder = 0, icons = 0;
    char file[MAX_PATH_CHARS] = "";
    ASSERT_EQ(path_frompathname(root.getChildFile("a").getFullPathName().toRawUTF8(), &folder, file), 0);
    const std::string iconsDir =
        juce::File(PLIX_TEST_FIXTURES).getParentDirectory().getParentDirectory().getChildFile("resources/icons")
            .getFullPathName().toStdString();
    ASSERT_EQ(path_frompathname(iconsDir.c_str(), &icons, file), 0);
    path_addsearchpath(folder, 0);
    path_addsearchpath(icons, 0);
    for (t_dictionary *d : results)
        object_free(d);
    results = {result(root.getChildFile("a/vec.svg")), result(root.getChildFile("a/VEC2.SVG")),
               result(root.getChildFile("a/broken.png"))};
    refreshAndLoad();
    ASSERT_EQ(content().getNumItems(), 3);
    EXPECT_TRUE(screenShows(itemPoint(0, 40, 40), kLight)) << "the drawing's black in the light row colour";
    EXPECT_TRUE(screenShows(itemPoint(0, 6, 6), kLight)) << "filling its item";
    // ".SVG" is read as a picture file, which it is not: the placeholder, not the drawing filling its item.
    EXPECT_TRUE(screenShows(itemPoint(1, 40, 40), kLight)) << "the placeholder drawing";
    EXPECT_TRUE(paintedWithoutPicture(1)) << "\".SVG\" is read as a picture file, which it is not";
    EXPECT_FALSE(screenShows(itemPoint(1, 4, 4), kLight)) << "\".SVG\" drawn as a drawing";
    // The placeholder: the light colour on its diagonal at the centre, nothing near the item's corner.
    EXPECT_TRUE(screenShows(itemPoint(2, 40, 40), kLight)) << "the placeholder drawing";
    EXPECT_FALSE(screenShows(itemPoint(2, 4, 4), kLight));
    path_remove(path_searchlist(), icons, 0);
    path_remove(path_searchlist(), folder, 0);
}

TEST(PhotoGridCache, KeepsWithinItsBoundsAndNeverDropsAShownItem)
{
    Photo2ComponentCache cache(1000, 3);
    juce::Component parent;
    auto *shown = new Photo2Component(nullptr, 0, "shown.png", 1);
    parent.addChildComponent(shown);
    cache.addComponentInstance("/x/shown.png", shown);
    std::vector<Photo2Component *> made;
    for (int i = 0; i < 5; i++) {
        made.push_back(new Photo2Component(nullptr, i, "f.png", 1));
        cache.addComponentInstance("/f" + std::to_string(i) + "/f.png", made.back());
    }
    EXPECT_EQ(cache.size(), 3u);
    EXPECT_EQ(cache.find("/x/shown.png"), shown) << "a shown item was dropped";
    EXPECT_EQ(cache.find("/f0/f.png"), nullptr);
    EXPECT_EQ(cache.find("/f4/f.png"), made[4]);
    EXPECT_EQ(cache.find("/f3/f.png"), made[3]);
    // A new item under a known key replaces the old one; the same item again changes nothing.
    auto *again = new Photo2Component(nullptr, 0, "f.png", 1);
    cache.addComponentInstance("/f4/f.png", again);
    EXPECT_EQ(cache.find("/f4/f.png"), again);
    cache.addComponentInstance("/f4/f.png", again);
    EXPECT_EQ(cache.find("/f4/f.png"), again);
    EXPECT_LE(cache.size(), 3u);
    // The pixel bound: a thumbnail past it drops the oldest unshown items.
    again->setThumbnail(juce::Image(juce::Image::RGB, 40, 40, false));
    EXPECT_EQ(cache.find("/f3/f.png"), nullptr);
    EXPECT_EQ(cache.find("/x/shown.png"), shown);
    parent.removeChildComponent(shown);
}

TEST(PhotoGridCache, TwentyQueriesOfAThousandPicturesStayWithinThePixelBound)
{
    // Each query shows 1,000 new items whose 78 x 78 thumbnails are made as they show; the grid then clears.
    const long bound = 2000L * 78 * 78;
    Photo2ComponentCache cache(bound, 20000);
    juce::Component grid;
    for (int q = 0; q < 20; q++) {
        for (int i = 0; i < 1000; i++) {
            auto *item = new Photo2Component(nullptr, i, "p.png", 1);
            grid.addChildComponent(item);
            cache.addComponentInstance("/q" + std::to_string(q) + "/p" + std::to_string(i) + ".png", item);
            item->setThumbnail(juce::Image(juce::Image::RGB, 78, 78, false));
        }
        EXPECT_GE(cache.size(), 1000u) << "an item shown was dropped";
        grid.removeAllChildren();
        cache.trim();
        EXPECT_LE(cache.pixels(), bound) << "after query " << q;
    }
    EXPECT_LE(cache.size(), 2000u);
}

TEST(PhotoGridSnippet, PicturesAreCheckedBeforeTheyAreDecoded)
{
    // A PNG header claiming 100,000 x 10 pixels: refused before decoding.
    unsigned char png[33] = {0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a, 0, 0, 0, 13, 'I', 'H', 'D', 'R',
                             0, 1, 0x86, 0xa0, 0, 0, 0, 10, 8, 6, 0, 0, 0};
    long w = 0, h = 0;
    ASSERT_EQ(photogrid_image_dimensions(png, sizeof png, &w, &h), 1);
    EXPECT_EQ(w, 100000);
    EXPECT_EQ(h, 10);
    const juce::String text = juce::Base64::toBase64(png, sizeof png);
    EXPECT_EQ(photogrid_base64_surface(text.toRawUTF8(), (size_t)text.getNumBytesAsUTF8()), nullptr);
    // GIF and JPEG headers; cut short they give nothing.
    const unsigned char gif[10] = {'G', 'I', 'F', '8', '9', 'a', 0x20, 0x01, 0x10, 0x00};
    ASSERT_EQ(photogrid_image_dimensions(gif, sizeof gif, &w, &h), 1);
    EXPECT_EQ(w, 288);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(photogrid_image_dimensions(gif, 9, &w, &h), 0);
    // A GIF's first frame, not its screen, sizes the decoded picture: a 1 x 1 screen with a huge frame is huge.
    const unsigned char framed[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0x80, 0, 0, 0, 0, 0, 0, 0, 0,
                                    '!', 0xf9, 4, 1, 0, 0, 0, 0, ',', 0, 0, 0, 0, 0x01, 0x62, 0x10, 0, 0, 2, 2,
                                    0x44, 1, 0, ';'};
    ASSERT_EQ(photogrid_image_dimensions(framed, sizeof framed, &w, &h), 1);
    EXPECT_EQ(w, 0x6201);
    EXPECT_EQ(h, 16);
    const juce::String framedText = juce::Base64::toBase64(framed, sizeof framed);
    EXPECT_EQ(photogrid_base64_surface(framedText.toRawUTF8(), (size_t)framedText.getNumBytesAsUTF8()), nullptr);
    // A control extension's first block is read whatever its size, as the decoder reads it: an empty one does
    // not end the extension, and a ',' in the block after it is no frame.
    const unsigned char control[] = {'G', 'I', 'F', '8', '9', 'a', 1, 0, 1, 0, 0, 0, 0, '!', 0xf9, 0, 2, ',', 'x',
                                     0, ',', 0, 0, 0, 0, 0, 0x50, 3, 0, 0, 2, 2, 0x44, 1, 0, ';'};
    ASSERT_EQ(photogrid_image_dimensions(control, sizeof control, &w, &h), 1);
    EXPECT_EQ(w, 0x5000);
    EXPECT_EQ(h, 3);
    // A JPEG whose frame header is not among its first bytes: refused, its size unknown.
    const unsigned char far[] = {0xff, 0xd8, 0xff, 0xe0, 0x40, 0x00, 1, 2, 3};
    const juce::String farText = juce::Base64::toBase64(far, sizeof far);
    EXPECT_EQ(photogrid_base64_surface(farText.toRawUTF8(), (size_t)farText.getNumBytesAsUTF8()), nullptr);
    const unsigned char jpg[] = {0xff, 0xd8, 0xff, 0xe0, 0, 4, 0, 0, 0xff, 0xc0, 0, 11, 8, 0, 48, 0, 64, 3};
    ASSERT_EQ(photogrid_image_dimensions(jpg, sizeof jpg, &w, &h), 1);
    EXPECT_EQ(w, 64);
    EXPECT_EQ(h, 48);
    EXPECT_EQ(photogrid_image_dimensions(jpg, 14, &w, &h), 0);
    // A real small picture decodes.
    juce::Image img(juce::Image::ARGB, 4, 3, true);
    juce::MemoryOutputStream out;
    juce::PNGImageFormat().writeImageToStream(img, out);
    const juce::String small = juce::Base64::toBase64(out.getData(), out.getDataSize());
    t_jsurface *s = photogrid_base64_surface(small.toRawUTF8(), (size_t)small.getNumBytesAsUTF8());
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(jgraphics_image_surface_get_width(s), 4);
    jgraphics_surface_destroy(s);
    // Text beyond the bound is refused unread.
    EXPECT_EQ(photogrid_base64_surface("AAAA", k_snippet_image_maxtext + 1), nullptr);
}

} // namespace
} // namespace GuiPhotoGrid_tests
