// key and keyup: what the canvas's key calls output, right to left, through every key object of the
// application; the event notifier hears each key first, alone while mappings are learnt; freeing one object
// leaves the others working; labels and the no-inlet box.
#include <gtest/gtest.h>

#include "objects/objects_helper.h"

#include "kernel/attributes/objattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/registry/notify.h"
#include "kernel/symbols/symbol.h"
#include "objects/objects.h"
#include "patcher/patcher_boxes.h"

#include <cstddef>
#include <string>
#include <vector>

namespace {

struct KeyCase {
    bool down;
    long ch, code, mods, kcode, flags;
    const char *expect;
};

TEST(Key, EventsComeOutRightToLeftThroughEveryKeyObject)
{
    t_jpatcher *p = fixture_patcher("keys.plixpat");
    ASSERT_NE(p, nullptr);
    const KeyCase cases[] = {
        // Shift-A: the kernel code, the old modifier word, the platform code, the character.
        {true, 65, 97, 2, 0, 0, "k3 int 0 | k2 int 512 | k1 int 97 | k0 int 65"},
        {false, 65, 97, 2, 0, 0, "u3 int 0 | u0 int 65"},
        // An arrow key has no character; a key without a platform code skips that outlet.
        {true, 0, 65361, 0, 123, 0, "k3 int 123 | k2 int 0 | k1 int 65361"},
        {true, 97, -1, 0, 0, 0, "k3 int 0 | k2 int 0 | k0 int 97"},
        // The old modifier word: Command 256, Shift 512, the further flag 1024, Option 2048, Control 4096;
        // mouse buttons are dropped.
        {true, 0, -1, 1, 5, 0, "k3 int 5 | k2 int 256"},
        {true, 0, -1, 4, 5, 0, "k3 int 5 | k2 int 4096"},
        {true, 0, -1, 8, 5, 0, "k3 int 5 | k2 int 2048"},
        {true, 0, -1, 256, 5, 0, "k3 int 5 | k2 int 1024"},
        {true, 0, -1, 15 | 16 | 32 | 64 | 128, 5, 0, "k3 int 5 | k2 int 6912"},
        // The silent bit outputs nothing at all; learning mappings reaches no key object.
        {true, 65, 97, 512 | 2, 0, 0, ""},
        {true, 65, 97, 0, 0, 1, ""},
    };
    for (const KeyCase &c : cases) {
        SCOPED_TRACE(std::to_string(c.ch) + "/" + std::to_string(c.code) + "/" + std::to_string(c.mods));
        long answer = c.down ? plix_unicodekeydown_flags(c.ch, c.code, c.mods, c.kcode, c.flags)
                             : plix_unicodekeyup(c.ch, c.code, c.mods, c.kcode);
        EXPECT_EQ(answer, 1);
        EXPECT_EQ(rec_take(), c.expect);
    }
    object_free(p);
}

TEST(Key, TwoPatchersBothHearAndAFreedObjectFallsSilent)
{
    t_jpatcher *p = fixture_patcher("keys.plixpat");
    t_jbox *b = nullptr;
    t_jpatcher *q = single_box_patcher("key", &b);
    ASSERT_TRUE(p && b);
    plix_unicodekeydown(120, 7, 0, 9);   // the newest object first, outlet by outlet
    EXPECT_EQ(rec_take(), "o3 int 9 | k3 int 9 | o2 int 0 | k2 int 0 | o1 int 7 | k1 int 7 | o0 int 120 | k0 int 120");
    object_free(p);
    EXPECT_EQ(plix_unicodekeydown(120, 7, 0, 9), 1);
    EXPECT_EQ(rec_take(), "o3 int 9 | o2 int 0 | o1 int 7 | o0 int 120");
    object_free(q);
    EXPECT_EQ(plix_unicodekeydown(120, 7, 0, 9), 1) << "once made, the classes keep answering";
    EXPECT_EQ(rec_take(), "");
}

/* A client of the event notifier that logs what it hears. */
struct hearer {
    object ob;
    void *obex;
};
std::vector<std::string> g_heard;

t_plixerr hearer_notify(hearer *, symbol *, symbol *msg, void *, void *data)
{
    const long *v = static_cast<const long *>(data);
    g_heard.push_back(std::string(msg->s_name) + " " + std::to_string(v[0]) + " " + std::to_string(v[1]) + " " +
                      std::to_string(v[2]) + " " + std::to_string(v[3]));
    return 0;
}

TEST(Key, TheEventNotifierHearsEveryKeyFirstAndAloneWhileLearning)
{
    object *notifier = gensym("##eventnotifier##")->s_thing;
    ASSERT_NE(notifier, nullptr);
    plixclass *c = class_new("keytest.hearer", nullptr, nullptr, (long)sizeof(hearer), nullptr, 0);
    class_obexoffset_set(c, (long)offsetof(hearer, obex));
    class_addmethod(c, PLIX_METHOD(hearer_notify), "notify", A_CANT, 0);
    object *h = (object *)object_alloc(c);
    object_attach_byptr_register(h, notifier, gensym("nobox"));
    t_jpatcher *p = fixture_patcher("keys.plixpat");
    ASSERT_NE(p, nullptr);
    g_heard.clear();
    plix_unicodekeydown_flags(65, 97, 2, 0, 1);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"key 65 97 2 0"}));
    EXPECT_EQ(rec_take(), "");
    plix_unicodekeyup(66, -1, 512, 11);
    EXPECT_EQ(g_heard, (std::vector<std::string>{"key 65 97 2 0", "keyup 66 -1 512 11"}));
    object_detach_byptr(h, notifier);
    object_free(h);
    object_free(p);
}

TEST(Key, LabelsMarkerAndNoInlet)
{
    struct Case {
        const char *cls;
        long n;
        const char *text;
    };
    const Case cases[] = {
        {"key", 0, "ASCII Code of Key Pressed"},
        {"key", 1, "Platform-Specific Keyboard Code of Key Pressed"},
        {"key", 2, "Modifier Keys of Key Pressed"},
        {"key", 3, "Platform-Independent Keyboard Code of Key Pressed"},
        {"keyup", 0, "ASCII Code of Key Released"},
        {"keyup", 1, "Platform-Specific Keyboard Code of Key Released"},
        {"keyup", 2, "Modifier Keys of Key Released"},
        {"keyup", 3, "Platform-Independent Keyboard Code of Key Released"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.cls) + " " + std::to_string(c.n));
        t_jbox *b = nullptr;
        t_jpatcher *p = single_box_patcher(c.cls, &b);
        ASSERT_NE(b, nullptr);
        EXPECT_EQ(assist_of(b, 2, c.n), c.text);
        EXPECT_EQ(jbox_numinlets(b), 0);
        EXPECT_EQ(jbox_numoutlets(b), 4);
        object *o = jbox_getobject(b);
        EXPECT_EQ(object_method(o, gensym("(keyboard)")), (void *)1);
        object *mo = class_getmethod_object(object_class(o), gensym("(keyboard)"));
        ASSERT_NE(mo, nullptr);
        EXPECT_EQ(object_attr_getlong(mo, gensym("documentable")), 1);
        object_free(p);
    }
}

} // namespace
