// pack: the behaviour table of the fixture patcher (creation, conversion into each element's type, output,
// set, nth, selectors), send to a named object, the preset message and the assistance texts.
#include <gtest/gtest.h>

#include "kernel/atoms_helper.h"
#include "objects/objects_helper.h"
#include "patcher/patcher_boxes.h"
#include "postcapture.h"

#include "kernel/objects/class.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/ports/outlet.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "kernel/text/binbuf.h"

#include <string>

TEST(Pack, FixturePatcherTable)
{
    t_jpatcher *p = fixture_patcher("pack.plixpat");
    ASSERT_NE(p, nullptr);
    const BoxStep steps[] = {
        // "pack": two ints
        {"obj-1", 0, "bang", "r1 list 0 0"},
        {"obj-1", 1, "int 5", ""},
        {"obj-1", 0, "int 3", "r1 list 3 5"},
        {"obj-1", 1, "bang", ""},                             // bang at a right inlet does nothing
        {"obj-1", 0, "float 2.9", "r1 list 2 5"},             // an int element truncates
        {"obj-1", 0, "symbol x", "r1 list 0 5"},              // and becomes 0 for a symbol
        // "pack 0 f": the symbol f makes a float element
        {"obj-2", 1, "int 2", ""},
        {"obj-2", 0, "bang", "r2 list 0 2.0"},
        {"obj-2", 1, "symbol y", ""},
        {"obj-2", 0, "bang", "r2 list 0 0.0"},
        // "pack foo 1": a symbol first element makes a message
        {"obj-3", 0, "bang", "r3 foo 1"},
        {"obj-3", 0, "bar 4", "r3 bar 4"},                    // selector to element 0, atoms after it
        {"obj-3", 0, "nth 1", "r3 bar"},
        {"obj-3", 0, "nth 2", "r3 int 4"},
        {"obj-3", 1, "float 6.5", ""},
        {"obj-3", 0, "bang", "r3 bar 6"},
        // "pack 1 2 3": lists, set, nth, messages at right inlets
        {"obj-4", 0, "set 7 8", ""},
        {"obj-4", 0, "bang", "r4 list 7 8 3"},
        {"obj-4", 0, "1 2 3 4 5", "r4 list 1 2 3"},            // longer: the first atoms only
        {"obj-4", 0, "list 6", "r4 list 6 2 3"},               // shorter: the rest unchanged
        {"obj-4", 1, "list 4.5 foo", ""},                     // from element 1 on, converted, no output
        {"obj-4", 0, "bang", "r4 list 6 4 0"},
        {"obj-4", 1, "baz 5 6", ""},                          // the atoms from element 2, the selector to 1
        {"obj-4", 0, "bang", "r4 list 6 0 5"},
        {"obj-4", 2, "set 9", ""},
        {"obj-4", 0, "bang", "r4 list 6 0 9"},
        {"obj-4", 0, "nth 0", ""},
        {"obj-4", 0, "nth 4", ""},
        {"obj-4", 2, "nth 3", "r4 int 9"},                    // any inlet
        // "pack 1 foo": a number into a symbol element gives the empty symbol
        {"obj-5", 1, "int 3", ""},
        {"obj-5", 0, "bang", "r5 list 1 "},
        {"obj-5", 1, "symbol bar", ""},
        {"obj-5", 0, "2.5", "r5 list 2 bar"},
        // the alias "list"
        {"obj-6", 0, "bang", "r6 list 1 2.5 x"},
    };
    run_steps(p, steps, sizeof steps / sizeof *steps);
    object_free(p);
}

TEST(Pack, SendDeliversToTheNamedObjectWithoutOutput)
{
    t_jpatcher *p = fixture_patcher("pack.plixpat");
    ASSERT_NE(p, nullptr);
    object *target = (object *)object_new_typed(gensym("box"), gensym("testrec"), 1, atoms({"sent"}).data());
    ASSERT_NE(target, nullptr);
    symbol *name = gensym("packtest_target");
    name->s_thing = target;

    send_text(object_of(p, "obj-4"), 0, "set 1 2 3");
    send_text(object_of(p, "obj-4"), 0, "send packtest_target");
    send_text(object_of(p, "obj-3"), 0, "send packtest_target");
    send_text(object_of(p, "obj-4"), 1, "send packtest_target");   // right inlet: nothing
    send_text(object_of(p, "obj-4"), 0, "send packtest_nobody");   // unbound: nothing
    EXPECT_EQ(rec_take(), "sent list 1 2 3 | sent foo 1");

    for (const char *bad : {"send", "send 5"}) {
        SCOPED_TRACE(bad);
        PostCapture cap;
        send_text(object_of(p, "obj-4"), 0, bad);
        EXPECT_NE(cap.text().find("error: missing or incorrect arguments to send"), std::string::npos);
        EXPECT_EQ(rec_take(), "");
    }
    name->s_thing = nullptr;
    object_free(target);
    object_free(p);
}

TEST(Pack, PresetStoresTheWholeState)
{
    symbol *preset = gensym("_preset");
    object *saved = preset->s_thing;
    for (long count : {3L, 200L}) {   // 200 elements outgrow the usual 120-atom message
        SCOPED_TRACE(count);
        std::string text = "pack";
        for (long i = 0; i < count; i++)
            text += " " + std::to_string(i + 1);
        t_jbox *b = nullptr;
        t_jpatcher *p = single_box_patcher(text, &b);
        ASSERT_NE(b, nullptr);
        object *o = jbox_getobject(b);
        t_binbuf *buf = binbuf_new();
        preset->s_thing = (object *)buf;
        typedmess(o, gensym("preset"), 0, nullptr);
        preset->s_thing = saved;

        long pos = 0, off = 0;
        atom a;
        std::vector<atom> got;
        while (!binbuf_getatom(buf, &pos, &off, &a) && a.a_type != A_SEMI)
            got.push_back(a);
        ASSERT_EQ((long)got.size(), count + 3);
        EXPECT_EQ(got[0].a_type, A_OBJ);
        EXPECT_EQ(got[0].a_w.w_obj, o);
        EXPECT_EQ(got[1].a_w.w_sym, gensym("pack"));
        EXPECT_EQ(got[2].a_w.w_sym, gensym("list"));
        EXPECT_EQ(got[3].a_w.w_long, 1);
        EXPECT_EQ(got[(size_t)count + 2].a_w.w_long, count);

        // Recall: the message without its first two atoms, at the left inlet.
        typedmess(o, gensym("set"), 1, atoms({99}).data());
        stdlist(o, gensym("list"), (short)(got.size() - 3), got.data() + 3);
        std::string out = rec_take();
        EXPECT_EQ(out.substr(0, 13), "o0 list 1 2 3");
        object_free(buf);
        object_free(p);
    }
    // Without a preset buffer nothing happens.
    t_jbox *b = nullptr;
    t_jpatcher *p = single_box_patcher("pack", &b);
    ASSERT_NE(b, nullptr);
    preset->s_thing = nullptr;
    typedmess(jbox_getobject(b), gensym("preset"), 0, nullptr);
    preset->s_thing = saved;
    EXPECT_EQ(rec_take(), "");
    object_free(p);
}

TEST(Pack, AssistanceAndColdInlets)
{
    t_jbox *b = nullptr;
    t_jpatcher *p = single_box_patcher("pack 0 f foo", &b);
    ASSERT_NE(b, nullptr);
    struct Case {
        long kind, n;
        const char *text;
        char cold;
    } cases[] = {
        {1, 0, "int to be Element 1 In List, Causes Output", 0},
        {1, 1, "float to be Element 2 In List", 1},
        {1, 2, "symbol to be Element 3 In List", 1},
        {2, 0, "Combined list from Inputs", 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text);
        char cold = -1;
        EXPECT_EQ(assist_of(b, c.kind, c.n, c.kind == 1 ? &cold : nullptr), c.text);
        if (c.kind == 1) {
            EXPECT_EQ(cold, c.cold);
        }
    }
    EXPECT_EQ(jbox_numinlets(b), 3);
    object_free(p);
}
