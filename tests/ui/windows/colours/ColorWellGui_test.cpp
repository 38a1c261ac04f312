// The "colorwell" box in a shown, locked patcher under openbox, with real clicks and the screen looked at: the
// swatch shows the box's colour; a click opens the colour picker popup beside it (its owner, caption and fill
// editing read off the popup) and a second "showpopup" closes it; a click within 500 ms of the popup closing
// does not reopen it, a later one does; a translucent colour with a preview shows half over black and half over
// white; the system panel's reports come back as "pickercolor" with the begin notice; only a draggable
// well describes a drag of itself.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "ui/colours_near.h"
#include "ui/windows/colours/colorpopup.h"

#include "files/files.h"
#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/scheduling/sysqelem.h"
#include "kernel/scheduling/systimer.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/notices/PatcherCanvasView.h"
#include "ui/patcherview/notices/PatcherNotices.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/native/native_utils.h"
#include "ui/windows/colours/ColorWellComponent.h"
#include "ui/windows/colours/colorpanel.h"
#include "ui/windows/colours/colorwell.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace ColorWellGui_tests {
namespace {

namespace gh = plix_gui_harness;
namespace fs = std::filesystem;

// Attached to a well to count two of its notices. The header must come first, since the object
// functions see just that part, and the counters have to be zeroed by each test after
// object_alloc.
struct Listener {
    object ob;
    long showing, begins;
};

// Messages are told apart by their symbol, and any other notice is ignored, so extra notices from
// the well do not disturb the counts.
void *listener_notify(Listener *x, symbol *, symbol *msg, void *, void *)
{
    if (msg == gensym("popupshowing"))
        x->showing++;
    else if (msg == gensym("colorwell_begintransaction"))
        x->begins++;
    return nullptr;
}

// Built and registered on the first call and reused after it, so two tests can both make listeners
// without registering the name twice.
plixclass *listener_class()
{
    static plixclass *c = [] {
        plixclass *k = class_new("colorwell_listener", nullptr, nullptr, (long)sizeof(Listener), nullptr, 0);
        class_addmethod(k, PLIX_METHOD(listener_notify), "notify", A_CANT, 0);
        class_register(csym_nobox, k);
        return k;
    }();
    return c;
}

// The session and the drawing's folder are shared by the suite, while each test gets its own
// patcher with two wells. Popups and picker state therefore start afresh with every test.
class GuiColorWell : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        // A preview drawing of its own on the search path: a black square, which the well recolours.
        folder_ = fs::temp_directory_path() / ("colorwell_gui_" + std::to_string(::getpid()));
        // The process id in the folder's name keeps two test programs running at once from writing
        // to, or removing, each other's drawing.
        fs::create_directories(folder_);
        std::ofstream(folder_ / "cp_wellhalves.svg")
            << R"(<svg xmlns="http://www.w3.org/2000/svg" width="20" height="20" viewBox="0 0 20 20">)"
               R"(<rect x="0" y="0" width="20" height="20" fill="#000000"/></svg>)";
        // The folder is turned into a path number and put on the search path before any patcher
        // loads. The box names the drawing "wellhalves", while the file is cp_wellhalves.svg.
        char file[MAX_FILENAME_CHARS] = "";
        short path = 0;
        if (path_frompathname(folder_.string().c_str(), &path, file) == 0)
            path_addsearchpath(path, 0);
        // Only records whether the folder was found; SetUp asserts it, so each test stops with the
        // folder's name in the message and not with an unexplained colour.
        searchpathed_ = path != 0;
    }
    static void TearDownTestSuite()
    {
        // The native panels are freed while the GUI session still exists, and the session is
        // deleted after them.
        native_panels_free();
        delete session_;
        session_ = nullptr;
        std::error_code ec;
        fs::remove_all(folder_, ec);
    }
    void SetUp() override
    {
        ASSERT_TRUE(searchpathed_) << folder_;
        // All three classes are set up before loading: the wells are named in the patcher's text,
        // and the colour panel is needed by the test that opens the picker.
        patcherview_initclass();
        colorpanel_initclass();
        colorwell_initclass();
        // The first well is opaque red without a preview, the second half-transparent blue with
        // one. Locked and unlocked backgrounds are the same grey, so the check of the ground below
        // does not depend on when the locking is painted.
        const std::string text =
            R"({"patcher": {"rect": [150, 150, 320, 200], "locked_bgcolor": [0.9, 0.9, 0.9, 1.0],)"
            R"( "editing_bgcolor": [0.9, 0.9, 0.9, 1.0], "boxes": [)"
            R"({"box": {"id": "obj-1", "plixclass": "colorwell", "patching_rect": [30.0, 30.0, 36.0, 36.0],)"
            R"( "color": [1.0, 0.0, 0.0, 1.0], "bgcolor": [0.9, 0.9, 0.9, 1.0]}},)"
            R"({"box": {"id": "obj-2", "plixclass": "colorwell", "patching_rect": [120.0, 30.0, 46.0, 46.0],)"
            R"( "color": [0.0, 0.0, 1.0, 0.5], "preview": "wellhalves", "bgcolor": [0.9, 0.9, 0.9, 1.0]}}]}})";
        patcher =
            (t_jpatcher *)jpatcher_load_frombuffer("colorwell.plixpat", 0, text.c_str(), (long)text.size(), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
        object_method(patcher, gensym("vis"));
        view = (t_patcherview *)jpatcher_get_firstview(patcher);
        ASSERT_NE(view, nullptr);
        object_attr_setlong(view, gensym("locked"), 1);
        window = jwind_getwindow((t_jwind *)view->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::settle());
        well = colorwell_cast((object *)jpatcher_getboxfromid(patcher, gensym("obj-1")));
        previewed = colorwell_cast((object *)jpatcher_getboxfromid(patcher, gensym("obj-2")));
        ASSERT_TRUE(well && previewed);
        component = component_of(well);
        ASSERT_NE(component, nullptr) << "the view shows the box's own component";
        // A point ten pixels from the window's left edge lies clear of the wells, the first of
        // which starts at 30. Waiting for the grey there shows that the view is painted and
        // nothing covers it, so later colour failures concern the well. 0.9 of 255 is 229.5, close
        // to the e5 used here.
        const juce::Colour ground = screenOnceNear(window->getScreenBounds().getTopLeft() + juce::Point<int>(10, 100),
                                                   juce::Colour(0xffe5e5e5));
        ASSERT_TRUE(colours_near(ground, juce::Colour(0xffe5e5e5), 20)) << "the view's ground: " << ground.toString();
    }
    void TearDown() override
    {
        // The picture is taken before the patcher is freed, while its window is still on the
        // screen.
        if (::testing::Test::HasFailure() && window)
            gh::saveImage(gh::grabScreen(window->getScreenBounds()), "colorwell_failed");
        if (patcher)
            object_free(patcher);
        gh::settle();
    }
    // Goes from the well's box to its wrapper and then to the component inside. Either cast may
    // fail, and the result is then null, which callers must check.
    ColorWellComponent *component_of(t_colorwell *box) const
    {
        auto *bc = dynamic_cast<BoxComponent *>(view->v_canvasview->getNotices().componentOf(&box->w_box));
        return bc ? dynamic_cast<ColorWellComponent *>(bc->getContainedComponent()) : nullptr;
    }
    // Reads one pixel of the real screen after running queued work, so covering windows count too.
    // A failed grab gives the default transparent colour.
    juce::Colour screenAt(juce::Point<int> p) const
    {
        sysqelem_dequeue();
        gh::settle();
        const juce::Image img = gh::grabScreen({p.x, p.y, 1, 1});
        return img.isValid() ? img.getPixelAt(0, 0) : juce::Colour();
    }
    // Repeats the reading for up to 3000 ms, as painting follows a change with some delay. The
    // last reading is returned even without a match, so the caller compares again and can print
    // it.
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
    /* The swatch circle's middle: (3 + s / 2) from the top-left, s = height - 6. */
    static juce::Point<int> swatchMiddle(const juce::Component &c)
    {
        // For a component 36 pixels high, s is 30 and the middle lies 3 + 15 = 18 pixels in from
        // the left and the top. The height alone sets the size, so in a wider well the point stays
        // in the circle at the left.
        const juce::Rectangle<int> r = c.getScreenBounds();
        const int s = r.getHeight() - 6;
        return {r.getX() + 3 + s / 2, r.getY() + 3 + s / 2};
    }

    static gh::Session *session_;
    static fs::path folder_;
    static bool searchpathed_;
    t_jpatcher *patcher = nullptr;
    t_patcherview *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    t_colorwell *well = nullptr, *previewed = nullptr;
    ColorWellComponent *component = nullptr;
};
gh::Session *GuiColorWell::session_ = nullptr;
fs::path GuiColorWell::folder_;
bool GuiColorWell::searchpathed_ = false;

TEST_F(GuiColorWell, TheSwatchShowsTheColourAClickOpensThePopupAndASecondShowpopupClosesIt)
{
    const juce::Colour red = screenOnceNear(swatchMiddle(*component), juce::Colour(0xffff0000));
    EXPECT_TRUE(colours_near(red, juce::Colour(0xffff0000), 30)) << red.toString();

    auto *listener = static_cast<Listener *>(object_alloc(listener_class()));
    ASSERT_NE(listener, nullptr);
    // Both counters are set by hand before attaching, since the struct has no initialisers and the
    // counts are compared exactly.
    listener->showing = listener->begins = 0;
    // Attached before the click, so that the notice sent as the popup opens is counted.
    object_attach_byptr_register(listener, well, csym_box);
    gh::click(swatchMiddle(*component));
    ASSERT_TRUE(gh::settle());
    ASSERT_NE(well->w_popup, nullptr);
    EXPECT_EQ(object_classname(well->w_popup), gensym("colorpopup"));
    // With the class name checked above, the popup can be read as its own struct to see what the
    // well asked for.
    const auto *made = reinterpret_cast<const t_colorpopup *>(well->w_popup);
    EXPECT_EQ(made->owner, (object *)well);
    EXPECT_EQ(made->withcaption, 1) << "a plain colour: flags 3, a caption";
    EXPECT_EQ(made->fillediting, 0) << "a plain colour: flags 3, no fill editing";
    EXPECT_TRUE(component->isPopupShowing());
    EXPECT_EQ(listener->showing, 1);

    // The message toggles: with a popup open it closes it and clears w_popup, so no pointer to the
    // old popup stays behind.
    object_method(well, gensym("showpopup"));
    EXPECT_EQ(well->w_popup, nullptr) << "a second showpopup closes the popup";
    EXPECT_FALSE(component->isPopupShowing());
    // Detached before it is freed, so the well cannot send a later notice to memory that is gone.
    object_detach_byptr(listener, well);
    object_free(listener);
}

// A click on the well while its popup is open first makes the popup hide, and the same click then
// reaches the well. Without the 500 ms pause the popup would open again at once and could not be
// closed that way.
TEST_F(GuiColorWell, AClickJustAfterThePopupClosedDoesNotReopenItALaterOneDoes)
{
    gh::click(swatchMiddle(*component));
    ASSERT_TRUE(gh::settle());
    // The popup hides itself (its click-away), telling its owner.
    object *popup = well->w_popup;
    ASSERT_NE(popup, nullptr);
    // Sends the well the notice it would get from a popup that hides itself. The well then forgets
    // the popup without freeing it, which is why the pointer was saved beforehand and is freed
    // below.
    object_method(well, gensym("notify"), csym_nobox, gensym("popuphiding"), popup, nullptr);
    EXPECT_EQ(well->w_popup, nullptr);
    EXPECT_FALSE(component->isPopupShowing());
    object_free(popup); // its owner frees it (the box forgot it already)
    // This click has to come within 500 ms of the notice above, so slow steps should not be put
    // between them.
    gh::click(swatchMiddle(*component));
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(well->w_popup, nullptr) << "the click that closed the popup does not reopen it";

    // Moves the recorded closing time 600 ms into the past, beyond the 500 ms limit, so the test
    // need not wait for it to pass.
    object_attr_setfloat(well, gensym("popupclosetime"), systimer_gettime() - 600.0);
    gh::click(swatchMiddle(*component));
    ASSERT_TRUE(gh::settle());
    EXPECT_NE(well->w_popup, nullptr) << "a click later than 500 ms opens it";
    EXPECT_TRUE(component->isPopupShowing());
}

TEST_F(GuiColorWell, ATranslucentColourWithAPreviewShowsHalfOverBlackAndHalfOverWhite)
{
    ColorWellComponent *c = component_of(previewed);
    ASSERT_NE(c, nullptr);
    const juce::Rectangle<int> r = c->getScreenBounds();
    // For a well 46 pixels high, s is 40. The two points then lie 13 and 33 pixels down, each ten
    // from the middle line at 23, so a boundary that is off by a pixel does not matter.
    const int s = r.getHeight() - 6;
    const juce::Point<int> upper(r.getX() + 3 + s / 2, r.getY() + 3 + s / 4);
    const juce::Point<int> lower(r.getX() + 3 + s / 2, r.getY() + 3 + (3 * s) / 4);
    // The expected colours are worked out by blending half-transparent blue: over white it becomes
    // a light blue of about 128, 128, 255, over black a dark one of about 0, 0, 128. They lie far
    // enough apart for the tolerance of 30 to tell the halves from each other.
    const juce::Colour overWhite = juce::Colours::white.overlaidWith(juce::Colour::fromFloatRGBA(0, 0, 1, 0.5f));
    const juce::Colour overBlack = juce::Colours::black.overlaidWith(juce::Colour::fromFloatRGBA(0, 0, 1, 0.5f));
    // The drawing's black shows the colour over black in the upper half and over white in the lower.
    const juce::Colour top = screenOnceNear(upper, overBlack), bottom = screenOnceNear(lower, overWhite);
    EXPECT_TRUE(colours_near(top, overBlack, 30)) << "upper half: " << top.toString();
    EXPECT_TRUE(colours_near(bottom, overWhite, 30)) << "lower half: " << bottom.toString();
}

TEST_F(GuiColorWell, ThePanelsReportsComeBackAsThePickerColourAndOnlyADraggableWellDescribesADrag)
{
    auto *listener = static_cast<Listener *>(object_alloc(listener_class()));
    ASSERT_NE(listener, nullptr);
    listener->showing = listener->begins = 0;
    object_attach_byptr_register(listener, well, csym_box);
    // Opening the picker gives the well a proxy, through which the colour panel's reports reach
    // it.
    object_method(well, gensym("picker"), (void *)0, nullptr);
    ASSERT_NE(well->w_proxy, nullptr);
    EXPECT_EQ(colorproxy_state(well->w_proxy), 1);
    const double rgba[4] = {0.2, 0.4, 0.6, 1.0};
    // The report is sent to the panel itself with four doubles, as if a colour had been picked
    // there, so the whole way from panel to proxy to well is tested without a mouse.
    object_method(colorpanel_get(), gensym("colorchanged"), (void *)rgba);
    // The begin notice must come once for the first report, so a listener can treat what follows
    // as one change.
    EXPECT_EQ(listener->begins, 1);
    long ac = 0;
    atom *av = nullptr;
    // ASSERT is needed here, as the atoms are read just below and ac and av mean something only
    // after a successful call. Red and blue differ, so swapped channels would show.
    ASSERT_EQ(object_attr_getvalueof(well, gensym("pickercolor"), &ac, &av), 0);
    ASSERT_EQ(ac, 4);
    EXPECT_NEAR(atom_getfloat(&av[0]), 0.2, 1e-9);
    EXPECT_NEAR(atom_getfloat(&av[2]), 0.6, 1e-9);
    sysmem_freeptr(av);
    object_detach_byptr(listener, well);
    object_free(listener);

    // An empty description means there is nothing to drag. The same component is asked again after
    // the attribute is set, so the answer has to follow the box's present state and not one read
    // at creation.
    EXPECT_TRUE(component->getDragSourceDescription().isEmpty()) << "not draggable: no drag";
    object_attr_setchar(well, gensym("draggable"), 1);
    EXPECT_FALSE(component->getDragSourceDescription().isEmpty());
}

} // namespace
} // namespace ColorWellGui_tests
