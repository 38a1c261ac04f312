// The object model's test class end to end: made from start-up, created through the dictionary path, driven
// by typed and raw messages (posted and logged lines), its attributes and attribute-attributes, notification,
// and the subclass's super and this calls.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "kernel/symbols/atom.h"
#include "kernel/attributes/attrattr.h"
#include "kernel/objects/class.h"
#include "kernel/objects/classreg.h"
#include "kernel/objects/dispatch.h"
#include "kernel/registry/notify.h"
#include "kernel/objects/obextester.h"
#include "kernel/attributes/objattr.h"
#include "kernel/objects/object.h"
#include "kernel/registry/registry.h"
#include "kernel/objects/subclass.h"
#include "kernel/symbols/symbol.h"
#include "kernel/memory/sysmem.h"
#include "kernel/symbols/typedcall.h"
#include "postcapture.h"

namespace {

// Creates through the parsed-text path, so args may hold "@name value" pairs. The result can be
// null, and the caller frees it with freeobject. For another class name the cast is unchecked, and
// the subclass tests cast the pointer on to their own struct.
t_obex_tester *make_tester(const char *cls = "obex_tester", const char *args = "")
{
    return static_cast<t_obex_tester *>(object_new_parse(gensym("nobox"), gensym(cls), args));
}

// The atoms as text; frees them.
std::string take_text(long ac, atom *av)
{
    // A null pointer and a zero size leave the buffer to atom_gettext. Both that buffer and the
    // atoms are released here, so av must come from the sysmem allocator and must not be used by
    // the caller afterwards.
    char *text = nullptr;
    long size = 0;
    atom_gettext(ac, av, &size, &text, 0);
    std::string out = text ? text : "";
    sysmem_freeptr(text);
    sysmem_freeptr(av);
    return out;
}

// The attribute-attribute's value as text ("" when absent).
std::string attrattr_text(const char *cls, const char *attr, const char *attrattr)
{
    long ac = 0;
    atom *av = nullptr;
    // An error code and an empty list both end as "", so a test using this helper cannot tell the
    // two apart.
    if (class_attr_attr_getvalueof(class_findbyname(gensym("nobox"), gensym(cls)), gensym(attr), gensym(attrattr), &ac,
                                   &av) ||
        !ac)
        return "";
    return take_text(ac, av);
}

// Reads the value from one instance, where attrattr_text asks the class. The zero count and null
// pointer make the getter allocate the atoms, which take_text then frees.
std::string attr_text(void *x, const char *attr)
{
    long ac = 0;
    atom *av = nullptr;
    if (object_attr_getvalueof(x, gensym(attr), &ac, &av) || !ac)
        return "";
    return take_text(ac, av);
}

// Gives each TEST_F a fresh tester, so messages sent in one test cannot change the defaults
// another one checks.
class ObexTester : public ::testing::Test {
protected:
    void SetUp() override
    {
        x = make_tester();
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override
    {
        // A failed ASSERT in SetUp skips the test body but still runs TearDown, so x can be null
        // here.
        if (x)
            freeobject(&x->ob);
    }
    t_obex_tester *x = nullptr;
};

} // namespace

TEST(ObexTesterClasses, RegisteredAtStartUpWithFlagsAndSuperclass)
{
    plixclass *c = class_findbyname(gensym("nobox"), gensym("obex_tester"));
    plixclass *sub = class_findbyname(gensym("nobox"), gensym("obex_tester_subclass"));
    ASSERT_NE(c, nullptr);
    ASSERT_NE(sub, nullptr);
    EXPECT_EQ(c->c_flags, 6);
    EXPECT_EQ(sub->c_superclass, c);
    // The class must record the place obex really has in the struct. Moving the field without the
    // registered offset following it makes this fail.
    EXPECT_EQ(class_obexoffset_get(c), (long)offsetof(t_obex_tester, obex));
}

TEST(ObexTesterClasses, NoDictionaryArgumentMakesNoObject)
{
    atom a;
    atom_setlong(&a, 3);
    EXPECT_EQ(obex_tester_new(gensym("obex_tester"), 0, nullptr), nullptr);
    // One argument is present this time, but it holds a long and not a dictionary, so the
    // constructor must refuse it just as it refuses an empty list.
    EXPECT_EQ(obex_tester_new(gensym("obex_tester"), 1, &a), nullptr);
    // The raw constructor call hands the arguments on as they are: no dictionary, no object.
    EXPECT_EQ(object_new(gensym("nobox"), gensym("obex_tester"), gensym("obex_tester"), 1, &a), nullptr);
}

TEST_F(ObexTester, NewTesterHasItsDefaults)
{
    EXPECT_EQ(attr_text(x, "attrintarray"), "0 10 20 30");
    EXPECT_EQ(object_attr_getlong(x, gensym("attrint")), 0);
    EXPECT_EQ(object_attr_getsym(x, gensym("attrsym")), gensym(""));
    // Defaults given as attribute-attributes come through the class prototype.
    EXPECT_EQ(object_attr_getlong(x, gensym("attrchar")), 5);
    EXPECT_EQ(x->attrchar, 5);
    EXPECT_FLOAT_EQ(x->attrfloat, 27.f);
    // The text also shows the atom types: the long prints as 2 while the float prints as "39."
    // with its point.
    EXPECT_EQ(attr_text(x, "attratomarray"), "wacky 2 39. stuff");
}

TEST(ObexTesterClasses, AtArgumentsSetAttributesAtCreation)
{
    t_obex_tester *x = make_tester("obex_tester", "@attrint 7 @attrsym hello @attrchar 300");
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(x->attrint, 7);
    EXPECT_EQ(x->attrsym, gensym("hello"));
    EXPECT_EQ(x->attrchar, 300); // the custom setter keeps the whole integer
    EXPECT_EQ(attr_text(x, "attrintarray"), "0 10 20 30");
    freeobject(&x->ob);
}

// Sends each row as a typed message and reads the attribute back as text. All rows go to the same
// tester, so the field checks after the loop also show that later messages left earlier values
// alone.
TEST_F(ObexTester, AttributesSetByMessage)
{
    struct Case {
        const char *message;
        const char *attr;
        const char *expect;
    };
    const Case cases[] = {
        {"attrint 42", "attrint", "42"},
        {"attrchar 1000", "attrchar", "1000"},
        {"attrfloat 2.5", "attrfloat", "2.5"},
        {"attrsym zap", "attrsym", "zap"},
        {"attrintarray 1 2 3 4", "attrintarray", "1 2 3 4"},
        {"attratomarray 1 two 3.5 four", "attratomarray", "1 two 3.5 four"},
    };
    for (const Case &c : cases) {
        long ac = 0;
        atom *av = nullptr;
        atom_setparse(&ac, &av, c.message);
        // The first atom is the message name and the rest are its arguments: "attrintarray 1 2 3
        // 4" parses to five atoms, of which four are passed on. With none parsed, av[0] and ac - 1
        // would be meaningless.
        ASSERT_GT(ac, 0);
        object_method_typed(x, av[0].a_w.w_sym, ac - 1, av + 1, nullptr);
        sysmem_freeptr(av);
        EXPECT_EQ(attr_text(x, c.attr), c.expect) << c.message;
    }
    // These read the struct fields directly, so a getter and setter that agreed with each other
    // but used the wrong storage would still be caught.
    EXPECT_EQ(x->attrint, 42);
    EXPECT_EQ(x->attrchar, 1000);
    EXPECT_FLOAT_EQ(x->attrfloat, 2.5f);
    EXPECT_EQ(x->attrintarray[3], 4);
    EXPECT_EQ(x->attratomarray[1].a_w.w_sym, gensym("two"));
}

TEST_F(ObexTester, AttrcharAccessors)
{
    x->attrchar = 77;
    // No array given: one atom is allocated for the caller.
    long ac = 0;
    atom *av = nullptr;
    EXPECT_EQ(obex_tester_getattrchar(x, nullptr, &ac, &av), 0);
    ASSERT_NE(av, nullptr);
    EXPECT_EQ(ac, 1);
    EXPECT_EQ(atom_getlong(av), 77);
    sysmem_freeptr(av);
    // A caller's array is filled in place.
    atom own;
    atom *ownp = &own;
    ac = 1;
    obex_tester_getattrchar(x, nullptr, &ac, &ownp);
    // The pointer must come back unchanged; a getter that allocated anyway would have replaced it.
    EXPECT_EQ(ownp, &own);
    EXPECT_EQ(atom_getlong(&own), 77);
    // Null pointers: nothing happens.
    EXPECT_EQ(obex_tester_getattrchar(x, nullptr, nullptr, &ownp), 0);
    EXPECT_EQ(obex_tester_getattrchar(x, nullptr, &ac, nullptr), 0);
    // The setter ignores an empty list.
    EXPECT_EQ(obex_tester_attrchar(x, nullptr, 0, nullptr), 0);
    EXPECT_EQ(x->attrchar, 77);
}

TEST_F(ObexTester, GimmebackAnswersTheSquareOrMinusOne)
{
    atom arg, rv;
    atom_setlong(&arg, 7);
    PostCapture cap;
    EXPECT_EQ(object_method_typed(x, gensym("gimmeback"), 1, &arg, &rv), 0);
    EXPECT_EQ(rv.a_type, A_LONG);
    EXPECT_EQ(atom_getlong(&rv), 49);
    // rv still holds 49 from the first call, so reading -1 proves that the call without arguments
    // wrote its own answer.
    EXPECT_EQ(object_method_typed(x, gensym("gimmeback"), 0, nullptr, &rv), 0);
    EXPECT_EQ(rv.a_type, A_LONG);
    EXPECT_EQ(atom_getlong(&rv), -1);
    // The empty call posts 0 although it answers -1. Each call gives a single line here, unlike
    // bang or int, whose text is both logged and posted.
    EXPECT_EQ(cap.text(), "obex tester gimmeback av = 7\nobex tester gimmeback av = 0\n");
}

// Runs each message against the fixture's tester and compares everything it printed. Names without
// a method of their own, such as whatever, end in the "anything" handler, which prints the name
// but not the arguments.
TEST_F(ObexTester, MessagesPostAndLogWhatArrived)
{
    struct Case {
        const char *message;
        const char *expect; // log lines (standard error) first, then the posted lines
    };
    const Case cases[] = {
        {"bang", "obex tester bang\nobex tester bang\n"},
        {"int 5", "obex tester int 5\nobex tester int 5\n"},
        {"float 1.5", "obex tester float 1.500000\nobex tester float 1.500000\n"},
        {"symbol foo", "obex tester symbol foo\nobex tester symbol foo\n"},
        {"gimme a 2 c", "obex tester gimme: ac 3\n"},
        {"gimme", "obex tester gimme: ac 0\n"},
        {"myhiddenmess 1 2", "obex tester anything: myhiddenmess\n"},
        {"whatever 1", "obex tester anything: whatever\n"},
    };
    for (const Case &c : cases) {
        long ac = 0;
        atom *av = nullptr;
        atom_setparse(&ac, &av, c.message);
        // Made anew for each row, so the text compared below holds that row's lines only.
        PostCapture cap;
        object_method_typed(x, av[0].a_w.w_sym, ac - 1, av + 1, nullptr);
        EXPECT_EQ(cap.text(), c.expect) << c.message;
        sysmem_freeptr(av);
    }
    // "cant" is called directly, never by typed message.
    PostCapture cap;
    object_method(x, gensym("cant"));
    // The typed call must be refused with a nonzero code. The two lines expected below are the log
    // and console copies from the direct call; had this one got through, there would be four.
    EXPECT_NE(object_method_typed(x, gensym("cant"), 0, nullptr, nullptr), 0);
    EXPECT_EQ(cap.text(), "obex tester CANT\nobex tester CANT\n");
}

// Looks up the object that stands for a message in its class and reads the attributes set on it.
TEST(ObexTesterClasses, MessageObjectsCarryTheirAttributes)
{
    plixclass *c = class_findbyname(gensym("nobox"), gensym("obex_tester"));
    object *hidden = class_getmethod_object(c, gensym("myhiddenmess"));
    object *cant = class_getmethod_object(c, gensym("cant"));
    ASSERT_NE(hidden, nullptr);
    ASSERT_NE(cant, nullptr);
    EXPECT_EQ(object_attr_getlong(hidden, gensym("undocumented")), 1);
    EXPECT_EQ(object_attr_getlong(hidden, gensym("obsolete")), 1);
    // A null attribute means it was never added, which is a stronger check than reading a zero
    // value.
    EXPECT_EQ(object_attr_get(hidden, gensym("documentable")), nullptr);
    EXPECT_EQ(object_attr_getlong(cant, gensym("documentable")), 1);
    EXPECT_EQ(object_attr_get(cant, gensym("undocumented")), nullptr);
}

// Checks where two overlapping sticky ranges begin and end: category changes from group1 to group2
// and stops before attrintarray, while anotherthing runs on through attrintarray and stops before
// attratomarray. An empty string in the table means that the attribute-attribute is absent.
TEST(ObexTesterClasses, StickyAttributeAttributesLandWhereTheyWereInForce)
{
    struct Case {
        const char *attr;
        const char *category;
        const char *anotherthing;
    };
    const Case cases[] = {
        {"attrchar", "group1", "so damn sticky"},   {"attrint", "group1", "so damn sticky"},
        {"attrfloat", "group2", "so damn sticky"},  {"attrsym", "group2", "so damn sticky"},
        {"attrintarray", "", "so damn sticky"},     {"attratomarray", "", ""},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(attrattr_text("obex_tester", c.attr, "category"), c.category) << c.attr;
        EXPECT_EQ(attrattr_text("obex_tester", c.attr, "anotherthing"), c.anotherthing) << c.attr;
    }
    // Nothing sticky is left on the class once set-up is over.
    plixclass *c = class_findbyname(gensym("nobox"), gensym("obex_tester"));
    EXPECT_EQ(class_extra_lookup(c, gensym("sticky_attr")), nullptr);
}

TEST(ObexTesterClasses, DefaultsSaveFlagsAndFormattedAttributeAttribute)
{
    EXPECT_EQ(attrattr_text("obex_tester", "attrchar", "default"), "5");
    EXPECT_EQ(attrattr_text("obex_tester", "attrchar", "save"), "1");
    EXPECT_EQ(attrattr_text("obex_tester", "attrint", "save"), "1");
    EXPECT_EQ(attrattr_text("obex_tester", "attrfloat", "default"), "27.");
    EXPECT_EQ(attrattr_text("obex_tester", "attratomarray", "default"), "wacky 2 39. stuff");
    // The mixed list must keep its order and types: whole numbers print bare, floats with a
    // trailing point, and symbols as words.
    EXPECT_EQ(attrattr_text("obex_tester", "attratomarray", "squigglestuff"), "0 1. 2. 3. 4. five 6 seven 8.");
    // No save was given for attrsym, so the answer is the empty text of a missing value, not "0".
    EXPECT_EQ(attrattr_text("obex_tester", "attrsym", "save"), "");
}

TEST(ObexTesterClasses, NotificationIsPostedAndLogged)
{
    t_obex_tester *receiver = make_tester();
    t_obex_tester *sender = make_tester();
    ASSERT_NE(receiver, nullptr);
    ASSERT_NE(sender, nullptr);
    // The sender needs a registered name first, because the notification line prints it as
    // sender=sender1.
    ASSERT_EQ(object_register(gensym("obextester_test"), gensym("sender1"), sender), sender);
    ASSERT_EQ(object_attach_byptr(receiver, sender), 0);
    char expect[256];
    // The line contains the sender's address, which differs from run to run, so the expected text
    // has to be built here.
    std::snprintf(expect, sizeof expect,
                  "obex tester NOTIFY: sender=sender1, msg=hello, class=obex_tester, obj=%p, data=beef", (void *)sender);
    PostCapture cap;
    // The data is just a recognisable pointer value; the receiver is expected to print its hex
    // digits.
    object_notify(sender, gensym("hello"), reinterpret_cast<void *>(0xbeef));
    const std::string line = expect;
    EXPECT_EQ(cap.text(), line + "\n" + line + "\n");
    // The link is undone while both objects still exist, before either is freed.
    object_detach_byptr(receiver, sender);
    freeobject(&sender->ob);
    freeobject(&receiver->ob);
}

TEST(ObexTesterClasses, CompleteFreesTheTester)
{
    t_obex_tester *x = make_tester();
    ASSERT_NE(x, nullptr);
    ASSERT_EQ(object_register(gensym("obextester_test"), gensym("completer"), x), x);
    PostCapture cap;
    // This message frees x, so the test neither touches it again nor calls freeobject. The
    // registered name is what shows that it is gone, since looking it up needs no pointer to the
    // object.
    object_method_typed(x, gensym("complete"), 0, nullptr, nullptr);
    EXPECT_EQ(cap.text(), "obex tester backgroundtask COMPLETE\nobex tester backgroundtask COMPLETE\n");
    // Freeing unregisters: the name no longer finds it.
    EXPECT_EQ(object_findregistered(gensym("obextester_test"), gensym("completer")), nullptr);
}

TEST(ObexTesterSubclass, NewSubclassInstance)
{
    auto *x = reinterpret_cast<t_obex_tester_subclass *>(make_tester("obex_tester_subclass", "@attrint 4"));
    ASSERT_NE(x, nullptr);
    EXPECT_EQ(object_classname(x), gensym("obex_tester_subclass"));
    EXPECT_EQ(x->anotherattrint, 93);
    EXPECT_EQ(object_attr_getlong(x, gensym("anotherattrint")), 93);
    // The parent's fields live in the member t, so an inherited attribute given at creation must
    // land there, beside the subclass's own anotherattrint.
    EXPECT_EQ(x->t.attrint, 4);
    EXPECT_EQ(attr_text(x, "attrintarray"), "0 10 20 30");
    EXPECT_EQ(object_attr_getlong(x, gensym("attrchar")), 5);
    freeobject(&x->t.ob);
}

// Follows one int through the subclass: it reports the value, calls the parent's int, then sends
// itself fakebang, which ends in the parent's bang output. The two "calling" lines go to the
// console only, so the log part has three lines and the console part five.
TEST(ObexTesterSubclass, IntCallsSuperThenFakebangOnItself)
{
    auto *x = reinterpret_cast<t_obex_tester_subclass *>(make_tester("obex_tester_subclass"));
    ASSERT_NE(x, nullptr);
    PostCapture cap;
    object_method(x, gensym("int"), 3);
    EXPECT_EQ(cap.text(),
              // the system log
              "SUBCLASS int 3\nobex tester int 3\nobex tester bang\n"
              // the console
              "SUBCLASS int 3\nSUBCLASS calling super int\nobex tester int 3\nSUBCLASS calling fakebang\n"
              "obex tester bang\n");
    // The super call unwound: the object is its own class again.
    EXPECT_EQ(object_class_stack_get(x), nullptr);
    // The inherited messages still answer.
    atom arg, rv;
    atom_setlong(&arg, -4);
    // -4 squared is 16, answered by the parent's method on the subclass instance after the super
    // call has returned.
    EXPECT_EQ(object_method_typed(x, gensym("gimmeback"), 1, &arg, &rv), 0);
    EXPECT_EQ(atom_getlong(&rv), 16);
    freeobject(&x->t.ob);
}
// Sends the same int as an atom through the typed path, where the value has to be unpacked before
// the subclass method and its super call see it.
TEST(ObexTesterSubclass, TypedIntMessageCarriesItsValue)
{
    auto *x = reinterpret_cast<t_obex_tester_subclass *>(make_tester("obex_tester_subclass"));
    ASSERT_NE(x, nullptr);
    atom a;
    atom_setlong(&a, 3);
    PostCapture cap;
    object_method_typed(x, gensym("int"), 1, &a, nullptr);
    const std::string out = cap.text();
    // The "calling super int" line is missing from the log copy, so this run of three lines can
    // match only in the console part. Searching for it leaves the rest of the output open.
    EXPECT_NE(out.find("SUBCLASS int 3\nSUBCLASS calling super int\nobex tester int 3\n"), std::string::npos) << out;
    EXPECT_EQ(out.find("warning"), std::string::npos) << out;
    freeobject(&x->t.ob);
}
