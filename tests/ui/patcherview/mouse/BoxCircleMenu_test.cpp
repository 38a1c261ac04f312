// The box's circle menu and inlet menu, built from the application's own interface file for a box on the
// canvas of a real view object, chosen through the chooser hook instead of a screen: which entries the circle
// menu offers, and what each entry does to the patcher (cut, clear and duplicate are undoable edits; copy
// fills what paste then takes; the commands not built yet say so and change nothing). The inlet menu lists
// the messages the inlet takes and sends the one chosen to it.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/attributes/objattr.h"
#include "kernel/containers/linklist.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "objects/ui/menubar/menubar.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_editing.h"
#include "patcher/patcher_services.h"
#include "postcapture.h"
#include "ui/interface/interface.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/mouse/BoxCircleMenu.h"
#include "ui/patcherview/view/patcherview.h"
#include "ui/services/menus/PlixMenuModel.h"
#include "ui/services/menus/jm.h"
#include "ui/services/popup/jpopupmenu.h"
#include "ui/windows/window/jwind.h"
#include "mousefixture_helper.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace BoxCircleMenu_tests {
namespace {

const std::filesystem::path s_root = std::filesystem::path(PLIX_TEST_FIXTURES).parent_path().parent_path();

struct Entry {
    std::string text;
    bool enabled;
    long id;
    bool operator==(const Entry &o) const { return text == o.text && enabled == o.enabled; }
};

class BoxCircleMenuTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        if (juce::JUCEApplicationBase::createInstance == nullptr)
            juce::JUCEApplicationBase::createInstance = []() -> juce::JUCEApplicationBase * { return nullptr; };
        gui_ = new juce::ScopedJuceInitialiser_GUI();
        jmenu_init();
        jwind_initclass();
        menubar_initclass();
        patcherview_initclass();
    }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        std::ifstream in(s_root / "resources" / "plixinterface.json", std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        ASSERT_FALSE(text.str().empty());
        {
            PostCapture quiet;
            ASSERT_EQ(jmenu_interface_fromtext(text.str().c_str(), (long)text.str().size(), "plixinterface.json"), 0);
        }
        savedFade = PatcherComponent::s_boxfadetime;
        PatcherComponent::s_boxfadetime = 0;
        object_notavailable_forget();
        patcher = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
        ASSERT_NE(patcher, nullptr);
        a = &mousetestbox_new(patcher, 10, 10, 60, 30)->b;
        b = &mousetestbox_new(patcher, 10, 80, 60, 30)->b;
        atom av[2];
        atom_setobj(av, patcher);
        atom_setsym(av + 1, gensym(""));   // a view without a window
        view = (t_patcherview *)object_new_typed(gensym("nobox"), gensym("patcherview"), 2, av);
        ASSERT_NE(view, nullptr);
        object_attr_setlong(view, gensym("locked"), 0);
        BoxCircleMenu::setChooser([this](t_jpopupmenu *menu, bool circle, double, double) -> long {
            shown++;
            wasCircle = circle;
            offered.clear();
            juce::PopupMenu &m = *(juce::PopupMenu *)jpopupmenu_getjucemenu(menu);
            for (juce::PopupMenu::MenuItemIterator it(m); it.next();) {
                const auto &item = it.getItem();
                if (item.isSectionHeader)
                    header = item.text.toStdString();
                else if (item.itemID != 0)
                    offered.push_back({item.text.toStdString(), item.isEnabled, item.itemID});
            }
            for (const Entry &e : offered)
                if (e.text == choice)
                    return e.id;
            return 0;
        });
    }
    void TearDown() override
    {
        BoxCircleMenu::setChooser({});
        if (patcher)
            object_free(patcher);   // frees the view with it
        PatcherComponent::s_boxfadetime = savedFade;
        jmenu_shutdown();
        jm_shutdown();
        while (!PlixMenuModel::liveModels().isEmpty())
            jm_destroybar(PlixMenuModel::liveModels().getFirst());
    }
    PatcherComponent &canvas() { return *patcherview_getcanvas(view); }
    BoxComponent &comp(t_jbox *box) { return *dynamic_cast<BoxComponent *>(canvas().boxComponentFromBox(box)); }
    t_jpatchercontroller *controller() { return (t_jpatchercontroller *)patcher->p_controller; }
    long boxes() { return (long)linklist_getsize(patcher->p_boxes); }
    bool has(t_jbox *box) { return linklist_objptr2index(patcher->p_boxes, box) >= 0; }
    /* The box whose top is at y (an undone delete makes its box anew); null when none. */
    t_jbox *boxAt(double y)
    {
        for (long i = 0; i < boxes(); i++)
            if (auto *box = (t_jbox *)linklist_getindex(patcher->p_boxes, i); mousetest_rect(box).y == y)
                return box;
        return nullptr;
    }
    /* Shows the circle menu of the box, choosing the entry of that text; what was posted meanwhile. */
    std::string choose(t_jbox *box, const char *text)
    {
        choice = text;
        PostCapture posts;
        BoxCircleMenu::show(comp(box), canvas());
        return posts.text();
    }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    t_jpatcher *patcher = nullptr;
    t_jbox *a = nullptr, *b = nullptr;
    t_patcherview *view = nullptr;
    int savedFade = 0;
    std::string choice, header;
    std::vector<Entry> offered;
    int shown = 0;
    bool wasCircle = false;
};
juce::ScopedJuceInitialiser_GUI *BoxCircleMenuTest::gui_ = nullptr;

TEST_F(BoxCircleMenuTest, OffersTheBoxsEditCommandsUnderItsClassNameAndSelectsItAlone)
{
    atom both[2];
    atom_setobj(both, a);
    atom_setobj(both + 1, b);
    canvas().setSelectedBoxes(2, both);
    choose(a, "");
    ASSERT_EQ(shown, 1);
    EXPECT_TRUE(wasCircle);
    EXPECT_EQ(header, "mousetestbox");
    // The help and transform entries fill themselves from enumerations the view does not answer yet: absent.
    const std::vector<Entry> want = {{"Reference", true, 0}, {"Cut", true, 0},           {"Copy", true, 0},
                                     {"Duplicate", true, 0}, {"Clear", true, 0},         {"Bring to Front", true, 0},
                                     {"Send to Back", true, 0}, {"Fix Width", true, 0}};
    EXPECT_EQ(offered, want);
    ASSERT_EQ(canvas().getSelectedBoxes().getNumSelected(), 1);
    EXPECT_EQ(canvas().getSelectedBoxes().getSelectedItem(0), &comp(a));
    EXPECT_EQ(boxes(), 2);   // nothing chosen: nothing done
}

TEST_F(BoxCircleMenuTest, EachEntryActsOnTheBoxItWasOpenedFor)
{
    struct Case {
        const char *entry;
        long boxesAfter;      // boxes in the patcher after the choice
        bool boxStays;        // the box the menu was opened for is still there
        bool undoable;        // one undo puts the patcher back as it was
        const char *said;     // what is posted ("" for nothing)
    };
    const Case cases[] = {
        {"Cut", 1, false, true, ""},
        {"Clear", 1, false, true, ""},
        {"Duplicate", 3, true, true, ""},
        {"Copy", 2, true, false, ""},
        {"Bring to Front", 2, true, false, "bringtofront: not available yet"},
        {"Send to Back", 2, true, false, "sendtoback: not available yet"},
        {"Fix Width", 2, true, false, "fixwidth: not available yet"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.entry);
        object_notavailable_forget();
        const std::string said = choose(b, c.entry);
        ASSERT_EQ(shown, 1);
        shown = 0;
        EXPECT_EQ(boxes(), c.boxesAfter);
        EXPECT_EQ(has(b), c.boxStays);
        EXPECT_TRUE(has(a));
        // (Building the menu, the help and transform enumerations say they are not available yet.)
        if (*c.said)
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
        else
            EXPECT_EQ(said.find(": not available yet", said.find("listboxtransform") + 20), std::string::npos) << said;
        if (std::string(c.entry) == "Duplicate") {
            // The copy lands at the controller's own offset from the box.
            auto *copy = (t_jbox *)linklist_getindex(patcher->p_boxes, 2);
            EXPECT_EQ(mousetest_rect(copy).x, mousetest_rect(b).x + 15);
            EXPECT_EQ(mousetest_rect(copy).y, mousetest_rect(b).y + 15);
        }
        if (c.undoable) {
            ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
            EXPECT_EQ(boxes(), 2);
        }
        // Cut and Clear took b away; the undo made it anew.
        b = boxAt(80);
        ASSERT_NE(b, nullptr) << "the box did not come back";
    }
}

// The view's Duplicate command is refused while an edit is being recorded, and an Alt-drag records one from
// its first step: the drag makes its copies itself, in that one step, exactly over the box, and moves them.
TEST_F(BoxCircleMenuTest, AnAltDragOnARealViewLeavesTheBoxAndMovesACopyInOneUndoStep)
{
    using M = juce::ModifierKeys;
    // Without snapping the copy lands where the pointer takes it (its top would snap beside the box's bottom).
    object_attr_setlong(view, gensym("snaptoobjects"), 0);
    BoxComponent &c = comp(b);
    const M alt(M::altModifier | M::leftButtonModifier);
    const juce::Point<float> from(20.0f, 15.0f), to(50.0f, 45.0f);
    c.mouseDown(mousetest_event(&c, from, alt));
    c.mouseDrag(mousetest_event(&c, {35.0f, 30.0f}, alt, from, 1, true));
    c.mouseDrag(mousetest_event(&c, to, alt, from, 1, true));
    c.mouseUp(mousetest_event(&c, to, M(M::altModifier), from, 1, true));
    ASSERT_EQ(boxes(), 3);
    EXPECT_EQ(mousetest_rect(b).x, 10);
    EXPECT_EQ(mousetest_rect(b).y, 80);
    auto *copy = (t_jbox *)linklist_getindex(patcher->p_boxes, 2);
    EXPECT_EQ(mousetest_rect(copy).x, 40);
    EXPECT_EQ(mousetest_rect(copy).y, 110);
    ASSERT_EQ(jpatchercontroller_undo(controller()), 0);
    EXPECT_EQ(boxes(), 2);
    EXPECT_FALSE(jpatchercontroller_canundo(controller()));
}

TEST_F(BoxCircleMenuTest, CopyFillsWhatPasteTakes)
{
    choose(b, "Copy");
    ASSERT_EQ(boxes(), 2);
    atom rv;
    ASSERT_EQ(object_method_typed(view, gensym("paste"), 0, nullptr, &rv), PLIX_ERR_NONE);
    ASSERT_EQ(boxes(), 3);
    auto *pasted = (t_jbox *)linklist_getindex(patcher->p_boxes, 2);
    EXPECT_EQ(object_classname(jbox_get_object((object *)pasted)), gensym("mousetestbox"));
    EXPECT_EQ(mousetest_rect(pasted).height, 30);
}

TEST_F(BoxCircleMenuTest, TheInletMenuListsTheMessagesTheInletTakesAndSendsTheChosenOneToIt)
{
    choice = "help";
    mousetest_log().clear();
    const std::string said = [&] {
        PostCapture posts;
        BoxCircleMenu::showInletMenu(comp(a), canvas(), 0);
        return posts.text();
    }();
    ASSERT_EQ(shown, 1);
    EXPECT_FALSE(wasCircle);
    EXPECT_EQ(header, "Inlet Messages");
    // The test box's messages for users, and none of its internal ones (its mouse and key handlers).
    std::vector<std::string> texts;
    for (const Entry &e : offered) {
        EXPECT_TRUE(e.enabled) << e.text;
        texts.push_back(e.text);
    }
    EXPECT_NE(std::find(texts.begin(), texts.end(), "help"), texts.end());
    for (const char *internal : {"mousedown", "key", "focusgained", "wantsunlockedinteraction"})
        EXPECT_EQ(std::find(texts.begin(), texts.end(), internal), texts.end()) << internal;
    EXPECT_TRUE(std::is_sorted(texts.begin(), texts.end()));
    // The chosen message reaches the box's object through the inlet, and the patcher stays as it was.
    EXPECT_EQ(said.find("not available yet"), std::string::npos) << said;
    EXPECT_EQ(std::count(mousetest_log().begin(), mousetest_log().end(), "help"), 1);
    EXPECT_EQ(boxes(), 2);
    // Past the box's last inlet there is nothing to list, and nothing shows.
    shown = 0;
    BoxCircleMenu::showInletMenu(comp(a), canvas(), 40);
    EXPECT_EQ(shown, 0);
}

} // namespace
} // namespace BoxCircleMenu_tests
