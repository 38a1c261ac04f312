/*
** The drag list's component and its rows (see PlaylistComponent.h). Rows take the raw mouse through the
** tree's mouse hooks (MouseHookTreeViewItem), and each hook's event goes to the owner as it is: the owner's
** "wantsmouseclick" and "wantsmousedrag" answers decide whether the row or the tree handles a press or drag.
*/
#include "ui/windows/draglist/PlaylistComponent.h"

#include "graphics/colour/jrgba.h"
#include "graphics/context/jgraphics_context.h"
#include "graphics/drawing/jdraw.h"
#include "graphics/paths/jpath.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/tree/MouseHookTreeViewItem.h"
#include "ui/patcherview/boxes/boxlayer.h"
#include "ui/services/popup/jpopupmenu.h"
#include "ui/services/input/PlixInputCodes.h"

#include <cmath>
#include <cstring>
#include <vector>

namespace {

// Shows an owner object's items as rows of a tree view and relays drawing, mouse, menu, tooltip
// and drag and drop to that owner as messages. PlaylistComponent holds a hidden root with index -1
// and rebuilds the rows under it from the owner's count; a row knows its index and asks the owner
// for the rest. playlist_ask answers 0 both for a refusal and for a message the owner lacks, so
// callers treat the two alike. A drop the owner accepts rebuilds the rows.
t_atom_long playlist_ask(object *owner, const char *msg, void *a = nullptr, void *b = nullptr, void *c = nullptr,
                void *d = nullptr)
{
    symbol *s = gensym(msg);
    if (!owner || !zgetfn(owner, s))
        return 0;
    return (t_atom_long)object_method(owner, s, a, b, c, d);
}

void *as_arg(long v)
{
    return (void *)(t_atom_long)v;
}

std::vector<atom> file_atoms(const juce::StringArray &files)
{
    std::vector<atom> av((size_t)files.size());
    for (int i = 0; i < files.size(); i++)
        atom_setsym(&av[(size_t)i], gensym(files[i].toRawUTF8()));
    return av;
}

/* The owner's menu texts at a screen point, as the menu proxy reads them ("-" a separator, a leading "(" a
   disabled entry): the index chosen, or -1. The patcher view answers no "getwind", which the proxy needs. */
long popup_texts(long count, symbol **texts, int x, int y)
{
    t_jpopupmenu *m = jpopupmenu_create();
    if (!m)
        return -1;
    jpopupmenu_setstandardstyle(m, 1, 0, 0);
    // An id is the text's position plus 1, keeping 0 free for no choice, and a separator uses up a
    // position without an id. Texts "Open", "-", "(Paste", "Delete" give ids 1, 3 and 4, and
    // choosing Delete returns 3, its place in texts. A null or empty text is also a separator.
    for (long i = 0; i < count && texts; i++) {
        symbol *s = texts[i];
        if (!s || !s->s_name[0] || std::strcmp(s->s_name, "-") == 0)
            jpopupmenu_addseparator(m);
        else if (s->s_name[0] == '(')
            jpopupmenu_additem(m, i + 1, s->s_name + 1, nullptr, 0, 1, nullptr);
        else
            jpopupmenu_additem(m, i + 1, s->s_name, nullptr, 0, 0, nullptr);
    }
    const long chosen = jpopupmenu_popup(m, 0, x, y);
    jpopupmenu_destroy(m);
    return chosen >= 1 && chosen <= count ? chosen - 1 : -1;
}

// One class serves as root and row: index -1 is the root, which alone can hold sub-items and takes
// the drops that fall between rows; 0 and up are rows.
class PlaylistItem : public MouseHookTreeViewItem {
public:
    PlaylistItem(PlaylistComponent &o, int i) : list(o), index(i) {}
    bool mightContainSubItems() override { return index < 0; }
    int getItemWidth() const override { return -1; }
    // Rounded the same way as the line spacing in PlaylistComponent::paint, so rows and lines keep
    // one step.
    int getItemHeight() const override { return (int)std::lround(list.getRowHeight()); }

    void paintItem(juce::Graphics &g, int width, int height) override
    {
        if (index < 0)
            return;
        object *view = list.getView(), *owner = list.getOwner();
        t_jgraphics *jg = jgraphics_create_internal(&g, juce::AffineTransform(), width, height);
        if (!jg)
            return;
        // The owner draws through the view, so the view must hold the context before "paintitem"
        // is sent and be cleared before jgraphics_destroy frees it.
        patcherview_set_jgraphics(view, jg);
        symbol *paint = gensym("paintitem");
        if (owner && zgetfn(owner, paint)) {
            jgraphics_save(jg);
            jgraphics_clip(jg, 0, 0, width, height);
            jgraphics_new_path(jg);
            object_method(owner, paint, view, as_arg(index), as_arg(index), as_arg(width), as_arg(height));
            jgraphics_new_path(jg);
            jgraphics_restore(jg);
        }
        patcherview_set_jgraphics(view, nullptr);
        jgraphics_destroy(jg);
        // Kept for send, which reports it with later mouse events; it is 0 until the row has been
        // painted.
        lastWidth = width;
    }

    /* Sends a row event: the position within the row, the row's last painted width, the modifiers. */
    t_atom_long send(const char *msg, const juce::MouseEvent &e, bool wholeList)
    {
        double pos[2] = {(double)e.position.x,
                         playlist_rowy((double)e.position.y, index, list.getRowHeight(), wholeList)};
        long mods = plix_modifiers_from_juce_modifier_keys(e.mods, 0);
        double width = lastWidth;
        return playlist_ask(list.getOwner(), msg, as_arg(index), pos, &width, &mods);
    }
    void itemMouseDown(const juce::MouseEvent &e) override { send("itemmousedown", e, true); }
    void itemMouseUp(const juce::MouseEvent &e) override { send("itemmouseup", e, true); }
    // The root answers no without asking. An owner without "wantsmouseclick" also counts as no,
    // which leaves the press to the tree.
    bool wantsMouseClick(const juce::MouseEvent &e) override { return index >= 0 && send("wantsmouseclick", e, true) != 0; }
    bool wantsMouseDrag(const juce::MouseEvent &e) override { return index >= 0 && send("wantsmousedrag", e, true) != 0; }
    bool wantsMouseMove(const juce::MouseEvent &) override { return index >= 0; }
    void itemDrag(const juce::MouseEvent &e) override { send("itemdragged", e, false); }
    void itemMouseMove(const juce::MouseEvent &e) override { send("itemmousemove", e, false); }
    void itemMouseExit(const juce::MouseEvent &e) override { send("itemmouseexit", e, false); }
    void itemDoubleClicked(const juce::MouseEvent &e) override { send("itemdoubleclicked", e, false); }

    void itemClicked(const juce::MouseEvent &e) override
    {
        if (index < 0)
            return;
        // A right or control click ends in this branch, menu or not, so the owner gets no
        // "itemclicked" for it.
        if (e.mods.isRightButtonDown() || e.mods.isCtrlDown()) {
            long count = 0;
            symbol **texts = nullptr;
            object *view = list.getView();
            if (!playlist_ask(list.getOwner(), "getcontextualmenu", as_arg(index), &count, &texts) || !view || count <= 0)
                return;
            const juce::Rectangle<int> r = getItemPosition(false);
            juce::Component *c = &list.getTree();
            const juce::Point<int> onScreen = c->localPointToGlobal(r.getPosition() + e.getPosition());
            const long chosen = popup_texts(count, texts, onScreen.x, onScreen.y);
            // -1 means nothing was chosen and sends no message; 0 is the first text and a real
            // choice.
            if (chosen != -1)
                playlist_ask(list.getOwner(), "contextualmenuresult", as_arg(index), as_arg(chosen));
            return;
        }
        send("itemclicked", e, false);
    }
    void itemSelectionChanged(bool isNowSelected) override
    {
        if (index >= 0)
            playlist_ask(list.getOwner(), "itemselected", as_arg(isNowSelected ? index : 0));
    }
    juce::String getTooltip() override
    {
        symbol *text = nullptr;
        playlist_ask(list.getOwner(), "getitemhint", as_arg(index), &text);
        return text ? juce::String::fromUTF8(text->s_name) : juce::String();
    }
    juce::var getDragSourceDescription() override
    {
        if (index < 0)
            return {};
        symbol *name = nullptr, *role = nullptr;
        object *owner = list.getOwner();
        // A void description keeps the tree from starting a drag, so an owner that answers 0 here
        // makes the row undraggable.
        if (!playlist_ask(owner, "getdragdescription", as_arg(index), &name, &role))
            return {};
        t_jdrag *d = jdrag_new();
        if (!d)
            return {};
        // The owner itself is the drag's source, so this row's role and name are set on it before
        // it is added. Only the string travels with the drag; the drop side turns it back into a
        // t_jdrag with jdrag_fromstring.
        if (role)
            object_attr_setsym(owner, gensym("dragrole"), role);
        playlist_ask(owner, "setname", name);
        jdrag_addsource(d, owner);
        return juce::String::fromUTF8(jdrag_tostring(d));
    }
    bool isInterestedInFileDrag(const juce::StringArray &files) override
    {
        std::vector<atom> av = file_atoms(files);
        return playlist_ask(list.getOwner(), "candropfiles", as_arg(index), as_arg((long)av.size()), av.data()) != 0;
    }
    void filesDropped(const juce::StringArray &files, int insertIndex) override
    {
        symbol *s = gensym("dropfiles");
        object *owner = list.getOwner();
        if (!owner || !zgetfn(owner, s))
            return;
        std::vector<atom> av = file_atoms(files);
        // A drop on row 3 sends 3 and 1, the row itself; a drop on the root with insertIndex 3
        // sends 3 and 0, a place between rows.
        const bool onRow = index >= 0;
        // A non-zero answer rebuilds the tree. That deletes this item when it is a row, so no
        // member may be touched afterwards.
        if (object_method(owner, s, as_arg(onRow ? index : insertIndex), as_arg(onRow ? 1 : 0),
                          as_arg((long)av.size()), av.data()))
            list.regenerateTree();
    }
    bool isInterestedInDragSource(const juce::DragAndDropTarget::SourceDetails &details) override
    {
        // A description that yields no t_jdrag is refused. The two zeros are sent whatever the
        // row, so the owner's answer is for the list as a whole.
        t_jdrag *d = jdrag_fromstring(details.description.toString().toRawUTF8());
        return d && playlist_ask(list.getOwner(), "item_acceptsdrag", as_arg(0), as_arg(0), d) != 0;
    }
    void itemDropped(const juce::DragAndDropTarget::SourceDetails &details, int insertIndex) override
    {
        t_jdrag *d = jdrag_fromstring(details.description.toString().toRawUTF8());
        if (!d)
            return;
        const bool onRow = index >= 0;
        // The on-row flag comes before the index here, the reverse of "dropfiles". As there, the
        // rebuild can delete this item and must stay the last step.
        if (playlist_ask(list.getOwner(), "item_dragdrop", as_arg(onRow ? 1 : 0), as_arg(onRow ? index : insertIndex), d))
            list.regenerateTree();
    }

private:
    PlaylistComponent &list;
    int index;
    double lastWidth = 0;
};

} // namespace

double playlist_rowy(double y, int index, double rowHeight, bool wholeListCoordinates)
{
    // With rows 30 high, y 95 on row 3 becomes 95 - 90 = 5. Row 0 has no rows above it and the
    // root is not a row, so both keep y.
    return wholeListCoordinates && index > 0 ? y - (double)index * rowHeight : y;
}

PlaylistComponent::PlaylistComponent(object *v, object *o, double h) : view(v), owner(o), rowHeight(h > 0 ? h : 30)
{
    root = std::make_unique<PlaylistItem>(*this, -1);
    tree.setIndentSize(0);
    tree.setDefaultOpenness(true);
    tree.setRootItemVisible(false);
    tree.setMultiSelectEnabled(false);
    tree.setColour(juce::TreeView::dragAndDropIndicatorColourId, juce::Colours::orangered);
    // Transparent so that the background and lines drawn by this component's paint show behind the
    // rows.
    tree.setColour(juce::TreeView::backgroundColourId, juce::Colours::transparentBlack);
    addAndMakeVisible(tree);
    tree.setRootItem(root.get());
    root->setOpen(true);
    regenerateTree();
}

PlaylistComponent::~PlaylistComponent()
{
    // The tree does not own its root, and root, declared after tree, is destroyed first; without
    // this the tree would still point at a deleted item.
    tree.setRootItem(nullptr);
}

void PlaylistComponent::resized()
{
    tree.setBounds(getLocalBounds());
}

void PlaylistComponent::regenerateTree()
{
    // The old rows go before the count is asked, so a missing owner or method leaves an empty
    // list. At most 1000000 rows are built.
    root->clearSubItems();
    const t_atom_long n = playlist_ask(owner, "getnumitems");
    for (t_atom_long i = 0; i < n && i < 1000000; i++)
        root->addSubItem(new PlaylistItem(*this, (int)i));
    root->treeHasChanged();
    tree.repaint();
}

void PlaylistComponent::setRowHeight(double h)
{
    rowHeight = h;
    // Makes the tree lay itself out again with the new getItemHeight; the repaint below moves the
    // lines to match.
    root->treeHasChanged();
    repaint();
}

void PlaylistComponent::paint(juce::Graphics &g)
{
    if (owner) {
        object_attr_getjrgba(owner, gensym("bgcolor"), &background);
        object_attr_getjrgba(owner, gensym("elementcolor"), &lines);
    }
    g.setColour(juce_color_from_jrgba(background));
    g.fillAll();
    g.setColour(juce_color_from_jrgba(lines));
    const int h = (int)std::lround(rowHeight);
    const int bottom = g.getClipBounds().getBottom();
    // Without the h > 0 test a height that rounds to 0, such as 0.4, would loop forever. With h 30
    // and bottom 100, lines fall at 0, 30, 60 and 90, whether or not rows reach that far.
    for (int y = 0; h > 0 && y < bottom; y += h)
        g.fillRect(0, y, getWidth(), 1);
}
