// The "svgcolor" box in a shown, locked patcher under openbox, with real input and the screen looked at: a
// black drawing shows the on map's colour while "int 1" holds and the off map's again at 0; the mouse over it
// shows the mouse-over map, and with that table empty the on or off map; a click tells the box's clients
// "mousedown" and "mouseup", a drag of a box that is not draggable starts no drag and sends no "mouseup";
// with "freesize" 0 a wide box draws a centred square; a ninth source colour is ignored and a repeated one
// replaces its target; seven numbers are refused with the message's name; pulsing on then off leaves it opaque;
// the box's listeners hear the mouse come and go over the button, whose tip is the box's hint where the box puts it.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "postcapture.h"
#include "ui/colours_near.h"

#include "files/files.h"
#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_records.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/buttons/SvgButtonComponent.h"
#include "ui/windows/buttons/svgcolor.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace SvgColorGui_tests {
namespace {

namespace gh = plix_gui_harness;
namespace fs = std::filesystem;

// Counts what the button's clients are told. The object header comes first because the kernel
// handles this struct through a pointer to its start, and the fixture sets the four counters to
// zero by hand after object_alloc.
struct Listener {
    object ob;
    long downs, ups, enters, leaves;
};

// Called for each notification from the box the listener is attached to. gensym gives one symbol
// per name, so comparing pointers is enough; names other than these four are ignored.
void *listener_notify(Listener *x, symbol *, symbol *msg, void *, void *)
{
    if (msg == gensym("mousedown"))
        x->downs++;
    else if (msg == gensym("mouseup"))
        x->ups++;
    else if (msg == gensym("mouseenter"))
        x->enters++;
    else if (msg == gensym("mouseleave"))
        x->leaves++;
    return nullptr;
}

/* A listener of the patcher's boxes: which box each enter and leave named, in order. */
struct BoxListener {
    object ob;
    // Borrowed: the test owns the vector and must set this before the listener is added to a
    // patcher, since both methods below write through it without a check.
    std::vector<std::pair<std::string, t_jbox *>> *log;
};

// Arrival order is kept, so a test can ask both what came last and whether enters and leaves pair
// up.
void boxlistener_enter(BoxListener *x, t_jbox *b, object *) { x->log->push_back({"enter", b}); }
void boxlistener_leave(BoxListener *x, t_jbox *b, object *) { x->log->push_back({"leave", b}); }

plixclass *boxlistener_class()
{
    // A function-local static runs the lambda on the first call only, so the class is registered
    // once however many tests ask for it.
    static plixclass *c = [] {
        plixclass *k = class_new("svgcolor_boxlistener", nullptr, nullptr, (long)sizeof(BoxListener), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(boxlistener_enter), "boxmouseenter", A_CANT, 0);
        class_addmethod(k, PLIX_METHOD(boxlistener_leave), "boxmouseleave", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

plixclass *listener_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("svgcolor_listener", nullptr, nullptr, (long)sizeof(Listener), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(listener_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

// Sends the numbers as float atoms and takes the atom count from the list, so a test can send a
// message that is too short. For the remap messages the eight numbers are a source RGBA, then a
// target RGBA: {0,0,0,1, 1,0,0,1} turns opaque black into opaque red.
void svgColorGuiSend(object *box, const char *msg, std::vector<double> nums)
{
    std::vector<atom> av(nums.size());
    for (size_t i = 0; i < nums.size(); i++)
        atom_setfloat(&av[i], nums[i]);
    object_method_typed(box, gensym(msg), (long)av.size(), av.data(), nullptr);
}

// The whole-number counterpart of svgColorGuiSend, for messages such as "int" and "pulsate" that
// take one integer atom.
void sendlong(object *box, const char *msg, long n)
{
    atom a;
    atom_setlong(&a, n);
    object_method_typed(box, gensym(msg), 1, &a, nullptr);
}

void svgColorGuiSendint(object *box, long n)
{
    sendlong(box, "int", n);
}

const juce::Colour kRed(0xffff0000), kBlue(0xff0000ff), kGreen(0xff00ff00), kBlack(0xff000000);

// The session and the drawing's folder are shared by the whole suite, while each test loads its
// own patcher, so values, maps and counters never carry over. The first box is 60 x 60, not
// draggable and has the counting listener; the second is 80 x 40 and serves the proportions test.
class GuiSvgColor : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        // A folder of its own on the search path, holding the drawing: a black square filling its 20 x 20.
        folder_ = fs::temp_directory_path() / ("svgcolor_gui_" + std::to_string(::getpid()));
        fs::create_directories(folder_);
        // The stream is a temporary, so the file is flushed and closed at the end of this
        // statement, before any box looks for it.
        std::ofstream(folder_ / "svgcolor_square.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">)"
               R"(<rect x="0" y="0" width="20" height="20" fill="#000000"/></svg>)";
        char file[MAX_FILENAME_CHARS] = "";
        short path = 0;
        if (path_frompathname(folder_.string().c_str(), &path, file) == 0)
            path_addsearchpath(path, 0);
        // path starts at 0, so a folder that could not be converted leaves this false, and SetUp
        // then stops each test with the folder's name instead of failing later on a missing
        // drawing.
        searchpathed_ = path != 0;
    }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
        std::error_code ec;
        // The overload with an error code does not throw, so a folder that cannot be removed does
        // not disturb the end of the suite.
        fs::remove_all(folder_, ec);
    }
    // The order matters: the classes must exist before the text naming them is loaded, "vis" must
    // come before the first view is asked for, and the window must be placed before any screen
    // position is computed from it.
    void SetUp() override
    {
        ASSERT_TRUE(searchpathed_) << folder_;
        patcherview_initclass();
        svgcolor_initclass();
        const std::string text =
            R"({"patcher": {"rect": [150, 150, 320, 220], "locked_bgcolor": [0.9, 0.9, 0.9, 1.0],)"
            R"( "editing_bgcolor": [0.9, 0.9, 0.9, 1.0], "boxes": [)"
            R"({"box": {"id": "obj-1", "plixclass": "svgcolor", "patching_rect": [30.0, 30.0, 60.0, 60.0],)"
            R"( "filename": "svgcolor_square.svg", "draggable": 0}},)"
            R"({"box": {"id": "obj-2", "plixclass": "svgcolor", "patching_rect": [140.0, 40.0, 80.0, 40.0],)"
            R"( "filename": "svgcolor_square.svg"}}]}})";
        patcher =
            (t_jpatcher *)jpatcher_load_frombuffer("svgcolor.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
        object_method(patcher, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        // Locked, so that the mouse works the button instead of selecting and moving its box.
        object_attr_setlong(view, gensym("locked"), 1);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::settle());
        button = (object *)jpatcher_getboxfromid(patcher, gensym("obj-1"));
        wide = (object *)jpatcher_getboxfromid(patcher, gensym("obj-2"));
        ASSERT_TRUE(button && wide);
        ASSERT_EQ(object_classname(button), gensym("svgcolor"));
        component = component_of(button);
        ASSERT_NE(component, nullptr) << "the view shows the box's own component";
        ASSERT_TRUE(component->hasDrawing()) << "the drawing is found on the search path";
        listener = static_cast<Listener *>(object_alloc(listener_class()));
        ASSERT_NE(listener, nullptr);
        listener->downs = listener->ups = listener->enters = listener->leaves = 0;
        object_attach_byptr_register(listener, button, csym_box);
        // Each test starts with the pointer outside the window, so moving to the middle later is a
        // real entry.
        away();
        // The maps are judged by screen colour, so the background is checked first: 0.9 of 255 is
        // 229.5, hence the grey e5 (229). The point lies 10 pixels in from the left edge, clear of
        // the first box, which starts at 30.
        const juce::Colour ground =
            screenOnceNear(window->getScreenBounds().getTopLeft() + juce::Point<int>(10, 60), juce::Colour(0xffe5e5e5));
        ASSERT_TRUE(colours_near(ground, juce::Colour(0xffe5e5e5), 20)) << "the view's ground: " << ground.toString();
    }
    // Runs even when SetUp stopped at a failed assertion, which is why each pointer is tested. The
    // screen is saved while the window still exists, and the listener is detached before the
    // patcher, which owns the button, is freed.
    void TearDown() override
    {
        if (::testing::Test::HasFailure() && window)
            gh::saveImage(gh::grabScreen(window->getScreenBounds()), "svgcolor_failed");
        if (listener) {
            object_detach_byptr(listener, button);
            object_free(listener);
        }
        if (patcher)
            object_free(patcher);
        gh::settle();
    }
    // Goes from the box to the view's component for it, then to what that one contains. Gives null
    // if either step finds nothing or another type.
    SvgButtonComponent *component_of(object *box) const
    {
        auto *bc = dynamic_cast<BoxComponent *>(view->v_canvasview->getNotices().componentOf((t_jbox *)box));
        return bc ? dynamic_cast<SvgButtonComponent *>(bc->getContainedComponent()) : nullptr;
    }
    void away() const
    {
        gh::moveTo(window->getScreenBounds().getBottomRight() + juce::Point<int>(40, 40));
        gh::settle();
    }
    // Queued main-thread work runs first, then the windows settle, so a repaint asked for by the
    // last message has its chance to reach the screen before one pixel is grabbed. A failed grab
    // gives the default colour, transparent black.
    juce::Colour screenAt(juce::Point<int> p) const
    {
        sysqelem_dequeue();
        gh::settle();
        const juce::Image img = gh::grabScreen({p.x, p.y, 1, 1});
        return img.isValid() ? img.getPixelAt(0, 0) : juce::Colour();
    }
    // Polls until the pixel is within 30 of c, and on a timeout still returns the last colour
    // seen. Callers must therefore compare again, and their failure message can show what was
    // really there.
    juce::Colour screenOnceNear(juce::Point<int> p, juce::Colour c) const
    {
        juce::Colour shown;
        gh::waitFor(
            [&] {
                shown = screenAt(p);
                return colours_near(shown, c, 30);
            },
            3000);
        return shown;
    }
    // Worked out afresh at each call, in screen coordinates, for both the pointer and the pixel
    // grabs.
    juce::Point<int> middle() const { return component->getScreenBounds().getCentre(); }

    static gh::Session *session_;
    static fs::path folder_;
    static bool searchpathed_;
    // The fixture frees only the patcher and the listener; the other pointers are borrowed and
    // must not be used once the patcher is gone. All start null so that TearDown can follow a
    // SetUp that stopped early.
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    object *button = nullptr, *wide = nullptr;
    SvgButtonComponent *component = nullptr;
    Listener *listener = nullptr;
};
gh::Session *GuiSvgColor::session_ = nullptr;
fs::path GuiSvgColor::folder_;
bool GuiSvgColor::searchpathed_ = false;

TEST_F(GuiSvgColor, TheOnMapHoldsWhileTheValueIsOnAndTheOffMapAtZero)
{
    EXPECT_TRUE(colours_near(screenOnceNear(middle(), kBlack), kBlack, 30)) << "unmapped, the drawing is black";
    // The source is the drawing's own fill, opaque black, so each map recolours the whole square.
    // The value has not been set yet, and the blue expected next shows that the off map applies
    // without any "int".
    svgColorGuiSend(button, "remap_on", {0, 0, 0, 1, 1, 0, 0, 1});
    svgColorGuiSend(button, "remap_off", {0, 0, 0, 1, 0, 0, 1, 1});
    EXPECT_TRUE(colours_near(screenOnceNear(middle(), kBlue), kBlue, 30)) << "off: the off map";
    svgColorGuiSendint(button, 1);
    EXPECT_EQ(component->getOnState(), 1);
    const juce::Colour on = screenOnceNear(middle(), kRed);
    EXPECT_TRUE(colours_near(on, kRed, 30)) << on.toString();
    svgColorGuiSendint(button, 0);
    const juce::Colour off = screenOnceNear(middle(), kBlue);
    EXPECT_TRUE(colours_near(off, kBlue, 30)) << off.toString();
}

TEST_F(GuiSvgColor, HoverShowsTheMouseOverMapElseTheOnOrOffMap)
{
    svgColorGuiSend(button, "remap_on", {0, 0, 0, 1, 1, 0, 0, 1});
    svgColorGuiSend(button, "remap_off", {0, 0, 0, 1, 0, 0, 1, 1});
    svgColorGuiSendint(button, 1);
    gh::moveTo(middle());
    // Waiting for the notification makes sure the button knows of the mouse before its colour is
    // judged; otherwise the plain on map could pass for the hover result.
    ASSERT_TRUE(gh::waitFor([this] { return listener->enters == 1; }));
    EXPECT_TRUE(colours_near(screenOnceNear(middle(), kRed), kRed, 30)) << "no mouse-over map: the on map";
    // The value changes while the pointer stays put, so the fallback must follow it from the on
    // map to the off map without a new entry.
    svgColorGuiSendint(button, 0);
    EXPECT_TRUE(colours_near(screenOnceNear(middle(), kBlue), kBlue, 30)) << "no mouse-over map: the off map";
    // Set with the mouse already over the button: the new map has to show at once, not at the next
    // entry.
    svgColorGuiSend(button, "remap_mouseover", {0, 0, 0, 1, 0, 1, 0, 1});
    EXPECT_TRUE(colours_near(screenOnceNear(middle(), kGreen), kGreen, 30)) << "the mouse-over map";
    away();
    ASSERT_TRUE(gh::waitFor([this] { return listener->leaves == 1; }));
    EXPECT_TRUE(colours_near(screenOnceNear(middle(), kBlue), kBlue, 30)) << "left: the off map again";
}

TEST_F(GuiSvgColor, AClickTellsDownAndUpADragOfAFixedButtonStartsNoDragAndNoUp)
{
    gh::click(middle());
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(listener->downs, 1);
    EXPECT_EQ(listener->ups, 1);

    // The middle is 30 pixels from each edge, so moving by 70 and 60 ends outside the button. It
    // also stops short of the second box: 60 + 70 = 130, and that box starts at 140.
    gh::drag(middle(), middle() + juce::Point<int>(70, 60));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(listener->downs, 2);
    EXPECT_EQ(listener->ups, 1) << "released after a drag: no mouseup";
    // Having no container above the button counts as no drag too, so a null result passes.
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(component);
    EXPECT_TRUE(container == nullptr || !container->isDragAndDropActive()) << "draggable 0 starts no drag";
}

TEST_F(GuiSvgColor, ToggleModeFlipsTheComponentsStateButNotTheValue)
{
    object_attr_setchar(button, gensym("togglemode"), 1);
    // No "int" is sent in this test, so the red seen below can only come from the state the click
    // flipped.
    svgColorGuiSend(button, "remap_on", {0, 0, 0, 1, 1, 0, 0, 1});
    gh::click(middle());
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(component->getOnState(), 1);
    away();
    EXPECT_TRUE(colours_near(screenOnceNear(middle(), kRed), kRed, 30));
    gh::click(middle());
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(component->getOnState(), 0);
}

TEST_F(GuiSvgColor, KeptProportionsDrawACentredSquareInAWideBox)
{
    SvgButtonComponent *w = component_of(wide);
    ASSERT_NE(w, nullptr);
    const juce::Rectangle<int> r = w->getScreenBounds();
    ASSERT_EQ(r.getWidth(), 80);
    ASSERT_EQ(r.getHeight(), 40);
    // Waiting for the black centre proves the drawing has been painted; without it, the sides
    // could look empty merely because nothing was drawn yet.
    const juce::Colour centre = screenOnceNear(r.getCentre(), kBlack);
    EXPECT_TRUE(colours_near(centre, kBlack, 30)) << centre.toString();
    // The 20 x 20 drawing is scaled by the smaller of 80/20 and 40/20, giving 40 x 40 with 20
    // pixels free on each side. getRight() is one past the last column, so minus 6 is column 74 of
    // 0 to 79, as far in as column 5 on the left.
    for (int x : {r.getX() + 5, r.getRight() - 6}) {
        const juce::Colour side = screenAt({x, r.getCentreY()});
        EXPECT_FALSE(colours_near(side, kBlack, 60))
            << "outside the centred 40 x 40 square at " << x << ": " << side.toString();
    }
    object_attr_setchar(wide, gensym("freesize"), 1); // read when a view makes the component: no change now
    EXPECT_FALSE(colours_near(screenAt({r.getX() + 5, r.getCentreY()}), kBlack, 60));
}

TEST_F(GuiSvgColor, TablesHoldEightSourcesAndRefuseShortMessages)
{
    // The sources differ only in red, from 0.0 to 0.8, so none repeats another and the ninth, 0.8,
    // finds the table full.
    for (int i = 0; i < 9; i++)
        svgColorGuiSend(button, "remap_global", {i / 10.0, 0, 0, 1, 0, 0, 0, 1});
    t_svgcolor_remap t;
    ASSERT_TRUE(svgcolor_getremap(button, SVGCOLOR_REMAP_GLOBAL, &t));
    EXPECT_EQ(t.count, 8) << "a ninth source is ignored";
    // 0.3 was the fourth source sent, so its entry is index 3. The count stays at 8 because the
    // entry is changed in place, which works even in a full table.
    svgColorGuiSend(button, "remap_global", {0.3, 0, 0, 1, 0, 1, 0, 1});
    ASSERT_TRUE(svgcolor_getremap(button, SVGCOLOR_REMAP_GLOBAL, &t));
    EXPECT_EQ(t.count, 8);
    EXPECT_EQ(t.target[3].green, 1.0) << "a repeated source takes the new target";

    // Created just before the short message so that it catches what that message posts.
    PostCapture cap;
    svgColorGuiSend(button, "remap_off", {0, 0, 0, 1, 1, 0, 0});
    EXPECT_NE(cap.text().find("remap_off requires 8 arguments"), std::string::npos) << cap.text();
    ASSERT_TRUE(svgcolor_getremap(button, SVGCOLOR_REMAP_OFF, &t));
    EXPECT_EQ(t.count, 0) << "nothing changed";

    // The off colour attribute sets the first entry's target, keeping a transparent black source.
    svgColorGuiSend(button, "off_remap", {0, 1, 0, 1});
    ASSERT_TRUE(svgcolor_getremap(button, SVGCOLOR_REMAP_OFF, &t));
    // The refused message left the table empty, so this entry was made by the attribute itself.
    ASSERT_EQ(t.count, 1);
    EXPECT_EQ(t.source[0].alpha, 0.0);
    EXPECT_EQ(t.target[0].green, 1.0);

    atom sym;
    atom_setsym(&sym, gensym("remap_global"));
    // "clear" takes the table's name as a symbol; the off table still holds its one entry, which
    // shows that the others are left alone.
    object_method_typed(button, gensym("clear"), 1, &sym, nullptr);
    ASSERT_TRUE(svgcolor_getremap(button, SVGCOLOR_REMAP_GLOBAL, &t));
    EXPECT_EQ(t.count, 0);
    ASSERT_TRUE(svgcolor_getremap(button, SVGCOLOR_REMAP_OFF, &t));
    EXPECT_EQ(t.count, 1) << "only the named table is emptied";
}

TEST_F(GuiSvgColor, PulsingOnThenOffLeavesTheDrawingOpaque)
{
    svgColorGuiSendint(button, 0);
    sendlong(button, "pulsate", 1);
    // The opacity must really have dropped before pulsing is stopped, or the check for 1 would
    // pass without anything having been restored.
    ASSERT_TRUE(gh::waitFor([this] { return component->getOpacity() < 0.9f; }, 3000)) << "the drawing breathes";
    sendlong(button, "pulsate", 0);
    // Read straight after the message with no wait, so stopping has to restore full opacity at
    // once and exactly.
    EXPECT_EQ(component->getOpacity(), 1.0f);
    // A tight tolerance: at opacity 0.9 the ground of 229 would shine through as about 23, which
    // is outside 10.
    EXPECT_TRUE(colours_near(screenOnceNear(middle(), kBlack), kBlack, 10));
}

TEST_F(GuiSvgColor, TheEnclosingBoxsListenersHearTheMouseComeAndGoOverTheButton)
{
    std::vector<std::pair<std::string, t_jbox *>> log;
    auto *watcher = static_cast<BoxListener *>(object_alloc(boxlistener_class()));
    ASSERT_NE(watcher, nullptr);
    watcher->log = &log;
    // The listener is added to the patcher, not to one box, so it could hear of either box; the
    // loop below checks that each entry names the button.
    ASSERT_EQ(jpatcher_addboxlistener(patcher, (object *)watcher), PLIX_ERR_NONE);
    gh::moveTo(middle());
    ASSERT_TRUE(gh::waitFor([this] { return listener->enters == 1; }));
    // The wait above follows the button's own client; settling then gives the patcher's listeners
    // time to hear the same news.
    ASSERT_TRUE(gh::settle());
    ASSERT_FALSE(log.empty()) << "the box's listeners heard nothing of the mouse over its button";
    EXPECT_EQ(log.back(), std::make_pair(std::string("enter"), (t_jbox *)button)) << "the last news: it came in";
    away();
    ASSERT_TRUE(gh::waitFor([this] { return listener->leaves == 1; }));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(log.back(), std::make_pair(std::string("leave"), (t_jbox *)button)) << "the last news: it left";
    // The totals are compared with each other and not with 1, so an extra enter is accepted as
    // long as a leave matches it.
    long enters = 0, leaves = 0;
    for (const auto &[what, b] : log) {
        EXPECT_EQ(b, (t_jbox *)button) << "only the button's box was named";
        (what == "enter" ? enters : leaves)++;
    }
    EXPECT_EQ(enters, leaves) << "every enter has its leave";
    // Removed before it is freed, and before the log it writes to goes out of scope, because the
    // patcher lives on until TearDown.
    jpatcher_removeboxlistener(patcher, (object *)watcher);
    object_free(watcher);
}

TEST_F(GuiSvgColor, TheTipIsTheBoxsHintPlacedAsTheBoxPlacesIt)
{
    object_attr_setsym(button, gensym("hint"), gensym("press to pick"));
    // With no parent component the tip becomes a desktop window of its own, so its screen bounds
    // can be compared with the box's. The 50 is the delay in milliseconds before it shows.
    auto tips = std::make_unique<juce::TooltipWindow>(nullptr, 50);
    // Off the middle: the library shows no tip where the mouse last went down, and other tests click there.
    gh::moveTo(middle() + juce::Point<int>(7, 9));
    ASSERT_TRUE(gh::waitFor([&] { return tips->isVisible() && tips->isOnDesktop(); }, 3000))
        << "no tip shown; the button's tip: " << component->getTooltip() << "; under the mouse: "
        << (juce::Desktop::getInstance().getMainMouseSource().getComponentUnderMouse() == component);
    EXPECT_EQ(tips->getTipFor(*component), "press to pick");
    // The box puts its tip centred below itself, half the tip's height under its bottom edge, wherever the
    // mouse is over it.
    auto *bc = component->findParentComponentOfClass<BoxComponent>();
    ASSERT_NE(bc, nullptr);
    const juce::Rectangle<int> box = bc->getScreenBounds(), tip = tips->getScreenBounds();
    EXPECT_EQ(tip.getCentreX(), box.getCentreX()) << tip.toString() << " for the box " << box.toString();
    // For example, a box ending at 300 and a tip 20 high put the tip's top at 310; the division is
    // in whole pixels, so a height of 21 also gives 10.
    EXPECT_EQ(tip.getY(), box.getBottom() + tip.getHeight() / 2) << tip.toString() << " for " << box.toString();
    // The tip window goes first, so no tip is left on the screen when the pointer moves away.
    tips.reset();
    away();
}

} // namespace
} // namespace SvgColorGui_tests
