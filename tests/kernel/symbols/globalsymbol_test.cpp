// Global symbols: references before and after binding, rebinding, lifetime and key clashes.
#include "kernel/objcore_helper.h"
#include "kernel/registry_helper.h"

#include <string>

#include "kernel/symbols/globalsymbol.h"
#include "kernel/objects/obex_private.h"

namespace {

// The class is registered once for the suite, whereas the two listener classes are set up by
// member initializers and so run again for each test's new fixture object.
struct GlobalSymbol : testing::Test {
    static void SetUpTestSuite() { ASSERT_EQ(globalsymbol_initclass(), 0); }
    plixclass *bound_class = listener_class("gs_thing");
    plixclass *client_class = listener_class("gs_client");
};

TEST_F(GlobalSymbol, AReferenceBeforeTheBindingHearsItLater)
{
    listener *client = listener_new(client_class);
    // The null result says only that nothing is bound yet. The reference is still recorded, which
    // is why the bind below reaches this client.
    EXPECT_EQ(globalsymbol_reference(&client->ob, "gs_early", "gs_thing"), nullptr);
    listener *thing = listener_new(bound_class);
    EXPECT_EQ(globalsymbol_bind(&thing->ob, "gs_early"), 0);
    EXPECT_EQ(client->lastmsg, gensym("globalsymbol_binding"));
    EXPECT_EQ(client->lastdata, thing);
    // This call returns the bound object but also counts as a second reference, so the test has to
    // dereference twice at its end.
    EXPECT_EQ(globalsymbol_reference(&client->ob, "gs_early", "gs_thing"), thing);

    listener *second = listener_new(bound_class);
    // Clearing the count makes the next check cover the rebind alone: the client hears one message
    // for the replacement, not an unbinding followed by a binding.
    client->heard = 0;
    EXPECT_EQ(globalsymbol_bind(&second->ob, "gs_early"), 0);   // replaces without an error
    EXPECT_EQ(client->heard, 1);
    EXPECT_EQ(client->lastdata, second);

    globalsymbol_notify(&second->ob, "gs_early", gensym("custom"), nullptr);
    EXPECT_EQ(client->lastmsg, gensym("custom"));

    // The unbind comes from second, the present holder; thing lost the name when second was bound
    // and has nothing left to unbind.
    globalsymbol_unbind(&second->ob, "gs_early");
    EXPECT_EQ(client->lastmsg, gensym("globalsymbol_unbinding"));
    globalsymbol_dereference(&client->ob, "gs_early", "gs_thing");
    globalsymbol_dereference(&client->ob, "gs_early", "gs_thing");
    for (listener *o : {client, thing, second})
        object_release(o);
}

TEST_F(GlobalSymbol, LivesWhileReferencedOrBound)
{
    listener *client = listener_new(client_class), *thing = listener_new(bound_class);
    globalsymbol_bind(&thing->ob, "gs_life");
    globalsymbol_reference(&client->ob, "gs_life", "gs_thing");
    // Baseline for the check after the unbind: the name's own record may go away, but the
    // listeners that used it must not be freed with it.
    long before = g_listener_frees;
    globalsymbol_dereference(&client->ob, "gs_life", "gs_thing");   // still bound: it stays
    client->heard = 0;
    globalsymbol_notify(&thing->ob, "gs_life", gensym("still"), nullptr);
    EXPECT_EQ(client->heard, 0);   // detached
    // The name outlived its last reference because it was still bound, so the second of these two
    // references finds thing without a new bind.
    globalsymbol_reference(&client->ob, "gs_life", "gs_thing");
    EXPECT_EQ(globalsymbol_reference(&client->ob, "gs_life", "gs_thing"), thing);
    globalsymbol_dereference(&client->ob, "gs_life", "gs_thing");
    globalsymbol_dereference(&client->ob, "gs_life", "gs_thing");
    globalsymbol_unbind(&thing->ob, "gs_life");   // no references left: freed
    EXPECT_EQ(g_listener_frees, before);
    // A fresh reference starts over with nothing bound.
    EXPECT_EQ(globalsymbol_reference(&client->ob, "gs_life", "gs_thing"), nullptr);
    globalsymbol_dereference(&client->ob, "gs_life", "gs_thing");
    object_release(client);
    object_release(thing);
}

TEST_F(GlobalSymbol, TheEmptyNameTakesNoReference)
{
    listener *client = listener_new(client_class), *thing = listener_new(bound_class);
    EXPECT_EQ(globalsymbol_reference(&client->ob, "", "gs_thing"), nullptr);
    EXPECT_EQ(globalsymbol_bind(&thing->ob, ""), -1);
    // A null result is also what a name with nothing bound gives, so the count is what shows that
    // no attachment was made.
    EXPECT_EQ(obex_private::quickref_of(client)->q_servercount, 0);
    object_release(client);
    object_release(thing);
}

TEST_F(GlobalSymbol, PairsThatFormatToOneKeyNeverMix)
{
    // "gs_a" + "b_gs_thing" and "gs_a_b" + "gs_thing" both make the key "gs_a_b_gs_thing".
    plixclass *odd = listener_class("b_gs_thing");
    listener *thing = listener_new(bound_class), *intruder = listener_new(odd);
    listener *client = listener_new(client_class);
    // The first bind takes the shared key. From here on, a request that reaches the same key with
    // a different class has to be refused.
    EXPECT_EQ(globalsymbol_bind(&thing->ob, "gs_a_b"), 0);
    {
        PostCapture cap;
        EXPECT_EQ(globalsymbol_bind(&intruder->ob, "gs_a"), -1);
        // The message gives the name that was asked for, gs_a, together with the class of the
        // object that already holds the key, gs_thing.
        EXPECT_NE(cap.text().find("gs_a: already bound to a gs_thing"), std::string::npos);
    }
    {
        // A fresh capture in its own block means the text found below was posted by the reference
        // and not left over from the failed bind.
        PostCapture cap;
        EXPECT_EQ(globalsymbol_reference(&client->ob, "gs_a", "b_gs_thing"), nullptr);
        EXPECT_NE(cap.text().find("gs_a: already bound to a gs_thing"), std::string::npos);
    }
    // The refused reference must not leave the client attached to the other pair's binding.
    EXPECT_EQ(obex_private::quickref_of(client)->q_servercount, 0);
    globalsymbol_unbind(&thing->ob, "gs_a_b");
    for (listener *o : {thing, intruder, client})
        object_release(o);
}

TEST_F(GlobalSymbol, OverlongNamesAreRefused)
{
    std::string name(2000, 'n');
    listener *thing = listener_new(bound_class);
    PostCapture cap;
    EXPECT_EQ(globalsymbol_bind(&thing->ob, name.c_str()), -1);
    // A reference to the overlong name gives null as well, so both ways into the table are tried
    // with the same 2000 characters.
    EXPECT_EQ(globalsymbol_reference(&thing->ob, name.c_str(), "gs_thing"), nullptr);
    object_release(thing);
}

} // namespace
