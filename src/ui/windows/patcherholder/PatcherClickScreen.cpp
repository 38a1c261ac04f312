/*
** The patcher holder popup's click screen (see PatcherClickScreen.h).
*/
#include "ui/windows/patcherholder/PatcherClickScreen.h"

#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/services/input/PlixInputCodes.h"
#include "ui/services/menus/jm.h"
#include "ui/windows/patcherholder/PrototypeButtonComponent.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace {

// Covers a patcher's canvas with a layer that takes the mouse and keys in place of the boxes and
// asks the client what each event means. Moves and keys choose a tracked box, which paint outlines
// and captions; presses are handed to the box, close the popup or, on empty canvas, drag the
// window. Client questions go through ask, whose answer is read by type and value: a symbol is a
// caption, an object the next box to track, and for clicks -1 means hand over and 1 means close.
// Mouse handlers find the box beneath the layer with boxUnderMouse.
constexpr juce::uint32 kClickScreenKeyQuietMs = 100;

juce::Font clickScreenFont()
{
    return juce::Font("Arial", 14.0f, juce::Font::bold);
}

// The type is checked first, so a symbol or object answer matches no number.
bool clickScreenIsLong(const atom &a, t_atom_long v)
{
    return (atom_gettype(&a) == A_LONG || atom_gettype(&a) == A_FLOAT) && atom_getlong(&a) == v;
}

} // namespace

PatcherClickScreen::PatcherClickScreen(juce::Component &holder, juce::Component &canvasComponent, object *owner,
                                       object *clientObject, object *viewObject)
    : ownerView(owner), holderWindow(holder), client(clientObject), view(viewObject), canvas(canvasComponent),
      now([] { return juce::Time::getMillisecondCounter(); })
{
    assert(systhread_ismainthread());
    setInterceptsMouseClicks(true, true);
    setWantsKeyboardFocus(false);
    // Assigned, not constructed from the pointer: the library's pointer-taking constructor names its
    // parameter after the kernel's object type, which -Wshadow reports wherever both are in view.
    canvasAlive = &canvas;
    // Listening to the canvas keeps this layer as large as the canvas whenever it is resized.
    canvas.addComponentListener(this);
    canvas.addAndMakeVisible(this);
    toFront(false);
    setBounds(0, 0, canvas.getWidth(), canvas.getHeight());
}

PatcherClickScreen::~PatcherClickScreen()
{
    // The button refers to this screen, so it goes first. The canvas may already be gone, in which
    // case there is no listener to remove.
    prototypeButton.reset();
    if (juce::Component *c = canvasAlive.getComponent())
        c->removeComponentListener(this);
}

/* ---------------------------------------------------------------- the client */

atom PatcherClickScreen::ask(const char *message, object *box, const atom *extra)
{
    // Preset to 0, so without a client the answer reads as "do nothing" to the callers. The client
    // gets owner view, view and box, plus one optional extra atom; the array has room for exactly
    // that one.
    atom result;
    atom_setlong(&result, 0);
    if (!client)
        return result;
    atom av[4];
    atom_setobj(av, ownerView);
    atom_setobj(av + 1, view);
    atom_setobj(av + 2, box);
    long ac = 3;
    if (extra)
        av[ac++] = *extra;
    object_method_typed(client, gensym(message), ac, av, &result);
    return result;
}

void PatcherClickScreen::invis()
{
    atom ignored;
    atom_setlong(&ignored, 0);
    if (client)
        object_method_typed(client, gensym("invisaction"), 0, nullptr, &ignored);
}

// The client hears of the closing before the view is hidden, and the owner view's marker goes
// last.
void PatcherClickScreen::closeThroughScreen()
{
    invis();
    if (view)
        patcherview_set_visible(view, 0);
    // Every closing path hides the owner view's target marker, a single click's too.
    if (ownerView)
        object_method(ownerView, gensym("showtarget"));
}

void PatcherClickScreen::focusHolder()
{
    if (!holderWindow.hasKeyboardFocus(true))
        holderWindow.grabKeyboardFocus();
}

/* ---------------------------------------------------------------- tracking */

void PatcherClickScreen::resetTracking()
{
    trackedBox = nullptr;
    caption = nullptr;
    hoveredBox = nullptr;
    deletePrototypeButton();
    repaint();
}

void PatcherClickScreen::deletePrototypeButton() { prototypeButton.reset(); }

// Depth-first search from the canvas, skipping this layer, which is itself a child of the canvas.
// Gives null for a null box, a destroyed canvas or a box without a component.
BoxComponent *PatcherClickScreen::componentForBox(object *box) const
{
    if (!box || canvasAlive == nullptr)
        return nullptr;
    // The box components live deeper in the canvas (its viewport, content and layers).
    std::function<BoxComponent *(juce::Component &)> find = [&](juce::Component &parent) -> BoxComponent * {
        for (juce::Component *c : parent.getChildren()) {
            if (c == this)
                continue;
            if (auto *b = dynamic_cast<BoxComponent *>(c))
                if ((object *)b->getBox() == box)
                    return b;
            if (BoxComponent *b = find(*c))
                return b;
        }
        return nullptr;
    };
    return find(canvas);
}

void PatcherClickScreen::assignTrackingBox(object *box)
{
    // The old button belongs to the previously tracked box, so it goes even when the new box is
    // null, hidden or gets no button.
    deletePrototypeButton();
    trackedBox = box;
    if (BoxComponent *b = componentForBox(box))
        if (b->isShowing())
            makePrototypeButton(*b);
}

void PatcherClickScreen::makePrototypeButton(BoxComponent &box)
{
    const atom count = ask("specialcount", (object *)box.getBox());
    const long n = (long)atom_getlong(&count);
    // A count of 0 from the client means the box has no button.
    if (n == 0)
        return;
    prototypeButton = std::make_unique<PrototypeButtonComponent>(box, n, *this);
    addAndMakeVisible(*prototypeButton);
    prototypeButton->toFront(false);
    prototypeButton->place();
}

void PatcherClickScreen::prototypeButtonClickedFor(BoxComponent &box)
{
    caption = nullptr;
    trackedBox = nullptr;
    t_jbox *b = box.getBox();
    // The button is the caller: it leaves the screen now and is deleted once its call is over.
    if (PrototypeButtonComponent *old = prototypeButton.release()) {
        removeChildComponent(old);
        juce::MessageManager::callAsync([old] { delete old; });
    }
    const atom answer = ask("specialclick", (object *)b);
    if (atom_getlong(&answer) != 0)
        repaint();
    repaint();
}

// Finds the box below this layer. It also ends any window drag, so a press must set the drag flag
// after calling this, as mouseDown does.
BoxComponent *PatcherClickScreen::boxUnderMouse(juce::Point<int> screenPos)
{
    draggingWindow = false;
    // The layer would otherwise be the hit itself. It stops taking clicks just for the lookup and
    // must take them again before returning, or later events would pass it by.
    setInterceptsMouseClicks(false, true);
    juce::Component *top = getTopLevelComponent();
    juce::Component *at = top ? top->getComponentAt(top->getLocalPoint(nullptr, screenPos)) : nullptr;
    setInterceptsMouseClicks(true, true);
    // A box's own children (its text, its inlets) stand for the box.
    for (juce::Component *c = at; c != nullptr && c != top; c = c->getParentComponent())
        if (auto *b = dynamic_cast<BoxComponent *>(c))
            return b;
    return nullptr;
}

/* ---------------------------------------------------------------- mouse */

void PatcherClickScreen::mouseMove(const juce::MouseEvent &e)
{
    // 1.
    const juce::Point<int> pos = e.getScreenPosition();
    // A move event without real movement must not replace a box chosen by key with the one under
    // the resting pointer.
    if (pos == lastMousePosition)
        return;
    // Stored before the quiet check, so a move dropped there is not made up for until the pointer
    // moves again. With a key at 1000 ms, a move at 1060 is dropped and one at 1100 is handled;
    // the unsigned subtraction stays right when the counter wraps.
    lastMousePosition = pos;
    // 2.
    if (keyPressedYet && now() - lastKeyTime < kClickScreenKeyQuietMs)
        return;
    // 3.
    BoxComponent *under = boxUnderMouse(pos);
    bool tracksItself = false;
    if (under) {
        const atom answer = ask("trackaction", (object *)under->getBox());
        // An answer that is not a symbol gives the empty caption.
        symbol *s = atom_gettype(&answer) == A_SYM ? atom_getsym(&answer) : csym_emptyname;
        caption = s ? s : csym_emptyname;
        // With this answer the box handles the move itself and is remembered as hovered, so that
        // it can be sent an exit later; it gets no outline, caption or button from this layer.
        if (std::strcmp(caption->s_name, "__track__") == 0) {
            tracksItself = true;
            under->mouseMove(e.getEventRelativeTo(under));
            caption = nullptr;
            hoveredBox = under;
        }
        setMouseCursor(under->getMouseCursor());
    } else {
        setMouseCursor(juce::MouseCursor::NormalCursor);
    }
    // 4.
    if (BoxComponent *h = hoveredBox.getComponent())
        if (h != under) {
            // The box received its moves from here, not from the library, so its exit has to be
            // sent from here as well.
            h->mouseExit(e.getEventRelativeTo(h));
            hoveredBox = nullptr;
            g_jm_commandseams.jclue_clear();
        }
    // 5.
    object *track = under && !tracksItself ? (object *)under->getBox() : nullptr;
    // Null for empty canvas and for a self-tracking box, which drops the outline and button. An
    // unchanged box is repainted too, since its caption may differ from the last move.
    if (track != trackedBox) {
        assignTrackingBox(track);
        repaint();
    } else if (under) {
        repaint();
    }
}

void PatcherClickScreen::mouseDown(const juce::MouseEvent &e)
{
    BoxComponent *under = boxUnderMouse(e.getScreenPosition());
    if (!under) {
        focusHolder();
        // Empty canvas acts as the window's handle; the dragger needs positions relative to the
        // window it moves.
        windowDragger.startDraggingComponent(&holderWindow, e.getEventRelativeTo(&holderWindow));
        draggingWindow = true;
        return;
    }
    const atom answer = ask("clickaction", (object *)under->getBox());
    // With -1 the box gets the press and is captured, so the following drag and release reach it
    // even when the pointer has left it. With 1 the popup closes; other answers leave the press
    // without effect.
    if (clickScreenIsLong(answer, -1)) {
        under->mouseDown(e.getEventRelativeTo(under));
        capturedBox = under;
        focusHolder();
    } else if (clickScreenIsLong(answer, 1)) {
        closeThroughScreen();
    }
}

void PatcherClickScreen::mouseDrag(const juce::MouseEvent &e)
{
    if (BoxComponent *b = capturedBox.getComponent()) {
        b->mouseDrag(e.getEventRelativeTo(b));
        setMouseCursor(b->getMouseCursor());
    } else if (draggingWindow) {
        windowDragger.dragComponent(&holderWindow, e.getEventRelativeTo(&holderWindow), nullptr);
    }
}

void PatcherClickScreen::mouseUp(const juce::MouseEvent &e)
{
    // The captured box can vanish between press and release; the pointer then reads null and the
    // release is dropped.
    if (BoxComponent *b = capturedBox.getComponent())
        b->mouseUp(e.getEventRelativeTo(b));
    capturedBox = nullptr;
}

void PatcherClickScreen::mouseDoubleClick(const juce::MouseEvent &e)
{
    BoxComponent *under = boxUnderMouse(e.getScreenPosition());
    if (!under) {
        focusHolder();
        return;
    }
    const atom answer = ask("doubleclickaction", (object *)under->getBox());
    if (clickScreenIsLong(answer, -1)) {
        under->mouseDoubleClick(e.getEventRelativeTo(under));
        capturedBox = under;
        focusHolder();
    } else if (clickScreenIsLong(answer, 1)) {
        closeThroughScreen();
    }
}

/* ---------------------------------------------------------------- keys */

bool PatcherClickScreen::keyPressed(const juce::KeyPress &key) { return handleKey(key); }

// Reached both from this component and from the holder window. Returns true when the key was used:
// the client named a different box, or none while one was tracked, or asked to close.
bool PatcherClickScreen::handleKey(const juce::KeyPress &key)
{
    assert(systhread_ismainthread());
    // 1.
    lastKeyTime = now();
    keyPressedYet = true;
    const bool tab = key.getKeyCode() == juce::KeyPress::tabKey;
    if (tab)
        deletePrototypeButton();
    // 2.
    atom code;
    atom_setlong(&code, plix_keycode_from_juce_keycode(key.getKeyCode()));
    const atom answer = ask("keyaction", trackedBox, &code);
    // 3.
    if (atom_gettype(&answer) == A_OBJ) {
        object *next = (object *)atom_getobj(&answer);
        // The tracked box as answer means nothing changed, and the key is left for others. A null
        // object differs from it while a box is tracked, and so ends the tracking.
        if (next == trackedBox)
            return false;
        assignTrackingBox(next);
        hoveredBox = nullptr;
        if (next) {
            // The mouse path takes its caption from "trackaction"; a box reached by key has to be
            // asked for separately.
            const atom c = ask("caption", next);
            caption = atom_gettype(&c) == A_SYM ? atom_getsym(&c) : nullptr;
        } else {
            caption = nullptr;
        }
        repaint();
        return true;
    }
    // 4.
    if (clickScreenIsLong(answer, 1)) {
        closeThroughScreen();
        return true;
    }
    // Tab without an object or a closing answer ends the tracking, yet still counts as unused.
    if (tab) {
        hoveredBox = nullptr;
        trackedBox = nullptr;
        caption = nullptr;
        repaint();
    }
    return false;
}

/* ---------------------------------------------------------------- layout and painting */

void PatcherClickScreen::resized() {}

void PatcherClickScreen::componentMovedOrResized(juce::Component &c, bool, bool wasResized)
{
    if (&c != &canvas)
        return;
    setBounds(0, 0, canvas.getWidth(), canvas.getHeight());
    // The layer follows each report, but the client hears only of size changes, not of plain
    // moves.
    if (wasResized && client) {
        atom av[2];
        atom_setfloat(av, canvas.getWidth());
        atom_setfloat(av + 1, canvas.getHeight());
        atom ignored;
        atom_setlong(&ignored, 0);
        object_method_typed(client, gensym("resizeaction"), 2, av, &ignored);
    }
}

juce::Rectangle<float> PatcherClickScreen::outlineFor(juce::Rectangle<float> r)
{
    return r.expanded(4.0f);
}

// Centres the caption under the outline. A box at 100, 50 sized 40 by 20 has an outline at 96, 46
// sized 48 by 28, so its centre is 120 and its bottom 74. Text 60 wide and 14 high then gets a
// background at 87, 76 sized 70 by 17.
juce::Rectangle<float> PatcherClickScreen::captionBackgroundFor(juce::Rectangle<float> outline, float sw, float fh)
{
    const float left = outline.getCentreX() - sw / 2.0f;
    return {left - 3.0f, outline.getBottom() + 2.0f, sw + 10.0f, fh + 3.0f};
}

juce::Rectangle<int> PatcherClickScreen::captionTextFor(juce::Rectangle<float> outline, float sw, float fh)
{
    // Must use the same left edge as the background. In that example the text area is at 92, 78
    // sized 64 by 14, which lies inside the background.
    const float left = outline.getCentreX() - sw / 2.0f;
    return {(int)std::lround(left + 2.0f), (int)std::lround(outline.getBottom() + 4.0f), (int)std::lround(sw + 4.0f),
            (int)std::lround(fh)};
}

void PatcherClickScreen::paint(juce::Graphics &g)
{
    // Looked up afresh on each paint, so a box whose component is gone or replaced leaves no stale
    // pointer behind.
    BoxComponent *b = componentForBox(trackedBox);
    if (!b)
        return;
    // 1.
    const juce::Rectangle<float> box = getLocalArea(b->getParentComponent(), b->getBounds()).toFloat();
    const juce::Rectangle<float> outline = outlineFor(box);
    g.setColour(juce::Colours::white);
    g.drawRoundedRectangle(outline, 4.0f, 2.0f);
    // 2.
    if (caption) {
        const juce::Font font = clickScreenFont();
        const juce::String text = juce::String::fromUTF8(caption->s_name);
        // Measured with the font used for drawing, since both caption rectangles are derived from
        // these two sizes.
        const float sw = font.getStringWidthFloat(text), fh = font.getHeight();
        g.setColour(juce::Colours::black.withAlpha(0.75f));
        g.fillRoundedRectangle(captionBackgroundFor(outline, sw, fh), 4.0f);
        g.setColour(juce::Colours::white);
        g.setFont(font);
        g.drawText(text, captionTextFor(outline, sw, fh), juce::Justification::centredLeft, false);
    }
}
