/*
** The code box's component (see CodeBoxComponent.h). Geometry with z the zoom and m the margin: bars 16z + 1
** high, corners of radius 10z, side bars zm + 1 wide; the compile button at the bottom left.
*/
#include "ui/codeeditor/codebox/CodeBoxComponent.h"

#include "data/translate/translate_gui.h"
#include "files/files.h"
#include "files/search/search.h"
#include "ui/codeeditor/components/NamedColour.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "kernel/threads/systhread.h"
#include "ui/codeeditor/annotations/JedCodeAnnotationComponent.h"
#include "ui/codeeditor/codebox/codebox.h"
#include "ui/codeeditor/components/JedTextEditor.h"
#include "ui/patcherview/boxes/BoxComponent.h"
#include "ui/patcherview/canvas/PatcherComponent.h"

#include <cassert>
#include <cmath>
#include <cstring>

namespace {

// The compile icon all code boxes share, kept in its original black. The component's constructor
// calls loadCompileIcon, which does nothing once this is set; after a failed load it stays null,
// so the next component made tries again.
std::unique_ptr<juce::Drawable> s_compile;


juce::Colour boxColour(object *box, const char *attr)
{
    // Opaque black stands if the attribute read writes nothing.
    double c[4] = {0, 0, 0, 1};
    object_attr_getdouble_array(box, gensym(attr), 4, c);
    return juce::Colour::fromFloatRGBA((float)c[0], (float)c[1], (float)c[2], (float)c[3]);
}

} // namespace

juce::Drawable *CodeBoxComponent::compileIcon()
{
    return s_compile.get();
}

void CodeBoxComponent::loadCompileIcon()
{
    // Each early return below leaves the icon null. The frame is then painted without it, but the
    // button still works, because inButton goes by geometry alone.
    if (s_compile)
        return;
    char name[MAX_FILENAME_CHARS] = "compile.svg";
    short path = 0;
    t_fourcc type = 0;
    if (locatefile_extended(name, &path, &type, nullptr, 0) != 0) {
        // The application's own icons, in the "icons" folder of the "interfaces" folder, when the search path
        // does not reach them.
        short interfaces = 0;
        if (path_sysnameinpath("interfaces", &interfaces) != 0 || interfaces == 0 ||
            path_nameinpath("icons", interfaces, &path) != 0 || path == 0 || !path_exists(path, name))
            return;
    }
    char full[MAX_PATH_CHARS] = "";
    if (path_topathname(path, name, full) != 0)
        return;
    char native[MAX_PATH_CHARS] = "";
    if (path_nameconform(full, native, PATH_STYLE_SLASH, PATH_TYPE_BOOT) != 0)
        return;
    std::unique_ptr<juce::XmlElement> xml = juce::parseXML(juce::File(juce::String::fromUTF8(native)));
    if (!xml)
        return;
    s_compile = juce::Drawable::createFromSVG(*xml);
}

CodeBoxComponent::CodeBoxComponent(object *box) : codeBox(box)
{
    // The editor comes first because the font height, the child and the layout are all taken from
    // it. The listeners are added last, so nothing done to the document while the editor is being
    // built counts as an edit by the user.
    assert(systhread_ismainthread());
    editor = std::make_unique<JedTextEditor>(codeBox);
    // The font height at zoom 1, which zoomTo multiplies.
    baseFontHeight = editor->getCodeEditor().getFont().getHeight();
    addAndMakeVisible(editor->getAnnotationComponent());
    loadCompileIcon();
    resized();
    editor->getCodeEditor().addListener(this);
    editor->getDocument().addListener(this);
}

CodeBoxComponent::~CodeBoxComponent()
{
    // Both listeners are removed while the editor that owns the document and the code editor still
    // exists; resetting it first would leave nothing to remove them from.
    editor->getDocument().removeListener(this);
    editor->getCodeEditor().removeListener(this);
    editor.reset();
}

juce::Rectangle<float> CodeBoxComponent::buttonArea(int, int h, float z)
{
    // A square of 0.8 of the bar height, resting on the component's bottom edge. At zoom 1 and
    // height 200, a is 17 and the area is 13.6 wide and high at (10, 186.4).
    const float a = 16.0f * z + 1.0f;
    return {10.0f * z, (float)h - 0.8f * a, 0.8f * a, 0.8f * a};
}

juce::Rectangle<int> CodeBoxComponent::editorBounds(int w, int h, float z, int m, bool inside)
{
    // For 200 x 200 at zoom 1.5 and margin 4, a is 6 and b is 24, which gives (6, 24, 188, 152).
    // In a sidebar there are no bars, so the editor takes the full height: (6, 0, 188, 200). The
    // jmax calls keep a box smaller than its frame from giving a negative size.
    const int a = (int)std::lround((float)m * z);
    if (inside)
        return {a, 0, juce::jmax(0, w - 2 * a), juce::jmax(0, h)};
    const int b = (int)std::lround(16.0f * z);
    return {a, b, juce::jmax(0, w - 2 * a), juce::jmax(0, h - 2 * b)};
}

bool CodeBoxComponent::inButton(juce::Point<int> p) const
{
    // Both edges belong to the button.
    const juce::Rectangle<float> r = buttonArea(getWidth(), getHeight(), zoom);
    const float x = (float)p.x, y = (float)p.y;
    return x >= r.getX() && x <= r.getRight() && y >= r.getY() && y <= r.getBottom();
}

void CodeBoxComponent::resized()
{
    // The zoom and the margin both enter the bounds, so this must also be called by hand after
    // either changes, not only when the size does.
    editor->getAnnotationComponent().setBounds(editorBounds(getWidth(), getHeight(), zoom, margin, insidebar));
}

void CodeBoxComponent::zoomTo(double z)
{
    zoom = (float)z;
    JedCodeEditorComponent &e = editor->getCodeEditor();
    juce::Font f = e.getFont();
    // Scaled from the base height, not from the current one, so repeated zooming does not build
    // up: a base of 12 gives 24 at zoom 2 and 12 again at zoom 1.
    f.setHeight(zoom * baseFontHeight);
    e.setFont(f);
    resized();
}

void CodeBoxComponent::evaluate()
{
    if (codeBox)
        object_method(codeBox, gensym("compile"));
}

void CodeBoxComponent::paint(juce::Graphics &g)
{
    if (insidebar)
        return;
    const float z = zoom;
    const float W = (float)getWidth(), H = (float)getHeight();
    // At zoom 1 and margin 4 the bars are 17 high, the corner radius is 10 and the side bars are 5
    // wide.
    const float A = 16.0f * z + 1.0f, r = 10.0f * z, s = z * (float)margin + 1.0f;
    juce::Font font(juce::Font::getDefaultMonospacedFontName(), 12.5f * z, juce::Font::bold);
    const juce::String label = String_tr("CodeBox");

    g.setColour(boxColour(codeBox, "bgcolor"));
    juce::Path top;
    top.startNewSubPath(0, A);
    top.lineTo(0, r);
    top.quadraticTo(0, 0, r, 0);
    top.lineTo(W - r, 0);
    top.quadraticTo(W, 0, W, r);
    top.lineTo(W, A);
    top.closeSubPath();
    g.fillPath(top);
    // The side bars reach one zoom unit into the top and bottom bars, so no gap shows at the
    // joins. At height 200 and zoom 1 they run from 16 to 184, while the bars end at 17 and begin
    // at 183.
    g.fillRect(juce::Rectangle<float>(0, A - z, s, H - 2 * A + 2 * z));
    g.fillRect(juce::Rectangle<float>(W - s, A - z, s, H - 2 * A + 2 * z));
    g.fillRect(juce::Rectangle<float>(0, H - A, W, H));

    juce::Path outline;
    outline.startNewSubPath(0, H);
    outline.lineTo(0, r);
    outline.quadraticTo(0, 0, r, 0);
    outline.lineTo(W - r, 0);
    outline.quadraticTo(W, 0, W, r);
    outline.lineTo(W, H);
    outline.closeSubPath();
    g.setColour(juce::Colours::darkgrey.withAlpha(0.7f));
    g.strokePath(outline, juce::PathStrokeType(z));

    g.setColour(juce::Colour::fromRGB(235, 234, 238));
    g.setFont(font);
    const float w = font.getStringWidthFloat(label);
    // The text box is as high as the component but shifted up, so that its vertical middle falls
    // at 8z, the middle of the top bar: at height 200 and zoom 1 it starts at -92 and is centred
    // on 8.
    g.drawText(label, (int)std::lround(W - w - 5 * z), (int)std::lround((16 * z - H) / 2), (int)std::ceil(w), (int)H,
               juce::Justification::centredLeft, true);

    if (juce::Drawable *icon = compileIcon()) {
        // Recolouring changes the drawable itself, so it is done on a copy; the shared icon must
        // stay black for the next replaceColour to find anything to replace.
        std::unique_ptr<juce::Drawable> copy = icon->createCopy();
        copy->replaceColour(juce::Colours::black, namedColour(buttonHover ? "toolbar_enabled_on" : "toolbar_enabled_off"));
        const juce::Rectangle<float> area(10 * z, H - 0.8f * A, 0.6f * A, 0.6f * A);
        copy->drawWithin(g, area, juce::RectanglePlacement::centred, 1.0f);
    }
}

juce::Component *CodeBoxComponent::enclosingBox() const
{
    return findParentComponentOfClass<BoxComponent>();
}

juce::MouseEvent CodeBoxComponent::relativeTo(const juce::MouseEvent &e, juce::Component *c) const
{
    return e.getEventRelativeTo(c);
}

void CodeBoxComponent::mouseMove(const juce::MouseEvent &e)
{
    if (insidebar)
        return;
    const bool over = inButton(e.getPosition());
    // Repaints only when the pointer crosses the button's edge, not at each move.
    if (over != buttonHover) {
        buttonHover = over;
        repaint();
    }
}

void CodeBoxComponent::mouseExit(const juce::MouseEvent &)
{
    if (buttonHover) {
        buttonHover = false;
        repaint();
    }
}

void CodeBoxComponent::mouseDown(const juce::MouseEvent &e)
{
    if (insidebar)
        return;
    if (inButton(e.getPosition())) {
        buttonDown = true;
        repaint();
        return;
    }
    if (auto *canvas = findParentComponentOfClass<PatcherComponent>())
        canvas->grabKeyboardFocus();
    juce::Component *box = enclosingBox();
    // The flag is set before the call, so a press that comes back here meanwhile is not forwarded
    // a second time. Without an enclosing box it is set all the same, and mouseUp then swallows
    // the release.
    if (box && !forwarding) {
        forwarding = true;
        box->mouseDown(relativeTo(e, box));
    } else if (!box) {
        forwarding = true;
    }
}

void CodeBoxComponent::mouseDrag(const juce::MouseEvent &e)
{
    juce::Component *box = enclosingBox();
    if (!forwarding || !box)
        return;
    // Lowered during the call, so a drag that the box sends back here returns at the test above
    // instead of looping, then raised again for the rest of the gesture.
    forwarding = false;
    box->mouseDrag(relativeTo(e, box));
    forwarding = true;
}

void CodeBoxComponent::mouseUp(const juce::MouseEvent &e)
{
    // Tested before the button, so a press that began on the frame and is released over the button
    // does not compile.
    if (forwarding) {
        forwarding = false;
        if (juce::Component *box = enclosingBox())
            box->mouseUp(relativeTo(e, box));
        return;
    }
    if (insidebar)
        return;
    if (inButton(e.getPosition())) {
        // Compiles only when the press also began on the button; pressing it and letting go
        // elsewhere falls through to the reset below and cancels.
        if (buttonDown && codeBox)
            object_method(codeBox, gensym("compile"));
        buttonDown = false;
        repaint();
        return;
    }
    buttonHover = false;
    buttonDown = false;
    repaint();
}

void CodeBoxComponent::noteEdit()
{
    // Text the box itself loads into the editor also reaches the document callbacks. Without the
    // loading test, each view being filled would be recorded as the holder of the latest edit.
    if (codeBox && !codebox_isloading(codeBox))
        codebox_noteedit(codeBox, this);
}

void CodeBoxComponent::codeDocumentTextInserted(const juce::String &, int) { noteEdit(); }
void CodeBoxComponent::codeDocumentTextDeleted(int, int) { noteEdit(); }
void CodeBoxComponent::codeDocumentTextRangeChanged(int, int) { noteEdit(); }
