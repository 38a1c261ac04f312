// What a set of named values holds (juce-patches/small-named-value-sets): a set of at most four names keeps
// room for what it holds, not the eight entries of the array's first growth (every box, text field and cord
// component on screen holds such a set), and a set of any size keeps every name's value and their order.
#include <gtest/gtest.h>

#include <juce_gui_basics/juce_gui_basics.h>

#include <malloc.h>

#include <string>

namespace juce_namedvalues_tests {
namespace {

constexpr size_t kFirstGrowthBytes = 8 * sizeof(juce::NamedValueSet::NamedValue);

/* The bytes the allocator gave the set's array (0 for an empty set). */
size_t heldBytes(juce::NamedValueSet &set)
{
    return set.isEmpty() ? 0 : malloc_usable_size(const_cast<juce::NamedValueSet::NamedValue *>(set.begin()));
}

juce::Identifier juceNamedvaluesNameOf(int i)
{
    return juce::Identifier("name" + juce::String(i));
}

} // namespace

TEST(NamedValues, AFewNamesHoldRoomForWhatTheyHoldOnly)
{
    for (int n = 1; n <= 4; n++) {
        juce::NamedValueSet set;
        for (int i = 0; i < n; i++)
            set.set(juceNamedvaluesNameOf(i), i);
        SCOPED_TRACE(std::to_string(n) + " names");
        EXPECT_LT(heldBytes(set), kFirstGrowthBytes);
        // Within the allocator's rounding of exactly n entries.
        EXPECT_LE(heldBytes(set), static_cast<size_t>(n) * sizeof(juce::NamedValueSet::NamedValue) + 16);
        // Setting a name again, to the same or another value, keeps the array as it is.
        const size_t before = heldBytes(set);
        set.set(juceNamedvaluesNameOf(0), 99);
        set.set(juceNamedvaluesNameOf(0), juce::var(99));
        EXPECT_EQ(heldBytes(set), before);
        EXPECT_EQ((int)set[juceNamedvaluesNameOf(0)], 99);
    }
}

TEST(NamedValues, EveryValueAndItsOrderAreKeptAtAnySize)
{
    juce::NamedValueSet set;
    const juce::var text("text");
    for (int i = 0; i < 300; i++) {
        if (i % 2)
            set.set(juceNamedvaluesNameOf(i), i);
        else
            set.set(juceNamedvaluesNameOf(i), juce::var(i));   // the other overload
    }
    set.set(juceNamedvaluesNameOf(7), text);
    ASSERT_EQ(set.size(), 300);
    for (int i = 0; i < 300; i++) {
        EXPECT_EQ(set.getName(i), juceNamedvaluesNameOf(i));
        if (i != 7) {
            EXPECT_EQ((int)set.getValueAt(i), i);
        }
    }
    EXPECT_EQ(set[juceNamedvaluesNameOf(7)].toString(), "text");
    EXPECT_TRUE(set.remove(juceNamedvaluesNameOf(0)));
    EXPECT_EQ(set.size(), 299);
    EXPECT_EQ(set.getName(0), juceNamedvaluesNameOf(1));
}

// A component given a property, as the patcher view gives its box, text field and cord components theirs.
TEST(NamedValues, AComponentsPropertyHoldsOneEntry)
{
    juce::Component c;
    c.getProperties().set("selected", false);
    c.getProperties().set("BoxComponent", true);
    EXPECT_LT(heldBytes(c.getProperties()), kFirstGrowthBytes);
    EXPECT_TRUE((bool)c.getProperties()["BoxComponent"]);
    EXPECT_TRUE(c.getProperties().contains("selected"));
}

} // namespace juce_namedvalues_tests
