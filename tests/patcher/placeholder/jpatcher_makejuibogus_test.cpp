// A box whose class does not exist: the patcher makes a placeholder that keeps every key of the box, is marked
// as a placeholder, says "<class>: no such object", keeps cords to it connected and saves back what it read;
// the caller's dictionary is never changed.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kernel/containers/dictionary.h"
#include "kernel/text/jsonwriter.h"
#include "kernel/containers/linklist.h"
#include "kernel/memory/sysmem.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "patcher/document/seams.h"
#include "patcher/files/files_helper.h"
#include "patcher/patcher_boxes.h"
#include "patcher/patcher_document.h"
#include "patcher/patcher_services.h"
#include "patcher/patcher_helper.h"
#include "patcher/placeholder/placeholder.h"
#include "postcapture.h"

namespace jpatcher_makejuibogus_test {

namespace {

// Asks for two inlets and carries two keys of its own, "knobstyle" and "label". It is both the
// input and the text a save is compared with.
const char *const k_box = R"({"plixclass":"nosuchuiclass","id":"obj-7","numinlets":2,"patching_rect":[10.0,20.0,80.0,30.0],)"
                          R"("knobstyle":[1,2,3],"label":"gain"})";

// Wraps the box in a whole patcher with a second, object box. The cord runs from outlet 0 of
// "obj-8" to inlet 1 of "obj-7", so it can only connect if the placeholder has a second inlet.
std::string jpatcher_makejuibogus_patcher_text()
{
    return std::string(R"({"patcher":{"fileversion":1,"boxes":[{"box":)") + k_box +
           R"(},{"box":{"plixclass":"newobj","text":"nosuchobject","id":"obj-8","numinlets":0,"numoutlets":1,)"
           R"("patching_rect":[10.0,100.0,80.0,22.0]}}],)"
           R"("lines":[{"patchline":{"source":["obj-8",0],"destination":["obj-7",1]}}]}})";
}

// Saves the patcher and returns the box with the given id as it was written, or null if there is
// none. The result is a clone that the caller frees.
t_dictionary *saved_box(t_jpatcher *p, const char *id)
{
    t_dictionary *top = files_savedict(p);
    t_dictionary *pd = files_patcherdict(top);
    long n = 0;
    atom *boxes = nullptr;
    t_dictionary *found = nullptr;
    if (pd && dictionary_getatoms(pd, gensym("boxes"), &n, &boxes) == 0) {
        // Stops at the first match, so at most one clone is made.
        for (long i = 0; i < n && !found; i++) {
            object *entry = nullptr, *box = nullptr;
            symbol *bid = nullptr;
            entry = static_cast<object *>(atom_getobj(boxes + i));
            // Each entry wraps its box under a "box" key, so there are two steps before the id can
            // be read. Ids are compared as pointers, since gensym gives one symbol per name.
            if (dictionary_getdictionary((t_dictionary *)entry, gensym("box"), &box) == 0 &&
                dictionary_getsym((t_dictionary *)box, gensym("id"), &bid) == 0 && bid == gensym(id))
                found = dictionary_clone((t_dictionary *)box);
        }
    }
    // Frees the whole saved tree with the boxes in it, which is why the match had to be cloned.
    object_free(top);
    return found;
}

} // namespace

TEST(UnknownBoxClass, LoadsAsAPlaceholderThatKeepsItsKeysAndCords)
{
    // Has to be in place before loading, as the message is posted while the box is being made.
    PostCapture cap;
    t_jpatcher *p = files_loadtext(jpatcher_makejuibogus_patcher_text());
    std::string posted = cap.text();
    ASSERT_NE(p, nullptr);
    t_jbox *b = jpatcher_getboxfromid(p, gensym("obj-7"));
    ASSERT_NE(b, nullptr);
    EXPECT_TRUE(jbox_get_bogus(b));
    EXPECT_EQ(object_classname(b), gensym("juibogus"));
    EXPECT_EQ(reinterpret_cast<t_juibogus *>(b)->j_realclass, gensym("nosuchuiclass"));
    EXPECT_EQ(b->b_patching_rect.x, 10);
    EXPECT_EQ(b->b_patching_rect.width, 80);
    // Read as a single number, the list [1,2,3] gives its first item.
    EXPECT_EQ(object_attr_getlong(b, gensym("knobstyle")), 1) << "a key the box class never heard of";
    EXPECT_NE(posted.find("nosuchuiclass: no such object"), std::string::npos) << posted;
    // The cord into its second inlet survives: the placeholder grew the inlet.
    ASSERT_NE(p->p_lines, nullptr);
    ASSERT_EQ(linklist_getsize(p->p_lines), 1);
    auto *l = static_cast<t_jpatchline *>(linklist_getindex(p->p_lines, 0));
    EXPECT_EQ(l->l_box2, b);
    EXPECT_EQ(l->l_inletnum, 1);
    EXPECT_TRUE(l->l_connected);

    // Closes the circle from text to patcher and back to text.
    t_dictionary *box = saved_box(p, "obj-7");
    ASSERT_NE(box, nullptr);
    t_dictionary *want = dictionary_fromjson(k_box);
    ASSERT_NE(want, nullptr);
    EXPECT_EQ(json_of(box), json_of(want)) << "saved back as read";
    object_free(want);
    object_free(box);
    object_free(p);
}

TEST(UnknownBoxClass, TheCallersDictionaryIsLeftAsItWas)
{
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    t_dictionary *d = dictionary_fromjson(k_box);
    ASSERT_NE(d, nullptr);
    // The dictionary is passed straight to the patcher's function here, so any helper key it added
    // to the caller's copy, such as "#P" or "realclass", would show in this comparison.
    const std::string before = json_of(d);
    PostCapture cap;
    t_jbox *b = jpatcher_makejuibogus(p, gensym("nosuchuiclass"), d);
    cap.text();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(json_of(d), before);
    EXPECT_EQ(b->b_patcher, p);
    object_free(b);
    object_free(d);

    // Without a dictionary the placeholder still names its class; without a patcher nothing is made.
    PostCapture cap2;
    b = jpatcher_makejuibogus(p, gensym("bare"), nullptr);
    cap2.text();
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(reinterpret_cast<t_juibogus *>(b)->j_realclass, gensym("bare"));
    object_free(b);
    EXPECT_EQ(jpatcher_makejuibogus(nullptr, gensym("bare"), nullptr), nullptr);
    object_free(p);
}

TEST(UnknownBoxClass, ATranslationOfTheMessageIsUsedOnlyWhenItTakesTheSameArguments)
{
    t_jpatcher *p = test_patcher_new();
    ASSERT_NE(p, nullptr);
    // A translation is used only if it takes exactly one string. "%d" would read the name as a
    // number, "%s %s" would want a second argument that is not passed, and text without "%s" would
    // lose the name; these fall back to the English message. "%%" takes no argument, so "100%% %s"
    // passes and prints as "100% gone".
    const struct Case {
        const char *translation, *posted;
    } cases[] = {
        {"%s: kein solches Objekt", "gone: kein solches Objekt"},
        {"%d: kein solches Objekt", "gone: no such object"},
        {"%s %s: kein solches Objekt", "gone: no such object"},
        {"kein solches Objekt", "gone: no such object"},
        {"100%% %s: kein solches Objekt", "100% gone: kein solches Objekt"},
    };
    // The seam is global, so its old value is kept here and put back after the loop for the tests
    // that run later.
    const auto was = g_jpatcher_seams.str_tr;
    for (const Case &k : cases) {
        // Static, so the lambda below can use it without a capture; it is set again for each case.
        static const char *s_translation;
        s_translation = k.translation;
        // Only the one message is translated; any other text passes through as it is.
        g_jpatcher_seams.str_tr = [](const char *text) {
            return std::string(text) == "%s: no such object" ? s_translation : text;
        };
        PostCapture cap;
        t_jbox *b = jpatcher_makejuibogus(p, gensym("gone"), nullptr);
        std::string posted = cap.text();
        EXPECT_NE(posted.find(k.posted), std::string::npos) << k.translation << " -> " << posted;
        object_free(b);
    }
    g_jpatcher_seams.str_tr = was;
    object_free(p);
}

} // namespace jpatcher_makejuibogus_test
