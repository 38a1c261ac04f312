// The canvas's two selections over plain box and cord components: what joining and leaving tells the member
// and the view, refusal, exact replacement without needless notices, the atom lists the view reads and
// writes (mapping mode, presentation, names), the hidden lists, the view-state rule and the rubber band's
// rectangle rule with and without Shift.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/memory/sysmem.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "ui/patcherview/canvas/PatcherComponent.h"
#include "ui/patcherview/layers/PatcherLayerComponent.h"
#include "ui/patcherview/zoom/ZoomController.h"
#include "ui/patcherview/canvas/canvas_fakes_helper.h"

#include <algorithm>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace SelectedComponentSet_tests {
namespace {

// A box that records what it is told, may refuse selection and has a margin around its box.
struct TrackedBox : canvas_fakes::Box {
    using Box::Box;
    // Read when a selection call is made, so a test can add the box first and set refuse
    // afterwards.
    bool canSelect() const override { return !refuse; }
    // Keeps each call in order, so a test can check both how often the box was told and what it
    // was told last. Only a leave (s false) goes to the shared list.
    void selectionStatusChanged(bool s) override
    {
        told.push_back(s);
        if (!s && leaves)
            leaves->push_back(this);
    }
    // Insets the area the rubber band can hit on each side: a box from x 100 to 140 with margin 5
    // is hit only between 105 and 135.
    int getMarginForScreen() const override { return margin; }
    bool refuse = false;
    int margin = 0;
    std::vector<bool> told;
    // Borrowed, not owned. Several boxes point at one vector so that the order in which they leave
    // can be compared across boxes. It must be null again before that vector goes out of scope,
    // because the boxes outlive the test body.
    std::vector<const TrackedBox *> *leaves = nullptr;   // where it notes that it left
};

// Resolves scripting names to boxes.
struct NamingHost : canvas_fakes::Host {
    // Keyed by symbol pointer, so entries are made with gensym, which gives the same pointer for
    // the same text.
    std::map<symbol *, void *> names;
    // The count check keeps operator[] from inserting a null entry for an unknown name; such a
    // name simply yields nullptr.
    void *findBox(symbol *s) override { return names.count(s) ? names[s] : nullptr; }
};

// Gives each test a fresh host and an unlocked 400 by 300 canvas, under one JUCE initialiser
// shared by the suite. Tests steer the canvas through the host's fields and attributes and read
// back what it reported from host.messages.
class Selection : public ::testing::Test {
protected:
    // JUCE components need its message manager, so the initialiser exists before the first canvas.
    // It is a plain pointer so that it can be deleted at a known moment instead of during static
    // destruction.
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        // By now each test's TearDown has destroyed its canvas, so no component outlives the GUI
        // set-up.
        delete gui_;
        gui_ = nullptr;
    }
    void SetUp() override
    {
        canvas = std::make_unique<PatcherComponent>(host);
        canvas->setSize(400, 300);
        canvas->initBoundsAndVisibility();
        // Anything the canvas reported while being built is dropped, so notices() starts from zero
        // in each test.
        host.messages.clear();
    }
    // Destroys the canvas, with the boxes and cords it owns, while the host is still there.
    // Selected members are deselected on the way, so they still call selectionStatusChanged here.
    void TearDown() override { canvas.reset(); }

    // The canvas owns the box; the returned pointer is a borrowed one that lasts until the box is
    // removed or the canvas is torn down. Boxes are added in call order, which is the component
    // order that the hidden lists follow.
    TrackedBox *addBox(juce::Rectangle<double> r, bool background = false)
    {
        auto b = std::make_unique<TrackedBox>(canvas->getZoomController(), r);
        b->background = background;
        // Taken before the move, which leaves b empty.
        auto *raw = b.get();
        EXPECT_TRUE(canvas->addBoxComponent(std::move(b)));
        return raw;
    }
    // Ownership is the same as in addBox. A cord added later lies in front of the earlier ones in
    // the cord layer.
    canvas_fakes::Cord *addCord(juce::Point<double> a, juce::Point<double> b)
    {
        auto c = std::make_unique<canvas_fakes::Cord>(canvas->getZoomController(), a, b);
        auto *raw = c.get();
        EXPECT_TRUE(canvas->addCordComponent(std::move(c)));
        return raw;
    }
    // A canvas rectangle at zoom 1 in world pixels (what the rubber band hands over).
    static juce::Rectangle<int> world(int x, int y, int w, int h)
    {
        // Only the position is shifted by the offset; width and height are the same in both
        // systems at zoom 1.
        return {x + ZoomController::worldOffset, y + ZoomController::worldOffset, w, h};
    }
    // Copies the selection in joining order, so comparing it with a vector checks the order as
    // well as the members.
    std::vector<PatcherCanvasBox *> boxes() const
    {
        auto a = canvas->getSelectedBoxes().getItemArray();
        return {a.begin(), a.end()};
    }
    // Counts the matching notices since host.messages was last cleared, so a test that wants the
    // effect of one step clears the messages just before it.
    int notices(const char *attribute) const { return host.count(std::string("attr_modified ") + attribute); }

    static juce::ScopedJuceInitialiser_GUI *gui_;
    NamingHost host;
    std::unique_ptr<PatcherComponent> canvas;
};
juce::ScopedJuceInitialiser_GUI *Selection::gui_ = nullptr;

TEST_F(Selection, JoiningAndLeavingTellTheMemberAndTheView)
{
    auto *a = addBox({10, 10, 40, 20});
    auto &set = canvas->getSelectedBoxes();
    // One join gives one call to the box and one selectedboxes notice. The later deselect adds one
    // more of each, which is why the counts below go from 1 to 2.
    set.addToSelection(a);
    EXPECT_TRUE(a->isSelected());
    EXPECT_TRUE(set.contains(a));
    EXPECT_EQ(a->told, std::vector<bool>{true});
    EXPECT_EQ(notices("selectedboxes"), 1);
    set.addToSelection(a);   // already a member: nothing
    EXPECT_EQ(a->told.size(), 1u);
    EXPECT_EQ(notices("selectedboxes"), 1);
    set.deselect(a);
    EXPECT_FALSE(a->isSelected());
    EXPECT_FALSE(set.contains(a));
    EXPECT_EQ(a->told, (std::vector<bool>{true, false}));
    EXPECT_EQ(notices("selectedboxes"), 2);
    // The box set reports under its own attribute only; the cord set has a separate one.
    EXPECT_EQ(notices("selectedlines"), 0);
}

TEST_F(Selection, ASelectedCordComesToTheFrontOfItsLayerAndTellsTheLines)
{
    auto *c1 = addCord({0, 0}, {50, 50});
    // A second cord is needed so that c1 is not in front already; otherwise the check after
    // selecting it would prove nothing.
    addCord({0, 50}, {50, 0});
    auto *layer = canvas->getCordLayer();
    // JUCE paints the last child on top, so the front is index getNumChildComponents() - 1.
    ASSERT_NE(layer->getIndexOfChildComponent(c1), layer->getNumChildComponents() - 1);
    canvas->getSelectedCords().addToSelection(c1);
    EXPECT_EQ(layer->getIndexOfChildComponent(c1), layer->getNumChildComponents() - 1);
    EXPECT_TRUE(c1->isSelected());
    EXPECT_EQ(notices("selectedlines"), 1);
    EXPECT_EQ(notices("selectedboxes"), 0);
}

TEST_F(Selection, AComponentThatRefusesIsDroppedUnannounced)
{
    auto *a = addBox({10, 10, 40, 20});
    auto *r = addBox({100, 10, 40, 20});
    r->refuse = true;
    auto &set = canvas->getSelectedBoxes();
    set.addToSelection(a);
    // Drops the notice caused by a's own join, so the zero expected below is about r alone.
    host.messages.clear();
    set.addToSelection(r);
    EXPECT_EQ(boxes(), std::vector<PatcherCanvasBox *>{a});
    EXPECT_FALSE(set.contains(r));
    EXPECT_FALSE(r->isSelected());
    EXPECT_TRUE(r->told.empty());
    EXPECT_EQ(notices("selectedboxes"), 0);
    // The same through the list setter.
    set.setSelectedComponents({r, a});
    // a was a member already and r was turned away, so nothing changed and no notice is due, even
    // though the list differs from the current selection.
    EXPECT_EQ(boxes(), std::vector<PatcherCanvasBox *>{a});
    EXPECT_EQ(notices("selectedboxes"), 0);
}

TEST_F(Selection, SelectOnlyDeselectAndDeselectAllKeepTheJoiningOrderAndLeaveLastFirst)
{
    // Filled by all four boxes through their leaves pointers. For {a, b, c, d} and selectOnly(b),
    // the set is walked from the end: d, c and a note their leave, b is passed over, and the list
    // reads {d, c, a}.
    std::vector<const TrackedBox *> leaves;
    TrackedBox *a = addBox({10, 10, 40, 20}), *b = addBox({100, 10, 40, 20}), *c = addBox({10, 100, 40, 20}),
               *d = addBox({100, 100, 40, 20});
    for (auto *x : {a, b, c, d})
        x->leaves = &leaves;
    auto &set = canvas->getSelectedBoxes();
    // from is selected in the order given, act is the one call under test, result is the selection
    // expected afterwards in joining order, and left is the order of the leaves.
    struct Case {
        const char *what;
        std::vector<TrackedBox *> from;
        std::function<void()> act;
        std::vector<PatcherCanvasBox *> result;
        std::vector<const TrackedBox *> left;
    };
    const Case cases[] = {
        {"one from the middle leaves", {a, b, c, d}, [&] { set.deselect(b); }, {a, c, d}, {b}},
        {"a non-member's leave does nothing", {a, c}, [&] { set.deselect(b); }, {a, c}, {}},
        {"only a member stays: the others leave, last first", {a, b, c, d}, [&] { set.selectOnly(b); }, {b},
         {d, c, a}},
        {"only a non-member: all leave, last first, and it joins", {a, b, c}, [&] { set.selectOnly(d); }, {d},
         {c, b, a}},
        {"all leave, last first", {a, b, c, d}, [&] { set.deselectAll(); }, {}, {d, c, b, a}},
    };
    for (const Case &k : cases) {
        // Empties what the previous case left behind. This also writes to leaves, so the list is
        // cleared after the starting selection is made and right before act.
        set.deselectAll();
        for (auto *x : k.from)
            set.addToSelection(x);
        leaves.clear();
        k.act();
        EXPECT_EQ(boxes(), k.result) << k.what;
        EXPECT_EQ(leaves, k.left) << k.what;
        // The box's own flag and the set's membership are kept separately, so they are compared
        // for members and non-members alike.
        for (auto *x : {a, b, c, d})
            EXPECT_EQ(x->isSelected(), set.contains(x)) << k.what;
    }
    set.deselectAll();
    set.addToSelection(c);
    EXPECT_EQ(set.getSelectedItem(0), c);
    // An index outside the selection gives nullptr, both past the end and below zero, so callers
    // can probe without checking the count first.
    EXPECT_EQ(set.getSelectedItem(1), nullptr);   // out of range
    EXPECT_EQ(set.getSelectedItem(-1), nullptr);
    // A null pointer is ignored: the count stays at the one member c.
    set.addToSelection(nullptr);
    EXPECT_EQ(set.getNumSelected(), 1);
    for (auto *x : {a, b, c, d})
        x->leaves = nullptr;   // the canvas's teardown deselects them after leaves is gone
}

TEST_F(Selection, CordsJoiningTogetherLieAboveTheUnselectedAndTheRestKeepTheirOrder)
{
    canvas_fakes::Cord *c[5];
    // Added from 0 to 4, so cord 0 starts at the back and cord 4 in front.
    for (int i = 0; i < 5; ++i)
        c[i] = addCord({0, 10.0 * i}, {50, 10.0 * i + 5});
    auto *layer = canvas->getCordLayer();
    auto &set = canvas->getSelectedCords();
    // Gives the cords' numbers from back to front, as they lie in the layer now. Children that are
    // not one of the five are passed over.
    auto order = [&] {
        std::vector<int> out;
        for (int i = 0; i < layer->getNumChildComponents(); ++i)
            for (int k = 0; k < 5; ++k)
                if (layer->getChildComponent(i) == c[k])
                    out.push_back(k);
        return out;
    };
    // layerBefore and layerAfter list cords from back to front; selectedBefore and list are in
    // selection order. In the second case {3, 1} joins: 1 lies below the unselected 2, and 3 below
    // the unselected 4, so both rise, and they land as 1, 3 in layer order and not as 3, 1 in list
    // order.
    struct Case {
        std::vector<int> layerBefore, selectedBefore, list, layerAfter;
    } cases[] = {
        // Every cord joining reorders nothing.
        {{0, 1, 2, 3, 4}, {}, {4, 3, 2, 1, 0}, {0, 1, 2, 3, 4}},
        // Joining cords below one not selected come up in their layer's order.
        {{0, 1, 2, 3, 4}, {}, {3, 1}, {0, 2, 4, 1, 3}},
        // Already on top of the unselected ones: they stay.
        {{0, 1, 2, 3, 4}, {}, {4, 3}, {0, 1, 2, 3, 4}},
        // A member kept on top stays under the joining ones raised past it; one left below stays below.
        {{0, 1, 2, 3, 4}, {4, 0}, {4, 0, 2}, {0, 1, 3, 4, 2}},
        // Everything joining while some are selected already: nothing moves.
        {{2, 0, 4, 1, 3}, {1}, {0, 1, 2, 3, 4}, {2, 0, 4, 1, 3}},
    };
    for (const auto &k : cases) {
        set.deselectAll();
        std::vector<PatcherCanvasCord *> before, list;
        for (int i : k.selectedBefore)
            before.push_back(c[i]);
        for (int i : k.list)
            list.push_back(c[i]);
        // Done before the layer is arranged, because joining can itself raise cords and would
        // upset the order the case starts from.
        set.setSelectedComponents(before);
        // The members made first sit on top as the table says, whatever order selecting them left.
        for (int n = (int)k.layerBefore.size(); --n >= 0;)
            c[k.layerBefore[(size_t)n]]->toBack();
        // The loop above sends cords to the back from the last entry to the first, so the first
        // entry ends up rearmost: for {2, 0, 4, 1, 3} it sends 3, 1, 4, 0 and finally 2. This
        // check stops the test if the starting order was not reached.
        ASSERT_EQ(order(), k.layerBefore);
        set.setSelectedComponents(list);
        EXPECT_EQ(order(), k.layerAfter);
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ(c[i]->isSelected(), set.contains(c[i]));
    }
}

TEST_F(Selection, ReplacingTheSetTellsOnlyWhatChanged)
{
    auto *a = addBox({10, 10, 40, 20});
    auto *b = addBox({100, 10, 40, 20});
    auto *c = addBox({10, 100, 40, 20});
    auto &set = canvas->getSelectedBoxes();
    // noticesExpected is one for each box that leaves plus one for each that joins. From {a} to
    // {c, b} that is one leave and two joins, so 3; the list {c, c, nullptr} counts once, since
    // the repeat and the null are skipped.
    struct Case {
        std::vector<PatcherCanvasBox *> from, to, result;
        int noticesExpected;
    } cases[] = {
        {{a, b}, {a, b}, {a, b}, 0},
        {{a, b}, {b, a}, {a, b}, 0},   // the members stay in their order
        {{a, b}, {b, c}, {b, c}, 2},   // a leaves, c joins; b hears nothing
        {{a}, {c, b}, {c, b}, 3},
        {{a, b, c}, {}, {}, 3},
        {{}, {c, c, nullptr}, {c}, 1},
    };
    for (const auto &k : cases) {
        set.deselectAll();
        set.setSelectedComponents(k.from);
        // The second case relies on a standing before b, so the starting order is checked along
        // with the members.
        ASSERT_EQ(boxes(), k.from);
        host.messages.clear();
        // Taken after the starting selection, so only calls made by the replacement itself can
        // change it.
        const auto toldB = b->told.size();
        set.setSelectedComponents(k.to);
        EXPECT_EQ(boxes(), k.result);
        EXPECT_EQ(notices("selectedboxes"), k.noticesExpected);
        if (std::find(k.from.begin(), k.from.end(), b) != k.from.end() &&
            std::find(k.to.begin(), k.to.end(), b) != k.to.end()) {
            // A box in both lists must not be deselected and selected again; a size that grew
            // would show such a round trip even though the final state looks right.
            EXPECT_EQ(b->told.size(), toldB);
        }
        for (auto *x : {a, b, c})
            EXPECT_EQ(x->isSelected(), set.contains(x));
    }
}

TEST_F(Selection, SelectedObjectsFillTheCallersArrayOrANewOne)
{
    auto *a = addBox({10, 10, 40, 20});
    auto *b = addBox({100, 10, 40, 20});
    // b is given first on purpose: the atoms must follow the selection order, not the order in
    // which the boxes were added.
    canvas->getSelectedBoxes().setSelectedComponents({b, a});

    // A new array between cleared atoms.
    long n = 0;
    atom *av = nullptr;
    // The last two arguments are the numbers of cleared atoms before and after the boxes. With a
    // null array and a count of 0 a new array is made: 1 + 2 boxes + 2 gives the 5 atoms checked
    // below.
    ASSERT_EQ(canvas->getSelectedBoxes(&n, &av, 1, 2), 0);
    ASSERT_EQ(n, 5);
    ASSERT_NE(av, nullptr);
    EXPECT_EQ(atom_gettype(av), A_NOTHING);
    EXPECT_EQ(atom_getobj(av + 1), b->getBoxObject());
    EXPECT_EQ(atom_getobj(av + 2), a->getBoxObject());
    EXPECT_EQ(atom_gettype(av + 3), A_NOTHING);
    EXPECT_EQ(atom_gettype(av + 4), A_NOTHING);
    // An array made by the call belongs to the caller.
    sysmem_freeptr(av);

    // The caller's array: large enough is filled and its count kept; too small is left alone.
    atom mine[4];
    for (auto &m : mine)
        atom_setlong(&m, 99);
    atom *p = mine;
    // On input the count is the capacity of the caller's array. This call needs 1 + 2 = 3 atoms,
    // so the fourth must keep its 99 and the count stays at 4 instead of becoming 3.
    n = 4;
    EXPECT_EQ(canvas->getSelectedBoxes(&n, &p, 1, 0), 0);
    EXPECT_EQ(n, 4);
    EXPECT_EQ(p, mine);
    EXPECT_EQ(atom_gettype(mine), A_NOTHING);
    EXPECT_EQ(atom_getobj(mine + 2), a->getBoxObject());
    EXPECT_EQ(atom_getlong(mine + 3), 99);
    for (auto &m : mine)
        atom_setlong(&m, 99);
    n = 2;
    // Two atoms cannot hold three, so the call fails before writing; the 99s show that not even
    // the leading cleared atom was stored.
    EXPECT_EQ(canvas->getSelectedBoxes(&n, &p, 1, 0), -1);
    for (auto &m : mine)
        EXPECT_EQ(atom_getlong(&m), 99);

    // Null pointers.
    EXPECT_EQ(canvas->getSelectedBoxes(nullptr, &p, 0, 0), -1);
    EXPECT_EQ(canvas->getSelectedBoxes(&n, nullptr, 0, 0), -1);

    // Nothing selected and nothing around it: no array.
    canvas->getSelectedBoxes().deselectAll();
    n = 0;
    // Starts non-null, so the check below proves that the call resets the pointer when there is
    // nothing to return.
    av = mine;
    EXPECT_EQ(canvas->getSelectedBoxes(&n, &av, 0, 0), 0);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(av, nullptr);
}

TEST_F(Selection, MappingModeReportsNoSelection)
{
    auto *a = addBox({10, 10, 40, 20});
    auto *c = addCord({0, 0}, {50, 50});
    canvas->getSelectedBoxes().addToSelection(a);
    canvas->getSelectedCords().addToSelection(c);
    host.viewAttributes.set("ismappingenabled", 1);
    // Both outputs start with values that are neither 0 nor null, so the checks show that the
    // failing call clears them.
    long n = 7;
    atom dummy;
    atom *av = &dummy;
    EXPECT_EQ(canvas->getSelectedBoxes(&n, &av, 0, 0), -1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(av, nullptr);
    // Mapping mode only hides the selection from the reader; the box itself stays selected.
    EXPECT_TRUE(a->isSelected());
    host.viewAttributes.set("ismappingenabled", 0);
    n = 0;
    ASSERT_EQ(canvas->getSelectedLines(&n, &av), 0);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(atom_getobj(av), c->getCordObject());
    sysmem_freeptr(av);
}

TEST_F(Selection, SettingBoxesAndLinesByAtoms)
{
    auto *a = addBox({10, 10, 40, 20});
    auto *b = addBox({100, 10, 40, 20});
    auto *c = addCord({0, 0}, {50, 50});
    a->inPresentation = true;
    host.names[gensym("alpha")] = a->getBoxObject();
    // Only its address matters: it is a valid pointer that matches no box object on the canvas.
    char stranger = 0;
    atom av[5];
    atom_setsym(av, gensym("alpha"));
    atom_setobj(av + 1, b->getBoxObject());
    atom_setobj(av + 2, &stranger);   // not a box of this canvas
    atom_setsym(av + 3, gensym("nobody"));
    atom_setlong(av + 4, 3);
    // Of the five atoms only two resolve: the name gives a and the object gives b. The stranger,
    // the unknown name and the number are skipped without spoiling the rest of the list.
    canvas->setSelectedBoxes(5, av);
    EXPECT_EQ(boxes(), (std::vector<PatcherCanvasBox *>{a, b}));

    // The same list again tells nothing; an empty list deselects every box.
    host.messages.clear();
    canvas->setSelectedBoxes(5, av);
    EXPECT_EQ(notices("selectedboxes"), 0);
    canvas->setSelectedBoxes(0, nullptr);
    EXPECT_TRUE(boxes().empty());

    // In presentation only boxes of the presentation are taken, and cords cannot be set.
    host.presentation = true;
    canvas->setSelectedBoxes(5, av);
    // b was selectable from the same atoms a moment ago; it is left out now because only a has
    // inPresentation set.
    EXPECT_EQ(boxes(), std::vector<PatcherCanvasBox *>{a});
    atom line;
    atom_setobj(&line, c->getCordObject());
    canvas->setSelectedLines(1, &line);
    EXPECT_FALSE(c->isSelected());
    host.presentation = false;
    // The same atom that was ignored in presentation now selects the cord, so it was the view
    // state and not the atom that stopped it.
    canvas->setSelectedLines(1, &line);
    EXPECT_TRUE(c->isSelected());
    canvas->setSelectedLines(0, nullptr);
    EXPECT_FALSE(c->isSelected());
}

TEST_F(Selection, HiddenListsAreReadAndWrittenInComponentOrder)
{
    auto *a = addBox({10, 10, 40, 20});
    auto *b = addBox({100, 10, 40, 20});
    auto *c = addBox({10, 100, 40, 20});
    auto *l = addCord({0, 0}, {50, 50});
    long n = 5;
    atom *av = nullptr;
    // With no hidden box the call fails, and the 5 in n is replaced by 0 so that a caller who
    // ignores the result reads no atoms.
    EXPECT_EQ(canvas->getHiddenBoxes(&n, &av), -1);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(av, nullptr);
    EXPECT_EQ(canvas->getHiddenBoxes(nullptr, &av), -1);

    atom names[2];
    // Listed as c, then a, the reverse of the order they were added in; the list read back must
    // still be a, c.
    atom_setobj(names, c->getBoxObject());
    atom_setobj(names + 1, a->getBoxObject());
    // b starts hidden and is not in the list, so its being shown afterwards proves that the setter
    // replaces the hidden boxes and does not just add to them.
    b->hidden = true;
    EXPECT_EQ(canvas->setHiddenBoxes(2, names), 0);
    EXPECT_TRUE(a->hidden);
    EXPECT_FALSE(b->hidden);
    EXPECT_TRUE(c->hidden);
    ASSERT_EQ(canvas->getHiddenBoxes(&n, &av), 0);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(atom_getobj(av), a->getBoxObject());
    EXPECT_EQ(atom_getobj(av + 1), c->getBoxObject());
    sysmem_freeptr(av);

    atom line;
    atom_setobj(&line, l->getCordObject());
    EXPECT_EQ(canvas->setHiddenLines(1, &line), 0);
    EXPECT_TRUE(l->hidden);
    ASSERT_EQ(canvas->getHiddenLines(&n, &av), 0);
    EXPECT_EQ(n, 1);
    sysmem_freeptr(av);
    // An empty list hides nothing, so the cord hidden above is shown again.
    EXPECT_EQ(canvas->setHiddenLines(0, nullptr), 0);
    EXPECT_FALSE(l->hidden);
}

TEST_F(Selection, TheViewStateDecidesWhatStaysSelected)
{
    auto *a = addBox({10, 10, 40, 20});
    auto *b = addBox({100, 10, 40, 20});
    auto *c = addCord({0, 0}, {50, 50});
    a->inPresentation = true;
    auto selectAll = [&] {
        canvas->getSelectedBoxes().setSelectedComponents({a, b});
        canvas->getSelectedCords().addToSelection(c);
    };
    selectAll();
    host.presentation = true;
    // Setting the host's field alone does not touch the selection; these two calls apply the rule,
    // one for boxes and one for cords.
    canvas->updateSelectedBoxesForView();
    canvas->getSelectedCords().updateSelectionForView();
    EXPECT_EQ(boxes(), std::vector<PatcherCanvasBox *>{a});
    EXPECT_FALSE(c->isSelected());

    host.presentation = false;
    // The presentation step dropped b and c, so all three are selected again; otherwise the locked
    // step would have only a left to clear.
    selectAll();
    host.locked = true;
    canvas->updateSelectedBoxesForView();
    canvas->getSelectedCords().updateSelectionForView();
    EXPECT_TRUE(boxes().empty());
    EXPECT_FALSE(c->isSelected());
}

TEST_F(Selection, RubberBandSelectsWhatItMeetsAndShiftFlipsFromTheDragStart)
{
    auto *a = addBox({10, 10, 40, 20});
    auto *b = addBox({100, 10, 40, 20});
    auto *c = addBox({10, 100, 40, 20});
    b->margin = 5;   // b is hit within (105, 15) - (135, 25)
    using Set = std::set<PatcherCanvasBox *>;
    // atStart is what was selected when the drag began. With toggle on, a box the band meets gets
    // the opposite of that state and the others get it back: from {a, c}, a band over a and b
    // turns a off and b on and keeps c, giving {b, c}.
    struct Case {
        const char *name;
        juce::Rectangle<int> band;
        bool toggle;
        Set atStart, expected;
    } cases[] = {
        {"over a", world(0, 0, 60, 40), false, {}, {a}},
        {"over a and b", world(0, 0, 200, 40), false, {c}, {a, b}},
        {"b's margin only", world(100, 10, 4, 4), false, {}, {}},
        {"just inside b's margin", world(100, 10, 6, 6), false, {}, {b}},
        {"nothing", world(300, 200, 10, 10), false, {a, c}, {}},
        {"shift over a and b", world(0, 0, 200, 40), true, {a, c}, {b, c}},
        {"shift over nothing", world(300, 200, 10, 10), true, {a, c}, {a, c}},
        {"shift over everything", world(0, 0, 300, 300), true, {b}, {a, c}},
    };
    for (const auto &k : cases) {
        std::vector<PatcherCanvasBox *> start;
        for (auto *x : {a, b, c}) {
            const bool on = k.atStart.count(x) != 0;
            // Written for each box, also when false, because the components are shared by all
            // cases and would otherwise keep the value of the case before.
            x->getProperties().set(PatcherComponent::PROP_SELECTED_AT_DRAG_START, on);
            if (on)
                start.push_back(x);
        }
        canvas->getSelectedBoxes().setSelectedComponents(start);
        canvas->selectWithin(true, false, &k.band, k.toggle);
        const auto now = boxes();
        // Compared as sets, since these cases are about which boxes are selected and not about
        // their order.
        EXPECT_EQ(Set(now.begin(), now.end()), k.expected) << k.name;
    }
}

TEST_F(Selection, RubberBandOverCordsOnlyWhenAskedAndNeverInPresentation)
{
    auto *a = addBox({10, 10, 40, 20});
    auto *c = addCord({100, 100}, {200, 100});   // bounds (98, 98) - (202, 102)
    auto *d = addCord({100, 200}, {200, 200});
    a->inPresentation = true;
    // Spans x 150 to 170 and y 90 to 110, so it crosses c at y 100 and stays clear of d at y 200.
    const auto band = world(150, 90, 20, 20);
    // The two flags ask for boxes and for cords. Here the band crosses c, but cords were not asked
    // for.
    canvas->selectWithin(true, false, &band, false);
    EXPECT_FALSE(c->isSelected());
    canvas->selectWithin(true, true, &band, false);
    EXPECT_TRUE(c->isSelected());
    EXPECT_FALSE(d->isSelected());

    // Shift flips the cords the band meets from their state at the start of the drag.
    c->getProperties().set(PatcherComponent::PROP_SELECTED_AT_DRAG_START, true);
    d->getProperties().set(PatcherComponent::PROP_SELECTED_AT_DRAG_START, true);
    // d is not selected at this moment, yet it ends selected: the band misses it, so it goes back
    // to its state at the drag start. c is met, so its starting state of selected is flipped off.
    canvas->selectWithin(false, true, &band, true);
    EXPECT_FALSE(c->isSelected());
    EXPECT_TRUE(d->isSelected());

    // In presentation the cord selection is left as it is and only presentation boxes are taken.
    host.presentation = true;
    // Covers both cords. Outside presentation it would select c as well, so c staying off and d
    // staying on shows that the cords were not touched.
    const auto all = world(0, 0, 300, 300);
    canvas->selectWithin(true, true, &all, false);
    EXPECT_TRUE(d->isSelected());
    EXPECT_FALSE(c->isSelected());
    EXPECT_EQ(boxes(), std::vector<PatcherCanvasBox *>{a});
    host.presentation = false;

    // A hidden cord layer selects no cord.
    canvas->getCordLayer()->setVisible(false);
    // Without Shift the band's result replaces the cord selection, so d, still selected until
    // here, drops out even though the band covers it.
    canvas->selectWithin(false, true, &all, false);
    EXPECT_EQ(canvas->getSelectedCords().getNumSelected(), 0);
}

TEST_F(Selection, RubberBandLeavesLockedViewsAndLockedBackgroundsAlone)
{
    auto *a = addBox({10, 10, 40, 20});
    auto *bg = addBox({100, 10, 40, 20}, true);
    const auto all = world(0, 0, 300, 300);
    // A locked view takes no selection from the band, although it covers both boxes and both kinds
    // were asked for.
    host.locked = true;
    canvas->selectWithin(true, true, &all, false);
    EXPECT_TRUE(boxes().empty());
    host.locked = false;
    canvas->selectWithin(true, false, &all, false);
    EXPECT_EQ(boxes(), (std::vector<PatcherCanvasBox *>{a, bg}));
    host.patcherAttributes.set("bglocked", 1);
    // bg is still selected from the call before. Once the background is locked it no longer counts
    // as met, so replacing the selection takes it out and leaves only a.
    canvas->selectWithin(true, false, &all, false);
    EXPECT_EQ(boxes(), std::vector<PatcherCanvasBox *>{a});
    // A null rectangle changes nothing.
    canvas->selectWithin(true, true, nullptr, false);
    EXPECT_EQ(boxes(), std::vector<PatcherCanvasBox *>{a});
}

TEST_F(Selection, RemovingAComponentTakesItOutOfItsSet)
{
    auto *a = addBox({10, 10, 40, 20});
    auto *c = addCord({0, 0}, {50, 50});
    canvas->getSelectedBoxes().addToSelection(a);
    canvas->getSelectedCords().addToSelection(c);
    // Removal goes by the patcher object, not by the component. Both are still selected at this
    // point, so the sets must let go of them as part of the removal; a and c are not used again
    // after it.
    EXPECT_TRUE(canvas->removeBoxComponent(a->getBoxObject()));
    EXPECT_TRUE(canvas->removeCordComponent(c->getCordObject()));
    EXPECT_EQ(canvas->getSelectedBoxes().getNumSelected(), 0);
    EXPECT_EQ(canvas->getSelectedCords().getNumSelected(), 0);
}

} // namespace
} // namespace SelectedComponentSet_tests
