// The content component's patcher values read from a real patcher: colours, device size, open rectangle,
// grid size and "openinpresentation" as set through the patcher's attributes; a background the patcher does
// not hold comes from its named style.
#include <gtest/gtest.h>

#include "graphics/colour/jrgba.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/symbols/atom.h"
#include "kernel/text/jsonwriter.h"
#include "patcher/patcher_editing.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_records.h"
#include "patcher/patcher_services.h"
#include "ui/patcherview/content/PatcherContentModelReader.h"

namespace PatcherContentModelReader_tests {
namespace {

TEST(PatcherContentModelReader, ReadsThePatchersAttributes)
{
    auto *p = (t_jpatcher *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    ASSERT_NE(p, nullptr);
    t_jrgba locked, editing;
    jrgba_set(&locked, 0.2, 0.4, 0.6, 1.0);
    jrgba_set(&editing, 1.0, 0.8, 0.6, 1.0);
    // Through the attributes: the backgrounds read through the style chain, where the patcher's own values
    // come first.
    ASSERT_EQ(jpatcher_set_bgcolor(p, &locked), 0);
    ASSERT_EQ(object_attr_setcolor(p, gensym("editing_bgcolor"), &editing), 0);
    // The open rectangle first: a device size set before it would replace its size.
    double rect[4] = {10, 20, 640, 480}, grid[2] = {12, 18};
    ASSERT_EQ(object_attr_setdouble_array(p, gensym("openrect"), 4, rect), 0);
    ASSERT_EQ(object_attr_setfloat(p, gensym("devicewidth"), 320.0), 0);
    ASSERT_EQ(object_attr_setfloat(p, gensym("deviceheight"), 240.0), 0);
    ASSERT_EQ(object_attr_setdouble_array(p, gensym("gridsize"), 2, grid), 0);
    ASSERT_EQ(object_attr_setchar(p, gensym("openinpresentation"), 1), 0);

    PatcherContentModel m;
    m.locked = true;  // the view's fields stay as the canvas set them
    readPatcherContentModel(p, m);
    EXPECT_TRUE(m.locked);
    EXPECT_EQ(m.lockedBackground, juce_color_from_jrgba(locked));
    ASSERT_TRUE(m.editingBackground.has_value());
    EXPECT_EQ(*m.editingBackground, juce_color_from_jrgba(editing));
    EXPECT_EQ(m.deviceWidth, 320.0);
    EXPECT_EQ(m.deviceHeight, 240.0);
    EXPECT_EQ(m.openRect, juce::Rectangle<double>(10, 20, 640, 480));
    ASSERT_TRUE(m.gridSize.has_value());
    EXPECT_EQ(m.gridSize->first, 12.0);
    EXPECT_EQ(m.gridSize->second, 18.0);
    EXPECT_EQ(m.openInPresentation, 1);

    // Made inherited, the backgrounds come from the patcher's named style.
    t_dictionary *d = dictionary_fromjson(R"({"name":"readerstyle","default":{"locked_bgcolor":[0.5,0.25,0.75,1.0],)"
                                          R"("editing_bgcolor":[0.25,0.75,0.5,1.0]}})");
    ASSERT_NE(d, nullptr);
    long conflict = 0;
    style_mergetopatcher(p, d, &conflict);
    object_free(d);
    atom name;
    atom_setsym(&name, gensym("readerstyle"));
    ASSERT_EQ(object_attr_setvalueof(p, gensym("style"), 1, &name), 0);
    object_attr_setinherited((object *)p, gensym("locked_bgcolor"), 1, 0);
    object_attr_setinherited((object *)p, gensym("editing_bgcolor"), 1, 0);
    t_jrgba styled_locked, styled_editing;
    jrgba_set(&styled_locked, 0.5, 0.25, 0.75, 1.0);
    jrgba_set(&styled_editing, 0.25, 0.75, 0.5, 1.0);
    readPatcherContentModel(p, m);
    EXPECT_EQ(m.lockedBackground, juce_color_from_jrgba(styled_locked));
    ASSERT_TRUE(m.editingBackground.has_value());
    EXPECT_EQ(*m.editingBackground, juce_color_from_jrgba(styled_editing));

    PatcherContentModel untouched;
    untouched.deviceWidth = 5;
    readPatcherContentModel(nullptr, untouched);
    EXPECT_EQ(untouched.deviceWidth, 5);
    object_free(p);
}

} // namespace
} // namespace PatcherContentModelReader_tests
