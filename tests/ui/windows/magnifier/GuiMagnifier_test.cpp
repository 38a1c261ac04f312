// The magnifier's lens: its geometry (the settings button's place, the canvas region a lens shows, where it
// first appears); and in a real window under openbox with real input: the application's "magnifier" shows the
// lens centred on the display with dark glass, the real pointer drags it over a patcher window, and moving
// the pointer into it shows the patcher under the pointer at twice its size; a click in it selects the box in
// the lens and in the window, and locking the window locks the lens's view; another program's window taking
// the keyboard hides the lens until the application is active again; closing the magnified window leaves dark
// glass; toggling twice brings the lens back where it was. Its settings menu chooses the mode: under the
// pointer while Option is held (a plain move changes nothing), or under the lens (dragging it moves what it shows).
// A popup patcher (a holder popup, no toolbar kind) under the pointer leaves the lens showing what it showed.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "gui_harness/GuiHarness.h"

#include "files/files.h"
#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "platform/platform_files.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/services/popup/menuscript_helper.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/magnifier/PatcherMagnifierComponent.h"
#include "ui/windows/magnifier/magnifier.h"
#include "ui/windows/patcherholder/JPatcherHolderComponent.h"
#include "ui/windows/patcherholder/jpatcherholder.h"
#include "ui/windows/pathclip/ClippedToPathComponent.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "ui/windows/window/PlixTopLevelWindow.h"
#include "ui/windows/window/jwind.h"

#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <spawn.h>
#include <string>
#include <sys/wait.h>

extern char **environ;

namespace guimagnifier_tests {
namespace {

namespace gh = plix_gui_harness;
using M = PatcherMagnifierComponent;

TEST(MagnifierGeometry, TheSettingsButtonSitsInTheCornerGapAndTheLensShowsHalfItsSize)
{
    EXPECT_EQ(M::settingsButtonBounds(200, 200), juce::Rectangle<int>(171, 171, 14, 14));
    EXPECT_EQ(M::settingsButtonBounds(300, 300), juce::Rectangle<int>(256, 256, 22, 22));
    struct Case {
        double cx, cy;
        int w, h;
        juce::Rectangle<double> want;
    } cases[] = {
        {100, 100, 200, 200, {50, 50, 100, 100}},
        {0, 0, 300, 300, {-75, -75, 150, 150}},
        {10.5, 20, 201, 101, {-39.5, -5, 100, 50}},   // halves by integer division, their halves not rounded
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(testing::Message() << c.w << " x " << c.h);
        EXPECT_EQ(M::visibleCanvasRectFor(c.cx, c.cy, c.w, c.h), c.want);
    }
    EXPECT_EQ(M::centredPosition({0, 0, 1280, 1024}, 200, 200), juce::Point<int>(540, 412));
    EXPECT_EQ(M::centredPosition({10, 30, 1270, 994}, 200, 200), juce::Point<int>(545, 427));
}

const char *const kMagnifierPatcher = R"({"patcher": {"rect": [720, 40, 500, 300], "boxes": [
    {"box": {"id": "a", "plixclass": "newobj", "text": "p one", "patching_rect": [40, 40, 120, 22]}},
    {"box": {"id": "b", "plixclass": "newobj", "text": "p two", "patching_rect": [260, 180, 120, 22]}}]}})";

int brightness(juce::Colour c) { return (c.getRed() + c.getGreen() + c.getBlue()) / 3; }

class GuiMagnifier : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        session_ = new gh::Session();
        patcherview_initclass();
    }
    static void TearDownTestSuite()
    {
        magnifier_quit();   // as the application's quit does, while the library still runs
        EXPECT_EQ(magnifier_getcomponent(), nullptr);
        gh::settle();
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        const char *tmp = std::getenv("TMPDIR");
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/plix-guimagnifier-XXXXXX";
        ASSERT_NE(mkdtemp(&pattern[0]), nullptr);
        root = pattern;
        std::ofstream(root + "/lens.plixpat") << kMagnifierPatcher;
        char leaf[MAX_PATH_CHARS] = {0};
        ASSERT_EQ(path_frompathname(root.c_str(), &folder, leaf), 0);
        top = (t_jpatcher *)jpatcher_load("lens.plixpat", folder, 0, nullptr);
        ASSERT_NE(top, nullptr);
        object_method(top, gensym("vis"));
        view = jpatcher_get_firstview(top);
        ASSERT_NE(view, nullptr);
        object_attr_setlong(view, csym_locked, 0);
        window = jwind_getwindow((t_jwind *)((t_patcherview *)view)->v_window);
        ASSERT_NE(window, nullptr);
        ASSERT_TRUE(gh::waitUntilPlaced(*window));
        ASSERT_TRUE(gh::waitFor([this] { return window->isActiveWindow(); }));
        ASSERT_TRUE(gh::settle());
    }
    void TearDown() override
    {
        if (M *lens = magnifier_getcomponent())
            if (lens->isOnDesktop())
                toggle();
        if (top)
            object_free(top);
        top = nullptr;
        if (other > 0) {
            kill(other, SIGTERM);
            waitpid(other, nullptr, 0);
        }
        gh::settle();
        platform_files_removetree(root.c_str());
    }
    // The application's "magnifier", as its menu command sends it.
    static void toggle()
    {
        object *app = gensym("plix")->s_thing;
        ASSERT_NE(app, nullptr) << "the application object is missing";
        object_method(app, gensym("magnifier"));
        gh::settle();
    }
    static t_jbox *boxNamed(t_jpatcher *p, const char *id)
    {
        for (t_llelem *e = p->p_boxes->l_head; e; e = e->next)
            if (std::strcmp(((t_jbox *)e->thing)->b_id->s_name, id) == 0)
                return (t_jbox *)e->thing;
        return nullptr;
    }
    static bool selectedIn(object *v, t_jbox *b)
    {
        long ac = 0;
        atom *av = nullptr;
        if (!v || object_attr_getvalueof(v, csym_selectedboxes, &ac, &av) != PLIX_ERR_NONE)
            return false;
        bool found = false;
        for (long i = 0; i < ac; ++i)
            found = found || (atom_gettype(av + i) == A_OBJ && atom_getobj(av + i) == (object *)b);
        if (av)
            sysmem_freeptr(av);
        return found;
    }
    juce::Point<int> screenOf(double cx, double cy)
    {
        int sx = 0, sy = 0;
        patcherview_getcanvas((t_patcherview *)view)->canvasToScreen(cx, cy, sx, sy);
        return {sx, sy};
    }
    // The screen inside the area (cut to the display), saved for a failure to be looked at.
    static void saveScreen(juce::Rectangle<int> area, const char *name)
    {
        const juce::Rectangle<int> screen = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->totalArea;
        juce::Image shot = gh::grabScreen(area.getIntersection(screen));
        ASSERT_TRUE(shot.isValid());
        gh::saveImage(shot, name);
    }
    static juce::Colour pixelAt(juce::Point<int> p, const char *name)
    {
        juce::Image shot = gh::grabScreen({p.x - 1, p.y - 1, 3, 3});
        EXPECT_TRUE(shot.isValid());
        if (!shot.isValid())
            return {};
        gh::saveImage(shot, name);
        return shot.getPixelAt(1, 1);
    }

    std::string root;
    short folder = 0;
    t_jpatcher *top = nullptr;
    object *view = nullptr;
    PlixTopLevelWindow *window = nullptr;
    pid_t other = 0;
    static gh::Session *session_;
};
gh::Session *GuiMagnifier::session_ = nullptr;

TEST_F(GuiMagnifier, TheLensFollowsThePointerMagnifiesTheWindowAndShowsDarkGlassOnceItCloses)
{
    // Pointer away from every window: the lens shown first is centred and magnifies nothing.
    gh::moveTo({20, 1000});
    ASSERT_TRUE(gh::settle());
    toggle();
    M *lens = magnifier_getcomponent();
    ASSERT_NE(lens, nullptr);
    ASSERT_TRUE(lens->isOnDesktop());
    ASSERT_TRUE(gh::waitFor([lens] { return lens->isShowing(); }));
    const juce::Rectangle<int> user = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea;
    EXPECT_EQ(lens->getScreenPosition(), M::centredPosition(user, 200, 200));
    EXPECT_EQ(lens->getFloatingView(), nullptr);
    saveScreen(lens->getScreenBounds(), "magnifier-dark");
    const juce::Colour rimColour = pixelAt(lens->getScreenBounds().getPosition() + juce::Point<int>(100, 4), "magnifier-rim");
    const juce::Colour dark = pixelAt(lens->getScreenBounds().getCentre(), "magnifier-dark-centre");
    EXPECT_LT(brightness(dark), brightness(rimColour) - 40) << "no dark glass";

    // The canvas's colour inside box "a", away from its text, before the lens covers it.
    t_jbox *a = boxNamed(top, "a");
    ASSERT_NE(a, nullptr);
    // The window paints on its own clock: wait until the box stands out of the canvas.
    juce::Colour boxFill, canvasGround;
    ASSERT_TRUE(gh::waitFor([&] {
        boxFill = pixelAt(screenOf(150, 51), "magnifier-box-before");
        canvasGround = pixelAt(screenOf(200, 100), "magnifier-ground-before");
        return std::abs(brightness(boxFill) - brightness(canvasGround)) > 8;
    }, 3000)) << "the box does not stand out of the canvas";

    // The real pointer drags the lens by its handle until its centre lies over canvas point (150, 51).
    const juce::Point<int> grip = lens->getScreenPosition() + juce::Point<int>(188, 180);
    const juce::Point<int> wantCentre = screenOf(150, 51);
    const juce::Point<int> by = wantCentre - lens->getScreenBounds().getCentre();
    gh::drag(grip, grip + by, 10);
    ASSERT_TRUE(gh::settle());
    ASSERT_EQ(lens->getScreenBounds().getCentre(), wantCentre) << "the drag did not move the lens";

    // The pointer at the lens's centre: the lens magnifies the window's view around that canvas point.
    gh::moveTo(wantCentre + juce::Point<int>(3, 3));
    gh::moveTo(wantCentre);
    ASSERT_TRUE(gh::waitFor([&] { return lens->getFloatingView() != nullptr; }));
    EXPECT_EQ(lens->getSourceView(), view);
    t_magnifier *mag = magnifier_getinstance();
    ASSERT_NE(mag, nullptr);
    EXPECT_EQ(object_attr_getobj(mag, gensym("patcherview")), view);
    EXPECT_EQ(object_attr_getobj(mag, gensym("floatingpatcherview")), lens->getFloatingView());
    double visible[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(lens->getFloatingView(), gensym("visiblecanvasrect"), 4, visible);
    EXPECT_NEAR(visible[0], 100, 1.5);
    EXPECT_NEAR(visible[1], 1, 1.5);
    EXPECT_NEAR(visible[2], 100, 1.5);
    EXPECT_NEAR(visible[3], 100, 1.5);
    EXPECT_DOUBLE_EQ(object_attr_getfloat(lens->getFloatingView(), gensym("zoomfactor")), 2.0);
    ASSERT_TRUE(gh::settle());
    // The window repaints on its own clock (repaints are gathered for about 33 ms): wait for the glass to go.
    EXPECT_TRUE(gh::waitFor([&] {
        const juce::Image shot = gh::grabScreen({wantCentre.x - 6, wantCentre.y, 1, 1});
        return shot.isValid() && std::abs(brightness(shot.getPixelAt(0, 0)) - brightness(dark)) > 20;
    }, 3000));
    // On screen: at the centre the box's own colour; 2 x 30 = 60 pixels right of the centre the canvas
    // point (180, 51) lies beyond the box's right edge at 160, where the canvas shows.
    saveScreen(lens->getScreenBounds(), "magnifier-magnifying");
    const juce::Colour inLens = pixelAt(wantCentre + juce::Point<int>(-6, 0), "magnifier-lens-box");
    const juce::Colour beyond = pixelAt(wantCentre + juce::Point<int>(60, 0), "magnifier-lens-ground");
    EXPECT_LE(std::abs(brightness(inLens) - brightness(boxFill)), 12);
    EXPECT_LE(std::abs(brightness(beyond) - brightness(canvasGround)), 12);
    EXPECT_GT(std::abs(brightness(inLens) - brightness(dark)), 20) << "still dark glass";

    // A click in the lens selects box "a" in the lens's view and so in the window's.
    EXPECT_FALSE(selectedIn(view, a));
    gh::click(wantCentre);
    ASSERT_TRUE(gh::settle());
    EXPECT_TRUE(selectedIn(lens->getFloatingView(), a));
    EXPECT_TRUE(selectedIn(view, a));
    // Locking the window locks the lens's view.
    object_attr_setlong(view, csym_locked, 1);
    EXPECT_EQ(object_attr_getlong(lens->getFloatingView(), csym_locked), 1);
    object_attr_setlong(view, csym_locked, 0);
    EXPECT_EQ(object_attr_getlong(lens->getFloatingView(), csym_locked), 0);

    // Another program's window takes the keyboard: the lens hides, and shows again once this one is active.
    ASSERT_TRUE(lens->isVisible());
    char prog[] = "xmessage", geometry[] = "-geometry", where[] = "+20+700", text[] = "another program";
    char *argv[] = {prog, geometry, where, text, nullptr};
    ASSERT_EQ(posix_spawnp(&other, argv[0], nullptr, nullptr, argv, environ), 0);
    ASSERT_TRUE(gh::waitFor([lens] { return !lens->isVisible(); }, 8000)) << "the lens stayed while inactive";
    EXPECT_TRUE(lens->isOnDesktop());
    gh::click(screenOf(400, 40));
    ASSERT_TRUE(gh::waitFor([lens] { return lens->isVisible(); }, 8000)) << "the lens did not come back";

    // Closing the magnified window: dark glass at once.
    const juce::Point<int> lensPlace = lens->getScreenPosition();
    object_free(top);
    top = nullptr;
    view = nullptr;
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(lens->getFloatingView(), nullptr);
    EXPECT_EQ(lens->getSourceView(), nullptr);
    EXPECT_EQ(object_attr_getobj(mag, gensym("patcherview")), nullptr);
    // With its only window gone the application is inactive and the lens hides; painted, it is dark glass.
    EXPECT_TRUE(lens->isOnDesktop());
    const juce::Image glass = gh::saveSnapshot(*lens, "magnifier-dark-again");
    EXPECT_LE(std::abs(brightness(glass.getPixelAt(100, 100)) - brightness(dark)), 12);

    // Toggling twice brings the lens back where it was.
    toggle();
    EXPECT_FALSE(lens->isOnDesktop());
    EXPECT_FALSE(lens->isVisible());
    toggle();
    EXPECT_TRUE(lens->isOnDesktop());
    EXPECT_EQ(lens->getScreenPosition(), lensPlace);
}

TEST_F(GuiMagnifier, TheSettingsMenuChoosesTheModeAndEachModeMagnifiesWhatItSays)
{
    // Shown centred, away from the window, whatever an earlier test left.
    gh::moveTo({20, 1000});
    ASSERT_TRUE(gh::settle());
    M::resetRememberedPosition();
    toggle();
    M *lens = magnifier_getcomponent();
    ASSERT_NE(lens, nullptr);
    ASSERT_TRUE(gh::waitFor([lens] { return lens->isShowing(); }));
    ASSERT_FALSE(lens->getScreenBounds().intersects(window->getScreenBounds()));
    auto choose = [&](int downs) {
        MenuScript script([downs](juce::Component &) {
            for (int i = 0; i < downs; ++i)
                gh::pressKey("Down");
            gh::pressKey("Return");
        });
        gh::click(gh::centreOf(lens->getSettingsButton()));
        gh::waitFor([&] { return script.ran && juce::Component::getCurrentlyModalComponent() == nullptr; });
        EXPECT_TRUE(script.ran) << "no settings menu";
        gh::settle();
    };
    lens->setMode(M::underCursor);
    choose(2);
    ASSERT_EQ(lens->getMode(), M::underCursorWithOption);
    // Without Option the pointer over the window changes nothing; with it the window is magnified.
    const juce::Point<int> overBox = screenOf(150, 51);
    gh::moveTo(overBox + juce::Point<int>(4, 4));
    gh::moveTo(overBox);
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(lens->getFloatingView(), nullptr) << "magnified without Option";
    gh::holdModifiers(gh::alt, true);
    gh::moveTo(overBox + juce::Point<int>(2, 2));
    gh::moveTo(overBox);
    const bool magnified = gh::waitFor([&] { return lens->getFloatingView() != nullptr; });
    gh::holdModifiers(gh::alt, false);
    ASSERT_TRUE(magnified) << "Option held and still nothing magnified";
    EXPECT_EQ(lens->getSourceView(), view);

    // Under the lens: the pointer moving over the window leaves the content; dragging the lens over canvas
    // point (150, 51) centres the content there.
    gh::moveTo({20, 1000});
    choose(3);
    ASSERT_EQ(lens->getMode(), M::underLens);
    double before[4] = {0, 0, 0, 0}, after[4] = {0, 0, 0, 0};
    ASSERT_NE(lens->getFloatingView(), nullptr);
    object_attr_getdouble_array(lens->getFloatingView(), gensym("visiblecanvasrect"), 4, before);
    gh::moveTo(screenOf(300, 150));
    gh::moveTo(screenOf(310, 160));
    ASSERT_TRUE(gh::settle());
    object_attr_getdouble_array(lens->getFloatingView(), gensym("visiblecanvasrect"), 4, after);
    EXPECT_DOUBLE_EQ(after[0], before[0]);
    EXPECT_DOUBLE_EQ(after[1], before[1]);
    const juce::Point<int> grip = lens->getScreenPosition() + juce::Point<int>(188, 180);
    gh::drag(grip, grip + (overBox - lens->getScreenBounds().getCentre()), 10);
    ASSERT_TRUE(gh::settle());
    ASSERT_EQ(lens->getScreenBounds().getCentre(), overBox);
    object_attr_getdouble_array(lens->getFloatingView(), gensym("visiblecanvasrect"), 4, after);
    EXPECT_NEAR(after[0], 100, 1.5);
    EXPECT_NEAR(after[1], 1, 1.5);
    lens->setMode(M::underCursor);
}

// A client for the holder popup that answers nothing: its boxes are only looked at.
plixclass *s_lensclientclass = nullptr;
void *lensclient_new() { return object_alloc(s_lensclientclass); }

TEST_F(GuiMagnifier, APopupPatcherUnderThePointerLeavesTheLensAsItWas)
{
    if (!s_lensclientclass) {
        s_lensclientclass = class_new("w26.lensclient", PLIX_METHOD(lensclient_new), nullptr, (long)sizeof(object), nullptr, 0);
        class_register(csym_nobox, s_lensclientclass);
    }
    jpatcherholder_initclass();
    gh::moveTo({20, 1000});
    ASSERT_TRUE(gh::settle());
    M::resetRememberedPosition();
    toggle();
    M *lens = magnifier_getcomponent();
    ASSERT_NE(lens, nullptr);
    lens->setMode(M::underCursor);
    const juce::Point<int> overBox = screenOf(150, 51);
    gh::moveTo(overBox + juce::Point<int>(3, 3));
    gh::moveTo(overBox);
    ASSERT_TRUE(gh::waitFor([&] { return lens->getFloatingView() != nullptr; }));
    object *shown = lens->getFloatingView();

    // A popup of another patcher, away from the window and the lens.
    t_jpatcher *other = (t_jpatcher *)object_new_typed(csym_nobox, gensym("jpatcher"), 0, nullptr);
    ASSERT_NE(other, nullptr);
    double r[4] = {80, 700, 300, 150};
    object_attr_setdouble_array(other, csym_defrect, 4, r);
    object *client = (object *)object_new(csym_nobox, gensym("w26.lensclient"));
    atom av[4];
    atom_setobj(av, other);
    atom_setsym(av + 1, csym_jpatcherholder);
    atom_setobj(av + 2, view);
    atom_setobj(av + 3, client);
    object *popupView = (object *)object_new_typed(csym_nobox, csym_patcherview, 4, av);
    ASSERT_NE(popupView, nullptr);
    object_method(popupView, csym_vis);
    auto *holder = jpatcherholder_getcomponent((t_jpatcherholder *)((t_patcherview *)popupView)->v_window);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(gh::waitFor([holder] { return holder->isShowing(); }));
    ASSERT_TRUE(gh::waitUntilPlaced(*holder));
    gh::moveTo(holder->getScreenBounds().getCentre() + juce::Point<int>(3, 3));
    gh::moveTo(holder->getScreenBounds().getCentre());
    ASSERT_TRUE(gh::settle());
    EXPECT_EQ(lens->getFloatingView(), shown) << "the popup was magnified";
    EXPECT_EQ(lens->getSourceView(), view);
    object_free(popupView);
    object_free(other);
    object_free(client);
    gh::settle();
}

TEST_F(GuiMagnifier, AnIdleLensDoesNotRepaintAndAMovedOneShowsTheNewPlace)
{
    gh::moveTo({20, 1000});
    ASSERT_TRUE(gh::settle());
    M::resetRememberedPosition();
    toggle();
    M *lens = magnifier_getcomponent();
    ASSERT_NE(lens, nullptr);
    lens->setMode(M::underCursor);
    const juce::Point<int> overBox = screenOf(150, 51);
    gh::moveTo(overBox + juce::Point<int>(3, 3));
    gh::moveTo(overBox);
    ASSERT_TRUE(gh::waitFor([&] { return lens->getFloatingView() != nullptr; }));
    ASSERT_TRUE(gh::settle());
    // Painted while magnifying, the last repaint asked for done (repaints are gathered for about 33 ms): the
    // count stays for 200 ms. Then, with the pointer still, no paint for 600 ms (the hide-while-inactive clock
    // ticks every 100 ms meanwhile).
    ASSERT_TRUE(gh::waitFor([lens] { return lens->getPaintCount() > 0; }, 3000));
    auto quiet = [lens](juce::uint32 ms) {
        const int before = lens->getPaintCount();
        const juce::uint32 until = juce::Time::getMillisecondCounter() + ms;
        while (juce::Time::getMillisecondCounter() < until)
            if (!gh::settle())
                return false;
        return lens->getPaintCount() == before;
    };
    ASSERT_TRUE(gh::waitFor([&] { return quiet(200); }, 4000)) << "the lens never stopped repainting";
    const int paints = lens->getPaintCount();
    const int contentPaints = lens->getContentHolder().getContentPaintCount();
    EXPECT_TRUE(quiet(600));
    EXPECT_EQ(lens->getPaintCount(), paints) << "the idle lens repainted";
    EXPECT_EQ(lens->getContentHolder().getContentPaintCount(), contentPaints) << "the idle view repainted";

    // The pointer moves on: the lens paints again and shows box "a" away from the centre, as the window does.
    gh::moveTo(overBox + juce::Point<int>(20, 0));
    ASSERT_TRUE(gh::waitFor([&] { return lens->getPaintCount() > paints; }, 3000)) << "a moved lens did not repaint";
    ASSERT_TRUE(gh::settle());
    double visible[4] = {0, 0, 0, 0};
    object_attr_getdouble_array(lens->getFloatingView(), gensym("visiblecanvasrect"), 4, visible);
    EXPECT_NEAR(visible[0] + visible[2] / 2, 170, 1.5);
    // In the lens (snapshot of the component), 2 x 20 = 40 pixels left of its centre: canvas point (150, 51),
    // inside the box; 2 x 15 = 30 right of it: canvas point (185, 51), the canvas beyond the box.
    const juce::Image shot = gh::saveSnapshot(*lens, "magnifier-moved");
    const juce::Image ref = gh::saveSnapshot(*lens->getSourceCanvas(), "magnifier-moved-source");
    const juce::Point<int> boxAt = lens->getSourceCanvas()->getLocalPoint(nullptr, overBox);
    const juce::Point<int> groundAt = lens->getSourceCanvas()->getLocalPoint(nullptr, overBox + juce::Point<int>(35, 0));
    EXPECT_LE(std::abs(brightness(shot.getPixelAt(60, 100)) - brightness(ref.getPixelAt(boxAt.x, boxAt.y))), 12);
    EXPECT_LE(std::abs(brightness(shot.getPixelAt(130, 100)) - brightness(ref.getPixelAt(groundAt.x, groundAt.y))), 12);
    toggle();
}

} // namespace
} // namespace guimagnifier_tests
