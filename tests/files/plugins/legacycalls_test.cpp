// A plug-in built in the tree (fixtures/legacycalls.c) that declares the patcher's older calls itself and
// reaches them by name once loaded: each check it runs on a patcher from a "#N vpatcher" line and on an object
// box holds.
#include <gtest/gtest.h>

#include <string>

#include "files/files_helper.h"
#include "files/plugins/plugins.h"
#include "files/plugins/plugins_helper.h"
#include "data/boxtext/boxtext.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace legacycalls_test {

TEST(LegacyCallsPlugin, APluginReachesTheOlderPatcherCallsByName)
{
    TempFolder folder;
    copy_test_bundle(folder, "legacycalls", "legacycalls");
    {
        PostCapture cap;
        ASSERT_EQ(external_load("legacycalls.qxo", folder.path(), gensym("legacycalls")), 0) << cap.text();
    }
    auto *p = (object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    ASSERT_NE(p, nullptr);
    object *box = newobject_fromboxtext(p, "newobj @text \"pack 1 2\" @varname probe");
    ASSERT_NE(box, nullptr);
    auto *plugin = (object *)object_new_typed(gensym("nobox"), gensym("legacycalls"), 0, nullptr);
    ASSERT_NE(plugin, nullptr) << "the plug-in's class was not made";
    const long held = (long)(t_ptr_int)object_method(plugin, gensym("check"), box);
    EXPECT_EQ(held, 0x3f) << "checks that failed: 0x" << std::hex << (0x3f & ~held);
    object_free(plugin);
    object_free(p);
    external_loadfailclear();
}

} // namespace legacycalls_test
