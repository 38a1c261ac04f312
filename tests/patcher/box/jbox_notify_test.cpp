// What a box does when it hears of its own attribute changes: a box of a class built from its dictionary is
// attached to itself, so changing its "border" tells the views its ports moved and "viewvisibility" tells them
// the embedded view's visibility changed; a box not attached to itself tells nothing.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/attributes/attrattr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/containers/dictionary.h"
#include "kernel/objects/class.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_helper.h"
#include "patcher/patcher_services.h"

namespace {

std::vector<std::string> g_heard;
plixclass *s_listener = nullptr;

void l_boxnotify(object *, symbol *s, void *) { g_heard.push_back(s->s_name); }
void l_patchernotify(object *, symbol *, void *) {}

object *listener_new()
{
    if (!s_listener) {
        s_listener = class_new("notifytest_view", nullptr, nullptr, (long)sizeof(object), nullptr, 0);
        class_addmethod(s_listener, PLIX_METHOD(l_boxnotify), "boxnotify", A_CANT, 0);
        class_addmethod(s_listener, PLIX_METHOD(l_patchernotify), "patchernotify", A_CANT, 0);
    }
    return (object *)object_alloc(s_listener);
}

bool heard(const char *what)
{
    for (const std::string &s : g_heard)
        if (s == what)
            return true;
    return false;
}

} // namespace

TEST(JboxNotify, ABoxAttachedToItselfTellsTheViewsOfItsOwnChanges)
{
    testbox_setup();
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    object *view = listener_new();
    jpatcher_linkview(p, view);

    t_dictionary *d = dictionary_new();
    dictionary_appendobject_flags(d, gensym("#P"), (object *)p, DICTIONARY_FLAG_REF);
    atom r[4];
    for (int k = 0; k < 4; k++)
        atom_setfloat(r + k, 20. * (k + 1));
    dictionary_appendatoms(d, gensym("patching_rect"), 4, r);
    t_testbox *self = testdictbox_new(d);
    object_free(d);
    ASSERT_NE(self, nullptr);
    t_testbox *plain = testbox_new(p, 200, 200, 1, 1);
    ASSERT_NE(plain, nullptr);

    struct Row {
        const char *attr;
        const char *told;
    };
    const Row rows[] = {{"border", "inletoutlet"}, {"viewvisibility", "viewvisibilitychanged"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.attr);
        for (t_testbox *b : {self, plain})
            ASSERT_EQ(object_addattr_parse(b, row.attr, gensym("long"), 0, "0"), 0);
        g_heard.clear();
        object_attr_setlong(plain, gensym(row.attr), 1);
        EXPECT_FALSE(heard(row.told)) << "a box not attached to itself hears nothing of it";
        object_attr_setlong(self, gensym(row.attr), 1);
        EXPECT_TRUE(heard(row.told));
    }
    jpatcher_unlinkview(p, view);
    object_free(view);
    object_free(p);
}
