// The snapshot menus off the desktop, with a snapshot list doubled: the items a list gives (its snapshots up to
// 10,000, the current one selected, "New..." last), what a choice does (restore by index, add under the proposed
// name inside a user-interface event), the box's attributes before it has a view, a refill only when the list
// says it changed, and the autosave toggle of an item without an owner.
#include "ui/windows/toolbars/toolbaritems_helper.h"

#include "files/load/load.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/eventcontext.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_services.h"
#include "ui/windows/toolbars/controls/toolbarcontrol.h"
#include "ui/windows/toolbars/snapshots/SnapshotMenu.h"
#include "ui/windows/toolbars/snapshots/ToolbarAutosavesnapshotComponent.h"
#include "ui/windows/toolbars/snapshots/ToolbarSnapshotMenuComponent.h"
#include "ui/windows/toolbars/snapshots/toolbarautosavesnapshot.h"
#include "ui/windows/toolbars/snapshots/toolbarsnapshotmenu.h"

#include <memory>
#include <string>
#include <vector>

namespace snapshotmenu_tests {
namespace {

namespace th = toolbaritems_helper;

// A doubled snapshot list writes what it is asked into the fixture's calls, and the tests read
// that record back. snapshot_menu::fill turns such a list into menu items, snapshot_menu::choose
// turns an item's value into a restore or an add, and the toolbarsnapshotmenu box holds a list
// through its snapshotobject attribute. The record keeps growing during a test, so later
// expectations include what earlier steps did. The autosave test stands apart: it makes its
// control through toolbarcontrol_make and uses no list.
std::vector<std::string> snapshotmenu_texts(const BasicMenu &m)
{
    std::vector<std::string> out;
    for (const auto &i : m.getItems())
        out.push_back(i.text);
    return out;
}

// Lists made during a test are kept in made and freed in TearDown, while calls, which they write
// to, still exists. They all share that one record, so it does not tell which list was asked.
class SnapshotMenus : public th::HeadlessGui {
protected:
    void TearDown() override
    {
        for (object *o : made)
            object_free(o);
    }
    object *list(long count, long current)
    {
        object *o = th::snapshots_new(count, current, &calls);
        made.push_back(o);
        return o;
    }
    th::SnapshotCalls calls;
    std::vector<object *> made;
};

TEST_F(SnapshotMenus, AListGivesItsSnapshotsTheCurrentOneSelectedAndNewLast)
{
    struct Case {
        long count, current;
        std::vector<std::string> items;
        int selected;
        const char *shown;
    } cases[] = {
        {0, 0, {"New..."}, -1, ""},   // nothing to show but the way to add one
        {3, 1, {"snap 0", "snap 1", "snap 2", "New..."}, 1, "snap 1"},
        {2, -1, {"snap 0", "snap 1", "New..."}, -1, ""},
    };
    for (const auto &k : cases) {
        ToolbarSnapshotMenuComponent menu(nullptr, nullptr);
        // The count runs on from case to case, so each one compares with the value just before its
        // own fill.
        const long updates = calls.updates;
        snapshot_menu::fill(&menu, list(k.count, k.current));
        EXPECT_EQ(calls.updates, updates + 1) << "the list updates its file snapshots first";
        EXPECT_EQ(snapshotmenu_texts(menu), k.items) << k.count;
        EXPECT_EQ(menu.getSelectedIndex(), k.selected) << k.count;
        EXPECT_EQ(menu.getShownText(), k.shown) << k.count;
        // "New..." is known by its value, not by its text or place, as its place moves with the
        // number of snapshots.
        EXPECT_EQ(menu.getItems().back().value, (double)snapshot_menu::newValue);
    }
    // A list of 12,000 lists its first 10,000.
    ToolbarSnapshotMenuComponent big(nullptr, nullptr);
    snapshot_menu::fill(&big, list(12000, 11999));
    // 10,000 snapshots and "New..." make 10,001. Fatal on a mismatch, because the lines below read
    // items 9999 and 10000 directly.
    ASSERT_EQ(big.getItems().size(), 10001u);
    EXPECT_EQ(big.getItems()[9999].text, "snap 9999");
    EXPECT_EQ(big.getItems()[10000].text, "New...");
    EXPECT_EQ(big.getSelectedIndex(), -1) << "the current one is past the items";
    // Without a list nothing is asked or changed.
    snapshot_menu::fill(&big, nullptr);
    EXPECT_EQ(big.getItems().size(), 10001u);
}

TEST_F(SnapshotMenus, AChoiceRestoresByIndexOrAddsUnderTheProposedName)
{
    object *l = list(4, 2);
    // restored lists every restore so far, not just that of the row. Values 0 to 9999 restore
    // whatever the list's size, so 9999 goes through although it holds 4; 10000 and -1 lie outside
    // that range and add nothing.
    struct Case {
        long value;
        std::vector<long> restored;
        size_t added;
    } cases[] = {{0, {0}, 0}, {3, {0, 3}, 0}, {9999, {0, 3, 9999}, 0}, {10000, {0, 3, 9999}, 0},
                 {-1, {0, 3, 9999}, 0},  {snapshot_menu::newValue, {0, 3, 9999}, 1}};
    for (const auto &k : cases) {
        snapshot_menu::choose(l, k.value);
        EXPECT_EQ(calls.restored, k.restored) << k.value;
        EXPECT_EQ(calls.added.size(), k.added) << k.value;
    }
    ASSERT_EQ(calls.added.size(), 1u);
    EXPECT_EQ(calls.added[0].count, 4) << "after the last";
    // The list began with 2 as its current snapshot, but the name follows 9999, the last one
    // restored by the rows above.
    EXPECT_EQ(calls.added[0].name, "snap after 9999") << "the name proposed for the current snapshot";
    EXPECT_EQ(calls.added[0].kind, EVENTCONTEXT_KIND_UI);
    EXPECT_EQ(calls.added[0].variant, snapshot_menu::addVariant);
    snapshot_menu::choose(nullptr, 1);   // no list: nothing at all
    // Still the three restores of the table: 0, 3 and 9999.
    EXPECT_EQ(calls.restored.size(), 3u);
}

TEST_F(SnapshotMenus, TheBoxStoresItsAttributesBeforeAViewAndFillsOnlyWhenTheListChanges)
{
    const std::string text = R"({"patcher": {"rect": [0, 0, 300, 200], "boxes": [{"box": {"plixclass": )"
                             R"("toolbarsnapshotmenu", "id": "obj-1", "patching_rect": [10, 10, 120, 20]}}]}})";
    auto *patcher = (t_jpatcher *)lowload_jpatcher_frombuffer(text.c_str(), (long)text.size());
    ASSERT_NE(patcher, nullptr);
    long count = 0;
    atom *boxes = nullptr;
    ASSERT_EQ(jpatcher_getboxes(patcher, &count, &boxes), 0);
    ASSERT_EQ(count, 1);
    auto *x = (t_toolbarsnapshotmenu *)atom_getobj(boxes);
    sysmem_freeptr(boxes);
    ASSERT_EQ(object_classname(x), gensym("toolbarsnapshotmenu"));
    EXPECT_EQ(x->s_visible, 1);
    object_attr_setlong(x, gensym("visible"), 0);
    EXPECT_EQ(x->s_visible, 0) << "without a view the value is only stored";
    EXPECT_EQ(toolbarsnapshotmenu_getcomponent(x), nullptr);
    object *l = list(2, 0);
    object_attr_setobj(x, gensym("snapshotobject"), l);
    EXPECT_EQ(x->s_snapshots, l);
    EXPECT_EQ(calls.updates, 1) << "setting the list asks it to update";
    // The update of the list and the filling of the menu are separate steps: the first has
    // happened once, the second waits for a component.
    EXPECT_EQ(x->s_fills, 0) << "no component, no menu to fill";
    th::snapshots_changed(l);
    EXPECT_EQ(calls.updates, 1) << "without a view and a component a change refills nothing";
    // A choice needs no menu. The value goes to the stored list, so 1 is restored although the box
    // has filled nothing.
    toolbarsnapshotmenu_itemselected(x, 1);
    EXPECT_EQ(calls.restored, (std::vector<long>{1}));
    // Another list in its place: the old one's news no longer reach the box.
    object *other = list(1, 0);
    object_attr_setobj(x, gensym("snapshotobject"), other);
    toolbarsnapshotmenu_itemselected(x, 0);
    // The 1 restored through the first list stays in the shared record, and the new choice adds
    // the 0.
    EXPECT_EQ(calls.restored, (std::vector<long>{1, 0}));
    // Freed here so that the box is gone before TearDown frees the lists it was given.
    object_free(patcher);
}

TEST_F(SnapshotMenus, TheAutosaveToggleWithoutAnOwnerIsAPlainUnfocusedCheckBox)
{
    // Hides the fixture's vector of the same name, so TearDown knows nothing of this object and
    // the test has to free it itself.
    object *made = nullptr;
    std::unique_ptr<juce::Component> c(toolbarcontrol_make(nullptr, gensym("toolbarautosavesnapshot"), nullptr, &made));
    ASSERT_NE(c, nullptr);
    auto *toggle = dynamic_cast<ToolbarAutosavesnapshotComponent *>(c.get());
    ASSERT_NE(toggle, nullptr);
    toggle->setSize(160, 34);
    // 2 pixels off each side: 160 - 4 = 156 wide and 34 - 4 = 30 high.
    EXPECT_EQ(toggle->getButton().getBounds(), juce::Rectangle<int>(2, 2, 156, 30)) << "inset by 2 pixels";
    EXPECT_FALSE(toggle->getButton().getWantsKeyboardFocus());
    EXPECT_EQ(toggle->getButton().getButtonText(), "Autosave Snapshot");
    EXPECT_FALSE(toggle->getButton().getToggleState());
    EXPECT_EQ(((t_toolbarautosavesnapshot *)made)->a_owner, nullptr);
    // Its state set from the kernel side sends no click back.
    toggle->showState(true);
    EXPECT_TRUE(toggle->getButton().getToggleState());
    // toolbarcontrol_make gave two things to release, the component and the kernel object in made.
    // The component goes first, while its object still exists.
    c.reset();
    object_free(made);
}

} // namespace
} // namespace snapshotmenu_tests
