/*
** The colour cell and its relay (see ColorCustomComponent.h). The well and the popup call the relay from
** inside their own methods, so nothing of theirs is freed there: the private patcher (and the well in it)
** goes on a later turn of the main queue.
*/
#include "ui/dataview/cells/ColorCustomComponent.h"

#include "data/boxtext/boxtext.h"
#include "graphics/colour/jrgba.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/memory/sysmem.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/editing/edits/drop.h"
#include "ui/dataview/cells/CellRules.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"

#include <cassert>

namespace {

// Shows a colour or gradient as a swatch and edits it through a colour popup tied to a hidden well
// in a private patcher. A small relay object is attached to both, and its notify method turns
// their notices into calls on the cell, which writes values to the table between a begin and an
// end of change. setState brings the table's value back into the cell and into an open well. Table
// callbacks may delete the cell, so many methods test a SafePointer after calling out. Closing
// runs popup first, then well, then relay, because the earlier ones still send notices through the
// relay.
plixclass *s_proxyClass = nullptr;

void *proxy_notify(t_colorcomponentproxy *x, symbol *, symbol *msg, void *sender, void *data)
{
    ColorCustomComponent *cell = x->owner;
    // The cell clears owner before it frees the relay, so late notices end here.
    if (cell == nullptr)
        return nullptr;
    if (msg == gensym("colorchange")) {
        if (data != nullptr)
            cell->handleGradientColorChange(*static_cast<const t_fillspec *>(data), x->inTransaction != 0);
    } else if (msg == gensym("popuphiding")) {
        // The time lets popUpColourSelector ignore a click that comes just after the popup closed.
        x->lastHideTime = (int64_t) juce::Time::currentTimeMillis();
        cell->popupHiding();
    } else if (msg == gensym("colorwell_begintransaction")) {
        // While this flag is up, the well's own begin and end notices bracket the change, so
        // handleGradientColorChange sends values without opening a pair for each one.
        x->inTransaction = 1;
        cell->notifyBegin();
    } else if (msg == gensym("colorwell_endtransaction")) {
        cell->notifyEnd();
        // The relay is attached to the well too, so the class name is checked to make sure that it
        // is the popup that goes.
        x->inTransaction = 0;
    } else if (msg == csym_free && sender != nullptr && object_classname(sender) == gensym("colorpopup")) {
        x->popupFreed = 1;
        cell->popupObjectFreed();
    }
    return nullptr;
}

void proxy_clickinscreen(t_colorcomponentproxy *x)
{
    // The click screen sends this for a click elsewhere in the table; once the popup has announced
    // its free there is nothing left to hide.
    if (!x->popupFreed && x->owner != nullptr)
        x->owner->hidePopup();
}

void *proxy_new(void)
{
    return object_alloc(s_proxyClass);
}

// Nothing to release: owner is a back pointer to the cell, which owns the relay.
void proxy_free(t_colorcomponentproxy *) {}

} // namespace

void colorcomponentproxy_initclass(void)
{
    // Registers once; colorcomponentproxy_new calls this each time, so no start-up order is
    // needed.
    if (s_proxyClass != nullptr)
        return;
    plixclass *c = class_new("colorcomponentproxy", PLIX_METHOD(proxy_new), PLIX_METHOD(proxy_free),
                             (long) sizeof(t_colorcomponentproxy), nullptr, 0);
    class_addmethod(c, PLIX_METHOD(proxy_notify), "notify", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(proxy_clickinscreen), "clickinscreen", A_CANT, 0);
    class_register(csym_nobox, c);
    s_proxyClass = c;
}

t_colorcomponentproxy *colorcomponentproxy_new(ColorCustomComponent *owner)
{
    colorcomponentproxy_initclass();
    auto *x = static_cast<t_colorcomponentproxy *>(object_alloc(s_proxyClass));
    if (x != nullptr) {
        x->owner = owner;
        x->lastHideTime = 0;
        x->inTransaction = 0;
        x->popupFreed = 0;
    }
    return x;
}

ColorCustomComponent::ColorCustomComponent(DataViewComponent &table, long long optionValue, symbol *s)
    : DataTableComponent(table, optionValue, s)
{
    fill.f_gradient = 0;
    fill.f_color = { 1.0, 1.0, 1.0, 1.0 };
    // May be null when the allocation fails; the cell then still paints, but popUpColourSelector
    // does nothing.
    proxy = colorcomponentproxy_new(this);
}

ColorCustomComponent::~ColorCustomComponent()
{
    // The popup goes while the relay still knows its owner, so the popup's closing notices reach
    // the cell and an open change gets its end. freeWell needs the relay as well, to detach it
    // from the well.
    hidePopup();
    freeWell();
    if (proxy != nullptr) {
        proxy->owner = nullptr;
        object_free(proxy);
    }
}

void ColorCustomComponent::setState()
{
    auto *o = getOwner();
    if (o == nullptr)
        return;
    atom atoms[16];
    long count = 4;
    // On failure the cell keeps showing its previous colour or gradient.
    if (o->getSectionCellValues(section, row, column, &count, atoms) != 0)
        return;
    // Keeps the reads below inside the 16 atoms, whatever count the table reported.
    count = std::clamp(count, 0L, 16L);
    if (count >= 3) {
        // Three atoms mean an opaque colour: 1 0 0 gives red with alpha 1. One or two atoms that
        // are not a dictionary change nothing.
        const float a = count >= 4 ? (float) atom_getfloat(atoms + 3) : 1.0f;
        colour = juce::Colour::fromFloatRGBA((float) atom_getfloat(atoms), (float) atom_getfloat(atoms + 1),
                                             (float) atom_getfloat(atoms + 2), a);
        fill.f_color = { colour.getFloatRed(), colour.getFloatGreen(), colour.getFloatBlue(), colour.getFloatAlpha() };
    } else if (count == 1 && atom_gettype(atoms) == A_OBJ) {
        object *d = (object *) atom_getobj(atoms);
        if (d != nullptr && object_classname(d) == gensym("dictionary")) {
            fillspec_fromdictionary((struct _dictionary *) d, &fill);
            gradient = true;
        }
    }
    // The well exists only around an open popup; it then follows a value that changed in the
    // table.
    if (colourWell == nullptr)
        return;
    if (gradient) {
        object_method(colourWell, gensym("set"), &fill, 1L, 1L);
    } else if (count >= 3) {
        atom c[4];
        atom_setfloat(c, colour.getFloatRed());
        atom_setfloat(c + 1, colour.getFloatGreen());
        atom_setfloat(c + 2, colour.getFloatBlue());
        atom_setfloat(c + 3, colour.getFloatAlpha());
        object_attr_setvalueof(colourWell, gensym("color"), 4, c);
    }
}

// Sends the value without a begin or end of change, which is the caller's part. The colour member
// is not assigned here: setState alone does that, from what the table holds.
void ColorCustomComponent::handleColorChange(const t_jrgba &c)
{
    if (auto *o = getOwner()) {
        atom a[4];
        atom_setfloat(a, c.red);
        atom_setfloat(a + 1, c.green);
        atom_setfloat(a + 2, c.blue);
        atom_setfloat(a + 3, c.alpha);
        juce::Component::SafePointer<ColorCustomComponent> self;
    self = this;
        o->setSectionCellValues(section, row, column, 4, a);
        if (self != nullptr)
            repaint();
    }
}

void ColorCustomComponent::handleGradientColorChange(const t_fillspec &f, bool inTransaction)
{
    // Each call to the table below can run client code that deletes this cell, so self is tested
    // before a member is used again.
    juce::Component::SafePointer<ColorCustomComponent> self;
    self = this;
    if (gradient) {
        fill = f;
        // A change outside a transaction gets its own begin and end; inside one, the well's
        // notices have opened the pair already.
        if (!inTransaction)
            notifyBegin();
        if (self == nullptr)
            return;
        if (auto *o = getOwner()) {
            // A gradient travels as one object atom holding a dictionary, the form setState reads
            // back.
            auto *d = dictionary_new();
            fillspec_setdictionary(&fill, d);
            atom a;
            atom_setobj(&a, d);
            o->setSectionCellValues(section, row, column, 1, &a);
        }
        if (self == nullptr)
            return;
        if (!inTransaction)
            notifyEnd();
        if (self != nullptr)
            repaint();
        return;
    }
    if (inTransaction) {
        handleColorChange(f.f_color);
        return;
    }
    notifyBegin();
    if (self == nullptr)
        return;
    handleColorChange(f.f_color);
    if (self != nullptr)
        notifyEnd();
}

bool ColorCustomComponent::notifyBegin()
{
    // Several sources can ask for a begin; changeOpen lets the first one through, so the table
    // sees one begin for each end. It is set before the call, so a nested request is turned away
    // too.
    if (changeOpen)
        return false;
    auto *o = getOwner();
    if (o == nullptr)
        return false;
    changeOpen = true;
    o->notifyBeginChange(section, row, column);
    return true;
}

void ColorCustomComponent::notifyEnd()
{
    if (!changeOpen)
        return;
    // Cleared before the call, so that a popup closing in response does not send a second end.
    changeOpen = false;
    if (auto *o = getOwner())
        o->notifyEndChange(section, row, column);
}

void ColorCustomComponent::popupHiding()
{
    juce::Component::SafePointer<ColorCustomComponent> self;
    self = this;
    // The popup can close in the middle of a transaction; the change ends here, and a later end
    // notice finds changeOpen false and sends nothing.
    notifyEnd();
    if (self == nullptr)
        return;
    popupShowing = false;
    repaint();
    if (auto *o = getOwner()) {
        o->removeClickScreen();
        // Another cell may have taken over the record since, so it is cleared only while it names
        // this one.
        if (o->getColourPopupCell() == this)
            o->clearColourPopupCell();
    }
    freeWell();
}

void ColorCustomComponent::popupObjectFreed()
{
    // The popup is on its way out by itself; forgetting it keeps hidePopup from freeing it a
    // second time.
    colourPopup = nullptr;
}

void ColorCustomComponent::hidePopup()
{
    if (object *p = colourPopup) {
        // Cleared before the free, because the notices sent during it come back into this cell,
        // and a nested hidePopup must find nothing to free.
        colourPopup = nullptr;
        object_free(p);   // sends "popuphiding" and "free" to the relay
        if (auto *o = getOwner())
            if (o->getColourPopupCell() == this)
                o->clearColourPopupCell();
    }
    // Runs without a popup as well, so the click screen never stays behind.
    if (auto *o = getOwner())
        o->removeClickScreen();
}

void ColorCustomComponent::ownerClosing(bool)
{
    hidePopup();
}

void ColorCustomComponent::freeWell()
{
    // The well may be the sender of the notice that got here: its patcher goes on a later turn.
    object *p = privatePatcher;
    privatePatcher = nullptr;
    // Detached now, though the well lives until the later turn, so the relay hears nothing more
    // from it.
    if (colourWell != nullptr && proxy != nullptr)
        object_detach_byptr(proxy, colourWell);
    colourWell = nullptr;
    if (p == nullptr)
        return;
    if (juce::MessageManager::getInstanceWithoutCreating() != nullptr)
        juce::MessageManager::callAsync([p] { object_free(p); });
    else
        object_free(p);
}

void ColorCustomComponent::popUpColourSelector()
{
    auto *o = getOwner();
    if (o == nullptr || proxy == nullptr)
        return;
    // A popup hidden at 10000 ms makes a click at 10300 do nothing, while one at 10500 opens it
    // again; otherwise the click that closes the popup would reopen it. The test has to come
    // before hidePopup, which itself renews the time.
    if ((int64_t) juce::Time::currentTimeMillis() - proxy->lastHideTime < 500)
        return;
    if (class_findbyname(csym_nobox, gensym("colorpopup")) == nullptr) {
        object_error(nullptr, "data view: the colour popup is not available yet");
        return;
    }
    // Clears what an earlier opening left, since the fields below hold one popup and one patcher.
    hidePopup();
    freeWell();
    t_dictionary *d = dictionary_sprintf("@defrect 0 0 100 100 @noedit 1");
    if (d == nullptr)
        return;
    atom a;
    atom_setobj(&a, d);
    privatePatcher = (object *) object_new_typed(csym_nobox, csym_jpatcher, 1, &a);
    // The dictionary only describes the new patcher, so it is freed whether or not the patcher was
    // made.
    object_free(d);
    if (privatePatcher == nullptr)
        return;
    // The popup needs a well to work on, so a hidden one is made outside the visible area. An
    // empty cell symbol falls back to the attribute name "color".
    colourWell = newobject_sprintf(privatePatcher,
                                   "@plixclass colorwell @patching_rect -100 -100 10 10 @colorattrname %s @bgcolor 0 0 0 1 "
                                   "@preview default @captiontext \"\" @draggable 0 @dragrole color @isfillattr %ld "
                                   "@hidden 1",
                                   getSymbol()->s_name[0] ? getSymbol()->s_name : "color", gradient ? 1L : 0L);
    if (colourWell == nullptr) {
        freeWell();
        return;
    }
    object_attach_byptr_register(proxy, colourWell, csym_nobox);
    // From here on each failure must take the click screen away again, as the branch for a missing
    // popup does.
    o->addClickScreen((object *) proxy);
    if (gradient) {
        // The well gets the cell's present value before the popup is built on it.
        object_method(colourWell, gensym("set"), &fill, 1L, 1L);
    } else {
        atom c[4];
        atom_setfloat(c, colour.getFloatRed());
        atom_setfloat(c + 1, colour.getFloatGreen());
        atom_setfloat(c + 2, colour.getFloatBlue());
        atom_setfloat(c + 3, colour.getFloatAlpha());
        object_attr_setvalueof(colourWell, gensym("color"), 4, c);
    }
    atom args[3];
    atom_setobj(&args[0], colourWell);
    atom_setlong(&args[1], 0);
    atom_setlong(&args[2], gradient ? 8L : 0L);
    colourPopup = (object *) object_new_typed(csym_nobox, gensym("colorpopup"), 3, args);
    if (colourPopup == nullptr) {
        o->removeClickScreen();
        freeWell();
        return;
    }
    object_attach_byptr_register(proxy, colourPopup, csym_nobox);
    const auto r = getScreenBounds().toDouble();
    double rect[4] = { r.getX(), r.getY(), r.getWidth(), r.getHeight() };
    object_method(colourPopup, gensym("show"), o->getPatcherView(), o->getPatcherView(), rect);
    // The relay outlives each popup, so the mark left by the last one is reset, or clicks on the
    // screen would no longer close the new one.
    proxy->popupFreed = 0;
    o->setColourPopupCell(this);
    changeOpen = false;
    popupShowing = true;
    repaint();
}

void ColorCustomComponent::mouseDown(const juce::MouseEvent &)
{
    auto *o = getOwner();
    if (o != nullptr && o->isMenuOpen())
        inputAttemptWhenModal();
}

void ColorCustomComponent::mouseUp(const juce::MouseEvent &e)
{
    // Reset before the early return, so the next press can start a drag again.
    dragStarted = false;
    // The popup opens on release and not on press, which leaves a press free to become a colour
    // drag.
    if (e.mouseWasDraggedSinceMouseDown())
        return;
    auto *o = getOwner();
    if (o != nullptr && o->isMenuOpen()) {
        inputAttemptWhenModal();
        return;
    }
    juce::Component::SafePointer<ColorCustomComponent> self;
    self = this;
    notifyClicked();
    if (self != nullptr)
        popUpColourSelector();
}

bool ColorCustomComponent::returnKeyPressed()
{
    popUpColourSelector();
    return true;
}

juce::Image ColorCustomComponent::createColorBox()
{
    // At least 1, because an image needs a non-zero size even while the cell has no height.
    const int side = std::max(1, getHeight());
    juce::Image image(juce::Image::ARGB, side, side, true);
    {
        // The inner scope ends the graphics context before the image's alpha is changed, so all
        // drawing has reached the pixels by then.
        juce::Graphics g(image);
        g.setColour(colour);
        g.fillRect(0, 0, side, side);
        g.setColour(juce::Colours::black);
        g.drawRect(0, 0, side, side, 1);
    }
    image.multiplyAllAlphas(0.9f);
    return image;
}

void ColorCustomComponent::mouseDrag(const juce::MouseEvent &e)
{
    // dragStarted allows one drag for each press, though this method runs on every move. Gradients
    // are not dragged, as the text carries a single colour.
    if (!e.mouseWasDraggedSinceMouseDown() || gradient || dragStarted)
        return;
    auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
    if (container == nullptr)
        return;
    const char *text = jdrag_color_tostring(getSymbol(), colour.getFloatRed(), colour.getFloatGreen(),
                                            colour.getFloatBlue(), colour.getFloatAlpha());
    if (text == nullptr)
        return;
    const juce::Image box = createColorBox();
    // Puts the box where the cell's left edge was: a press at (12, 5) gives the offset (-12, -5)
    // from the pointer.
    const juce::Point<int> offset(-e.getMouseDownX(), -e.getMouseDownY());
    container->startDragging(juce::String::fromUTF8(text), this, juce::ScaledImage(box), true, &offset, &e.source);
    dragStarted = true;
}

bool ColorCustomComponent::isInterestedInDragSource(const SourceDetails &d)
{
    t_jdrag *drag = jdrag_fromstring(d.description.toString().toRawUTF8());
    if (drag == nullptr)
        return false;
    jdrag_clearactions(drag);
    return jdrag_matchdragrole(drag, gensym("attribute")) || jdrag_matchdragrole(drag, gensym("color"));
}

void ColorCustomComponent::itemDragEnter(const SourceDetails &)
{
    dropHighlight = true;
    repaint();
}

void ColorCustomComponent::itemDragExit(const SourceDetails &)
{
    dropHighlight = false;
    repaint();
}

void ColorCustomComponent::itemDropped(const SourceDetails &d)
{
    juce::Component::SafePointer<ColorCustomComponent> self;
    self = this;
    t_jdrag *drag = jdrag_fromstring(d.description.toString().toRawUTF8());
    // Only a drag with the colour role and without the attribute role sets the cell; others just
    // end the highlight.
    if (drag != nullptr && !jdrag_matchdragrole(drag, gensym("attribute")) && jdrag_matchdragrole(drag, gensym("color"))) {
        // The colour is read from the dragged object's own attribute, not from the drag text.
        object *source = jdrag_getobject(drag, 0);
        long ac = 0;
        atom *av = nullptr;
        if (source != nullptr && object_attr_getvalueof(source, gensym("color"), &ac, &av) == PLIX_ERR_NONE && ac > 0) {
            t_jrgba c {};
            if (atoms_to_jrgba(ac, av, &c) == PLIX_ERR_NONE) {
                notifyBegin();
                if (self != nullptr)
                    handleColorChange(c);
                if (self != nullptr)
                    notifyEnd();
            }
        }
        // The attribute call allocated these atoms for the caller. They are a local matter, so
        // they are freed even when the cell was deleted meanwhile.
        if (av != nullptr)
            sysmem_freeptr(av);
    }
    if (self == nullptr)
        return;
    dropHighlight = false;
    repaint();
}

void ColorCustomComponent::paint(juce::Graphics &g)
{
    const auto swatch = dataCellSwatch(getWidth(), getHeight());
    const float s = swatch.getWidth(), h = swatch.getHeight();
    if (gradient) {
        juce::FillType ft;
        jgraphics_filltype_from_fillspec(&fill, swatch.getX(), swatch.getY(), s, h, &ft);
        g.setFillType(ft);
    } else if (colour.getFloatAlpha() != 1.0f) {
        // A translucent colour is shown over black and over white, split along the diagonal. The
        // gradient's two points lie close together around the centre, which makes the edge nearly
        // hard: with s = 100 and h = 14 they are (53.86, 9) and (54.14, 11), black at the upper
        // left.
        const float cx = 0.5f * s + 4.0f, cy = 0.5f * h + 3.0f;
        g.setGradientFill(juce::ColourGradient(juce::Colours::black.overlaidWith(colour), cx - 0.01f * h, cy - 0.01f * s,
                                               juce::Colours::white.overlaidWith(colour), cx + 0.01f * h, cy + 0.01f * s,
                                               false));
    } else {
        g.setColour(colour);
    }
    g.fillRoundedRectangle(swatch, 0.5f * h);
    // The drop highlight takes precedence over the open-popup outline, and both are drawn twice as
    // thick as the normal one.
    if (dropHighlight) {
        g.setColour(PlixLookAndFeel::interfaceColour("patcher_box_selection"));
        g.drawRoundedRectangle(swatch, 0.5f * h, 2.0f);
    } else if (popupShowing) {
        g.setColour(PlixLookAndFeel::interfaceColour("text_editingcolor"));
        g.drawRoundedRectangle(swatch, 0.5f * h, 2.0f);
    } else {
        g.setColour(PlixLookAndFeel::interfaceColour("plixwindow_posttext"));
        g.drawRoundedRectangle(swatch, 0.5f * h, 1.0f);
    }
    DataTableComponent::paint(g);
}
