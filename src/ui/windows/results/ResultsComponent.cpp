/*
** The results list's components (ResultsComponent.h).
** Invariants: main thread only (asserted); each row owns its preview and deletes it with itself; a drag
** starts at most once per press; the menu texts the controller allocates are freed here, once.
*/
#include "ui/windows/results/ResultsComponent.h"

#include "graphics/fonts/jfont.h"
#include "graphics/jgraphics_types.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/hashtab.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/editing/edits/drop.h"
#include "patcher/patcher_boxes.h"
#include "ui/services/popup/DarkStylePopupMenu.h"
#include "ui/services/preview/PreviewComponent.h"

#include <cassert>
#include <cstdio>
#include <cstring>

namespace {

juce::Colour juceColour(const t_jrgba &c)
{
    // Components run from 0 to 1; adding 0.5 before the cast rounds to nearest, so 0.5 gives 128.
    // The clamp comes before the narrowing, so 1.2 ends at 255 and -0.2 at 0 instead of wrapping
    // round.
    auto byte = [](double v) { return (juce::uint8)juce::jlimit(0, 255, (int)(v * 255.0 + 0.5)); };
    return juce::Colour(byte(c.red), byte(c.green), byte(c.blue), byte(c.alpha));
}

} // namespace

/* ---- the model ---- */

Results::Results(object *c, t_jbox *b, ResultsComponent *o) : controller(c), box(b), owner(o) {}

// The table is made by the first slow look-up, so it may still be null here. Its values are
// symbols from gensym, which this object does not own.
Results::~Results()
{
    if (selectors)
        hashtab_chuck(selectors);
}

symbol *Results::makeSelector(const char *base)
{
    // The selectors a painted row asks, kept at hand: looking each up costs two hash look-ups a call.
    for (Fast &f : fast)
        if (std::strcmp(f.base, base) == 0)
            return f.full ? f.full : (f.full = makeSelectorSlow(base));
    return makeSelectorSlow(base);
}

// Builds the full selector as prefix, underscore, base: prefix "files" and base "count" give
// "files_count", and without a box or prefix the result is "_count". The result is stored under
// the base name, so a prefix changed later does not alter a selector already built.
symbol *Results::makeSelectorSlow(const char *base)
{
    symbol *key = gensym(base);
    if (!selectors)
        selectors = hashtab_new(0);
    symbol *full = nullptr;
    if (hashtab_lookupsym(selectors, key, &full) == PLIX_ERR_NONE && full)
        return full;
    symbol *prefix = box ? object_attr_getsym(&box->b_ob, gensym("prefix")) : nullptr;
    char name[512];
    std::snprintf(name, sizeof name, "%s_%s", prefix && prefix->s_name ? prefix->s_name : "", base);
    full = gensym(name);
    hashtab_storesym(selectors, key, full);
    return full;
}

// The count starts at 0, so a controller that writes nothing yields an empty list. A negative
// count also becomes 0, and a count beyond the int range is capped.
int Results::getNumRows()
{
    if (!controller)
        return 0;
    long count = 0;
    object_method(controller, makeSelector("count"), &count);
    return count > 0 ? (int)juce::jmin<long>(count, 0x7fffffff) : 0;
}

void Results::getItem(int row, bool selected, juce::Image &image, juce::String &text)
{
    image = juce::Image();
    text = {};
    if (!controller)
        return;
    char *item = nullptr;
    char freeit = 0;
    // The two null arguments are outputs not asked for here, which is why the image stays empty.
    // The controller sets freeit when the text is handed over to the caller; the text is copied
    // into the String before it is freed.
    object_method(controller, makeSelector("getitem"), (t_atom_long)row, (t_atom_long)(selected ? 1 : 0), &item,
                  nullptr, nullptr, &freeit);
    if (item) {
        text = juce::String::fromUTF8(item);
        if (freeit)
            sysmem_freeptr(item);
    }
}

// Painting and clicking both ask this, so the arrows and the area that reacts to them appear for
// the same rows. The answer is 0 without a controller.
long Results::submenuCount(int row)
{
    long n = 0;
    if (controller)
        object_method(controller, makeSelector("itemsubmenucount"), (t_atom_long)row, &n);
    return n;
}

void Results::paintListBoxItem(int row, juce::Graphics &g, int width, int height, bool selected)
{
    paintListBoxItemInternal(row, g, 0, width, height, selected);
}

// The left argument is the width taken by the row's preview, 0 without one; it shifts the text,
// while background and frame span the full row.
void Results::paintListBoxItemInternal(int row, juce::Graphics &g, int left, int width, int height, bool selected)
{
    assert(systhread_ismainthread());
    // These defaults hold when the controller is missing or leaves them alone: no background, no
    // frame, black text.
    t_jrgba bg = {0, 0, 0, 0}, frame = {0, 0, 0, 0}, fg = {0, 0, 0, 1};
    if (controller)
        object_method(controller, makeSelector("itemcolors"), (t_atom_long)row, (t_atom_long)(selected ? 1 : 0), &bg,
                      &frame, &fg);
    juce::Image image;
    juce::String text;
    getItem(row, selected, image, text);
    g.fillAll(juceColour(bg));
    const juce::Colour frameColour = juceColour(frame);
    if (frameColour.getAlpha() != 0) {
        g.setColour(frameColour);
        g.drawRect(0, 0, width, height, 2);
    }
    g.setColour(juceColour(fg));
    int indent = 5;
    if (submenuCount(row) != 0) {
        // A pair of arrows, one up and one down, around the middle of the row. At height 22 the
        // middle is 11, so they span y 5 to 9 and 13 to 17, at x 7 to 13. That lies within the 14
        // pixels listBoxItemClicked tests, so the two must change together.
        const float m = (float)height * 0.5f;
        juce::Path p;
        p.addTriangle(10.0f, m - 6.0f, 7.0f, m - 2.0f, 13.0f, m - 2.0f);
        p.addTriangle(10.0f, m + 6.0f, 7.0f, m + 2.0f, 13.0f, m + 2.0f);
        g.fillPath(p);
        indent = 20;
    }
    g.setFont(rowFont());
    g.drawText(text, indent + left, 0, width - indent - left, height, juce::Justification::centredLeft, true);
}

juce::Font Results::rowFont()
{
    // Made again only when the box's font changes: making a font costs more than painting a row.
    symbol *fontname = box ? jbox_get_fontname(box) : nullptr;
    const double fontsize = box ? jbox_get_fontsize(box) : 0.0;
    // Symbols are unique per name, so comparing pointers compares names. The separate flag forces
    // the first build even if the box's name and size equal the stored values.
    if (!fontMade || fontname != fontName || fontsize != fontSize) {
        font = jfont_make_juce(fontname && fontname->s_name ? fontname->s_name : "", false, false, 14.0);
        if (fontsize > 0.0)
            font = font.withPointHeight((float)fontsize);
        fontName = fontname;
        fontSize = fontsize;
        fontMade = true;
    }
    return font;
}

// The list hands over the component it used for this slot and expects one back, so a component of
// another type must be deleted here. A row component is reused with its preview, and setRow points
// that preview at the new row's file.
juce::Component *Results::refreshComponentForRow(int row, bool selected, juce::Component *existing)
{
    assert(systhread_ismainthread());
    if (auto *rc = dynamic_cast<ResultsRowComponent *>(existing)) {
        rc->setRow(row);
        rc->setSelected(selected);
        return rc;
    }
    delete existing;
    juce::Component *preview = nullptr;
    // The preview stays null if the controller gives none; otherwise the new row takes ownership
    // of it.
    if (controller)
        object_method(controller, makeSelector("previewcomponent"), (t_atom_long)row, &preview);
    auto *rc = new ResultsRowComponent(*this, preview);
    rc->setRow(row);
    rc->setSelected(selected);
    return rc;
}

void Results::listBoxItemClicked(int row, const juce::MouseEvent &e)
{
    if (e.x <= 14 && submenuCount(row) != 0 && box)
        object_method(&box->b_ob, gensym("popup"), makeSelector("itemsubmenupopup"), (t_atom_long)row);
}

void Results::listBoxItemDoubleClicked(int, const juce::MouseEvent &) {}

void Results::selectedRowsChanged(int lastRow)
{
    // A last row of -1 means the selection became empty, so clearing it, as updateList does, tells
    // the controller nothing.
    if (lastRow != -1 && controller)
        object_method(controller, makeSelector("itemselected"), (t_atom_long)lastRow);
}

// Builds one description from the selected rows. The drag is made at the first row that yields an
// object: if rows 2, 5 and 7 are selected and 2 yields none, it holds the objects of 5 and 7. An
// empty string means there is nothing to drag, and mouseDrag then starts no drag.
juce::var Results::getDragSourceDescription(const juce::SparseSet<int> &rows)
{
    if (!controller)
        return juce::String();
    t_jdrag *drag = nullptr;
    for (int n = 0; n < rows.size(); ++n) {
        object *o = nullptr;
        object_method(controller, makeSelector("getdrag"), (t_atom_long)rows[n], &o);
        if (!o)
            continue;
        if (!drag)
            drag = jdrag_new();
        jdrag_addsource(drag, o);
    }
    if (!drag)
        return juce::String();
    const char *text = jdrag_tostring(drag);
    return juce::String::fromUTF8(text ? text : "");
}

void ResultsComponent::dragOperationStarted(const juce::DragAndDropTarget::SourceDetails &)
{
    // The method is looked up first because a controller need not have it. The 0 sent here is
    // paired with the 1 sent when the drag ends.
    object *c = model.getController();
    if (c && zgetfn(c, gensym("enableclickscreen")))
        object_method(c, gensym("enableclickscreen"), (t_atom_long)0);
}

void ResultsComponent::dragOperationEnded(const juce::DragAndDropTarget::SourceDetails &)
{
    object *c = model.getController();
    if (c && zgetfn(c, gensym("enableclickscreen")))
        object_method(c, gensym("enableclickscreen"), (t_atom_long)1);
}

juce::StringArray Results::contextMenuItems(int row)
{
    juce::StringArray items;
    if (!controller)
        return items;
    long count = 0;
    symbol **texts = nullptr;
    object_method(controller, makeSelector("getcontextmenu"), (t_atom_long)row, &count, &texts);
    // A null text still adds an empty entry, because an item's position becomes its menu number
    // and skipping one would shift those after it.
    for (long i = 0; texts && i < count; i++)
        items.add(texts[i] && texts[i]->s_name ? juce::String::fromUTF8(texts[i]->s_name) : juce::String());
    // The array is freed here, but not the symbols it points to.
    if (texts)
        sysmem_freeptr(texts);
    return items;
}

void Results::contextualMenu(int row, const juce::MouseEvent &e)
{
    const juce::StringArray items = contextMenuItems(row);
    if (items.isEmpty())
        return;
    DarkStylePopupMenu menu;
    // Numbers start at 1 because the menu returns 0 when dismissed. The controller receives this
    // number, so its first item arrives as 1.
    for (int i = 0; i < items.size(); i++)
        menu.addItem(i + 1, items[i], true, false);
    const juce::Point<int> at = e.getScreenPosition();
    juce::Component::SafePointer<ResultsComponent> alive;
    alive = owner;
    const int chosen = menu.showMenu(juce::PopupMenu::Options().withTargetScreenArea({at.x, at.y, 1, 1}));
    // The owner may be deleted while the menu is open, and this model, its member, goes with it.
    // The pointer is therefore tested before the controller member is read.
    if (chosen > 0 && alive != nullptr && controller)
        object_method(controller, makeSelector("contextmenu"), (t_atom_long)row, (t_atom_long)chosen);
}

/* ---- a row ---- */

ResultsRowComponent::ResultsRowComponent(Results &m, juce::Component *p) : model(m), preview(p)
{
    if (preview)
        addAndMakeVisible(preview.get());
}

ResultsRowComponent::~ResultsRowComponent() = default;

void ResultsRowComponent::setRow(int r)
{
    row = r;
    if (!preview)
        return;
    char *filename = nullptr;
    if (object *c = model.getController())
        object_method(c, model.makeSelector("rowfilename"), (t_atom_long)row, &filename);
    // The preview gets its file through its component ID, so the ID must be set before
    // initializePreview. Without a filename it is cleared, so that a reused row does not keep the
    // previous file.
    preview->setComponentID(filename ? juce::String::fromUTF8(filename) : juce::String());
    if (auto *p = dynamic_cast<PreviewComponent *>(preview.get()))
        p->initializePreview();
}

void ResultsRowComponent::resized()
{
    // A square with a one pixel margin: a row 22 high gets a preview of 20 by 20.
    if (preview)
        preview->setBounds(1, 1, getHeight() - 2, getHeight() - 2);
}

void ResultsRowComponent::paint(juce::Graphics &g)
{
    model.paintListBoxItemInternal(row, g, preview ? preview->getWidth() : 0, getWidth(), getHeight(), selected);
}

void ResultsRowComponent::mouseEnter(const juce::MouseEvent &)
{
    if (object *c = model.getController())
        object_method(c, model.makeSelector("displayinfo"), (t_atom_long)row);
}

void ResultsRowComponent::mouseExit(const juce::MouseEvent &) {}

void ResultsRowComponent::mouseDown(const juce::MouseEvent &e)
{
    assert(systhread_ismainthread());
    // The second press of a double click ends here, so it neither opens the submenu nor touches
    // the selection again.
    if (e.getNumberOfClicks() > 1) {
        if (object *c = model.getController())
            object_method(c, model.makeSelector("itemdblclick"), (t_atom_long)row);
        return;
    }
    if (e.mods.isPopupMenu()) {
        model.contextualMenu(row, e);
        return;
    }
    // The click may open a popup or run other code that deletes this row, so no member is used
    // afterwards until the pointer has been checked.
    juce::Component::SafePointer<ResultsRowComponent> self;
    self = this;
    model.listBoxItemClicked(row, e);
    if (self == nullptr)
        return;
    // False marks this as a press, not a release: pressing a row that is already part of a
    // multiple selection keeps the others selected, so they can be dragged together.
    if (ResultsComponent *o = model.getOwner())
        o->getListBox().selectRowsBasedOnModifierKeys(row, e.mods, false);
}

void ResultsRowComponent::mouseDrag(const juce::MouseEvent &e)
{
    // Moves too small to count as a drag are ignored, and once a drag has started the flag blocks
    // another until the button is released.
    if (dragStarted || !e.mouseWasDraggedSinceMouseDown())
        return;
    ResultsComponent *o = model.getOwner();
    // Asked before the description is made: making it empties the one drag description, the live one too.
    if (!o || o->isDragAndDropActive())
        return;
    juce::ListBox &list = o->getListBox();
    const juce::SparseSet<int> rows = list.getSelectedRows();
    if (rows.isEmpty())
        return;
    const juce::var description = model.getDragSourceDescription(rows);
    if (description.toString().isEmpty())
        return;
    dragStarted = true;
    // The event is converted because the list expects positions in its own coordinates, not the
    // row's. The last argument lets the drag leave this window.
    list.startDragAndDrop(e.getEventRelativeTo(&list), rows, description, true);
}

void ResultsRowComponent::mouseUp(const juce::MouseEvent &) { dragStarted = false; }

/* ---- the component ---- */

ResultsComponent::ResultsComponent(object *controller, t_jbox *box, bool multiselect)
    : model(controller, box, this), listBox({}, &model)
{
    listBox.setColour(juce::ListBox::backgroundColourId, juce::Colour(0x00000000));
    listBox.setMultipleSelectionEnabled(multiselect);
    listBox.setRowHeight(22);
    addAndMakeVisible(listBox);
}

// The list keeps a plain pointer to the model, so it is cleared before the members are destroyed.
ResultsComponent::~ResultsComponent() { listBox.setModel(nullptr); }

void ResultsComponent::resized() { listBox.setBounds(getLocalBounds()); }

void ResultsComponent::updateList()
{
    assert(systhread_ismainthread());
    // Cleared before the content is updated, so old row numbers do not select unrelated rows in
    // the new list.
    listBox.deselectAllRows();
    listBox.updateContent();
    listBox.scrollToEnsureRowIsOnscreen(0);
    repaint();
}

void ResultsComponent::pop(symbol *selector, int row)
{
    object *c = model.getController();
    if (!c || !selector)
        return;
    // The row's position is relative to the list and is then turned into screen coordinates, sent
    // as x, y, width, height. The array lives on the stack, so it is valid only during the call.
    const juce::Rectangle<int> r = listBox.getRowPosition(row, true);
    const juce::Point<int> origin = listBox.localPointToGlobal(r.getPosition());
    double rect[4] = {(double)origin.x, (double)origin.y, (double)r.getWidth(), (double)r.getHeight()};
    object_method(c, selector, (t_atom_long)row, rect);
}

// Row -1 clears the selection; other rows follow the modifier keys as a mouse press would.
void ResultsComponent::setSelected(int row, juce::ModifierKeys mods)
{
    if (row == -1)
        listBox.deselectAllRows();
    else
        listBox.selectRowsBasedOnModifierKeys(row, mods, false);
}
