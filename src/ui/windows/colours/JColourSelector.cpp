/*
** The colour chooser component (JColourSelector.h): its layout, children, notations and painting.
** Invariants: main thread only; an equal colour set again changes nothing and sends nothing, so the
** sliders' own updates never loop back; the silent flag lasts for exactly one update.
*/
#include "ui/windows/colours/JColourSelector.h"

#include "kernel/symbols/commonsyms.h"
#include "patcher/editing/edits/drop.h"
#include "ui/services/lookandfeel/PlixLookAndFeel.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <cstdlib>

namespace {

// Shared by all selectors: the constructor copies it and setDisplayMode overwrites it. Selectors
// already open keep the notation they have.
int s_colourselector_mode = JColourSelector::modeUnit;

float colourselector_clip(float x) { return x < 0.0f ? 0.0f : (x > 1.0f ? 1.0f : x); }

int colourselector_proportion(int size, float p) { return juce::roundToInt((float)size * p); }

} // namespace

/* ==== Layout ================================================================================= */

JColourSelectorLayout JColourSelectorLayout::compute(int W, int H, int g, int n, int flags)
{
    // Heights are reserved from the bottom up and the colour field takes what is left. With H =
    // 400, g = 4, n = 56 and all flags set: swatches 22 * 7 + 8 = 162, sliders min(92, 120) = 92,
    // top min(38, 80) = 38, buttons 24. The field is then 400 - 278 - 4 - 38 = 80 high and ends at
    // y = 118, where the sliders start.
    JColourSelectorLayout L;
    const int k = (flags & JColourSelector::showAlpha) ? 4 : 3;
    // Eight cells to a row, rounded up: 8 swatches need one row, 9 need two. Both this and the
    // loop at the end rely on the same row height of 22, so the two must change together.
    L.swatchSpace = n < 1 ? 0 : 22 * ((n + 7) / 8) + 2 * g;
    L.sliderSpace = (flags & JColourSelector::showSliders) ? std::min(22 * k + g, colourselector_proportion(H, 0.3f)) : 0;
    L.topSpace = (flags & JColourSelector::showDisplay) ? std::min(2 * g + 30, colourselector_proportion(H, 0.2f)) : g;
    L.buttonSpace = (flags & JColourSelector::showButtons) ? g + 20 : 0;
    const int below = L.swatchSpace + L.sliderSpace + L.buttonSpace;
    int y = L.topSpace;
    if (flags & JColourSelector::showColourSpace) {
        // The strip gives up the 4 pixel gap from its own share. With W = 300 and g = 4, hueWidth
        // is 45, the field spans 4 to 251 and the strip 255 to 296, which makes it 41 wide.
        const int hueWidth = std::min(colourselector_proportion(W, 0.15f), 50);
        L.colourSpace = {g, L.topSpace, W - hueWidth - g - 4, H - below - g - L.topSpace};
        const int hx = L.colourSpace.getRight() + 4;
        L.hueStrip = {hx, L.topSpace, W - g - hx, L.colourSpace.getHeight()};
        y = H - below - g;
    }
    if (flags & JColourSelector::showSliders) {
        // The minimum of 4 keeps each slider at least 2 pixels high after the gap is taken off,
        // even when the selector is very low.
        const int sh = std::max(4, L.sliderSpace / k);
        for (int i = 0; i < k; i++) {
            L.sliders[(size_t)i] = {colourselector_proportion(W, 0.2f), y, colourselector_proportion(W, 0.72f), sh - 2};
            y += sh;
        }
    }
    if (flags & JColourSelector::showButtons) {
        y += g;
        // The notation buttons are placed from the left edge and store, load and save from the
        // right, so extra width opens up between the two groups.
        const int xs[6] = {2 * g, 2 * g + 50, 2 * g + 90, W - 150 - 2 * g, W - 100 - 2 * g, W - 50 - 2 * g};
        const int ws[6] = {47, 37, 37, 47, 47, 47};
        for (size_t i = 0; i < 6; i++)
            L.buttons[i] = {xs[i], y, ws[i], 20};
        y += L.buttonSpace;
    }
    if (flags & JColourSelector::showDisplay)
        L.display = {2 * g, 2 * g, W - 4 * g, L.topSpace - 4 * g};
    if (n >= 1) {
        y += g;
        // Integer division: W = 300 gives 35 per column, so cells are 31 wide with 4 between them,
        // and the leftover pixels stay at the right.
        const int sw = (W - 16) / 8;
        int x = 8;
        for (int i = 0; i < n; i++) {
            L.swatches.push_back({x + 2, y + 2, sw - 4, 18});
            x += sw;
            if ((i + 1) % 8 == 0) {
                x = 8;
                y += 22;
            }
        }
    }
    return L;
}

/* ==== Children =============================================================================== */

class JColourSelector::ComponentSlider : public juce::Slider {
public:
    ComponentSlider(JColourSelector &o, const juce::String &name) : juce::Slider(name), owner(o)
    {
        // The slider holds 0 to 255 in whole steps in every notation; only its text differs.
        // Values can therefore be compared with colour bytes without knowing the mode.
        setRange(0.0, 255.0, 1.0);
    }
    juce::String getTextFromValue(double value) override { return sliderText(owner.getDisplayMode(), value); }
    double getValueFromText(const juce::String &text) override { return sliderValue(owner.getDisplayMode(), text); }

private:
    JColourSelector &owner;
};

class JColourSelector::TextButton : public juce::TextButton {
public:
    TextButton(const juce::String &label, int buttonId) : juce::TextButton(label, {}), id(buttonId)
    {
        setLookAndFeel(&looks);
        setColour(juce::TextButton::textColourOffId, juce::Colours::black);
        setColour(juce::TextButton::textColourOnId, juce::Colours::black);
        setColour(juce::TextButton::buttonOnColourId, juce::Colour::greyLevel(0.7f));
    }
    // The look is a member and dies before the base button does, so the button must let go of it
    // first.
    ~TextButton() override { setLookAndFeel(nullptr); }
    const int id;

private:
    struct Looks : public PlixLookAndFeel {
        juce::Font getTextButtonFont(juce::TextButton &, int) override { return systemFont(11.0f, true); }
    } looks;
};

class JColourSelector::Display : public juce::Component {
public:
    explicit Display(JColourSelector &o) : owner(o) {}
    void paint(juce::Graphics &g) override
    {
        // The colour is laid over both checker shades: a translucent one lets the pattern show,
        // while an opaque one makes both shades equal and the pattern disappears.
        const juce::Colour c = owner.getCurrentColour();
        g.fillCheckerBoard(getLocalBounds().toFloat(), 10.0f, 10.0f, juce::Colour(0xffdddddd).overlaidWith(c),
                           juce::Colours::white.overlaidWith(c));
    }
    /* Dragged out as a colour: a small framed swatch of it follows the mouse, to any window. */
    void mouseDrag(const juce::MouseEvent &e) override
    {
        // Drag events keep arriving while the mouse moves, so a running drag must not start
        // another. Without a container among the parents there is nothing to drag with.
        auto *container = juce::DragAndDropContainer::findParentDragContainerFor(this);
        if (!container || container->isDragAndDropActive())
            return;
        const juce::Colour c = owner.getCurrentColour();
        const char *description = jdrag_color_tostring(csym_emptyname, c.getFloatRed(), c.getFloatGreen(),
                                                       c.getFloatBlue(), c.getFloatAlpha());
        if (!description || !description[0])
            return;
        juce::Image image(juce::Image::ARGB, 16, 16, true);
        {
            juce::Graphics g(image);
            g.fillAll(c);
            g.setColour(juce::Colours::black);
            g.drawRect(0, 0, 16, 16, 1);
        }
        image.multiplyAllAlphas(0.9f);
        const juce::Point<int> offset(-e.x, -e.y);
        container->startDragging(juce::String::fromUTF8(description), this, juce::ScaledImage(image), true, &offset);
    }

private:
    JColourSelector &owner;
};

// The hue, saturation and brightness are references to the selector's own fields. The view always
// reads the current values, and must not outlive the selector.
JColourSpaceView::JColourSpaceView(JColourSelector &o, float &hue, float &sat, float &val, int e)
    : owner(o), h(hue), s(sat), v(val), edge(e)
{
    addAndMakeVisible(marker);
    setMouseCursor(juce::MouseCursor::CrosshairCursor);
}

void JColourSpaceView::paint(juce::Graphics &g)
{
    // The edge is a margin on all sides where the marker can overhang. The test also keeps the
    // divisions below from dividing by zero.
    const int w = getWidth() - 2 * edge, ht = getHeight() - 2 * edge;
    if (w <= 0 || ht <= 0)
        return;
    const juce::Rectangle<int> area = getLocalBounds().reduced(edge).getIntersection(g.getClipBounds());
    // Blocks of 2 by 2 pixels start at even coordinates, so a partial repaint falls on the same
    // grid as a full one. Rounding down may start one pixel inside the margin, where the fraction
    // is negative; the clip brings it back to 0.
    const int x0 = area.getX() & ~1, y0 = area.getY() & ~1;
    for (int y = y0; y < area.getBottom(); y += 2) {
        const float bright = colourselector_clip(1.0f - (float)(y - edge) / (float)ht);
        for (int x = x0; x < area.getRight(); x += 2) {
            const float sat = colourselector_clip((float)(x - edge) / (float)w);
            g.setColour(juce::Colour(h, sat, bright, 1.0f));
            g.fillRect(x, y, 2, 2);
        }
    }
    lastHue = h;
}

void JColourSpaceView::mouseDrag(const juce::MouseEvent &e)
{
    const float w = (float)(getWidth() - 2 * edge), ht = (float)(getHeight() - 2 * edge);
    if (w <= 0 || ht <= 0)
        return;
    // Takes the margin off before scaling: with edge 4 and width 108, x = 54 gives 50 / 100 = 0.5.
    // Brightness is turned over because y grows downwards. A drag outside the field gives values
    // beyond 0..1, which setSV clips.
    owner.setSV((float)(e.x - edge) / w, 1.0f - (float)(e.y - edge) / ht);
}

void JColourSpaceView::updateIfNeeded()
{
    // Only the hue changes the field's pixels; saturation and brightness just move the marker,
    // which spares the costly repaint. lastHue starts at -1, which no hue equals.
    if (lastHue != h)
        repaint();
    updateMarker();
}

void JColourSpaceView::updateMarker()
{
    // The marker is 2 * edge wide, so its centre is at edge + s * width, the point mouseDrag maps
    // back to s. With edge 4 and an inner width of 100, s = 0.5 puts it at 50 with its centre at
    // 54.
    marker.setBounds(juce::roundToInt(s * (float)(getWidth() - 2 * edge)),
                     juce::roundToInt((1.0f - v) * (float)(getHeight() - 2 * edge)), 2 * edge, 2 * edge);
}

void JColourSpaceView::Marker::paint(juce::Graphics &g)
{
    // A dark ring with a light one inside it, so the marker stands out on both bright and dark
    // colours.
    g.setColour(juce::Colour::greyLevel(0.1f));
    g.drawEllipse(getLocalBounds().toFloat().reduced(1.0f), 1.0f);
    g.setColour(juce::Colour::greyLevel(0.9f));
    g.drawEllipse(getLocalBounds().toFloat().reduced(2.0f), 1.0f);
}

JHueSelectorComp::JHueSelectorComp(JColourSelector &o, float &hue, int e) : owner(o), h(hue), edge(e)
{
    addAndMakeVisible(marker);
}

void JHueSelectorComp::paint(juce::Graphics &g)
{
    const int ht = getHeight() - 2 * edge;
    if (ht <= 0)
        return;
    const juce::Rectangle<int> clip = g.getClipBounds();
    // One row for each hue, limited to the rows that are both inside the margins and in need of
    // repainting. Hue 0 is at the top.
    for (int y = std::min(clip.getBottom(), getHeight() - edge) - 1; y >= std::max(clip.getY(), edge); y--) {
        g.setColour(juce::Colour((float)(y - edge) / (float)ht, 1.0f, 1.0f, 1.0f));
        g.fillRect(edge, y, getWidth() - 2 * edge, 1);
    }
}

void JHueSelectorComp::mouseDrag(const juce::MouseEvent &e)
{
    const float ht = (float)(getHeight() - 2 * edge);
    // setHue clips the result, so dragging past either end stays at that end.
    if (ht > 0)
        owner.setHue((float)(e.y - edge) / ht);
}

void JHueSelectorComp::updateMarker()
{
    // Spans the full width, and its centre lies at edge + h * inner height, on the row that the
    // same hue is painted on.
    marker.setBounds(0, juce::roundToInt(h * (float)(getHeight() - 2 * edge)), getWidth(), 2 * edge);
}

void JHueSelectorComp::Marker::paint(juce::Graphics &g)
{
    const float w = (float)getWidth(), ht = (float)getHeight();
    juce::Path p;
    // Two arrowheads point inwards from the sides and stop at 30% and 70% of the width, leaving
    // the hue between them visible.
    p.addTriangle(1.0f, 1.0f, 0.3f * w, 0.5f * ht, 1.0f, ht - 1.0f);
    p.addTriangle(w - 1.0f, 1.0f, 0.7f * w, 0.5f * ht, w - 1.0f, ht - 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.75f));
    g.fillPath(p);
    g.setColour(juce::Colours::black.withAlpha(0.75f));
    g.strokePath(p, juce::PathStrokeType(1.2f));
}

/* ==== The selector =========================================================================== */

int JColourSelector::defaultDisplayMode() { return s_colourselector_mode; }

juce::String JColourSelector::sliderText(int mode, double value)
{
    // The value is the slider's 0 to 255 in each case: 51 reads "51", "0.20" or "33".
    const int v = juce::roundToInt(value);
    switch (mode) {
    case mode255: return juce::String(v);
    case modeUnit: return juce::String(value / 255.0, 2);
    case modeHex: return juce::String::toHexString(v).toUpperCase();
    default: return {};
    }
}

double JColourSelector::sliderValue(int mode, const juce::String &text)
{
    // The reverse of sliderText, again giving 0 to 255: "0.2" in the unit notation and "33" in hex
    // both give 51. Text without a number gives 0.
    const juce::String t = text.trim();
    switch (mode) {
    case mode255: return juce::jlimit(0.0, 255.0, (double)t.getLargeIntValue());
    case modeUnit: return juce::jlimit(0.0, 1.0, t.getDoubleValue()) * 255.0;
    case modeHex: {
        // Digits past eight would overflow the reading; any such number is over 255 anyway.
        const juce::String digits = t.retainCharacters("0123456789abcdefABCDEF");
        if (digits.length() > 8)
            return 255.0;
        return juce::jlimit(0.0, 255.0, (double)(juce::uint32)digits.getHexValue64());
    }
    default: return 0.0;
    }
}

// The notation is fixed here before any slider exists, because the sliders ask the owner for it
// when they make their text.
JColourSelector::JColourSelector(int f, int gap, int spaceGap) : flags(f), edgeGap(gap), displayMode(s_colourselector_mode)
{
    if (flags & showSliders) {
        red = std::make_unique<ComponentSlider>(*this, TRANS("red"));
        green = std::make_unique<ComponentSlider>(*this, TRANS("green"));
        blue = std::make_unique<ComponentSlider>(*this, TRANS("blue"));
        for (ComponentSlider *sl : {red.get(), green.get(), blue.get()}) {
            addAndMakeVisible(sl);
            sl->addListener(this);
        }
        // The alpha slider is made even when it is not shown, so code that has found red can use
        // children[0] without a further test. Hidden, it simply holds 255.
        auto alpha = std::make_unique<ComponentSlider>(*this, TRANS("alpha"));
        addChildComponent(alpha.get());
        alpha->setVisible((flags & showAlpha) != 0);
        alpha->addListener(this);
        children[0] = std::move(alpha);
    }
    if (flags & showColourSpace) {
        // The two views are made together, so a test of children[7] elsewhere also covers
        // children[8].
        children[7] = std::make_unique<JColourSpaceView>(*this, h, s, v, spaceGap);
        children[8] = std::make_unique<JHueSelectorComp>(*this, h, spaceGap);
        addAndMakeVisible(children[7].get());
        addAndMakeVisible(children[8].get());
    }
    if (flags & showButtons) {
        const juce::String names[6] = {"0-255", "0-1", "hex", TRANS("store"), TRANS("load"), TRANS("save")};
        for (int id = 1; id <= 6; id++) {
            auto b = std::make_unique<TextButton>(names[id - 1], id);
            // Notation and store buttons stay down when clicked; load and save act once and spring
            // back.
            b->setClickingTogglesState(id <= 4);
            b->addListener(this);
            if (id == displayMode)
                b->setToggleState(true, juce::dontSendNotification);
            addAndMakeVisible(b.get());
            children[(size_t)id] = std::move(b);
        }
    }
    if (flags & showDisplay) {
        children[9] = std::make_unique<Display>(*this);
        addAndMakeVisible(children[9].get());
    }
    update();
}

JColourSelector::~JColourSelector()
{
    // Delivers a change still waiting to be sent while the object is whole; otherwise the last
    // colour would be lost to the listeners.
    dispatchPendingMessages();
    swatchComponents.clear();
}

juce::Component *JColourSelector::getChild(int index) const
{
    return index >= 0 && index < 10 ? children[(size_t)index].get() : nullptr;
}

juce::Colour JColourSelector::getCurrentColour() const
{
    return (flags & showAlpha) ? colour : colour.withAlpha((juce::uint8)0xff);
}

void JColourSelector::setCurrentColour(juce::Colour c, bool quiet)
{
    // Done before the comparison, so without alpha a translucent form of the current colour counts
    // as equal.
    if (!(flags & showAlpha))
        c = c.withAlpha((juce::uint8)0xff);
    // Sliders report asynchronously what update gave them, and the report ends here. This also
    // protects the hue: once saturation is dragged to 0 the colour is grey, and deriving the hue
    // from it again would reset it to 0.
    if (c == colour)
        return;
    colour = c;
    h = c.getHue();
    s = c.getSaturation();
    v = c.getBrightness();
    // Set only after the equality test, since update is what clears it. Set earlier, it could stay
    // on and swallow a later change.
    silent = quiet;
    update();
}

void JColourSelector::setColourFromHSV()
{
    // Hue, saturation and brightness are kept as given and not read back from the colour, whose
    // 8-bit components would round them. Alpha is carried over.
    colour = juce::Colour(h, s, v, colour.getFloatAlpha());
    update();
}

void JColourSelector::setHue(float nh)
{
    nh = colourselector_clip(nh);
    if (nh == h)
        return;
    h = nh;
    setColourFromHSV();
}

void JColourSelector::setSV(float ns, float nv)
{
    ns = colourselector_clip(ns);
    nv = colourselector_clip(nv);
    if (ns == s && nv == v)
        return;
    s = ns;
    v = nv;
    setColourFromHSV();
}

void JColourSelector::update()
{
    if (red) {
        // By the time these notifications arrive all four sliders hold the new colour, so
        // sliderValueChanged rebuilds that same colour instead of a mixture of old and new.
        red->setValue(colour.getRed(), juce::sendNotificationAsync);
        green->setValue(colour.getGreen(), juce::sendNotificationAsync);
        blue->setValue(colour.getBlue(), juce::sendNotificationAsync);
        static_cast<juce::Slider *>(children[0].get())->setValue(colour.getAlpha(), juce::sendNotificationAsync);
    }
    if (children[7]) {
        static_cast<JColourSpaceView *>(children[7].get())->updateIfNeeded();
        static_cast<JHueSelectorComp *>(children[8].get())->updateMarker();
    }
    if (children[9]) {
        children[9]->repaint();
        repaint(0, edgeGap, getWidth(), topSpace);
    }
    if (silent)
        silent = false;
    else
        sendChangeMessage();
}

void JColourSelector::sliderValueChanged(juce::Slider *)
{
    if (!red)
        return;
    // Whichever slider moved, the colour is built from all four.
    const auto byte = [](juce::Slider *sl) { return (juce::uint8)juce::jlimit(0, 255, juce::roundToInt(sl->getValue())); };
    juce::Colour c(byte(red.get()), byte(green.get()), byte(blue.get()),
                   byte(static_cast<juce::Slider *>(children[0].get())));
    setCurrentColour(c, false);
}

void JColourSelector::setDisplayMode(int mode)
{
    // The new mode must be in place before updateText, as the sliders read it through
    // getDisplayMode.
    displayMode = juce::jlimit(1, 3, mode);
    s_colourselector_mode = displayMode;
    // The values have not changed, so the sliders would not renew their text by themselves. The
    // pointers are null in a selector without sliders.
    for (juce::Slider *sl : {static_cast<juce::Slider *>(red.get()), static_cast<juce::Slider *>(green.get()),
                             static_cast<juce::Slider *>(blue.get()), static_cast<juce::Slider *>(children[0].get())})
        if (sl)
            sl->updateText();
}

void JColourSelector::endStoreMode()
{
    storeMode = false;
    // If the button was on, the notification runs buttonClicked for id 4, which finds it off and
    // repaints the selector.
    if (auto *b = static_cast<juce::Button *>(children[4].get()))
        b->setToggleState(false, juce::sendNotification);
}

void JColourSelector::buttonClicked(juce::Button *button)
{
    auto *b = dynamic_cast<TextButton *>(button);
    if (!b)
        return;
    switch (b->id) {
    case 1:
    case 2:
    case 3:
        // The button has already toggled when this runs. Being on means a new notation was picked,
        // so the other two go off, without notifications that would lead back here. Being off
        // means the active one was clicked again, and it is put back on so that one remains
        // selected.
        if (b->getToggleState()) {
            for (int other = 1; other <= 3; other++)
                if (other != b->id)
                    static_cast<juce::Button *>(children[(size_t)other].get())
                        ->setToggleState(false, juce::dontSendNotification);
            setDisplayMode(b->id);
        } else {
            b->setToggleState(true, juce::dontSendNotification);
        }
        break;
    case 4:
        storeMode = b->getToggleState();
        if (!storeMode)
            repaint();
        break;
    case 5: loadSwatches(); break;
    case 6: saveSwatches(); break;
    default: break;
    }
}

// The offset in mouseDrag counts from the press and not from the previous event, so the position
// at the press is what it must be added to.
void JColourSelector::mouseDown(const juce::MouseEvent &) { dragOrigin = getPosition(); }

void JColourSelector::mouseDrag(const juce::MouseEvent &e)
{
    if (!embedded)
        setTopLeftPosition(dragOrigin + e.getOffsetFromDragStart());
}

void JColourSelector::paint(juce::Graphics &g)
{
    g.fillAll(juce::Colour::greyLevel(0.9f));
    if (red) {
        g.setColour(juce::Colours::black);
        g.setFont(PlixLookAndFeel::systemFont(11.0f, false));
        for (juce::Slider *sl : {static_cast<juce::Slider *>(red.get()), static_cast<juce::Slider *>(green.get()),
                                 static_cast<juce::Slider *>(blue.get()), static_cast<juce::Slider *>(children[0].get())})
            if (sl->isVisible())
                g.drawText(sl->getName() + ":", 0, sl->getY(), sl->getX() - 8, sl->getHeight(),
                           juce::Justification::centredRight, false);
    }
    if (!embedded) {
        g.setColour(juce::Colours::black);
        g.drawRect(getLocalBounds(), 1);
    }
}

void JColourSelector::resized()
{
    const int n = getNumSwatches();
    const JColourSelectorLayout L = JColourSelectorLayout::compute(getWidth(), getHeight(), edgeGap, n, flags);
    // Kept for update, which repaints the strip around the display by this height.
    topSpace = L.topSpace;
    if (children[7]) {
        children[7]->setBounds(L.colourSpace);
        children[8]->setBounds(L.hueStrip);
    }
    if (red) {
        red->setBounds(L.sliders[0]);
        green->setBounds(L.sliders[1]);
        blue->setBounds(L.sliders[2]);
        // Without the alpha flag the layout leaves the fourth rectangle empty.
        if (flags & showAlpha)
            children[0]->setBounds(L.sliders[3]);
    }
    if (flags & showButtons)
        for (size_t i = 0; i < 6; i++)
            children[i + 1]->setBounds(L.buttons[i]);
    if (children[9])
        children[9]->setBounds(L.display);
    if (n >= 1) {
        // Cells are made here and not in the constructor, where the virtual calls would not yet
        // reach the derived class. Later layouts with the same number of swatches only move the
        // cells.
        if ((int)swatchComponents.size() != n) {
            swatchComponents.clear();
            for (int i = 0; i < n; i++) {
                // A null cell keeps its place in the vector, so positions go on matching swatch
                // indexes; hence the tests for null here and below.
                swatchComponents.push_back(makeSwatch(i));
                if (swatchComponents.back())
                    addAndMakeVisible(swatchComponents.back().get());
            }
        }
        for (int i = 0; i < n; i++)
            if (swatchComponents[(size_t)i])
                swatchComponents[(size_t)i]->setBounds(L.swatches[(size_t)i]);
    }
}
