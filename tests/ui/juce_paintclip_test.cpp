// What the GUI library's paint leaves of a child under opaque siblings (juce-patches/paint-opaque-siblings-once):
// an opaque, visible, untransformed sibling above a child is taken out of the child's clip, whether or not it
// is far down the list and whether or not the paint covers all of it; a hidden or transformed one is not; a
// child left with an empty clip is not painted. The opaque siblings here paint nothing, so the pixels show
// which clip the child had (the parent's own paint leaves them out as well). An ancestor does not search a
// child of more than 256 children for opaque descendants (juce-patches/paint-opaque-search-bounded): what
// such a descendant paints still covers the place.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace juce_paintclip_tests {
namespace {

struct Filled : juce::Component {
    explicit Filled(juce::Colour c) : colour(c) {}
    void paint(juce::Graphics &g) override
    {
        ++paints;
        g.fillAll(colour);
    }
    juce::Colour colour;
    int paints = 0;
};

// Claims to be opaque but draws nothing: what lies under it shows only if it was not clipped away.
struct Hole : juce::Component {
    Hole() { setOpaque(true); }
    void paint(juce::Graphics &) override {}
};

class PaintClip : public ::testing::Test {
protected:
    static void SetUpTestSuite() { gui_ = new juce::ScopedJuceInitialiser_GUI(); }
    static void TearDownTestSuite()
    {
        delete gui_;
        gui_ = nullptr;
    }
    // Paints the parent (white) into a picture, clipped to area.
    juce::Image paint(juce::Rectangle<int> area)
    {
        juce::Image image(juce::Image::ARGB, parent.getWidth(), parent.getHeight(), true);
        juce::Graphics g(image);
        g.reduceClipRegion(area);
        parent.paintEntireComponent(g, true);
        return image;
    }
    struct White : juce::Component {
        void paint(juce::Graphics &g) override { g.fillAll(juce::Colours::white); }
    };

    static juce::ScopedJuceInitialiser_GUI *gui_;
    White parent;
};
juce::ScopedJuceInitialiser_GUI *PaintClip::gui_ = nullptr;

TEST_F(PaintClip, OpaqueSiblingsAboveAChildTakeTheirAreaOutOfItsClip)
{
    struct Case {
        const char *what;
        std::function<void(Hole &)> setUp;
        int siblingsBetween;             // plain children between the child and the hole
        juce::Rectangle<int> area;       // what is painted
        bool childShowsUnderTheHole;
    };
    const Case cases[] = {
        {"an opaque sibling just above", [](Hole &) {}, 0, {0, 0, 200, 20}, false},
        {"an opaque sibling far above", [](Hole &) {}, 500, {0, 0, 200, 20}, false},
        {"a paint that meets only part of it", [](Hole &) {}, 500, {0, 0, 12, 20}, false},
        {"a hidden one", [](Hole &h) { h.setVisible(false); }, 0, {0, 0, 200, 20}, true},
        {"a transformed one", [](Hole &h) { h.setTransform(juce::AffineTransform::translation(0, 0.5f)); }, 0,
         {0, 0, 200, 20}, true},
    };
    for (const Case &k : cases) {
        parent.removeAllChildren();
        parent.setBounds(0, 0, 200, 20);
        Filled child(juce::Colours::red);
        child.setBounds(0, 0, 20, 20);
        parent.addAndMakeVisible(child);
        std::vector<std::unique_ptr<juce::Component>> between;
        for (int i = 0; i < k.siblingsBetween; ++i) {
            between.push_back(std::make_unique<juce::Component>());
            between.back()->setBounds(100, 0, 1, 1);   // away from the child
            parent.addAndMakeVisible(*between.back());
        }
        Hole hole;
        hole.setBounds(10, 0, 20, 20);
        parent.addAndMakeVisible(hole);
        k.setUp(hole);
        const juce::Image image = paint(k.area);
        EXPECT_EQ(image.getPixelAt(5, 5), juce::Colours::red) << k.what;   // the child outside the hole
        // The parent's own paint leaves out its opaque children too: under the hole nothing is drawn at all.
        EXPECT_EQ(image.getPixelAt(11, 5),
                  k.childShowsUnderTheHole ? juce::Colours::red : juce::Colours::transparentBlack)
            << k.what;
        parent.removeAllChildren();
    }
}

TEST_F(PaintClip, AChildWhollyUnderAnOpaqueSiblingIsNotPaintedButOneBesideItIs)
{
    parent.setBounds(0, 0, 200, 20);
    Filled under(juce::Colours::red), beside(juce::Colours::green);
    under.setBounds(0, 0, 20, 20);
    beside.setBounds(40, 0, 20, 20);
    Hole hole;
    hole.setBounds(0, 0, 30, 20);
    parent.addAndMakeVisible(under);
    parent.addAndMakeVisible(beside);
    parent.addAndMakeVisible(hole);
    paint(parent.getLocalBounds());
    EXPECT_EQ(under.paints, 0);
    EXPECT_EQ(beside.paints, 1);
    parent.removeAllChildren();
}

TEST_F(PaintClip, AnAncestorSearchesOnlyAChildOfFewChildrenForOpaqueDescendants)
{
    struct Case {
        const char *what;
        int plainChildren;       // children of the middle component besides the opaque one
        bool opaqueDrawsNothing; // a hole shows which clip the parent painted with
        juce::Colour underIt;
    };
    const Case cases[] = {
        {"a hole among few children is left out of the parent's paint", 3, true, juce::Colours::transparentBlack},
        {"a hole among many children is not looked for", 300, true, juce::Colours::white},
        {"a painting opaque child among few shows", 3, false, juce::Colours::green},
        {"a painting opaque child among many shows", 300, false, juce::Colours::green},
    };
    for (const Case &k : cases) {
        parent.setBounds(0, 0, 200, 20);
        juce::Component middle;
        middle.setBounds(0, 0, 200, 20);
        parent.addAndMakeVisible(middle);
        std::vector<std::unique_ptr<juce::Component>> plain;
        for (int i = 0; i < k.plainChildren; ++i) {
            plain.push_back(std::make_unique<juce::Component>());
            plain.back()->setBounds(150, 0, 1, 1); // away from the opaque one
            middle.addAndMakeVisible(*plain.back());
        }
        Hole hole;
        Filled green(juce::Colours::green);
        green.setOpaque(true);
        juce::Component &opaque = k.opaqueDrawsNothing ? static_cast<juce::Component &>(hole) : green;
        opaque.setBounds(10, 0, 20, 20);
        middle.addAndMakeVisible(opaque);
        const juce::Image image = paint(parent.getLocalBounds());
        EXPECT_EQ(image.getPixelAt(5, 5), juce::Colours::white) << k.what;
        EXPECT_EQ(image.getPixelAt(15, 5), k.underIt) << k.what;
        parent.removeAllChildren();
    }
}

} // namespace
} // namespace juce_paintclip_tests
