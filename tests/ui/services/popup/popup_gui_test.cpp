// Popup menus shown for real under openbox and driven by real X input: a right-click opens a menu at the
// pointer, the arrow keys and the pointer move the hover that the item callback reports, Return and clicks
// choose, Escape chooses nothing; the centred, left-of-point and above-rectangle placements; and a style-2
// menu's window drawn flat with its outline. The showing calls are synchronous (a modal loop), so the input
// of each case is sent from inside that loop by a script started once the menu window is up.
#include <gtest/gtest.h>

#include "gui_harness/GuiHarness.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "ui/patcherview/mouse/mousefixture_helper.h"
#include "ui/services/popup/JPopupMenuLookAndFeel.h"
#include "ui/services/popup/jpopupmenu.h"
#include "ui/services/popup/menuscript_helper.h"

#include <functional>
#include <initializer_list>
#include <memory>
#include <vector>

namespace popup_gui_tests {
namespace {

namespace gh = plix_gui_harness;

struct HoveredRow {
    long id;
    juce::Rectangle<int> rowOnScreen;
};

void recordHoveredRow(void *user, const char *, long id, long, long, long, void *component)
{
    auto *c = static_cast<juce::Component *>(component);
    const auto row = c != nullptr ? c->getScreenBounds() : juce::Rectangle<int>();
    static_cast<std::vector<HoveredRow> *>(user)->push_back({id, row});
}

// The stand-in for a box: a right-click pops its menu up at the pointer.
struct Owner : juce::Component {
    Owner()
    {
        setWantsKeyboardFocus(true);
        setBounds(200, 200, 400, 300);
        addToDesktop(juce::ComponentPeer::windowHasTitleBar);
    }
    void mouseDown(const juce::MouseEvent &e) override
    {
        if (!e.mods.isPopupMenu() || menu == nullptr)
            return;
        pointer = e.getScreenPosition();
        chosen = jpopupmenu_popup(menu, 0, pointer.x, pointer.y);
    }
    t_jpopupmenu *menu = nullptr;
    juce::Point<int> pointer;
    long chosen = -1;
};

class GuiPopupMenu : public ::testing::Test {
protected:
    static void SetUpTestSuite() { session_ = new gh::Session(); }
    static void TearDownTestSuite()
    {
        delete session_;
        session_ = nullptr;
    }
    void SetUp() override
    {
        owner_ = std::make_unique<Owner>();
        ASSERT_TRUE(gh::showAndWait(*owner_));
        menu_.reset(jpopupmenu_create());
        jpopupmenu_additem(menu_.get(), 1, "First", nullptr, 0, 0, nullptr);
        jpopupmenu_additem(menu_.get(), 2, "Second", nullptr, 0, 0, nullptr);
        jpopupmenu_addseparator(menu_.get());
        jpopupmenu_additem(menu_.get(), 3, "Third", nullptr, 1, 0, nullptr);
        owner_->menu = menu_.get();
        jpopupmenu_setitemcallback(recordHoveredRow, &hovers_);
    }
    void TearDown() override
    {
        jpopupmenu_setitemcallback(nullptr, nullptr);
        juce::PopupMenu::dismissAllActiveMenus();
        gh::settle();
        menu_.reset();
        owner_.reset();
        gh::settle();
    }
    // The ids the hover went to, leaving out reports of the highlight leaving every item.
    std::vector<long> hoveredIds() const
    {
        std::vector<long> out;
        for (const auto &h : hovers_)
            if (h.id != 0)
                out.push_back(h.id);
        return out;
    }
    // Shows with the call, runs the script inside the menu's loop, and answers the call's result.
    long showWith(const std::function<long()> &show, const std::function<void(juce::Component &)> &script)
    {
        MenuScript s(script);
        const long r = show();
        EXPECT_TRUE(s.ran);
        return r;
    }

    static gh::Session *session_;
    std::unique_ptr<Owner> owner_;
    Popup menu_;
    std::vector<HoveredRow> hovers_;
};
gh::Session *GuiPopupMenu::session_ = nullptr;

TEST_F(GuiPopupMenu, RightClickOpensAtThePointerArrowsMoveTheHoverReturnChooses)
{
    juce::Rectangle<int> shown;
    MenuScript script([&](juce::Component &menu) {
        shown = menu.getScreenBounds();
        for (const char *key : {"Down", "Down", "Down", "Up"})
            gh::pressKey(key);
        gh::pressKey("Return");
    });
    const auto at = owner_->getScreenBounds().getTopLeft() + juce::Point<int>(120, 80);
    gh::click(at, 3);
    gh::waitFor([&] { return owner_->chosen != -1; });
    EXPECT_TRUE(script.ran);
    EXPECT_EQ(owner_->pointer, at);
    EXPECT_LE(std::abs(shown.getX() - at.x), 1) << shown.toString();
    EXPECT_GE(shown.getY() - at.y, 0) << shown.toString(); // just below the pointer
    EXPECT_LE(shown.getY() - at.y, 2) << shown.toString();
    EXPECT_EQ(hoveredIds(), (std::vector<long>{1, 2, 3, 2})); // the separator is passed over
    EXPECT_EQ(owner_->chosen, 2);
}

TEST_F(GuiPopupMenu, ThePointerMovesTheHoverToTheRowUnderItAndAClickChoosesIt)
{
    juce::Point<int> pointer;
    const long chosen = showWith([&] { return jpopupmenu_popup(menu_.get(), 0, 300, 300); },
                                 [&](juce::Component &menu) {
                                     const auto b = menu.getScreenBounds();
                                     // The last row: "Third", just above the bottom border.
                                     pointer = {b.getCentreX(), b.getBottom() - 6};
                                     gh::moveTo(pointer);
                                     gh::waitFor([&] { return !hoveredIds().empty(); }, 2000);
                                     gh::click(pointer);
                                 });
    ASSERT_FALSE(hoveredIds().empty());
    EXPECT_EQ(hoveredIds().back(), 3);
    EXPECT_TRUE(hovers_.back().rowOnScreen.contains(pointer)) << hovers_.back().rowOnScreen.toString();
    EXPECT_EQ(chosen, 3);
}

TEST_F(GuiPopupMenu, EscapeChoosesNothingAndTheItemGivenIsVisible)
{
    const long chosen = showWith([&] { return jpopupmenu_popup_belowrect(menu_.get(), 3, {250, 250, 80, 20}); },
                                 [&](juce::Component &menu) {
                                     EXPECT_EQ(menu.getScreenBounds().getPosition(), juce::Point<int>(250, 270));
                                     gh::pressKey("Escape");
                                 });
    EXPECT_EQ(chosen, 0);
}

TEST_F(GuiPopupMenu, PlacementsCentredLeftOfAPointAndAboveARectangle)
{
    const juce::Point<int> size = static_cast<juce::PopupMenu *>(jpopupmenu_getjucemenu(menu_.get()))
                                      ->getSize(jpopupmenu_options({}, 0, juce::PopupMenu::Options::PopupDirection::downwards));
    struct Case {
        const char *why;
        std::function<long()> show;
        std::function<void(juce::Rectangle<int>)> check;
    };
    const Case cases[] = {
        {"centred on the point", [&] { return jpopupmenu_popup_centered(menu_.get(), 0, 500.4, 420.6); },
         [&](juce::Rectangle<int> b) {
             EXPECT_LE(std::abs(b.getCentreX() - 500), 1) << b.toString();
             EXPECT_LE(std::abs(b.getCentreY() - 421), 1) << b.toString();
         }},
        {"left of the point, its middle at the point's height",
         [&] { return jpopupmenu_popup_leftofpt(menu_.get(), 0, 0, 600, 400); },
         [&](juce::Rectangle<int> b) {
             EXPECT_EQ(b, juce::Rectangle<int>(600 - size.x, 400 - size.y / 2, size.x, size.y)) << b.toString();
         }},
        {"above the rectangle's top-left point",
         [&] { return jpopupmenu_popup_aboverect(menu_.get(), 0, {300, 500, 40, 20}); },
         [&](juce::Rectangle<int> b) {
             EXPECT_EQ(b.getX(), 300);
             EXPECT_EQ(b.getBottom(), 500) << b.toString();
         }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.why);
        const long chosen = showWith(c.show, [&](juce::Component &menu) {
            c.check(menu.getScreenBounds());
            gh::pressKey("Escape");
        });
        EXPECT_EQ(chosen, 0);
    }
}

TEST_F(GuiPopupMenu, ACompactShowingLeftOfAPointTightensTheMenuForGood)
{
    auto &lf = *jpopupmenu_getlookandfeel(menu_.get());
    auto *menu = static_cast<juce::PopupMenu *>(jpopupmenu_getjucemenu(menu_.get()));
    const auto wide = menu->getSize();
    for (int showing = 0; showing < 2; ++showing) {
        SCOPED_TRACE(showing);
        juce::Rectangle<int> shown;
        // The second showing is not compact, yet keeps the tighter rows.
        showWith([&] { return jpopupmenu_popup_leftofpt(menu_.get(), 0, showing == 0 ? 1 : 0, 600, 400); },
                 [&](juce::Component &window) {
                     shown = window.getScreenBounds();
                     gh::pressKey("Escape");
                 });
        EXPECT_DOUBLE_EQ(lf.getLineHeightFactor(), 1.3);
        EXPECT_EQ(lf.getHorizontalInset(), 5);
        EXPECT_LT(shown.getWidth(), wide.x);
        EXPECT_LT(shown.getHeight(), wide.y);
        EXPECT_EQ(shown.getRight(), 600);
    }
}

TEST_F(GuiPopupMenu, AStyleTwoMenuIsDrawnFlatWithItsOutlineAndAHighlightedRow)
{
    jpopupmenu_setstandardstyle(menu_.get(), 2, 0, 0);
    t_jrgba text, bg, htext, hbg;
    jrgba_set(&text, 0, 0, 0.75, 1);
    jrgba_set(&bg, 0.9, 0.9, 0.9, 1);
    jrgba_set(&htext, 1, 1, 1, 1);
    jrgba_set(&hbg, 0.75, 0, 0, 1);
    jpopupmenu_setcolors(menu_.get(), text, bg, htext, hbg);
    juce::Image shot;
    const long chosen = showWith([&] { return jpopupmenu_popup(menu_.get(), 0, 300, 300); },
                                 [&](juce::Component &menu) {
                                     gh::pressKey("Down");
                                     menu.repaint();
                                     gh::settle();
                                     shot = gh::saveSnapshot(menu, "popup_style2_window");
                                     gh::pressKey("Escape");
                                 });
    EXPECT_EQ(chosen, 0);
    ASSERT_TRUE(shot.isValid());
    const auto w = shot.getWidth(), h = shot.getHeight();
    auto near = [](juce::Colour a, juce::Colour b) {
        return std::abs(a.getRed() - b.getRed()) < 8 && std::abs(a.getGreen() - b.getGreen()) < 8 &&
               std::abs(a.getBlue() - b.getBlue()) < 8;
    };
    const juce::Colour outline = juce_color_from_jrgba(text), panel = juce_color_from_jrgba(bg);
    for (auto p : std::initializer_list<juce::Point<int>>{{0, 0}, {w - 1, h - 1}, {0, h / 2}, {w / 2, h - 1}})
        EXPECT_TRUE(near(shot.getPixelAt(p.x, p.y), outline)) << p.toString(); // square corners, outlined
    EXPECT_TRUE(near(shot.getPixelAt(w - 3, h - 3), panel));
    // The first row (below the one-pixel border) is highlighted.
    EXPECT_TRUE(near(shot.getPixelAt(w - 4, 4), juce_color_from_jrgba(hbg)));
}

// A view that shows the canvas 300 pixels right of and 200 below the screen's origin.
struct t_offsetview {
    object ob;
};
void *offsetview_canvastoscreen(t_offsetview *, const t_pt *p, long *sx, long *sy)
{
    *sx = (long)p->x + 300;
    *sy = (long)p->y + 200;
    return nullptr;
}

TEST_F(GuiPopupMenu, NextToABoxBelowItOrAboveItsCorner)
{
    static plixclass *c = nullptr;
    if (c == nullptr) {
        c = class_new("popuptest_offsetview", nullptr, nullptr, (long)sizeof(t_offsetview), nullptr, 0);
        class_addmethod(c, PLIX_METHOD(offsetview_canvastoscreen), "canvastoscreen", A_CANT, 0);
        class_register(csym_nobox, c);
    }
    auto *view = static_cast<object *>(object_alloc(c));
    auto *patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    ASSERT_NE(patcher, nullptr);
    t_mousetestbox *box = mousetestbox_new(patcher, 40, 30, 80, 20);
    ASSERT_NE(box, nullptr);
    auto *b = (object *)&box->b;

    // Below the box; a style-2 menu also highlights the item it is given, which Return then chooses.
    for (int style : {1, 2}) {
        SCOPED_TRACE(style);
        jpopupmenu_setstandardstyle(menu_.get(), style, 0, 0);
        hovers_.clear();
        const long chosen = showWith([&] { return jpopupmenu_popup_nearbox(menu_.get(), b, view, 2); },
                                     [&](juce::Component &menu) {
                                         EXPECT_EQ(menu.getScreenBounds().getPosition(), juce::Point<int>(340, 250));
                                         // Return with nothing highlighted would leave the menu open.
                                         gh::pressKey(hoveredIds().empty() ? "Escape" : "Return");
                                     });
        EXPECT_EQ(chosen, style == 2 ? 2 : 0);
        EXPECT_EQ(hoveredIds(), style == 2 ? std::vector<long>{2} : std::vector<long>{});
    }
    // Above the box's corner; an offset moves it right, before and after the conversion to the screen.
    for (long offset : {0L, 5L}) {
        SCOPED_TRACE(offset);
        showWith([&] { return jpopupmenu_popup_abovebox(menu_.get(), b, view, offset, 0); },
                 [&](juce::Component &menu) {
                     EXPECT_EQ(menu.getScreenBounds().getX(), 340 + 2 * offset);
                     EXPECT_EQ(menu.getScreenBounds().getBottom(), 230);
                     gh::pressKey("Escape");
                 });
    }
    EXPECT_EQ(jpopupmenu_popup_nearbox(menu_.get(), nullptr, view, 0), 0); // no box: nothing shown
    object_free(patcher);
    object_free(view);
}

} // namespace
} // namespace popup_gui_tests
