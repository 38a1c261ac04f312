/*
** HypertextComponent: a flow of styled runs in which some stretches are links, laid out by the GUI library's
** text layout, optionally as the viewed component of a viewport that scrolls it. Text is appended fragment by
** fragment; the spacing rule (verifyText) decides whether a space separates a fragment from the one before.
** Invariants: each link's range lies within the text; links are in order of their ranges; the pressed link
** is one of the links or none and is cleared on every release; appending never lays out or repaints
** (callers lay out once, with relayout). Appended runs are kept as fragments, each merged only with the one
** before it, and the attributed text is built from them when it is asked for: the GUI library's own append
** compares every run with its neighbour each time, which made a long text's appending quadratic.
** Main thread only.
*/
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

class HypertextComponent : public juce::Component, public juce::SettableTooltipClient {
public:
    /** One link: its text, the target handed to listeners, its tooltip and its character range. */
    class Link {
    public:
        virtual ~Link() = default;
        juce::String text, target, tooltip;
        int start = 0, end = 0;
    };

    /** Told the target of a link clicked; the most recently added listener first. */
    class Listener {
    public:
        virtual ~Listener() = default;
        virtual void linkClicked(HypertextComponent &source, const juce::String &target) = 0;
        virtual void mouseOverLink(HypertextComponent &, const juce::String &) {}
    };

    /** With a viewport the component is its viewed component: width follows it, height the text. */
    explicit HypertextComponent(juce::Viewport *viewport = nullptr);
    ~HypertextComponent() override;

    void addLinkListener(Listener *l);      // null and repeats ignored
    void removeLinkListener(Listener *l);   // the first occurrence
    void setJustification(juce::Justification j);
    juce::Justification getJustification() const { return justification; }
    void setBorder(int x, int y);
    juce::Point<int> getBorder() const { return border; }

    /** Appends one run after the spacing rule; answers what was appended (without a separating space). */
    juce::String appendText(const juce::String &text, const juce::Font &font, juce::Colour colour);
    /** The spacing rule: the string to append; may itself append a separating space run. */
    juce::String verifyText(const juce::String &text, const juce::Font &font, juce::Colour colour);
    /** Appends the text as appendText does and records a link over what was appended. */
    void appendLink(const juce::String &text, const juce::String &target, const juce::String &tooltip,
                    const juce::Font &font, juce::Colour colour);
    /** Removes all text and links; does not lay out. */
    void clear();
    /** Lays the text out at the current width and repaints. */
    void relayout();
    /** Whether the event's position lies on a link's glyphs, and which. */
    bool isMouseOverLink(const juce::MouseEvent &e, Link *&link) const;
    bool linkAt(juce::Point<float> p, Link *&link) const;

    const juce::AttributedString &getText() const;
    const juce::TextLayout &getLayout() const { return layout; }
    int getNumLinks() const { return (int)links.size(); }
    const Link &getLink(int i) const { return *links[(size_t)i]; }

    void mouseMove(const juce::MouseEvent &e) override;
    void mouseEnter(const juce::MouseEvent &) override {}
    void mouseExit(const juce::MouseEvent &) override {}
    void mouseDown(const juce::MouseEvent &e) override;
    void mouseDrag(const juce::MouseEvent &) override {}
    void mouseUp(const juce::MouseEvent &e) override;
    void paint(juce::Graphics &g) override;
    void resized() override;

private:
    struct Fragment {
        juce::String text;
        juce::Font font;
        juce::Colour colour;
    };
    void addFragment(const juce::String &s, const juce::Font &font, juce::Colour colour);

    std::vector<std::unique_ptr<Link>> links;
    std::vector<Fragment> fragments;
    mutable juce::AttributedString text;   // built from the fragments when asked for
    mutable bool textBuilt = true;
    struct LineBox {
        juce::Rectangle<float> bounds;   // the line's bounds, border included
        float left;                      // where its glyph offsets start, border included
    };
    std::vector<LineBox> lineBoxes;      // per line of the layout, made at relayout
    juce::TextLayout layout;
    std::vector<Listener *> listeners;
    juce::Justification justification{33};
    Link *pressed = nullptr;
    juce::Viewport *viewport;
    juce::Point<int> border;
    juce::juce_wchar lastChar = 0;
    int length = 0;   // characters in text

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR(HypertextComponent)
};
