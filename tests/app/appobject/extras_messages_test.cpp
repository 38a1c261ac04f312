// The application object's Extras messages: a menu id or file name that no Extras entry has opens nothing and
// says nothing (as a menu gone stale would send), and "extra" without a menu id says what it needs.
#include <gtest/gtest.h>

#include "app/appobject/appmsg_helper.h"
#include "kernel/objects/dispatch.h"
#include "kernel/objects/object.h"
#include "kernel/services/post.h"
#include "kernel/symbols/atom.h"
#include "kernel/symbols/symbol.h"
#include "postcapture.h"

#include <string>
#include <vector>

namespace {

TEST(AppExtrasMessages, UnknownEntriesOpenNothingAndAMissingIdIsNamed)
{
    struct Case {
        const char *selector;
        std::vector<atom> args;
        const char *posted;
    };
    atom text, id, name;
    atom_setsym(&text, gensym("tool"));
    atom_setlong(&id, 0x7ff00000);
    atom_setsym(&name, gensym("no such extra.plixpat"));
    const Case cases[] = {
        {"extra", {text, id}, ""},
        {"extrapackage", {id}, ""},
        {"extrabyname", {name}, ""},
        {"extra", {}, "error: extra: needs the menu id of an Extras entry\n"},
        {"extrapackage", {text}, "error: extrapackage: needs the menu id of an Extras entry\n"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.selector);
        PostCapture cap;
        atom rv;
        atom_setlong(&rv, 0);
        object_method_typed(appobject(), gensym(c.selector), (long)c.args.size(),
                            c.args.empty() ? nullptr : const_cast<atom *>(c.args.data()), &rv);
        EXPECT_EQ(cap.text(), c.posted);
    }
}

} // namespace
