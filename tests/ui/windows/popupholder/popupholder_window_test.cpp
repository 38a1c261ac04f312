// The popup holder in real windows under openbox: a patcher opened in a popup by a plain component standing
// for its toolbar button shows its canvas beside that component, inside the holder's frame, on the screen;
// the popup closes when its owner view goes, and, shown with "autodismiss", when the user clicks elsewhere;
// it follows its owner's window when asked, its window then owned by the owner's, and grows in from the edge
// its animation names.
// The holder's messages as the view sends them, and its attributes' refusals, are checked on the way.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"

#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_records.h"
#include "platform/platform_windowowner.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/windows/popupholder/JPopupHolderComponent.h"
#include "ui/windows/popupholder/WindowFollower.h"
#include "ui/windows/popupholder/jpopupholder.h"

#include <cstdlib>

namespace popupholder_window_tests {
namespace {

namespace gh = plix_gui_harness;
using R = juce::Rectangle<int>;

// The toolbar button's stand-in.
struct Anchor : juce::Component {
    void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::orange); }
};

t_jpatcher *popupholder_window_patcher_new(R rect, juce::Colour background)
{
    auto *p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    if (!p)
        return nullptr;
    double r[4] = {(double)rect.getX(), (double)rect.getY(), (double)rect.getWidth(), (double)rect.getHeight()};
    object_attr_setdouble_array(p, gensym("rect"), 4, r);
    p->p_defrect = {r[0], r[1], r[2], r[3]};
    double c[4] = {background.getFloatRed(), background.getFloatGreen(), background.getFloatBlue(), 1.0};
    object_attr_setdouble_array(p, gensym("locked_bgcolor"), 4, c);
    object_attr_setdouble_array(p, gensym("editing_bgcolor"), 4, c);
    return p;
}

bool popupholder_window_near(juce::Colour a, juce::Colour b)
{
    return std::abs(a.getRed() - b.getRed()) < 30 && std::abs(a.getGreen() - b.getGreen()) < 30
           && std::abs(a.getBlue() - b.getBlue()) < 30;
}

class GuiPopupHolder : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        patcherview_initclass();
        jpopupholder_initclass();
        owner = popupholder_window_patcher_new({100, 100, 500, 300}, juce::Colours::white);
        shown = popupholder_window_patcher_new({0, 0, 160, 120}, juce::Colour(0xff20c040));
        ASSERT_NE(owner, nullptr);
        ASSERT_NE(shown, nullptr);
        atom a;
        atom_setobj(&a, owner);
        ownerView = (object *)object_new_typed(gensym("nobox"), gensym("patcherview"), 1, &a);
        ASSERT_NE(ownerView, nullptr);
        object_method(ownerView, gensym("vis"));
        anchor.setBounds(400, 60, 24, 24);
        anchor.addToDesktop(0);
        ASSERT_TRUE(gh::showAndWait(anchor, false));
    }
    void TearDown() override
    {
        if (popup)
            object_free(popup);
        if (ownerView)
            object_free(ownerView);
        anchor.removeFromDesktop();
        if (shown)
            object_free(shown);
        if (owner)
            object_free(owner);
        juce::Desktop::getInstance().getAnimator().cancelAllAnimations(false);
        gh::settle();
    }
    JPopupHolderComponent *holderOf(object *view)
    {
        object *holder = nullptr;
        object_method(view, gensym("getholder"), &holder);
        return holder ? jpopupholder_getcomponent((t_jpopupholder *)holder) : nullptr;
    }

    t_jpatcher *owner = nullptr, *shown = nullptr;
    object *ownerView = nullptr, *popup = nullptr;
    Anchor anchor;
    static gh::Session *session_;
};

gh::Session *GuiPopupHolder::session_ = nullptr;

TEST_F(GuiPopupHolder, OpenedByAnAnchorItShowsThePatcherBesideItAndClosesWhenItsOwnerGoes)
{
    t_dictionary *attrs = dictionary_new();
    dictionary_appendlong(attrs, gensym("positioninsidetoolbar"), 1);
    dictionary_appendlong(attrs, gensym("toolbaroffset"), 4);
    popup = jpopupholder_open(shown, &anchor, 1, ownerView, attrs);
    object_free(attrs);
    ASSERT_NE(popup, nullptr);
    JPopupHolderComponent *holder = holderOf(popup);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(gh::waitUntilPlaced(*holder));
    juce::Component *canvas = holder->getPatcherComponent();
    ASSERT_NE(canvas, nullptr);
    // Following nothing, its window has no owner.
    ASSERT_NE(holder->getPeer(), nullptr);
    EXPECT_EQ(platform_windowowner_get((unsigned long)(juce::pointer_sized_uint)holder->getPeer()->getNativeHandle()),
              0ul);

    // Below the top-toolbar button, 4 pixels off, reaching 15 past it on both sides; the canvas inside a
    // 3-pixel frame at the patcher's size.
    const R placed = holder->getScreenBounds();
    EXPECT_EQ(placed.getY(), anchor.getScreenBounds().getBottom() + 4);
    EXPECT_LE(placed.getX(), anchor.getScreenX() - 15);
    EXPECT_GE(placed.getRight(), anchor.getScreenBounds().getRight() + 15);
    EXPECT_EQ(placed.getWidth(), 166);
    EXPECT_EQ(canvas->getBounds(), R(3, 3, 160, 120));
    EXPECT_EQ(object_attr_getlong(popup, gensym("visible")), 1);
    EXPECT_TRUE(holder->isOnDesktop());

    // On the screen: the canvas's own picture inside the frame.
    const juce::Image own = canvas->createComponentSnapshot(canvas->getLocalBounds());
    const juce::Colour expected = own.getPixelAt(80, 60);
    juce::Image shot;
    const bool drawn = gh::waitFor([&] {
        shot = gh::grabScreen(canvas->getScreenBounds());
        return shot.isValid() && popupholder_window_near(shot.getPixelAt(80, 60), expected);
    });
    if (shot.isValid())
        gh::saveImage(shot, "popupholder_canvas");
    EXPECT_TRUE(drawn) << "the screen shows " << shot.getPixelAt(80, 60).toDisplayString(false) << ", the canvas "
                       << expected.toDisplayString(false);
    EXPECT_TRUE(popupholder_window_near(expected, juce::Colour(0xff20c040))) << "the patcher's background";

    // The view's messages to its holder: its rectangle within the holder, and a new one on the screen.
    object *h = nullptr;
    object_method(popup, gensym("getholder"), &h);
    t_rect r = {0, 0, 0, 0};
    object_method(h, gensym("getrect"), &r);
    EXPECT_EQ(r.x, 3);
    EXPECT_EQ(r.width, 160);
    const t_rect moved = {200.5, 300.25, 150, 100};
    object_method(h, gensym("setrect"), &moved);
    EXPECT_EQ(holder->getBounds(), R(197, 297, 157, 107)) << "the smallest whole rectangle, grown by the frame";
    EXPECT_EQ(object_attr_setlong(h, gensym("drawarrow"), 1), 0);
    EXPECT_NE(object_attr_setvalueof(h, gensym("borderthickness"), 0, nullptr), 0) << "no value is refused";
    EXPECT_EQ(object_attr_getlong(h, gensym("toolbaroffset")), 4);

    // The owner view goes: the popup closes.
    object_free(ownerView);
    ownerView = nullptr;
    EXPECT_FALSE(holder->isOnDesktop());
    EXPECT_FALSE(holder->isVisible());
    EXPECT_EQ(object_attr_getlong(popup, gensym("visible")), 0);
    EXPECT_EQ(object_attr_getobj(h, gensym("ownerview")), nullptr);
}

TEST_F(GuiPopupHolder, ShownToDismissItClosesAtAClickElsewhere)
{
    t_dictionary *attrs = dictionary_new();
    dictionary_appendlong(attrs, gensym("autodismiss"), 1);
    dictionary_appendlong(attrs, gensym("positioninsidetoolbar"), 1);   // below the button, on the screen
    popup = jpopupholder_open(shown, &anchor, 1, ownerView, attrs);
    object_free(attrs);
    ASSERT_NE(popup, nullptr);
    JPopupHolderComponent *holder = holderOf(popup);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(gh::waitUntilPlaced(*holder));
    EXPECT_TRUE(holder->isShownModally());
    EXPECT_TRUE(holder->isCurrentlyModal(false));

    gh::click(gh::centreOf(*holder));   // inside: it stays
    gh::moveTo({5, 5});
    EXPECT_TRUE(holder->isOnDesktop());

    gh::click(gh::centreOf(anchor));   // elsewhere: it closes
    gh::moveTo({5, 5});
    EXPECT_TRUE(gh::waitFor([&] { return !holder->isOnDesktop(); }));
    EXPECT_FALSE(holder->isCurrentlyModal(false));
    EXPECT_EQ(object_attr_getlong(popup, gensym("visible")), 0);
}

TEST_F(GuiPopupHolder, FollowingItsOwnerItMovesWithTheOwnersWindow)
{
    t_dictionary *attrs = dictionary_new();
    dictionary_appendlong(attrs, gensym("positioninsidetoolbar"), 1);
    dictionary_appendlong(attrs, gensym("followownerview"), 1);
    popup = jpopupholder_open(shown, &anchor, 1, ownerView, attrs);
    object_free(attrs);
    ASSERT_NE(popup, nullptr);
    JPopupHolderComponent *holder = holderOf(popup);
    ASSERT_NE(holder, nullptr);
    ASSERT_TRUE(gh::waitUntilPlaced(*holder));
    juce::Component *ownerComponent = nullptr;
    object_method(ownerView, gensym("getcomponent"), &ownerComponent);
    ASSERT_NE(ownerComponent, nullptr);
    juce::Component *ownerWindow = ownerComponent->getTopLevelComponent();
    ASSERT_NE(holder->getFollower(), nullptr);
    EXPECT_EQ(holder->getFollower()->getFollowed(), ownerWindow);

    const juce::Point<int> before = holder->getScreenPosition(), windowBefore = ownerWindow->getScreenPosition();
    ASSERT_TRUE(gh::moveAndWait(*ownerWindow, windowBefore + juce::Point<int>(40, 30)));
    const juce::Point<int> moved = ownerWindow->getScreenPosition() - windowBefore;
    EXPECT_NE(moved, juce::Point<int>());
    EXPECT_EQ(holder->getScreenPosition(), before + moved) << "the popup keeps its place by the window";
    // Its window is owned by the owner's (the window manager keeps it in front), as the server holds it.
    ASSERT_NE(holder->getPeer(), nullptr);
    ASSERT_NE(ownerWindow->getPeer(), nullptr);
    const auto holderX = (unsigned long)(juce::pointer_sized_uint)holder->getPeer()->getNativeHandle();
    const auto ownerX = (unsigned long)(juce::pointer_sized_uint)ownerWindow->getPeer()->getNativeHandle();
    EXPECT_EQ(holder->getNativeOwner(), ownerX);
    EXPECT_EQ(platform_windowowner_get(holderX), ownerX);

    // Hidden, it stops following and is owned by nothing.
    object_method(popup, gensym("invis"));
    EXPECT_EQ(holder->getFollower(), nullptr);
    EXPECT_EQ(holder->getNativeOwner(), 0ul);
    // Shown again, it is owned again by the window it follows.
    object_method(popup, gensym("vis"));
    ASSERT_TRUE(gh::waitUntilPlaced(*holder));
    ASSERT_NE(holder->getPeer(), nullptr);
    EXPECT_EQ(platform_windowowner_get((unsigned long)(juce::pointer_sized_uint)holder->getPeer()->getNativeHandle()),
              ownerX);
    object_method(popup, gensym("invis"));
}

TEST_F(GuiPopupHolder, WithAnAnimationTimeItGrowsFromTheChosenEdge)
{
    t_dictionary *attrs = dictionary_new();
    dictionary_appendlong(attrs, gensym("positioninsidetoolbar"), 1);
    dictionary_appendfloat(attrs, gensym("animationtime"), 150.0);
    dictionary_appendlong(attrs, gensym("animationgrowpos"), 2);
    // Timed from before the opening: the growth runs on the clock from there, so a process held up between the
    // opening and the first look still sees the whole popup no sooner than the growth allows.
    const juce::uint32 start = juce::Time::getMillisecondCounter();
    popup = jpopupholder_open(shown, &anchor, 1, ownerView, attrs);
    object_free(attrs);
    ASSERT_NE(popup, nullptr);
    JPopupHolderComponent *holder = holderOf(popup);
    ASSERT_NE(holder, nullptr);
    // At first the right-hand column only, then the whole popup within a little more than the 150 ms.
    const int right = holder->getRight();
    EXPECT_EQ(holder->getWidth(), 1);
    EXPECT_TRUE(gh::waitFor([&] { return holder->getWidth() == 166; }, 3000));
    EXPECT_EQ(holder->getRight(), right) << "grown leftwards from its right edge";
    EXPECT_GE(juce::Time::getMillisecondCounter() - start, 100u) << "it grew, rather than appearing at once";
}

} // namespace
} // namespace popupholder_window_tests
