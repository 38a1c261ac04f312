// A plug-in built in the tree (fixtures/accessorcalls.c) that declares the accessor interface itself and
// reaches it by name once loaded: each check it runs on a patcher and its one object box holds.
#include <gtest/gtest.h>

#include "files/files_helper.h"
#include "files/plugins/plugins.h"
#include "files/plugins/plugins_helper.h"
#include "data/boxtext/boxtext.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

namespace accessorcalls_test {

TEST(AccessorCallsPlugin, APluginReachesTheAccessorsByName)
{
    TempFolder folder;
    copy_test_bundle(folder, "accessorcalls", "accessorcalls");
    {
        PostCapture cap;
        ASSERT_EQ(external_load("accessorcalls.qxo", folder.path(), gensym("accessorcalls")), 0) << cap.text();
    }
    auto *p = (object *)object_new_typed(gensym("nobox"), gensym("jpatcher"), 0, nullptr);
    ASSERT_NE(p, nullptr);
    object *box = newobject_fromboxtext(p, "newobj @text \"pack 1 2\" @varname probe");
    ASSERT_NE(box, nullptr);
    auto *plugin = (object *)object_new_typed(gensym("nobox"), gensym("accessorcalls"), 0, nullptr);
    ASSERT_NE(plugin, nullptr) << "the plug-in's class was not made";
    const long held = (long)(t_ptr_int)object_method(plugin, gensym("check"), p, box);
    EXPECT_EQ(held, 0xff) << "checks that failed: 0x" << std::hex << (0xff & ~held);
    object_free(plugin);
    object_free(p);
    external_loadfailclear();
}

} // namespace accessorcalls_test
