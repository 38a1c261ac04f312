// Drawable recolouring: exact 32-bit matches of solid fills and strokes in nested groups, single-colour mode
// for visible colours only, gradients left alone, clear keeping the mode, and a source that never changes.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include "kernel/containers/dictionary.h"
#include "graphics/gfx_testing.h"
#include "graphics/svg/DrawableRemapper.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"

namespace {

using gfxtest::black;
using gfxtest::blue;
using gfxtest::green;
using gfxtest::red;

// The helpers build a small tree of 10 x 10 rectangles whose colours differ in single details, and
// find a shape again by its child indexes. The tests set up a remapper on such a drawing, take a
// remapped copy and read the colours at the same indexes in the copy and in the source. This works
// because a copy keeps the tree's structure. The composites own the shapes and groups added to
// them.
juce::DrawablePath *shape(juce::Component &parent, juce::FillType fill, juce::FillType stroke)
{
    auto *p = new juce::DrawablePath();
    juce::Path path;
    path.addRectangle(0, 0, 10, 10);
    p->setPath(path);
    p->setFill(fill);
    p->setStrokeFill(stroke);
    p->setStrokeThickness(1);
    parent.addAndMakeVisible(p);
    return p;
}

// The shape at the child indexes given, in the drawing.
juce::DrawableShape *at(juce::Component &root, std::initializer_list<int> indexes)
{
    // An empty index list gives the root itself.
    juce::Component *c = &root;
    for (int i : indexes)
        c = c->getChildComponent(i);
    // Null when the indexes end at a group. The callers use the result unchecked, so their lists
    // must end at a shape.
    return dynamic_cast<juce::DrawableShape *>(c);
}

// The numbers on the right are the index paths used by the tests. They follow the order of
// insertion, so a new shape belongs at the end of its group. Red occurs with alpha ff, 80, fe and
// 00 to tell exact matches from near ones.
struct Drawing {
    juce::DrawableComposite root;
    Drawing()
    {
        shape(root, red, red);                                    // 0
        shape(root, juce::Colour(0x80ff0000), black);             // 1
        auto *group = new juce::DrawableComposite();              // 2
        root.addAndMakeVisible(group);
        auto *inner = new juce::DrawableComposite();              // 2.0
        group->addAndMakeVisible(inner);
        shape(*inner, red, juce::Colours::transparentBlack);      // 2.0.0
        juce::ColourGradient grad(red, 0, 0, blue, 10, 0, false);
        shape(*group, juce::FillType(grad), juce::Colour(0xfeff0000)); // 2.1
        shape(root, juce::Colours::transparentBlack, black);      // 3
        shape(root, juce::Colour(0x00ff0000), green);             // 4
    }
};

// Meant for solid fills only; for gradients the tests ask isGradient instead.
juce::Colour fill_of(juce::Drawable &d, std::initializer_list<int> at_)
{
    return at(d, at_)->getFill().colour;
}

juce::Colour stroke_of(juce::Drawable &d, std::initializer_list<int> at_)
{
    return at(d, at_)->getStrokeFill().colour;
}

TEST(DrawableRemapper, MapReplacesExactColoursInNestedGroupsOnly)
{
    Drawing d;
    DrawableRemapper r(&d.root);
    r.setMapColor(red, blue);
    auto copy = r.createRemappedCopy();
    ASSERT_NE(copy, nullptr);
    struct Case {
        std::initializer_list<int> where;
        bool stroke;
        juce::Colour want;
    } cases[] = {
        {{0}, false, blue}, {{0}, true, blue},                    // opaque red fill and stroke
        {{1}, false, juce::Colour(0x80ff0000)},                   // red at alpha 0x80 is another colour
        {{1}, true, black},
        {{2, 0, 0}, false, blue},                                 // two groups deep
        {{2, 1}, true, juce::Colour(0xfeff0000)},                 // one bit of alpha off: no match
    };
    for (const Case &c : cases) {
        // Compares all 32 bits, so a difference in alpha alone fails too.
        juce::Colour got = c.stroke ? stroke_of(*copy, c.where) : fill_of(*copy, c.where);
        EXPECT_EQ(got.getARGB(), c.want.getARGB()) << (c.stroke ? "stroke" : "fill");
    }
    EXPECT_TRUE(at(*copy, {2, 1})->getFill().isGradient());
    // the source keeps its colours
    EXPECT_EQ(fill_of(d.root, {0}), red);
    EXPECT_EQ(fill_of(d.root, {2, 0, 0}), red);
}

TEST(DrawableRemapper, SingleColourPaintsVisibleColoursAndMapsTransparentOnes)
{
    Drawing d;
    DrawableRemapper r(&d.root);
    r.setSingleMapColor(green);
    auto copy = r.createRemappedCopy();
    EXPECT_EQ(fill_of(*copy, {0}), green);
    // The result is opaque green: the shape's own alpha of 0x80 is not carried over.
    EXPECT_EQ(fill_of(*copy, {1}), green);                        // any visible alpha
    EXPECT_EQ(fill_of(*copy, {3}).getARGB(), 0u);                 // transparent stays
    EXPECT_EQ(stroke_of(*copy, {3}), green);
    EXPECT_TRUE(at(*copy, {2, 1})->getFill().isGradient());

    // a transparent colour in the map is still mapped, exactly
    r.setMapColor(juce::Colour(0x00ff0000), blue);
    copy = r.createRemappedCopy();
    EXPECT_EQ(fill_of(*copy, {4}), blue);
    EXPECT_EQ(fill_of(*copy, {3}).getARGB(), 0u);
    // The single colour is a mode and not an entry, so it is not counted.
    EXPECT_EQ(r.getNumMappedColours(), 1);

    r.clear();
    EXPECT_EQ(r.getNumMappedColours(), 0);
    copy = r.createRemappedCopy();
    EXPECT_EQ(fill_of(*copy, {0}), green);                        // the mode outlives clear
    // Each copy starts from the source again, so without the entry the original value returns, not
    // the earlier blue.
    EXPECT_EQ(fill_of(*copy, {4}).getARGB(), 0x00ff0000u);
}

TEST(DrawableRemapper, ADrawingThatIsOneShapeIsRecolouredToo)
{
    juce::DrawablePath lone;
    juce::Path path;
    path.addRectangle(0, 0, 10, 10);
    lone.setPath(path);
    lone.setFill(red);
    lone.setStrokeFill(blue);
    for (bool single : {false, true}) {
        SCOPED_TRACE(single);
        // A new remapper for each pass, because single-colour mode would carry over into later
        // copies.
        DrawableRemapper r(&lone);
        if (single)
            r.setSingleMapColor(green);
        else
            r.setMapColor(red, black);
        auto copy = r.createRemappedCopy();
        auto *s = dynamic_cast<juce::DrawablePath *>(copy.get());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->getFill().colour, single ? green : black);
        // With a map the blue stroke has no entry and stays; single-colour mode paints it as well.
        EXPECT_EQ(s->getStrokeFill().colour, single ? green : blue);
        EXPECT_EQ(lone.getFill().colour, red); // the source is never changed
    }
}

TEST(DrawableRemapper, DictionariesDescribeGradientsAndReplaceEarlierEntries)
{
    Drawing d;
    DrawableRemapper r(&d.root);
    r.setMapColor(red, green);
    r.setMapColor(red, blue);                                     // replaces
    auto copy = r.createRemappedCopy();
    EXPECT_EQ(fill_of(*copy, {0}), blue);

    t_dictionary *grad = dictionary_new();
    dictionary_appendsym(grad, gensym("type"), gensym("gradient"));
    atom c1[4], c2[4];
    // Fills c1 with 1 0 0 1 and c2 with 0 0 1 1, the two end colours of the gradient.
    for (int i = 0; i < 4; i++) {
        atom_setfloat(&c1[i], i == 0 || i == 3 ? 1 : 0);
        atom_setfloat(&c2[i], i >= 2 ? 1 : 0);
    }
    dictionary_appendatoms(grad, gensym("color1"), 4, c1);
    dictionary_appendatoms(grad, gensym("color2"), 4, c2);
    // Black is the stroke of shape 1, so a solid stroke becomes a gradient there.
    r.setMapDictionary(black, grad, 0, 0);
    copy = r.createRemappedCopy();
    EXPECT_TRUE(at(*copy, {1})->getStrokeFill().isGradient());
    // Red and black: the second entry for red took the place of the first and counts once.
    EXPECT_EQ(r.getNumMappedColours(), 2);

    // Without a drawing there is nothing to copy and the result is null; setting one later is
    // enough.
    DrawableRemapper none;
    EXPECT_EQ(none.createRemappedCopy(), nullptr);
    none.setDrawable(&d.root);
    EXPECT_NE(none.createRemappedCopy(), nullptr);
}

} // namespace
