// Parameter-capable box pbh_classes for tests (see param_box_helper.h).
#include "params/param_box_helper.h"

#include <gtest/gtest.h>

#include "data/boxtext/boxtext.h"
#include "files/files.h"
#include "files/plugins/plugins.h"
#include "kernel/attributes/attr.h"
#include "kernel/attributes/objattr.h"
#include "kernel/memory/sysmem.h"
#include "kernel/containers/hashtab.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/obex.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/scheduling/service.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/commonsyms.h"
#include "kernel/symbols/symbol.h"
#include "kernel/symbols/typedcall.h"
#include "params/object/class_params.h"
#include "params/object/object_params.h"
#include "params/plain_dial.h"
#include "patcher/patcher_services.h"

#include <cstddef>
#include <cstdio>
#include <map>
#include <string>

namespace {

// Makes dial-like box classes at run time and wraps a patcher holding one box of such a class.
// test_dial_class builds a class once per name and stores it in the map behind pbh_classes. Its
// constructor looks that name up and hands the class to pbh_dial_new through pbh_s_making. DialBox
// then creates a box by class name, and its accessors go on from the object inside to the
// parameter record and "valueof". The class must be in the map before its box is made, and the
// main queue is drained after a class is made and after a patcher is freed.
plixclass *pbh_s_making;

// The three arguments are ignored: the class comes from pbh_s_making, which is set only while the
// constructor in test_dial_class runs.
void *pbh_dial_new(symbol *, long, atom *)
{
    auto *x = (TestDial *)object_alloc(pbh_s_making ? pbh_s_making : nullptr);
    if (x)
        x->size = 8;
    return x;
}

void pbh_dial_free(TestDial *x)
{
    plain_dial::free_record(&x->ob);
}

// Counts each call, also one without atoms, so sets can grow while value stays; only the first
// atom is read.
t_plixerr pbh_dial_setvalueof(TestDial *x, long ac, atom *av)
{
    ++x->sets;
    if (ac > 0 && av)
        x->value = atom_getfloat(av);
    return 0;
}

void pbh_dial_int(TestDial *x, t_atom_long)
{
    ++x->received;
}

std::map<std::string, plixclass *> &pbh_classes()
{
    static std::map<std::string, plixclass *> made;
    return made;
}

} // namespace

plixclass *test_dial_class(const char *name, const _param_mappable *d)
{
    auto found = pbh_classes().find(name);
    // d is not looked at on this path, so the mapping is decided by the call that makes the class.
    if (found != pbh_classes().end())
        return found->second;
    // The constructor makes instances of the class being used; each class's constructor is this one, so the
    // class is found again from the name it is made by.
    plixclass *c = class_new(name, PLIX_METHOD(+[](symbol *s, long ac, atom *av) -> void * {
                                 // The previous class is put back after the call, so a dial made
                                 // while another is being made does not change the outer one's
                                 // class.
                                 plixclass *was = pbh_s_making;
                                 auto it = pbh_classes().find(s ? s->s_name : "");
                                 pbh_s_making = it != pbh_classes().end() ? it->second : was;
                                 void *x = pbh_dial_new(s, ac, av);
                                 pbh_s_making = was;
                                 return x;
                             }),
                             PLIX_METHOD(pbh_dial_free), (long)sizeof(TestDial), nullptr, A_GIMME, 0);
    // EXPECT rather than ASSERT, since ASSERT can only leave a void function; the null return
    // below does its work.
    EXPECT_NE(c, nullptr);
    if (!c)
        return nullptr;
    class_obexoffset_set(c, (long)offsetof(TestDial, obex));
    class_addmethod(c, PLIX_METHOD(plain_dial::getvalueof<TestDial>), "getvalueof", A_CANT, 0);
    class_addmethod(c, PLIX_METHOD(pbh_dial_setvalueof), "setvalueof", A_CANT, 0);
    EXPECT_EQ(class_parameter_addmethod(c, PLIX_METHOD(pbh_dial_int), "int", 0, A_LONG, 0), 0);
    // Any name other than "lo" gets the offset of hi, so a third name needs its own branch.
    for (const char *n : {"lo", "hi"}) {
        object *a = attr_offset_new(n, csym_float64, 0, nullptr, nullptr,
                                    std::string(n) == "lo" ? (long)offsetof(TestDial, lo) : (long)offsetof(TestDial, hi));
        class_addattr(c, a);
    }
    class_addattr(c, attr_offset_new("size", csym_long, 0, nullptr, nullptr, (long)offsetof(TestDial, size)));
    // From here on the constructor finds the class by its name; until then the look-up misses and
    // keeps the outer pbh_s_making.
    pbh_classes()[name] = c;
    EXPECT_EQ(class_register(csym_box, c), 0);
    EXPECT_TRUE(c->c_flags & CLASS_FLAG_PARAMETER) << "a class answering getvalueof and setvalueof is parameter-capable";
    if (d) {
        EXPECT_EQ(class_parameter_mappable(c, d), 0);
    }
    drain_main_queue();
    return c;
}

DialBox::DialBox(const char *classname, const char *extra)
{
    patcher = (struct _jpatcher *)object_new_typed(csym_nobox, csym_jpatcher, 0, nullptr);
    EXPECT_NE(patcher, nullptr);
    if (!patcher)
        return;
    const std::string text = std::string("newobj @text ") + classname + " " + extra;
    box = newobject_fromboxtext((object *)patcher, text.c_str());
    EXPECT_NE(box, nullptr) << text;
    // Without a box obj stays null, and record, valueof and enable each test for that.
    obj = box ? jbox_get_object(box) : nullptr;
    EXPECT_NE(obj, nullptr);
}

// Only the patcher is freed here, and the drain comes after it because the free may leave work on
// the queue.
DialBox::~DialBox()
{
    if (patcher)
        object_free(patcher);
    drain_main_queue();
}

void drain_main_queue()
{
    // What the boxes and pbh_classes of a test queued (a patcher's late free, a class's information) runs now, so
    // the next test of the process starts with the queue it would have alone.
    for (int i = 0; i < 64; ++i)
        sched_dequeue();
}

t_param_object *DialBox::record() const
{
    return obj ? object_parameter_getparameter(obj) : nullptr;
}

object *DialBox::valueof() const
{
    return obj ? object_attr_get(obj, gensym("valueof")) : nullptr;
}

long DialBox::enable(long on) const
{
    EXPECT_NE(obj, nullptr) << "the box's class is made before its box";
    atom a;
    atom_setlong(&a, on);
    return obj ? object_attr_setvalueof(obj, csym_parameter_enable, 1, &a) : -100;
}

// Being loaded is not enough: there must also be a hub, and its class name must be param_hub.
bool in_hub(t_param_object *p)
{
    return p && p->loaded && param_object_get_hub(p) &&
           object_classname(param_object_get_hub(p)) == gensym("param_hub");
}

long load_paramdial()
{
    // Only 0 is final: after a failed path look-up or load the next call tries again.
    static long loaded = -1;
    if (loaded == 0)
        return 0;
    short path = 0;
    char file[MAX_PATH_CHARS] = "";
    if (path_frompathname(PLIX_TEST_PARAM_BUNDLES, &path, file) != 0)
        return -1;
    loaded = external_load("paramdial.qxo", path, gensym("paramdial"));
    return loaded;
}

// A 0 can also be the stored number, so it does not prove that the attribute is missing.
long class_attrattr_long(plixclass *c, symbol *attr, symbol *attrattr)
{
    object *a = class_attr_get(c, attr);
    return a && object_attr_get(a, attrattr) ? (long)object_attr_getlong(a, attrattr) : 0;
}
