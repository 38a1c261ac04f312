// The drag list in a real patcher window under openbox, with a box class of the test's own as its owner,
// driven by real X input and looked at on the screen: the rows the owner paints and the lines between them,
// a plain click selecting a row and reaching the owner as a click, a press on a row that takes its own mouse
// reaching it with the position within the row, the owner's menu on a right-click and its choice handed back,
// a row dragged onto another landing there, a row dragged out onto another patcher window making the box that
// window's drop target makes of it, the row height changed, files dropped on a row and below the rows by another program, the thumbnail grid shown in the
// list's place with the owner's items and a click selecting one (and its layout as a table), and the list's
// component forgotten once its view frees it.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/colours_near.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/windows/draglist/PhotoGridComponent.h"
#include "ui/windows/draglist/PlaylistComponent.h"
#include "ui/windows/draglist/draglist.h"
#include "ui/windows/frame/PatcherFrameComponent.h"
#include "ui/windows/toolbars/toolbar_window_helper.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
// Xlib last: its macros break the headers after it.
#include "gui_harness/XdndSource.h"

#include <algorithm>
#include <cstdlib>
#include <atomic>
#include <filesystem>
#include <thread>
#include <cstddef>
#include <string>
#include <vector>

namespace draglist_tests {
namespace {

namespace gh = plix_gui_harness;
namespace twh = toolbar_window_helper;

std::vector<std::string> g_log;
void note(const std::string &s)
{
    g_log.push_back(s);
}

const juce::Colour kRows[4] = {juce::Colour(0xffe02020), juce::Colour(0xff20c020), juce::Colour(0xff2040e0),
                               juce::Colour(0xffe0c020)};

/* The test's owner box: four rows, each painted in its own colour; row 3 takes its own mouse. */
struct t_owner {
    t_jbox box;
    t_draglist *list;
    std::vector<int> *order; /* the colour of each row */
    t_jrgba bgcolor, elementcolor;
    symbol *dragrole, *name;
    long dragged;
};

plixclass *s_owner_class;

void *owner_new(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d)
        return nullptr;
    auto *x = (t_owner *)object_alloc(s_owner_class);
    if (!x || jbox_new(&x->box, 67, argc, argv) != PLIX_ERR_NONE)
        return nullptr;
    x->box.b_firstin = &x->box.b_ob;
    x->order = new std::vector<int>{0, 1, 2, 3};
    jrgba_set(&x->bgcolor, 1, 1, 1, 1);
    jrgba_set(&x->elementcolor, 0, 0, 0, 1);
    x->dragrole = x->name = csym_emptyname;
    x->dragged = -1;
    x->list = (t_draglist *)object_new(csym_nobox, gensym("draglist"), x, (t_atom_long)1); // with the grid
    attr_dictionary_process(x, d);
    jbox_ready(&x->box);
    return x;
}
void owner_free(t_owner *x)
{
    jbox_free(&x->box);
    if (x->list)
        object_free(x->list);
    delete x->order;
}
void owner_newpatcherview(t_owner *x, object *view)
{
    object_method(x->list, gensym("newpatcherview"), view);
}
void owner_freepatcherview(t_owner *x, object *view)
{
    object_method(x->list, gensym("freepatcherview"), view);
}
t_atom_long owner_getnumitems(t_owner *x)
{
    return (t_atom_long)x->order->size();
}
void owner_paintitem(t_owner *x, object *view, t_atom_long index, t_atom_long, t_atom_long w, t_atom_long h)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g || index < 0 || (size_t)index >= x->order->size())
        return;
    const t_jrgba c = jrgba_from_juce_color(kRows[(*x->order)[(size_t)index]]);
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_rectangle(g, 4, 3, (double)w - 8, (double)h - 6);
    jgraphics_fill(g);
}
std::string event(const char *msg, t_atom_long index, const double *pos)
{
    return std::string(msg) + " " + std::to_string(index) + " " + std::to_string((long)pos[1]);
}
t_atom_long owner_wantsmouseclick(t_owner *, t_atom_long index, double *pos, double *, long *)
{
    if (index == 3)
        note(event("wantsmouseclick", index, pos));
    return index == 3;
}
void owner_itemmousedown(t_owner *, t_atom_long index, double *pos, double *, long *)
{
    note(event("itemmousedown", index, pos));
}
void owner_itemclicked(t_owner *, t_atom_long index, double *pos, double *, long *)
{
    note(event("itemclicked", index, pos));
}
void owner_itemselected(t_owner *, t_atom_long index)
{
    note("itemselected " + std::to_string(index));
}
/* The role and name the rows' drags carry in place of "draglistrow" and "row<index>", when set. */
symbol *g_outrole = nullptr;
std::string g_outname;
t_atom_long owner_getdragdescription(t_owner *x, t_atom_long index, symbol **name, symbol **role)
{
    x->dragged = (long)index;
    *name = gensym(g_outrole ? g_outname.c_str() : ("row" + std::to_string(index)).c_str());
    *role = g_outrole ? g_outrole : gensym("draglistrow");
    return 1;
}
void owner_setname(t_owner *x, symbol *s)
{
    x->name = s;
}
void owner_getname(t_owner *x, symbol **out)
{
    if (out)
        *out = x->name;
}
t_atom_long owner_acceptsdrag(t_owner *, t_atom_long, t_atom_long, t_jdrag *d)
{
    return d && jdrag_matchdragrole(d, gensym("draglistrow"));
}
t_atom_long owner_dragdrop(t_owner *x, t_atom_long onrow, t_atom_long index, t_jdrag *d)
{
    note("item_dragdrop " + std::to_string(onrow) + " " + std::to_string(index) + " "
         + (d ? jdrag_getitemstring(d, 0, 0) : ""));
    if (x->dragged < 0 || index < 0 || (size_t)index >= x->order->size())
        return 0;
    const int moved = (*x->order)[(size_t)x->dragged];
    x->order->erase(x->order->begin() + x->dragged);
    x->order->insert(x->order->begin() + index, moved);
    return 1;
}

t_atom_long owner_candropfiles(t_owner *, t_atom_long, t_atom_long count, atom *)
{
    return count > 0;
}
t_atom_long owner_dropfiles(t_owner *, t_atom_long index, t_atom_long onrow, t_atom_long count, atom *av)
{
    std::string s = "dropfiles " + std::to_string(index) + " " + std::to_string(onrow);
    for (t_atom_long i = 0; i < count; i++)
        s += " " + std::filesystem::path(atom_getsym(av + i)->s_name).filename().string();
    note(s);
    return 0;
}

t_atom_long owner_photomanagecontent(t_owner *, object *)
{
    return 1;
}
void owner_paintphoto(t_owner *x, object *view, t_atom_long index, t_atom_long, t_atom_long w, t_atom_long h)
{
    t_jgraphics *g = patcherview_get_jgraphics(view);
    if (!g || index < 0 || (size_t)index >= x->order->size())
        return;
    const t_jrgba c = jrgba_from_juce_color(kRows[(*x->order)[(size_t)index]]);
    jgraphics_set_source_jrgba(g, &c);
    jgraphics_rectangle(g, 8, 8, (double)w - 16, (double)h - 16);
    jgraphics_fill(g);
}
void owner_photomousedown(t_owner *, t_atom_long index, double *pos, double *, long *)
{
    note(event("photomousedown", index, pos));
}

t_atom_long owner_getcontextualmenu(t_owner *, t_atom_long index, long *count, symbol ***texts)
{
    static symbol *items[2] = {gensym("Play"), gensym("Remove")};
    if (index == 0)
        return 0; // row 0 has no menu
    *count = 2;
    *texts = items;
    return 1;
}
void owner_contextualmenuresult(t_owner *, t_atom_long index, t_atom_long chosen)
{
    note("contextualmenuresult " + std::to_string(index) + " " + std::to_string(chosen));
}

void owner_initclass()
{
    if (s_owner_class)
        return;
    draglist_initclass();
    plixclass *c = class_new("draglistowner", PLIX_METHOD(owner_new), PLIX_METHOD(owner_free), (long)sizeof(t_owner),
                             nullptr, A_GIMME, 0);
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    for (const char *n : {"bgcolor", "elementcolor"})
        if (object *a = attr_offset_array_new(n, csym_float64, 4, 0, nullptr, nullptr, 0,
                                              n[0] == 'b' ? (long)offsetof(t_owner, bgcolor)
                                                          : (long)offsetof(t_owner, elementcolor)))
            class_addattr(c, a);
    if (object *a = attr_offset_new("dragrole", csym_symbol, 0, nullptr, nullptr, (long)offsetof(t_owner, dragrole)))
        class_addattr(c, a);
    class_addmethod(c, PLIX_METHOD(owner_newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_freepatcherview), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_getnumitems), "getnumitems", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_paintitem), "paintitem", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_wantsmouseclick), "wantsmouseclick", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_itemmousedown), "itemmousedown", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_itemclicked), "itemclicked", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_itemselected), "itemselected", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_getdragdescription), "getdragdescription", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_setname), "setname", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_getname), "getname", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_acceptsdrag), "item_acceptsdrag", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_dragdrop), "item_dragdrop", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_candropfiles), "candropfiles", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_dropfiles), "dropfiles", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_getcontextualmenu), "getcontextualmenu", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_contextualmenuresult), "contextualmenuresult", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_photomanagecontent), "photomanagecontent", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_paintphoto), "paintphoto", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(owner_photomousedown), "photomousedown", A_CANT, 0);
    class_register(csym_box, c);
    s_owner_class = c;
}

class GuiDragList : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        ASSERT_NO_FATAL_FAILURE(twh::load_app_interface());
        pump_ = new twh::ApplicationPump(true);
    }
    static void TearDownTestSuite()
    {
        twh::drop_interface();
        gh::settle();
        delete pump_;
        pump_ = nullptr;
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        g_log.clear();
        owner_initclass();
        patcherview_initclass();
        const std::string text = R"({"patcher": {"rect": [80, 80, 400, 300], "boxes": [{"box": {"plixclass": )"
                                 R"("draglistowner", "id": "obj-1", "patching_rect": [20, 20, 200, 150]}}]}})";
        ASSERT_NO_FATAL_FAILURE(twh::open_patcher_window("draglist.plixpat", text, patcher, view, frame, window));
        object_attr_setlong(patcher, csym_locked, 1);
        for (t_jbox *b = (t_jbox *)jpatcher_get_firstobject(patcher); b; b = (t_jbox *)jbox_get_nextobject(b))
            if (object_classname(jbox_get_object((object *)b)) == gensym("draglistowner"))
                owner = (t_owner *)jbox_get_object((object *)b);
        ASSERT_NE(owner, nullptr);
        ASSERT_NE(owner->list, nullptr);
        ASSERT_TRUE(gh::waitFor([&] {
            PlaylistComponent *c = draglist_component(owner->list, (object *)view);
            return c && c->isShowing() && c->getHeight() > 0;
        }));
        list = draglist_component(owner->list, (object *)view);
    }
    void TearDown() override
    {
        if (patcher)
            object_free(patcher);
        patcher = nullptr;
        gh::settle();
    }
    juce::Point<int> at(int x, int y) const { return list->localPointToGlobal(juce::Point<int>(x, y)); }
    /* Each row's colour index as seen at its middle ('.' for none), rows of height h. */
    std::string rows(int h, const char *name)
    {
        const juce::Image image = gh::grabScreen(list->getScreenBounds());
        gh::saveImage(image, name);
        std::string out;
        for (int i = 0; i < 4; i++) {
            const juce::Colour c = image.getPixelAt(100, i * h + h / 2);
            char k = '.';
            for (int j = 0; j < 4; j++)
                if (colours_near(c, kRows[j], 20))
                    k = (char)('0' + j);
            out += k;
        }
        return out;
    }
    bool lineAt(int y)
    {
        const juce::Image image = gh::grabScreen(list->getScreenBounds());
        return image.getPixelAt(2, y).getBrightness() < 0.2f && image.getPixelAt(2, y + 2).getBrightness() > 0.8f;
    }
    bool logged(const std::string &s) const
    {
        return std::find(g_log.begin(), g_log.end(), s) != g_log.end();
    }

    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PatcherFrameComponent *frame = nullptr;
    PlixTopLevelWindow *window = nullptr;
    t_owner *owner = nullptr;
    PlaylistComponent *list = nullptr;
    static gh::Session *session_;
    static twh::ApplicationPump *pump_;
};

gh::Session *GuiDragList::session_ = nullptr;
twh::ApplicationPump *GuiDragList::pump_ = nullptr;

TEST_F(GuiDragList, RowsTheOwnerPaintsTakeClicksAndADraggedRowLandsWhereItIsDropped)
{
    std::string seen;
    EXPECT_TRUE(gh::waitFor([&] { return (seen = rows(30, "draglist_rows")) == "0123"; })) << seen;
    EXPECT_TRUE(lineAt(30));
    EXPECT_TRUE(lineAt(60));
    // A plain click on row 1: selected, then clicked at 10 pixels into the row.
    gh::click(at(100, 40));
    EXPECT_TRUE(gh::waitFor([&] { return logged("itemclicked 1 10"); }));
    EXPECT_TRUE(logged("itemselected 1"));
    // Row 3 takes its own mouse: the press reaches it 5 pixels into the row.
    gh::click(at(100, 95));
    EXPECT_TRUE(gh::waitFor([&] { return logged("itemmousedown 3 5"); }));
    EXPECT_TRUE(logged("wantsmouseclick 3 5"));
    EXPECT_FALSE(logged("itemclicked 3 5"));
    // Row 0 dragged onto row 2 lands there.
    gh::settle();
    gh::drag(at(100, 15), at(100, 75), 12);
    EXPECT_TRUE(gh::waitFor([&] { return logged("item_dragdrop 1 2 row0"); })) << (g_log.empty() ? "" : g_log.back());
    EXPECT_TRUE(gh::waitFor([&] { return (seen = rows(30, "draglist_dropped")) == "1203"; })) << seen;
    // Taller rows.
    atom a;
    atom_setfloat(&a, 40);
    object_method_typed((object *)owner->list, gensym("size"), 1, &a, nullptr);
    EXPECT_TRUE(gh::waitFor([&] { return (seen = rows(40, "draglist_taller")) == "1203"; })) << seen;
    EXPECT_TRUE(lineAt(40));
}

/* The boxes of a patcher. */
std::vector<t_jbox *> boxes_of(t_jpatcher *p)
{
    std::vector<t_jbox *> out;
    for (t_jbox *b = (t_jbox *)jpatcher_get_firstobject(p); b; b = (t_jbox *)jbox_get_nextobject(b))
        out.push_back(b);
    return out;
}

TEST_F(GuiDragList, ARowDraggedOutOntoAnotherPatcherWindowMakesTheBoxItsDropTargetMakes)
{
    // The rows carry an object's name as an object: the patcher dropped on makes an object box of it.
    g_outrole = csym_object;
    g_outname = "print";
    struct Restore {
        ~Restore() { g_outrole = nullptr; }
    } restore;
    t_jpatcher *target = nullptr;
    t_patcherview *targetView = nullptr;
    PatcherFrameComponent *targetFrame = nullptr;
    PlixTopLevelWindow *targetWindow = nullptr;
    const std::string text = R"({"patcher": {"rect": [540, 80, 400, 300], "boxes": []}})";
    ASSERT_NO_FATAL_FAILURE(
        twh::open_patcher_window("droptarget.plixpat", text, target, targetView, targetFrame, targetWindow));
    struct FreeTarget {
        t_jpatcher *&p;
        ~FreeTarget()
        {
            if (p)
                object_free(p);
            p = nullptr;
        }
    } freeTarget{target};
    ASSERT_TRUE(boxes_of(target).empty());
    // Opened locked; a user places boxes in an unlocked patcher, where drops make them.
    object_attr_setlong(targetView, csym_locked, 0);
    ASSERT_TRUE(gh::settle());
    ASSERT_EQ(object_attr_getlong(targetView, csym_locked), 0);
    long sx = 0, sy = 0;
    patcherview_canvas_to_screen((object *)targetView, 150, 120, &sx, &sy);
    const juce::Point<int> drop((int)sx, (int)sy);
    // The canvas where the box will land, before: light.
    auto dark = [&] {
        long lx = 0, ly = 0;
        patcherview_canvas_to_screen((object *)targetView, 0, 60, &lx, &ly);
        const juce::Image shot = gh::grabScreen({(int)lx, (int)ly, 250, 100});
        int n = 0;
        for (int y = 0; y < shot.getHeight(); y++)
            for (int x = 0; x < shot.getWidth(); x++)
                n += shot.getPixelAt(x, y).getBrightness() < 0.35f ? 1 : 0;
        return n;
    };
    // A window just opened may not have drawn its canvas yet (dark until it has).
    int before = 0;
    ASSERT_TRUE(gh::waitFor([&] { return (before = dark()) < 20; }))
        << "the empty canvas never showed light where the box will land (" << before << " dark pixels)";
    // Row 0 grabbed 100 pixels into it and 15 down, released over the other window's canvas.
    gh::drag(at(100, 15), drop, 20);
    ASSERT_TRUE(gh::waitFor([&] { return boxes_of(target).size() == 1; })) << "the drop made no box";
    t_jbox *made = boxes_of(target)[0];
    // The object's name is typed into a new object box, as a user types it; a click on the empty canvas
    // ends the edit and the box is the object.
    long ex = 0, ey = 0;
    patcherview_canvas_to_screen((object *)targetView, 320, 240, &ex, &ey);
    gh::click({(int)ex, (int)ey});
    ASSERT_TRUE(gh::waitFor([&] {
        const std::vector<t_jbox *> now = boxes_of(target);
        return now.size() == 1 && object_classname(jbox_get_object((object *)now[0])) == gensym("print");
    })) << "the dropped name did not make its object";
    made = boxes_of(target)[0];
    // Where the row's image landed: its top left, the grab point back from the pointer.
    t_rect r;
    jbox_get_patching_rect(made, &r);
    EXPECT_NEAR(r.x, 150 - 100, 30);
    EXPECT_NEAR(r.y, 120 - 15, 30);
    // The source keeps its rows, in their order, and heard no drop of its own.
    EXPECT_EQ(owner->order->size(), 4u);
    for (const std::string &l : g_log)
        EXPECT_EQ(l.rfind("item_dragdrop", 0), std::string::npos) << l;
    // On the screen: the box's outline and text where it landed.
    int after = 0;
    const bool drawn = gh::waitFor([&] { return (after = dark()) > before + 60; });
    if (!drawn)
        gh::saveImage(gh::grabScreen(targetWindow->getScreenBounds()), "draglist_dropped_out");
    EXPECT_TRUE(drawn) << after << " dark pixels where the box landed, " << before << " before (draglist_dropped_out.png)";
}

/* Another program dropping a text/uri-list at a screen point, from a connection of its own. */
bool drop_from_other_program(juce::Point<int> at, const std::string &uris, std::string &failure)
{
    std::atomic<int> result{-1};
    std::thread t([&] {
        Display *d = XOpenDisplay(nullptr);
        if (!d) {
            failure = "no display";
            result = 0;
            return;
        }
        {
            plix_gui_test::XdndSource source(d);
            const Window target = source.targetAt(at.x, at.y);
            if (target == 0)
                failure = "no window under the point takes drops";
            else if (!source.drop(target, at.x, at.y, uris))
                failure = "accepted " + std::to_string(source.accepted) + " finished " + std::to_string(source.done);
        }
        XCloseDisplay(d);
        result = failure.empty() ? 1 : 0;
    });
    gh::waitFor([&] { return result.load() >= 0; }, 60000);
    t.join();
    return result.load() == 1;
}

TEST_F(GuiDragList, FilesDroppedByAnotherProgramReachTheOwnerWithTheRowOrTheInsertPosition)
{
    std::string failure;
    ASSERT_TRUE(drop_from_other_program(at(100, 45), "file:///tmp/dropped.plixpat\r\n", failure)) << failure;
    EXPECT_TRUE(gh::waitFor([&] { return logged("dropfiles 1 1 dropped.plixpat"); }))
        << (g_log.empty() ? "" : g_log.back());
    ASSERT_TRUE(drop_from_other_program(at(100, 135), "file:///tmp/below.plixpat\r\n", failure)) << failure;
    EXPECT_TRUE(gh::waitFor([&] { return logged("dropfiles 4 0 below.plixpat"); }))
        << (g_log.empty() ? "" : g_log.back());
}

TEST_F(GuiDragList, ARightClickPopsTheOwnersMenuForTheRowAndHandsBackTheChoice)
{
    // Row 0 has no menu: the right-click does nothing more.
    gh::click(at(100, 15), 3);
    gh::settle();
    EXPECT_FALSE(logged("itemclicked 0 15"));
    EXPECT_EQ(juce::Component::getCurrentlyModalComponent(), nullptr);
    // Row 2's menu, its second entry chosen.
    juce::Rectangle<int> shown;
    MenuScript script([&](juce::Component &menu) {
        shown = menu.getScreenBounds();
        gh::pressKey("Down");
        gh::pressKey("Down");
        gh::pressKey("Return");
    });
    const juce::Point<int> p = at(100, 70);
    gh::click(p, 3);
    EXPECT_TRUE(gh::waitFor([&] { return logged("contextualmenuresult 2 1"); })) << (g_log.empty() ? "" : g_log.back());
    EXPECT_TRUE(script.ran);
    // The menu opened at the click.
    EXPECT_LE(std::abs(shown.getX() - p.x), 30) << shown.toString();
    EXPECT_FALSE(logged("itemclicked 2 10"));
}

TEST_F(GuiDragList, TheGridShowsInPlaceOfTheListWithTheOwnersItemsAndAClickSelectsOne)
{
    object_method(owner->list, gensym("showview"), (void *)(t_atom_long)1);
    PhotoGridComponent *grid = draglist_grid(owner->list, (object *)view);
    ASSERT_NE(grid, nullptr);
    ASSERT_TRUE(gh::waitFor([&] { return grid->isShowing() && !list->isVisible(); }));
    // A frame 200 wide: two columns of 100-pixel cells, items 0 and 1 in the first row, 2 and 3 below.
    auto items = [&](const char *name) {
        const juce::Image image = gh::grabScreen(grid->getScreenBounds());
        gh::saveImage(image, name);
        std::string out;
        for (int i = 0; i < 2; i++) {
            const juce::Colour c = image.getPixelAt((i % 2) * 100 + 50, (i / 2) * 100 + 50);
            char k = '.';
            for (int j = 0; j < 4; j++)
                if (colours_near(c, kRows[j], 20))
                    k = (char)('0' + j);
            out += k;
        }
        return out;
    };
    std::string seen;
    EXPECT_TRUE(gh::waitFor([&] { return (seen = items("draglist_grid")) == "01"; })) << seen;
    // A click on item 1 reaches the owner and frames the item as selected.
    const juce::Point<int> item1 = grid->localPointToGlobal(juce::Point<int>(130, 20));
    gh::click(item1);
    EXPECT_TRUE(gh::waitFor([&] { return logged("photomousedown 1 20"); })) << (g_log.empty() ? "" : g_log.back());
    EXPECT_EQ(grid->getContent().getSelected(), 1);
    EXPECT_TRUE(gh::waitFor([&] {
        const juce::Image image = gh::grabScreen(grid->getScreenBounds());
        return image.getPixelAt(101, 50).getBrightness() < 0.8f && image.getPixelAt(99, 50).getBrightness() > 0.9f;
    }));
    // And back to the list.
    object_method(owner->list, gensym("showview"), (void *)(t_atom_long)0);
    EXPECT_TRUE(gh::waitFor([&] { return list->isShowing() && !grid->isVisible(); }));
    EXPECT_TRUE(gh::waitFor([&] { return (seen = rows(30, "draglist_back")) == "0123"; })) << seen;
}

TEST(ClassicGridLayout, ColumnsContentHeightAndCellsFollowTheFrameWidth)
{
    struct Case {
        int width, count, columns, height;
    };
    const Case cases[] = {{50, 3, 2, 100},    {100, 1, 2, 100},  {101, 4, 2, 101},  {159, 4, 2, 159},
                          {160, 5, 2, 240},   {240, 7, 3, 240},  {320, 0, 4, 100},  {400, 11, 5, 240}};
    for (const Case &c : cases) {
        EXPECT_EQ(classic_grid::columns(c.width), c.columns) << c.width;
        EXPECT_EQ(classic_grid::contentHeight(c.width, c.count), c.height) << c.width << " x " << c.count;
    }
    EXPECT_EQ(classic_grid::cell(4, 240, 3), juce::Rectangle<int>(80, 80, 80, 80));
    EXPECT_EQ(classic_grid::cell(2, 200, 2), juce::Rectangle<int>(0, 100, 100, 100));
    EXPECT_EQ(classic_grid::cell(1, 199, 2), juce::Rectangle<int>(99, 0, 99, 99));
}

TEST_F(GuiDragList, AViewFreeingItsComponentIsForgotten)
{
    juce::Component::SafePointer<juce::Component> shown = list;
    object_method(owner->list, gensym("freepatcherview"), (object *)view);
    EXPECT_EQ(draglist_component(owner->list, (object *)view), nullptr);
    atom a;
    atom_setfloat(&a, 36);
    object_method_typed((object *)owner->list, gensym("size"), 1, &a, nullptr);
    object_method_typed((object *)owner->list, gensym("refresh"), 0, nullptr, nullptr);
    EXPECT_NE(shown.getComponent(), nullptr); // the view still owns it; the list only stopped reaching it
}

} // namespace
} // namespace draglist_tests
