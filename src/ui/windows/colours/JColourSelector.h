/*
** The application's own colour chooser: a saturation/brightness field beside a hue strip, red, green, blue
** (and alpha) sliders whose numbers read and parse in one of three notations, six small text buttons (three
** notations, store, load, save), a colour display, and a grid of swatches that a derived class supplies
** (ColourSelectorWithSwatches). Every change of the colour is broadcast, except one the owner set silently.
** Invariants: main thread only; hue, saturation and brightness stay in 0..1 and in step with the colour;
** without flag 1 (alpha) the colour is always opaque; exactly one of the three notation buttons is on.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <memory>
#include <vector>

class JColourSelector;

/* Where the layout puts the selector's children: a pure function of the size, the edge gap, the number of
   swatches and the flags, so that it can be checked without a window. */
struct JColourSelectorLayout {
    int swatchSpace = 0, sliderSpace = 0, topSpace = 0, buttonSpace = 0;
    juce::Rectangle<int> colourSpace, hueStrip, display;
    std::array<juce::Rectangle<int>, 4> sliders;   // red, green, blue, alpha
    std::array<juce::Rectangle<int>, 6> buttons;   // ids 1 to 6
    std::vector<juce::Rectangle<int>> swatches;

    static JColourSelectorLayout compute(int width, int height, int edgeGap, int numSwatches, int flags);
};

/* The saturation/brightness field. */
class JColourSpaceView : public juce::Component {
public:
    JColourSpaceView(JColourSelector &owner, float &hue, float &sat, float &val, int edge);
    void paint(juce::Graphics &g) override;
    void mouseDown(const juce::MouseEvent &e) override { mouseDrag(e); }
    void mouseDrag(const juce::MouseEvent &e) override;
    void resized() override { updateMarker(); }
    void updateIfNeeded();
    void updateMarker();

private:
    class Marker : public juce::Component {
    public:
        Marker() { setInterceptsMouseClicks(false, false); }
        void paint(juce::Graphics &g) override;
    };
    JColourSelector &owner;
    float &h, &s, &v;
    float lastHue = -1.0f;
    Marker marker;
    int edge;
};

/* The hue strip. */
class JHueSelectorComp : public juce::Component {
public:
    JHueSelectorComp(JColourSelector &owner, float &hue, int edge);
    void paint(juce::Graphics &g) override;
    void mouseDown(const juce::MouseEvent &e) override { mouseDrag(e); }
    void mouseDrag(const juce::MouseEvent &e) override;
    void resized() override { updateMarker(); }
    void updateMarker();

private:
    class Marker : public juce::Component {
    public:
        Marker() { setInterceptsMouseClicks(false, false); }
        void paint(juce::Graphics &g) override;
    };
    JColourSelector &owner;
    float &h;
    Marker marker;
    int edge;
};

class JColourSelector : public juce::Component,
                        public juce::ChangeBroadcaster,
                        public juce::Slider::Listener,
                        public juce::Button::Listener {
public:
    enum Flags { showAlpha = 1, showDisplay = 2, showSliders = 4, showColourSpace = 8, showButtons = 16 };
    enum DisplayMode { mode255 = 1, modeUnit = 2, modeHex = 3 };

    JColourSelector(int flags, int edgeGap, int colourSpaceGap);
    ~JColourSelector() override;

    void setCurrentColour(juce::Colour c, bool silent = false);
    juce::Colour getCurrentColour() const;
    void setHue(float h);
    void setSV(float s, float v);
    float getHue() const { return h; }
    float getSaturation() const { return s; }
    float getBrightness() const { return v; }

    virtual int getNumSwatches() const { return 0; }
    virtual juce::Colour getSwatchColour(int) const { return juce::Colours::black; }
    virtual void setSwatchColour(int, juce::Colour) {}
    /* The "load" and "save" buttons: a selector without swatches has none to load or save. */
    virtual void loadSwatches() {}
    virtual void saveSwatches() {}

    void buttonStateChanged(juce::Button *) override {}
    void buttonClicked(juce::Button *b) override;
    void sliderValueChanged(juce::Slider *s) override;

    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &e) override;
    void mouseUp(const juce::MouseEvent &) override {}
    void paint(juce::Graphics &g) override;
    void resized() override;

    void setDisplayMode(int mode);
    int getDisplayMode() const { return displayMode; }
    bool isInStoreMode() const { return storeMode; }
    /* Store mode off, and its button off (with a notification), as a store into a swatch ends it. */
    void endStoreMode();
    void setEmbedded(bool e) { embedded = e; repaint(); }
    bool isEmbedded() const { return embedded; }
    int getFlags() const { return flags; }
    juce::Component *getChild(int index) const;   // the child table: 0 alpha, 1-6 buttons, 7-9 views

    /* Slider numbers in a notation: 1 "%d", 2 "%.2f" of v / 255, 3 "%X"; parsing clamps to 0..255. */
    static juce::String sliderText(int mode, double value);
    static double sliderValue(int mode, const juce::String &text);
    /* The notation new selectors start in (every change of a selector's notation sets it). */
    static int defaultDisplayMode();

protected:
    /* Swatch cells: made on the layout that finds their number changed. */
    virtual std::unique_ptr<juce::Component> makeSwatch(int) { return nullptr; }
    void update();

private:
    class ComponentSlider;
    class TextButton;
    class Display;

    juce::Colour colour{juce::Colours::white};
    float h = 0.0f, s = 0.0f, v = 1.0f;
    std::unique_ptr<ComponentSlider> red, green, blue;
    std::array<std::unique_ptr<juce::Component>, 10> children;
    std::vector<std::unique_ptr<juce::Component>> swatchComponents;
    juce::Point<int> dragOrigin;
    int flags;
    int topSpace = 0;
    int edgeGap;
    int displayMode;
    bool storeMode = false;
    bool embedded = false;
    bool silent = false;

    void setColourFromHSV();

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(JColourSelector)
};
