/*
** The snapshot list view (snapshotlistview.h). Invariants: the box's safe pointer names the component the last
** view made, or nothing; the component's box pointer is cleared when the box goes; the name label is held
** by its row (the list box owns row components) and the model refers to it only through a safe pointer; a
** rename is committed only after the label's editor has closed, from the message loop, never from inside the
** label's own callbacks; the seven icons are drawn once per model.
*/
#include "ui/windows/snapshots/snapshotlistview.h"

#include "data/translate/translate.h"
#include "files/files.h"
#include "graphics/colour/jrgba.h"
#include "graphics/svg/jsvg.h"
#include "graphics/themes/jcolor.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/eventcontext.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_services.h"
#include "ui/dataview/lists/HierarchicalListBox.h"
#include "ui/services/commands/commands.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <cassert>
#include <cstring>
#include <memory>
#include <string>

namespace snapshot_listview {
namespace {

// Shows the snapshots of one object as a list in which they can be restored, embedded, renamed,
// reordered and deleted. A view's component owns a model and a list box; the model asks
// s_refobject for counts, names and states whenever it needs them and keeps only the icons. Most
// clicks, keys and menu choices become messages to the box, which forwards them to s_owner, while
// embed clicks, moves and renames go straight to s_refobject. Setting refobject or rowtoedit runs
// refresh, which starts or ends a rename. Two row numberings meet here: the list box counts the
// header as row 0, so snapshot n is list row n + 1.
constexpr int k_rowheight = 24;
// The first pixel of the name zone in snapshotlistview_clickzone, which begins at 54; change both
// together, or the editor no longer covers the area that starts a rename.
constexpr int k_nameindent = 54;
constexpr int k_undovariant = 772;

// The order matters: entries 0 to 5 pair with the messages array in contextMenu, entry 6 is
// handled there on its own, and entry 3 is the one snapshotlistview_menutext swaps for an embedded
// snapshot.
const char *const k_menu[] = {"Restore Snapshot", "Snapshot", "Add Snapshot", "Embed Snapshot",
                              "Rename Snapshot",  "Delete Snapshot", "Show in File Manager"};
// Has to equal the number of entries in k_menu, since it bounds every index into that table.
constexpr int k_menucount = 7;

class SnapshotListViewComponent;

// The box's state. s_box stays first, so a pointer to the struct is also a pointer to the box and
// its object header. The struct comes from object_alloc without a constructor call, so the safe
// pointer is held by pointer, made in slv_new_method and deleted in slv_free_method. The long
// fields hold snapshot indices from 0, with -1 for none.
typedef struct _snapshotlistview {
    t_jbox s_box;
    juce::Component::SafePointer<SnapshotListViewComponent> *s_component;
    symbol *s_fontname;
    double s_scrollpos;
    // Receives the commands that forward and send_owner pass on; without it the menu does not open
    // and forwarded commands do nothing.
    object *s_owner;
    object *s_refobject;
    char s_focused;
    // The row whose name should be in an editor. The model's editRow is the row that has one now;
    // a refresh brings the two together.
    long s_rowtoedit;
    // Set when a drag starts and put back to -1 by mouseUp; mouseDrag, mouseUp and the insertion
    // line act only while it is 0 or more.
    long s_draggedrow;
    // The gap the dragged row would drop into, from 0 (before the first snapshot) to the snapshot
    // count (after the last).
    long s_insertionindex;
    // The last real snapshot selected. It keeps its value when the selection becomes empty or
    // moves to the "New..." row.
    long s_lastselectedrow;
} t_snapshotlistview;

plixclass *s_class = nullptr;

// The class test makes the cast valid: null, an object of another class, or a call before
// snapshotlistview_initclass all give null.
t_snapshotlistview *box_of(object *o)
{
    return o && s_class && object_class(o) == s_class ? reinterpret_cast<t_snapshotlistview *>(o) : nullptr;
}

juce::Colour named(const char *id, juce::Colour fallback)
{
    t_jrgba c = {0, 0, 0, 1};
    if (jcolor_getcolor(gensym(id), &c, nullptr) != 0)
        return fallback;
    return juce_color_from_jrgba(c);
}

// Goes through named so that a missing theme colour takes the same fallback. juce::Colour keeps 8
// bits a channel, so the result is rounded to steps of 1/255.
t_jrgba rgba_of(const char *id, juce::Colour fallback)
{
    const juce::Colour c = named(id, fallback);
    return {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()};
}

// Asks only when the object has a method for the message, and gives 0 otherwise. An object without
// "getnumsnapshots" is therefore shown as having no snapshots.
long ask_long(object *o, const char *msg)
{
    return o && zgetfn(o, gensym(msg)) ? (long)(t_ptr_int)object_method(o, gensym(msg)) : 0;
}

// As ask_long, with an index; it is widened to pointer size because method arguments travel as
// pointers.
long ask_long_at(object *o, const char *msg, long index)
{
    return o && zgetfn(o, gensym(msg)) ? (long)(t_ptr_int)object_method(o, gensym(msg), (void *)(t_ptr_int)index) : 0;
}

long snapshot_count(t_snapshotlistview *x)
{
    return x && x->s_refobject ? ask_long(x->s_refobject, "getnumsnapshots") : 0;
}

/* Runs f inside the reference object's own edit context, where its list's edits are undoable. */
template <typename F> void in_edit_context(object *ref, F f)
{
    eventcontext_begin(EVENTCONTEXT_KIND_UI, k_undovariant, (t_ptr_int)ref, nullptr);
    // f has finished before this function returns, so callers can let their lambdas capture locals
    // by reference.
    f();
    eventcontext_end();
}

// A message the owner has no method for is dropped silently, so an owner need not answer all of
// them.
void send_owner(t_snapshotlistview *x, const char *msg)
{
    if (x && x->s_owner && zgetfn(x->s_owner, gensym(msg)))
        object_method(x->s_owner, gensym(msg));
}

/* One icon: the SVG file's drawing, white made colour A and black colour B, drawn in a square of side
   trunc(24 / d) at x = trunc(12 - s / 2), y = x - 4. Empty when the file is not found or draws nothing. */
juce::Image slv_make_icon(const char *file, const char *a, const char *b, double d)
{
    t_jsvg *svg = nullptr;
    // The loaded drawing comes from a cache and is shared, so this function never destroys it;
    // only the recoloured copy is its own.
    jsvg_load_cached(gensym(file), &svg);
    if (!svg)
        return {};
    t_jsvg_remap *r = jsvg_remap_create(svg);
    if (!r)
        return {};
    const t_jrgba white = {1, 1, 1, 1}, black = {0, 0, 0, 1};
    // The colours are looked up now and drawn into the image, so an icon keeps the theme colours
    // that were current when its model was made.
    const t_jrgba ca = rgba_of(a, juce::Colours::white), cb = rgba_of(b, juce::Colours::black);
    jsvg_remap_addcolor(r, &white, &ca);
    jsvg_remap_addcolor(r, &black, &cb);
    // Starting with copy equal to svg lets the tests below tell a new drawing from the shared one
    // when the remap produces none.
    t_jsvg *copy = svg;
    jsvg_remap_perform(r, &copy);
    jsvg_remap_destroy(r);
    juce::Drawable *drawable = copy && copy != svg ? jsvg_drawable(copy) : nullptr;
    juce::Image out;
    if (drawable) {
        out = juce::Image(juce::Image::ARGB, k_rowheight, k_rowheight, true);
        juce::Graphics g(out);
        // For d = 2.25, 24 / 2.25 = 10.67 gives s = 10, px = 7 and a top edge of 3; for d = 3, s =
        // 8, px = 8 and the top edge is 4.
        const int s = (int)(k_rowheight / d);
        const int px = (int)(12 - s / 2.0);
        drawable->drawWithin(g, juce::Rectangle<float>((float)px, (float)(px - 4), (float)s, (float)s),
                             juce::RectanglePlacement::centred, 1.0f);
    }
    // Only after drawing, because the drawable was obtained from the copy.
    if (copy && copy != svg)
        jsvg_destroy(copy);
    return out;
}

class SnapshotLabel;

// Supplies the list box with one section: rows 0 to count - 1 are the snapshots and row count is
// "New...". It also turns clicks and keys into messages and runs the in-place rename. It can
// outlive the box, so box may become null at any time between calls and is tested before use.
class SnapshotListBoxModel : public HierarchicalListBoxModel {
public:
    explicit SnapshotListBoxModel(t_snapshotlistview *x) : box(x)
    {
        // The position in this table is the icon's meaning in stateIcons: 0 current, 1 not
        // current, 2 current but modified, 3 and 4 embedded, 5 and 6 not embedded. The last four
        // come in pairs for even and odd rows, with white replaced by that row's stripe colour so
        // that the icon blends into it.
        struct Spec {
            const char *file, *a, *b;
            double d;
        } const specs[7] = {
            {"cp_triangle_fill.svg", "plixwindow_posttext", "plixwindow_posttext", 2.25},
            {"cp_triangle_fill.svg", "toolbar_disabled_inactive", "toolbar_disabled_inactive", 2.25},
            {"cp_triangle_fill.svg", "toolbar_enabled_modified", "toolbar_enabled_modified", 2.25},
            {"filledcircle.svg", "refbar_stripe2", "plixwindow_posttext", 3.0},
            {"filledcircle.svg", "inspector_background", "plixwindow_posttext", 3.0},
            {"circle.svg", "refbar_stripe2", "plixwindow_posttext", 3.0},
            {"circle.svg", "inspector_background", "plixwindow_posttext", 3.0},
        };
        for (int i = 0; i < 7; i++)
            icons[i] = slv_make_icon(specs[i].file, specs[i].a, specs[i].b, specs[i].d);
    }

    t_snapshotlistview *box;
    // The row the label was made for, or -1. commitEdit writes to this row, since s_rowtoedit may
    // have moved on by then.
    long editRow = -1;
    // Becomes null by itself when the list box deletes the row component, so comparing against it
    // never meets a stale label.
    juce::Component::SafePointer<SnapshotLabel> label;
    juce::Image icons[7];
    // Borrowed from the component, which sets it after building the list box; null until then.
    HierarchicalListBox *list = nullptr;

    bool isNewRow(int row) { return row == snapshot_count(box); }
    bool focused() { return box && box->s_focused; }

    int getNumSections() override { return 1; }
    // The interned symbol serves as the section's identity, so each call gives the same pointer.
    void *getSectionAtIndex(int i) override { return i == 0 ? (void *)gensym("Snapshots") : nullptr; }
    bool sectionHeaderIsSelectable(void *) override { return false; }
    bool isSectionOpen(void *) override { return true; }
    void sectionSetOpen(void *, bool) override {}
    bool sectionShowsAll(void *) override { return true; }
    bool isSectionHeaderVisible(void *) override { return true; }
    int getNumRowsForSection(void *) override
    {
        // With 3 snapshots this gives 4 rows, and row 3 is "New...". Without a reference object
        // there are no rows, not even that one.
        return box && box->s_refobject ? (int)snapshot_count(box) + 1 : 0;
    }
    juce::String getSectionHeaderName(void *) override { return juce::String::fromUTF8(str_tr("Snapshots")); }
    int getSectionDefaultShowingItemCount(void *) override { return 30; }
    bool getSectionHeaderShowItemCount(void *) override { return false; }

    // Hands out pointers into icons, which last as long as the model, or null for no icon. The two
    // results are independent: a state icon can be set while embed stays null.
    void stateIcons(int row, const juce::Image *&state, const juce::Image *&embed)
    {
        state = embed = nullptr;
        object *ref = box ? box->s_refobject : nullptr;
        if (!ref)
            return;
        // The modified icon is shown only for the current snapshot when "snapshotvalid" is 0; if
        // that icon could not be drawn, the plain current one stands in.
        if (ask_long(ref, "getcurrentsnapshot") != row)
            state = &icons[1];
        else if (object_attr_getlong(ref, gensym("snapshotvalid")) || !icons[2].isValid())
            state = &icons[0];
        else
            state = &icons[2];
        // If one of the four embed icons is missing, none is shown, so rows never differ in
        // whether they have one.
        for (int i = 3; i < 7; i++)
            if (!icons[i].isValid())
                return;
        const bool odd = (row & 1) != 0;
        // Row 1 embedded takes icon 4, and row 2 not embedded takes icon 5.
        embed = ask_long_at(ref, "getembedsnapshot", row) ? &icons[odd ? 4 : 3] : &icons[odd ? 6 : 5];
    }
    juce::String nameOf(int row)
    {
        object *ref = box ? box->s_refobject : nullptr;
        symbol *s = ref && zgetfn(ref, gensym("getsnapshotname"))
                        ? (symbol *)object_method(ref, gensym("getsnapshotname"), (void *)(t_ptr_int)row)
                        : nullptr;
        return s ? juce::String::fromUTF8(s->s_name) : juce::String();
    }
    void getSectionItem(void *, int row, juce::Image &icon, juce::Image *second, juce::String &name,
                        juce::String &description) override
    {
        // "New..." goes out as the name with no icons, while a snapshot's name goes out as the
        // description below, with the name left empty.
        if (isNewRow(row)) {
            name = juce::String::fromUTF8(str_tr("New..."));
            return;
        }
        const juce::Image *state = nullptr, *embed = nullptr;
        stateIcons(row, state, embed);
        if (state)
            icon = *state;
        if (second && embed)
            *second = *embed;
        name = juce::String();
        description = nameOf(row);
    }
    // The rename label uses this font too, so the text looks the same in the editor as in the row.
    juce::Font getSectionItemFont(void *, int) override
    {
        return juce::Font(juce::String::fromUTF8(systemfontname()), 13.0f, juce::Font::italic);
    }
    juce::Colour getSectionItemTextColour(void *, int, bool) override
    {
        return named("plixwindow_posttext", juce::Colours::black);
    }
    juce::Colour getSectionItemBackgroundColour(void *, int row, bool selected) override
    {
        if (selected) {
            const juce::Colour c = named("inspector_selectedrow", juce::Colour(0xff9fc3ff));
            // Without focus the selection stays visible at half strength; m_focus repaints the
            // list to switch between the two.
            return focused() ? c : c.withMultipliedAlpha(0.5f);
        }
        return (row & 1) ? named("inspector_background", juce::Colours::white)
                         : named("refbar_stripe2", juce::Colour(0xfff2f2f2));
    }
    juce::Colour getSectionHeaderBackgroundColour(void *, bool) override
    {
        return named("inspector_background", juce::Colours::white);
    }
    juce::Colour getSectionHeaderTextColour(void *, bool) override
    {
        return named("plixwindow_posttext", juce::Colours::black);
    }
    int getRowHeight() override { return k_rowheight; }
    bool getSelectionIsCircular() override { return false; }
    bool getTopIsSelectable() override { return false; }

    bool paintSectionRowItem(void *s, int row, juce::Graphics &g, int w, int h, bool selected) override
    {
        juce::Image icon, second;
        juce::String text, description;
        getSectionItem(s, row, icon, &second, text, description);
        g.setColour(getSectionItemBackgroundColour(s, row, selected));   // the look fills the row with it
        look.paintRowItem(g, w, h, selected, (row & 1) != 0, getSectionItemFont(s, row), icon,
                          second.isValid() ? &second : nullptr, text, description, false);
        if (box && box->s_draggedrow >= 0) {
            g.setColour(juce::Colours::steelblue);
            // The line runs along the top of the row the dragged one would go before. With row 2
            // dragged and insertion index 2 nothing is drawn, since that would leave it where it
            // is.
            if (box->s_insertionindex == row && box->s_insertionindex != box->s_draggedrow)
                g.drawLine(0.0f, 1.0f, (float)w, 1.0f, 2.0f);
            else if (isNewRow(row) && box->s_insertionindex == row)
                g.drawLine(0.0f, (float)h - 1.0f, (float)w, (float)h - 1.0f, 2.0f);
        }
        return true;
    }
    bool paintSectionHeader(void *s, juce::Graphics &g, int w, int h, bool) override
    {
        g.fillAll(named("inspector_header_background", juce::Colour(0xffe4e4e4)));
        g.setColour(named("inspector_headerline", juce::Colour(0xffc0c0c0)));
        g.fillRect(0, 0, w, 1);
        g.setFont(juce::Font(juce::String::fromUTF8(systemfontname()), 15.0f, juce::Font::bold));
        g.setColour(named("plixwindow_posttext", juce::Colours::black));
        // Text starts 26 pixels in, so a narrower header has no room and would give a width of
        // zero or less.
        if (w > 26)
            g.drawText(getSectionHeaderName(s), 26, 0, w - 26, h, juce::Justification::centredLeft, true);
        return true;
    }

    void sectionItemClicked(void *s, int row, const juce::MouseEvent &e) override;
    /* On the name, a double click renames; on the icons its first click has done the work (a restore, an
       embed toggle) and the second would only start an edit nobody aimed at. */
    void sectionItemDoubleClicked(void *, int row, const juce::MouseEvent &e) override
    {
        if (!isNewRow(row) && box && snapshotlistview_clickzone(e.getMouseDownX()) == 2)
            object_method(box, gensym("renameselectedsnapshot"));
    }
    // The owner is told to refresh its commands even when nothing is selected, since commands may
    // depend on there being a selection. The first argument is unused, so callers here may pass
    // null for it.
    void selectedRowsChangedInSection(void *, int row) override
    {
        if (!box)
            return;
        if (row >= 0 && !isNewRow(row))
            box->s_lastselectedrow = row;
        send_owner(box, "refreshcommands");
    }
    void deleteKeyPressed(void *, int row) override
    {
        if (box && row >= 0 && !isNewRow(row))
            object_method(box, gensym("deleteselectedsnapshot"));
    }
    // Return on "New..." adds a snapshot; on a snapshot it sends the same message as a click on
    // its state icon.
    void returnKeyPressed(void *, int row) override
    {
        if (!box || row < 0)
            return;
        object_method(box, gensym(isNewRow(row) ? "addsnapshot" : "doubleclicked"));
    }
    // Besides describing the drag, this starts the reordering by recording s_draggedrow. Only the
    // first selected row counts, and "New..." cannot be dragged: it gives -1 and an empty
    // description.
    juce::String getSectionDragSourceDescription(void *, const juce::SparseSet<int> &rows) override
    {
        if (!box)
            return {};
        const long first = rows.size() > 0 ? (long)rows[0] : -1;
        box->s_draggedrow = first >= 0 && !isNewRow((int)first) ? first : -1;
        if (box->s_draggedrow < 0)
            return {};
        t_jdrag *d = jdrag_new();
        if (!d)
            return {};
        jdrag_addsource(d, (object *)box);
        return juce::String::fromUTF8(jdrag_tostring(d));
    }
    juce::Component *refreshComponentForSectionRow(void *, int row, bool selected, juce::Component *existing) override;

    void commitEdit(juce::Component *existing);
    void contextMenu(int row, const juce::MouseEvent &e);

private:
    PlixLookAndFeel look;
};

/* The in-place name editor: opens its editor once it sits in a row; when the editor closes, asks (from the
   message loop) for the row's edit to end, which commits the name. */
class SnapshotLabel : public juce::Label {
public:
    SnapshotLabel(juce::Component *listComponent, int leftIndent) : indent(leftIndent)
    {
        owner = listComponent;   // assigned: the safe pointer's constructor names its argument after a kernel type
        // A single or a double click opens the editor, and the last false means that losing focus
        // keeps the typed text instead of discarding it.
        setEditable(true, true, false);
        setColour(juce::Label::backgroundColourId, named("inspector_texteditor_background", juce::Colours::white));
        setColour(juce::TextEditor::highlightColourId, named("inspector_selection", juce::Colour(0xff9fc3ff)));
    }
    // JUCE calls this for changes anywhere up the parent chain, so opened makes sure the editor is
    // shown once only. The bounds are set first, so that the editor opens at its final size.
    void parentHierarchyChanged() override
    {
        juce::Label::parentHierarchyChanged();
        if (getParentComponent() && !opened) {
            opened = true;
            resized();
            showEditor();
        }
    }
    // Keeps the label off the icons whatever bounds it is given: in a row 200 wide and 24 high it
    // takes x 54, y 2, width 144 and height 20. setBounds calls resized again, and the comparison
    // is what ends that recursion.
    void resized() override
    {
        if (juce::Component *p = getParentComponent()) {
            const juce::Rectangle<int> want(indent, 2, p->getWidth() - indent - 2, p->getHeight() - 4);
            if (getBounds() != want)
                setBounds(want);
        }
        juce::Label::resized();
    }
    // The view's component, through which the box is found after editing; safe because the
    // component may be gone by then.
    juce::Component::SafePointer<juce::Component> owner;
    int indent;
    bool opened = false;

protected:
    void editorAboutToBeHidden(juce::TextEditor *) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SnapshotLabel)
};

// A list box that keeps the "New..." row out of the selection. It holds the model without owning
// it, so the model has to outlive it.
class SnapshotListBox : public HierarchicalListBox {
public:
    SnapshotListBox(SnapshotListBoxModel *m) : HierarchicalListBox(juce::String(), m), model(m) {}
    SnapshotListBoxModel *getModel() const override { return model; }
    void selectNext() override
    {
        const int next = getSelectedRow() + 1;
        void *s = nullptr;
        int r = -1;
        bool header = false;
        // With 3 snapshots, list rows 1 to 3 are snapshots and row 4 is "New...". Moving down from
        // row 3 finds index 3, equal to the count, and stops there.
        rowToSectionAndRow(next, &s, r, header);
        if (s && !header && model->isNewRow(r))
            return;
        HierarchicalListBox::selectNext();
    }
    void selectPrevious() override { HierarchicalListBox::selectPrevious(); }
    /* The "New..." row is never left selected: the last snapshot takes its place (none without one). */
    void fixSelection()
    {
        const int sel = getSelectedSnapshot();
        if (sel >= 0 && model->isNewRow(sel)) {
            const long n = snapshot_count(model->box);
            // Because the header is list row 0, list row n is the last snapshot, index n - 1.
            if (n > 0)
                selectRow((int)n, false, true);
            else
                deselectAllRows();
            // The selection is now a snapshot or empty, so this second pass goes straight on to
            // the notification below.
            fixSelection();
            return;
        }
        // Runs on every call, even if the selection did not move, so s_lastselectedrow and the
        // owner's commands follow each refresh.
        model->selectedRowsChangedInSection(getModel()->getSectionAtIndex(0), getSelectedSnapshot());
    }
    // Turns the list row into a snapshot index: list row 3 gives 2. No selection and the header
    // both give -1, while "New..." gives the snapshot count.
    int getSelectedSnapshot()
    {
        const int row = getSelectedRow();
        return row < 0 ? -1 : row - 1;
    }

private:
    SnapshotListBoxModel *model;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SnapshotListBox)
};

// What a view holds: it owns the model and the list and follows the mouse during a reordering
// drag. The list is built on the model, so the model is made first.
class SnapshotListViewComponent : public juce::Component {
public:
    explicit SnapshotListViewComponent(t_snapshotlistview *x) : model(std::make_unique<SnapshotListBoxModel>(x))
    {
        list = std::make_unique<SnapshotListBox>(model.get());
        model->list = list.get();
        list->setColour(juce::ListBox::backgroundColourId, juce::Colours::transparentBlack);
        addAndMakeVisible(*list);
        // Passing true includes events from nested children. The mouse is pressed on a row, not on
        // this component, so without it mouseDrag and mouseUp would miss the drag.
        addMouseListener(this, true);
    }
    ~SnapshotListViewComponent() override
    {
        removeMouseListener(this);
        list.reset();   // its rows (and the label in one) before the model they refer to
        model.reset();
    }
    void resized() override { list->setBounds(getLocalBounds()); }
    void mouseDrag(const juce::MouseEvent &e) override
    {
        t_snapshotlistview *x = model->box;
        if (!x || x->s_draggedrow < 0)
            return;
        // The event's position is relative to the child it started on, so it is converted to list
        // coordinates first.
        const juce::Point<int> p = e.getEventRelativeTo(list.get()).getPosition();
        const int flat = list->getInsertionIndexForPosition(p.x, p.y);
        void *s = nullptr;
        int r = -1;
        bool header = false;
        list->rowToSectionAndRow(flat, &s, r, header);
        // With 3 snapshots, list row 2 gives index 1, the "New..." row gives 3, a position past
        // the end gives 3, and the header gives 0.
        long index = s && !header ? r : (flat >= list->getNumRows() ? snapshot_count(x) : 0);
        if (index != x->s_insertionindex) {
            x->s_insertionindex = index;
            list->repaint();
        }
    }
    void mouseUp(const juce::MouseEvent &) override
    {
        t_snapshotlistview *x = model->box;
        if (!x || x->s_draggedrow < 0)
            return;
        const long target = snapshotlistview_droptarget(x->s_draggedrow, x->s_insertionindex);
        const long from = x->s_draggedrow;
        // Cleared before the move, so that a repaint the move causes no longer draws an insertion
        // line.
        x->s_draggedrow = x->s_insertionindex = -1;
        assert(target < 0 || (target != from && from >= 0));
        if (target >= 0 && x->s_refobject) {
            object *ref = x->s_refobject;
            // The move is made in the reference object's edit context, so the user can undo it.
            in_edit_context(ref, [&] {
                object_method(ref, gensym("movesnapshot"), (void *)(t_ptr_int)from, (void *)(t_ptr_int)target);
            });
            // The content is updated before the selection, which then follows the snapshot to its
            // new place; the + 1 steps over the header.
            list->updateContent();
            list->selectRow((int)target + 1, false, true);
        }
        list->fixSelection();
        list->repaint();
    }
    // Cuts the component off from its box, when the box is freed or a newer view takes over. The
    // model then reports no rows and ignores input.
    void forget() { model->box = nullptr; }
    SnapshotListBox *listBox() { return list.get(); }
    SnapshotListBoxModel *getModel() { return model.get(); }

private:
    std::unique_ptr<SnapshotListBoxModel> model;
    std::unique_ptr<SnapshotListBox> list;
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(SnapshotListViewComponent)
};

SnapshotListViewComponent *slv_component_of(t_snapshotlistview *x)
{
    return x && x->s_component ? x->s_component->getComponent() : nullptr;
}

/* The label's own rules have taken the text (return, focus loss) or kept the old one (escape); the edit ends
   once the editor is gone, from the message loop, where the row may delete the label. */
void SnapshotLabel::editorAboutToBeHidden(juce::TextEditor *)
{
    // The label may be deleted before the message loop runs the lambda, so the lambda captures a
    // copy of the safe pointer and not the label.
    juce::Component::SafePointer<juce::Component> o;
    o = owner;
    juce::MessageManager::callAsync([o] {
        auto *c = dynamic_cast<SnapshotListViewComponent *>(o.getComponent());
        t_snapshotlistview *x = c ? c->getModel()->box : nullptr;
        // Setting the attribute runs set_rowtoedit and refresh, which leads to
        // refreshComponentForSectionRow and from there to commitEdit. If the edit has already been
        // ended, the value is -1 and nothing is done.
        if (x && x->s_rowtoedit >= 0)
            object_attr_setlong(x, gensym("rowtoedit"), -1);
    });
}

void SnapshotListBoxModel::commitEdit(juce::Component *existing)
{
    const long row = editRow;
    // Cleared before the name is set, so a refresh caused by the rename does not commit the same
    // edit a second time.
    editRow = -1;
    auto *l = dynamic_cast<SnapshotLabel *>(existing);
    if (!box || !box->s_refobject || !l || row < 0)
        return;
    const juce::String text = l->getText();
    object *ref = box->s_refobject;
    // The row may have been deleted during the edit, and an unchanged name is not sent, so it adds
    // no empty undo step.
    if (row < snapshot_count(box) && text != nameOf((int)row))
        in_edit_context(ref, [&] {
            object_method(ref, gensym("setsnapshotname"), (void *)(t_ptr_int)row, gensym(text.toRawUTF8()));
        });
}

juce::Component *SnapshotListBoxModel::refreshComponentForSectionRow(void *, int row, bool selected,
                                                                     juce::Component *existing)
{
    if (existing && editRow >= 0 && existing == label.getComponent()) {
        // A refresh while the name is still being edited keeps the editor; once the edit is over (or the
        // row the label sits in is another's now) the name is committed and the label goes.
        if (box && box->s_rowtoedit == editRow && row == editRow)
            return existing;
        commitEdit(existing);
        delete existing;
        existing = nullptr;
    }
    // A component passed in belongs to this method, which must return it or delete it; rows not
    // being edited have none.
    if (existing) {
        delete existing;
        existing = nullptr;
    }
    assert(editRow == -1 || label.getComponent() != nullptr || existing == nullptr);
    // A label is made only for the row that is both wanted for editing and selected, so setting
    // rowtoedit on an unselected row opens nothing yet.
    if (!box || isNewRow(row) || box->s_rowtoedit != row || !selected || !list)
        return nullptr;
    juce::Component *owner = list->getParentComponent();
    auto *l = new SnapshotLabel(owner, k_nameindent);
    l->setFont(getSectionItemFont(nullptr, row));
    l->setText(nameOf(row), juce::dontSendNotification);
    // Both are recorded before the label is returned, so the next refresh recognises it as the
    // edit in progress. Its editor opens later, when the list box puts it into the row.
    label = l;
    editRow = row;
    return l;
}

// The horizontal zone decides first and the mouse button second, so the context menu opens only
// from the name; a right click on an icon acts like a left click.
void SnapshotListBoxModel::sectionItemClicked(void *, int row, const juce::MouseEvent &e)
{
    if (!box)
        return;
    if (isNewRow(row)) {
        object_method(box, gensym("addsnapshot"));
        return;
    }
    const int zone = snapshotlistview_clickzone(e.getMouseDownX());
    if (zone == 0) {
        object_method(box, gensym("doubleclicked"));
        return;
    }
    object *ref = box->s_refobject;
    // The embed icon toggles the snapshot directly on the reference object, without going through
    // the owner, so the list has to be repainted here.
    if (zone == 1) {
        if (ref) {
            const long embedded = ask_long_at(ref, "getembedsnapshot", row);
            object_method(ref, gensym("setembedsnapshot"), (void *)(t_ptr_int)row, (void *)(t_ptr_int)!embedded);
        }
        if (list)
            list->repaint();
        return;
    }
    if (e.mods.isPopupMenu()) {
        contextMenu(row, e);
        return;
    }
    // Written to the field and not through the attribute, so no refresh runs at this point.
    box->s_rowtoedit = -1;
    selectedRowsChangedInSection(nullptr, row);
}

void SnapshotListBoxModel::contextMenu(int row, const juce::MouseEvent &e)
{
    object *ref = box ? box->s_refobject : nullptr;
    if (!ref || !box->s_owner)
        return;
    // Read before the menu opens, because it decides whether entry 3 says embed or unembed.
    const bool embedded = ask_long_at(ref, "getembedsnapshot", row) != 0;
    symbol *texts[k_menucount];
    for (int i = 0; i < k_menucount; i++)
        texts[i] = gensym_tr(snapshotlistview_menutext(i, embedded));
    // The menu proxy asks the object it is given for its window ("getwind" answering it): the owner answers
    // with the window its view shows in, which for a sidebar is the window of the view it sits beside.
    object *view = box->s_owner;
    const juce::Point<int> at = e.getScreenPosition();
    // The menu runs its own loop: the box may go meanwhile, so it is looked up again afterwards.
    juce::Component::SafePointer<juce::Component> self;
    self = list ? list->getParentComponent() : nullptr;
    const long chosen = view ? jmenu_proxy_popup(k_menucount, texts, view, at.x, at.y) : -1;
    auto *c = dynamic_cast<SnapshotListViewComponent *>(self.getComponent());
    t_snapshotlistview *x = c ? c->getModel()->box : nullptr;
    if (!x || chosen < 0)
        return;
    // Indexed by the chosen entry: 3 sends "toggleembedsnapshot". These messages carry no row,
    // unlike the file entry below, which uses the row that was clicked.
    static const char *const messages[] = {"doubleclicked",        "snapshotselected",       "addsnapshot",
                                           "toggleembedsnapshot",  "renameselectedsnapshot", "deleteselectedsnapshot"};
    if (chosen < 6) {
        object_method(x, gensym(messages[chosen]));
        return;
    }
    if (chosen == 6 && x->s_refobject) {
        char name[MAX_PATH_CHARS] = "";
        short path = 0;
        // Zero means that name and path were filled in; anything else is taken as a snapshot
        // without a file.
        const long err = (long)(t_ptr_int)object_method(x->s_refobject, gensym("getfileinfo"), (void *)(t_ptr_int)row,
                                                        name, &path);
        if (err != 0) {
            // The message counts from 1, so row 0 is reported as snapshot 1.
            object_error((object *)x, "Show in File Manager: snapshot %d is kept in no file", row + 1);
            return;
        }
        // The workspace object is made for this one request and freed after it; a non-null answer
        // counts as failure.
        if (object *ws = (object *)object_new_typed(csym_nobox, gensym("workspace"), 0, nullptr)) {
            if (object_method(ws, gensym("revealinfinder"), (void *)(t_ptr_int)path, name) != nullptr)
                object_error((object *)x, "Show in File Manager: %s could not be shown", name);
            object_free(ws);
        }
    }
}

/* ---- the box ---- */

void refresh(t_snapshotlistview *x)
{
    if (SnapshotListViewComponent *c = slv_component_of(x)) {
        c->listBox()->updateContent();
        c->listBox()->fixSelection();
        c->listBox()->repaint();
    }
}

void box_repaint(t_snapshotlistview *x)
{
    if (SnapshotListViewComponent *c = slv_component_of(x))
        c->listBox()->repaint();
}

void newpatcherview(t_snapshotlistview *x, object *view)
{
    assert(systhread_ismainthread());
    if (!view)
        return;
    auto *c = new SnapshotListViewComponent(x);
    c->setVisible(true);
    object_method(view, csym_setcontainedcomponent, x, (juce::Component *)c);
    if (!c->getParentComponent()) {
        delete c;
        return;
    }
    // The earlier view's component is detached before the pointer is overwritten, since afterwards
    // the box could no longer reach it to clear its box pointer.
    if (SnapshotListViewComponent *old = slv_component_of(x))
        old->forget();
    *x->s_component = c;
    refresh(x);
}

// Nothing is needed when a view is freed, because the safe pointer becomes null when the component
// is deleted.
void nothing(t_snapshotlistview *, object *) {}

// The repaint follows the owner's work, so the rows are drawn with the state it leaves behind.
void forward(t_snapshotlistview *x, const char *msg)
{
    if (!x->s_owner)
        return;
    send_owner(x, msg);
    box_repaint(x);
}

void slv_m_doubleclicked(t_snapshotlistview *x) { forward(x, "doubleclicked"); }
// The owner knows several commands under longer names than the box does, so each handler pairs the
// box's message with the owner's.
void m_snapshotselected(t_snapshotlistview *x) { forward(x, "snapshotwindowsnapshot"); }
void m_addsnapshot(t_snapshotlistview *x) { forward(x, "snapshotwindowaddsnapshot"); }
void m_rename(t_snapshotlistview *x) { forward(x, "snapshotwindoweditsnapshot"); }
void m_toggleembed(t_snapshotlistview *x) { forward(x, "snapshotwindowtoggleembedsnapshot"); }
void m_delete(t_snapshotlistview *x) { forward(x, "deleteselectedsnapshot"); }

void m_focus(t_snapshotlistview *x, long on)
{
    x->s_focused = on ? 1 : 0;
    box_repaint(x);
}
void m_focusgained(t_snapshotlistview *x) { m_focus(x, 1); }
void m_focuslost(t_snapshotlistview *x) { m_focus(x, 0); }

void *slv_notify(t_snapshotlistview *x, symbol *s, symbol *msg, void *sender, void *data)
{
    // Without this, the next paint would ask a freed object for its snapshots. It comes before
    // jbox_notify, so the pointer is already null when the box handles the message.
    if (msg == csym_free && sender == x->s_refobject)
        x->s_refobject = nullptr;
    return jbox_notify(&x->s_box, s, msg, sender, data);
}

t_plixerr set_refobject(t_snapshotlistview *x, void *, long ac, atom *av)
{
    // No argument, or one that is not an object, sets null and so empties the list.
    object *o = ac > 0 && av && atom_gettype(av) == A_OBJ ? (object *)atom_getobj(av) : nullptr;
    // The same object again only refreshes: a name being edited stays in its editor.
    if (o != x->s_refobject)
        x->s_rowtoedit = -1;
    x->s_refobject = o;
    refresh(x);
    return PLIX_ERR_NONE;
}

// Starts or ends a rename: the refresh makes the label for the new row, or commits and deletes the
// present one. An empty value means -1.
t_plixerr set_rowtoedit(t_snapshotlistview *x, void *, long ac, atom *av)
{
    x->s_rowtoedit = ac > 0 && av ? (long)atom_getlong(av) : -1;
    refresh(x);
    return PLIX_ERR_NONE;
}

t_plixerr get_selected(t_snapshotlistview *x, void *, long *ac, atom **av)
{
    SnapshotListViewComponent *c = slv_component_of(x);
    return atom_answer_long(ac, av, c ? c->listBox()->getSelectedSnapshot() : -1);
}

// Setting 2 selects list row 3, and a negative or missing value clears the selection. An index
// equal to the snapshot count lands on "New...", which fixSelection moves to the last snapshot.
// Without a view nothing is remembered.
t_plixerr slv_set_selected(t_snapshotlistview *x, void *, long ac, atom *av)
{
    const long n = ac > 0 && av ? (long)atom_getlong(av) : -1;
    if (SnapshotListViewComponent *c = slv_component_of(x)) {
        if (n >= 0)
            c->listBox()->selectRow((int)n + 1, false, true);
        else
            c->listBox()->deselectAllRows();
        c->listBox()->fixSelection();
        c->listBox()->repaint();
    }
    return PLIX_ERR_NONE;
}

void *slv_new_method(symbol *, long argc, atom *argv)
{
    auto *d = static_cast<t_dictionary *>(object_dictionaryarg(argc, argv));
    if (!d || !s_class)
        return nullptr;
    auto *x = static_cast<t_snapshotlistview *>(object_alloc(s_class));
    if (!x)
        return nullptr;
    if (jbox_new(&x->s_box, 0x43, argc, argv) != PLIX_ERR_NONE) {
        object_free(x);
        return nullptr;
    }
    x->s_box.b_firstin = &x->s_box.b_ob;
    x->s_component = new juce::Component::SafePointer<SnapshotListViewComponent>();
    // Index 0 is a real row, so none has to be set as -1. This comes before
    // attr_dictionary_process, which would otherwise have its values overwritten.
    x->s_rowtoedit = x->s_draggedrow = x->s_insertionindex = x->s_lastselectedrow = -1;
    attr_dictionary_process(x, d);
    jbox_ready(&x->s_box);
    return x;
}

// The component belongs to the view and may live on, so it forgets the box before the box's memory
// goes.
void slv_free_method(t_snapshotlistview *x)
{
    if (SnapshotListViewComponent *c = slv_component_of(x))
        c->forget();
    jbox_free(&x->s_box);
    delete x->s_component;
    x->s_component = nullptr;
}

// An attribute the class does not accept is still owned here and is freed.
void slv_addattr(plixclass *c, object *a)
{
    if (a && class_addattr(c, a) != PLIX_ERR_NONE)
        object_free(a);
}

std::string sym_text(symbol *s)
{
    return s && s->s_name ? s->s_name : "";
}

} // namespace
} // namespace snapshot_listview

int snapshotlistview_menucount(void)
{
    return snapshot_listview::k_menucount;
}

// An index outside the table gives an empty string. Only entry 3 depends on embedded.
const char *snapshotlistview_menutext(int index, bool embedded)
{
    if (index == 3 && embedded)
        return "Unembed Snapshot";
    return index >= 0 && index < snapshot_listview::k_menucount ? snapshot_listview::k_menu[index] : "";
}

// x up to 41 is the state icon (0), 42 to 53 the embed icon (1), and from 54 on the name (2).
int snapshotlistview_clickzone(int x)
{
    return x < 42 ? 0 : x <= 53 ? 1 : 2;
}

// The insertion index is a gap counted with the dragged row still in place, so gaps after it shift
// down by one once it is taken out. Dragging 1 to gap 3 gives 2, and dragging 3 to gap 0 gives 0.
// Gaps 1 and 2 both leave row 1 where it is and give -1.
long snapshotlistview_droptarget(long dragged, long insertion)
{
    if (dragged < 0 || insertion < 0)
        return -1;
    const long target = insertion > dragged ? insertion - 1 : insertion;
    return target == dragged ? -1 : target;
}

HierarchicalListBox *snapshotlistview_listbox(object *o)
{
    using namespace snapshot_listview;
    SnapshotListViewComponent *c = slv_component_of(box_of(o));
    return c ? c->listBox() : nullptr;
}

// One line per snapshot, such as "current embedded Intro" or "- file Verse", then "New...". An
// empty string means no box or no reference object, while an object without snapshots still gives
// the last line.
std::string snapshotlistview_describe(object *o)
{
    using namespace snapshot_listview;
    t_snapshotlistview *x = box_of(o);
    if (!x || !x->s_refobject)
        return std::string();
    std::string out;
    const long n = snapshot_count(x);
    object *ref = x->s_refobject;
    for (long i = 0; i < n; i++) {
        const long current = ask_long(ref, "getcurrentsnapshot");
        out += current != i ? "-" : object_attr_getlong(ref, gensym("snapshotvalid")) ? "current" : "modified";
        out += ask_long_at(ref, "getembedsnapshot", i) ? " embedded " : " file ";
        out += sym_text((symbol *)object_method(ref, gensym("getsnapshotname"), (void *)(t_ptr_int)i));
        out += "\n";
    }
    return out + "New...\n";
}

void snapshotlistview_initclass(void)
{
    using namespace snapshot_listview;
    assert(systhread_ismainthread());
    if (s_class)
        return;
    plixclass *c = class_new("snapshotlistview", PLIX_METHOD(slv_new_method), PLIX_METHOD(slv_free_method),
                             (long)sizeof(t_snapshotlistview), nullptr, A_GIMME, 0);
    // slv_new_method depends on this flag: it looks for a dictionary among its arguments and gives
    // up without one.
    c->c_flags |= CLASS_FLAG_NEWDICTIONARY;
    jbox_initclass(c, 0);
    class_attr_addattr_parse(c, "patching_rect", "default", gensym("float64"), 0, "0. 0. 100. 100.");
    slv_addattr(c, attr_offset_new("fontname", csym_symbol, 0, nullptr, nullptr,
                               (long)offsetof(t_snapshotlistview, s_fontname)));
    slv_addattr(c, attr_offset_new("scrollpos", csym_float64, 0, nullptr, nullptr,
                               (long)offsetof(t_snapshotlistview, s_scrollpos)));
    slv_addattr(c, attr_offset_new("owner", csym_object, 0, nullptr, nullptr, (long)offsetof(t_snapshotlistview, s_owner)));
    // The setter is custom because a new object needs a refresh; reading goes through the offset.
    slv_addattr(c, attr_offset_new("refobject", csym_object, 0, nullptr, PLIX_METHOD(set_refobject),
                               (long)offsetof(t_snapshotlistview, s_refobject)));
    // Setting this attribute only stores the value; the focusgained and focuslost messages also
    // repaint.
    slv_addattr(c, attr_offset_new("focused", csym_char, 0, nullptr, nullptr,
                               (long)offsetof(t_snapshotlistview, s_focused)));
    // Has no field: both accessors work on the list box's own selection.
    slv_addattr(c, attribute_new("selectedsnapshot", csym_long, 0, PLIX_METHOD(get_selected), PLIX_METHOD(slv_set_selected)));
    slv_addattr(c, attr_offset_new("rowtoedit", csym_long, 0, nullptr, PLIX_METHOD(set_rowtoedit),
                               (long)offsetof(t_snapshotlistview, s_rowtoedit)));
    slv_addattr(c, attr_offset_new("draggedrow", csym_long, 0, nullptr, nullptr,
                               (long)offsetof(t_snapshotlistview, s_draggedrow)));
    slv_addattr(c, attr_offset_new("insertionindex", csym_long, 0, nullptr, nullptr,
                               (long)offsetof(t_snapshotlistview, s_insertionindex)));
    slv_addattr(c, attr_offset_new("lastselectedrow", csym_long, 0, nullptr, nullptr,
                               (long)offsetof(t_snapshotlistview, s_lastselectedrow)));
    class_addmethod(c, PLIX_METHOD(newpatcherview), "newpatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(nothing), "freepatcherview", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(nothing), "patcherview_vis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(nothing), "patcherview_invis", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(slv_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(slv_m_doubleclicked), "doubleclicked", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_snapshotselected), "snapshotselected", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_addsnapshot), "addsnapshot", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_rename), "renameselectedsnapshot", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_toggleembed), "toggleembedsnapshot", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_delete), "deleteselectedsnapshot", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_focusgained), "focusgained", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(m_focuslost), "focuslost", A_CANT, 0);
    class_register(csym_box, c);
    // Set last, as slv_new_method and box_of treat a null class as not ready.
    s_class = c;
}
